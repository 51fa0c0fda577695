#pragma once
// The fifteen kinds of IntellectCommand with their constant answers. What a kind does in its
// think round and with its units comes with the kind's own operations; until then a kind
// answers as its base class does, and a kind whose offer answer is "take or refuse" refuses.
#include <array>
#include <cstdint>
#include <memory>

#include "ai/intellect_command.h"

namespace kl::ai {

class IntellectCommandWait : public IntellectCommand {
public:
    explicit IntellectCommandWait(int32_t slot, int32_t type_id = kIntellectWait);
    void ResetStatistics() override;

    uint8_t handOverAllowed = 1;
    int32_t countdown = 0;
    std::array<int32_t, 3> targetSlots{-1, -1, -1};
    int32_t previousWorkersInGroups = 0;
    int32_t previousWorkersOutsideGroups = 0;
};

class IntellectCommandBuilding : public IntellectCommandWait {
public:
    explicit IntellectCommandBuilding(int32_t slot) : IntellectCommandWait(slot, kIntellectBuilding) {}
};

class IntellectCommandGuard : public IntellectCommand {
public:
    explicit IntellectCommandGuard(int32_t slot) : IntellectCommand(kIntellectGuard, slot) {}
};

class IntellectCommandCreate : public IntellectCommand {
public:
    explicit IntellectCommandCreate(int32_t slot) : IntellectCommand(kIntellectCreate, slot) {}
    int32_t AcceptUnit(GAME_OBJECT& unit) override;
};

class IntellectCommandSpy : public IntellectCommand {
public:
    explicit IntellectCommandSpy(int32_t slot) : IntellectCommand(kIntellectSpy, slot) {}
    bool IsScouting() const override { return true; }
    bool AcceptsHelpers() const override { return false; }
};

class IntellectCommandDetect : public IntellectCommand {
public:
    explicit IntellectCommandDetect(int32_t slot) : IntellectCommand(kIntellectDetect, slot) {}
    bool IsScouting() const override { return true; }
    bool AcceptsHelpers() const override { return false; }
};

// The staged kinds.
class IntellectCommandComplex : public IntellectCommand {
public:
    IntellectCommandComplex(int32_t type_id, int32_t slot) : IntellectCommand(type_id, slot) {}
    int32_t AcceptUnit(GAME_OBJECT& unit) override;
    bool IsComplex() const override { return true; }
    virtual bool WantsDetector() const { return false; }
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
