/*
 * Decides whether an object may use an ability item of its type, whether the item can be paid for,
 * and whether a player may produce a type. An item must pass both a player test (side, level,
 * research) and a test of the object's present state. A cost check hands back the item's index in
 * a byte, which the paying call takes to look the item up again. Items that transform the object
 * also go through the production test, so both follow the same side, level, research and ban
 * rules.
 */
#include "sim/abilities.h"

#include "data/object_type.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/player_state.h"
#include "sim/type_flags.h"

namespace {

// Another nonzero state, such as 1, already takes a research off offer in IsTypeAvailable but does
// not yet meet a requirement.
constexpr uint8_t kResearchDone = 2;

const OBJECT_TYPE* TypeAt(int32_t index) { return SessionTypeAt(index); }

const PLAYER_STATE* PlayerAt(int player) {
    return player >= 0 && player < kPlayerRecordCount ? &PLAYERS[player] : nullptr;
}

// The research byte of a type for the player; 0 for anything outside the table.
uint8_t ResearchState(int player, int32_t type) {
    const PLAYER_STATE* p = PlayerAt(player);
    if (p == nullptr || !p->research || type < 0 || type >= p->researchCount) return 0;
    return p->research[type];
}

// The player's side bits; a record without its own takes the bit of its race.
uint32_t PlayerSideBits(int player) {
    const PLAYER_STATE* p = PlayerAt(player);
    if (p == nullptr) return 0;
    if (p->sideFlags != 0) return static_cast<uint32_t>(p->sideFlags);
    // Race 3 gives 1 << 2 = 4. A race outside 1 to 8 gives 0, which fails every nonzero side mask.
    return p->race >= 1 && p->race <= 8 ? 1u << (p->race - 1) : 0u;
}

// The research an item waits for: the type its text names, when that is a research (the link
// pass marks such a research as enabling). value6 is the button's place, not a requirement.
int32_t ItemResearch(const TYPE_COMMAND& item) {
    const OBJECT_TYPE* named = TypeAt(item.producedType);
    return named != nullptr && named->kind == kObjectResearch ? item.producedType : -1;
}

bool HasCost(const TYPE_COMMAND& item) {
    for (uint16_t c : item.param)
        if (c != 0) return true;
    return false;
}

// The position in param decides which resource is charged, so this order must match the item data.
COST ItemCost(const TYPE_COMMAND& item) {
    COST c;
    c.wood = item.param[0];
    c.stone = item.param[1];
    c.mineral1 = item.param[2];
    c.mineral2 = item.param[3];
    c.magic = item.param[4];
    c.invisibility = item.param[5];
    c.population = item.param[6];
    return c;
}

const TYPE_COMMAND* ItemOf(const GAME_OBJECT& object, uint8_t item) {
    if (object.type == nullptr || item >= object.type->commands.size()) return nullptr;
    return &object.type->commands[item];
}

// Dereferences object.type, so callers must rule out a null type first.
bool Usable(const GAME_OBJECT& object, const TYPE_COMMAND& item) {
    return IsAbilityResearched(object.owner, *object.type, item) && IsAbilityApplicable(object, item);
}

}  // namespace

bool IsAbilityApplicable(const GAME_OBJECT& object, const TYPE_COMMAND& item) {
    const OBJECT_TYPE* type = object.type;
    if (type == nullptr) return false;
    switch (item.commandCode) {
        case 13:
        case 41: {
            const OBJECT_TYPE* target = TypeAt(TransformationTarget(*type, item.commandCode));
            // Only a ban counts here; a target that does not resolve to a type leaves the item
            // applicable.
            return target == nullptr || !IsTypeBanned(*target, object.owner);
        }
        // Codes 25 and 26 demand opposite modes, so at most one of them is applicable to an object
        // at a time.
        case 25: return type->maxInvisibility.At(object.owner) != 0 && object.invisibleMode != 0;
        case 26: return type->maxInvisibility.At(object.owner) != 0 && object.invisibleMode == 0;
        case 31:
        case 32: return object.carriedLoad != 0;
        default: return true;
    }
}

bool IsAbilityResearched(int player, const OBJECT_TYPE& type, const TYPE_COMMAND& item) {
    const PLAYER_STATE* p = PlayerAt(player);
    if (p == nullptr) return false;
    // A zero mask admits every side. With side bits 4, a mask of 5 passes and a mask of 3 fails.
    if (item.value4 != 0 && (item.value4 & PlayerSideBits(player)) == 0) return false;
    if (p->level < item.value2) return false;
    const int32_t code = item.commandCode;
    if (code == 13 || code == 41 || code == 6) {
        const int32_t target = TransformationTarget(type, code);
        // A negative target skips this test and leaves the decision to the item's own research.
        if (target >= 0 && !IsTypeAvailable(target, player)) return false;
    }
    const int32_t research = ItemResearch(item);
    return research < 0 || ResearchState(player, research) == kResearchDone;
}

bool CanUseCommand(const GAME_OBJECT& object, int32_t code) {
    if (object.type == nullptr) return false;
    for (const TYPE_COMMAND& item : object.type->commands)
        if (item.commandCode == code && Usable(object, item)) return true;
    return false;
}

int32_t FindAbilityItem(const GAME_OBJECT& object, int32_t code) {
    if (object.type == nullptr) return -1;
    const auto& items = object.type->commands;
    // The item index travels in a byte, 255 meaning none.
    for (size_t i = 0; i < items.size() && i < kNoAbilityItem; ++i) {
        if (items[i].commandCode != code || !Usable(object, items[i])) continue;
        // The first usable item settles the answer: if it is free the result is -1, even when a
        // later item with the same code has a cost.
        return HasCost(items[i]) ? static_cast<int32_t>(i) : -1;
    }
    return -1;
}

int32_t CheckAbilityCost(int32_t code, GAME_OBJECT& object, uint8_t& item, bool quiet) {
    // Set before the search, so both early returns leave the caller with no item.
    item = kNoAbilityItem;
    const int32_t found = FindAbilityItem(object, code);
    // Also the answer when no item with the code is usable, so it does not prove that the ability
    // may be used; CanUseCommand tells that.
    if (found < 0) return kAbilityNoCostItem;
    if (!CheckResources(object, ItemCost(object.type->commands[static_cast<size_t>(found)]), quiet))
        return kAbilityTooExpensive;
    // The cast loses nothing, because FindAbilityItem stops before index 255.
    item = static_cast<uint8_t>(found);
    return kAbilityAffordable;
}

bool PayAbilityCost(uint8_t item, GAME_OBJECT& object) {
    const TYPE_COMMAND* entry = ItemOf(object, item);
    if (entry == nullptr) return false;
    const COST cost = ItemCost(*entry);
    // Tested again at payment, since the stock may have changed after an earlier check. Usability
    // is not tested again here.
    if (!CheckResources(object, cost)) return false;
    SpendResources(cost, object);
    return true;
}

bool CheckItemCost(GAME_OBJECT& object, uint8_t item) {
    const TYPE_COMMAND* entry = ItemOf(object, item);
    return entry != nullptr && CheckResources(object, ItemCost(*entry));
}

int32_t GetAbilityAffordability(const GAME_OBJECT& object, const TYPE_COMMAND& item) {
    return GetAffordability(ItemCost(item), object);
}

bool IsTypeAvailable(int32_t typeIndex, int player) {
    const OBJECT_TYPE* type = TypeAt(typeIndex);
    const PLAYER_STATE* p = PlayerAt(player);
    if (type == nullptr || p == nullptr) return false;
    const uint32_t side = TypeSideMask(*type);
    if (side != 0 && (side & PlayerSideBits(player)) == 0) return false;
    if (IsExcludedForPlayer(*type, player)) return false;
    // The minimum is included and the maximum is not: limits 2 and 5 admit levels 2, 3 and 4.
    if (p->level < TypeLevelMinimum(*type) || p->level >= TypeLevelMaximum(*type)) return false;
    const int32_t required = RequiredResearchType(*type);
    if (required >= 0 && ResearchState(player, required) != kResearchDone) return false;
    const int32_t excluding = ExcludingResearchType(*type);
    // An excluding research blocks the type only once it is done, not while it is in another
    // state.
    if (excluding >= 0 && ResearchState(player, excluding) == kResearchDone) return false;
    if (IsTypeBanned(*type, player)) return false;
    // A research is offered only until someone of the player takes it up.
    return type->kind != kObjectResearch || ResearchState(player, typeIndex) == 0;
}

bool IsResearchAvailable(const GAME_OBJECT& object, int32_t key) {
    const OBJECT_TYPE* type = object.type;
    // The base chain is bounded so that a looped chain in hostile data ends.
    for (int guard = 0; type != nullptr && guard < 64; ++guard) {
        for (const auto& [produced, place] : type->producedList) {
            (void)place;
            if (produced == key && IsTypeAvailable(produced, object.owner)) return true;
        }
        // Base types are searched only after the type's own list gave no available match; an index
        // without a type ends the walk.
        type = TypeAt(BaseTypeIndex(*type));
    }
    return false;
}
