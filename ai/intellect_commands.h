#pragma once
// The fifteen kinds of IntellectCommand with their constant answers. The simple kinds (Wait,
// Building, Guard, Create, Spy, Detect) have their bodies in ai/simple_commands.cpp; a staged
// kind answers as its base class does until its stages exist, and refuses offered units.
#include <array>
#include <cstdint>
#include <memory>

#include "ai/ai_links.h"
#include "ai/intellect_command.h"

namespace kl::ai {

class IntellectCommandWait : public IntellectCommand {
public:
    explicit IntellectCommandWait(int32_t slot, int32_t type_id = kIntellectWait);
    bool Read(kl::ByteReader& in) override;
    void Write(kl::ByteWriter& out) const override;
    void ResetStatistics() override;
    void ClearTargets() override { targetSlots.fill(-1); }
    int32_t FreeTargetSlot() override;
    void AccountUnit(GAME_OBJECT& unit) override;
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override;
    bool Think() override;

    uint8_t handOverAllowed = 1;
    int32_t countdown = 0;
    std::array<int32_t, 3> targetSlots{-1, -1, -1};
    int32_t previousWorkersInGroups = 0;
    int32_t previousWorkersOutsideGroups = 0;
};

class IntellectCommandBuilding : public IntellectCommandWait {
public:
    explicit IntellectCommandBuilding(int32_t slot) : IntellectCommandWait(slot, kIntellectBuilding) {}
    // The base's static objects get no orders and the command lives while it has them.
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override {
        (void)unit;
        (void)order;
    }
    bool Think() override { return hasUnits != 0; }
};

class IntellectCommandGuard : public IntellectCommand {
public:
    explicit IntellectCommandGuard(int32_t slot) : IntellectCommand(kIntellectGuard, slot) {}
    void AccountUnit(GAME_OBJECT& unit) override;
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override;
};

class IntellectCommandCreate : public IntellectCommand {
public:
    explicit IntellectCommandCreate(int32_t slot) : IntellectCommand(kIntellectCreate, slot) {}
    bool Read(kl::ByteReader& in) override;
    void Write(kl::ByteWriter& out) const override;
    void ResetStatistics() override;
    void AccountUnit(GAME_OBJECT& unit) override;
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override;
    bool Think() override;
    int32_t AcceptUnit(GAME_OBJECT& unit) override;

    int32_t countdown = 0;
    uint8_t reserveCost = 0;
    int32_t x = -1, y = -1;
    // The order record: what comes into being, the production entry that says how, the bases
    // it is for, and the unit that is to do it (none: any suitable unit).
    int32_t orderReserved = 0;
    int32_t producedType = -1;
    int32_t wantedType = -1;
    int32_t base = -1;
    int32_t secondBase = -1;
    int32_t orderReserved2 = 0, orderReserved3 = 0;
    OBJECT_LINK worker;
    // Suitable workers to let pass before one is taken; -1 draws anew.
    int32_t pickCountdown = -1;
};

class IntellectCommandSpy : public IntellectCommand {
public:
    explicit IntellectCommandSpy(int32_t slot) : IntellectCommand(kIntellectSpy, slot) {}
    bool Read(kl::ByteReader& in) override;
    void Write(kl::ByteWriter& out) const override;
    void AccountUnit(GAME_OBJECT& unit) override;
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override;
    bool Think() override;
    bool IsScouting() const override { return true; }
    bool AcceptsHelpers() const override { return false; }

    int32_t targetX = -1, targetY = -1, targetLayer = 0;  // x -1: no target yet
};

class IntellectCommandDetect : public IntellectCommand {
public:
    explicit IntellectCommandDetect(int32_t slot) : IntellectCommand(kIntellectDetect, slot) {}
    bool Read(kl::ByteReader& in) override;
    void Write(kl::ByteWriter& out) const override;
    void AccountUnit(GAME_OBJECT& unit) override;
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override;
    bool Think() override { return hasUnits != 0; }
    bool IsScouting() const override { return true; }
    bool AcceptsHelpers() const override { return false; }

    OBJECT_LINK detector;
    int32_t lastDirection = 0;
    OBJECT_LINK escortTarget;
};

// The staged kinds. What they share so far: where the group goes and how it approaches; the
// rest of their record and their stages come with the stages.
class IntellectCommandComplex : public IntellectCommand {
public:
    IntellectCommandComplex(int32_t type_id, int32_t slot) : IntellectCommand(type_id, slot) {}
    int32_t AcceptUnit(GAME_OBJECT& unit) override;
    bool IsComplex() const override { return true; }
    virtual bool WantsDetector() const { return false; }

    uint8_t peacefulMove = 0;
    uint8_t closeApproach = 0;
    // Where the group goes: a cell (-1 none), an object, or a base.
    int32_t targetX = -1, targetY = -1;
    GAME_OBJECT* targetObject = nullptr;
    int32_t targetBase = -1;
    // Population the group may still take.
    int32_t capacity = 1000000;
};

class IntellectCommandAttach : public IntellectCommandComplex {
public:
    explicit IntellectCommandAttach(int32_t slot) : IntellectCommandComplex(kIntellectAttach, slot) {}
};

class IntellectCommandAttack : public IntellectCommandComplex {
public:
    explicit IntellectCommandAttack(int32_t slot) : IntellectCommandComplex(kIntellectAttack, slot) {}
    bool AcceptsSpecialHelpers() const override { return false; }
    bool IsAssault() const override { return true; }
    bool WantsDetector() const override { return true; }
};

class IntellectCommandSiege : public IntellectCommandComplex {
public:
    explicit IntellectCommandSiege(int32_t slot) : IntellectCommandComplex(kIntellectSiege, slot) {}
    bool AcceptsSpecialHelpers() const override { return false; }
    bool IsAssault() const override { return true; }
    bool WantsDetector() const override { return true; }
};

class IntellectCommandDiversionTarget : public IntellectCommandComplex {
public:
    explicit IntellectCommandDiversionTarget(int32_t slot)
        : IntellectCommandComplex(kIntellectDiversionTarget, slot) {}
    bool AcceptsSpecialHelpers() const override { return false; }
};

class IntellectCommandDiversionMagic : public IntellectCommandComplex {
public:
    explicit IntellectCommandDiversionMagic(int32_t slot) : IntellectCommandComplex(kIntellectDiversionMagic, slot) {}
    bool AcceptsHelpers() const override { return false; }
};

class IntellectCommandDiversionAttack : public IntellectCommandComplex {
public:
    explicit IntellectCommandDiversionAttack(int32_t slot)
        : IntellectCommandComplex(kIntellectDiversionAttack, slot) {}
    bool AcceptsSpecialHelpers() const override { return false; }
};

class IntellectCommandProtect : public IntellectCommandComplex {
public:
    explicit IntellectCommandProtect(int32_t slot) : IntellectCommandComplex(kIntellectProtect, slot) {}
    bool AcceptsSpecialHelpers() const override { return false; }
    bool WantsDetector() const override { return true; }

    // The base it defends (of this or an allied player); 1: the group flies.
    uint8_t protectFlag = 0;
    int32_t protectedPlayer = -1;
    int32_t protectedBase = -1;
};

class IntellectCommandPoint : public IntellectCommandComplex {
public:
    explicit IntellectCommandPoint(int32_t slot, int32_t type_id = kIntellectPoint)
        : IntellectCommandComplex(type_id, slot) {}
};

class IntellectCommandStore : public IntellectCommandPoint {
public:
    explicit IntellectCommandStore(int32_t slot) : IntellectCommandPoint(slot, kIntellectStore) {}
};

// A command of the kind in the slot; none for a type id outside 0-14. A Guard's box starts at
// -1000 like every command's.
std::unique_ptr<IntellectCommand> MakeIntellectCommand(int32_t type_id, int32_t slot);

}  // namespace kl::ai
