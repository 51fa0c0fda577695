#pragma once
// The stored form of the objects of a saved game: one object record, the five pools with their
// free-index lists, object references and the sub-records through which an object points into
// the type database, the handler tables and the players' lists. Pointers are never stored; each
// becomes a table index, a pool position or a (facing, id, variant) triple.
//
// The object record is described once (TransferObject in the .cpp) and walked by the writer and
// the reader alike, so the two cannot drift apart.
//
// The fields the record does not hold (the creation ticks of link targets excepted, which the
// reader takes from the targets) read back as a fresh slot has them. The owner's own player
// link is a mark only: stored as 0, 0, or as -1 where the object has none (a fog ghost).
//
// Rows the record leaves to the implementation hold what the route step, combat and the use
// chain go on from: 52 the last wait a route step asked for, 73 the object number it waits on,
// 98 the use record last aimed with (StoredUsePlace), 130 a unit's follow link, 139 the engaged
// enemy, 147 the action-started byte. A save of a build that kept them out has 0 or none there,
// which reads as nothing.
//
// Tick handlers are stored as their place in TickHandlerIndexList (sim/action_table.h): places
// 0-31 are the action tick handlers in the table's order, place 32 the projectile step. Handlers
// added later take the places after 32, so a stored place keeps its meaning.
#include <cstdint>
#include <vector>

#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

struct OBJECT_TYPE_LIST;
class MapGrid;
class Mission;

// What reading needs beyond the bytes.
struct OBJECT_FILE_CONTEXT {
    const OBJECT_TYPE_LIST* types = nullptr;  // required: type indexes are checked against it
    // The map of each layer: a route is checked against its object's; none refuses the route.
    const MapGrid* maps[kLayerSlots] = {};
    Mission* mission = nullptr;               // named objects register here; none registers nothing
    int32_t layerCount = 1;                   // an object's layer lies below it
    bool separateDrawThread = false;          // the seen-by mask a read object gets
};

// Row 98 holds the use record the use chain last aimed with: 0 none, else 1 + its place among
// the tools of the object's type ((tool slot * 2 + list) << 16 | entry). A record the type does
// not hold (one kept through a transformation) is none, as for the other use-record rows.
int32_t StoredUsePlace(const GAME_OBJECT& object, const void* record);
// What row 130 stores: a unit's follow link whose object left its slot to a newcomer is none,
// as the unit's next step drops it; any other source link as it stands.
const GAME_OBJECT* StoredSourceObject(const GAME_OBJECT& object);

// A reference: -1 (4 bytes) for none or an object that lies in no pool below its used count,
// else the pool id and slot (8 bytes).
void WriteObjectRef(kl::ByteWriter& out, const GAME_OBJECT* object);
// Entries 0 to count - 1 whatever the read position.
void WriteIndexList(kl::ByteWriter& out, const FREE_INDEX_LIST& list);
// A research object (type kind 1) stores 24 bytes; every other object the whole record.
void WriteGameObject(kl::ByteWriter& out, const GAME_OBJECT& object);
// Used count, every slot below it (live or not), freeNext, freeCurrent.
void WriteObjectPool(kl::ByteWriter& out, const OBJECT_POOL& pool);

// The pools a saved game stores, in the order it stores them: pools 3 and 4 hold references
// to pool-0 slots that are read later.
inline constexpr int kSavedPoolOrder[kPoolCount] = {kPoolPassive, kPoolResearch, kPoolMain, kPoolProjectiles, kPoolGhosts};

// Reads the object section. References are collected while the pools are read and resolved by
// Finish, once every pool has its used count: a reference to a slot at or above it refuses the
// section, the others get the creation tick of their target (the links' staleness check).
// Every failure writes one line to "error.log" naming the pool and slot, and leaves the pools
// empty and safe to free.
class ObjectFileReader {
public:
    explicit ObjectFileReader(const OBJECT_FILE_CONTEXT& context) : context_(context) {}

    // One pool section into OBJECT_POOLS[pool_id]; the slots at or above the read count are
    // reset to empty ones.
    bool ReadObjectPool(kl::ByteReader& in, int pool_id);
    // The five sections in kSavedPoolOrder, then Finish.
    bool ReadAllPools(kl::ByteReader& in);
    // Resolves the references; false (with a line) when one names a slot beyond its pool's
    // read count or a pool that was not read.
    bool Finish();

    // One record into an existing slot of a pool; the slot is blanked first, so nothing of its
    // previous object survives. Not logged (ReadObjectPool logs); references wait for Finish.
    bool ReadGameObject(kl::ByteReader& in, GAME_OBJECT& object, int pool_id);
    // A reference into `target` (none until Finish sets it; `target` and `tick` must live until
    // then). False for a pool id other than -1 and 0-4 or a slot beyond the pool's capacity.
    bool ReadObjectRef(kl::ByteReader& in, GAME_OBJECT*& target, int32_t* tick = nullptr);
    // Entries name slots below capacity; at most 50, the read position within them.
    static bool ReadIndexList(kl::ByteReader& in, FREE_INDEX_LIST& list, int32_t capacity);

    // Why the last read failed ("" when the failing part logged its own line).
    const char* fault() const { return fault_; }

private:
    struct PendingRef {
        GAME_OBJECT** target;
        int32_t* tick;
        int32_t pool;
        int32_t slot;
    };
    bool Refuse(const char* why);

    OBJECT_FILE_CONTEXT context_;
    std::vector<PendingRef> pending_;
    int32_t read_count_[kPoolCount] = {-1, -1, -1, -1, -1};
    int32_t written_[kPoolCount] = {};  // slots below this may hold what this reader wrote
    const char* fault_ = nullptr;
    friend struct ObjectReadIO;
};
