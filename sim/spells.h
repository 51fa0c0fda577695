#pragma once
// The nine spells (commands 42-50): which objects each may hit and what they are worth to it,
// the spell start handler, the candidate searches of casters that cast by themselves, and the
// spell effects the cell effect handlers of kinds 5 and 14-21 run.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "sim/game_object.h"

struct EFFECT_RECORD;
struct TYPE_COMMAND;

// A spell. The weight (slot 0) says whether an object is a target of the spell for the judging
// player and what it is worth; the judging player and the caster are scratch state, set before
// every weight query.
class Magic {
public:
    Magic(int32_t id, int32_t radius, int handler_kind) : id(id), radius(radius), handlerKind(handler_kind) {}
    virtual ~Magic() = default;
    Magic(const Magic&) = delete;
    Magic& operator=(const Magic&) = delete;

    // 0: not a target; otherwise its worth, at most INT32_MAX.
    virtual int32_t GetTargetWeight(GAME_OBJECT& target) = 0;
    // True only for the spell that takes magic away.
    virtual bool TakesMagicAway() const { return false; }

    // Whether the target weighs anything for the local player (or the given player). The target's
    // two incoming-spell marks are left out of the test and put back afterwards.
    static bool CanTarget(Magic& magic, GAME_OBJECT& target);
    static bool CanTargetFor(int player, Magic& magic, GAME_OBJECT& target);

    // Judges for the player (its alliance row) on behalf of the caster (none: nobody).
    void JudgeFor(int player, GAME_OBJECT* caster_object);

    const int32_t id;      // the command code, 42-50
    const int32_t radius;  // 0: a single-target spell
    const int handlerKind; // the cell effect kind and the caster type's tool slot
    int judge = -1;                          // the judging player
    const uint8_t* allianceRow = nullptr;    // that player's alliance bytes
    GAME_OBJECT* caster = nullptr;

protected:
    bool AlliedWith(int owner) const;
    // The rules every hostile (42, 43, 44, 47, 49) or friendly (45, 46) spell shares.
    bool PassesCommonRules(const GAME_OBJECT& target, bool hostile, bool wants_hidden) const;
};

class MagicTakeMagic final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
    bool TakesMagicAway() const override { return true; }
};
class MagicBerserker final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
};
class MagicVacuum final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
};
class MagicInvisible final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
};
class MagicResurect final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
};
class MagicAutoFight final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
};
class MagicMine final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT&) override { return 0; }
};
class MagicConvert final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT& target) override;
};
class MagicNight final : public Magic {
public:
    using Magic::Magic;
    int32_t GetTargetWeight(GAME_OBJECT&) override { return 0; }
};

extern MagicTakeMagic SpellTakeMagic;
extern MagicBerserker SpellBerserker;
extern MagicVacuum SpellVacuum;
extern MagicInvisible SpellInvisible;
extern MagicResurect SpellResurect;
extern MagicAutoFight SpellAutoFight;
extern MagicMine SpellMine;
extern MagicConvert SpellConvert;
extern MagicNight SpellNight;

// The spell of a command code (42-50), null for any other code.
Magic* SpellOfCommand(int32_t code);
// The spell whose effect is the cell effect kind (5, 14-21), null for any other kind.
Magic* SpellOfEffectKind(int kind);

// Weights multiply values by stocks: computed in 64 bits and held to INT32_MAX (and 0).
int32_t ClampWeight(int64_t weight);

// The cell holds a target of the caster's spell for the code (1; 9 for resurrection): a unit
// the spell's weight accepts for the caster's owner (any corpse for resurrection). The found
// unit is marked as struck by the caster and counted off the scan's remaining targets.
bool SpellTargetAt(Magic& magic, int32_t code, int32_t x, int32_t y, int32_t pass, GAME_OBJECT& caster);

enum SpellStartAnswer : int { kSpellStarted = 0, kSpellInvalidTarget = 1, kSpellOutOfReach = 2 };
// Checks the target and the reach and arms the caster's spell tool.
int StartSpell(QUEUED_COMMAND& command, GAME_OBJECT& caster, Magic& magic, const EFFECT_RECORD* tool);

// The shared candidate lists, rebuilt by every search.
constexpr int kMaxSpellCandidates = 500;
constexpr int kMaxScoredSpellCandidates = 250;
struct SCORED_SPELL_CANDIDATE {
    int32_t weight = 0;
    GAME_OBJECT* object = nullptr;
};
struct SPELL_CANDIDATES {
    int32_t count = 0;
    GAME_OBJECT* objects[kMaxSpellCandidates] = {};
    int32_t scoredCount = 0;
    SCORED_SPELL_CANDIDATE scored[kMaxScoredSpellCandidates] = {};
};
extern SPELL_CANDIDATES SpellCandidates;

// Pool-0 units in use, not mad, in the rectangle (inclusive), that the player sees (or hidden
// ones, or every one with include_unseen); pool order.
void CollectSpellCandidates(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int player, bool include_unseen);
// The candidates the spell gives a weight for the caster.
void ScoreSpellCandidates(GAME_OBJECT& caster, Magic& magic);
// An area spell: the scored candidate with most scored candidates within its radius of its
// footprint, when that is more than itself; otherwise the heaviest. First on ties; null none.
GAME_OBJECT* ChooseSpellTarget(Magic& magic);

// Default timer limits of a caster casting by itself, in ticks.
constexpr int32_t kCastLimitIdle = 86400;
constexpr int32_t kCastLimitStruck = 72;
constexpr int32_t kCastLimitDanger = 0;
constexpr int32_t kCastLimitGroupAlarm = 240;
constexpr int32_t kCastLimitCommand = 720;
constexpr int kMaxSpellChoices = 7;

// What casting by itself asks of a computer player. A rectangle is inclusive.
struct SPELL_AREA {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct SPELL_AI_COMMAND {
    bool exists = false;
    bool alarmRunning = false;  // its alarm countdown runs
    int32_t type = -1;          // 8 detect, 10 diversion magic
    bool hasTarget = false;
    SPELL_AREA area;
};
class SpellCasterAI {
public:
    virtual ~SpellCasterAI() = default;
    virtual bool IsComputerPlayer(int player) const = 0;
    // The unit's group with its alarm countdown running: its area; false none.
    virtual bool AlarmedGroupArea(const GAME_OBJECT& unit, SPELL_AREA& area) const = 0;
    // The unit's command (FindUnitCommand).
    virtual SPELL_AI_COMMAND FindUnitCommand(const GAME_OBJECT& unit) const = 0;
};
// Null (the default): no computer player casts by itself.
void SetSpellCasterAI(const SpellCasterAI* ai);

// A caster of an auto-casting type: counts its cast timer down and, at 0, picks a spell and a
// target and gives itself the command. The timer is the object's 16-bit autoSpellState, saved
// with the object; the idle limit (86400) does not fit it, so a draw above 65535 is kept
// modulo 65536.
void AutoCastSpells(GAME_OBJECT& object);

// What the spells tell the driver and read of the type data.
struct SPELL_SERVICES {
    // A cast started (StartSpell answered 0): the target object, or none and the cell.
    std::function<void(GAME_OBJECT& caster, int32_t spell, GAME_OBJECT* target, int32_t x, int32_t y)> onCast =
        [](GAME_OBJECT&, int32_t, GAME_OBJECT*, int32_t, int32_t) {};
    // The priority of an ability item among the spell choices, highest first. Empty: the
    // item's priority (sim/type_flags.h).
    std::function<int32_t(const TYPE_COMMAND&)> itemPriority;
};
SPELL_SERVICES& GetSpellServices();
void ResetSpellServices();

// Puts the spells into the command descriptors of 42-50, the spell effects into the cell
// effect handlers and AutoCastSpells into the object tick.
void InstallSpells();
