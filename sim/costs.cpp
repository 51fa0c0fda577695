/*
 * Prices orders, tests them against a player's stocks, pays for them, and weighs units by cost and
 * strength. A price is first built as a COST, from a type and its owner or from an ability item's
 * parameters, and is then passed to the check, the payment, the affordability share or the worth.
 * SpendResources makes no check of its own, so CheckResources has to come first. Wood, stone and
 * the minerals are held in the global PLAYERS records, while magic and invisibility are held by
 * the objects.
 */
#include "sim/costs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "sim/game_object.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/type_flags.h"

namespace {

constexpr uint8_t kKindBuilding = kObjectBuilding;
constexpr int32_t kKarvonRace = 2;
constexpr double kFramesPerSecond = 24.0;
constexpr int kSpentResults = 4;  // results[4..7]: spent per resource kind

// Null for a number outside the player records, so callers test the result before they read a
// stock.
PLAYER_STATE* Owner(int player) {
    return player >= 0 && player < kPlayerRecordCount ? &PLAYERS[player] : nullptr;
}

const GAME_OBJECT& RootOf(const GAME_OBJECT& object) { return object.root ? *object.root : object; }

void AddTypeResources(COST& cost, const OBJECT_TYPE& type, int64_t times) {
    cost.wood += static_cast<int32_t>(type.costWood * times);
    cost.stone += static_cast<int32_t>(type.costStone * times);
    cost.mineral1 += static_cast<int32_t>(type.costMineral1 * times);
    cost.mineral2 += static_cast<int32_t>(type.costMineral2 * times);
}

// PLAYER_AI has its own bound, kPlayerCount, so a number that Owner accepts may still have to be
// refused here.
bool IsComputerPlayer(int player) {
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

// The buildings of a player: its building category lists on every layer.
int32_t BuildingCount(const PLAYER_STATE& record) {
    int32_t n = 0;
    for (const auto& layer : record.objectLists) n += layer[kObjectBuilding].count;
    return n;
}

struct SHORTAGE {
    const char* label;
    SideSound sound;
};

// Silent for objects of other players, so a computer player's failed check never reaches the local
// status line. A negative sample number means there is no sound to play.
void ReportShortage(const GAME_OBJECT& object, const PLAYER_STATE& owner, const SHORTAGE& shortage, bool quiet) {
    if (quiet || object.owner != LOCAL_PLAYER) return;
    GetSessionView().ShowStatusText(shortage.label);
    const int side = owner.race == kKarvonRace ? 1 : 0;
    const int32_t sample = GameSounds.side[side][shortage.sound];
    if (sample >= 0) GetSoundManager().Play(sample, nullptr);
}

// A stock lowered in its own width and never below 0.
uint16_t Lowered(uint16_t stock, int32_t amount) {
    // The subtraction is done in 64 bits because a uint16_t would wrap: 30 less 50 gives -20 here,
    // which the clamp turns into 0.
    const int64_t v = static_cast<int64_t>(stock) - amount;
    return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

// Exactly one half rounds down: 2.5 gives 2 and 2.6 gives 3. The clamp comes before the cast
// because converting a double outside the int32_t range is undefined.
int32_t RoundPerSecond(double v) {
    const double whole = std::floor(v);
    const double rounded = v - whole > 0.5 ? whole + 1 : whole;
    return static_cast<int32_t>(std::clamp<double>(rounded, 0, std::numeric_limits<int32_t>::max()));
}

// A function-local static is built on first use, so a hook can be set even during another file's
// static initialisation.
WeaponPhaseHook& PhaseHook() {
    static WeaponPhaseHook hook;
    return hook;
}

}  // namespace

// A building priced by buildings costs its own price plus the main object's type price once per
// building owned. With a main type of 100 wood, 3 buildings and an own price of 50 wood, the
// result is 350 wood.
void GetTypeCost(COST& cost, const OBJECT_TYPE& type, int player) {
    cost = COST{};
    const PLAYER_STATE* owner = Owner(player);
    if (type.kind == kKindBuilding && IsPricedByBuildings(type) && owner && owner->mainObject &&
        owner->mainObject->type) {
        // The per-player price terms of this pricing are not kept in the player record: 0.
        AddTypeResources(cost, *owner->mainObject->type, BuildingCount(*owner));
    }
    // This return stands after the surcharge: a computer player's building without a cost base
    // skips only its own price and keeps whatever was added above.
    if (type.kind == kKindBuilding && CostBaseTypeIndex(type) < 0 && IsComputerPlayer(player)) return;
    AddTypeResources(cost, type, 1);
    if (type.kind != kKindBuilding) cost.population += TypePopulation(type);
}

void GetOrderCost(COST& cost, int player, const ORDER_REQUEST& request) {
    cost = COST{};
    if (!request.type) return;
    if (request.kind == kRequestType) {
        GetTypeCost(cost, *request.type, player);
        return;
    }
    // An index outside the type's commands leaves the price at zero, which reads as a free order.
    if (request.itemIndex < 0 || request.itemIndex >= static_cast<int>(request.type->commands.size())) return;
    const uint16_t* p = request.type->commands[static_cast<size_t>(request.itemIndex)].param;
    // The seven parameters are stored in the field order of COST, so reordering that struct would
    // silently swap prices.
    cost = COST{p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
}

// The result can be negative: housing 20 and housed 5 against 22 used and 6 extra gives -3. An
// unknown player has 0.
int32_t GetFreePopulation(int player) {
    const PLAYER_STATE* owner = Owner(player);
    if (!owner) return 0;
    const int64_t free = static_cast<int64_t>(owner->housing) + owner->housed - owner->populationUsed -
                         owner->populationExtra;
    return static_cast<int32_t>(std::clamp<int64_t>(free, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool CheckResources(const GAME_OBJECT& object, const COST& cost, bool quiet) {
    // Tested before the owner lookup, so free payment passes even for an object without a valid
    // owner.
    if (GAME_CONFIG.freePayment) return true;
    const PLAYER_STATE* owner = Owner(object.owner);
    if (!owner) return false;
    const GAME_OBJECT& root = RootOf(object);
    const bool karvon = owner->race == kKarvonRace;
    // The order of the rows decides which shortage is reported when several apply. Population is
    // compared only when the price asks for some; otherwise a player whose free population is
    // negative could not order anything at all.
    const std::pair<bool, SHORTAGE> checks[] = {
        {cost.wood > owner->wood, {"Нехватка дерева", kSoundWoodShort}},
        {cost.stone > owner->stone, {"Нехватка камня", kSoundStoneShort}},
        {cost.mineral1 > owner->minerals, {"Нехватка минерала1", kSoundMineral1Short}},
        {cost.mineral2 > owner->energy, {"Нехватка минерала2", kSoundMineral2Short}},
        {cost.population > 0 && cost.population > GetFreePopulation(object.owner),
         {karvon ? "Нехватка населения карвонов" : "Нехватка населения", kSoundPopulationShort}},
        {cost.magic > root.magic, {"Нехватка магии", kSoundMagicShort}},
        {cost.invisibility > root.invisibility, {"Нехватка невидимости", kSoundInvisibilityShort}},
    };
    for (const auto& [short_of, shortage] : checks) {
        if (!short_of) continue;
        ReportShortage(object, *owner, shortage, quiet);
        return false;
    }
    return true;
}

// Lowers the four stocks without a floor. Population is not taken here.
void SpendResources(const COST& cost, GAME_OBJECT& object) {
    if (GAME_CONFIG.freePayment) return;
    if (PLAYER_STATE* owner = Owner(object.owner)) {
        // The stocks, the amounts and results[4..7] share one order: wood, stone, mineral1,
        // mineral2. Change them together.
        int32_t* stocks[] = {&owner->wood, &owner->stone, &owner->minerals, &owner->energy};
        const int32_t amounts[] = {cost.wood, cost.stone, cost.mineral1, cost.mineral2};
        for (int k = 0; k < 4; ++k) {
            *stocks[k] -= amounts[k];
            owner->results[static_cast<size_t>(kSpentResults + k)] += amounts[k];
        }
    }
    const GAME_OBJECT& root = RootOf(object);
    const uint16_t magic = root.magic, invisibility = root.invisibility;
    object.magic = Lowered(magic, cost.magic);
    object.invisibility = Lowered(invisibility, cost.invisibility);
}

void GetRepairCost(const GAME_OBJECT& object, COST& cost, int32_t step) {
    cost = COST{};
    if (!object.type) return;
    // The number of steps in a full repair, held to at least 1 so that the divisions below never
    // divide by zero. A step of 0 or less counts as 1.
    const int32_t d = std::max<int32_t>(object.maxHitPoints / std::max<int32_t>(step, 1), 1);
    // Half the price is spread over the steps, and a resource the type costs at all takes at least
    // 1 per step. With 400 hit points and a step of 10, d is 40, so a price of 400 gives 5 and a
    // price of 20 gives 1.
    const auto share = [d](uint16_t c) { return c == 0 ? 0 : std::max<int32_t>(c / d / 2, 1); };
    cost.wood = share(object.type->costWood);
    cost.stone = share(object.type->costStone);
    cost.mineral1 = share(object.type->costMineral1);
    cost.mineral2 = share(object.type->costMineral2);
}

int32_t GetAffordability(const COST& cost, const GAME_OBJECT& object) {
    const PLAYER_STATE* owner = Owner(object.owner);
    if (!owner) return 0;
    // Population is all or nothing: a shortage gives 0 however full the other stocks are.
    if (cost.population > 0 && GetFreePopulation(object.owner) < cost.population) return 0;
    const int64_t shortfalls[] = {
        static_cast<int64_t>(cost.stone) - owner->stone,
        static_cast<int64_t>(cost.mineral1) - owner->minerals,
        2 * (static_cast<int64_t>(cost.mineral2) - owner->energy),
        static_cast<int64_t>(cost.magic) - object.magic,
        static_cast<int64_t>(cost.invisibility) - object.invisibility,
    };
    int64_t u = std::max<int64_t>(static_cast<int64_t>(cost.wood) - owner->wood, 0);
    // A shortfall is added only when it exceeds the total so far, so the order of the list
    // matters. Short of 50 wood, 30 stone and 80 mineral1, the total stays 50 after stone and
    // becomes 130 after mineral1.
    for (const int64_t s : shortfalls)
        if (s > u) u += s;
    if (u == 0) return 100;
    const int64_t t = static_cast<int64_t>(cost.wood) + cost.stone + cost.mineral1 + 2 * static_cast<int64_t>(cost.mineral2) +
                      cost.magic + cost.invisibility;
    if (t <= 0) return 0;
    // A price of 200 wood with 150 in stock gives u = 50 and t = 200, so 75. The lower clamp
    // covers a shortfall larger than the whole price, as a negative stock can cause.
    const int64_t share = std::clamp<int64_t>((t - u) * 100 / t, 0, 100);
    return static_cast<int32_t>(share == 100 ? 99 : share);
}

int32_t GetEffectiveHitPoints(const GAME_OBJECT& object) {
    const int64_t hp = object.hitPoints;
    if (!object.type) return static_cast<int32_t>(hp);
    const OBJECT_TYPE& type = *object.type;
    const int64_t armour = static_cast<int64_t>(type.protection.base) + OwnerArmour(type, object.owner);
    const int64_t bonus = static_cast<int64_t>(OwnerDefenceBonus(type, object.owner)) + object.defence;
    // Armour counts in 300ths and the defence bonus in 100ths, each truncated separately: 300 hit
    // points with armour 30 and bonus 10 give 300 + 30 + 30 = 360.
    const int64_t v = hp + hp * armour / 300 + hp * bonus / 100;
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

void SetWeaponPhaseHook(WeaponPhaseHook hook) { PhaseHook() = std::move(hook); }

// The two results belong to the two weapon lists and are not a ranking, so second may be larger
// than best.
void ComputeDamagePerSecond(const GAME_OBJECT& object, int32_t& best, int32_t& second) {
    best = second = 0;
    if (!PhaseHook() || !object.type) return;
    double top[2] = {0, 0};
    for (const WEAPON_PHASE& w : PhaseHook()(object)) {
        // Written as a negation so that a NaN length is dropped along with zero and negative ones
        // before the division. The list test guards the index into top.
        if (!(w.length > 0) || w.list < 0 || w.list > 1) continue;
        // Damage 10 over a phase of 12 frames gives 24 / 12 * 10 = 20 per second. Only the highest
        // rate of a list is kept; weapons do not add up.
        const double rate = kFramesPerSecond / w.length * w.damage;
        if (rate > top[w.list]) top[w.list] = rate;
    }
    best = RoundPerSecond(top[0]);
    second = RoundPerSecond(top[1]);
}

int32_t GetUnitValue(const GAME_OBJECT& object) {
    if (!object.type) return 1;
    COST c;
    GetOrderCost(c, object.owner, ORDER_REQUEST{kRequestType, object.type, -1});
    return GetCostValue(c);
}

int32_t GetCostValue(const COST& c) {
    // Wide: a magic price above 21474 would not fit in 32 bits.
    const int64_t v = static_cast<int64_t>(c.magic) * 100000 + static_cast<int64_t>(c.mineral2) * 2 + c.mineral1 +
                      c.stone + c.wood + c.invisibility;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
