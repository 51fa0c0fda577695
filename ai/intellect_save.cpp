// A computer player's part of a saved game: the Intellect record with its bases, their groups
// and standing commands, and the dynamic commands by type id, field by field. Reading builds
// what it reads as the game builds it, so it draws from the shared generator as any making of
// an Intellect, a base or a Wait command does (the constructor's four draws, three for each
// base, one for each dynamic Wait), whether or not the file is then accepted. It refuses counts
// beyond their capacities, type ids and type indexes no game writes, presence bytes other than
// 0 and 1 and references outside the pools, with one line in "error.log".
#include <algorithm>
#include <string>

#include "ai/ai_objects.h"
#include "ai/intellect.h"
#include "ai/intellect_commands.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "sim/object_create.h"
#include "sim/object_persistence.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/session.h"

namespace kl::ai {

namespace {

// Why the record was refused; the first reason is kept.
const char* refusal = nullptr;

// Answers false so that a reader can refuse and return in one statement. Keeping the first reason
// lets an inner reader's exact message survive when an outer one refuses again. The pointer is
// stored without a copy, so pass string literals.
bool Refuse(const char* why) {
    if (refusal == nullptr) refusal = why;
    return false;
}

// -1 stands for no type and passes; otherwise the id must index the type database, so with 100
// types 0 to 99 are valid.
bool ValidType(int32_t type) { return type == -1 || (type >= 0 && type < TypeCount()); }

void WriteRef(kl::ByteWriter& out, const OBJECT_LINK& link) { WriteObjectRef(out, link.Get()); }

bool ReadRef(kl::ByteReader& in, OBJECT_LINK& link) {
    if (ReadAiObjectRef(in, link)) return true;
    // The reader's own state tells the two causes apart: if it is still good, the bytes were there
    // but the reference was not acceptable.
    return Refuse(in.ok() ? "a reference outside the pools" : "cut short");
}

bool ReadPresence(kl::ByteReader& in, bool& present) {
    const uint8_t byte = in.U8();
    // Tested before the value, so a byte that could not be read is reported as a short file and
    // not as a wrong presence byte.
    if (!in.ok()) return Refuse("cut short");
    if (byte > 1) return Refuse("a presence byte other than 0 and 1");
    present = byte == 1;
    return true;
}

// A list header: count, capacity, growth step, each checked against the list's bounds and the
// bytes left (an entry takes at least its presence byte).
bool ReadListHeader(kl::ByteReader& in, int32_t& count, int32_t& capacity, int32_t& step) {
    count = in.I32();
    capacity = in.I32();
    step = in.I32();
    if (!in.ok()) return Refuse("cut short");
    // The negative test comes first, so the cast to size_t below cannot turn a negative count into
    // a huge one. The capacity limit also bounds the memory ReadList sets aside. A count of 5 with
    // 3 bytes left is refused here, before any entry is made.
    if (count < 0 || capacity < count || capacity > kMaxListCapacity || step < 1 || step > kMaxListCapacity ||
        static_cast<size_t>(count) > in.remaining())
        return Refuse("a list beyond its capacity");
    return true;
}

// Writes one value for each type in the database and no length, so the reader must have the same
// number of types. A shorter table is filled up with zeros and a longer one is cut. One-byte
// elements go out as a byte, others as 16 bits.
template <typename T>
void WriteTable(kl::ByteWriter& out, const std::vector<T>& table) {
    const int32_t n = TypeCount();
    for (int32_t t = 0; t < n; ++t) {
        const T value = t < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(t)] : T{};
        if constexpr (sizeof(T) == 1)
            out.U8(value);
        else
            out.U16(value);
    }
}

// Sizes the table from the database, not from the file. It does not report a short file itself:
// the caller must check in.ok() afterwards.
template <typename T>
void ReadTable(kl::ByteReader& in, std::vector<T>& table) {
    table.assign(static_cast<size_t>(TypeCount()), T{});
    for (T& value : table) {
        if constexpr (sizeof(T) == 1)
            value = in.U8();
        else
            value = in.U16();
    }
}

void WriteObjectList(kl::ByteWriter& out, const BASE_OBJECT_LIST& list) {
    out.I32(list.count);
    for (int32_t i = 0; i < list.count; ++i) WriteRef(out, list.items[static_cast<size_t>(i)]);
}

// The count stays 0 until every reference has been read, so a refusal part way leaves an empty
// list and not a half-filled one.
bool ReadObjectList(kl::ByteReader& in, BASE_OBJECT_LIST& list) {
    list.count = 0;
    const int32_t n = in.I32();
    if (!in.ok()) return Refuse("cut short");
    // Must come before the loop, which uses n to index the list's items.
    if (n < 0 || n > kBaseStaticCapacity) return Refuse("a static object list beyond its capacity");
    for (int32_t i = 0; i < n; ++i)
        if (!ReadRef(in, list.items[static_cast<size_t>(i)])) return false;
    list.count = n;
    return true;
}

void WriteRequest(kl::ByteWriter& out, const INTELLECT_REQUEST& r) {
    for (int32_t v : {r.priority, r.producedType, r.wantedType, r.base, r.secondBase, r.x, r.y}) out.I32(v);
    WriteRef(out, r.object);
}

bool ReadRequest(kl::ByteReader& in, INTELLECT_REQUEST& r) {
    // The same order as in WriteRequest; the two lists must be changed together.
    for (int32_t* v : {&r.priority, &r.producedType, &r.wantedType, &r.base, &r.secondBase, &r.x, &r.y}) *v = in.I32();
    if (!in.ok()) return Refuse("cut short");
    if (!ValidType(r.producedType) || !ValidType(r.wantedType)) return Refuse("a request for a type not in the database");
    // -1 passes as no base.
    if (r.base < -1 || r.secondBase < -1) return Refuse("a request for a base out of range");
    return ReadRef(in, r.object);
}

void WriteGroup(kl::ByteWriter& out, const INTELLECT_GROUP& g) {
    WriteRef(out, g.leader);
    for (int32_t v : {g.x, g.y, g.layer, g.wood, g.stone, g.minerals, g.workers, g.wantedWorkers, g.maximumWorkers})
        out.I32(v);
    out.U8(g.resurvey);
    out.I32(g.surveyRadius);
    out.U8(g.rich);
}

bool ReadGroup(kl::ByteReader& in, INTELLECT_GROUP& g) {
    if (!ReadRef(in, g.leader)) return false;
    for (int32_t* v : {&g.x, &g.y, &g.layer, &g.wood, &g.stone, &g.minerals, &g.workers, &g.wantedWorkers,
                       &g.maximumWorkers})
        *v = in.I32();
    g.resurvey = in.U8();
    g.surveyRadius = in.I32();
    g.rich = in.U8();
    // One check at the end covers all the reads above, because none of these values is used as an
    // index or a count on the way.
    return in.ok() || Refuse("cut short");
}

// Capacity and step are saved with the entries so that the loaded list goes on growing as the
// saved one would. An empty place is written as a 0 byte and keeps the later entries at their
// index: three places with the middle one empty give 1, record, 0, 1, record.
template <typename T, typename Write>
void WriteList(kl::ByteWriter& out, const GROWING_LIST<T>& list, Write write) {
    out.I32(list.count);
    out.I32(list.capacity);
    out.I32(list.step);
    for (int32_t i = 0; i < list.count; ++i) {
        const T* item = list.At(i);
        out.U8(item != nullptr ? 1 : 0);
        if (item != nullptr) write(*item);
    }
}

// Reads the list into `list`, making each present entry with `make` and reading it with `read`.
template <typename T, typename Make, typename Read>
bool ReadList(kl::ByteReader& in, GROWING_LIST<T>& list, Make make, Read read) {
    // Drops whatever the list held, such as entries its owner's constructor made.
    list = GROWING_LIST<T>{};
    int32_t count = 0, capacity = 0, step = 0;
    if (!ReadListHeader(in, count, capacity, step)) return false;
    list.capacity = capacity;
    list.step = step;
    // Makes room for the whole capacity with null entries. The header check has ensured count <=
    // capacity, so every index in the loop is in range.
    list.items.resize(static_cast<size_t>(capacity));
    for (int32_t i = 0; i < count; ++i) {
        bool present = false;
        if (!ReadPresence(in, present)) return false;
        // Counts the place before its entry is read. If the entry is then refused, the place stays
        // null, since the item moves into the list after a successful read.
        list.count = i + 1;
        if (!present) continue;
        std::unique_ptr<T> item = make();
        // The index goes along so that an entry can check its own place, as ReadBase does.
        if (!read(*item, i)) return false;
        list.items[static_cast<size_t>(i)] = std::move(item);
    }
    list.count = count;
    return true;
}

// The field order is the file format and ReadBase must follow it step by step. The tables carry no
// length, so a field added on one side alone would shift everything after it.
void WriteBase(kl::ByteWriter& out, const INTELLECT_BASE& b) {
    out.U8(b.present);
    out.U8(b.reservedFlag);
    for (int32_t v : {b.index, b.player, b.layer, b.enemyDistance, b.scanCounter, b.roundCounter}) out.I32(v);
    out.U8(b.underAttack);
    out.I32(b.alarmCountdown);
    out.I32(b.reservedD);
    out.U8(b.reservedE);
    WriteTable(out, b.requirements);
    WriteTable(out, b.available);
    // Coming before owned, the reverse of their order in the record.
    WriteTable(out, b.coming);
    WriteTable(out, b.owned);
    WriteObjectList(out, b.staticObjects);
    WriteObjectList(out, b.previousStaticObjects);
    for (int32_t v : {b.boxMinX, b.boxMaxX, b.boxMinY, b.boxMaxY, b.linkedBuildingType, b.linkedBuildingX,
                      b.linkedBuildingY, b.alarmCooldown, b.alarmWait, b.referenceBuildings, b.referenceWorkers})
        out.I32(v);
    out.U8(b.freeWorkers);
    WriteList(out, b.groups, [&](const INTELLECT_GROUP& g) { WriteGroup(out, g); });
    // Neither a count nor a presence byte goes before these: the reader expects the same standing
    // commands in the same order, and each pointer must be set.
    for (const auto& command : b.standing) command->Write(out);
}

// Fills a base that has just been made, whose standing commands already exist and are read in
// place. On false the base is partly filled and ReadList does not put it into the list.
bool ReadBase(kl::ByteReader& in, INTELLECT_BASE& b, int32_t position, int player) {
    b.present = in.U8();
    b.reservedFlag = in.U8();
    for (int32_t* v : {&b.index, &b.player, &b.layer, &b.enemyDistance, &b.scanCounter, &b.roundCounter}) *v = in.I32();
    b.underAttack = in.U8();
    b.alarmCountdown = in.I32();
    b.reservedD = in.I32();
    b.reservedE = in.U8();
    if (!in.ok()) return Refuse("cut short");
    // The units name their base by its place in the list.
    if (b.index != position || b.player != player) return Refuse("a base out of its place");
    // The lower limit of 1 keeps layer 0 valid even when LAYER_COUNT is 0.
    if (b.layer < 0 || b.layer >= std::max(LAYER_COUNT, 1)) return Refuse("a base on a layer the game lacks");
    ReadTable(in, b.requirements);
    ReadTable(in, b.available);
    ReadTable(in, b.coming);
    ReadTable(in, b.owned);
    // ReadTable reports nothing, so the four tables are checked together here.
    if (!in.ok()) return Refuse("cut short");
    if (!ReadObjectList(in, b.staticObjects) || !ReadObjectList(in, b.previousStaticObjects)) return false;
    for (int32_t* v : {&b.boxMinX, &b.boxMaxX, &b.boxMinY, &b.boxMaxY, &b.linkedBuildingType, &b.linkedBuildingX,
                       &b.linkedBuildingY, &b.alarmCooldown, &b.alarmWait, &b.referenceBuildings, &b.referenceWorkers})
        *v = in.I32();
    b.freeWorkers = in.U8();
    if (!in.ok()) return Refuse("cut short");
    if (!ValidType(b.linkedBuildingType)) return Refuse("a linked building of a type not in the database");
    const bool groups = ReadList(
        in, b.groups, [] { return std::make_unique<INTELLECT_GROUP>(); },
        [&](INTELLECT_GROUP& g, int32_t) { return ReadGroup(in, g); });
    if (!groups) return false;
    for (auto& command : b.standing) {
        command->owner = player;
        // The command's own Read compares kind and slot with those it was made with, so records in
        // another order are refused here.
        if (!command->Read(in)) return Refuse(in.ok() ? "a standing command out of place" : "cut short");
    }
    return true;
}

}  // namespace

// Writes the record in the order Read takes it: plain fields, the pending request, the type
// tables, the planning state, the bases, the dynamic commands and last the unassigned units and
// flags. Counts go ahead of the references they cover.
void Intellect::Write(kl::ByteWriter& out) const {
    for (int32_t v : {player, wood, stone, mineral1, mineral2, freePopulation, listCRoundCounter, listCBestCount,
                      listCWoodMark, listCStoneMark, otherBuildingCountdown, researchCountdown, researchType, reservedA})
        out.I32(v);
    out.F64(airQuota);
    out.U8(retargetFlag);
    out.U8(targetUnreachable);
    for (int32_t v : {productionStage, wantedProductionBuildings, productionCountdown, groundFactoryType, airFactoryType})
        out.I32(v);
    out.U8(basesBusy);
    WriteRequest(out, pendingRequest);
    WriteTable(out, typeAvailable);
    WriteTable(out, typeComing);
    WriteTable(out, typeOwned);
    for (int32_t v : {chosenUnitType, chosenUnitCount, unitChoiceCountdown}) out.I32(v);
    out.U8(transportWanted);
    out.I32(freeTransportCount);
    for (int32_t i = 0; i < freeTransportCount; ++i) WriteRef(out, freeTransports[static_cast<size_t>(i)]);
    for (int32_t v : {carriedPopulation, censusCountdown, targetCountdown, targetPlayer, forcedTargetPlayer,
                      storePlanCounter, storePlanDelay, storePlanWait})
        out.I32(v);
    out.U8(storeWanted);
    out.U8(storeSiteFlag);
    out.I32(forwardFactoryCountdown);
    out.U8(buildingUnderWay);
    for (int32_t v : {releaseCountdown, attackCountdown, siegeCountdown, regroupCountdown, siegeCommandSlot,
                      diversionCountdown})
        out.I32(v);
    out.I32(spyCountdown);
    WriteRef(out, spyUnit);
    out.U8(targetHidden);
    for (int32_t v : {reservedCountdown, targetStrength, orderCacheTick}) out.I32(v);
    WriteRef(out, orderCacheUnit);
    out.I32(houseCountdown);
    out.U8(basePlannerFlag);
    out.I32(rememberedBuildingType);
    for (int32_t v : helpCalls) out.I32(v);
    WriteList(out, bases, [&](const INTELLECT_BASE& b) { WriteBase(out, b); });
    out.I32(highestSlot);
    // Empty slots below highestSlot are written as -1, so a command's slot follows from its place.
    // With highestSlot 7 the file holds entries for slots 4, 5 and 6.
    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        const IntellectCommand* command = Command(slot);
        // The id stands ahead of the record because the reader must know which class to make
        // before it can read the fields. The record repeats it, and the two must agree.
        out.I32(command != nullptr ? command->typeId : -1);
        if (command != nullptr) command->Write(out);
    }
    out.I32(reservedB);
    out.I32(attacksUntilReview);
    out.I32(unassignedCount);
    for (int32_t i = 0; i < unassignedCount; ++i) WriteRef(out, unassigned[static_cast<size_t>(i)]);
    out.U8(offFlag);
    out.U8(storesForbidden);
    out.U8(barracksForbidden);
    out.U8(jointAttack);
}

// Reads straight into this object, so after false it is partly overwritten and must be thrown
// away, as SavedIntellects does. Values are checked in groups, after in.ok() has shown that they
// were really read and before they serve as a count or an index.
bool Intellect::Read(kl::ByteReader& in) {
    refusal = nullptr;
    const int32_t read_player = in.I32();
    for (int32_t* v : {&wood, &stone, &mineral1, &mineral2, &freePopulation, &listCRoundCounter, &listCBestCount,
                       &listCWoodMark, &listCStoneMark, &otherBuildingCountdown, &researchCountdown, &researchType,
                       &reservedA})
        *v = in.I32();
    airQuota = in.F64();
    retargetFlag = in.U8();
    targetUnreachable = in.U8();
    for (int32_t* v : {&productionStage, &wantedProductionBuildings, &productionCountdown, &groundFactoryType,
                       &airFactoryType})
        *v = in.I32();
    basesBusy = in.U8();
    if (!in.ok()) return Refuse("cut short");
    // The record names its player, which must be the one this object was made for.
    if (read_player != player) return Refuse("a record of another player");
    if (!ValidType(researchType) || !ValidType(groundFactoryType) || !ValidType(airFactoryType))
        return Refuse("a type not in the database");
    if (!ReadRequest(in, pendingRequest)) return false;
    ReadTable(in, typeAvailable);
    ReadTable(in, typeComing);
    ReadTable(in, typeOwned);
    for (int32_t* v : {&chosenUnitType, &chosenUnitCount, &unitChoiceCountdown}) *v = in.I32();
    transportWanted = in.U8();
    freeTransportCount = in.I32();
    if (!in.ok()) return Refuse("cut short");
    if (!ValidType(chosenUnitType)) return Refuse("a type not in the database");
    if (freeTransportCount < 0 || freeTransportCount > kFreeTransportCapacity) {
        // Puts the count back in range before refusing, so that the object left behind does not
        // claim more entries than its array holds.
        freeTransportCount = 0;
        return Refuse("free transports beyond their capacity");
    }
    for (int32_t i = 0; i < freeTransportCount; ++i)
        if (!ReadRef(in, freeTransports[static_cast<size_t>(i)])) return false;
    for (int32_t* v : {&carriedPopulation, &censusCountdown, &targetCountdown, &targetPlayer, &forcedTargetPlayer,
                       &storePlanCounter, &storePlanDelay, &storePlanWait})
        *v = in.I32();
    storeWanted = in.U8();
    storeSiteFlag = in.U8();
    forwardFactoryCountdown = in.I32();
    buildingUnderWay = in.U8();
    for (int32_t* v : {&releaseCountdown, &attackCountdown, &siegeCountdown, &regroupCountdown, &siegeCommandSlot,
                       &diversionCountdown})
        *v = in.I32();
    spyCountdown = in.I32();
    if (!in.ok()) return Refuse("cut short");
    if (targetPlayer < -1 || targetPlayer >= kPlayerCount || forcedTargetPlayer < -1 ||
        forcedTargetPlayer >= kPlayerCount)
        return Refuse("a target player out of range");
    // -1 passes as no siege command.
    if (siegeCommandSlot < -1 || siegeCommandSlot >= kCommandSlotCount) return Refuse("a command slot out of range");
    if (!ReadRef(in, spyUnit)) return false;
    targetHidden = in.U8();
    for (int32_t* v : {&reservedCountdown, &targetStrength, &orderCacheTick}) *v = in.I32();
    if (!in.ok()) return Refuse("cut short");
    if (!ReadRef(in, orderCacheUnit)) return false;
    houseCountdown = in.I32();
    basePlannerFlag = in.U8();
    rememberedBuildingType = in.I32();
    for (int32_t& v : helpCalls) v = in.I32();
    if (!in.ok()) return Refuse("cut short");
    if (!ValidType(rememberedBuildingType)) return Refuse("a type not in the database");
    for (int32_t v : helpCalls)
        if (v < -1) return Refuse("a call for help from a base out of range");
    // A new base is made for player 0 as a placeholder, and ReadBase then takes the real player
    // from the file and compares it with this one.
    const bool read_bases = ReadList(
        in, bases, [] { return std::make_unique<INTELLECT_BASE>(0); },
        [&](INTELLECT_BASE& b, int32_t position) { return ReadBase(in, b, position, player); });
    if (!read_bases) return false;

    const int32_t h = in.I32();
    if (!in.ok()) return Refuse("cut short");
    // Limits h so that each slot in the loop lies inside the table. A value of 4 or less means
    // there are no dynamic commands to read.
    if (h < 0 || h > kCommandSlotCount) return Refuse("a command table beyond its capacity");
    for (int32_t slot = kFirstDynamicSlot; slot < h; ++slot) {
        // Clears the slot even when the file has none for it, so an earlier command cannot remain
        // there.
        slots[static_cast<size_t>(slot)].reset();
        const int32_t type_id = in.I32();
        if (!in.ok()) return Refuse("cut short");
        // Ids from 0 to 14 and the -1 of an empty slot pass; 15 is refused before anything is
        // made.
        if (type_id < -1 || type_id >= kIntellectCommandTypeCount) return Refuse("a command of a kind not known");
        if (type_id == -1) continue;
        // The command has to exist before its fields are read, since its virtual Read knows the
        // layout of its kind and checks the slot given here.
        CreateCommand(type_id, slot);
        if (!slots[static_cast<size_t>(slot)]->Read(in))
            return Refuse(in.ok() ? "a command record out of range" : "cut short");
    }
    // Keeps empty slots at the end counted: if h is 9 and slot 8 is empty, highestSlot is still at
    // least 9.
    highestSlot = std::max(highestSlot, h);
    reservedB = in.I32();
    attacksUntilReview = in.I32();
    unassignedCount = in.I32();
    if (!in.ok()) return Refuse("cut short");
    if (unassignedCount < 0 || unassignedCount > kUnassignedCapacity) {
        // As with the free transports, the count is set to 0 so that it cannot reach past the
        // array.
        unassignedCount = 0;
        return Refuse("unassigned units beyond their capacity");
    }
    for (int32_t i = 0; i < unassignedCount; ++i)
        if (!ReadRef(in, unassigned[static_cast<size_t>(i)])) return false;
    offFlag = in.U8();
    storesForbidden = in.U8();
    barracksForbidden = in.U8();
    jointAttack = in.U8();
    return in.ok() || Refuse("cut short");
}

// Section 13: for each player the presence byte and, after a 1, the record.
class SavedIntellects : public SavedComputerPlayers {
public:
    // Players follow in number order without a number ahead of them, so a player without an
    // Intellect still needs its 0 byte.
    void Write(kl::ByteWriter& out) const override {
        for (int p = 0; p < kPlayerCount; ++p) {
            const Intellect* intellect = IntellectOf(p);
            out.U8(intellect != nullptr ? 1 : 0);
            if (intellect != nullptr) intellect->Write(out);
        }
    }
    bool Read(kl::ByteReader& in) override {
        // The cooldown is not saved: a loaded game starts without one.
        SetStoreSiteCooldown(0);
        for (int p = 0; p < kPlayerCount; ++p) {
            // Removes the player's present Intellect first, so a player whose presence byte is 0
            // ends up without one.
            PLAYER_AI[p].reset();
            refusal = nullptr;
            bool present = false;
            if (!ReadPresence(in, present)) return Fail(p);
            if (!present) continue;
            auto intellect = std::make_unique<Intellect>(p);
            Intellect& made = *intellect;
            // Installed before its record is read, so a lookup through PLAYER_AI during the
            // reading meets the new object. The move hands over the pointer and leaves the object
            // in place, which keeps the reference made valid.
            PLAYER_AI[p] = std::move(intellect);
            if (!made.Read(in)) return Fail(p);
        }
        return true;
    }

private:
    // One bad record discards the Intellects of all players, including those already read, so no
    // mixture of loaded and missing ones remains. The line reads, for example, "Computer player 3:
    // cut short"; "damaged" stands in when no reason was recorded.
    static bool Fail(int player) {
        const std::string line =
            "Computer player " + std::to_string(player) + ": " + (refusal != nullptr ? refusal : "damaged");
        kl::ReportErrorLine(line.c_str());
        for (auto& ai : PLAYER_AI) ai.reset();
        return false;
    }
};

// The provider is made at the first call and the same object is returned each time. It stays owned
// here, so callers must not delete it.
SavedComputerPlayers& SavedIntellectProvider() {
    static SavedIntellects provider;
    return provider;
}

}  // namespace kl::ai
