#pragma once
// The three node kinds of the content: a campaign (Company), a mission and a world (one map of
// a mission), with their file bodies, the players of a mission, the author information and the
// named locations. Bodies are little-endian, field by field, with no magic and no version.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "data/law.h"
#include "data/object_type.h"
#include "data/race_tables.h"
#include "data/trigger.h"
#include "engine/base/byte_io.h"
#include "engine/text/magic_string.h"
#include "engine/text/string.h"

constexpr int kMissionPlayerCount = 8;
constexpr int kLocationCapacity = 200;
constexpr int kLawCapacity = 100;
constexpr int kRaceTableCount = 6;

enum Race : int32_t { kRaceKarvon = 0, kRaceRovivadi = 1 };

struct AUTHOR_INFO {
    String name, country, city, phone, mail, webPage;
};
// The six texts in order. False when a text was too long (an empty one stands in its place).
bool WriteAuthorInfo(kl::ByteWriter& out, const AUTHOR_INFO& author);
bool ReadAuthorInfo(kl::ByteReader& in, AUTHOR_INFO& author);
void CopyAuthorInfo(AUTHOR_INFO& to, const AUTHOR_INFO& from);
AUTHOR_INFO DuplicateAuthorInfo(const AUTHOR_INFO& from);

struct MISSION_PLAYER {
    int32_t firstInt = 0;  // carried unchanged
    String name;
    int32_t race = kRaceKarvon;
    int32_t colour = 0xFFFFFF;  // 0x00BBGGRR
    int32_t alliance = 0;  // 0 none, the same number allies, 9 allied with everybody
    int32_t minerals = 0, stones = 0, wood = 0, energy = 0;
    int32_t startPoints = 0;  // placed for this player on the mission's maps
    int32_t objects = 0;
    int32_t present = 0;
};
// The defaults of slot 0 to 7 of a new mission; first int, start points and objects stay.
void InitMissionPlayer(MISSION_PLAYER& player, int slot);
int32_t DefaultPlayerColour(int slot);
// The current colour for one of the five colours of the older palette; others unchanged.
int32_t RemapOldPlayerColour(int32_t colour);
bool WriteMissionPlayer(kl::ByteWriter& out, const MISSION_PLAYER& player);
// Reads the player form and replaces an old palette colour.
bool ReadMissionPlayer(kl::ByteReader& in, MISSION_PLAYER& player);
void CopyMissionPlayer(MISSION_PLAYER& to, const MISSION_PLAYER& from);
MISSION_PLAYER DuplicateMissionPlayer(const MISSION_PLAYER& from);

// A named rectangle (map pixels, both corners included) on one world of a mission.
struct MISSION_LOCATION {
    String name;
    String worldName;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t worldIndex = -1;  // in the running mission's world list; not stored
};
void InitMissionLocation(MISSION_LOCATION& location);
bool WriteMissionLocation(kl::ByteWriter& out, const MISSION_LOCATION& location);
// The cached world index goes back to -1.
bool ReadMissionLocation(kl::ByteReader& in, MISSION_LOCATION& location);
void CopyMissionLocation(MISSION_LOCATION& to, const MISSION_LOCATION& from);
constexpr size_t kMinLocationBytes = 2 + 2 + 16;

// Inclusive rectangles.
bool RectsOverlap(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0, int32_t by0, int32_t bx1,
                  int32_t by1);
// 0 for "Everywhere", 1 to 5 for "User1" to "User5", else -1 (exact bytes).
int FindLocationIndex(std::string_view name);
// The cached world index, else the running mission's first world of the location's world
// name (cached); -1 (not cached) when there is none.
int32_t GetLocationWorld(MISSION_LOCATION& location);

// The base of the three node kinds.
class CMW {
public:
    int32_t flags = 0;
    String name;

    CMW() = default;
    CMW(const CMW&) = delete;
    CMW& operator=(const CMW&) = delete;
    virtual ~CMW() = default;

    virtual void SetName(const CMagicString& text) { name = text; }
    // The node's body. Read answers false when the input fails (short or bad body); Write
    // answers false when a text was too long to store (the body stays well formed).
    virtual bool Read(kl::ByteReader& in, bool saved_game) {
        (void)saved_game;
        return in.ok();
    }
    virtual bool Write(kl::ByteWriter& out, bool saved_game) {
        (void)out, (void)saved_game;
        return true;
    }
    virtual void Update() {}
    virtual void Unused() {}
};

// A campaign.
class Company : public CMW {
public:
    int32_t race = kRaceRovivadi;
    String textA;  // texts A, B and C are carried unchanged
    int32_t level = 0;  // 0 easy to 3 very hard
    String textB, textC;
    String description;
    AUTHOR_INFO author;

    bool Read(kl::ByteReader& in, bool saved_game) override;
    bool Write(kl::ByteWriter& out, bool saved_game) override;
};

class World;

class Mission : public CMW {
public:
    // The race tables are filled from the type database (none: empty tables), then the
    // trigger table is built and the mission cleared. The database must outlive the mission.
    explicit Mission(const OBJECT_TYPE_LIST* types = nullptr);
    ~Mission() override;

    // Flags, players, name, texts D to F, locations and laws back to a new mission's; the
    // author, description, tasks and race tables stay.
    void Clear();
    bool Read(kl::ByteReader& in, bool saved_game) override;
    bool Write(kl::ByteWriter& out, bool saved_game) override;
    // The players' start points and objects to 0 (each world then adds its own).
    void Update() override;

    // The per-type triggers from the race tables, then the table (see trigger.h).
    void BuildTriggerTable();

    // The race tables in the record's order: Karvon buildings, units, researches, then Rovivadi.
    EditLiveObject& RaceTable(int index);
    const EditLiveObject& RaceTable(int index) const;
    const OBJECT_TYPE_LIST& Types() const;

    // Deletes the user-object triggers (table entries from the first user-object index).
    void DeleteUserObjectTriggers();

    int32_t worldCount = 0;  // worlds now attached; not stored
    int32_t lastWorldNumber = 0;
    MISSION_PLAYER players[kMissionPlayerCount];
    std::unique_ptr<uint8_t[]> objectBuffer;  // the editor's; none in the game
    String textD, textE, textF;  // carried unchanged
    uint8_t flagByte = 0;
    int32_t locationCount = 0;
    int32_t selectedLocation = -1;  // the editor's; not stored
    MISSION_LOCATION locations[kLocationCapacity];
    int32_t lawCount = 0;
    int32_t selectedLaw = -1;  // the editor's; not stored
    std::unique_ptr<LAW_RECORD> laws[kLawCapacity];

    Karvon_Builders karvonBuildings;
    Karvon_Units karvonUnits;
    Karvon_Researches karvonResearches;
    Rovivadi_Builders rovivadiBuildings;
    Rovivadi_Units rovivadiUnits;
    Rovivadi_Researches rovivadiResearches;

    // The per-type triggers, in this order (unlike the tables).
    TRIGGER_ARRAY<TriggerResearch> karvonResearchTriggers;
    TRIGGER_ARRAY<TriggerObject> karvonUnitTriggers;
    TRIGGER_ARRAY<TriggerObject> karvonBuildingTriggers;
    TRIGGER_ARRAY<TriggerResearch> rovivadiResearchTriggers;
    TRIGGER_ARRAY<TriggerObject> rovivadiUnitTriggers;
    TRIGGER_ARRAY<TriggerObject> rovivadiBuildingTriggers;

    int32_t triggerCount = 0;
    int32_t firstUserTrigger = 0;
    // Entries from firstUserTrigger to triggerCount are user-object triggers the mission owns.
    Trigger* triggers[kTriggerTableCapacity] = {};

    AUTHOR_INFO author;
    String description;
    String tasks;

private:
    const OBJECT_TYPE_LIST* types_;
};

// Every location on the world of the old name is on the world of the new name.
void RenameWorldInLocations(Mission& mission, const String& old_name, const String& new_name);
// The world takes the new name; both map-file marks are set, so that the map file is written
// under the new name by the next write of each kind (whoever writes it moves it: the old file
// stays until then, because the campaign file on disk still names it).
void RenameWorldFiles(World& world, const String& new_name);

// The first location bearing exactly the name, -1 when none.
int FindLocationByName(const Mission& mission, std::string_view name);
// Removes every location of the world; the last takes each one's place. Selection -1.
void RemoveWorldLocations(Mission& mission, const String& world_name);

struct WORLD_MAP;  // the world's map file, loaded by the world-file code

// What a world asks of the world-file code, which sits above the mission records. Each
// does nothing until that code fills it.
struct WORLD_MAP_SEAM {
    // Writes the world's map file for the mode (it may give the world its map id).
    std::function<void(World& world, bool saved_game)> writeMapFile;
    // Rebuilds the placed-object list from the live objects and recounts the world's start
    // points and objects.
    std::function<void(World& world)> updateCounts;
    // Frees the loaded map; the world's map becomes none.
    std::function<void(World& world)> freeMap;
    // Clears the local player's selection.
    std::function<void()> clearSelection;
};
WORLD_MAP_SEAM& GetWorldMapSeam();
void ResetWorldMapSeam();

class World : public CMW {
public:
    // With an owner: takes the owner's next world number and counts itself in; else number 1.
    explicit World(Mission* owner = nullptr);
    ~World() override;

    void Reset();
    // The editor's renaming: the mission's areas on this world follow the name
    // (RenameWorldInLocations), and a map written before is written again under the new name
    // by the next write of either kind (RenameWorldFiles).
    void SetName(const CMagicString& text) override;
    // After reading, the map is written once by the next write of the other kind.
    bool Read(kl::ByteReader& in, bool saved_game) override;
    bool Write(kl::ByteWriter& out, bool saved_game) override;
    // Recounts a loaded map, then adds the counts to the owner's players.
    void Update() override;

    Mission* owner = nullptr;
    int32_t number = 1;
    WORLD_MAP* map = nullptr;  // owned; freed through the seam
    int32_t mapId = 0;  // 0 = none yet
    int32_t rows = 0, columns = 0;
    int32_t startPoints[kMissionPlayerCount] = {};
    int32_t objects[kMissionPlayerCount] = {};
    uint8_t writeMapOnSave = 0;
    uint8_t writeMapIntoSavedGame = 0;
};
