/*
 * Holds the player records with their object lists, writes and reads them in file form, rebuilds
 * the diplomacy lists and merges players' sight into the shown fog. Visible lists and objects
 * point at each other: an object's playerLinks entry holds the address of its slot, so whatever
 * moves a slot must also update the link. Writer and reader share one untagged field order and
 * must change together. The fog functions work on sight counts, and each show call is undone by
 * its matching hide call.
 */
#include "sim/player_state.h"

#include <algorithm>
#include <cstring>

#include "data/sound_samples.h"
#include "engine/base/byte_io.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/game_step.h"
#include "sim/object_pool.h"

// Records from kPlayerCount on have no ally or enemy list and no visible-list links, so loops over
// those stop at kPlayerCount.
PLAYER_STATE PLAYERS[kPlayerRecordCount];
PLAYER_INDEX_LIST ALLY_LIST[kPlayerCount];
PLAYER_INDEX_LIST ENEMY_LIST[kPlayerCount];
PLAYER_INDEX_LIST ACTIVE_PLAYER_LIST;
// This count and the next are reset to zero by RebuildDiplomacyLists, so they hold only what was
// counted since its last call.
int32_t IDLE_GATHERERS[2] = {0, 0};
int32_t PANEL_PASSENGER_COUNT = 0;

namespace {

// No list holds more objects than all the pools together.
constexpr int32_t kListBound = 10000;

// Only these viewers are used as an index into playerLinks; a list with viewer -1 works without
// back links.
bool LinksTo(int viewer) { return viewer >= 0 && viewer < kPlayerCount; }

}  // namespace

// Drops the array but not the objects, which the list does not own; growStep stays as set.
void OBJECT_LIST::Clear() {
    items.reset();
    capacity = 0;
    count = 0;
}

void OBJECT_LIST::AppendObject(GAME_OBJECT* object) {
    if (count >= capacity) {
        // At least one slot is added, so a growStep of 0 still makes progress: an empty list then
        // grows to 1, 2, 3 and so on.
        const int32_t grown = capacity + std::max(growStep, 1);
        auto larger = std::make_unique<GAME_OBJECT*[]>(size_t(grown));
        for (int32_t i = 0; i < count; ++i) larger[i] = items[i];
        items = std::move(larger);
        capacity = grown;
    }
    items[count++] = object;
}

// kVisibleListStart is also the capacity WriteRecord puts down for a list that does not exist.
VISIBLE_LIST::VISIBLE_LIST() : items(std::make_unique<GAME_OBJECT*[]>(kVisibleListStart)) {}

// The capacity keeps its old value; AddVisibleObject counts it as 0 as long as there is no array.
void VISIBLE_LIST::Clear() {
    items.reset();
    count = 0;
}

// Does not look for duplicates. The returned address holds only until the list grows, is cleared,
// or a removal moves the entry to another slot.
GAME_OBJECT** VISIBLE_LIST::AddVisibleObject(GAME_OBJECT* object) {
    if (!items || count >= capacity) {
        const int32_t grown = (items ? capacity : 0) + kVisibleListGrowth;
        auto larger = std::make_unique<GAME_OBJECT*[]>(size_t(grown));
        for (int32_t i = 0; i < count; ++i) {
            larger[i] = items[i];
            // The items moved: every object's link follows its slot.
            if (LinksTo(viewer) && larger[i]) larger[i]->playerLinks[viewer] = &larger[i];
        }
        items = std::move(larger);
        capacity = grown;
    }
    GAME_OBJECT** slot = &items[count++];
    *slot = object;
    // RemoveVisibleObject uses this address to find the entry without a search.
    if (LinksTo(viewer) && object) object->playerLinks[viewer] = slot;
    return slot;
}

// Takes the object out by moving the last entry into its place, so the order is not kept: removing
// B from A B C D leaves A D C. A caller walking forward must look at the same index again after a
// removal. An object that is not in the list changes nothing.
void VISIBLE_LIST::RemoveVisibleObject(GAME_OBJECT* object) {
    if (!object || !items || count <= 0) return;
    int32_t index = -1;
    if (LinksTo(viewer)) {
        auto* slot = static_cast<GAME_OBJECT**>(object->playerLinks[viewer]);
        const auto at = slot - items.get();
        // A link into another list (or a mark) is not ours to follow.
        if (slot >= items.get() && at < count && *slot == object) index = int32_t(at);
    }
    // Lists without back links, and objects whose link points elsewhere, are searched from the
    // start.
    if (index < 0)
        for (int32_t i = 0; i < count && index < 0; ++i)
            if (items[i] == object) index = i;
    if (index < 0) return;
    --count;
    // When the removed entry was the last one, nothing has to move.
    if (index != count) {
        items[index] = items[count];
        // The moved object's link still names its old slot, which is emptied next, so it has to be
        // set to the new one.
        if (LinksTo(viewer) && items[index]) items[index]->playerLinks[viewer] = &items[index];
    }
    items[count] = nullptr;
    if (LinksTo(viewer)) object->playerLinks[viewer] = nullptr;
}

PLAYER_STATE::PLAYER_STATE() { ClearPlayerState(*this); }

// Name, race, stocks, alliances and research are not touched here and keep their values; a new
// session has to set them itself.
void ClearPlayerState(PLAYER_STATE& record) {
    record.isRemote = 0;
    record.reserved1 = -1;
    record.packetArrived.fill(1);
    record.reservedBytes.fill(0);
    record.packetReceived.fill(0);
    record.layerListCounts.fill(0);
    record.mainObject = nullptr;
    record.landingEnabled = 0;
    record.landingTypeCount = 0;
    record.landingCountdown = 0;
    // All of the landing state, not only its counts: the file and the state hash hold it whole,
    // and a new session must not keep what the last one left there.
    record.landingTypes.fill(0);
    record.landingNextType = 0;
    for (LANDING_SLOT& slot : record.landingStock) slot = LANDING_SLOT{};
    for (LANDING_SLOT& slot : record.landingOrder) slot = LANDING_SLOT{};
    record.resourceRequests.fill(0);
    record.results.fill(0);
    // CreatePlayerRelations returns at once while lists exist, so without this reset the next
    // session would keep the old ones.
    record.visibleLists.reset();
    record.visibleLayerCount = 0;
    // The lists of the last session point into its pools, and their sizes would carry into
    // this one's first passes.
    for (auto& layer : record.objectLists)
        for (OBJECT_LIST& list : layer) list = OBJECT_LIST{};
    record.hasBuildings = 0;
    record.level = 0;
    record.sideChoice = 0;
    record.sideFlags = 0;
}

void SizePlayerResearch(PLAYER_STATE& record, int type_count) {
    type_count = std::max(type_count, 0);
    // The new array is zeroed, so earlier research is lost. The extra byte keeps it from being
    // empty when there are no types.
    record.research = std::make_unique<uint8_t[]>(size_t(type_count) + 1);
    record.researchCount = type_count;
}

void CreatePlayerRelations(PLAYER_STATE& record, int viewer, int layer_count) {
    if (record.visibleLists) return;
    // A negative layer count asks for one set per loaded map. The clamp then gives at least one
    // set, even with no map loaded.
    if (layer_count < 0) layer_count = LoadedMapCount;
    layer_count = std::clamp(layer_count, 1, kLayerSlots);
    record.visibleLists = std::make_unique<VISIBLE_LIST_SET[]>(size_t(layer_count));
    record.visibleLayerCount = layer_count;
    // Each layer has a list per owner, and all of them carry the same viewer: the player who sees,
    // not the one who owns the objects.
    for (int layer = 0; layer < layer_count; ++layer)
        for (VISIBLE_LIST& list : record.visibleLists[layer]) list.viewer = viewer;
}

// ---- File form -----------------------------------------------------------------------------

namespace {

struct Fields {
    bool local = true;  // the fields that differ between the machines of one game
};

// Writes a reference as pool number and slot, since addresses mean nothing in a file. Slot 12 of
// pool 0 becomes 0, 12 in eight bytes, while null is a lone -1 in four; ReadRef must therefore
// look at the first word before it reads a second.
void WriteRef(kl::ByteWriter& out, const GAME_OBJECT* object) {
    if (object == nullptr) {
        out.I32(-1);
        return;
    }
    for (int id = 0; id < kPoolCount; ++id) {
        const OBJECT_POOL* pool = OBJECT_POOLS[id].get();
        const int32_t slot = pool ? pool->SlotOf(object) : -1;
        if (slot >= 0) {
            out.I32(id);
            out.I32(slot);
            return;
        }
    }
    out.I32(-1);  // not an object of the pools: nothing a reader could find
}

// False for a reference outside the pools' capacities or into a pool that is not there.
bool ReadRef(kl::ByteReader& in, GAME_OBJECT*& object) {
    object = nullptr;
    const int32_t pool = in.I32();
    if (!in.ok()) return false;
    if (pool == -1) return true;
    const int32_t slot = in.I32();
    if (!in.ok() || pool < 0 || pool >= kPoolCount || slot < 0 || slot >= kPoolCapacity[pool]) return false;
    OBJECT_POOL* p = OBJECT_POOLS[pool].get();
    // The pool in memory may be smaller than the fixed capacity checked above, so its own size is
    // tested too.
    if (p == nullptr || slot >= p->capacity) return false;
    // Only the address is formed, without a look at whether the slot is in use. The pools must
    // therefore exist before any record is read.
    object = &(*p)[slot];
    return true;
}

template <size_t N>
void WriteBytes(kl::ByteWriter& out, const std::array<uint8_t, N>& bytes) {
    // No length is written, so changing the size of one of these arrays changes the file form.
    out.Bytes(bytes.data(), N);
}

// Writer and reader both go through this clamp, so the same shape gives them the same number of
// layers.
int LayersOf(const PLAYER_FILE_SHAPE& shape) { return std::clamp(shape.layerCount, 0, kLayerSlots); }

// The fields carry no tags, so ReadPlayerState must take them in exactly this order and width.
// With local off, the fields that differ between machines are left out; that form is for hashing
// and cannot be read back.
void WriteRecord(kl::ByteWriter& out, const PLAYER_STATE& r, const PLAYER_FILE_SHAPE& shape, Fields f) {
    const std::string_view name = r.name.view();
    // The length has to fit one byte; a longer name is cut to 255 characters, which also fits the
    // reader's buffer.
    const size_t length = std::min<size_t>(name.size(), 255);
    out.U8(uint8_t(length));
    out.Bytes(name.data(), length);
    for (int32_t v : {r.race, r.level, r.sideChoice, r.sideFlags, r.wood, r.stone, r.minerals, r.energy})
        out.I32(v);
    for (int32_t v : r.resourceRequests) out.I32(v);
    out.I32(r.reserved0);
    if (f.local) out.U8(r.isRemote);
    out.I32(r.reserved1);
    if (f.local) WriteBytes(out, r.packetArrived);
    WriteBytes(out, r.reservedBytes);
    if (f.local) {
        WriteBytes(out, r.packetReceived);
        out.U8(r.viewShown);
        WriteBytes(out, r.chatTo);
    }
    WriteBytes(out, r.allied);
    WriteBytes(out, r.sharedView);
    out.I32(r.reserved2);
    out.U8(r.jointVictory);
    out.I32(r.reserved3);
    out.U16(r.reserved4);
    // A record with race 0 has no visible lists in the file; the reader makes the same choice from
    // the race it has just read.
    if (r.race != 0) {
        for (int layer = 0; layer < LayersOf(shape); ++layer)
            for (int owner = 0; owner < kPlayerCount; ++owner) {
                // A missing list is still written as an empty one, because the reader expects an
                // entry for each layer and owner.
                if (!r.visibleLists || layer >= r.visibleLayerCount) {
                    out.I32(0);
                    out.I32(kVisibleListStart);
                    out.I32(0);
                    continue;
                }
                const VISIBLE_LIST& list = r.visibleLists[layer][owner];
                // After Clear the array is gone, so the count written is 0 whatever the field
                // says.
                const int32_t count = list.items ? list.count : 0;
                out.I32(count);
                out.I32(list.capacity);
                for (int32_t i = 0; i < count; ++i) WriteRef(out, list.items[i]);
                out.I32(list.viewer);
            }
    }
    out.U16(r.reserved5);
    WriteRef(out, r.mainObject);
    out.U8(r.landingEnabled);
    out.I32(r.landingTypeCount);
    for (int32_t t : r.landingTypes) out.I32(t);
    for (int k = 0; k < kLandingSlots; ++k) {
        out.I32(r.landingStock[k].type);
        out.I32(r.landingStock[k].count);
        out.I32(r.landingOrder[k].type);
        out.I32(r.landingOrder[k].count);
    }
    out.I32(r.landingNextType);
    out.I32(r.landingCountdown);
    if (f.local) out.U16(r.colour16);
    out.U16(r.reserved6);
    for (int32_t v : {r.colour, r.unitCount, r.populationUsed, r.populationExtra, r.housing, r.housed, r.leastRoom})
        out.I32(v);
    WriteRef(out, r.leastRoomBuilding);
    WriteRef(out, r.lastPopulationObject);
    out.U8(r.overPopulation);
    for (int t = 0; t < std::max(shape.typeCount, 0); ++t)
        out.U8(r.research && t < r.researchCount ? r.research[t] : 0);
    out.U16(r.reserved7);
    for (const auto& layer : r.objectLists)
        for (const OBJECT_LIST& list : layer) {
            const int32_t count = list.items ? list.count : 0;
            // The order here is grow step, capacity, count, whereas a visible list starts with
            // count and then capacity.
            out.I32(list.growStep);
            out.I32(list.items ? list.capacity : 0);
            out.I32(count);
            for (int32_t i = 0; i < count; ++i) WriteRef(out, list.items[i]);
        }
    out.U8(r.hasBuildingThisTick);
    out.U8(r.hasBuildings);
    out.I32(r.state);
    for (int32_t v : r.results) out.I32(v);
}

template <size_t N>
void ReadBytes(kl::ByteReader& in, std::array<uint8_t, N>& bytes) {
    in.Bytes(bytes.data(), N);
}

// Count and capacity as stored: the count inside the capacity, the capacity inside the bound,
// and the references there to read.
bool SaneList(kl::ByteReader& in, int32_t count, int32_t capacity) {
    if (!in.ok() || count < 0 || capacity < 0 || count > capacity || capacity > kListBound) return false;
    // Four bytes is the smallest reference, a null one. Requiring that many per entry stops a
    // damaged count before memory is reserved for it.
    return in.Require(size_t(count) * 4);
}

bool ReadVisibleList(kl::ByteReader& in, VISIBLE_LIST& list) {
    list.Clear();
    const int32_t count = in.I32();
    const int32_t capacity = in.I32();
    if (!SaneList(in, count, capacity)) return false;
    // One slot is made even for capacity 0, so that the list has an array; AddVisibleObject then
    // grows it at the first entry.
    list.items = std::make_unique<GAME_OBJECT*[]>(size_t(std::max(capacity, 1)));
    list.capacity = capacity;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadRef(in, list.items[i])) return false;
        // The count rises only after a reference was read, so a failure midway leaves just the
        // valid entries in the list.
        list.count = i + 1;
    }
    list.viewer = in.I32();
    // Viewers from kPlayerCount up to the last record are accepted, though LinksTo gives them no
    // back links.
    if (!in.ok() || list.viewer < -1 || list.viewer >= kPlayerRecordCount) return false;
    // The slots are new: the objects' links follow them.
    if (LinksTo(list.viewer))
        for (int32_t i = 0; i < list.count; ++i)
            if (list.items[i]) list.items[i]->playerLinks[list.viewer] = &list.items[i];
    return true;
}

// Unlike a visible list, capacity 0 leaves the array null; AppendObject makes one when it is
// needed.
bool ReadObjectList(kl::ByteReader& in, OBJECT_LIST& list) {
    list.Clear();
    const int32_t grow = in.I32();
    const int32_t capacity = in.I32();
    const int32_t count = in.I32();
    if (!SaneList(in, count, capacity) || grow < 0 || grow > kListBound) return false;
    list.growStep = grow;
    if (capacity > 0) list.items = std::make_unique<GAME_OBJECT*[]>(size_t(capacity));
    list.capacity = capacity;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadRef(in, list.items[i])) return false;
        list.count = i + 1;
    }
    return true;
}

}  // namespace

// The complete form, with the machine's own fields, and the only one ReadPlayerState understands.
void WritePlayerState(kl::ByteWriter& out, const PLAYER_STATE& record, const PLAYER_FILE_SHAPE& shape) {
    WriteRecord(out, record, shape, Fields{});
}

namespace kl {

void WritePlayerStateForHash(ByteWriter& out, const PLAYER_STATE& record, const PLAYER_FILE_SHAPE& shape) {
    // Machines of one game hold different values in the local fields, so including them would make
    // the hashes differ although the game state agrees.
    WriteRecord(out, record, shape, Fields{.local = false});
}

}  // namespace kl

// Fills the record in place, field by field. On false it is partly overwritten and must not be
// used. The shape has to be the one the record was written with, since the layer and type counts
// are not stored here.
bool ReadPlayerState(kl::ByteReader& in, PLAYER_STATE& r, const PLAYER_FILE_SHAPE& shape) {
    const uint8_t length = in.U8();
    char name[256];
    // A length byte is at most 255, so the name fits the buffer. It has no terminator, which is
    // why the length is passed on.
    if (!in.Bytes(name, length)) return false;
    r.name = String(name, length);
    for (int32_t* v : {&r.race, &r.level, &r.sideChoice, &r.sideFlags, &r.wood, &r.stone, &r.minerals, &r.energy})
        *v = in.I32();
    for (int32_t& v : r.resourceRequests) v = in.I32();
    r.reserved0 = in.I32();
    r.isRemote = in.U8();
    r.reserved1 = in.I32();
    ReadBytes(in, r.packetArrived);
    ReadBytes(in, r.reservedBytes);
    ReadBytes(in, r.packetReceived);
    r.viewShown = in.U8();
    ReadBytes(in, r.chatTo);
    ReadBytes(in, r.allied);
    ReadBytes(in, r.sharedView);
    r.reserved2 = in.I32();
    r.jointVictory = in.U8();
    r.reserved3 = in.I32();
    r.reserved4 = in.U16();
    if (!in.ok()) return false;
    // The race just read decides whether the lists are there.
    if (r.race != 0) {
        const int layers = LayersOf(shape);
        // Existing lists are reused when there are enough layers; sets beyond the shape's layers
        // keep their content.
        if (layers > 0 && (!r.visibleLists || r.visibleLayerCount < layers)) {
            r.visibleLists = std::make_unique<VISIBLE_LIST_SET[]>(size_t(layers));
            r.visibleLayerCount = layers;
        }
        for (int layer = 0; layer < layers; ++layer)
            for (VISIBLE_LIST& list : r.visibleLists[layer])
                if (!ReadVisibleList(in, list)) return false;
    }
    r.reserved5 = in.U16();
    if (!ReadRef(in, r.mainObject)) return false;
    r.landingEnabled = in.U8();
    r.landingTypeCount = in.I32();
    // The count is checked because it bounds later use of landingTypes; the array itself is read
    // in full whatever the count.
    if (!in.ok() || r.landingTypeCount < 0 || r.landingTypeCount > kLandingTypeCapacity) return false;
    for (int32_t& t : r.landingTypes) t = in.I32();
    for (int k = 0; k < kLandingSlots; ++k) {
        r.landingStock[k].type = in.I32();
        r.landingStock[k].count = in.I32();
        r.landingOrder[k].type = in.I32();
        r.landingOrder[k].count = in.I32();
    }
    r.landingNextType = in.I32();
    r.landingCountdown = in.I32();
    r.colour16 = in.U16();
    r.reserved6 = in.U16();
    for (int32_t* v : {&r.colour, &r.unitCount, &r.populationUsed, &r.populationExtra, &r.housing, &r.housed,
                       &r.leastRoom})
        *v = in.I32();
    if (!ReadRef(in, r.leastRoomBuilding) || !ReadRef(in, r.lastPopulationObject)) return false;
    r.overPopulation = in.U8();
    const int types = std::max(shape.typeCount, 0);
    // Tested before the array is made, so a wrong type count cannot reserve memory for bytes that
    // are not there.
    if (!in.Require(size_t(types))) return false;
    if (!r.research || r.researchCount != types) SizePlayerResearch(r, types);
    in.Bytes(r.research.get(), size_t(types));
    r.reserved7 = in.U16();
    for (auto& layer : r.objectLists)
        for (OBJECT_LIST& list : layer)
            if (!ReadObjectList(in, list)) return false;
    r.hasBuildingThisTick = in.U8();
    r.hasBuildings = in.U8();
    r.state = in.I32();
    for (int32_t& v : r.results) v = in.I32();
    // The reader remembers a failure, so this last test also covers the plain fields above that
    // were read without one of their own.
    return in.ok();
}

// ---- Per tick ------------------------------------------------------------------------------

void RebuildDiplomacyLists() {
    // Each list is refilled from zero. With players 0, 1 and 2 playing and player 0 allied to 0
    // and 2, its allies become 0, 2 and its enemies 1. A player stands in one of its own lists
    // too, as its allied flag for itself decides.
    ACTIVE_PLAYER_LIST.count = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        PLAYER_STATE& player = PLAYERS[i];
        PLAYER_INDEX_LIST& allies = ALLY_LIST[i];
        PLAYER_INDEX_LIST& enemies = ENEMY_LIST[i];
        allies.count = enemies.count = 0;
        for (int n = 0; n < kPlayerCount; ++n) {
            // Players no longer playing appear in nobody's list, yet lists are still built for
            // them.
            if (PLAYERS[n].state != kPlayerPlaying) continue;
            PLAYER_INDEX_LIST& list = player.allied[n] ? allies : enemies;
            list.players[list.count++] = n;
        }
        // Cleared for all players, so that the flag tells only of buildings met after this call.
        player.hasBuildingThisTick = 0;
        if (player.state == kPlayerPlaying) ACTIVE_PLAYER_LIST.players[ACTIVE_PLAYER_LIST.count++] = i;
    }
    IDLE_GATHERERS[0] = IDLE_GATHERERS[1] = 0;
    PANEL_PASSENGER_COUNT = 0;
}

// ---- Shown sight ---------------------------------------------------------------------------

namespace {

void RepaintHalfCell(MapGrid& map, int half_row, int half_column, int value) {
    // The hook is optional; without one the fog counts still change and only the minimap is not
    // repainted.
    if (FogHooks.minimap_half_cell) FogHooks.minimap_half_cell(map, half_row, half_column, value);
}

template <typename Fn>
void ForEachLayer(Fn&& fn) {
    // The clamp keeps a count beyond the map array from being followed, and empty slots are
    // skipped.
    const int layers = std::clamp(LoadedMapCount, 0, int(kMaxLoadedMaps));
    for (int layer = 0; layer < layers; ++layer)
        if (LoadedMaps[layer]) fn(*LoadedMaps[layer]);
}

}  // namespace

// Adds a player's sight to the shown fog. In both tables 0 is unexplored, 1 explored, and n from 2
// up means n - 1 sightings. The viewShown test keeps a second call from adding the same sightings
// twice, which UnrevealMap would take off only once.
void RevealMap(int player) {
    if (player < 0 || player >= kPlayerCount || PLAYERS[player].viewShown) return;
    PLAYERS[player].viewShown = 1;
    // Later sight changes of the player reach the display too.
    FogViewingPlayers = uint8_t(FogViewingPlayers | (1u << player));
    ForEachLayer([&](MapGrid& map) {
        for (int32_t hr = 0; hr < map.half_rows(); ++hr) {
            const uint16_t* seen = map.VisibilityLayer(player) + size_t(hr) * size_t(map.half_cols());
            uint16_t* shown = map.FogRow(hr);
            for (int32_t hc = 0; hc < map.half_cols(); ++hc) {
                const uint32_t c = seen[hc];
                if (c == 0) continue;
                uint16_t& d = shown[hc];
                if (c == 1) {
                    // Explored ground lifts only an unexplored half-cell; one already explored or
                    // in sight stays as it is.
                    if (d == 0) {
                        d = 1;
                        RepaintHalfCell(map, hr, hc, 1);
                    }
                } else if (d >= 2) {
                    // Only sightings are added, not the explored step both counts contain: 3 shown
                    // and 4 seen give 6, which is 2 + 3 sightings. The sum is formed in 32 bits
                    // and limited before it is stored in 16.
                    d = uint16_t(std::min<uint32_t>(d + c - 1, 0xFFFF));
                } else {
                    // Revealing only brings remembered objects up to date, so all four go.
                    for (int32_t r = 2 * hr; r < 2 * hr + 2; ++r)
                        for (int32_t col = 2 * hc; col < 2 * hc + 2; ++col)
                            if (map.InMap(r, col)) RevealObjectsAt(map, col, r);
                    // Taking over c is right for 0 and 1 alike, as neither holds a sighting to add
                    // to.
                    d = uint16_t(c);
                    RepaintHalfCell(map, hr, hc, 2);
                }
            }
        }
        map.redraw_pending = 1;
    });
}

// Gives every half-cell one more sighting instead of overwriting the counts, so the real sight
// underneath survives until HideWholeMap takes the extra one back. The revealed flag keeps this
// from being stacked by the same player.
void ShowWholeMap(int player) {
    if (player < 0 || player >= kPlayerRecordCount || PLAYERS[player].revealed) return;
    PLAYERS[player].revealed = 1;
    ForEachLayer([&](MapGrid& map) {
        for (int32_t hr = 0; hr < map.half_rows(); ++hr) {
            uint16_t* shown = map.FogRow(hr);
            for (int32_t hc = 0; hc < map.half_cols(); ++hc) {
                uint16_t& d = shown[hc];
                // An unexplored half-cell first becomes explored and then visible, going from 0 to
                // 2; after hiding it stays at 1, so the map remains explored.
                if (d == 0) d = 1;
                if (d < 0xFFFF) ++d;
                // Exactly 2 means the half-cell has just come into sight; higher counts were
                // visible before and need no repaint.
                if (d == 2) RepaintHalfCell(map, hr, hc, 2);
            }
        }
        // The remembered objects give way to what stands there now.
        for (int32_t row = 0; row < map.rows(); ++row)
            for (int32_t column = 0; column < map.cols(); ++column) RevealObjectsAt(map, column, row);
        map.redraw_pending = 1;
    });
}

void HideWholeMap(int player) {
    if (player < 0 || player >= kPlayerRecordCount || !PLAYERS[player].revealed) return;
    PLAYERS[player].revealed = 0;
    ForEachLayer([&](MapGrid& map) {
        for (int32_t hr = 0; hr < map.half_rows(); ++hr) {
            uint16_t* shown = map.FogRow(hr);
            for (int32_t hc = 0; hc < map.half_cols(); ++hc) {
                uint16_t& d = shown[hc];
                // Without this test a count of 0 would wrap round to 65535 and show the half-cell
                // as visible.
                if (d == 0) continue;
                --d;
                if (d == 1) RepaintHalfCell(map, hr, hc, 1);
            }
        }
        map.redraw_pending = 1;
    });
}

// Takes the player's sightings off again. While the view was shown, later sight changes reached
// the display too, so today's counts are the ones to subtract, not those from the time of
// RevealMap.
void UnrevealMap(int player) {
    if (player < 0 || player >= kPlayerCount || !PLAYERS[player].viewShown) return;
    PLAYERS[player].viewShown = 0;
    FogViewingPlayers = uint8_t(FogViewingPlayers & ~(1u << player));
    ForEachLayer([&](MapGrid& map) {
        for (int32_t hr = 0; hr < map.half_rows(); ++hr) {
            const uint16_t* seen = map.VisibilityLayer(player) + size_t(hr) * size_t(map.half_cols());
            uint16_t* shown = map.FogRow(hr);
            for (int32_t hc = 0; hc < map.half_cols(); ++hc) {
                const uint32_t c = seen[hc];
                // A count of 1 brought no sighting, so there is nothing to take off, and ground
                // this player explored stays explored on the display.
                if (c <= 1) continue;
                uint16_t& d = shown[hc];
                // With 6 shown and 4 seen, 3 remain and the half-cell stays visible; with 4 and 4
                // it falls to 1, explored only. The comparison keeps the unsigned result from
                // going below 0.
                d = d > c - 1 ? uint16_t(d - (c - 1)) : 0;
                if (d == 1) RepaintHalfCell(map, hr, hc, 1);
            }
        }
        map.redraw_pending = 1;
    });
}

// ---- Sounds --------------------------------------------------------------------------------

void PlaySoundFromList(const SOUND_LIST* list) {
    // The count is tested here because the remainder below would otherwise divide by zero.
    if (list == nullptr || list->count == 0 || list->ids == nullptr) return;
    // The game tick picks the entry, so no random number is drawn: tick 17 with 5 entries plays
    // entry 2, and calls within one tick repeat the same sound.
    const uint32_t entry = uint32_t(GAME_TICK) % list->count;
    // Stored as 16 bits: 0xFFFF is the sample -1, which plays nothing.
    GetSoundManager().Play(int16_t(list->ids[entry]), nullptr);
}
