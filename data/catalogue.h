#pragma once
// The catalogue document of the game (CEditKLDoc): the campaigns and single maps found in the
// campaign files of the "Maps" sub-folders, their played states, the eight player slots of the
// map lobby, the current profile and the ten best results, which "menu.ctl" keeps.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/campaign_file.h"
#include "data/mission.h"
#include "data/player_profile.h"
#include "engine/base/byte_io.h"
#include "engine/text/magic_string.h"

constexpr int kCampaignMissionCapacity = 50;
constexpr int kPlayerSlotCount = 8;
constexpr int kBestResultCount = 10;
constexpr int kPlayerSlotNameBytes = 15;  // 14 characters and the NUL

enum PlayedState : int32_t { kNotPlayed = 0, kPlayed = 1, kWon = 2 };

// A single map, or one mission of a campaign.
struct MAP_ENTRY {
    CMagicString name;      // the node's name
    CMagicString fileName;  // the campaign file, in upper case
    CMagicString folder;    // the sub-folder of the maps folder
    int32_t unused = -1;
    AUTHOR_INFO author;
    CMagicString description;
    CMagicString tasks;
    int32_t rows = 0, columns = 0;  // of the mission's last world
    int32_t playedState = kNotPlayed;
    int32_t playerCount = 0;  // single maps: present, with start points or objects
    MISSION_PLAYER players[kMissionPlayerCount];
};
void InitMapEntry(MAP_ENTRY& entry);

struct CAMPAIGN_ENTRY {
    CMagicString name;
    CMagicString fileName;  // as found
    CMagicString folder;
    int32_t missionCount = 0;
    std::vector<MAP_ENTRY> missions;  // exactly missionCount once the scan is done
    AUTHOR_INFO author;
    CMagicString description;
    int32_t level = 0;
    int32_t raceSide = 1;  // 2 Karvon, 1 Rovivadi
    int32_t playedState = kNotPlayed;  // 0 none won, 1 some won, 2 all won
};
void InitCampaignEntry(CAMPAIGN_ENTRY& entry);
// The mission list cut to exactly the mission count.
void ShrinkCampaignEntry(CAMPAIGN_ENTRY& entry);

enum PlayerSlotState : int32_t {
    kSlotMapPlayer = 0,
    kSlotLocalPlayer = 1,
    kSlotOpen = 2,  // a place for a joining player
    kSlotAbsent = 4,
};

// One player of the lobby.
struct PLAYER_SLOT {
    char name[kPlayerSlotNameBytes] = {};  // NUL-terminated
    uint8_t ready = 0;
    int32_t colour = 0;
    int32_t raceChoice = 0;  // 0 random, 2 Karvon, 1 Rovivadi
    uint8_t hasStartPoints = 0;
    int32_t alliance = 0;
    uint8_t noAlliance = 0;
    uint8_t noObjects = 0;
    int32_t frontEndWord = 0;
    int32_t state = kSlotMapPlayer;
};
constexpr size_t kPlayerSlotBytes = 39;
// Keeps the first 14 bytes of a longer name; the name is always terminated.
void SetPlayerSlotName(PLAYER_SLOT& slot, std::string_view name);
void WritePlayerSlot(kl::ByteWriter& out, const PLAYER_SLOT& slot);
// A name without a NUL in its 15 bytes is cut to 14.
bool ReadPlayerSlot(kl::ByteReader& in, PLAYER_SLOT& slot);

// The chosen map as the lobby shows it and saved games keep it (section 3).
struct MAP_DESCRIPTION {
    String name, description, tasks;
    AUTHOR_INFO author;
    int32_t rows = 0, columns = 0;
    MISSION_PLAYER players[kMissionPlayerCount];
};
// The chosen campaign and mission (section 4 of saved games).
struct CAMPAIGN_DESCRIPTION {
    String campaignName, missionName, campaignDescription, missionDescription;
    AUTHOR_INFO author;
    String tasks;
};
// The saved forms: texts as Strings (a text too long for one is written empty), the author as six.
void WriteMapDescription(kl::ByteWriter& out, const MAP_DESCRIPTION& description);
bool ReadMapDescription(kl::ByteReader& in, MAP_DESCRIPTION& description);
void WriteCampaignDescription(kl::ByteWriter& out, const CAMPAIGN_DESCRIPTION& description);
bool ReadCampaignDescription(kl::ByteReader& in, CAMPAIGN_DESCRIPTION& description);

// What a lobby slot depends on besides the map: the session's local player and game mode.
struct LOBBY_SETTINGS {
    int32_t localPlayer = 0;
    int32_t gameMode = 1;
};

// Names compare byte by byte with bytes as signed 8-bit values, so the Cyrillic letters of
// code page 1251 (bytes 128 to 255) come before ASCII; the end of a name counts as a 0 byte.
bool CatalogueNameLess(std::string_view a, std::string_view b);

class CEditKLDoc {
public:
    CEditKLDoc();
    CEditKLDoc(const CEditKLDoc&) = delete;
    CEditKLDoc& operator=(const CEditKLDoc&) = delete;
    // Writes "menu.ctl" first when writeMenuCtlOnExit is set (the game sets it; the editor not).
    virtual ~CEditKLDoc();

    // Scans the platform's maps folder, making it when it is missing; nothing without a platform.
    void ScanCatalogue();
    // The two passes over the sub-folders of maps_folder and their "*.klc" files, both in name
    // order: the first counts the campaigns and maps, the second fills exactly that many.
    void ScanCatalogueIn(const char* maps_folder);
    // One campaign file's bytes; file_name names it in the entries (filling) and error lines.
    // The counting pass only counts; the filling pass fills at most the counted entries.
    void ReadCatalogueFile(kl::ByteReader& in, const CMagicString& file_name, bool filling);
    // Between the passes: entries for the counted numbers, the counts back to 0.
    void PrepareFillingPass();
    // After the filling pass: the lists cut to what was filled, each campaign's missions too.
    void FinishScan();

    // Fewest players first, then the smallest map, then by name.
    void SortMapCatalogue();
    // Lowest level first, then by name; each campaign keeps its missions.
    void SortCampaignCatalogue();
    // The played and won states from the profile's played missions.
    void RefreshPlayedStates();

    // With a map index inside the maps the map description takes the entry's texts, author, size
    // and players; outside, only its name empties. Then the slots are rebuilt.
    void SelectMap(int map, const LOBBY_SETTINGS& lobby);
    // The map description from an entry (a map's, or a campaign mission's), the slots unchanged.
    void DescribeMap(const MAP_ENTRY& entry);
    // With a map index inside the maps the profile's current map becomes the entry.
    void SetProfileMap(int map);
    // Without a map name every slot is absent; otherwise each slot from its map player.
    void RebuildPlayerSlots(const LOBBY_SETTINGS& lobby);
    // Slot `slot` from the map description's player of that row, into `out` or, without one, into
    // the slot itself. The local player's row takes the profile's name.
    void FillPlayerSlot(int slot, const LOBBY_SETTINGS& lobby, PLAYER_SLOT* out = nullptr);
    // The index of the map entry with exactly this name, -1 when none.
    int FindMap(std::string_view name) const;

    // True when the ready players of the lobby (states 0 and 1) form at least two teams; a slot
    // that is not ready makes it false.
    bool HasOpposingTeams() const;

    // The profile's name and the ten best results into the settings folder's "menu.ctl".
    bool WriteMenuCtl() const;
    // The same into the named file, through a temporary file and a rename.
    bool WriteMenuCtlFile(const char* name) const;
    static void WriteMenuCtlBytes(kl::ByteWriter& out, const CMagicString& player, const GAME_RESULT* results);
    // Reads the named "menu.ctl": the player's name (answered in player) and the ten results. A
    // missing file changes nothing; a damaged one keeps the results read whole, clears the rest
    // and writes an error line. True when the whole file was read.
    bool ReadMenuCtlFile(const char* name, CMagicString& player);
    bool ReadMenuCtlBytes(kl::ByteReader& in, CMagicString& player);

    int32_t campaignCount = 0;
    std::vector<CAMPAIGN_ENTRY> campaigns;
    int32_t mapCount = 0;
    std::vector<MAP_ENTRY> maps;
    GAME_RESULT bestResults[kBestResultCount];
    PLAYER_PROFILE profile;
    PLAYER_SLOT slots[kPlayerSlotCount];
    MAP_DESCRIPTION mapDescription;
    CAMPAIGN_DESCRIPTION campaignDescription;
    bool writeMenuCtlOnExit = false;

private:
    void ScanFolders(const char* maps_folder, bool filling);
    void ReadCatalogueNode(const CAMPAIGN_NODE_HEADER& header, CMW& record, bool filling);

    // The scan state, reset for every file.
    uint8_t insideCampaign_ = 0;
    int32_t campaignIndex_ = -1;  // the campaign whose missions follow; -1 none or dropped
    MAP_ENTRY* filling_ = nullptr;  // the entry the next worlds give their size to
    bool missionSeen_ = false;  // a mission came before (listed or dropped): worlds are no orphans
    CMagicString fileName_;
    CMagicString folderName_;  // the sub-folder being scanned
};

// The program's catalogue while it runs (the game's entry or the editor sets it); none in tools.
extern CEditKLDoc* CurrentDocument;
// The current catalogue's descriptions; without a catalogue, descriptions of their own.
MAP_DESCRIPTION& CurrentMapDescription();
CAMPAIGN_DESCRIPTION& CurrentCampaignDescription();
