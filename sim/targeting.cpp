/*
 * Picks what a weapon-bearing object attacks, keeps the per-player lists of seen objects that this
 * choice reads, calls units to fight or repair, finds ways around a blocked path and ties computer
 * units to nearby bases. The visibility updates fill the seen lists; ChooseAttackTarget walks them
 * with one SCORER per search, and OrderAttack issues the command and records the attacker on the
 * target, which later scores then take into account. InstallTargeting hooks these functions into
 * the object tick, the command driver, the production actions and the visibility services, and
 * resets the AI hooks, so an AI has to set its hooks after it. Walks run in slot order and random
 * draws in a fixed order, on which the outcome of ties and draws depends.
 */
#include "sim/targeting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "data/object_type.h"
#include "map/grid_path.h"
#include "map/map_grid.h"
#include "map/route_areas.h"
#include "map/unit_route.h"
#include "sim/actions_produce.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/object_geometry.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/targets.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kStandCode = 3;
constexpr int32_t kMoveCode = 2;
constexpr int32_t kAttackCode = 4;
constexpr int32_t kAttackMoveCode = 5;
constexpr int32_t kPatrolCode = 19;
constexpr int32_t kRepairCode = 7;
constexpr int32_t kHealCode = 12;
constexpr int32_t kMagicCode = 6;
// Passed to SelectTool as the target distance by WeaponReach: it has to exceed the range of every
// tool.
constexpr int32_t kFarAway = 1 << 20;
constexpr int kFootprintMargin = 2;
// The aiBase of an object without a base; the searches below use -1 for none instead, so convert
// between the two when storing.
constexpr uint16_t kNoBase = 0xFFFF;
// AI command numbers below this are the standing ones; from here on they count as shared tasks,
// which AssignStandingAICommand keeps while they are active.
constexpr int16_t kFirstDynamicCommand = 4;

// Accepts null, so links such as attacker and lastHostile can be passed unchecked. An object that
// is dying or counting down to its death is still in use but no longer counts.
bool Alive(const GAME_OBJECT* o) { return o != nullptr && o->inUse && o->dyingTicks == 0 && o->deathCountdown == 0; }

// Reads only the row of a, so the answer is a's view of b, and swapping the arguments may change
// it. Equal owners are allied whatever their number; a number outside the player records is allied
// with nobody else.
bool Allied(int a, int b) {
    if (a == b) return true;
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

bool Carried(const GAME_OBJECT& o) { return o.parent != nullptr && o.hidden; }

// The first answer available wins: the targeting hook, then the driver's hook, and the AI table
// only when neither is set.
bool IsComputer(int player) {
    if (const auto& own = GetTargetingAiHooks().isComputerPlayer) return own(player);
    if (const auto& driver = GetCommandDriverHooks().isComputerPlayer) return driver(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

bool IsAir(const GAME_OBJECT& o) { return o.type != nullptr && IsAirClass(*o.type); }

bool CanMove(const OBJECT_TYPE& type) { return type.actionSlots[kSlotMove] >= 0; }

// A threat can attack, has magic, or carries a load.
bool IsThreat(const GAME_OBJECT& o) {
    // Without a type nothing is a threat, not even an object with a load.
    if (o.type == nullptr) return false;
    return HasWeapon(*o.type) || o.type->hasMagic != 0 || o.carriedLoad > 0;
}

// Units and buildings of living types of a player (not the neutral side) have seen lists.
bool TakesPartInVisibility(const GAME_OBJECT& o) {
    if (o.type == nullptr || !IsLivingType(o.type) || IsOffMapType(*o.type)) return false;
    return o.type->kind == kObjectUnit || o.type->kind == kObjectBuilding;
}

// Objects of allies count as seen without a list entry. For others the link set by the seen lists
// decides, so a viewer beyond the playing sides sees none of them.
bool SeenByOwnerOf(const GAME_OBJECT& other, const GAME_OBJECT& object) {
    if (Allied(object.owner, other.owner)) return true;
    return object.owner < kPlayerCount && other.playerLinks[object.owner] != nullptr;
}

// -1 stands for no layer map or a cell off the map; two such objects compare as being in the same
// area.
int32_t RouteAreaOf(const GAME_OBJECT& o) {
    const MapGrid* map = MapOfLayer(o.layer);
    if (map == nullptr || !map->InMap(o.cellX, o.cellY)) return -1;
    return map->RouteArea(o.cellX, o.cellY);
}

bool CanHelpWith(const OBJECT_TYPE& type, int32_t code) {
    for (const TYPE_COMMAND& c : type.commands)
        if (c.commandCode == code) return true;
    return false;
}

int32_t Defence(const GAME_OBJECT& other) {
    if (other.type == nullptr) return other.defence;
    return other.defence + OwnerArmour(*other.type, other.owner);
}

// Defence is a percentage taken off: power 50 against defence 20 gives 40. The division rounds
// down, so power 1 against defence 50 gives 0, and the scorer then refuses the target. The product
// is formed in 64 bits so that a large power cannot overflow.
int32_t DamageOf(int32_t power, const GAME_OBJECT& other) {
    // Defence at 100 or above, or no power, does nothing rather than heal.
    const int32_t defence = std::min(Defence(other), 100);
    if (power <= 0) return 0;
    return static_cast<int32_t>(int64_t{power} * (100 - defence) / 100);
}

// The root of 6 (2.45) gives 2 and that of 7 (2.65) gives 3. A whole n never has a root ending in
// exactly .5, so the strict comparison loses nothing.
int32_t RoundedRoot(int64_t n) {
    const double v = std::sqrt(static_cast<double>(n));
    const double whole = std::trunc(v);
    return static_cast<int32_t>(whole) + (v - whole > 0.5 ? 1 : 0);
}

// The rounded length of gaps below 64 cells comes from a table of the same roots: a search over
// an army measures every enemy it sees.
constexpr int32_t kRootTableGap = 64;
// Both gaps must be 0 or more, since only their upper bound is tested before they index the table.
// The largest index is 63 * 63 * 2 = 7938 of 8192 entries, and the largest root in it is 91, which
// fits a byte. Gaps of 3 and 4 read entry 25 and give 5.
int32_t EuclidOfGaps(int32_t dx, int32_t dy) {
    static const std::vector<uint8_t> roots = [] {
        std::vector<uint8_t> table(size_t(2 * kRootTableGap * kRootTableGap));
        for (size_t n = 0; n < table.size(); ++n) table[n] = static_cast<uint8_t>(RoundedRoot(int64_t(n)));
        return table;
    }();
    if (dx < kRootTableGap && dy < kRootTableGap) return roots[size_t(dx * dx + dy * dy)];
    return RoundedRoot(int64_t{dx} * dx + int64_t{dy} * dy);
}

// The damage the object's weapon deals before defence: its type's attack value for the owner and
// its own strength (the attacker-link comparison uses AttackStrength, the bonuses alone).
int32_t WeaponPower(const GAME_OBJECT& o) {
    return o.type != nullptr ? o.type->attackPower.At(o.owner) + o.strength : o.strength;
}

// What ScoreTarget needs of the scoring object, worked out once for a whole search.
struct SCORER {
    // Keeps references to the object and to the one standing for it, and copies the reaches, sight
    // and power: use it within one search only, as a move or a changed strength would leave the
    // copies stale.
    explicit SCORER(const GAME_OBJECT& o)
        : object(o),
          standing(StandingObject(o)),
          reachGround(WeaponReach(o, false)),
          reachAir(WeaponReach(o, true)),
          sight(GetSightRange(o)),
          minimum(o.type != nullptr ? MinimumToolRange(*o.type) : 0),
          power(WeaponPower(o)),
          groundOnly(o.type != nullptr && o.type->moveClass == 4),
          area(-2) {
        ax0 = standing.cellX;
        ay0 = standing.cellY;
        ax1 = ax0 + FootprintWidth(standing) - 1;
        ay1 = ay0 + FootprintHeight(standing) - 1;
        reachMax = std::max(reachGround, reachAir);
    }

    // floor: a score that is known not to be beaten needs no more than a bound; then some
    // value at most floor comes back.
    int32_t Score(int32_t flags, const GAME_OBJECT& other, int32_t floor = INT32_MIN) {
        // A score of 0 means not a target. The tests run from cheap to costly, and the checks that
        // end most calls come before the distance and the route areas.
        if (!SeenByOwnerOf(other, object)) return 0;
        const int32_t r = IsAir(other) ? reachAir : reachGround;
        if (r <= 0) return 0;
        if (FarBeyond(flags, other)) return 0;
        const int32_t d = Distance(other);
        // Overlapping footprints have distance 0 and are refused even when the minimum is 0;
        // direct neighbours have distance 1.
        if (d <= minimum) return 0;
        const bool beyond = d - r > 0;
        // A target at exactly the reach can be hit from here. The sight, hold-position and route
        // tests apply only to those that need an approach.
        if (beyond) {
            if (object.holdsPosition) return 0;
            if ((flags & kScoreWithinSight) != 0 && d > sight) return 0;
            // With a reach of 1 the object has to come right up to the target, so a target in
            // another route area is refused. The object's own area is looked up at the first such
            // target and kept for the rest of the search.
            if (groundOnly && r == 1) {
                if (area == -2) area = RouteAreaOf(object);
                if (RouteAreaOf(other) != area) return 0;
            }
        }
        const int32_t damage = DamageOf(power, other);
        if (damage == 0) return 0;
        // For harmless targets damage plays no part: the ones that can move get 1000 extra, and
        // then the nearer one wins.
        if (!IsThreat(other)) {
            const int32_t moves = other.type != nullptr && CanMove(*other.type) ? 1000 : 0;
            return moves - d + (beyond ? kScoreHarmlessBeyond : kScoreHarmlessInReach);
        }
        const int32_t in_class = beyond ? kScoreThreatBeyond : kScoreThreatInReach;
        // No score of this target can exceed the bound while its hit points stay within their
        // maximum: full damage, full health and its class, less the distance. When even that does
        // not beat floor, the work on the attacker link is skipped.
        if (int64_t{damage} * 1024 + 400 + in_class - d <= floor) return 0;
        const int32_t hp = other.hitPoints;
        int32_t remaining = hp;
        // What the recorded attacker will deal is taken off first. With 30 hit points, 20 of them
        // expected from that attacker, 10 remain, so an own damage of 25 counts as 10 and a target
        // nobody else attacks scores higher.
        if (other.attacker != nullptr && other.attacker != &object && Alive(other.attacker))
            remaining = std::max(0, hp - WeaponDamage(*other.attacker, other));
        // A maximum of 0 counts as full health.
        const int32_t health = other.maxHitPoints > 0 ? hp * 100 / other.maxHitPoints * 4 : 400;
        // One point of effective damage weighs 1024, more than the whole health share of 400, so
        // health and distance mostly separate targets of equal damage. At 30 of 60 hit points the
        // health share is 50 * 4 = 200.
        return std::min(remaining, damage) * 1024 + health + in_class - d;
    }

    // The distance is never below the larger gap along one axis: an object beyond both reach
    // and sight scores nothing, and the search over a whole army mostly ends here.
    bool FarBeyond(int32_t flags, const GAME_OBJECT& other) const {
        // Without the sight flag and free to move, the object may approach at any distance, so
        // nothing can be ruled out here.
        if ((flags & kScoreWithinSight) == 0 && !object.holdsPosition) return false;
        int32_t dx = 0, dy = 0;
        Gaps(other, dx, dy);
        const int32_t gap = dx > dy ? dx : dy;
        // An object holding its position cannot approach, so reach alone rules a target out. With
        // reach 6 and sight 8, gaps of 9 and 2 end here without a root. False is no promise of a
        // score, as reachMax may be the reach for the other class of target.
        return gap > reachMax && (object.holdsPosition || gap > sight);
    }

    // The gaps between the two standing footprints along x and y (0 where they overlap).
    void Gaps(const GAME_OBJECT& other, int32_t& dx, int32_t& dy) const {
        // A hidden object is measured from the one that StandingObject gives for it, as is the
        // scoring object itself.
        const GAME_OBJECT& b = other.hidden ? StandingObject(other) : other;
        const OBJECT_TYPE* t = b.type;
        const int32_t bx1 = b.cellX + (t != nullptr && t->footprintWidth > 1 ? t->footprintWidth : 1) - 1;
        const int32_t by1 = b.cellY + (t != nullptr && t->footprintHeight > 1 ? t->footprintHeight : 1) - 1;
        // The gap runs from edge cell to edge cell: a footprint on cells 4-5 and one on 8-9 are 8
        // - 5 = 3 apart, neighbours are 1 apart.
        dx = b.cellX > ax1 ? b.cellX - ax1 : (ax0 > bx1 ? ax0 - bx1 : 0);
        dy = b.cellY > ay1 ? b.cellY - ay1 : (ay0 > by1 ? ay0 - by1 : 0);
    }

    // GetObjectDistance without its shared words: every metric it picks is the Euclidean
    // length of these gaps, halves rounding down.
    int32_t Distance(const GAME_OBJECT& other) const {
        int32_t dx = 0, dy = 0;
        Gaps(other, dx, dy);
        return EuclidOfGaps(dx, dy);
    }

    const GAME_OBJECT& object;
    const GAME_OBJECT& standing;
    int32_t ax0, ay0, ax1, ay1;  // the standing footprint
    int32_t reachMax;
    int32_t reachGround, reachAir, sight, minimum, power;
    bool groundOnly;
    // -1 is a possible answer of RouteAreaOf, hence a different value for not looked up.
    int32_t area;  // -2 not looked up yet
};

// The list of one owner's objects that the viewer sees on one layer. Null for the neutral side on
// either end, for a viewer without lists and for a layer it has none for.
VISIBLE_LIST* SeenList(int viewer, int layer, int owner) {
    if (viewer < 0 || viewer >= kPlayerCount || owner < 0 || owner >= kPlayerCount) return nullptr;
    PLAYER_STATE& record = PLAYERS[viewer];
    if (!record.visibleLists || layer < 0 || layer >= record.visibleLayerCount) return nullptr;
    return &record.visibleLists[layer][static_cast<size_t>(owner)];
}

// A link that is already set means the object is in one of the player's lists, so repeated calls
// do not enter it twice. The player must be a valid index, which the callers check.
void EnterSeenList(GAME_OBJECT& o, int player) {
    if (o.owner >= kPlayerCount || o.playerLinks[static_cast<size_t>(player)] != nullptr) return;
    if (VISIBLE_LIST* list = SeenList(player, o.layer, o.owner)) list->AddVisibleObject(&o);
}

void LeaveSeenList(GAME_OBJECT& o, int player) {
    if (o.owner >= kPlayerCount || o.playerLinks[static_cast<size_t>(player)] == nullptr) return;
    if (VISIBLE_LIST* list = SeenList(player, o.layer, o.owner)) list->RemoveVisibleObject(&o);
    // An object that changed layer is still in the list of the layer it was seen on.
    const PLAYER_STATE& record = PLAYERS[player];
    // The walk ends as soon as a removal clears the link.
    for (int layer = 0; o.playerLinks[static_cast<size_t>(player)] != nullptr && layer < record.visibleLayerCount;
         ++layer)
        if (layer != o.layer) record.visibleLists[layer][o.owner].RemoveVisibleObject(&o);
    // Cleared even when no list held the object: a link left behind would make EnterSeenList
    // refuse it from then on and SeenByOwnerOf still report it as seen.
    o.playerLinks[static_cast<size_t>(player)] = nullptr;
}

// Both ends are inclusive; the default has its end before its start and is empty, so loops over it
// do nothing.
struct HALF_RECT {
    int32_t r0 = 0, c0 = 0, r1 = -1, c1 = -1;
};

// The half-cells under the footprint, clipped to the map.
HALF_RECT HalfRect(const GAME_OBJECT& o, const MapGrid& map) {
    // A half-cell covers two cells each way: cellX 5 with width 2 spans cells 5-6 and so half-rows
    // 2-3. An object beyond the far edge gets an end below its start, such as 35 to 31 with 32
    // half-rows, which is the empty rectangle.
    HALF_RECT h;
    h.r0 = std::max(0, o.cellX / 2);
    h.c0 = std::max(0, o.cellY / 2);
    h.r1 = std::min(map.half_rows() - 1, (o.cellX + FootprintWidth(o) - 1) / 2);
    h.c1 = std::min(map.half_cols() - 1, (o.cellY + FootprintHeight(o) - 1) / 2);
    return h;
}

// The command is marked as coming from the simulation, which AutoTarget later reads to tell it
// from an attack the player ordered. A target also supplies the cell; without one the cell keeps
// its default.
void GiveCommand(GAME_OBJECT& unit, int32_t code, GAME_OBJECT* target, int32_t mode) {
    QUEUED_COMMAND c;
    c.code = code;
    c.target = target;
    if (target != nullptr) c.x = target->cellX, c.y = target->cellY;
    IssueCommand(mode, kOriginSimulation, unit, c, kNoAbilityItem);
}

bool Idle(const GAME_OBJECT& unit) { return unit.GetCurrentCommand().code == kStandCode; }

// A top command with a target is replaced; one without, such as plain standing, stays below the
// new one.
int32_t ModeForTop(const GAME_OBJECT& unit) {
    return unit.GetCurrentCommand().target != nullptr ? kIssueReplaceTop : kIssuePush;
}

// Called for an object whose lastHostile is the enemy. Units of its owner and allies, on its layer
// and of the enemy's kind (air or ground), are turned on that enemy when it scores better than
// what they attack now.
void FightTheEnemy(GAME_OBJECT& object) {
    GAME_OBJECT* enemy = object.lastHostile;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (!Alive(enemy) || pool == nullptr || object.owner >= kPlayerCount) return;
    const bool air = IsAir(*enemy);
    // Every third unit of each allied player, from an offset drawn per player.
    int32_t offset[kPlayerCount] = {}, seen[kPlayerCount] = {};
    bool helps[kPlayerCount] = {};
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!Allied(object.owner, p)) continue;
        helps[p] = true;
        // One draw for each allied player in player order, even for one without units: skipping
        // any of them would shift every later draw of the game.
        offset[p] = SimRandom(2, 0);
    }
    for (int32_t slot = 0; slot < pool->count; ++slot) {
        GAME_OBJECT& unit = (*pool)[slot];
        if (!unit.inUse || unit.type == nullptr || unit.type->kind != kObjectUnit || unit.owner >= kPlayerCount ||
            !helps[unit.owner] || unit.layer != object.layer || IsAir(unit) != air)
            continue;
        // Counted before the fitness tests below, so unfit units use up places too and fewer than
        // a third may answer. With offset 1 the units numbered 1, 4 and 7 are asked.
        const int32_t index = seen[unit.owner]++;
        if (index < offset[unit.owner] || (index - offset[unit.owner]) % 3 != 0) continue;
        if (&unit == &object || unit.parent != nullptr || !Alive(&unit) || unit.madnessTicks != 0) continue;
        if (!HasWeapon(*unit.type) || GetTargetingAiHooks().forbidsFighting(unit)) continue;
        // Units on the same shared AI command answer from any distance; the others only when the
        // object in trouble is within their sight.
        const bool same_command = unit.owner == object.owner && unit.aiCommand >= kFirstDynamicCommand &&
                                  unit.aiCommand == object.aiCommand;
        if (!same_command && GetObjectDistance(unit, object) > GetSightRange(unit)) continue;
        GAME_OBJECT* current = unit.commandCode == kAttackCode ? unit.command.target : nullptr;
        if (current == enemy) continue;
        SCORER scorer(unit);
        // A unit whose living target is already within reach keeps it, however good the enemy
        // would be.
        if (current != nullptr && Alive(current)) {
            const int32_t reach = WeaponReach(unit, IsAir(*current));
            if (GetObjectDistance(unit, *current) <= reach) continue;
        }
        // Flags 0 lift the sight limit, because the enemy may stand beyond the helper's own sight.
        // On equal scores the unit stays with its target.
        const int32_t mine = current != nullptr ? scorer.Score(0, *current) : 0;
        if (scorer.Score(0, *enemy) > mine) OrderAttack(unit, *enemy);
    }
}

// Computer players fill the places from idle units of the object's own base in slot order; for
// other players the nearest idle units in sight or of the same base are taken.
void SendHelpers(GAME_OBJECT& object, int32_t flags) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    // One call sends one kind of help: healing goes before magic, and repair is what remains, for
    // building as well.
    const int32_t code = (flags & kHelpHeal) != 0 ? kHealCode : (flags & kHelpMagic) != 0 ? kMagicCode : kRepairCode;
    int32_t wanted = WantedHelpers(object.hitPoints, object.maxHitPoints);
    TARGETING_AI_HOOKS& ai = GetTargetingAiHooks();
    const int32_t area = RouteAreaOf(object);
    if (IsComputer(object.owner)) {
        // The home builder gets the repair on top of whatever it is doing and is not counted as
        // one of the wanted helpers. The link is dropped even when the builder is dead, so it is
        // used once.
        if ((flags & kHelpBuild) != 0)
            if (GAME_OBJECT* builder = ai.homeBuilder(object)) {
                if (Alive(builder)) GiveCommand(*builder, kRepairCode, &object, kIssuePush);
                ai.forgetHomeBuilder(object);
            }
        // kNoBase would otherwise match every unit that has no base.
        if (object.aiBase == kNoBase) return;
        for (int32_t slot = 0; slot < pool->count && wanted > 0; ++slot) {
            GAME_OBJECT& unit = (*pool)[slot];
            if (&unit == &object || !Alive(&unit) || unit.type == nullptr || unit.parent != nullptr ||
                unit.owner != object.owner || unit.aiBase != object.aiBase || unit.queue == nullptr)
                continue;
            if (!Idle(unit) || !CanHelpWith(*unit.type, code) || RouteAreaOf(unit) != area ||
                !ai.inBaseArea(object.owner, object.aiBase, unit))
                continue;
            GiveCommand(unit, code, &object, ModeForTop(unit));
            --wanted;
        }
        return;
    }
    struct CANDIDATE {
        int32_t distance;
        GAME_OBJECT* unit;
    };
    std::vector<CANDIDATE> candidates;
    for (int32_t slot = 0; slot < pool->count; ++slot) {
        GAME_OBJECT& unit = (*pool)[slot];
        if (&unit == &object || !Alive(&unit) || unit.type == nullptr || unit.type->kind != kObjectUnit ||
            unit.parent != nullptr || unit.owner != object.owner || unit.layer != object.layer || unit.queue == nullptr)
            continue;
        const QUEUED_COMMAND& top = unit.GetCurrentCommand();
        // Units already helping this object take a place, so repeated calls do not pile up
        // helpers. They may come late in the pool, which is why candidates are collected first and
        // orders given only after the walk.
        if (top.code == code && top.target == &object) {
            --wanted;
            continue;
        }
        if (!Idle(unit) || !CanHelpWith(*unit.type, code) || RouteAreaOf(unit) != area) continue;
        const int32_t d = GetObjectDistance(unit, object);
        const bool same_base = unit.aiBase != kNoBase && unit.aiBase == object.aiBase;
        if (!same_base && d > GetSightRange(unit)) continue;
        candidates.push_back({d, &unit});
    }
    // The stable sort keeps slot order among equal distances, so the choice depends on the pool
    // alone.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CANDIDATE& a, const CANDIDATE& b) { return a.distance < b.distance; });
    for (const CANDIDATE& c : candidates) {
        if (wanted <= 0) break;
        // Only idle units became candidates, so what is replaced is their standing command.
        GiveCommand(*c.unit, code, &object, kIssueReplaceTop);
        --wanted;
    }
}

// Writes the path's steps into the route as its local path; false when the route has none.
bool TakePath(GAME_OBJECT& object, const CELL_PATH& path) {
    UnitRoute* route = object.route;
    if (route == nullptr || path.length <= 0) return false;
    route->ClearPath(false);
    // A step the route refuses ends the copy; the shorter path is still used and reported as
    // taken.
    for (int32_t i = 0; i < path.length && i < kCellPathMax; ++i)
        if (!route->AppendStep(false, path.steps[i])) break;
    // The new steps have to be walked from the first one, not from where the old path had got to.
    route->local_position = 0;
    route->local_result = 0;
    return true;
}

// From 3 the calls answer 3, 2, 1, 0 and then start over, so every fourth call gives 0.
int32_t CountDown(int32_t& counter) {
    if (counter <= 0) {
        counter = 3;
        return 0;
    }
    return counter--;
}

// One per player record, the last for the neutral side. They are shared by all calls and start at
// 3, so a player's first guard is its fourth unit.
int32_t GuardCounters[kPlayerRecordCount] = {3, 3, 3, 3, 3, 3, 3, 3, 3};

}  // namespace

TARGETING_AI_HOOKS& GetTargetingAiHooks() {
    static TARGETING_AI_HOOKS hooks;
    return hooks;
}
// The counters go back with the hooks, or the first guards would depend on how far an earlier
// session had counted.
void ResetTargetingAiHooks() {
    GetTargetingAiHooks() = TARGETING_AI_HOOKS{};
    for (int32_t& c : GuardCounters) c = 3;
}

// 0 means that the object cannot hit that class of target: it has no weapon or type, or no tool
// fits. The scorer relies on this to refuse such targets.
int32_t WeaponReach(const GAME_OBJECT& object, bool air) {
    if (object.type == nullptr || !HasWeapon(*object.type)) return 0;
    int32_t range = 0;
    // Asked for a target beyond every tool, the choice is the longest reach there is.
    if (SelectTool(object, kFarAway, air, &range) == nullptr) return 0;
    return range;
}

// The type's base value cancels out: with base 10, 13 for this owner and strength 2 the answer is
// 5. Used to compare attackers and for the damage expected of the recorded attacker.
int32_t AttackStrength(const GAME_OBJECT& object) {
    if (object.type == nullptr) return object.strength;
    return object.type->attackPower.At(object.owner) + object.strength - object.type->attackPower.base;
}

int32_t WeaponDamage(const GAME_OBJECT& object, const GAME_OBJECT& other) {
    return DamageOf(AttackStrength(object), other);
}

// Mind the order of arguments: y comes before the object and x after it. The window reaches two
// cells past the footprint on each side, so width 1 at x 10 checks cells 8-12; the parts off the
// map are ignored. Flying objects look only at other flyers; ground objects need walkable cells,
// and with flag also cells not occupied by others.
bool IsFootprintClear(int32_t y, const GAME_OBJECT& object, int32_t x, bool flag) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr) return true;
    const bool flying = IsAir(object);
    // Its own number lets the object test a place it already covers without blocking itself.
    const int32_t own = flying || flag ? NumberOfObject(&object) : 0;
    const int32_t w = FootprintWidth(object), h = FootprintHeight(object);
    // The cells of the window that lie in the map, row by row (every idle computer unit asks).
    const int32_t x0 = std::max(x - kFootprintMargin, 0), x1 = std::min(x + w + kFootprintMargin, map->rows());
    const int32_t y0 = std::max(y - kFootprintMargin, 0), y1 = std::min(y + h + kFootprintMargin, map->cols());
    for (int32_t cx = x0; cx < x1; ++cx) {
        const MAP_CELL* row = map->CellRow(cx);
        for (int32_t cy = y0; cy < y1; ++cy) {
            const MAP_CELL& cell = row[cy];
            if (flying) {
                if (cell.air_object != 0 && cell.air_object != own) return false;
                continue;
            }
            if ((cell.flags & kCellWalkable) == 0) return false;
            if (flag && (cell.flags & kCellOccupied) != 0 && cell.amount != own) return false;
        }
    }
    return true;
}

int32_t ScoreTarget(int32_t flags, const GAME_OBJECT& object, const GAME_OBJECT& other) {
    SCORER scorer(object);
    return scorer.Score(flags, other);
}

// Null means there is nothing better than the present target, so a caller leaves the command
// alone. The present target starts as the best, and only a strictly higher score replaces it: ties
// go to it, then to the first one met.
GAME_OBJECT* ChooseAttackTarget(GAME_OBJECT& object) {
    if (object.type == nullptr) return nullptr;
    SCORER scorer(object);
    GAME_OBJECT* current = object.commandCode == kAttackCode ? object.command.target : nullptr;
    if (current != nullptr && !Alive(current)) current = nullptr;
    GAME_OBJECT* best = current;
    // A present target that is out of sight scores 0, so any target with a positive score takes
    // its place.
    int32_t best_score = current != nullptr ? scorer.Score(kScoreWithinSight, *current) : 0;
    const auto consider = [&](GAME_OBJECT& other) {
        // The best score so far goes in as the floor, which lets Score stop early on targets that
        // cannot win.
        const int32_t score = scorer.Score(kScoreWithinSight, other, best_score);
        if (score > best_score) best_score = score, best = &other;
    };
    // A mad object turns on its own side: it takes units and buildings of its owner and allies
    // from the whole pool, as the seen lists below are read for opponents only.
    if (object.madnessTicks != 0) {
        OBJECT_POOL* pool = GetPool(kPoolMain);
        for (int32_t slot = 0; pool != nullptr && slot < pool->count; ++slot) {
            GAME_OBJECT& other = (*pool)[slot];
            if (&other == &object || !other.inUse || !Alive(&other) || Carried(other) || other.parent != nullptr ||
                !TakesPartInVisibility(other) || !Allied(object.owner, other.owner))
                continue;
            consider(other);
        }
    } else if (object.owner < kPlayerCount) {
        for (int owner = 0; owner < kPlayerCount; ++owner) {
            if (Allied(object.owner, owner)) continue;
            VISIBLE_LIST* list = SeenList(object.owner, object.layer, owner);
            if (list == nullptr || !list->items) continue;
            for (int32_t i = 0; i < list->count; ++i) {
                GAME_OBJECT* other = list->items[i];
                // The distance test comes first because it drops most of a large army.
                if (other != nullptr && !scorer.FarBeyond(kScoreWithinSight, *other) && Alive(other)) consider(*other);
            }
        }
    }
    return best == current ? nullptr : best;
}

void OrderAttack(GAME_OBJECT& object, GAME_OBJECT& other) {
    const QUEUED_COMMAND& top = object.GetCurrentCommand();
    // An attack on the same target is not issued again; only the attacker link below is brought up
    // to date.
    if (!(top.code == kAttackCode && top.target == &other)) {
        // An attack or another command with a target is replaced, while one without a target, such
        // as an attack move to a cell, stays in the queue under the attack.
        const int32_t mode = top.code == kAttackCode || top.target != nullptr ? kIssueReplaceTop : kIssuePush;
        GiveCommand(object, kAttackCode, &other, mode);
    }
    // Each target keeps one attacker, whose expected damage SCORER takes off its hit points. A
    // dead holder is simply replaced; on equal strength the present one stays.
    GAME_OBJECT* holder = other.attacker;
    if (holder != nullptr && holder != &object && Alive(holder)) {
        // The stronger of the two attackers keeps the link.
        if (AttackStrength(object) > AttackStrength(*holder)) other.attacker = &object;
        return;
    }
    other.attacker = &object;
}

// Also true without an attack command, without a target and for a harmless target within reach, so
// that AutoTarget may turn from such a target to a threat.
bool IsAttackTargetOutOfReach(const GAME_OBJECT& object) {
    if (object.commandCode != kAttackCode || object.command.target == nullptr) return true;
    const GAME_OBJECT& target = *object.command.target;
    if (!IsThreat(target)) return true;
    return GetObjectDistance(object, target) > WeaponReach(object, IsAir(target));
}

GAME_OBJECT* FindAdjacentPlayerObject(const GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr) return nullptr;
    const int32_t x0 = object.cellX, y0 = object.cellY;
    const int32_t x1 = x0 + FootprintWidth(object) - 1, y1 = y0 + FootprintHeight(object) - 1;
    // A flyer over the cell goes before the ground object. The amount of a cell is an object
    // number only while the occupied flag is set, so the flag has to be tested first.
    const auto at = [&](int32_t x, int32_t y) -> GAME_OBJECT* {
        if (!map->InMap(x, y)) return nullptr;
        const MAP_CELL& cell = map->Cell(x, y);
        int32_t number = cell.air_object;
        if (number == 0 && (cell.flags & kCellOccupied) != 0) number = cell.amount;
        // Numbers read from the map are only trusted as objects of the main pool.
        GAME_OBJECT* found = number != 0 ? ObjectOfNumber(number) : nullptr;
        if (found == nullptr || found == &object || !Alive(found) || found->type == nullptr ||
            found->owner >= kPlayerCount || PLAYERS[found->owner].state != kPlayerPlaying)
            return nullptr;
        return found;
    };
    // The ring is walked in a fixed order: the column before the footprint with its corners, the
    // two sides, then the column behind it. The first object found wins, so another order could
    // name another owner.
    for (int32_t y = y0 - 1; y <= y1 + 1; ++y)
        if (GAME_OBJECT* o = at(x0 - 1, y)) return o;
    for (int32_t x = x0; x <= x1; ++x)
        if (GAME_OBJECT* o = at(x, y0 - 1)) return o;
    for (int32_t x = x0; x <= x1; ++x)
        if (GAME_OBJECT* o = at(x, y1 + 1)) return o;
    for (int32_t y = y0 - 1; y <= y1 + 1; ++y)
        if (GAME_OBJECT* o = at(x1 + 1, y)) return o;
    return nullptr;
}

// One helper for each started fifth of lost hit points: with a maximum of 100, 99 gives 5 - 4 = 1,
// 50 gives 3 and anything below 20 gives 5. The divisor is held at 1 for maxima below 5. Hit
// points above the maximum can give a negative number, which sends nobody.
int32_t WantedHelpers(int32_t hit_points, int32_t max_hit_points) {
    return 5 - hit_points / std::max(1, max_hit_points / 5);
}

void CallForHelp(GAME_OBJECT& object, int32_t flags) {
    if ((flags & kHelpFight) != 0) FightTheEnemy(object);
    if ((flags & (kHelpBuild | kHelpRepair | kHelpHeal | kHelpMagic)) != 0) SendHelpers(object, flags);
    // Restarted even when nobody could be sent.
    object.alarmDelay = kAlarmDelay;
}

// Answers 2 when the object's route took a local path for its present command, 1 when a detour
// command was issued and 0 when nothing was found.
int IssueDetourMove(GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || object.type == nullptr) return 0;
    CELL_PATH path;
    int32_t length = 0;
    if (object.route != nullptr) {
        // The search gets a copy, so the object's own command stays as it was.
        QUEUED_COMMAND copy = object.command;
        if (FindApproachCell(object, copy, kDetourPathSteps, &path, &length, nullptr, nullptr) == kApproachFound &&
            length > 0 && TakePath(object, path))
            return 2;
    }
    const bool keep_fighting = object.commandCode == kAttackCode || object.commandCode == kAttackMoveCode;
    int tries = 0;
    // Off-map cells count as draws too, so an object far off the map gives up.
    for (int draws = 0; tries < kDetourTries && draws < kDetourDraws; ++draws) {
        // x and y are drawn in separate statements to fix the order of the two draws.
        const int32_t x = object.cellX + SimRandom(kDetourReach, -kDetourReach);
        const int32_t y = object.cellY + SimRandom(kDetourReach, -kDetourReach);
        if (!map->InMap(x, y)) continue;
        ++tries;
        QUEUED_COMMAND detour;
        detour.code = keep_fighting ? kAttackMoveCode : kMoveCode;
        detour.x = x;
        detour.y = y;
        // The path is reused from one try to the next, so the length of the last one is cleared.
        path.length = 0;
        if (FindApproachCell(object, detour, kDetourPathSteps, &path, &length, nullptr, nullptr) != kApproachFound)
            continue;
        // The detour replaces the command of a computer unit or a move the simulation itself gave;
        // any other order stays below the detour in the queue.
        const bool internal_move = object.command.origin == kOriginSimulation && object.commandCode == kMoveCode;
        const int32_t mode = IsComputer(object.owner) || internal_move ? kIssueReplaceTop : kIssuePush;
        IssueCommand(mode, kOriginSimulation, object, detour, kNoAbilityItem);
        return 1;
    }
    return 0;
}

// A visible unit is seen when one half-cell under it has a visibility above 1 for the player
// itself. An invisible one needs detection instead, and there the detection of any ally counts as
// well.
void UpdateUnitSeenBy(GAME_OBJECT& object, int player) {
    if (player < 0 || player >= kPlayerCount) return;
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || map->IsEmpty()) return;
    const HALF_RECT h = HalfRect(object, *map);
    bool seen = false;
    if (object.invisibleMode != 0) {
        for (int ally = 0; ally < kPlayerCount && !seen; ++ally) {
            if (!Allied(player, ally)) continue;
            for (int32_t r = h.r0; r <= h.r1 && !seen; ++r)
                for (int32_t c = h.c0; c <= h.c1 && !seen; ++c) seen = map->Detection(ally, r, c) != 0;
        }
    } else {
        for (int32_t r = h.r0; r <= h.r1 && !seen; ++r)
            for (int32_t c = h.c0; c <= h.c1 && !seen; ++c) seen = map->Visibility(player, r, c) > 1;
    }
    if (seen)
        EnterSeenList(object, player);
    else
        LeaveSeenList(object, player);
}

void UpdateBuildingSeenBy(GAME_OBJECT& object, int player) {
    if (player < 0 || player >= kPlayerCount) return;
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || map->IsEmpty()) return;
    const HALF_RECT h = HalfRect(object, *map);
    // The corners are read directly below, so an empty rectangle has to leave first or cells off
    // the map would be read.
    if (h.r1 < h.r0 || h.c1 < h.c0) {
        LeaveSeenList(object, player);
        return;
    }
    // Any corner at 2 or more keeps it seen; it leaves only when all four are below 2.
    const bool seen = map->Visibility(player, h.r0, h.c0) >= 2 || map->Visibility(player, h.r0, h.c1) >= 2 ||
                      map->Visibility(player, h.r1, h.c0) >= 2 || map->Visibility(player, h.r1, h.c1) >= 2;
    if (!seen) {
        LeaveSeenList(object, player);
        return;
    }
    // What follows runs only at the moment the building comes into view.
    if (object.playerLinks[static_cast<size_t>(player)] != nullptr) return;
    EnterSeenList(object, player);
    // The link is tested again because the entry may have found no list; then nobody is marked as
    // having seen the building.
    if (object.playerLinks[static_cast<size_t>(player)] == nullptr || Allied(player, object.owner)) return;
    // The player is allied with itself, so its own bit is set too. Bits are only added here, so
    // the mask remembers a sighting after the building has left the list.
    for (int ally = 0; ally < kPlayerCount; ++ally)
        if (Allied(player, ally)) object.seenByMask |= 1u << ally;
}

void UpdatePlayerVisibility(GAME_OBJECT& object) {
    if (!TakesPartInVisibility(object) || object.owner >= kPlayerCount || MapOfLayer(object.layer) == nullptr) return;
    const bool building = object.type->kind == kObjectBuilding;
    for (int player = 0; player < kPlayerCount; ++player) {
        // The owner needs no entry, and the player in shownTo is passed over, so its link stays as
        // it is.
        if (player == object.owner || player == object.shownTo || !PLAYERS[player].visibleLists) continue;
        if (building)
            UpdateBuildingSeenBy(object, player);
        else
            UpdateUnitSeenBy(object, player);
    }
}

// When a building's own cell has no route area, the first area found on the ring around it stands
// in for it, so that units can be compared with it. A building between two areas gets the one met
// first, by x and then y.
int32_t RouteAreaAround(const GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || !map->InMap(object.cellX, object.cellY)) return -1;
    const int32_t own = map->RouteArea(object.cellX, object.cellY);
    if (own != kNoRouteArea || object.type == nullptr || object.type->kind != kObjectBuilding) return own;
    const int32_t x0 = object.cellX - 1, x1 = object.cellX + FootprintWidth(object);
    const int32_t y0 = object.cellY - 1, y1 = object.cellY + FootprintHeight(object);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) {
            // Skips the footprint itself, leaving just the ring around it.
            if ((x != x0 && x != x1 && y != y0 && y != y1) || !map->InMap(x, y)) continue;
            if (map->RouteArea(x, y) != kNoRouteArea) return map->RouteArea(x, y);
        }
    return own;
}

namespace {

// What IsNearbyAIMate asks of the object itself, worked out once for a walk over its mates.
struct MATE_TEST {
    // Holds a reference and a snapshot of the place and size, so build a new one once the object
    // has moved.
    explicit MATE_TEST(const GAME_OBJECT& o)
        : object(o),
          flying(IsAir(o)),
          builder(o.type != nullptr && CanHelpWith(*o.type, kRepairCode)),
          area(flying ? -1 : RouteAreaAround(o)),
          width(FootprintWidth(o)),
          height(FootprintHeight(o)) {}

    bool Mate(const GAME_OBJECT& other) const {
        if (&other == &object || other.owner != object.owner || other.layer != object.layer || !Alive(&other) ||
            other.parent != nullptr || other.type == nullptr || other.type->kind == kObjectResearch ||
            object.type == nullptr)
            return false;
        // Beyond the distance along either axis a mate is too far whatever the metric: the
        // cheap test first, since a walk meets every object of the owner.
        const int32_t gap_x = std::max(other.cellX - (object.cellX + width - 1),
                                       object.cellX - (other.cellX + std::max<int32_t>(1, other.type->footprintWidth) - 1));
        const int32_t gap_y = std::max(other.cellY - (object.cellY + height - 1),
                                       object.cellY - (other.cellY + std::max<int32_t>(1, other.type->footprintHeight) - 1));
        if (gap_x > kAiMateDistance || gap_y > kAiMateDistance) return false;
        TARGETING_AI_HOOKS& ai = GetTargetingAiHooks();
        const int player = object.owner;
        // The command number has to be checked for -1 before it goes to the hooks.
        if (other.aiCommand < 0 || !ai.commandActive(player, other.aiCommand)) return false;
        if (flying && !ai.isFlyingBaseCommand(player, other.aiCommand)) return false;
        if (builder && !ai.isBuildingCommand(player, other.aiCommand)) return false;
        // Left until late because for a building it may search the whole ring around it. Flyers
        // skip it, as route areas do not bind them.
        if (!flying && area != RouteAreaAround(other)) return false;
        return GetObjectDistance(object, other) <= kAiMateDistance;
    }

    const GAME_OBJECT& object;
    bool flying;
    bool builder;
    int32_t area;
    int32_t width, height;
};

}  // namespace

bool IsNearbyAIMate(const GAME_OBJECT& object, const GAME_OBJECT& other) { return MATE_TEST(object).Mate(other); }

void FindNearbyAICommands(const GAME_OBJECT& object, int32_t& base, int32_t& base2, int32_t& command,
                          int32_t& command2, bool flag) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    std::vector<const GAME_OBJECT*> all;
    if (pool != nullptr) {
        all.reserve(static_cast<size_t>(std::max(pool->count, 0)));
        // Unused slots go in as well; the overload below drops them.
        for (int32_t slot = 0; slot < pool->count; ++slot) all.push_back(&(*pool)[slot]);
    }
    FindNearbyAICommands(object, base, base2, command, command2, flag, all);
}

// Finds the first two different bases and commands among the mates, in the order of the
// candidates, and leaves -1 where there is none. With flag false mates on guard commands are
// passed over. For a player not run by the computer all four stay -1.
void FindNearbyAICommands(const GAME_OBJECT& object, int32_t& base, int32_t& base2, int32_t& command,
                          int32_t& command2, bool flag, std::span<const GAME_OBJECT* const> candidates,
                          bool wants_base2) {
    base = base2 = command = command2 = -1;
    if (!IsComputer(object.owner)) return;
    TARGETING_AI_HOOKS& ai = GetTargetingAiHooks();
    const MATE_TEST mates(object);
    for (const GAME_OBJECT* candidate : candidates) {
        if (candidate == nullptr) continue;
        const GAME_OBJECT& other = *candidate;
        if (!other.inUse || !mates.Mate(other)) continue;
        if (!flag && ai.isGuardCommand(other.owner, other.aiCommand)) continue;
        if (other.aiBase != kNoBase) {
            if (base < 0)
                base = other.aiBase;
            else if (base2 < 0 && other.aiBase != base)
                base2 = other.aiBase;
        }
        if (command < 0)
            command = other.aiCommand;
        else if (command2 < 0 && other.aiCommand != command)
            command2 = other.aiCommand;
        // With mates of base 3 on commands 5 and 7 and then one of base 4, the walk ends at the
        // second mate unless base2 is wanted; then it goes on to find 4.
        if (base >= 0 && command2 >= 0 && (base2 >= 0 || !wants_base2)) break;
    }
    if (base2 == base) base2 = -1;
}

// An object without a parent keeps an active shared command. Otherwise buildings get the building
// command and units wait, except for those picked as guards.
void AssignStandingAICommand(GAME_OBJECT& object) {
    TARGETING_AI_HOOKS& ai = GetTargetingAiHooks();
    if (object.parent == nullptr && object.aiCommand >= kFirstDynamicCommand &&
        ai.commandActive(object.owner, object.aiCommand))
        return;
    if (object.type != nullptr && object.type->kind == kObjectBuilding) {
        object.aiCommand = kAiBuilding;
        return;
    }
    object.aiCommand = kAiWait;
    if (object.type == nullptr || !HasGuardFlag(*object.type) || !ai.noGuardsToSpare(object.owner, object.aiBase))
        return;
    // Must bind to the stored counter, not a copy, or the count would never advance. The neutral
    // side uses the last entry.
    int32_t& counter = ai.guardCounter ? ai.guardCounter(object.owner)
                                       : GuardCounters[std::min<int>(object.owner, kPlayerCount)];
    // Every fourth such unit guards.
    if (CountDown(counter) == 0) object.aiCommand = kAiGuard;
}

void JoinNearbyBase(GAME_OBJECT& object) {
    TARGETING_AI_HOOKS& ai = GetTargetingAiHooks();
    if (!IsComputer(object.owner) || ai.hasOwnBaseLink(object)) return;
    int32_t base = -1, base2 = -1, command = -1, command2 = -1;
    // Guards are left out, so an object does not join a base just because a guard stands near.
    FindNearbyAICommands(object, base, base2, command, command2, false);
    if (base >= 0) {
        // An object that already has a different base causes the two bases to be merged rather
        // than changing sides alone.
        if (object.aiBase == kNoBase)
            object.aiBase = static_cast<uint16_t>(base);
        else if (object.aiBase != base)
            ai.mergeBases(object.owner, object.aiBase, base);
    } else {
        const int made = ai.addBase(object.owner, object.layer, object.cellX, object.cellY);
        // A negative answer means no base was made, and the object keeps the value it had.
        if (made >= 0) object.aiBase = static_cast<uint16_t>(made);
        AssignStandingAICommand(object);
    }
    OBJECT_POOL* pool = GetPool(kPoolMain);
    for (int32_t slot = 0; pool != nullptr && slot < pool->count; ++slot) {
        GAME_OBJECT& unit = (*pool)[slot];
        if (!unit.inUse || unit.owner != object.owner || unit.type == nullptr || unit.type->kind != kObjectUnit ||
            unit.aiBase != kNoBase || unit.aiCommand < 0)
            continue;
        // Units without a base would otherwise hold on to a group that has ended; -1 leaves them
        // without a command.
        if (ai.refersToFinishedGroup(unit.owner, unit.aiCommand)) unit.aiCommand = -1;
    }
}

void AutoTarget(GAME_OBJECT& object) {
    if (object.type == nullptr || !HasWeapon(*object.type)) return;
    // A hidden passenger looks for targets only when its carrier's type lets passengers fight.
    if (Carried(object) && (object.parent->type == nullptr || !PassengersFight(*object.parent->type))) return;
    const int32_t code = object.command.code;
    const bool stands_guard = code == kStandCode && HasGuardFlag(*object.type);
    const bool out_of_reach = code == kAttackCode && IsAttackTargetOutOfReach(object);
    bool looks = false;
    if (IsComputer(object.owner)) {
        looks = code == kAttackMoveCode || stands_guard || out_of_reach;
    } else {
        // Other players' units also look while patrolling, but an invisible one standing guard
        // does not, and an attack the player ordered is never exchanged for another target.
        looks = code == kAttackMoveCode || code == kPatrolCode || (stands_guard && object.invisibleMode == 0) ||
                (out_of_reach && object.GetCurrentCommand().origin != kOriginPlayer);
    }
    if (!looks) return;
    if (GAME_OBJECT* target = ChooseAttackTarget(object)) OrderAttack(object, *target);
}

void InstallTargeting() {
    // Comes first and clears any AI hooks set earlier.
    ResetTargetingAiHooks();
    OBJECT_UPDATE_HOOKS& update = GetObjectUpdateHooks();
    update.chooseAttackTarget = [](GAME_OBJECT& o) { return ChooseAttackTarget(o); };
    update.orderAttack = [](GAME_OBJECT& o, GAME_OBJECT& target) { OrderAttack(o, target); };
    update.callForHelp = [](GAME_OBJECT& o, int32_t flags) { CallForHelp(o, flags); };
    update.updatePlayerVisibility = [](GAME_OBJECT& o) { UpdatePlayerVisibility(o); };
    update.autoTarget = [](GAME_OBJECT& o) { AutoTarget(o); };
    // Answers the owner of the object found, or -1 for none.
    update.adjacentPlayer = [](const GAME_OBJECT& o) {
        const GAME_OBJECT* found = FindAdjacentPlayerObject(o);
        return found != nullptr ? static_cast<int>(found->owner) : -1;
    };
    GetCommandDriverHooks().issueDetourMove = [](GAME_OBJECT& o) { return IssueDetourMove(o); };
    GetActionProduceHooks().joinNearbyBase = [](GAME_OBJECT& o) { JoinNearbyBase(o); };
    // The player comes first here, and the four numbers passed along are ignored, since
    // UpdateUnitSeenBy works out the half-cells from the object.
    GetVisibilityServices().updateUnitSeenBy = [](int player, GAME_OBJECT& o, int, int, int, int) {
        UpdateUnitSeenBy(o, player);
    };
}
