/*
 * Stores the object pools as a byte stream and builds them again from it. One template,
 * TransferObject, fixes the order of the record's rows and runs with either ObjectWriteIO or
 * ObjectReadIO, so the two must consume and produce the same bytes for each row. Pointers go out
 * as numbers: pool and slot for objects, places in the type tables for animations, link records
 * and use records. Object references read back wait in pending_ until Finish, after the last pool,
 * can fill them in. The types, the players' visible lists and the layer maps have to be ready
 * before the read. A failed read logs its first reason and leaves the pools empty.
 */
#include "sim/object_persistence.h"

#include <algorithm>
#include <new>
#include <string>

#include "data/error_log.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "data/rate_patterns.h"
#include "data/trigger.h"
#include "engine/base/byte_io.h"
#include "map/unit_route.h"
#include "sim/action_table.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/player_state.h"

namespace {

// Stored tick handlers name places in TickHandlerIndexList: 0-31 the action tick handlers, 32
// the projectile step. A handler added to the list must take a place after these.
static_assert(kActionTickListCount == 32 && kTickHandlerListCount == kActionTickListCount + 1,
              "the stored places of the tick handlers moved");

// Bounds the slot numbers used with a type's effects array; the reader refuses a stored slot
// outside 0 to kToolSlots - 1.
constexpr int kToolSlots = kEffectKindCount;
// List 0 is firstWeapons and list 1 secondWeapons. The number also is a factor in the packed value
// of StoredUsePlace, so changing it changes what stored values mean.
constexpr int kUseLists = 2;

// The owner's own playerLinks entry after a read: a mark that the owner sees the object, never
// a list slot (nothing removes an object from its owner's lists through it).
char owner_mark;

// A slot as a fresh pool has it; what it owned is freed.
void BlankSlot(GAME_OBJECT& object) {
    // The object is rebuilt in its own storage, so the slot keeps its address. Visible lists and
    // pending references that point at the slot or its fields rely on that.
    object.ReleaseOwned();
    object.~GAME_OBJECT();
    new (&object) GAME_OBJECT();
}

// Every slot an object ever took got a type, so a slot without one still is as a fresh pool
// made it (or as BlankSlot left it) but for links the player lists may have set.
bool IsBlank(const GAME_OBJECT& object) {
    // A typeless slot is still tested for what would need freeing or resetting, since
    // BlankSlotsFrom leaves alone whatever passes here.
    if (object.type != nullptr || object.inUse || object.queue != nullptr || object.route != nullptr ||
        object.creationTick != 0 || !object.name.view().empty())
        return false;
    for (const void* link : object.playerLinks)
        if (link != nullptr) return false;
    return true;
}

// Brings the slots above a pool's read count back to the fresh state: with a count of 40 it goes
// through slot 40 up to capacity - 1. Slots that are blank already are not rebuilt.
void BlankSlotsFrom(OBJECT_POOL& pool, int32_t first) {
    for (int32_t slot = first; slot < pool.capacity; ++slot)
        if (!IsBlank(pool[slot])) BlankSlot(pool[slot]);
}

// The pool an object's slot lies in, whatever the used count; -1 outside the pools.
int PoolOfObject(const GAME_OBJECT* object) {
    // Unlike FindStoredPlace this ignores the used count, because the reader asks about targets in
    // pools whose count may not have been read yet.
    for (int id = 0; id < kPoolCount; ++id) {
        const OBJECT_POOL* pool = OBJECT_POOLS[id].get();
        if (pool != nullptr && pool->SlotOf(object) >= 0) return id;
    }
    return -1;
}

// Pool and slot of an object below its pool's used count.
bool FindStoredPlace(const GAME_OBJECT* object, int32_t& pool_id, int32_t& slot) {
    // A null object skips the loop and gives false. On false the two out values are left as the
    // caller set them, so they may be used only after true.
    for (int id = 0; object != nullptr && id < kPoolCount; ++id) {
        const OBJECT_POOL* pool = OBJECT_POOLS[id].get();
        const int32_t s = pool != nullptr ? pool->SlotOf(object) : -1;
        // Slots at or above the used count are not written to the file, so a reference to one
        // would have nothing to point at after a read.
        if (s >= 0 && s < pool->count) {
            pool_id = id;
            slot = s;
            return true;
        }
    }
    return false;
}

// An object without a type pointer is looked up by its type index, so its animation and use
// records can still be searched for while writing.
const OBJECT_TYPE* TypeOfWritten(const GAME_OBJECT& object) {
    return object.type != nullptr ? object.type : SessionTypeAt(object.typeIndex);
}

// Decides how long a record is: research objects end after row 13. Writer and reader must get the
// same answer here or the records that follow are read out of step.
bool IsResearch(const OBJECT_TYPE* type) { return type != nullptr && type->kind == kObjectResearch; }

// Range-checks both numbers and gives null for a missing set, so the reader may pass in numbers
// straight from the file and test just the result.
const ACTION_LIST* SequenceAt(const OBJECT_TYPE* type, int32_t facing, int32_t id) {
    if (type == nullptr || facing < 0 || facing >= kActionSetCount || id < 0 || id >= kActionsPerSet) return nullptr;
    if (type->actionSets[facing] == nullptr) return nullptr;
    return &(*type->actionSets[facing])[static_cast<size_t>(id)];
}

// Searches by address and leaves the match in facing and id, which mean nothing when the result is
// false. The null test matters: SequenceAt gives null for a missing set, and a null sequence would
// otherwise match it.
bool FindSequence(const OBJECT_TYPE* type, const void* sequence, int32_t& facing, int32_t& id) {
    for (facing = 0; sequence != nullptr && facing < kActionSetCount; ++facing)
        for (id = 0; id < kActionsPerSet; ++id)
            if (SequenceAt(type, facing, id) == sequence) return true;
    return false;
}

// The shared bounds check for use records, for numbers from the file as well as for the search
// loops. A null result covers a missing type, a bad number and a slot without a tool.
const std::vector<EFFECT_ENTRY>* UseListAt(const OBJECT_TYPE* type, int32_t list, int32_t slot) {
    if (type == nullptr || list < 0 || list >= kUseLists || slot < 0 || slot >= kToolSlots) return nullptr;
    const EFFECT_RECORD* tool = type->effects[slot].get();
    if (tool == nullptr) return nullptr;
    return list == 0 ? &tool->firstWeapons : &tool->secondWeapons;
}

// Turns a negative number into null; the upper bound is left to the caller, and the link record
// reader compares the owner type with the type count first.
const TYPE_PARTS* PartsOfType(int32_t type_index) { return type_index >= 0 ? PartsOf(type_index) : nullptr; }

// The type whose link records an object's link record belongs to.
int32_t LinkOwnerType(const GAME_OBJECT& object) {
    // A present parent decides before the remembered parentTypeIndex, which serves once the
    // pointer is gone.
    return object.parent != nullptr ? object.parent->typeIndex : object.parentTypeIndex;
}

// A command as stored: a target that lies in no pool below its used count is none.
QUEUED_COMMAND StoredCommand(const QUEUED_COMMAND& command) {
    // Works on a copy, so saving does not clear the target of the live command.
    QUEUED_COMMAND stored = command;
    int32_t pool = 0, slot = 0;
    if (!FindStoredPlace(stored.target, pool, slot)) stored.target = nullptr;
    return stored;
}

// The writing half of TransferObject's interface. Where a method puts out a lone -1 for "none",
// its counterpart in ObjectReadIO must stop after that one number, so a change to either has to be
// made in both.
struct ObjectWriteIO {
    static constexpr bool kReading = false;
    kl::ByteWriter& out;

    // Writing refuses nothing: the range checks in TransferObject take effect on the reading side.
    bool Check(bool, const char*) { return true; }
    int32_t LayerLimit() const { return kLayerSlots; }
    void U8(uint8_t& v) { out.U8(v); }
    void U16(uint16_t& v) { out.U16(v); }
    void I16(int16_t& v) { out.I16(v); }
    void I32(int32_t& v) { out.I32(v); }
    void F64(double& v) { out.F64(v); }
    // The tick argument is ignored because ticks of references are not stored; Finish takes them
    // from the target's creationTick.
    bool Ref(GAME_OBJECT*& target, int32_t* = nullptr) {
        WriteObjectRef(out, target);
        return true;
    }

    // Puts out no bytes, as the type index has gone out as row 6 and the reader finds the type
    // from it.
    bool Type(GAME_OBJECT&) { return true; }
    bool ResearchRead(GAME_OBJECT&) { return true; }
    void AfterParent(GAME_OBJECT&) {}

    bool RatePattern(GAME_OBJECT& o) {
        out.I32(kl::RatePatternIndex(o.speedPattern));
        return true;
    }
    // Takes two numbers when the sequence is found in the type and one, -1, when it is null or
    // belongs elsewhere.
    bool AnimSequence(GAME_OBJECT& o) {
        int32_t facing = 0, id = 0;
        if (FindSequence(TypeOfWritten(o), o.animSequence, facing, id)) {
            out.I32(facing);
            out.I32(id);
        } else {
            out.I32(-1);
        }
        return true;
    }
    // Writes its three numbers on a match and nothing on a miss, which lets AnimFrame try one
    // sequence after another without spoiling the stream.
    bool VariantIn(const OBJECT_TYPE* type, const void* frame, int32_t facing, int32_t id) {
        const ACTION_LIST* list = SequenceAt(type, facing, id);
        for (size_t v = 0; list != nullptr && v < list->animations.size(); ++v)
            if (&list->animations[v] == frame) {
                out.I32(facing);
                out.I32(id);
                out.I32(static_cast<int32_t>(v));
                return true;
            }
        return false;
    }
    bool AnimFrame(GAME_OBJECT& o) {
        const OBJECT_TYPE* type = TypeOfWritten(o);
        int32_t facing = 0, id = 0;
        // Every variant has an address of its own, so the one match may be sought in the
        // current sequence first.
        if (o.animFrame != nullptr && FindSequence(type, o.animSequence, facing, id) &&
            VariantIn(type, o.animFrame, facing, id))
            return true;
        // The frame may belong to a sequence other than the current one, so the remaining ones are
        // searched before -1 is written.
        for (facing = 0; o.animFrame != nullptr && facing < kActionSetCount; ++facing)
            for (id = 0; id < kActionsPerSet; ++id)
                if (VariantIn(type, o.animFrame, facing, id)) return true;
        out.I32(-1);
        return true;
    }
    // Each viewer takes either -1, or 0 followed by an index. A link is the address of an entry in
    // the viewer's visible list for this layer and owner, so the index is its distance from the
    // start: a link to items + 5 goes out as 0, 5, and the owner's own mark as 0, 0.
    bool PlayerLinks(GAME_OBJECT& o) {
        for (int viewer = 0; viewer < kPlayerCount; ++viewer) {
            const void* link = o.playerLinks[static_cast<size_t>(viewer)];
            int32_t index = -1;
            if (link != nullptr && viewer == o.owner) {
                index = 0;  // a mark only
            } else if (link != nullptr && o.owner < kPlayerCount) {
                // An owner equal to kPlayerCount is valid in a record but is kept out of the
                // visible lists here, so its links go out as -1.
                const PLAYER_STATE& record = PLAYERS[viewer];
                if (record.visibleLists && o.layer < record.visibleLayerCount) {
                    const VISIBLE_LIST& list = record.visibleLists[o.layer][o.owner];
                    const auto* slot = static_cast<GAME_OBJECT* const*>(link);
                    // Only an address inside the used part of the list may be turned into an
                    // index; any other link is stored as not seen.
                    if (list.items && slot >= list.items.get() && slot < list.items.get() + list.count)
                        index = static_cast<int32_t>(slot - list.items.get());
                }
            }
            out.I32(index < 0 ? -1 : 0);
            if (index >= 0) out.I32(index);
        }
        return true;
    }
    bool Command(QUEUED_COMMAND& command) {
        WriteQueuedCommand(out, StoredCommand(command));
        return true;
    }
    bool TickHandler(GAME_OBJECT& o) {
        out.I32(SavedTickHandlerIndex(o));
        return true;
    }
    // Null and a slot that is not among the type's own both become -1, which the reader turns into
    // the shared EmptySlotEntry.
    bool LinkSlot(GAME_OBJECT& o) {
        const TYPE_PARTS* parts = PartsOfType(o.typeIndex);
        int32_t index = -1;
        if (parts != nullptr && o.linkSlot != nullptr)
            for (size_t i = 0; i < parts->slots.size() && index < 0; ++i)
                if (&parts->slots[i] == o.linkSlot) index = static_cast<int32_t>(i);
        out.I32(index);
        return true;
    }
    // Writes index and owner type on a match and nothing on a miss, so LinkRecord can go on to the
    // next type.
    bool LinkRecordIn(const GAME_OBJECT& o, int32_t owner_type) {
        const TYPE_PARTS* parts = PartsOfType(owner_type);
        for (size_t i = 0; parts != nullptr && i < parts->links.size(); ++i)
            if (&parts->links[i] == o.linkRecord) {
                out.I32(static_cast<int32_t>(i));
                out.I32(owner_type);
                return true;
            }
        return false;
    }
    // The parent's type holds the record; one read from a file may come from any type.
    bool LinkRecord(GAME_OBJECT& o) {
        // The shared empty entry belongs to no type, so it goes straight to -1 without a search. A
        // real record is sought in the expected type first and then in every type.
        if (o.linkRecord != nullptr && o.linkRecord != &EmptyLinkEntry) {
            if (LinkRecordIn(o, LinkOwnerType(o))) return true;
            const int32_t types = static_cast<int32_t>(TypeParts().size());
            for (int32_t type = 0; type < types; ++type)
                if (LinkRecordIn(o, type)) return true;
        }
        out.I32(-1);
        return true;
    }
    // Finds the record by address among both weapon lists of each tool slot and writes list, slot
    // and index, in that order; null or no match gives a lone -1.
    bool UseRecord(GAME_OBJECT& o, const void*& record) {
        const OBJECT_TYPE* type = TypeOfWritten(o);
        for (int32_t slot = 0; record != nullptr && slot < kToolSlots; ++slot)
            for (int32_t list = 0; list < kUseLists; ++list) {
                const std::vector<EFFECT_ENTRY>* uses = UseListAt(type, list, slot);
                for (size_t i = 0; uses != nullptr && i < uses->size(); ++i)
                    if (&(*uses)[i] == record) {
                        out.I32(list);
                        out.I32(slot);
                        out.I32(static_cast<int32_t>(i));
                        return true;
                    }
            }
        out.I32(-1);
        return true;
    }
    // Takes a single packed number, not the three of UseRecord, and uses 0 for none.
    bool LastUseRecord(GAME_OBJECT& o) {
        out.I32(StoredUsePlace(o, o.lastUseRecord));
        return true;
    }
    bool FollowLink(GAME_OBJECT& o) {
        WriteObjectRef(out, StoredSourceObject(o));
        return true;
    }
    bool BlockingObject(GAME_OBJECT& o) {
        out.I32(o.blockingObject);
        return true;
    }
    bool Name(GAME_OBJECT& o) {
        // The length goes out as one byte, so a longer name is cut: of 300 bytes the first 255 are
        // stored.
        const std::string_view bytes = o.name.view().substr(0, 255);
        out.U8(static_cast<uint8_t>(bytes.size()));
        out.Bytes(bytes.data(), bytes.size());
        return true;
    }
    bool Queue(GAME_OBJECT& o) {
        // A flag tells whether the queue exists; the count is not repeated here because it went
        // out as row 89. The clamp below keeps the loop inside the array.
        out.I32(o.queue != nullptr ? 1 : 0);
        const int32_t count = std::clamp(o.queueCount, 0, kObjectQueueCapacity);
        for (int32_t i = 0; o.queue != nullptr && i < count; ++i) WriteQueuedCommand(out, StoredCommand(o.queue[i]));
        return true;
    }
    bool Route(GAME_OBJECT& o) {
        out.I32(o.route != nullptr ? 1 : 0);
        if (o.route != nullptr) o.route->Write(out);
        return true;
    }
};

}  // namespace

// The reading half of TransferObject's interface, made anew for each record. What has to outlast
// the record, the fault and the pending references, is kept in the ObjectFileReader.
struct ObjectReadIO {
    static constexpr bool kReading = true;
    kl::ByteReader& in;
    ObjectFileReader& reader;
    const OBJECT_FILE_CONTEXT& context;
    int32_t slot;  // in its pool

    // Once the bytes have run out, the values read are meaningless, so the reason given becomes
    // "cut short" whatever check noticed it.
    bool Fail(const char* why) { return FailAs(in.ok() ? why : "cut short"); }
    // Keeps the first reason, since later failures tend to follow from it, and marks the byte
    // reader failed so that the checks after this one fail too.
    bool FailAs(const char* why) {
        if (reader.fault_ == nullptr) reader.fault_ = why;
        in.Fail();
        return false;
    }
    // Looks at the stream before the condition, so a value from a failed read is not judged.
    // Check(true, "") therefore serves as a plain test that the bytes sufficed.
    bool Check(bool condition, const char* why) {
        if (!in.ok()) return Fail("cut short");
        return condition || Fail(why);
    }
    void U8(uint8_t& v) { v = in.U8(); }
    void U16(uint16_t& v) { v = in.U16(); }
    void I16(int16_t& v) { v = in.I16(); }
    void I32(int32_t& v) { v = in.I32(); }
    void F64(double& v) { v = in.F64(); }
    // On success the target still is null: the place has been put on the pending list and Finish
    // writes the pointer and, if asked for, the tick.
    bool Ref(GAME_OBJECT*& target, int32_t* tick = nullptr) { return reader.ReadObjectRef(in, target, tick) || Fail("object reference"); }

    // Layers beyond the loaded map are refused on reading; the clamp keeps the limit between 1 and
    // kLayerSlots whatever the context says.
    int32_t LayerLimit() const { return std::clamp(context.layerCount, 1, kLayerSlots); }

    bool Type(GAME_OBJECT& o) {
        const OBJECT_TYPE_LIST* types = context.types;
        // The smaller of the stated count and the real array size is the bound, and without a type
        // list it is 0, which refuses every index.
        const int32_t count = types != nullptr ? std::min<int32_t>(types->typeCount, static_cast<int32_t>(types->types.size())) : 0;
        if (!Check(o.typeIndex < count, "type index")) return false;
        o.type = &types->types[o.typeIndex];
        return true;
    }
    bool ResearchRead(GAME_OBJECT& o) {
        // Research objects are never freed, so a research record is a live one.
        o.inUse = 1;
        // The record of a research object ends before maxHitPoints, so the maximum is taken from
        // row 2, and the builtPoints read in row 4 are replaced by the same value.
        o.builtPoints = o.maxHitPoints = o.hitPoints;
        o.dyingTicks = o.hidden = o.stateByte169 = 0;
        o.seenByMask = context.separateDrawThread ? 0xFFFFFFFFu : 0u;
        return true;
    }
    // seenByMask has no row of its own. It is derived from the context: all bits set with a
    // separate draw thread, otherwise 0, the same as for research objects.
    void AfterParent(GAME_OBJECT& o) { o.seenByMask = context.separateDrawThread ? 0xFFFFFFFFu : 0u; }

    // -1 stands for no pattern; any other index that gives no pattern is refused and not treated
    // as none.
    bool RatePattern(GAME_OBJECT& o) {
        const int32_t index = in.I32();
        o.speedPattern = index == -1 ? nullptr : kl::RatePatternAt(index);
        return Check(index == -1 || o.speedPattern != nullptr, "rate pattern");
    }
    // Relies on o.type from row 6. With -1 the pointer stays as BlankSlot made it, and no second
    // number follows.
    bool AnimSequence(GAME_OBJECT& o) {
        const int32_t facing = in.I32();
        if (facing == -1) return Check(true, "");
        const int32_t id = in.I32();
        o.animSequence = SequenceAt(o.type, facing, id);
        return Check(o.animSequence != nullptr, "animation");
    }
    // Resolves the three numbers to an address inside the type's own animation data, so the type
    // list must outlive the object.
    bool AnimFrame(GAME_OBJECT& o) {
        const int32_t facing = in.I32();
        if (facing == -1) return Check(true, "");
        const int32_t id = in.I32();
        const int32_t variant = in.I32();
        const ACTION_LIST* list = SequenceAt(o.type, facing, id);
        if (!Check(list != nullptr && variant >= 0 && variant < list->Count(), "animation variant")) return false;
        o.animFrame = &list->animations[static_cast<size_t>(variant)];
        return true;
    }
    bool PlayerLinks(GAME_OBJECT& o) {
        for (int viewer = 0; viewer < kPlayerCount; ++viewer) {
            // The link is cleared before anything can fail, so no earlier address stays behind.
            void*& link = o.playerLinks[static_cast<size_t>(viewer)];
            link = nullptr;
            const int32_t seen = in.I32();
            if (seen == -1) continue;
            const int32_t index = in.I32();
            if (!Check(seen == 0, "player link")) return false;
            // For the owner the stored index is read but not used: the link becomes the address of
            // owner_mark, which tells "seen" without pointing into a list.
            if (viewer == o.owner) {
                link = &owner_mark;
                continue;
            }
            const PLAYER_STATE& record = PLAYERS[viewer];
            const bool listed = o.owner < kPlayerCount && record.visibleLists && o.layer < record.visibleLayerCount;
            const VISIBLE_LIST* list = listed ? &record.visibleLists[o.layer][o.owner] : nullptr;
            // The list was read before the pools; the slot must hold this very object.
            if (!Check(list != nullptr && list->items && index >= 0 && index < list->count &&
                           list->items[index] == &o,
                       "player link"))
                return false;
            link = &list->items[index];
        }
        return true;
    }
    bool Command(QUEUED_COMMAND& command) {
        // The shortest stored command with a target takes 27 bytes; with fewer left a
        // refusal may be the end of the file.
        const size_t left = in.remaining();
        if (!ReadQueuedCommand(in, command)) return FailAs(left >= 27 ? "command" : "cut short");
        if (command.target != nullptr) {
            // The target is turned back into pool and slot and cleared, so Finish can test it
            // against the used count of a pool that may be read later, and fill targetTick. A
            // target outside the pools gives pool -1, which Finish refuses.
            const int pool = PoolOfObject(command.target);
            const int32_t slot = pool >= 0 ? OBJECT_POOLS[pool]->SlotOf(command.target) : -1;
            command.target = nullptr;
            reader.pending_.push_back({&command.target, &command.targetTick, pool, slot});
        }
        return true;
    }
    bool TickHandler(GAME_OBJECT& o) {
        const int32_t saved = in.I32();
        return Check(RestoreTickHandler(o, saved), "tick handler");
    }
    // Gives the shared EmptySlotEntry for -1, not null. The range is checked against the slots of
    // the object's own type.
    bool LinkSlot(GAME_OBJECT& o) {
        const int32_t index = in.I32();
        if (index == -1) {
            o.linkSlot = &EmptySlotEntry;
            return Check(true, "");
        }
        const TYPE_PARTS* parts = PartsOfType(o.typeIndex);
        if (!Check(parts != nullptr && index >= 0 && static_cast<size_t>(index) < parts->slots.size(), "link slot"))
            return false;
        o.linkSlot = &parts->slots[static_cast<size_t>(index)];
        return true;
    }
    // The owner type comes from the file and not from the parent: at this row the parent is still
    // pending and parentTypeIndex, row 122, has not been read.
    bool LinkRecord(GAME_OBJECT& o) {
        const int32_t index = in.I32();
        if (index == -1) {
            o.linkRecord = &EmptyLinkEntry;
            return Check(true, "");
        }
        const int32_t owner_type = in.I32();
        const int32_t type_count = context.types != nullptr ? context.types->typeCount : 0;
        const TYPE_PARTS* parts = owner_type < type_count ? PartsOfType(owner_type) : nullptr;
        if (!Check(parts != nullptr && index >= 0 && static_cast<size_t>(index) < parts->links.size(), "link record"))
            return false;
        o.linkRecord = &parts->links[static_cast<size_t>(index)];
        return true;
    }
    // Serves both useRecord and pendingTool; list, slot and index must be read in the order in
    // which the writer puts them out.
    bool UseRecord(GAME_OBJECT& o, const void*& record) {
        record = nullptr;
        const int32_t list = in.I32();
        if (list == -1) return Check(true, "");
        const int32_t slot = in.I32();
        const int32_t index = in.I32();
        const std::vector<EFFECT_ENTRY>* uses = UseListAt(o.type, list, slot);
        if (!Check(uses != nullptr && index >= 0 && static_cast<size_t>(index) < uses->size(), "use record")) return false;
        record = &(*uses)[static_cast<size_t>(index)];
        return true;
    }
    bool LastUseRecord(GAME_OBJECT& o) {
        const int32_t stored = in.I32();
        o.lastUseRecord = nullptr;
        if (stored == 0) return Check(true, "");
        // Undoes the packing of StoredUsePlace. A stored 196611 gives place 196610; its upper half
        // is 3, so slot 3 / 2 = 1 and list 3 % 2 = 1, and its lower half gives index 2.
        const int32_t place = stored - 1;
        const int32_t slot = (place >> 16) / kUseLists, list = (place >> 16) % kUseLists, index = place & 0xFFFF;
        const std::vector<EFFECT_ENTRY>* uses = stored > 0 ? UseListAt(o.type, list, slot) : nullptr;
        if (!Check(uses != nullptr && static_cast<size_t>(index) < uses->size(), "last use record")) return false;
        o.lastUseRecord = &(*uses)[static_cast<size_t>(index)];
        return true;
    }
    // The source tick is not in the file; it is passed along here so that Finish sets it together
    // with the pointer.
    bool FollowLink(GAME_OBJECT& o) { return Ref(o.sourceObject, &o.sourceTick); }
    // An object number of pool 0, 0 none; the slot it names may be free (the number is not
    // cleared when its object goes).
    bool BlockingObject(GAME_OBJECT& o) {
        o.blockingObject = in.I32();
        return Check(o.blockingObject >= 0 && o.blockingObject < kPoolCapacity[kPoolMain], "blocking object");
    }
    bool Name(GAME_OBJECT& o) {
        const uint8_t length = in.U8();
        // The name is copied straight out of the buffer, so the bytes must be known to be there
        // before Current is used; Skip then moves past them.
        if (!in.Require(length)) return Fail("cut short");
        o.name = String(reinterpret_cast<const char*>(in.Current()), length);
        in.Skip(length);
        // Reading a named object also adds a user-object trigger to the mission, with the object's
        // name, its type's picture and its slot. Nothing is added for an empty name or when the
        // context has no mission.
        if (length != 0 && context.mission != nullptr && o.type != nullptr)
            AddUserObjectTrigger(*context.mission, o.name, o.type->selectPicture, -1, slot, false);
        return Check(true, "");
    }
    bool Queue(GAME_OBJECT& o) {
        const int32_t present = in.I32();
        o.queue.reset();
        // A queue marked absent is a success as long as the flag itself could be read, which is
        // what in.ok() reports.
        if (!Check(true, "") || present == 0) return in.ok();
        // The array gets its full capacity at once, however few commands are stored, and must not
        // move before Finish: the pending list holds the addresses of target fields inside it.
        // queueCount was bounded at row 89.
        o.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        for (int32_t i = 0; i < o.queueCount; ++i)
            if (!Command(o.queue[static_cast<size_t>(i)])) return false;
        return true;
    }
    bool Route(GAME_OBJECT& o) {
        const int32_t present = in.I32();
        if (!Check(true, "") || present == 0) return in.ok();
        // A route is read against the map of the object's layer, so a stored route on a layer
        // without a map is refused.
        const MapGrid* map = o.layer < kLayerSlots ? context.maps[o.layer] : nullptr;
        if (!Check(map != nullptr, "route without a map")) return false;
        // Set before the route is made, so that a way to free it is in place if this or a later
        // record fails and the slot is blanked.
        SetRouteDeleter([](UnitRoute* route) { delete route; });
        o.route = new (std::nothrow) UnitRoute(false);
        if (!Check(o.route != nullptr, "route")) return false;
        if (o.route->Read(in, *map)) return true;
        // The route's reader wrote its own line.
        if (reader.fault_ == nullptr) reader.fault_ = "";
        in.Fail();
        return false;
    }
};

namespace {

// The object record, rows 1-182 in order, for both directions. A research object stops after
// row 13. Each check runs on the value just read (and on the value written, where it holds).
template <class IO>
bool TransferObject(IO& io, GAME_OBJECT& o, int pool) {
    // Projectiles share the record layout but keep speedX and speedY in rows 7 and 10, where other
    // objects have magic and growthCountdown. The pool number decides, so both directions must
    // pass the same one.
    const bool flight = pool == kPoolProjectiles;
    io.I32(o.creationTick);            // 1
    io.U16(o.hitPoints);               // 2 (pool 1: flight phase)
    io.U16(o.hitPointDrift);           // 3
    io.U16(o.builtPoints);             // 4
    io.U16(o.animation);               // 5
    io.U16(o.typeIndex);               // 6
    // Has to come right after the type index: the research test, the animations and the use
    // records further down all depend on the type.
    if (!io.Type(o)) return false;
    io.U16(flight ? o.speedX : o.magic);            // 7
    io.U16(o.magicCountdown);                       // 8
    io.U8(o.populationGrown);                       // 9
    io.U16(flight ? o.speedY : o.growthCountdown);  // 10
    io.U8(o.populationShare);                       // 11
    io.U8(o.owner);                                 // 12
    io.U8(o.layer);                                 // 13
    // kPlayerCount itself is allowed as an owner, one above the players' own numbers. Both values
    // are tested here because later rows use them as indices.
    if (!io.Check(o.owner <= kPlayerCount, "owner") ||
        !io.Check(o.layer < io.LayerLimit(), "layer"))
        return false;
    // The reader has just set the type; the writer may hold an object whose type pointer is null
    // and then goes by its index.
    const OBJECT_TYPE* type = IO::kReading ? o.type : TypeOfWritten(o);
    if (IsResearch(type)) return io.ResearchRead(o);

    io.U8(o.hitKind);                  // 14
    io.U8(o.stateByte15);              // 15
    io.U8(o.scatterX);                 // 16
    io.U8(o.flightStep);               // 17
    io.U8(o.scatterY);                 // 18
    io.I32(o.rallyX);                  // 19
    io.I32(o.rallyY);                  // 20
    io.U16(o.reservedCellX);           // 21
    io.U16(o.reservedCellY);           // 22
    io.U16(o.groups);                  // 23
    io.U16(o.invisibility);            // 24
    io.U16(o.invisibilityCountdown);   // 25
    io.U8(o.invisibleMode);            // 26
    io.U8(o.transparency);             // 27
    io.U8(o.transparencyCountdown);    // 28
    io.U8(o.revealCountdown);          // 29
    io.U8(o.shownTo);                  // 30
    io.U16(o.carriedAmount);           // 31
    io.U8(o.carriedKind);              // 32
    io.U16(o.storeX);                  // 33
    io.U16(o.storeY);                  // 34
    if (!io.Ref(o.storeObject)) return false;  // 35
    io.U16(o.patrolAX);                // 36
    io.U16(o.patrolAY);                // 37
    io.U16(o.patrolBX);                // 38
    io.U16(o.patrolBY);                // 39
    if (!io.RatePattern(o)) return false;  // 40
    io.U8(o.speedPatternPosition);     // 41
    io.U8(o.runNow);                   // 42
    if (!io.AnimSequence(o) || !io.AnimFrame(o)) return false;  // 43, 44
    io.I32(o.moveFramesDone);          // 45
    io.I32(o.runFramesLeft);           // 46
    io.I32(o.moveFramesLeft);          // 47
    io.U8(o.moveSwitchFrame);          // 48
    io.I32(o.scriptPosition);          // 49
    // Discarded at compile time for the writer, which has no context member. A position is either
    // -1 or must lie inside the type list's picture pool.
    if constexpr (IO::kReading) {
        const size_t words = io.context.types != nullptr ? io.context.types->picturePool.size() : 0;
        if (!io.Check(o.scriptPosition == -1 || (o.scriptPosition >= 0 && static_cast<size_t>(o.scriptPosition) < words),
                      "script position"))
            return false;
    }
    io.U16(o.frameWait);               // 50
    io.U16(o.stateWord51);             // 51
    io.U16(o.lastWait);                // 52
    io.I16(o.pixelX);                  // 53
    io.I16(o.pixelY);                  // 54
    io.I16(o.cellX);                   // 55
    io.I16(o.cellY);                   // 56
    io.I16(o.screenX);                 // 57
    io.I16(o.screenY);                 // 58
    io.U16(o.sprite);                  // 59
    io.U16(o.sound);                   // 60
    io.U16(o.runLoop);                 // 61
    io.U8(o.endMode);                  // 62
    io.U8(o.nextAnimation);            // 63
    io.U16(o.repeatsDone);             // 64
    io.U8(o.mirrored);                 // 65
    io.U8(o.nextMirrored);             // 66
    io.U8(o.turnState);                // 67
    io.I32(o.direction);               // 68
    io.U16(o.turnSavedAnimation);      // 69
    io.U8(o.targetChecksOn);           // 70
    io.I32(o.retargetHandler);         // 71
    io.I32(o.checkHandler);            // 72
    // Handlers are stored as action codes, with -1 allowed besides them; anything else is refused
    // before the object can be used.
    if (!io.Check(o.retargetHandler >= -1 && o.retargetHandler < kActionCodeCount, "retarget handler") ||
        !io.Check(o.checkHandler >= -1 && o.checkHandler < kActionCodeCount, "check handler"))
        return false;
    if (!io.BlockingObject(o)) return false;  // 73
    io.I32(o.flightX);                 // 74
    io.I32(o.flightY);                 // 75
    io.F64(o.flightDX);                // 76
    io.F64(o.flightDY);                // 77
    // Needs owner and layer from rows 12 and 13 to pick the visible list each link points into.
    if (!io.PlayerLinks(o)) return false;  // 78
    for (int32_t& word : o.stateWords79) io.I32(word);  // 79-82
    io.U16(o.height);                  // 83
    io.U16(o.cruiseHeight);            // 84
    io.U16(o.idleHeightOffset);        // 85
    io.U16(o.settledHeight);           // 86
    io.U8(o.landingState);             // 87
    io.U16(o.idleCountdown);           // 88
    io.I32(o.queueCount);              // 89
    // Must be settled before row 175, where the reader fills the queue array with this many
    // commands.
    if (!io.Check(o.queueCount >= 0 && o.queueCount <= kObjectQueueCapacity, "queue count")) return false;
    io.I32(o.commandValue);            // 90
    io.I32(o.actionCount);             // 91
    io.I32(o.actionStep);              // 92
    if (!io.Command(o.command)) return false;  // 93
    io.U8(o.commandCodeByte);          // 94
    io.I32(o.commandCode);             // 95
    io.I32(o.previousCommandCode);     // 96
    io.I32(o.turnIdleState);           // 97
    if (!io.LastUseRecord(o)) return false;  // 98
    io.U16(o.effectValue);             // 99
    io.U8(o.inUse);                    // 100
    io.U8(o.dyingTicks);               // 101
    io.U8(o.deathCountdown);           // 102
    io.U8(o.hidden);                   // 103
    io.U8(o.keepSlot);                 // 104
    io.U8(o.alarmDelay);               // 105
    io.U8(o.stateByte106);             // 106
    io.U8(o.queueChanged);             // 107
    io.U8(o.resourceWait);             // 108
    io.U8(o.trajectoryFlags);          // 109
    if (!io.TickHandler(o)) return false;            // 110 (after the command: its code decides)
    if (!io.Ref(o.parent, &o.parentTick)) return false;  // 111
    // Fills in the one value that has no row; the writer's version does nothing.
    io.AfterParent(o);
    io.I32(o.childOrder);              // 112
    if (!io.LinkSlot(o) || !io.LinkRecord(o)) return false;  // 113, 114
    io.U8(o.parentSlotNumber);         // 115
    io.U8(o.passengerRelease);         // 116
    io.U8(o.hasOrders);                // 117
    if (!io.Ref(o.root, &o.rootTick) || !io.Ref(o.partner)) return false;  // 118, 119
    io.U8(o.childCount);               // 120
    io.U8(o.carriedLoad);              // 121
    io.U16(o.parentTypeIndex);         // 122
    io.U8(o.useWindUp);                // 123
    io.U8(o.useRepeat);                // 124
    io.U8(o.holdsPosition);            // 125
    io.U16(o.pendingType);             // 126
    if (!io.Ref(o.hitLinks[0]) || !io.Ref(o.hitLinks[1]) || !io.Ref(o.attacker) ||
        !io.FollowLink(o))
        return false;                  // 127-130
    io.U16(o.hitState131);             // 131
    io.U16(o.sightingCountdown);       // 132
    io.F64(o.stateValue133);           // 133
    io.F64(o.stateValue134);           // 134
    io.U16(o.impactHeight);            // 135
    io.U8(o.buildingFogState);         // 136
    io.U16(o.waitTicks);               // 137
    io.U16(o.stuckTicks);              // 138
    if (!io.Ref(o.lastHostile)) return false;  // 139
    io.U8(o.driverState);              // 140
    io.U8(o.neutralPairMark);          // 141
    io.I32(o.toolSlot);                // 142
    if (!io.Check(o.toolSlot >= -1 && o.toolSlot < kToolSlots, "tool slot")) return false;
    if (!io.UseRecord(o, o.useRecord)) return false;  // 143
    io.U16(o.savedAnimation);          // 144
    if (!io.UseRecord(o, o.pendingTool)) return false;  // 145
    io.U8(o.weaponSwap);               // 146
    io.U8(o.actionStarted);            // 147
    io.U8(o.stateByte148);             // 148
    io.U8(o.heroBytes[0]);             // 149
    io.U8(o.heroBytes[1]);             // 150
    io.U16(o.maxHitPoints);            // 151
    io.U16(o.strength);                // 152
    io.U16(o.defence);                 // 153
    if (!io.Name(o)) return false;     // 154
    io.U8(o.fireCounters[0]);          // 155
    io.U8(o.fireCounters[1]);          // 156
    io.U16(o.aiBase);                  // 157 (i16 in the file, the same bits)
    io.I16(o.aiCommand);               // 158
    io.U16(o.aiGroup);                 // 159
    io.U8(o.stateByte160);             // 160
    io.U8(o.transportTicks);           // 161
    io.U8(o.visibleToLocal);           // 162
    io.U16(o.autoSpellState);          // 163
    io.U16(o.madnessTicks);            // 164
    io.U8(o.falling);                  // 165
    if (!io.Ref(o.allySpell) || !io.Ref(o.enemySpell) || !io.Ref(o.aiGuard)) return false;  // 166-168
    io.U8(o.stateByte169);             // 169
    io.U16(o.hitState170);             // 170
    io.U8(o.carrierState[0]);          // 171
    io.U8(o.carrierState[1]);          // 172
    io.I32(o.stateWords173[0]);        // 173
    io.I32(o.stateWords173[1]);        // 174
    // Queue and route come this late because they build on earlier rows: the queue on queueCount,
    // the route on the layer.
    if (!io.Queue(o) || !io.Route(o)) return false;  // 175-178
    io.U8(o.placementByte);            // 179
    for (int32_t& word : o.placementWords) io.I32(word);  // 180-182
    // The plain rows are not tested one by one, so this last check catches a file that ended after
    // the previous check.
    return io.Check(true, "");
}

}  // namespace

// Packs slot, list and index into one number and adds 1, so that 0 can mean none. Slot 1, list 1,
// index 2 gives (1 * 2 + 1) << 16 | 2 = 196610 and is returned as 196611. The index has 16 bits,
// so entries above 65535 are not looked at.
int32_t StoredUsePlace(const GAME_OBJECT& object, const void* record) {
    const OBJECT_TYPE* type = TypeOfWritten(object);
    for (int32_t slot = 0; record != nullptr && slot < kToolSlots; ++slot)
        for (int32_t list = 0; list < kUseLists; ++list) {
            const std::vector<EFFECT_ENTRY>* uses = UseListAt(type, list, slot);
            for (size_t i = 0; uses != nullptr && i < uses->size() && i <= 0xFFFF; ++i)
                if (&(*uses)[i] == record) return (((slot * kUseLists + list) << 16) | static_cast<int32_t>(i)) + 1;
        }
    return 0;
}

const GAME_OBJECT* StoredSourceObject(const GAME_OBJECT& object) {
    const OBJECT_TYPE* type = TypeOfWritten(object);
    const bool follows = type != nullptr && type->kind == kObjectUnit;
    // A unit's link counts only while it still aims at the object it was made for. Ticks are not
    // stored and Finish sets them from whatever holds the slot, so a stale link written as it
    // stands would come back as a valid one to another object.
    if (follows && !LinkStillAims(object.sourceObject, object.sourceTick)) return nullptr;
    return object.sourceObject;
}

// Takes one number, -1, for null and for objects outside the used slots, and two, pool and slot,
// for the rest. ReadObjectRef depends on that difference.
void WriteObjectRef(kl::ByteWriter& out, const GAME_OBJECT* object) {
    int32_t pool = 0, slot = 0;
    if (!FindStoredPlace(object, pool, slot)) {
        out.I32(-1);
        return;
    }
    out.I32(pool);
    out.I32(slot);
}

void WriteIndexList(kl::ByteWriter& out, const FREE_INDEX_LIST& list) {
    // The clamped count is both written and used for the loop, so the file states exactly as many
    // entries as follow.
    const int32_t count = std::clamp(list.count, 0, kFreeIndexEntries);
    out.I32(list.readPosition);
    out.I32(count);
    for (int32_t i = 0; i < count; ++i) out.U16(list.index[static_cast<size_t>(i)]);
}

// An object that lies in no pool is written as one of pool 0, which selects the layout that is not
// for projectiles.
void WriteGameObject(kl::ByteWriter& out, const GAME_OBJECT& object) {
    ObjectWriteIO io{out};
    // The writer only reads the object; the one description takes it by reference.
    TransferObject(io, const_cast<GAME_OBJECT&>(object), std::max(PoolOfObject(&object), 0));
}

// Used count, records, then freeNext before freeCurrent; ReadObjectPool takes them back in this
// order. Free slots below the count are written too, which keeps slot numbers the same after a
// read.
void WriteObjectPool(kl::ByteWriter& out, const OBJECT_POOL& pool) {
    const int32_t count = std::clamp(pool.count, 0, pool.capacity);
    out.I32(count);
    for (int32_t slot = 0; slot < count; ++slot) WriteGameObject(out, pool[slot]);
    WriteIndexList(out, pool.freeNext);
    WriteIndexList(out, pool.freeCurrent);
}

// Keeps the first reason given, so a general one from a caller does not replace the exact one
// found deeper down.
bool ObjectFileReader::Refuse(const char* why) {
    if (fault_ == nullptr) fault_ = why;
    return false;
}

bool ObjectFileReader::ReadObjectRef(kl::ByteReader& in, GAME_OBJECT*& target, int32_t* tick) {
    target = nullptr;
    const int32_t pool = in.I32();
    if (!in.ok()) return false;
    if (pool == -1) return true;
    const int32_t slot = in.I32();
    // Here the slot can be tested against the capacity alone, since the pool it names may not have
    // been read. Finish makes the stricter test against the used count.
    if (!in.ok() || pool < 0 || pool >= kPoolCount || OBJECT_POOLS[pool] == nullptr || slot < 0 ||
        slot >= OBJECT_POOLS[pool]->capacity)
        return false;
    pending_.push_back({&target, tick, pool, slot});
    return true;
}

// Leaves the list empty on failure: position and count are set at the end, after each entry has
// proved to be a slot below the capacity.
bool ObjectFileReader::ReadIndexList(kl::ByteReader& in, FREE_INDEX_LIST& list, int32_t capacity) {
    list.Clear();
    const int32_t position = in.I32();
    const int32_t count = in.I32();
    // The position may equal the count, which is a list read to its end. The bytes for the whole
    // list are required before the first entry is taken.
    if (!in.ok() || count < 0 || count > kFreeIndexEntries || position < 0 || position > count ||
        !in.Require(static_cast<size_t>(count) * 2))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t slot = in.U16();
        if (slot >= capacity) {
            list.Clear();
            return false;
        }
        list.index[static_cast<size_t>(i)] = slot;
    }
    list.readPosition = position;
    list.count = count;
    return in.ok();
}

bool ObjectFileReader::ReadGameObject(kl::ByteReader& in, GAME_OBJECT& object, int pool_id) {
    // Starts from a fresh slot, so whatever the record leaves out, such as a pointer stored as -1
    // or the later rows of a research object, has its default value.
    BlankSlot(object);
    const OBJECT_POOL* pool = GetPool(pool_id);
    ObjectReadIO io{in, *this, context_, pool != nullptr ? pool->SlotOf(&object) : -1};
    return TransferObject(io, object, pool_id);
}

namespace {

// After a failed read the pools are left empty. Only the slots this reader wrote need blanking:
// above a pool's read count they were blanked already, and the pools not reached keep their
// consistent old objects, which freeing handles.
void EmptyPools(const int32_t (&written)[kPoolCount]) {
    for (int id = 0; id < kPoolCount; ++id) {
        OBJECT_POOL* pool = OBJECT_POOLS[id].get();
        if (pool == nullptr) continue;
        // Counts the slot whose read failed as well, because its number is noted before the read
        // begins.
        for (int32_t slot = 0; slot < std::min(written[id], pool->capacity); ++slot) BlankSlot((*pool)[slot]);
        // Applies to each existing pool, read or not, so no pool stays in use beside emptied ones.
        pool->count = 0;
        pool->freeNext.Clear();
        pool->freeCurrent.Clear();
    }
}

// An empty reason means the route's reader has already logged its own line, and null becomes
// "damaged". With pool 1, slot 12 and a bad count the line is "Saved game: the objects of pool 1,
// slot 12: queue count".
void LogFault(int pool, int32_t slot, const char* why) {
    if (why != nullptr && why[0] == '\0') return;
    std::string line = "Saved game: the objects of pool " + std::to_string(pool);
    if (slot >= 0) line += ", slot " + std::to_string(slot);
    line += std::string(": ") + (why != nullptr ? why : "damaged");
    WriteErrorLog(String(line.c_str()));
}

}  // namespace

bool ObjectFileReader::ReadObjectPool(kl::ByteReader& in, int pool_id) {
    // The fault belongs to one pool's read and is cleared here, while the pending references and
    // the written counts go on from pool to pool.
    fault_ = nullptr;
    OBJECT_POOL* pool = GetPool(pool_id);
    int32_t failed_slot = -1;
    // A failure in one pool ends the whole load: the references gathered so far are dropped and
    // every pool is emptied, not just this one.
    auto fail = [&](const char* why) {
        Refuse(why);
        LogFault(pool_id, failed_slot, fault_);
        pending_.clear();
        EmptyPools(written_);
        return false;
    };
    if (pool == nullptr) return fail("no such pool");
    const int32_t count = in.I32();
    if (!in.ok()) return fail("cut short");
    if (count < 0 || count > pool->capacity) return fail("used count beyond the pool");
    pool->count = count;
    for (int32_t slot = 0; slot < count; ++slot) {
        // Noted before the record is read, so that a slot filled halfway is blanked by EmptyPools
        // as well.
        written_[pool_id] = slot + 1;
        if (!ReadGameObject(in, (*pool)[slot], pool_id)) {
            failed_slot = slot;
            return fail(fault_ != nullptr ? fault_ : "damaged");
        }
    }
    // Clears what the previous game left above the new count, after the records below it have been
    // read.
    BlankSlotsFrom(*pool, count);
    if (!ReadIndexList(in, pool->freeNext, pool->capacity) || !ReadIndexList(in, pool->freeCurrent, pool->capacity))
        return fail(in.ok() ? "free-index list" : "cut short");
    // Set last, so that a pool counts as read when its records and both free lists are complete;
    // Finish takes a negative count as a pool that was not read.
    read_count_[pool_id] = count;
    return true;
}

// Stops at the first pool that fails, which has already logged the reason and emptied the pools.
bool ObjectFileReader::ReadAllPools(kl::ByteReader& in) {
    for (int pool : kSavedPoolOrder)
        if (!ReadObjectPool(in, pool)) return false;
    return Finish();
}

// Must run after the last pool, since an object may refer to one in a pool read later. Until then
// the references are null.
bool ObjectFileReader::Finish() {
    for (const PendingRef& ref : pending_) {
        // With a used count of 10, slot 9 is accepted and slot 10 refused. One bad reference
        // empties all pools, including those whose pointers were already filled in.
        if (ref.pool < 0 || ref.pool >= kPoolCount || read_count_[ref.pool] < 0 || ref.slot < 0 ||
            ref.slot >= read_count_[ref.pool]) {
            LogFault(ref.pool, ref.slot, "a reference to a slot beyond the pool's used count");
            pending_.clear();
            EmptyPools(written_);
            return false;
        }
        GAME_OBJECT* target = &(*OBJECT_POOLS[ref.pool])[ref.slot];
        *ref.target = target;
        // Taking the tick from the object now in the slot makes the link match it; this is why the
        // writer has to drop stale links beforehand.
        if (ref.tick != nullptr) *ref.tick = target->creationTick;
    }
    pending_.clear();
    return true;
}
