/*
 * Carries spells from the choice of a target to the effect on it. AutoCastSpells picks a spell and
 * a target and queues a command, StartSpell tests such a command and readies the caster's tool,
 * and SpellEffect changes the unit found on a cell. A spell judges a unit by GetTargetWeight,
 * where 0 means no target. The steps hand data on through shared state, namely the judge kept in
 * each Magic, SpellCandidates, CellFoundObject and CellScanState, so their order matters.
 * InstallSpells connects the functions to the command table and the hooks.
 */
#include "sim/spells.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/animation.h"
#include "sim/abilities.h"
#include "sim/cell_effects.h"
#include "sim/combat.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/object_create.h"
#include "sim/object_death.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/targeting.h"
#include "sim/targets.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"

MagicTakeMagic SpellTakeMagic(42, 10, 14);
MagicBerserker SpellBerserker(43, 0, 15);
MagicVacuum SpellVacuum(44, 0, 16);
MagicInvisible SpellInvisible(45, 5, 17);
MagicResurect SpellResurect(46, 5, 5);
MagicAutoFight SpellAutoFight(47, 10, 18);
MagicMine SpellMine(48, 0, 19);
MagicConvert SpellConvert(49, 0, 20);
MagicNight SpellNight(50, 0, 21);

// Filled by CollectSpellCandidates, weighed by ScoreSpellCandidates and read by ChooseSpellTarget,
// in that order. It holds plain pointers to pool objects, so its contents are meant for one run of
// these calls.
SPELL_CANDIDATES SpellCandidates;

namespace {

// The order must follow the command codes, because SpellOfCommand uses the code's distance from
// the first one as the index: 45 is the fourth entry, SpellInvisible.
Magic* const kSpells[kSpellCount] = {&SpellTakeMagic, &SpellBerserker, &SpellVacuum,  &SpellInvisible, &SpellResurect,
                                     &SpellAutoFight, &SpellMine,      &SpellConvert, &SpellNight};

constexpr int32_t kSkeletDyingTicks = 200;
// At 24 ticks to a game second, this is 30 seconds.
constexpr uint16_t kMadnessTicks = 720;
constexpr uint16_t kSpellInvisibility = 100;
// Agrees with MagicTakeMagic::GetTargetWeight, which counts magic only above 5, so a drained unit
// has no magic left worth a second cast.
constexpr uint16_t kTakenMagicLeft = 5;
constexpr int32_t kEffectAbove = 25;
constexpr int32_t kEffectBelow = -25;
constexpr int32_t kInvisibleEffectHeight = 15;
// This weight and the next are returned in place of the unit's value and compete with plain values
// in ChooseSpellTarget.
constexpr int32_t kCarriesPassengersWeight = 11000000;
constexpr int32_t kDetectedFlyerWeight = 10000000;
constexpr int32_t kFlyingClass = 8;
constexpr int32_t kAttackCommand = 4;
constexpr int32_t kIdleCommand = 3;
constexpr int32_t kInvisibilityCommand = 45;
constexpr int32_t kDetectCommandType = 8;
constexpr int32_t kDiversionCommandType = 10;
constexpr int32_t kDiversionGrowth = 25;

// Borrowed, not owned: whoever sets it must keep it alive until another pointer or null replaces
// it.
const SpellCasterAI* caster_ai = nullptr;

// Reads only the row of a, so the answer may differ when the arguments are swapped. A number out
// of range is allied with nobody, not even itself.
bool Allied(int a, int b) {
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return a == b || PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

// When a caster AI is set, its answer alone decides; the PLAYER_AI table is asked only without
// one.
bool IsComputer(int player) {
    if (caster_ai != nullptr) return caster_ai->IsComputerPlayer(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

GAME_OBJECT& RootOf(GAME_OBJECT& object) {
    return object.root != nullptr && object.root->inUse ? *object.root : object;
}

// The type of the session's list with the name, -1 none.
int32_t TypeNamed(const char* name) {
    const OBJECT_TYPE_LIST* list = GetObjectCreationHooks().types;
    if (list == nullptr) return -1;
    const String wanted(name);
    // Takes the smaller of the declared count and the real size, with a negative count as 0, so
    // the loop stays inside the list.
    const size_t count = std::min(list->types.size(), static_cast<size_t>(std::max(list->typeCount, 0)));
    for (size_t i = 0; i < count; ++i)
        if (list->types[i].name == wanted) return static_cast<int32_t>(i);
    return -1;
}

// The pool-0 number a cell names for the object, 0 when it is not a pool-0 object.
int32_t PoolNumber(const GAME_OBJECT& object) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    return pool != nullptr ? std::max(pool->SlotOf(&object), 0) : 0;
}

// The object's own cell holds no other object.
bool CellFreeFor(const GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || !map->InMap(object.cellX, object.cellY)) return false;
    const MAP_CELL& cell = map->Cell(object.cellX, object.cellY);
    return (cell.flags & kCellOccupied) == 0 || cell.amount == PoolNumber(object);
}

bool IsSpellCommand(int32_t code) { return SpellOfCommand(code) != nullptr; }

// A finished object of the named type for the player on the unit's cell, counted for its owner.
void CreateOnCell(int32_t type_index, const GAME_OBJECT& at, int player) {
    // LastCreatedObject is read straight after the creation, before a later one can replace it.
    if (CreateFinishedObject(type_index, at.cellX, at.cellY, player, at.layer, true) && LastCreatedObject() != nullptr)
        CountInPlayerStats(*LastCreatedObject());
}

// SpellTargetAt has already linked the unit to the striker and used up one of the remaining hits
// when the switch begins, so a case that then breaks off early has still spent that hit.
void SpellEffect(int kind, int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    Magic* magic = SpellOfEffectKind(kind);
    if (magic == nullptr) return;
    const int32_t code = kind == kToolResurrection ? kTargetCorpse : kTargetAny;
    if (!SpellTargetAt(*magic, code, x, y, pass, striker)) return;
    GAME_OBJECT* found = CellFoundObject;
    if (found == nullptr) return;
    GAME_OBJECT& unit = *found;
    // Kills and blame go to the root, while losses and new objects use the striker's own owner.
    GAME_OBJECT& root = RootOf(striker);
    switch (magic->id) {
        case 42:
            unit.magic = kTakenMagicLeft;
            unit.invisibility = 0;
            unit.invisibleMode = 0;
            SpawnEffectOnTarget(unit, TypeNamed("EffectTake"), kEffectAbove);
            unit.lastHostile = &root;
            break;
        case 43: {
            // While this is not 0, CollectSpellCandidates passes the unit over, so no automatic
            // cast picks it.
            unit.madnessTicks = kMadnessTicks;
            SpawnEffectOnTarget(unit, TypeNamed("EffectBerserker"), kEffectAbove);
            unit.lastHostile = &root;
            QUEUED_COMMAND idle = DefaultCommand;
            idle.code = kIdleCommand;
            // The idle order replaces what the unit was doing; the attack follows only for an
            // armed unit that finds a victim.
            IssueCommand(kIssueReplace, kOriginSimulation, unit, idle, kNoAbilityItem);
            if (unit.type != nullptr && HasWeapon(*unit.type))
                if (GAME_OBJECT* victim = ChooseAttackTarget(unit)) OrderAttack(unit, *victim);
            break;
        }
        case 44:
            unit.falling = 1;
            SpawnEffectOnTarget(unit, TypeNamed("EffectVacuum"), kEffectBelow);
            // The kill and the loss are counted at once, as the fall begins.
            ++KillCount(root);
            unit.lastHostile = &root;
            RecordLoss(unit, striker.owner);
            break;
        case 45:
            unit.invisibility = kSpellInvisibility;
            Camouflage(unit);
            SpawnEffectOnTarget(unit, TypeNamed("MagicInvisible"), kInvisibleEffectHeight);
            break;
        case 46: {
            const int32_t skelet = TypeNamed("Skelet");
            // SpellTargetAt skips the weight test for corpses, so the state is tested here. The
            // ticks set below make a later spell on the same corpse stop at this line, and one
            // corpse gives one skeleton.
            if (unit.dyingTicks != 0 || !unit.inUse || skelet < 0) break;
            unit.dyingTicks = kSkeletDyingTicks;
            if (MapGrid* map = MapOfLayer(unit.layer); map != nullptr && map->InMap(unit.cellX, unit.cellY)) {
                MAP_CELL& cell = map->Cell(unit.cellX, unit.cellY);
                // The cell is cleared only if it names this corpse, so the entry of another unit
                // standing there survives. It happens before the new object is created on the same
                // cell.
                if ((cell.flags & kCellOccupied) != 0 && cell.amount == PoolNumber(unit)) {
                    cell.flags = static_cast<decltype(cell.flags)>(cell.flags & ~kCellOccupied);
                    cell.amount = 0;
                }
            }
            CreateOnCell(skelet, unit, striker.owner);
            break;
        }
        case 47: {
            // One magic blow whose power is a share of the unit's hit points.
            const int32_t saved = CellScanState.power;
            // The power is read as a percentage: 200 hit points at power 50 give a blow of 100.
            // The product is taken in 64 bits so that it cannot overflow.
            CellScanState.power = static_cast<int32_t>(int64_t{unit.hitPoints} * saved / 100);
            // Takes back the link that SpellTargetAt has just set, before ResolveHit handles the
            // unit.
            unit.hitLinks[1] = nullptr;
            ResolveHit(x, y, striker, true, pass == kCellPassAir);
            // The scan state is shared, so the next unit's share must start from the original
            // percentage and not from this unit's blow.
            CellScanState.power = saved;
            break;
        }
        // Blames the striker itself, not its root as the other cases do.
        case 48: unit.lastHostile = &striker; break;
        case 49: {
            const int32_t kiki = TypeNamed("Kiki");
            // Tested before anything changes, so a missing type leaves the unit alive and no kill
            // counted.
            if (kiki < 0 || unit.type == nullptr) break;
            ++KillCount(root);
            // The unit leaves nothing behind: its type's remains links are emptied for the death
            // alone. The type list is the session's own (not const), as the creation code uses it.
            auto& slots = const_cast<OBJECT_TYPE*>(unit.type)->actionSlots;
            const int16_t kept[2] = {slots[kRemainsSlots[0]], slots[kRemainsSlots[1]]};
            slots[kRemainsSlots[0]] = slots[kRemainsSlots[1]] = -1;
            KillGameObject(unit);
            // All units of the type share these slots, so they are put back before anything else
            // can die with them empty.
            slots[kRemainsSlots[0]] = kept[0];
            slots[kRemainsSlots[1]] = kept[1];
            RecordLoss(unit, striker.owner);
            // Reads the unit's cell and layer after its death, so KillGameObject must leave those
            // fields in place.
            CreateOnCell(kiki, unit, striker.owner);
            break;
        }
        default: break;  // night: the target test is all
    }
}

int32_t ItemPriority(const TYPE_COMMAND& item) {
    const SPELL_SERVICES& s = GetSpellServices();
    // An installed service replaces the standard priority entirely.
    return s.itemPriority ? s.itemPriority(item) : SpellItemPriority(item);
}

struct SPELL_CHOICE {
    Magic* magic = nullptr;
    int32_t priority = 0;
};

}  // namespace

// Callers multiply in 64 bits and narrow here: 3000000000 becomes 2147483647, and a negative
// weight becomes 0, which means no target.
int32_t ClampWeight(int64_t weight) {
    return static_cast<int32_t>(std::clamp<int64_t>(weight, 0, std::numeric_limits<int32_t>::max()));
}

// Keeps a pointer into the player's record, not a copy, so later alliance changes are seen. An
// unknown player gets no row, and AlliedWith then answers false for every owner.
void Magic::JudgeFor(int player, GAME_OBJECT* caster_object) {
    judge = player;
    allianceRow = player >= 0 && player < kPlayerRecordCount ? PLAYERS[player].allied.data() : nullptr;
    caster = caster_object;
}

bool Magic::AlliedWith(int owner) const {
    if (judge < 0 || allianceRow == nullptr || owner < 0 || owner >= kPlayerRecordCount) return false;
    return judge == owner || allianceRow[owner] != 0;
}

bool Magic::PassesCommonRules(const GAME_OBJECT& target, bool hostile, bool wants_hidden) const {
    // Only resurrection wants hidden objects (corpses); it tests that itself.
    if (target.type == nullptr || (!wants_hidden && target.hidden != 0)) return false;
    const bool allied = AlliedWith(target.owner);
    // Friendly spells are not limited to allies in general, only invisibility is, by the next
    // test. Resurrection may therefore take a corpse of any owner.
    if (hostile && allied) return false;
    if (id == kInvisibilityCommand && !allied) return false;
    // Another caster's spell is already on its way.
    const GAME_OBJECT* incoming = hostile ? target.enemySpell : target.allySpell;
    return incoming == nullptr || incoming == caster;
}

// Answers whether the spell could ever work on the unit, so links to spells on their way are
// hidden during the weighing and put back after it. The judge set here stays in the spell, which
// is why ScoreSpellCandidates sets its own.
bool Magic::CanTargetFor(int player, Magic& magic, GAME_OBJECT& target) {
    magic.JudgeFor(player, nullptr);
    GAME_OBJECT* const ally = target.allySpell;
    GAME_OBJECT* const enemy = target.enemySpell;
    target.allySpell = target.enemySpell = nullptr;
    const int32_t weight = magic.GetTargetWeight(target);
    target.allySpell = ally;
    target.enemySpell = enemy;
    return weight != 0;
}

bool Magic::CanTarget(Magic& magic, GAME_OBJECT& target) { return CanTargetFor(LOCAL_PLAYER, magic, target); }

int32_t MagicTakeMagic::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, true, false)) return 0;
    const OBJECT_TYPE& type = *target.type;
    const int64_t m = target.magic > 5 && SpellMagicValue(type, target.owner) > 0 ? target.magic : 0;
    const bool camouflaged = target.invisibleMode != 0;
    // The added 1 keeps a camouflaged unit a target even at invisibility 0. With magic 50,
    // invisibility 20 and a unit value of 10, the weight is (50 + 21) * 10 = 710.
    const int64_t c =
        camouflaged || (target.invisibility > 5 && CamouflageCost(type, target.owner) >= 0) ? target.invisibility + 1 : 0;
    if (m + c == 0) return 0;
    return ClampWeight((m + c) * GetUnitValue(target));
}

int32_t MagicBerserker::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, true, false)) return 0;
    const OBJECT_TYPE& type = *target.type;
    if (!SpellTargetMoves(type) || !HasWeapon(type) || SpellMagicValue(type, target.owner) < 0) return 0;
    return target.carriedLoad != 0 ? kCarriesPassengersWeight : ClampWeight(GetUnitValue(target));
}

int32_t MagicVacuum::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, true, false)) return 0;
    const OBJECT_TYPE& type = *target.type;
    if (type.moveClass != kFlyingClass || IsSpellExcludedType(type)) return 0;
    // Tested before the load, so a detector that also carries passengers weighs 10000000, not
    // 11000000.
    if (GetDetector(target) != nullptr) return kDetectedFlyerWeight;
    return target.carriedLoad != 0 ? kCarriesPassengersWeight : ClampWeight(GetUnitValue(target));
}

int32_t MagicInvisible::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, false, false)) return 0;
    const OBJECT_TYPE& type = *target.type;
    if (target.invisibleMode != 0 || IsAutoCasterType(type) || IsSpellExcludedType(type) || !SpellTargetMoves(type) ||
        target.invisibility != 0 || IsObjectSeenByTeam(-1, target))
        return 0;
    int64_t weight = GetUnitValue(target);
    // The factors multiply: an armed unit of value 100 that is attacking weighs 100 * 5 * 100 =
    // 50000.
    if (HasWeapon(type)) weight *= 5;
    if (target.GetCurrentCommand().code == kAttackCommand) weight *= 100;
    return ClampWeight(weight);
}

int32_t MagicResurect::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, false, true)) return 0;
    if (target.hidden == 0 || target.dyingTicks != 0 || !HasCorpseAnimation(*target.type)) return 0;
    // Every usable corpse weighs the same, so when ChooseSpellTarget goes by weight, the first in
    // the list wins.
    return CellFreeFor(target) ? 1 : 0;
}

int32_t MagicAutoFight::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, true, false)) return 0;
    const int64_t d = MagicDefence(*target.type, target.owner);
    if (d >= 100) return 0;
    // The share the defence lets through: value 300 against defence 40 gives 180. Division rounds
    // down, so value 1 gives 0 and the unit is no target.
    return ClampWeight(int64_t{GetUnitValue(target)} * (100 - d) / 100);
}

int32_t MagicConvert::GetTargetWeight(GAME_OBJECT& target) {
    if (!PassesCommonRules(target, true, false)) return 0;
    return HasConversionAnimation(*target.type) ? ClampWeight(GetUnitValue(target)) : 0;
}

Magic* SpellOfCommand(int32_t code) {
    return code >= kFirstSpellCommand && code < kFirstSpellCommand + kSpellCount ? kSpells[code - kFirstSpellCommand]
                                                                                : nullptr;
}

Magic* SpellOfEffectKind(int kind) {
    for (Magic* magic : kSpells)
        if (magic->handlerKind == kind) return magic;
    return nullptr;
}

// On success the unit stays in CellFoundObject for the caller. The hit link and the remaining
// count change only after every test has passed.
bool SpellTargetAt(Magic& magic, int32_t code, int32_t x, int32_t y, int32_t pass, GAME_OBJECT& caster) {
    if (!CellTargetTest(x, y, caster, code, pass)) return false;
    GAME_OBJECT* found = CellFoundObject;
    if (found == nullptr || found->type == nullptr || found->type->kind != kObjectUnit) return false;
    if (code != kTargetCorpse && !Magic::CanTargetFor(caster.owner, magic, *found)) return false;
    found->hitLinks[1] = &caster;
    --CellScanState.remaining;
    return true;
}

int StartSpell(QUEUED_COMMAND& command, GAME_OBJECT& caster, Magic& magic, const EFFECT_RECORD* tool) {
    if (command.target != nullptr) {
        GAME_OBJECT& target = *command.target;
        if (GetTargetKind(command, caster.layer) != kTargetObject || target.type == nullptr ||
            target.type->kind != kObjectUnit || !Magic::CanTargetFor(caster.owner, magic, target))
            return kSpellInvalidTarget;
    } else if (magic.radius == 0) {
        return kSpellInvalidTarget;
    }
    // A caster without the tool is reported as out of reach, but only after the target has been
    // found valid.
    if (tool == nullptr) return kSpellOutOfReach;
    // Set ahead of the two calls below because neither is handed the tool. It stays set when the
    // reach test fails.
    caster.toolSlot = magic.handlerKind;
    if (!CanReachWithTool(caster, command)) return kSpellOutOfReach;
    SetToolFactor(caster);
    caster.checkHandler = -1;
    caster.targetChecksOn = 1;
    GetSpellServices().onCast(caster, magic.id, command.target, command.x, command.y);
    return kSpellStarted;
}

// The start handler of actions 42-50: the command's spell with the caster type's tool of it.
int StartSpell(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return kSpellInvalidTarget;
    Magic* magic = SpellOfCommand(command->code);
    if (magic == nullptr) return kSpellInvalidTarget;
    const EFFECT_RECORD* tool = object.type != nullptr ? ToolRecord(*object.type, magic->handlerKind) : nullptr;
    return StartSpell(*command, object, *magic, tool);
}

void CollectSpellCandidates(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int player, bool include_unseen) {
    SpellCandidates.count = 0;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const bool known_player = player >= 0 && player < static_cast<int>(std::tuple_size_v<decltype(GAME_OBJECT::playerLinks)>);
    const int32_t end = std::min(pool->count, pool->Capacity());
    // Slots are visited in order and the scan ends when the list is full, so low slots come first
    // in every later tie.
    for (int32_t slot = 0; slot < end && SpellCandidates.count < kMaxSpellCandidates; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.type == nullptr || o.type->kind != kObjectUnit || o.madnessTicks != 0) continue;
        if (o.cellX < x1 || o.cellX > x2 || o.cellY < y1 || o.cellY > y2) continue;
        const bool seen = known_player && o.playerLinks[static_cast<size_t>(player)] != nullptr;
        // Hidden objects enter even when the player does not see them, since resurrection needs
        // corpses. PassesCommonRules turns them down for spells that do not want them.
        if (!seen && o.hidden == 0 && !include_unseen) continue;
        SpellCandidates.objects[SpellCandidates.count++] = &o;
    }
}

void ScoreSpellCandidates(GAME_OBJECT& caster, Magic& magic) {
    // Unlike CanTargetFor this names the caster, so a unit that another caster has already claimed
    // weighs 0.
    magic.JudgeFor(caster.owner, &caster);
    SpellCandidates.scoredCount = 0;
    for (int32_t i = 0; i < SpellCandidates.count && SpellCandidates.scoredCount < kMaxScoredSpellCandidates; ++i) {
        GAME_OBJECT* o = SpellCandidates.objects[i];
        const int32_t weight = magic.GetTargetWeight(*o);
        if (weight != 0) SpellCandidates.scored[SpellCandidates.scoredCount++] = {weight, o};
    }
}

// A spell with a radius goes to the unit with the most candidates around it, whatever their
// weights. If no unit has company, or there is no radius, the heaviest wins, and the first among
// equals.
GAME_OBJECT* ChooseSpellTarget(Magic& magic) {
    const int32_t n = SpellCandidates.scoredCount;
    if (n == 0) return nullptr;
    const SCORED_SPELL_CANDIDATE* list = SpellCandidates.scored;
    if (magic.radius > 0) {
        const int32_t r = magic.radius;
        // The cells side by side, so that the pair count does not walk the objects.
        int32_t xs[kMaxScoredSpellCandidates], ys[kMaxScoredSpellCandidates];
        for (int32_t q = 0; q < n; ++q) xs[q] = list[q].object->cellX, ys[q] = list[q].object->cellY;
        int32_t best = -1, best_count = 0;
        for (int32_t p = 0; p < n; ++p) {
            const GAME_OBJECT& a = *list[p].object;
            const int32_t w = a.type != nullptr ? a.type->footprintWidth : 1;
            const int32_t h = a.type != nullptr ? a.type->footprintHeight : 1;
            // The footprint grown by the radius on every side: a unit 2 cells wide at cell 10 with
            // radius 5 covers 5 to 16. Other units count by their first cell only.
            const int32_t left = xs[p] - r, right = xs[p] + w - 1 + r;
            const int32_t top = ys[p] - r, bottom = ys[p] + h - 1 + r;
            int32_t count = 0;
            for (int32_t q = 0; q < n; ++q)
                count += (xs[q] >= left) & (xs[q] <= right) & (ys[q] >= top) & (ys[q] <= bottom);
            if (count > best_count) best = p, best_count = count;
        }
        // Each unit counts itself, so 1 means that nobody else is near.
        if (best_count > 1) return list[best].object;
    }
    int32_t best = 0;
    for (int32_t p = 1; p < n; ++p)
        if (list[p].weight > list[best].weight) best = p;
    return list[best].object;
}

void SetSpellCasterAI(const SpellCasterAI* ai) { caster_ai = ai; }

// Settles how urgent casting is and where to look, runs the timer, lists the spells the object can
// use, and orders the first one that finds a target. A call issues at most one cast.
void AutoCastSpells(GAME_OBJECT& object) {
    if (object.type == nullptr || !IsAutoCasterType(*object.type)) return;
    const OBJECT_TYPE& type = *object.type;
    // The sight of the carrier when carried.
    const GAME_OBJECT* seer = object.parent != nullptr && object.parent->inUse && object.parent->type != nullptr
                                  ? object.parent
                                  : &object;
    const int32_t s = SightValue(*seer->type, seer->owner);
    // Sight includes the object's own cell: at cell 20 with width 2 and sight 5, the area runs
    // from 16 to 25, four cells beyond each side.
    SPELL_AREA area{object.cellX - s + 1, object.cellY - s + 1, object.cellX + type.footprintWidth + s - 2,
                    object.cellY + type.footprintHeight + s - 2};
    int32_t limit = kCastLimitIdle;
    bool enabled = false, invisibility = false, danger = false, unseen = false;
    const QUEUED_COMMAND& current = object.GetCurrentCommand();
    // A blow counts only while the current command did not come from the player. This case comes
    // before the computer player's reasons.
    if (object.hitLinks[1] != nullptr && current.origin != kOriginPlayer) {
        enabled = invisibility = true;
        // The limit is 70 percent: 70 of 100 hit points still count as struck, 69 as danger.
        // Multiplying avoids the rounding of a division.
        if (int64_t{object.hitPoints} * 10 >= int64_t{object.maxHitPoints} * 7) {
            limit = kCastLimitStruck;
        } else {
            limit = kCastLimitDanger;
            danger = true;
        }
    } else if (IsComputer(object.owner)) {
        enabled = true;
        SPELL_AREA group;
        // The answer goes into a separate area, so the area from sight stays whole when there is
        // no alarm.
        if (caster_ai != nullptr && caster_ai->AlarmedGroupArea(object, group)) {
            limit = kCastLimitGroupAlarm;
            area = group;
            invisibility = true;
        } else if (caster_ai != nullptr) {
            const SPELL_AI_COMMAND c = caster_ai->FindUnitCommand(object);
            if (c.exists && (c.alarmRunning || (c.type == kDetectCommandType && c.hasTarget))) {
                limit = kCastLimitCommand;
                area = c.area;
                invisibility = true;
            } else if (c.exists && c.type == kDiversionCommandType) {
                // Only the area and the flags change here; the timer keeps the idle limit.
                area = {c.area.x1 - kDiversionGrowth, c.area.y1 - kDiversionGrowth, c.area.x2 + kDiversionGrowth,
                        c.area.y2 + kDiversionGrowth};
                unseen = invisibility = true;
            }
        }
    }
    // The timer is 16 bits (the object's autoSpellState, saved with the object) while the idle
    // limit is 86400 ticks: a draw above 65535 is kept modulo 65536.
    if (object.autoSpellState > limit) object.autoSpellState = static_cast<uint16_t>(SimRandom(limit, 0));
    if (object.autoSpellState != 0) {
        --object.autoSpellState;
        return;
    }
    // The next wait is drawn even if casting is not enabled or finds nothing. Each draw enters the
    // replay sum, so moving this line past a return would change the state of the game.
    object.autoSpellState = static_cast<uint16_t>(SimRandom(limit, 0));
    if (!enabled) return;

    SPELL_CHOICE choices[kMaxSpellChoices];
    int count = 0;
    for (const TYPE_COMMAND& item : type.commands) {
        if (count == kMaxSpellChoices) break;
        Magic* magic = SpellOfCommand(item.commandCode);
        if (magic == nullptr || (magic->id == kInvisibilityCommand && !invisibility)) continue;
        if (!IsAbilityResearched(object.owner, type, item)) continue;
        uint8_t paid_item = kNoAbilityItem;
        if (CheckAbilityCost(item.commandCode, object, paid_item, true) == kAbilityTooExpensive) continue;
        choices[count++] = {magic, ItemPriority(item)};
    }
    if (count == 0) return;
    // Equal priorities keep the order of the type's commands. An unstable sort could order them
    // differently from one library to another and break replays.
    std::stable_sort(choices, choices + count,
                     [](const SPELL_CHOICE& a, const SPELL_CHOICE& b) { return a.priority > b.priority; });
    // Draws 0 to 10, and 5 or more, 6 cases of 11, swaps the best spell with a random other one. A
    // single choice makes no draw.
    if (count > 1 && SimRandom(10, 0) > 4) std::swap(choices[0], choices[SimRandom(count - 1, 1)]);

    if (!danger) {
        // Truncated to whole cells: sight 5 grows the area by 8 on each side. In danger the search
        // stays close.
        const int32_t grow = static_cast<int32_t>(s * 1.7);
        area = {area.x1 - grow, area.y1 - grow, area.x2 + grow, area.y2 + grow};
    }
    // Collected once for all choices; only the weights are worked out anew for each spell.
    CollectSpellCandidates(area.x1, area.y1, area.x2, area.y2, object.owner, unseen);
    for (int i = 0; i < count; ++i) {
        Magic& magic = *choices[i].magic;
        ScoreSpellCandidates(object, magic);
        GAME_OBJECT* target = ChooseSpellTarget(magic);
        if (target == nullptr) continue;
        QUEUED_COMMAND cast = DefaultCommand;
        cast.code = magic.id;
        cast.type_index = kNoTypeIndex;
        cast.x = cast.y = -1;
        cast.target = target;
        cast.targetTick = target->creationTick;
        cast.origin = kOriginSimulation;
        const int32_t item = FindAbilityItem(object, magic.id);
        // An index that is negative or does not fit below kNoAbilityItem is passed as no item.
        const uint8_t item_byte = item >= 0 && item < kNoAbilityItem ? static_cast<uint8_t>(item) : kNoAbilityItem;
        const QUEUED_COMMAND& now = object.GetCurrentCommand();
        // An order from outside the simulation that is not itself a spell gets the push mode; any
        // other current order is replaced at the top.
        const int32_t mode = now.origin != kOriginSimulation && !IsSpellCommand(now.code) ? kIssuePush : kIssueReplaceTop;
        // Once the order is issued, the target's link is set to this caster, and PassesCommonRules
        // then keeps other casters from choosing the same unit for that kind of spell.
        IssueCommand(mode, kOriginSimulation, object, cast, item_byte);
        (Allied(object.owner, target->owner) ? target->allySpell : target->enemySpell) = &object;
        return;
    }
}

SPELL_SERVICES& GetSpellServices() {
    static SPELL_SERVICES services;
    return services;
}
// Assigns a new value to the same object, so references handed out earlier remain valid and see
// the defaults.
void ResetSpellServices() { GetSpellServices() = SPELL_SERVICES{}; }

// Must run before spells are used: until then neither the cell effects nor the object update reach
// the functions here.
void InstallSpells() {
    for (int i = 0; i < kSpellCount; ++i) {
        MagicObjects[i] = kSpells[i];
        CommandInfoTable[kFirstSpellCommand + i].spell = kSpells[i];
    }
    GetCellEffectServices().spellEffect = SpellEffect;
    GetObjectUpdateHooks().autoCastSpells = AutoCastSpells;
}
