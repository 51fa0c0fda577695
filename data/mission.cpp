/*
 * Stores and loads the campaign, mission and world records as plain sequences of fields, so a
 * writer and its reader must handle the same fields in the same order. A text that cannot be
 * stored is replaced by an empty one and writing goes on, whereas a failing read returns false and
 * leaves the record partly changed. Locations refer to worlds by name, so renaming or removing a
 * world also edits its mission's locations. A world counts itself in and out of its owner, which
 * must therefore outlive it. Player totals need Mission::Update first, then World::Update for the
 * worlds.
 */
#include "data/mission.h"

#include <string>

#include "engine/base/error_sink.h"

namespace {

// The empty text keeps the fields after it in their places, while the false result still tells the
// caller that a text was lost.
bool PutString(kl::ByteWriter& out, const String& s) {
    if (WriteString(out, s)) return true;
    WriteString(out, String());
    return false;
}

// Clamps a stored or public counter to the array behind it, so that loops stay in bounds: with
// capacity 200, -3 gives 0 and 250 gives 200.
int32_t Held(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

void ReportDropped(const Mission& mission, const char* what, int64_t stored, int capacity) {
    Report("Mission \"" + std::string(mission.name.view()) + "\" has " + std::to_string(stored) + " " + what +
           "; the " + std::to_string(stored - capacity) + " beyond " + std::to_string(capacity) + " are dropped");
}

// A count from a body: refused when negative or when the bytes left cannot hold it.
bool CountFits(kl::ByteReader& in, int32_t count, size_t min_bytes) {
    if (!in.ok()) return false;
    // The negative test comes first because the cast would turn -1 into a huge number. Multiplying
    // in 64 bits keeps the product from wrapping: 10 locations of at least 20 bytes need 200 bytes
    // left. This stops a bad count before any loop runs on it.
    if (count < 0 || static_cast<uint64_t>(count) * min_bytes > in.remaining()) {
        in.Fail();
        return false;
    }
    return true;
}

// The static list lives until the program ends, so a mission made without a type database can keep
// a pointer to it and types_ is never null.
const OBJECT_TYPE_LIST& EmptyTypes() {
    static const OBJECT_TYPE_LIST empty;
    return empty;
}

constexpr int32_t kDefaultColours[kMissionPlayerCount] = {0x904000, 0x006000, 0x9634B6, 0x08628F,
                                                          0x1818C1, 0x606000, 0x0FACE1, 0x808080};

struct COLOUR_REMAP {
    int32_t from, to;
};
// No replacement colour is itself an old colour, so remapping a colour twice gives the same result
// as remapping it once.
constexpr COLOUR_REMAP kOldColours[] = {
    {0x000060, 0x9634B6}, {0x006060, 0x1818C1}, {0x202020, 0x0FACE1}, {0x600000, 0x904000}, {0x600060, 0x08628F},
};

}  // namespace

// ---- author, players, locations ----

bool WriteAuthorInfo(kl::ByteWriter& out, const AUTHOR_INFO& a) {
    // In this and the other writers the write call stands left of &&, so a text that failed
    // earlier never keeps a later field from being written.
    bool whole = PutString(out, a.name);
    whole = PutString(out, a.country) && whole;
    whole = PutString(out, a.city) && whole;
    whole = PutString(out, a.phone) && whole;
    whole = PutString(out, a.mail) && whole;
    return PutString(out, a.webPage) && whole;
}

bool ReadAuthorInfo(kl::ByteReader& in, AUTHOR_INFO& a) {
    a.name.Read(in);
    a.country.Read(in);
    a.city.Read(in);
    a.phone.Read(in);
    a.mail.Read(in);
    a.webPage.Read(in);
    return in.ok();
}

void CopyAuthorInfo(AUTHOR_INFO& to, const AUTHOR_INFO& from) {
    to.name = from.name;
    to.country = from.country;
    to.city = from.city;
    to.phone = from.phone;
    to.mail = from.mail;
    to.webPage = from.webPage;
}

AUTHOR_INFO DuplicateAuthorInfo(const AUTHOR_INFO& from) { return from; }

// A slot outside 0 to 7 gets white instead of reading past the table.
int32_t DefaultPlayerColour(int slot) { return slot >= 0 && slot < kMissionPlayerCount ? kDefaultColours[slot] : 0xFFFFFF; }

void InitMissionPlayer(MISSION_PLAYER& p, int slot) {
    p.name = String(("Player" + std::to_string(slot + 1)).c_str());
    // Even slots get Karvon and odd slots Rovivadi.
    p.race = slot & 1;
    p.colour = DefaultPlayerColour(slot);
    p.alliance = 0;
    p.minerals = p.stones = p.wood = p.energy = 100;
    p.present = slot == 0 || slot == 1 ? 1 : 0;
}

int32_t RemapOldPlayerColour(int32_t colour) {
    for (const COLOUR_REMAP& r : kOldColours)
        if (r.from == colour) return r.to;
    return colour;
}

bool WriteMissionPlayer(kl::ByteWriter& out, const MISSION_PLAYER& p) {
    out.I32(p.firstInt);
    const bool whole = PutString(out, p.name);
    // The order of this list is the stored order; a change here needs the same change in
    // ReadMissionPlayer.
    for (int32_t v : {p.race, p.colour, p.alliance, p.minerals, p.stones, p.wood, p.energy, p.startPoints, p.objects,
                      p.present})
        out.I32(v);
    return whole;
}

bool ReadMissionPlayer(kl::ByteReader& in, MISSION_PLAYER& p) {
    p.firstInt = in.I32();
    p.name.Read(in);
    p.race = in.I32();
    // The colour is replaced while loading, so the next write stores the new colour.
    p.colour = RemapOldPlayerColour(in.I32());
    p.alliance = in.I32();
    p.minerals = in.I32();
    p.stones = in.I32();
    p.wood = in.I32();
    p.energy = in.I32();
    p.startPoints = in.I32();
    p.objects = in.I32();
    p.present = in.I32();
    return in.ok();
}

void CopyMissionPlayer(MISSION_PLAYER& to, const MISSION_PLAYER& from) { to = from; }
MISSION_PLAYER DuplicateMissionPlayer(const MISSION_PLAYER& from) { return from; }

void InitMissionLocation(MISSION_LOCATION& l) {
    l.name = String();
    l.worldName = String();
    l.x0 = l.y0 = l.x1 = l.y1 = 0;
    l.worldIndex = -1;
}

bool WriteMissionLocation(kl::ByteWriter& out, const MISSION_LOCATION& l) {
    bool whole = PutString(out, l.name);
    whole = PutString(out, l.worldName) && whole;
    out.I32(l.x0);
    out.I32(l.y0);
    out.I32(l.x1);
    out.I32(l.y1);
    return whole;
}

bool ReadMissionLocation(kl::ByteReader& in, MISSION_LOCATION& l) {
    l.name.Read(in);
    l.worldName.Read(in);
    l.x0 = in.I32();
    l.y0 = in.I32();
    l.x1 = in.I32();
    l.y1 = in.I32();
    // An index cached earlier belongs to the previous world name, so the next GetLocationWorld has
    // to search again.
    l.worldIndex = -1;
    return in.ok();
}

void CopyMissionLocation(MISSION_LOCATION& to, const MISSION_LOCATION& from) { to = from; }

// Both corners belong to a rectangle: one ending at x 10 overlaps one starting at 10, but not one
// starting at 11. Each rectangle needs its first corner no greater than its second.
bool RectsOverlap(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0, int32_t by0, int32_t bx1,
                  int32_t by1) {
    return !(ax0 > bx1 || ax1 < bx0 || ay0 > by1 || ay1 < by0);
}

int FindLocationIndex(std::string_view name) {
    if (name == "Everywhere") return 0;
    // "User3" gives 3; "User6" fails the digit test and "User12" the length test, so both give -1.
    if (name.size() == 5 && name.substr(0, 4) == "User" && name[4] >= '1' && name[4] <= '5') return name[4] - '0';
    return -1;
}

int32_t GetLocationWorld(MISSION_LOCATION& location) {
    // A cached index is returned without comparing the name again. A failed search is not cached,
    // so a later call can still find the world.
    if (location.worldIndex != -1) return location.worldIndex;
    const int32_t index = GetTriggerGame().FindWorldIndex(location.worldName);
    if (index >= 0) location.worldIndex = index;
    return index < 0 ? -1 : index;
}

// ---- campaign ----

bool Company::Write(kl::ByteWriter& out, bool saved_game) {
    (void)saved_game;
    out.I32(flags);
    bool whole = PutString(out, name);
    out.I32(race);
    whole = PutString(out, textA) && whole;
    out.I32(level);
    whole = PutString(out, textB) && whole;
    whole = PutString(out, textC) && whole;
    whole = PutString(out, description) && whole;
    return WriteAuthorInfo(out, author) && whole;
}

bool Company::Read(kl::ByteReader& in, bool saved_game) {
    (void)saved_game;
    flags = in.I32();
    name.Read(in);
    race = in.I32();
    textA.Read(in);
    level = in.I32();
    textB.Read(in);
    textC.Read(in);
    description.Read(in);
    return ReadAuthorInfo(in, author);
}

// ---- mission ----

Mission::Mission(const OBJECT_TYPE_LIST* types) : types_(types ? types : &EmptyTypes()) {
    // The trigger table is built from the race tables, so these have to be filled first.
    for (int i = 0; i < kRaceTableCount; ++i) RaceTable(i).Fill(*types_);
    BuildTriggerTable();
    Clear();
}

// Only the user-object entries are deleted; the entries before firstUserTrigger are not the
// mission's to delete through this table.
Mission::~Mission() { DeleteUserObjectTriggers(); }

void Mission::Clear() {
    flags = 0;
    for (int i = 0; i < kMissionPlayerCount; ++i) InitMissionPlayer(players[i], i);
    name = String();
    textD = textE = textF = String();
    objectBuffer.reset();
    // Only the counts go back to 0; the old locations and laws stay in their arrays until they are
    // overwritten. The trigger table and lastWorldNumber are not touched either.
    locationCount = 0;
    lawCount = 0;
    flagByte = 0;
    selectedLocation = -1;
    selectedLaw = -1;
}

// Write and Read walk the tables by this index, so the numbering fixes their order in the body.
// Any index outside 0 to 4 gives the last table.
EditLiveObject& Mission::RaceTable(int index) {
    switch (index) {
        case 0: return karvonBuildings;
        case 1: return karvonUnits;
        case 2: return karvonResearches;
        case 3: return rovivadiBuildings;
        case 4: return rovivadiUnits;
        default: return rovivadiResearches;
    }
}

// The cast is harmless because the other overload only selects a member and changes nothing.
const EditLiveObject& Mission::RaceTable(int index) const { return const_cast<Mission*>(this)->RaceTable(index); }

const OBJECT_TYPE_LIST& Mission::Types() const { return *types_; }

void Mission::DeleteUserObjectTriggers() {
    const int32_t first = Held(firstUserTrigger, kTriggerTableCapacity);
    const int32_t end = Held(triggerCount, kTriggerTableCapacity);
    for (int32_t i = first; i < end; ++i) {
        delete triggers[i];
        triggers[i] = nullptr;
    }
    // With first 40 and count 43, entries 40 to 42 are deleted and the count becomes 40. A count
    // already below first stays as it is.
    if (triggerCount > first) triggerCount = first;
}

// Has to run before the worlds update, since they add to these totals; run afterwards, it would
// wipe their sums.
void Mission::Update() {
    for (MISSION_PLAYER& p : players) p.startPoints = p.objects = 0;
}

bool Mission::Write(kl::ByteWriter& out, bool saved_game) {
    (void)saved_game;
    // Bit 0 tells Read that user-object triggers follow the world number. It is set on the mission
    // itself, not just in the output.
    flags |= 1;
    out.I32(flags);
    bool whole = PutString(out, name);
    for (const MISSION_PLAYER& p : players) whole = WriteMissionPlayer(out, p) && whole;
    whole = PutString(out, textD) && whole;
    whole = PutString(out, textE) && whole;
    whole = PutString(out, textF) && whole;
    const int32_t locations_used = Held(locationCount, kLocationCapacity);
    out.I32(locations_used);
    for (int32_t i = 0; i < locations_used; ++i) whole = WriteMissionLocation(out, locations[i]) && whole;
    whole = WriteAuthorInfo(out, author) && whole;
    out.U8(flagByte);
    whole = PutString(out, description) && whole;
    whole = PutString(out, tasks) && whole;
    const int32_t laws_used = Held(lawCount, kLawCapacity);
    out.I32(laws_used);
    for (int32_t i = 0; i < laws_used; ++i) {
        if (laws[i]) {
            whole = WriteLaw(out, *laws[i]) && whole;
        } else {
            // The count is already written, so an empty slot still has to produce one record or
            // the reader would lose its place.
            WriteLaw(out, LAW_RECORD());
        }
    }
    for (int i = 0; i < kRaceTableCount; ++i) WriteObjectTable(out, RaceTable(i), *types_);
    out.I32(lastWorldNumber);
    const int32_t first = Held(firstUserTrigger, kTriggerTableCapacity);
    const int32_t end = Held(triggerCount, kTriggerTableCapacity);
    // A first index beyond the count gives 0 here rather than a negative count, which Read would
    // refuse.
    out.I32(end > first ? end - first : 0);
    for (int32_t i = first; i < end; ++i) {
        if (triggers[i]) {
            whole = triggers[i]->Write(out) && whole;
        } else {
            // A default trigger fills the place of an empty entry, to match the count written
            // above.
            TriggerObjectUser().Write(out);
        }
    }
    return whole;
}

bool Mission::Read(kl::ByteReader& in, bool saved_game) {
    (void)saved_game;
    flags = in.I32();
    name.Read(in);
    for (MISSION_PLAYER& p : players) ReadMissionPlayer(in, p);
    textD.Read(in);
    textE.Read(in);
    textF.Read(in);

    const int32_t locations_stored = in.I32();
    if (!CountFits(in, locations_stored, kMinLocationBytes)) return false;
    locationCount = Held(locations_stored, kLocationCapacity);
    selectedLocation = -1;
    // Takes the locations beyond the capacity, whose bytes must still be consumed to reach the
    // author information. With 203 stored, 200 are kept and the last three are read into this one
    // and lost.
    MISSION_LOCATION spare_location;
    for (int32_t i = 0; i < locations_stored && in.ok(); ++i)
        ReadMissionLocation(in, i < kLocationCapacity ? locations[i] : spare_location);
    if (!in.ok()) return false;
    if (locations_stored > kLocationCapacity) ReportDropped(*this, "locations", locations_stored, kLocationCapacity);

    ReadAuthorInfo(in, author);
    flagByte = in.U8();
    description.Read(in);
    tasks.Read(in);

    const int32_t laws_stored = in.I32();
    if (!CountFits(in, laws_stored, kMinLawBytes)) return false;
    lawCount = 0;
    selectedLaw = -1;
    for (int32_t i = 0; i < laws_stored; ++i) {
        // Each law is read into its own record and enters the array only when complete. If a later
        // law fails, lawCount covers just the laws that were read whole; laws beyond the capacity
        // are read and then freed.
        auto law = std::make_unique<LAW_RECORD>();
        if (!ReadLaw(in, *law)) return false;
        if (i < kLawCapacity) {
            laws[i] = std::move(law);
            lawCount = i + 1;
        }
    }
    if (laws_stored > kLawCapacity) ReportDropped(*this, "laws", laws_stored, kLawCapacity);

    for (int i = 0; i < kRaceTableCount; ++i)
        if (!ReadObjectTable(in, RaceTable(i), *types_)) return false;
    lastWorldNumber = in.I32();
    if (!in.ok()) return false;
    // Without bit 0 the body ends here, and the user-object triggers already in the table stay.
    if ((flags & 1) == 0) return true;

    const int32_t stored = in.I32();
    if (!CountFits(in, stored, kMinUserObjectTriggerBytes)) return false;
    // The old triggers go only once the new count has been accepted; the new ones are then
    // appended at the end of the table.
    DeleteUserObjectTriggers();
    int32_t dropped = 0;
    for (int32_t i = 0; i < stored; ++i) {
        auto trigger = std::make_unique<TriggerObjectUser>();
        if (!trigger->Read(in)) return false;
        // A negative count would index before the start of the table.
        if (triggerCount < 0) triggerCount = 0;
        if (triggerCount >= kTriggerTableCapacity) {
            // The trigger has been read by now, so the input stays in step; the unique_ptr frees
            // it.
            ++dropped;
            continue;
        }
        // Ownership passes to the raw pointer in the table, and DeleteUserObjectTriggers deletes
        // it later.
        triggers[triggerCount++] = trigger.release();
    }
    if (dropped > 0)
        Report("Mission \"" + std::string(name.view()) + "\": trigger table is full; " + std::to_string(dropped) +
               " user-object triggers are dropped");
    return true;
}

int FindLocationByName(const Mission& mission, std::string_view name) {
    const int32_t used = Held(mission.locationCount, kLocationCapacity);
    for (int32_t i = 0; i < used; ++i)
        if (mission.locations[i].name.view() == name) return i;
    return -1;
}

// The name must not be a reference to a worldName inside the location array, because entries are
// overwritten during the loop.
void RemoveWorldLocations(Mission& mission, const String& world_name) {
    mission.locationCount = Held(mission.locationCount, kLocationCapacity);
    for (int32_t i = 0; i < mission.locationCount;) {
        if (mission.locations[i].worldName == world_name) {
            const int32_t last = mission.locationCount - 1;
            // The index stays put after a removal because the entry moved into the slot has not
            // been checked yet. For worlds W, X, W and the name W, slot 0 first receives the last
            // W, then X, and one location remains. The order of the locations is not kept.
            if (i != last) CopyMissionLocation(mission.locations[i], mission.locations[last]);
            InitMissionLocation(mission.locations[last]);
            --mission.locationCount;
        } else {
            ++i;
        }
    }
    mission.selectedLocation = -1;
}

void RenameWorldInLocations(Mission& mission, const String& old_name, const String& new_name) {
    // Only the name changes; a cached worldIndex stays. As with removal, old_name must not refer
    // to an entry of the array, or it would change in the middle of the loop.
    const int32_t used = Held(mission.locationCount, kLocationCapacity);
    for (int32_t i = 0; i < used; ++i)
        if (mission.locations[i].worldName == old_name) mission.locations[i].worldName = new_name;
}

// ---- world ----

namespace {
// Created on first use, so the hooks can be filled even during static initialisation. A hook may
// be empty, which is why every call in this file tests it first.
WORLD_MAP_SEAM& Seam() {
    static WORLD_MAP_SEAM seam;
    return seam;
}
}  // namespace

WORLD_MAP_SEAM& GetWorldMapSeam() { return Seam(); }
// Assigning a fresh value empties all the hooks at once, while references handed out earlier stay
// valid.
void ResetWorldMapSeam() { Seam() = WORLD_MAP_SEAM(); }

World::World(Mission* owner_mission) : owner(owner_mission) {
    if (owner) {
        // Raised before use, so a last number of 4 gives this world 5. The destructor lowers only
        // worldCount, so removing a world does not free its number for the next one.
        ++owner->lastWorldNumber;
        number = owner->lastWorldNumber;
        ++owner->worldCount;
    } else {
        number = 1;
    }
    Reset();
}

World::~World() {
    WORLD_MAP_SEAM& seam = Seam();
    if (seam.clearSelection) seam.clearSelection();
    if (owner) --owner->worldCount;
    // Locations and triggers are removed only for a world whose map is loaded; destroying one
    // without a map leaves them in the mission.
    if (map) {
        if (owner) {
            RemoveWorldLocations(*owner, name);
            RemoveWorldObjectTriggers(*owner, number);
        }
        if (seam.freeMap) seam.freeMap(*this);
        map = nullptr;
    }
}

void World::Reset() {
    flags = 0;
    // The map is freed while name, size and map id are still set, so the hook can read them. Reset
    // leaves owner and number alone.
    if (map && Seam().freeMap) Seam().freeMap(*this);
    map = nullptr;
    for (int i = 0; i < kMissionPlayerCount; ++i) startPoints[i] = objects[i] = 0;
    writeMapOnSave = writeMapIntoSavedGame = 0;
    mapId = 0;
    name = String();
    rows = columns = 0;
}

void RenameWorldFiles(World& world, const String& new_name) {
    world.name = new_name;
    world.writeMapOnSave = world.writeMapIntoSavedGame = 1;
}

void World::SetName(const CMagicString& text) {
    // A copy is needed because name changes before the locations are searched for the old one.
    const String old_name = name;
    const String new_name(text.view());
    // A map id of 0 means no map file exists yet, so there is nothing to write again under the new
    // name.
    if (mapId != 0)
        RenameWorldFiles(*this, new_name);
    else
        name = new_name;
    // Also for a map never written: its areas would otherwise lie on no map.
    if (owner) RenameWorldInLocations(*owner, old_name, name);
}

bool World::Write(kl::ByteWriter& out, bool saved_game) {
    out.I32(flags);
    const bool whole = PutString(out, name);
    out.I32(rows);
    out.I32(columns);
    out.I32(number);
    // A world without rows or columns has no map to write, so both marks are dropped before one is
    // chosen.
    if (rows == 0 || columns == 0) writeMapOnSave = writeMapIntoSavedGame = 0;
    // A reference to the mark of this mode, so that clearing it at the end leaves the other mode's
    // mark waiting for its own write.
    uint8_t& pending = saved_game ? writeMapIntoSavedGame : writeMapOnSave;
    if (pending && Seam().writeMapFile) Seam().writeMapFile(*this, saved_game);
    // Written after the hook has run, because the hook may have just given the world its map id.
    out.I32(mapId);
    for (int32_t v : startPoints) out.I32(v);
    for (int32_t v : objects) out.I32(v);
    pending = 0;
    return whole;
}

bool World::Read(kl::ByteReader& in, bool saved_game) {
    flags = in.I32();
    name.Read(in);
    rows = in.I32();
    columns = in.I32();
    number = in.I32();
    mapId = in.I32();
    for (int32_t& v : startPoints) v = in.I32();
    for (int32_t& v : objects) v = in.I32();
    // Reading a saved game marks the map for the next ordinary save only; reading an ordinary file
    // marks it for the next saved game only.
    writeMapOnSave = saved_game ? 1 : 0;
    writeMapIntoSavedGame = saved_game ? 0 : 1;
    return in.ok();
}

void World::Update() {
    // The recount comes before the sums so that they use fresh numbers; with no map loaded, the
    // counts read from the file are used. Calling this twice without Mission::Update in between
    // adds the world twice.
    if (map && Seam().updateCounts) Seam().updateCounts(*this);
    if (!owner) return;
    for (int i = 0; i < kMissionPlayerCount; ++i) {
        // Counts from a file may be anything: the sums wrap rather than overflow.
        MISSION_PLAYER& p = owner->players[i];
        p.startPoints = static_cast<int32_t>(static_cast<uint32_t>(p.startPoints) + static_cast<uint32_t>(startPoints[i]));
        p.objects = static_cast<int32_t>(static_cast<uint32_t>(p.objects) + static_cast<uint32_t>(objects[i]));
    }
}
