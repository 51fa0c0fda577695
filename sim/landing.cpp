/*
 * Builds up a player's stock of landing units and releases the ordered ones inside a carrier.
 * LandingTick alternates between counting down one drawn type and drawing the next, from the types
 * AddLandingType registered. LaunchLanding must run while the carrier is still the last created
 * object; it pairs order and stock slots by index. A slot is free when its count is 0, whatever
 * type it still names.
 */
#include "sim/landing.h"

#include <algorithm>

#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session_players.h"
#include "sim/sim_random.h"

namespace {

OBJECT_TYPE* LandingTypeAt(int32_t index) {
    // The const is cast away because LaunchLanding changes a type's moveClass for a moment.
    OBJECT_TYPE_LIST* list = const_cast<OBJECT_TYPE_LIST*>(GetObjectCreationHooks().types);
    if (list == nullptr || index < 0 || index >= static_cast<int32_t>(list->types.size())) return nullptr;
    return &list->types[static_cast<size_t>(index)];
}

LANDING_SLOT* StockSlotOf(PLAYER_STATE& record, int32_t type) {
    for (LANDING_SLOT& slot : record.landingStock)
        if (slot.type == type && slot.count > 0) return &slot;
    return nullptr;
}

LANDING_SLOT* FreeStockSlot(PLAYER_STATE& record) {
    for (LANDING_SLOT& slot : record.landingStock)
        if (slot.count == 0) return &slot;
    return nullptr;
}

}  // namespace

void AddLandingType(PLAYER_STATE& record, int32_t type_index) {
    const OBJECT_TYPE* type = LandingTypeAt(type_index);
    if (record.race != kLandingRace || type == nullptr) return;
    if (type->kind != kObjectUnit || type->side != kLandingRace || !HasLandingFlags(*type)) return;
    const int32_t count = std::clamp(record.landingTypeCount, 0, kLandingTypeCapacity);
    for (int32_t i = 0; i < count; ++i)
        if (record.landingTypes[static_cast<size_t>(i)] == type_index) return;
    if (count >= kLandingTypeCapacity) return;
    record.landingTypes[static_cast<size_t>(count)] = type_index;
    record.landingTypeCount = count + 1;
}

void LandingTick(PLAYER_STATE& record) {
    if (!record.landingEnabled) return;
    if (record.landingCountdown > 0) {
        // The unit is stored on the call that reaches 0, and the next type is drawn one call
        // later.
        if (--record.landingCountdown > 0) return;
        if (LANDING_SLOT* slot = StockSlotOf(record, record.landingNextType)) {
            ++slot->count;
        } else if (LANDING_SLOT* free = FreeStockSlot(record)) {
            free->type = record.landingNextType;
            free->count = 1;
        }  // else every slot holds another type: the unit is lost
        return;
    }
    const int32_t count = std::clamp(record.landingTypeCount, 0, kLandingTypeCapacity);
    if (count == 0) return;
    const int32_t drawn = SimRandom(count - 1, 0);
    record.landingNextType = record.landingTypes[static_cast<size_t>(std::clamp(drawn, 0, count - 1))];
    const OBJECT_TYPE* type = LandingTypeAt(record.landingNextType);
    const int32_t time = type != nullptr ? LandingTime(*type) : 0;
    // The slot limit is enforced here, at the draw, not when the unit is stored. At the limit the
    // countdown stays 0 and the next call draws again.
    if (const LANDING_SLOT* slot = StockSlotOf(record, record.landingNextType)) {
        if (slot->count < kLandingSlotLimit) record.landingCountdown = time;
    } else if (FreeStockSlot(record) != nullptr) {
        // A type not yet in stock takes half the time, rounded down: 7 becomes 3. Without a free
        // slot nothing starts.
        record.landingCountdown = time / 2;
    }
}

void LaunchLanding(PLAYER_STATE& record) {
    GAME_OBJECT* carrier = LastCreatedObject();
    if (carrier == nullptr || !carrier->inUse) return;
    PLAYER_STATE& owner = PLAYERS[std::min<int>(carrier->owner, kPlayerRecordCount - 1)];
    for (int k = 0; k < kLandingSlots; ++k) {
        LANDING_SLOT& order = record.landingOrder[static_cast<size_t>(k)];
        LANDING_SLOT& stock = record.landingStock[static_cast<size_t>(k)];
        // The order comes from a stream message of any machine: never more than the stock holds.
        int32_t count = order.type == stock.type ? std::clamp(order.count, 0, std::max(stock.count, 0)) : 0;
        OBJECT_TYPE* type = LandingTypeAt(order.type);
        if (type == nullptr) count = 0;
        // With 5 ordered and 3 in stock, 3 are taken; a slot whose types differ gives 0.
        stock.count -= count;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t move_class = type->moveClass;
            // The type is shared by its objects, so moveClass is 0 only during the creation and
            // restored right after it.
            type->moveClass = 0;
            const bool made = CreateObject(carrier->cellX, carrier->cellY, order.type, carrier->owner, carrier->layer,
                                           carrier);
            type->moveClass = move_class;
            if (made) CountCreatedObject(owner, *type, carrier->owner);
        }
        // Makes the carrier the last created object again after the units made inside it.
        LAST_CREATED_OBJECT = carrier;
        order.count = 0;
    }
}
