/*
 * Turns one world's map into bytes and back, and moves placed objects between stored records and
 * live objects. Reading goes from the file bytes through the landscape body to the record list,
 * which is then range-checked and extended with objects found in the landscape; writing first
 * refreshes the list from the live objects when the layer is cached. Caching a map takes a slot in
 * LoadedMaps and creates live objects from its records, and leaving the cache moves the later
 * slots down. Live objects are reached through the callbacks in Creation(), and the type list,
 * editor flag and landscape options come from Setup().
 */
#include "map/world_file.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "data/object_type_link.h"
#include "data/trigger.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/base/random.h"
#include "engine/platform/platform.h"
#include "engine/sprite/sprite_manager.h"

std::string CurrentMapFolder;
std::string SourceMapPath;
// Parallel to LoadedMaps, slot for slot. The entries point at the objects member of a WORLD_MAP
// and own nothing, so a cached WORLD_MAP must stay at its address until RemoveMapFromCache or
// ClearMapCache has run.
MAP_OBJECT_LIST* CachedMapLists[kMaxLoadedMaps] = {};

namespace {

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

// A text too long for its field is stored empty, so the record stays well formed.
bool PutString(kl::ByteWriter& out, const String& s) {
    if (WriteString(out, s)) return true;
    WriteString(out, String());
    return false;
}

bool IsUnitOrBuilding(const OBJECT_TYPE& type) { return type.kind == 3 || type.kind == 4; }

const OBJECT_TYPE* TypeAt(const OBJECT_TYPE_LIST* types, int32_t index) {
    // Both the declared typeCount and the vector's real size are tested, so a count larger than
    // the vector cannot lead to a read past its end.
    if (types == nullptr || index < 0 || index >= types->typeCount ||
        static_cast<size_t>(index) >= types->types.size())
        return nullptr;
    return &types->types[static_cast<size_t>(index)];
}

// The record's type by its name when the index no longer names it; the found index is kept.
const OBJECT_TYPE* ResolveRecordType(MAP_OBJECT& record, const OBJECT_TYPE_LIST* types) {
    // An index alone is not enough, since the type database may be ordered differently from when
    // the record was stored. The index is accepted when the type it names has the record's name;
    // otherwise the name is searched.
    const OBJECT_TYPE* type = TypeAt(types, record.type);
    if (type != nullptr && type->name == record.typeName) return type;
    if (types == nullptr) return nullptr;
    const int found = FindObjectType(*types, record.typeName.view());
    if (found < 0) return nullptr;
    // Writing the index back matters to the callers: CountMapObjects and PlaceMapObjects compare
    // record.type with the start-point type next, and PlaceMapObject looks the type up by index
    // alone.
    record.type = found;
    return TypeAt(types, found);
}

bool HasControlOrSeparator(std::string_view name) {
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20; the cast keeps accented and multi-byte names allowed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return true;
    }
    return name.find("..") != std::string_view::npos;
}

// A function-local static is built on first use, so start-up code in other source files can fill
// it without depending on the order of static initialisation. Setup() works the same way.
MAP_OBJECT_CREATION& Creation() {
    static MAP_OBJECT_CREATION creation;
    return creation;
}

WORLD_FILE_SETUP& Setup() {
    static WORLD_FILE_SETUP setup;
    return setup;
}

bool ObjectsExist() {
    const MAP_OBJECT_CREATION& c = Creation();
    return c.objectsExist && c.objectsExist();
}

// Whether a live object stands on the map of the slot.
bool MapHasObjects(int32_t slot) {
    // Any live object on the slot counts here, including those marked removed or held by the undo,
    // which CollectMapObjects leaves out. They still carry the map number, so CacheWorldMap must
    // not evict their map.
    const MAP_OBJECT_CREATION& c = Creation();
    if (!ObjectsExist() || !c.objectCount || !c.objectAt) return false;
    const int32_t n = c.objectCount();
    for (int32_t i = 0; i < n; ++i) {
        LIVE_MAP_OBJECT o;
        if (c.objectAt(i, o) && o.alive && o.mapNumber == slot) return true;
    }
    return false;
}

}  // namespace

// ---- records ----

void InitMapObject(MAP_OBJECT& record) { record = MAP_OBJECT(); }

bool MAP_OBJECT_LIST::Append(const MAP_OBJECT& record) {
    // A negative count is treated as empty, and a records vector that is too short is grown to
    // full capacity before the index is used.
    if (count < 0) count = 0;
    if (count >= kMapObjectCapacity) return false;
    if (records.size() < static_cast<size_t>(kMapObjectCapacity)) records.resize(kMapObjectCapacity);
    records[static_cast<size_t>(count++)] = record;
    return true;
}

void InitMapObjectList(MAP_OBJECT_LIST& list) {
    list.reserved = 0;
    list.count = 0;
    list.records.assign(kMapObjectCapacity, MAP_OBJECT());
}

bool WriteMapObject(kl::ByteWriter& out, const MAP_OBJECT& r) {
    // The field order here is the stored format and must match ReadMapObject line by line. The
    // result turns false when a text had to be stored empty, but all the fields are written
    // regardless.
    bool whole = PutString(out, r.typeName);
    out.I32(r.type);
    out.I32(r.row);
    out.I32(r.column);
    out.I32(r.facing);
    out.I32(r.owner);
    out.U8(r.mirrored);
    out.I32(r.hitPoints);
    out.I32(r.maxHitPoints);
    out.I32(r.strength);
    out.I32(r.defence);
    out.I32(r.teleportNumber);
    out.I32(r.teleportTarget);
    out.U8(r.hero);
    // PutString stands before the && so the name is written even when the type name already
    // failed; the other way round the field would be missing and every later record would be read
    // out of place.
    whole = PutString(out, r.objectName) && whole;
    return whole;
}

bool ReadMapObject(kl::ByteReader& in, MAP_OBJECT& r) {
    r.typeName.Read(in);
    r.type = in.I32();
    r.row = in.I32();
    r.column = in.I32();
    r.facing = in.I32();
    r.owner = in.I32();
    r.mirrored = in.U8();
    r.hitPoints = in.I32();
    r.maxHitPoints = in.I32();
    r.strength = in.I32();
    r.defence = in.I32();
    r.teleportNumber = in.I32();
    r.teleportTarget = in.I32();
    r.hero = in.U8();
    r.objectName.Read(in);
    // The reader's state is tested once after all fields, so on false the record may be partly
    // filled; ReadMapObjects resets it in that case.
    return in.ok();
}

bool WriteMapObjects(const MAP_OBJECT_LIST& list, kl::ByteWriter& out, const OBJECT_TYPE_LIST* types) {
    // The records that qualify are counted first because their number precedes them in the file.
    // Both loops must apply the same type test, or the stored count would disagree with the
    // records that follow.
    const int32_t n = std::clamp(list.count, 0, static_cast<int32_t>(list.records.size()));
    int32_t stored = 0;
    for (int32_t i = 0; i < n; ++i) {
        const OBJECT_TYPE* t = TypeAt(types, list.records[static_cast<size_t>(i)].type);
        if (t != nullptr && IsUnitOrBuilding(*t)) ++stored;
    }
    out.I32(list.reserved);
    out.I32(stored);
    bool whole = true;
    for (int32_t i = 0; i < n; ++i) {
        const MAP_OBJECT& r = list.records[static_cast<size_t>(i)];
        const OBJECT_TYPE* t = TypeAt(types, r.type);
        // As in WriteMapObject, the write comes before the && so a shortened text in one record
        // does not stop the later ones from being written.
        if (t != nullptr && IsUnitOrBuilding(*t)) whole = WriteMapObject(out, r) && whole;
    }
    return whole;
}

bool ReadMapObjects(MAP_OBJECT_LIST& list, kl::ByteReader& in, const char* what) {
    if (list.records.size() < static_cast<size_t>(kMapObjectCapacity)) list.records.resize(kMapObjectCapacity);
    list.count = 0;
    list.reserved = in.I32();
    const int32_t stored = in.I32();
    if (!in.ok()) {
        Report(std::string(what) + ": the placed-object list is missing");
        return false;
    }
    // Must come before the min below, which would leave a negative count negative, run no loop and
    // report success.
    if (stored < 0) {
        Report(std::string(what) + ": negative placed-object count " + std::to_string(stored));
        return false;
    }
    const int32_t keep = std::min(stored, kMapObjectCapacity);
    for (int32_t i = 0; i < keep; ++i) {
        MAP_OBJECT& r = list.records[static_cast<size_t>(i)];
        // The slot may still hold values from an earlier map, since emptying a list elsewhere just
        // sets its count to 0.
        InitMapObject(r);
        // The smallest record takes 2 + 20 + 1 + 24 + 1 + 2 = 50 bytes, so with 49 left the loop
        // stops without trying. This also ends a huge false count as soon as the bytes run out.
        if (in.remaining() < kMinMapObjectBytes || !ReadMapObject(in, r)) {
            InitMapObject(r);
            Report(std::string(what) + ": the placed objects end after " + std::to_string(i) + " of " +
                   std::to_string(stored));
            return false;
        }
        // The count grows after each whole record, so when a later one fails the list already
        // covers exactly the records read. With record 3 damaged, count stays 3 and records 0 to 2
        // remain usable.
        list.count = i + 1;
    }
    // With a stored count of 1300, the first 1200 are in the list and the answer is still false,
    // so the caller learns that something was lost. The bytes of the other 100 are left unread.
    if (stored > kMapObjectCapacity) {
        Report(std::string(what) + ": " + std::to_string(stored) + " placed objects, only the first " +
               std::to_string(kMapObjectCapacity) + " are kept");
        return false;
    }
    return true;
}

int32_t DropBadMapObjects(MAP_OBJECT_LIST& list, int32_t rows, int32_t columns, const char* what) {
    const int32_t n = std::clamp(list.count, 0, static_cast<int32_t>(list.records.size()));
    // Compacts in place: kept is the next free position and never passes i. If record 1 of 4 is
    // bad, records 2 and 3 move to 1 and 2, and position 3 is reset afterwards.
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        MAP_OBJECT& r = list.records[static_cast<size_t>(i)];
        const bool good = r.owner >= 0 && r.owner <= kNeutralOwner && r.row >= 0 && r.row < rows &&
                          r.column >= 0 && r.column < columns &&
                          (r.facing == kDrawnFacing || (r.facing >= 0 && r.facing <= 7));
        if (!good) continue;
        // The test avoids moving a record onto itself, which could empty its strings.
        if (kept != i) list.records[static_cast<size_t>(kept)] = std::move(r);
        ++kept;
    }
    for (int32_t i = kept; i < n; ++i) InitMapObject(list.records[static_cast<size_t>(i)]);
    list.count = kept;
    const int32_t dropped = n - kept;
    if (dropped > 0)
        Report(std::string(what) + ": " + std::to_string(dropped) +
               " placed objects skipped (owner, cell or facing out of range)");
    return dropped;
}

// ---- program-wide providers ----

MAP_OBJECT_CREATION& GetMapObjectCreation() { return Creation(); }
void ResetMapObjectCreation() { Creation() = MAP_OBJECT_CREATION(); }
WORLD_FILE_SETUP& GetWorldFileSetup() { return Setup(); }
void ResetWorldFileSetup() { Setup() = WORLD_FILE_SETUP(); }

// ---- files ----

std::string MapFilePath(std::string_view folder, std::string_view world_name, int32_t map_id, bool saved_game) {
    // Folder "maps", name "Isle" and id 7 give "maps/Isle7.klm", or "maps/~Isle7.klm" for a saved
    // game. An empty folder gets no separator, so the path stays relative.
    std::string path(folder);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    if (saved_game) path += '~';
    path += world_name;
    path += std::to_string(map_id);
    path += ".klm";
    return path;
}

namespace {

std::string MapFolder(bool saved_game) {
    if (!saved_game) return CurrentMapFolder;
    const WORLD_FILE_SETUP& s = Setup();
    // The configured work folder wins; without one the platform's autosave folder is used, and
    // without a platform the empty folder.
    if (s.workFolder) return s.workFolder();
    return CurrentPlatform != nullptr ? CurrentPlatform->GetAutosaveFolder() : std::string();
}

}  // namespace

std::string GetWorldMapPath(const World& world, bool saved_game) {
    const std::string_view name = world.name.view();
    // The name becomes part of a path, so it is checked before any path is built. Callers
    // recognise the refusal by the empty string.
    if (!IsMapFileName(name)) {
        Report("World name \"" + std::string(name) + "\" cannot name a map file");
        return {};
    }
    return MapFilePath(MapFolder(saved_game), name, world.mapId, saved_game);
}

bool IsMapFileName(std::string_view world_name) { return !HasControlOrSeparator(world_name); }

void WriteMapFileBytes(WORLD_MAP& map, kl::ByteWriter& out) {
    if (!map.layer) return;
    const int32_t slot = FindCachedMap(map.layer.get());
    // A map that is not cached has no live objects, and collecting for it would empty a list that
    // is still valid; its stored records are written as they are.
    if (slot >= 0 && ObjectsExist()) CollectMapObjects(map.objects, slot);
    WriteLandscape(*map.layer, out, Setup().landscape.sprites);
    // The list may also hold landscape objects, which WriteMapObjects filters out by type. They
    // come back from the landscape body on the next read.
    WriteMapObjects(map.objects, out, Setup().types);
}

bool ReadMapFileBytes(kl::ByteReader& in, WORLD_MAP& map, const char* what) {
    // Emptied before anything can fail, so no early return leaves the previous map's objects in
    // the list.
    map.objects.reserved = 0;
    map.objects.count = 0;
    if (!map.layer) {
        Report(std::string(what) + ": no map to read into");
        return false;
    }
    if (!ReadLandscape(*map.layer, in, Setup().landscape)) return false;
    const bool whole = ReadMapObjects(map.objects, in, what);
    // The order matters: records are checked even when the list ended early, and the landscape
    // objects are appended last, behind the stored records that survived.
    DropBadMapObjects(map.objects, map.layer->rows(), map.layer->cols(), what);
    PlaceMapSpriteObjects(map.objects, *map.layer);
    return whole;
}

bool WriteMapFile(const std::string& path, WORLD_MAP& map) {
    if (!map.layer) {
        Report("World file " + path + ": no map to write");
        return false;
    }
    kl::ByteWriter out;
    // The answer to the caller depends on the file write alone; a name that had to be stored empty
    // does not make the write fail.
    WriteMapFileBytes(map, out);
    if (!kl::WriteFileReplacing(OsPathOfName(path.c_str()), out.bytes().data(), out.size())) {
        Report("World file " + path + " cannot be written");
        return false;
    }
    return true;
}

bool ReadMapFile(const std::string& path, WORLD_MAP& map) {
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(path.c_str(), bytes)) {
        Report("World file " + path + " cannot be read");
        map.objects.reserved = 0;
        map.objects.count = 0;
        return false;
    }
    kl::ByteReader in(bytes.data(), bytes.size());
    // The temporary string behind c_str() lives until the call returns, so passing it as the label
    // is valid as long as the callee does not keep the pointer.
    return ReadMapFileBytes(in, map, ("World file " + path).c_str());
}

bool CopyWorldMapFile(const std::string& source, const std::string& path, bool exact) {
    if (source.empty()) {
        Report("World file " + path + ": no map to copy it from");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(source.c_str(), bytes)) {
        Report("World file " + source + " cannot be read");
        return false;
    }
    // Tested before the first byte is changed below, as an empty vector has no bytes[0].
    if (bytes.empty()) {
        Report("World file " + source + " is empty");
        return false;
    }
    if (!exact) bytes[0] = 0;
    if (!kl::WriteFileReplacing(OsPathOfName(path.c_str()), bytes.data(), bytes.size())) {
        Report("World file " + path + " cannot be written");
        return false;
    }
    return true;
}

int32_t DrawMapId(const std::function<bool(int32_t id)>& taken) {
    for (int32_t tries = 0; tries < kMaxMapId; ++tries) {
        const int drawn = RandomInt(kMaxMapId, 1);
        // Rejected draws are added to the sum too, so it reflects every number taken from the
        // generator here.
        AddRandomDraw(drawn);
        if (!taken || !taken(drawn)) return drawn;
    }
    // Reached after 999 taken draws. An empty function cannot get this far, because the first draw
    // is then returned at once, so calling taken without a test is valid here.
    for (int32_t id = 1; id <= kMaxMapId; ++id)
        if (!taken(id)) return id;
    return 0;
}

bool WriteWorldMap(World& world, bool saved_game) {
    // Only the editor names a new map: a draw in the game would change its course.
    if (world.mapId == 0 && Setup().editor) {
        const std::string_view name = world.name.view();
        world.mapId = DrawMapId([&](int32_t id) {
            const std::string path = MapFilePath(MapFolder(saved_game), name, id, saved_game);
            std::error_code error;
            // For a name that cannot be in a file name no id counts as taken; the first draw is
            // accepted and GetWorldMapPath then refuses the name. The error_code form of exists
            // does not throw, and a failed query counts as not taken.
            return IsMapFileName(name) && std::filesystem::exists(OsPathOfName(path.c_str()), error);
        });
    }
    const std::string path = GetWorldMapPath(world, saved_game);
    if (path.empty()) return false;
    // A loaded layer is written from memory. Without one, the source file is copied with its first
    // byte set to 0, as exact is left at its default.
    if (world.map != nullptr && world.map->layer) return WriteMapFile(path, *world.map);
    return CopyWorldMapFile(SourceMapPath, path);
}

// ---- records and live objects ----

void MakeMapObject(const LIVE_MAP_OBJECT& o, MAP_OBJECT& r) {
    r.type = o.type;
    r.row = o.row;
    r.column = o.column;
    r.facing = o.facing;
    r.owner = o.owner;
    r.mirrored = o.mirrored;
    r.hitPoints = o.hitPoints;
    r.maxHitPoints = o.maxHitPoints;
    r.strength = o.strength;
    r.defence = o.defence;
    r.teleportNumber = o.teleportNumber;
    r.teleportTarget = o.teleportTarget;
    r.hero = o.hero;
    r.objectName = o.name;
}

void CollectMapObjects(MAP_OBJECT_LIST& list, int32_t slot) {
    // The list is emptied before the callbacks are tested, so without them it ends empty. The
    // callers here therefore check ObjectsExist or the editor flag first.
    list.reserved = 0;
    list.count = 0;
    const MAP_OBJECT_CREATION& c = Creation();
    if (!c.objectCount || !c.objectAt) return;
    const int32_t n = c.objectCount();
    for (int32_t i = 0; i < n; ++i) {
        LIVE_MAP_OBJECT o;
        if (!c.objectAt(i, o) || !o.alive || o.mapNumber != slot || o.removed || o.heldByUndo) continue;
        MAP_OBJECT r;
        MakeMapObject(o, r);
        // MakeMapObject does not set the type name, so it is looked up here; a type index outside
        // the list leaves it empty.
        if (const OBJECT_TYPE* t = TypeAt(Setup().types, o.type)) r.typeName = t->name;
        if (!list.Append(r)) {
            Report("Map " + std::to_string(slot) + ": more than " + std::to_string(kMapObjectCapacity) +
                   " objects, the rest are not kept");
            return;
        }
    }
}

void CountMapObjects(MAP_OBJECT_LIST& list, World& world) {
    // Both counts restart at zero, so the function can be repeated on the same world without
    // adding up.
    for (int i = 0; i < kMissionPlayerCount; ++i) world.startPoints[i] = world.objects[i] = 0;
    const OBJECT_TYPE_LIST* types = Setup().types;
    const int start_type = types != nullptr ? StartPointType(*types) : -1;
    const int32_t n = std::clamp(list.count, 0, static_cast<int32_t>(list.records.size()));
    for (int32_t i = 0; i < n; ++i) {
        MAP_OBJECT& r = list.records[static_cast<size_t>(i)];
        // Resolving may rewrite the record's type index, which is why the list is not const.
        // Without a type list no record resolves and every count stays 0.
        if (ResolveRecordType(r, types) == nullptr) continue;
        if (r.owner < 0 || r.owner >= kMissionPlayerCount) continue;
        if (r.type == start_type)
            ++world.startPoints[r.owner];
        else
            ++world.objects[r.owner];
    }
}

void UpdateWorldCounts(WORLD_MAP& map, World& world) {
    const int32_t slot = map.layer ? FindCachedMap(map.layer.get()) : -1;
    if (slot >= 0 && ObjectsExist()) CollectMapObjects(map.objects, slot);
    CountMapObjects(map.objects, world);
}

void PlaceMapObjects(MAP_OBJECT_LIST& list) {
    // The slot about to be filled: CacheWorldMap has stored the layer there but raises
    // LoadedMapCount after this returns. Called at any other moment, the objects would get the
    // wrong map number.
    const int32_t slot = LoadedMapCount;
    const WORLD_FILE_SETUP& s = Setup();
    const MAP_OBJECT_CREATION& c = Creation();
    const bool game = !s.editor;
    const int start_type = s.types != nullptr ? StartPointType(*s.types) : -1;
    bool may_receive[kMissionPlayerCount];
    // Asked once per player before the loop; without the callback every player may receive
    // objects.
    for (int p = 0; p < kMissionPlayerCount; ++p) may_receive[p] = !c.mayReceiveObjects || c.mayReceiveObjects(p);
    if (game && c.clearStartPoints) c.clearStartPoints();
    const int32_t n = std::clamp(list.count, 0, static_cast<int32_t>(list.records.size()));
    for (int32_t i = 0; i < n; ++i) {
        MAP_OBJECT& r = list.records[static_cast<size_t>(i)];
        if (ResolveRecordType(r, s.types) == nullptr) continue;
        if (game) {
            // In the game a start point goes to the session and never becomes a live object. In
            // the editor it falls through and is created like any other object, so it can be
            // collected again later.
            if (r.type == start_type) {
                if (c.addStartPoint) c.addStartPoint(r.row, r.column, r.owner);
                continue;
            }
            // Neutral records lie outside the player range and are therefore not held back by this
            // test.
            if (r.owner >= 0 && r.owner < kMissionPlayerCount && !may_receive[r.owner]) continue;
        }
        PlaceMapObject(r, slot);
    }
}

bool PlaceMapObject(const MAP_OBJECT& record, int32_t slot) {
    const WORLD_FILE_SETUP& s = Setup();
    const MAP_OBJECT_CREATION& c = Creation();
    const OBJECT_TYPE* type = TypeAt(s.types, record.type);
    if (type == nullptr) return false;
    const bool game = !s.editor;
    // The creation callbacks take no facing, so it is handed over beforehand and set back to
    // kDrawnFacing after the attempt, whether or not an object was made. Otherwise the next
    // unrelated object would inherit it.
    if (c.setCreationFacing) c.setCreationFacing(record.facing, record.mirrored);
    bool made = false;
    if (IsUnitOrBuilding(*type)) {
        if (c.createFinished) made = c.createFinished(record.type, record.row, record.column, record.owner, slot);
    } else if (c.create) {
        made = c.create(record.row, record.column, record.type, record.owner, slot);
    }
    if (c.setCreationFacing) c.setCreationFacing(kDrawnFacing, 0);
    const int32_t object = made && c.lastCreated ? c.lastCreated() : -1;
    if (object < 0) return false;
    // The record's values go in before the name, and the name is set only when its trigger could
    // be added to the mission.
    if (c.applyRecord) c.applyRecord(object, record, game);
    if (record.objectName.Length() > 0 && s.mission != nullptr &&
        AddUserObjectTrigger(*s.mission, record.objectName, type->selectPicture, -1, object, false) && c.setName)
        c.setName(object, record.objectName);
    // In the game, a type of kind 4 marks the cells of its footprint with its owner. This relies
    // on LoadedMaps[slot] already being set when objects are placed.
    if (game && type->kind == 4 && slot >= 0 && slot < kMaxLoadedMaps && LoadedMaps[slot] != nullptr) {
        MapGrid& layer = *LoadedMaps[slot];
        for (int32_t dr = 0; dr < type->footprintWidth; ++dr) {
            for (int32_t dc = 0; dc < type->footprintHeight; ++dc) {
                const int32_t row = record.row + dr, column = record.column + dc;
                // A footprint may reach over the map's edge; those cells are passed over and the
                // rest are still marked.
                if (!layer.InMap(row, column)) continue;
                MAP_CELL& cell = layer.Cell(row, column);
                const int owner = record.owner & 7;
                // The bits in kPlacementClassMask are kept and the owner is put in from
                // kTerrainShift up, replacing what stood there.
                cell.cell_class = static_cast<uint8_t>((cell.cell_class & kPlacementClassMask) | (owner << kTerrainShift));
            }
        }
    }
    return true;
}

int32_t LinkedSpriteType(int32_t sprite) {
    if (!CurrentSpriteManager) return -1;
    const Sprite* s = CurrentSpriteManager->GetSprite(sprite);
    return s ? s->link : -1;
}

void PlaceMapSpriteObjects(MAP_OBJECT_LIST& list, MapGrid& layer) {
    const WORLD_FILE_SETUP& s = Setup();
    const auto clear_marks = [&layer] {
        for (int32_t r = 0; r < layer.rows(); ++r)
            for (int32_t c = 0; c < layer.cols(); ++c) layer.Cell(r, c).flags &= static_cast<uint8_t>(~kCellObjectQueued);
    };
    // Marks left in the cells would make their objects look already listed, so they are cleared
    // before the scan and again after it.
    clear_marks();
    bool full = false;
    if (s.spriteType) {
        for (int32_t r = 0; r < layer.rows() && !full; ++r) {
            for (int32_t c = 0; c < layer.cols(); ++c) {
                const uint16_t sprite = layer.Cell(r, c).object_sprite;
                if (sprite == kNoSprite) continue;
                const int32_t type = s.spriteType(sprite);
                if (type < 0) continue;
                int32_t origin_row = r, origin_column = c;
                // An object can cover several cells. Each cell leads to the same origin, and the
                // mark there lets the first one add the record while the others are skipped, so an
                // object over 4 cells gives one record.
                FindObjectOrigin(layer, origin_row, origin_column, false, s.landscape.sprites);
                if (!layer.InMap(origin_row, origin_column)) continue;
                MAP_CELL& origin = layer.Cell(origin_row, origin_column);
                if (origin.flags & kCellObjectQueued) continue;
                origin.flags |= kCellObjectQueued;
                MAP_OBJECT record;
                record.type = type;
                if (const OBJECT_TYPE* t = TypeAt(s.types, type)) record.typeName = t->name;
                record.row = origin_row;
                record.column = origin_column;
                record.owner = kNeutralOwner;
                if (!list.Append(record)) {
                    Report("Map: more than " + std::to_string(kMapObjectCapacity) +
                           " placed objects, the landscape objects beyond are not listed");
                    // The break leaves the column loop and the flag ends the row loop; control
                    // still reaches the final clearing of marks.
                    full = true;
                    break;
                }
            }
        }
    }
    clear_marks();
}

// ---- layers and the cache ----

void CreateWorldMapLayer(WORLD_MAP& map, int32_t rows, int32_t columns) {
    // The old layer has to leave the cache before it is replaced, since assigning the new one
    // destroys it.
    UnloadWorldMap(map);
    map.layer = std::make_unique<MapGrid>(rows, columns);
}

void UnloadWorldMap(WORLD_MAP& map) {
    if (map.layer) {
        // A cached layer always leaves the cache, so no slot is left pointing at it.
        const int32_t slot = FindCachedMap(map.layer.get());
        // Must run while the layer and list are still alive: in the editor it collects the live
        // objects into this very list. That is also why the list is emptied afterwards and not
        // before.
        if (slot >= 0) RemoveMapFromCache(slot);
        map.layer.reset();
    }
    map.objects.reserved = 0;
    map.objects.count = 0;
}

void FreeWorldMap(WORLD_MAP& map) {
    UnloadWorldMap(map);
    // Unloading just sets the count to 0; this also resets the records, releasing the texts they
    // hold.
    InitMapObjectList(map.objects);
}

int32_t FindCachedMap(const MapGrid* layer) {
    if (layer == nullptr) return -1;
    const int32_t n = std::clamp(LoadedMapCount, 0, kMaxLoadedMaps);
    for (int32_t i = 0; i < n; ++i)
        if (LoadedMaps[i] == layer) return i;
    return -1;
}

int32_t CacheWorldMap(WORLD_MAP& map) {
    if (!map.layer) {
        Report("A world without a map cannot be cached");
        return -1;
    }
    const int32_t cached = FindCachedMap(map.layer.get());
    // An already cached map returns its slot without placing objects again, which would double
    // them. CurrentMapIndex is not changed on this path.
    if (cached >= 0) return cached;
    if (LoadedMapCount >= kMaxLoadedMaps) {
        if (MapHasObjects(0)) {
            Report("No room for another map: " + std::to_string(kMaxLoadedMaps) + " are loaded");
            return -1;
        }
        // Removal moves the other maps down and lowers the count, so with 8 loaded the new map
        // takes slot 7. The evicted layer is not destroyed; its WORLD_MAP still owns it.
        RemoveMapFromCache(0);
    }
    const int32_t slot = std::max(LoadedMapCount, 0);
    // Layer, list, map number and current index are all set before PlaceMapObjects, because
    // creating objects may need the map in its slot. The count follows last, as PlaceMapObjects
    // reads the old count as its slot.
    LoadedMaps[slot] = map.layer.get();
    CachedMapLists[slot] = &map.objects;
    map.layer->map_number = slot;
    CurrentMapIndex = slot;
    PlaceMapObjects(map.objects);
    LoadedMapCount = slot + 1;
    return slot;
}

void RemoveMapFromCache(int32_t slot) {
    if (slot < 0 || slot >= LoadedMapCount || slot >= kMaxLoadedMaps) return;
    const MAP_OBJECT_CREATION& c = Creation();
    if (Setup().editor) {
        // Collecting has to precede the removal, which marks the objects dead, and both have to
        // precede the shift, after which the next map's objects carry this slot's number.
        if (CachedMapLists[slot] != nullptr) CollectMapObjects(*CachedMapLists[slot], slot);
        if (c.removeLayerObjects) c.removeLayerObjects(slot);
    }
    if (c.shiftLayerIndices) c.shiftLayerIndices(slot);
    const int32_t n = std::min(LoadedMapCount, kMaxLoadedMaps);
    // Removing slot 2 of 5 moves slots 3 and 4 to 2 and 3 and clears slot 4. Each moved layer gets
    // its new map_number, matching the shift of its objects.
    for (int32_t i = slot; i + 1 < n; ++i) {
        LoadedMaps[i] = LoadedMaps[i + 1];
        LoadedMinimaps[i] = LoadedMinimaps[i + 1];
        CachedMapLists[i] = CachedMapLists[i + 1];
        if (LoadedMaps[i] != nullptr) LoadedMaps[i]->map_number = i;
    }
    LoadedMaps[n - 1] = nullptr;
    LoadedMinimaps[n - 1] = nullptr;
    CachedMapLists[n - 1] = nullptr;
    LoadedMapCount = n - 1;
    // The current index follows its map: with slot 2 removed, 4 becomes 3. If the removed map was
    // itself current, the index stays and names the next map, or is pulled back to the new last
    // slot, and to 0 when none is left.
    if (CurrentMapIndex > slot) --CurrentMapIndex;
    if (CurrentMapIndex >= LoadedMapCount) CurrentMapIndex = std::max(LoadedMapCount - 1, 0);
}

void ClearMapCache() {
    // No callback runs and nothing is collected, so live objects keep their map numbers, and the
    // layers stay with their owners.
    for (int i = 0; i < kMaxLoadedMaps; ++i) {
        LoadedMaps[i] = nullptr;
        LoadedMinimaps[i] = nullptr;
        CachedMapLists[i] = nullptr;
    }
    LoadedMapCount = 0;
    CurrentMapIndex = 0;
}

void InstallWorldMapSeam() {
    WORLD_MAP_SEAM& seam = GetWorldMapSeam();
    // The seam returns nothing, so a failed write shows up in the error log alone.
    seam.writeMapFile = [](World& world, bool saved_game) { WriteWorldMap(world, saved_game); };
    seam.updateCounts = [](World& world) {
        if (world.map != nullptr) UpdateWorldCounts(*world.map, world);
    };
    seam.freeMap = [](World& world) {
        if (world.map == nullptr) return;
        // Has to come before the delete: destroying a WORLD_MAP frees its layer without telling
        // the cache, which would leave LoadedMaps and CachedMapLists pointing at freed memory. The
        // pointer is cleared last, so a second call returns at the null test.
        FreeWorldMap(*world.map);
        delete world.map;
        world.map = nullptr;
    };
}
