/*
 * Builds the object tables from the type database, stores and restores their states, and turns
 * those states into effects at a session start. A table has to be filled before ReadObjectTable,
 * which sets the state of entries already there and adds none. Entries name their type by index,
 * so TypeOf and Forbid check its range before a type is touched.
 */
#include "data/race_tables.h"

#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/simulation_hooks.h"
#include "engine/base/error_sink.h"
#include "engine/text/string.h"

namespace {

constexpr size_t kMinStoredEntry = 2 + 4 + 4;  // an empty name, the index, the state

const OBJECT_TYPE* TypeOf(const OBJECT_TYPE_LIST& list, int index) {
    return index >= 0 && index < list.typeCount ? &list.types[static_cast<size_t>(index)] : nullptr;
}

void Forbid(OBJECT_TYPE_LIST& list, int index) {
    if (index < 0 || index >= list.typeCount) return;
    for (uint8_t& f : list.types[static_cast<size_t>(index)].forbidden) f = 1;
}

}  // namespace

// GetSideAndKind is virtual, so this one body serves each concrete table class with its own side
// and kind.
void EditLiveObject::Fill(const OBJECT_TYPE_LIST& list) {
    int side = 0, kind = 0;
    GetSideAndKind(side, kind);
    FillObjectTable(*this, list, side, kind);
}

void FillObjectTable(EditData& table, const OBJECT_TYPE_LIST& list, int side, int kind) {
    if (!GAME_CONFIG.gameCommands) return;
    struct CANDIDATE {
        int32_t type;
        uint16_t value;
    };
    std::vector<CANDIDATE> found;
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (t.side != side || t.kind != kind) continue;
        const uint16_t value = ListOrderValue(t);
        if (value != 0) found.push_back({i, value});
    }
    // Selection by the first smallest value keeps equal values in database order.
    std::vector<bool> taken(found.size(), false);
    int dropped = 0;
    for (size_t n = 0; n < found.size(); ++n) {
        // Above the largest uint16_t value, 65535, so each pass finds a candidate not yet taken
        // and best is a valid index below.
        int32_t bound = 1000000;
        size_t best = found.size();
        for (size_t j = 0; j < found.size(); ++j) {
            // Strictly smaller: types 4, 6 and 9 with values 30, 10 and 30 come out as 6, 4, 9.
            if (!taken[j] && found[j].value < bound) {
                bound = found[j].value;
                best = j;
            }
        }
        taken[best] = true;
        if (table.count < 0) table.count = 0;
        // The loop runs on when the table is full, so that the one report below gives the full
        // number left out.
        if (table.count >= kObjectTableCapacity) {
            ++dropped;
            continue;
        }
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(found[best].type)];
        OBJECT_TABLE_ENTRY& e = table.entries[table.count++];
        e.picture = t.productionPicture != -1 ? t.productionPicture : t.selectPicture;
        e.word1 = -1;
        e.typeIndex = found[best].type;
        e.word2 = 0;
        e.state = kTableStateNormal;
    }
    if (dropped > 0) {
        const std::string line = "Object table of side " + std::to_string(side) + ", kind " + std::to_string(kind) +
                                 " is full: " + std::to_string(dropped) + " types left out";
        kl::ReportErrorLine(line.c_str());
    }
}

void WriteObjectTable(kl::ByteWriter& out, const EditData& table, const OBJECT_TYPE_LIST& list) {
    const int32_t used = table.Used();
    out.I32(used);
    for (int i = 0; i < used; ++i) {
        const OBJECT_TABLE_ENTRY& e = table.entries[i];
        const OBJECT_TYPE* t = TypeOf(list, e.typeIndex);
        if (!t || !WriteString(out, t->name)) WriteString(out, String());
        out.I32(e.typeIndex);
        out.I32(e.state);
    }
}

bool ReadObjectTable(kl::ByteReader& in, EditData& table, const OBJECT_TYPE_LIST& list) {
    const int32_t stored = in.I32();
    // A count of 10 needs at least 100 bytes left. The product is taken in 64 bits, so a huge
    // count cannot wrap round and pass.
    if (!in.ok() || stored < 0 || static_cast<uint64_t>(stored) * kMinStoredEntry > in.remaining()) {
        in.Fail();
        return false;
    }
    for (int32_t n = 0; n < stored; ++n) {
        String name;
        if (!name.Read(in)) return false;
        const int32_t index = in.I32();
        const int32_t state = in.I32();
        // States taken from earlier entries stay in the table when a later one is cut short.
        if (!in.ok()) return false;
        const OBJECT_TYPE* t = TypeOf(list, index);
        // If a type stored at index 5 now sits at 7, the name at 5 differs and the search by name
        // answers 7.
        const int type = t && t->name == name ? index : FindObjectType(list, name.view());
        // The whole entry has been read by now, so skipping it leaves the reader at the next one.
        if (type < 0) continue;
        for (int i = 0; i < table.Used(); ++i) {
            if (table.entries[i].typeIndex == type) {
                table.entries[i].state = state;
                break;
            }
        }
    }
    return true;
}

void ApplyObjectTableStates(const EditData& table, OBJECT_TYPE_LIST& list) {
    kl::SimulationHooks& hooks = kl::GetSimulationHooks();
    for (int i = 0; i < table.Used(); ++i) {
        const OBJECT_TABLE_ENTRY& e = table.entries[i];
        const OBJECT_TYPE* t = TypeOf(list, e.typeIndex);
        if (!t || e.state == kTableStateNormal) continue;
        if (e.state == kTableStateForbidden) {
            // Only one step is followed, not a chain of types; an index outside the list is
            // ignored by Forbid.
            const int becomes = t->becomesType;
            Forbid(list, e.typeIndex);
            Forbid(list, becomes);
            continue;
        }
        for (int p = 0; p < kPlayerCopies; ++p) hooks.createObject(0, 0, e.typeIndex, p, 0);
    }
}
