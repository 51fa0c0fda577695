/*
 * Builds the catalogue of campaigns and single maps from the campaign files under the maps folder,
 * and prepares the lobby and the best results around it. A scan runs twice over the same files:
 * the first pass only counts, the second fills entries sized from those counts, with the counters
 * serving again as write positions. While a file is walked, a few members remember the current
 * campaign, mission and entry, since nodes arrive one by one. A chosen map is copied into the map
 * description, and the player slots are derived from that copy, so it has to be filled before they
 * are rebuilt.
 */
#include "data/catalogue.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "data/short_string.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"
#include "engine/platform/platform.h"

namespace {

// Called only in the filling pass, so that a fault met by both passes gives one line. Unlike the
// walk's own report, it writes the line even when the file name is empty.
void Report(const CMagicString& file, const std::string& what) {
    const std::string line = "Campaign file \"" + std::string(file.view()) + "\": " + what;
    kl::ReportErrorLine(line.c_str());
}

std::string Quoted(const String& s) { return "\"" + std::string(s.view()) + "\""; }

// Latin letters and the Russian letters of code page 1251.
CMagicString UpperCase(const CMagicString& text) {
    std::string out(text.view());
    for (char& c : out) {
        // Compared as an unsigned byte, because a plain char may be signed and the Russian letters
        // would then be negative. 0xE0 to 0xFF move down by 32, so 0xE0 becomes 0xC0.
        const auto b = static_cast<uint8_t>(c);
        if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
        else if (b >= 0xE0) c = static_cast<char>(b - 32);
        else if (b == 0xB8) c = static_cast<char>(0xA8);  // yo
    }
    return CMagicString(std::string_view(out));
}

// Shared by single maps and campaign missions. The name is the node's label, not the name in the
// mission record. Rows and columns are not known yet; they come with the world node that follows.
void TakeMission(MAP_ENTRY& entry, const Mission& mission, const CAMPAIGN_NODE_HEADER& header,
                 const CMagicString& file_name, const CMagicString& folder) {
    CopyAuthorInfo(entry.author, mission.author);
    entry.description = CMagicString(mission.description.view());
    entry.fileName = UpperCase(file_name);
    entry.folder = folder;
    entry.name = CMagicString(header.label.view());
    entry.tasks = CMagicString(mission.tasks.view());
    for (int i = 0; i < kMissionPlayerCount; ++i) CopyMissionPlayer(entry.players[i], mission.players[i]);
}

// The sum is taken in 64 bits so that two large counts cannot overflow. A player present with
// neither start points nor objects is not counted.
int32_t CountTakingPart(const Mission& mission) {
    int32_t count = 0;
    for (const MISSION_PLAYER& p : mission.players)
        if (p.present && int64_t(p.startPoints) + int64_t(p.objects) > 0) ++count;
    return count;
}

// The selection sort of the catalogue: the minimum of the entries from i on, starting with
// entry i itself, changes places with entry i. Keys are 64-bit, so no count or size overflows.
template <typename Entry, typename Key>
void SelectionSort(std::vector<Entry>& entries, int32_t count, Key key) {
    // The smaller of the counter and the real size, so a counter that is out of step with the list
    // cannot lead past its end.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(entries.size()));
    for (int32_t i = 0; i < n; ++i) {
        int32_t best = i;
        int64_t best_key = key(entries[i]);
        for (int32_t j = i + 1; j < n; ++j) {
            const int64_t k = key(entries[j]);
            // Equal keys fall back to the name, which keeps the order of maps with the same
            // players and size independent of the order in which they were found.
            if (k < best_key || (k == best_key && CatalogueNameLess(entries[j].name.view(), entries[best].name.view()))) {
                best = j;
                best_key = k;
            }
        }
        if (best != i) std::swap(entries[i], entries[best]);
    }
}

int32_t PlayedStateOf(const PLAYER_PROFILE& profile, const CMagicString& campaign, const MAP_ENTRY& entry,
                      const CMagicString& file) {
    const PLAYED_MISSION* played = profile.FindPlayedMission(campaign, entry.name, file);
    if (!played) return kNotPlayed;
    return played->won ? kWon : kPlayed;
}

// A text too long to store becomes an empty one, so the fields after it keep their places. The
// loss is not passed on to the caller.
void PutString(kl::ByteWriter& out, const String& s) {
    if (!WriteString(out, s)) WriteString(out, String());
}

bool TakesPart(const MISSION_PLAYER& player) { return player.present && (player.startPoints > 0 || player.objects > 0); }

// Outside a catalogue (tools, tests) the descriptions are these.
MAP_DESCRIPTION own_map_description;
CAMPAIGN_DESCRIPTION own_campaign_description;

}  // namespace

// Null means that no document is in charge, and the two functions below then give the descriptions
// of this file. A reference taken from them stays with the old object when this pointer changes.
CEditKLDoc* CurrentDocument = nullptr;

MAP_DESCRIPTION& CurrentMapDescription() {
    return CurrentDocument ? CurrentDocument->mapDescription : own_map_description;
}
CAMPAIGN_DESCRIPTION& CurrentCampaignDescription() {
    return CurrentDocument ? CurrentDocument->campaignDescription : own_campaign_description;
}

void WriteMapDescription(kl::ByteWriter& out, const MAP_DESCRIPTION& d) {
    PutString(out, d.name);
    PutString(out, d.description);
    PutString(out, d.tasks);
    WriteAuthorInfo(out, d.author);
    out.I32(d.rows);
    out.I32(d.columns);
    for (const MISSION_PLAYER& p : d.players) WriteMissionPlayer(out, p);
}

// Must take the fields in the order WriteMapDescription puts them, as nothing in the data names
// them. On false the description is already partly overwritten.
bool ReadMapDescription(kl::ByteReader& in, MAP_DESCRIPTION& d) {
    d.name.Read(in);
    d.description.Read(in);
    d.tasks.Read(in);
    ReadAuthorInfo(in, d.author);
    d.rows = in.I32();
    d.columns = in.I32();
    for (MISSION_PLAYER& p : d.players) ReadMissionPlayer(in, p);
    return in.ok();
}

void WriteCampaignDescription(kl::ByteWriter& out, const CAMPAIGN_DESCRIPTION& d) {
    PutString(out, d.campaignName);
    PutString(out, d.missionName);
    PutString(out, d.campaignDescription);
    PutString(out, d.missionDescription);
    WriteAuthorInfo(out, d.author);
    PutString(out, d.tasks);
}

// Both names come before both descriptions, the same order as in WriteCampaignDescription; a swap
// in one of the two would exchange texts without any read failing.
bool ReadCampaignDescription(kl::ByteReader& in, CAMPAIGN_DESCRIPTION& d) {
    d.campaignName.Read(in);
    d.missionName.Read(in);
    d.campaignDescription.Read(in);
    d.missionDescription.Read(in);
    ReadAuthorInfo(in, d.author);
    d.tasks.Read(in);
    return in.ok();
}

void InitMapEntry(MAP_ENTRY& entry) { entry = MAP_ENTRY(); }

void InitCampaignEntry(CAMPAIGN_ENTRY& entry) {
    entry = CAMPAIGN_ENTRY();
    // Room for every mission up front: the scan keeps a pointer to the one being filled.
    entry.missions.reserve(kCampaignMissionCapacity);
}

// Brings count and list into agreement, then asks for the reserved room back: a count of 5 over 3
// stored missions becomes 3. Pointers into the missions may be invalid afterwards.
void ShrinkCampaignEntry(CAMPAIGN_ENTRY& entry) {
    entry.missionCount = std::clamp<int32_t>(entry.missionCount, 0, static_cast<int32_t>(entry.missions.size()));
    entry.missions.resize(static_cast<size_t>(entry.missionCount));
    entry.missions.shrink_to_fit();
}

void SetPlayerSlotName(PLAYER_SLOT& slot, std::string_view name) {
    // Cleared first because WritePlayerSlot stores the whole array: the end of a longer earlier
    // name would otherwise go out with it. Copying one byte less than the size keeps a closing
    // zero.
    std::memset(slot.name, 0, sizeof slot.name);
    const size_t n = std::min(name.size(), sizeof slot.name - 1);
    std::memcpy(slot.name, name.data(), n);
}

void WritePlayerSlot(kl::ByteWriter& out, const PLAYER_SLOT& slot) {
    out.Bytes(slot.name, sizeof slot.name);
    out.U8(slot.ready);
    out.I32(slot.colour);
    out.I32(slot.raceChoice);
    out.U8(slot.hasStartPoints);
    out.I32(slot.alliance);
    out.U8(slot.noAlliance);
    out.U8(slot.noObjects);
    out.I32(slot.frontEndWord);
    out.I32(slot.state);
}

bool ReadPlayerSlot(kl::ByteReader& in, PLAYER_SLOT& slot) {
    in.Bytes(slot.name, sizeof slot.name);
    // The bytes may fill the array without a zero, so the last one is forced; a name of full
    // length loses its last character.
    slot.name[sizeof slot.name - 1] = 0;
    slot.ready = in.U8();
    slot.colour = in.I32();
    slot.raceChoice = in.I32();
    slot.hasStartPoints = in.U8();
    slot.alliance = in.I32();
    slot.noAlliance = in.U8();
    slot.noObjects = in.U8();
    slot.frontEndWord = in.I32();
    slot.state = in.I32();
    return in.ok();
}

// Bytes compare as signed, so the Russian letters of code page 1251 sort before Latin ones: 0xC0
// counts as -64, 'A' as 65. A name that has ended counts as 0, which puts "Ab" before "Abc". Equal
// names give false, as a strict order needs.
bool CatalogueNameLess(std::string_view a, std::string_view b) {
    for (size_t i = 0;; ++i) {
        const int ca = i < a.size() ? static_cast<int8_t>(a[i]) : 0;
        const int cb = i < b.size() ? static_cast<int8_t>(b[i]) : 0;
        if (ca != cb) return ca < cb;
        if (ca == 0) return false;
    }
}

CEditKLDoc::CEditKLDoc() {
    for (PLAYER_SLOT& s : slots) s.colour = 0xFFFFFF;
}

// The best results are saved here only when the flag is set, and the platform must still exist by
// then, or WriteMenuCtl gives up without writing.
CEditKLDoc::~CEditKLDoc() {
    if (writeMenuCtlOnExit) WriteMenuCtl();
}

void CEditKLDoc::ScanCatalogue() {
    if (!CurrentPlatform) return;
    const char* maps = CurrentPlatform->GetMapsFolder();
    // Entering the folder serves as the test that it exists; when that fails, it is created. The
    // current folder is then set to the program folder, whichever way the test went.
    if (!CurrentPlatform->SetCurrentFolder(maps)) CreateFolderPath(maps);
    CurrentPlatform->SetCurrentFolder(CurrentPlatform->GetProgramFolder());
    ScanCatalogueIn(maps);
}

// The order matters: the counts of the first pass size the lists, and FinishScan cuts them to what
// the second really filled. A file with a campaign of two missions counts as one campaign and no
// map.
void CEditKLDoc::ScanCatalogueIn(const char* maps_folder) {
    campaignCount = mapCount = 0;
    campaigns.clear();
    maps.clear();
    ScanFolders(maps_folder, false);
    PrepareFillingPass();
    ScanFolders(maps_folder, true);
    FinishScan();
}

void CEditKLDoc::PrepareFillingPass() {
    campaigns.assign(static_cast<size_t>(std::max(campaignCount, 0)), CAMPAIGN_ENTRY());
    // Reserved on each entry in place, since a copied vector need not keep the reserved capacity
    // of its source.
    for (CAMPAIGN_ENTRY& c : campaigns) InitCampaignEntry(c);
    maps.assign(static_cast<size_t>(std::max(mapCount, 0)), MAP_ENTRY());
    // From here on the counters are the next free positions, not totals.
    campaignCount = mapCount = 0;
}

void CEditKLDoc::FinishScan() {
    // Files that went away between the passes leave fewer entries than were counted.
    campaigns.resize(static_cast<size_t>(campaignCount));
    maps.resize(static_cast<size_t>(mapCount));
    for (CAMPAIGN_ENTRY& c : campaigns) ShrinkCampaignEntry(c);
    folderName_ = CMagicString();
}

void CEditKLDoc::ScanFolders(const char* maps_folder, bool filling) {
    // Both listings come in name order, so the passes meet the files in the same order.
    for (const std::string& folder : kl::ListOsFolder(OsPathOfName(maps_folder), true)) {
        const std::string folder_path = NameInFolder(maps_folder, folder.c_str());
        folderName_ = CMagicString(std::string_view(folder));
        for (const std::string& file : ListNamedFiles(folder_path.c_str(), "klc")) {
            std::vector<uint8_t> bytes;
            const CMagicString file_name{std::string_view(file)};
            if (!ReadNamedFile(NameInFolder(folder_path.c_str(), file.c_str()).c_str(), bytes)) {
                if (filling) Report(file_name, "cannot be read");
                continue;
            }
            kl::ByteReader in(bytes.data(), bytes.size());
            ReadCatalogueFile(in, file_name, filling);
        }
    }
}

void CEditKLDoc::ReadCatalogueFile(kl::ByteReader& in, const CMagicString& file_name, bool filling) {
    // Cleared for each file, so a world or mission at its start cannot attach itself to the last
    // mission or campaign of the file before.
    insideCampaign_ = 0;
    campaignIndex_ = -1;
    filling_ = nullptr;
    missionSeen_ = false;
    fileName_ = file_name;
    CAMPAIGN_WALK walk;
    // The walk writes no error lines without a file name, so a damaged file is silent while
    // counting and reported while filling. Nodes read before the damage stay in the catalogue.
    if (filling) walk.fileName = String(file_name);
    walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>&) {
        ReadCatalogueNode(node.header, node.record, filling);
        return true;
    };
    WalkCampaignFile(in, walk);
    filling_ = nullptr;
}

void CEditKLDoc::ReadCatalogueNode(const CAMPAIGN_NODE_HEADER& header, CMW& record, bool filling) {
    if (header.topLevel) insideCampaign_ = 0;
    switch (header.kind) {
        case kCampaignNodeCampaign: {
            insideCampaign_ = 1;
            filling_ = nullptr;
            missionSeen_ = false;
            // Stays at -1 when the campaign gets no entry, and its missions are then dropped
            // further down instead of landing in the campaign before.
            campaignIndex_ = -1;
            if (!filling) {
                ++campaignCount;
                return;
            }
            if (campaignCount >= static_cast<int32_t>(campaigns.size())) {
                Report(fileName_, "campaign " + Quoted(header.label) + " was not there when the campaigns were counted");
                return;
            }
            // The cast holds because the walk is given no maker of its own, so the record's type
            // follows from the node's kind.
            const auto& company = static_cast<const Company&>(record);
            CAMPAIGN_ENTRY& entry = campaigns[static_cast<size_t>(campaignCount)];
            CopyAuthorInfo(entry.author, company.author);
            entry.description = CMagicString(company.description.view());
            entry.level = company.level;
            // Kept as listed, while TakeMission stores the name in upper case; RefreshPlayedStates
            // looks campaign missions up under this spelling.
            entry.fileName = fileName_;
            entry.folder = folderName_;
            entry.name = CMagicString(header.label.view());
            entry.raceSide = company.race == kRaceKarvon ? 2 : 1;
            entry.missionCount = 0;
            entry.missions.clear();
            campaignIndex_ = campaignCount++;
            return;
        }
        case kCampaignNodeMission: {
            const auto& mission = static_cast<const Mission&>(record);
            missionSeen_ = true;
            // Forgotten before any early return, so the worlds of a skipped mission cannot
            // overwrite the size of the previous one.
            filling_ = nullptr;
            if (!insideCampaign_ && !header.topLevel) {
                if (filling) Report(fileName_, "mission " + Quoted(header.label) + " belongs to no campaign; it is skipped");
                return;
            }
            if (!insideCampaign_) {
                if (!filling) {
                    ++mapCount;
                    return;
                }
                if (mapCount >= static_cast<int32_t>(maps.size())) {
                    Report(fileName_, "map " + Quoted(header.label) + " was not there when the maps were counted");
                    return;
                }
                MAP_ENTRY& entry = maps[static_cast<size_t>(mapCount++)];
                TakeMission(entry, mission, header, fileName_, folderName_);
                entry.playerCount = CountTakingPart(mission);
                filling_ = &entry;
                return;
            }
            if (!filling || campaignIndex_ < 0) return;
            CAMPAIGN_ENTRY& campaign = campaigns[static_cast<size_t>(campaignIndex_)];
            // The limit is the capacity reserved for the list, so adding a mission never moves the
            // entries.
            if (campaign.missionCount >= kCampaignMissionCapacity) {
                Report(fileName_, "campaign \"" + std::string(campaign.name.view()) + "\" has more than " +
                                      std::to_string(kCampaignMissionCapacity) + " missions; mission " +
                                      Quoted(header.label) + " is dropped");
                return;
            }
            MAP_ENTRY& entry = campaign.missions.emplace_back();
            TakeMission(entry, mission, header, fileName_, folderName_);
            ++campaign.missionCount;
            filling_ = &entry;
            return;
        }
        case kCampaignNodeWorld: {
            if (!missionSeen_) {
                if (filling) Report(fileName_, "world " + Quoted(header.label) + " belongs to no mission; it is skipped");
                return;
            }
            if (!filling_) return;
            const auto& world = static_cast<const World&>(record);
            // With several worlds in one mission, the size of the last one remains.
            filling_->rows = world.rows;
            filling_->columns = world.columns;
            return;
        }
        default: return;
    }
}

void CEditKLDoc::SortMapCatalogue() {
    // Player count goes first and area second, as long as the area stays below ten million: 2
    // players on 100 x 100 give 20,010,000, 3 players on 50 x 50 give 30,002,500.
    SelectionSort(maps, mapCount, [](const MAP_ENTRY& e) {
        return int64_t(e.playerCount) * 10'000'000 + int64_t(e.rows) * int64_t(e.columns);
    });
}

void CEditKLDoc::SortCampaignCatalogue() {
    SelectionSort(campaigns, campaignCount, [](const CAMPAIGN_ENTRY& e) { return int64_t(e.level); });
}

// Relies on missionCount matching the list, as FinishScan leaves it. With 2 of 5 missions won a
// campaign is kPlayed, with all 5 it is kWon. Single maps are looked up with an empty campaign
// name.
void CEditKLDoc::RefreshPlayedStates() {
    for (CAMPAIGN_ENTRY& c : campaigns) {
        int32_t won = 0;
        for (MAP_ENTRY& m : c.missions) {
            m.playedState = PlayedStateOf(profile, c.name, m, c.fileName);
            if (m.playedState == kWon) ++won;
        }
        c.playedState = won == c.missionCount ? kWon : (won > 0 ? kPlayed : kNotPlayed);
    }
    for (MAP_ENTRY& m : maps) m.playedState = PlayedStateOf(profile, CMagicString(), m, m.fileName);
}

// Gives the first map whose name matches byte for byte, or -1. The index holds only until the next
// sort or scan.
int CEditKLDoc::FindMap(std::string_view name) const {
    const int count = std::min<int>(mapCount, static_cast<int>(maps.size()));
    for (int i = 0; i < count; ++i)
        if (maps[static_cast<size_t>(i)].name.view() == name) return i;
    return -1;
}

void CEditKLDoc::DescribeMap(const MAP_ENTRY& entry) {
    mapDescription.name = String(entry.name.view());
    mapDescription.description = String(entry.description.view());
    mapDescription.tasks = String(entry.tasks.view());
    CopyAuthorInfo(mapDescription.author, entry.author);
    mapDescription.rows = entry.rows;
    mapDescription.columns = entry.columns;
    for (int i = 0; i < kMissionPlayerCount; ++i) CopyMissionPlayer(mapDescription.players[i], entry.players[i]);
}

void CEditKLDoc::SelectMap(int map, const LOBBY_SETTINGS& lobby) {
    if (map >= 0 && map < mapCount && map < static_cast<int>(maps.size())) {
        DescribeMap(maps[static_cast<size_t>(map)]);
    } else {
        // An empty name is the sign for no map, which RebuildPlayerSlots reads next; the other
        // fields keep the values of the map before.
        mapDescription.name = String();
    }
    RebuildPlayerSlots(lobby);
}

void CEditKLDoc::SetProfileMap(int map) {
    if (map < 0 || map >= mapCount || map >= static_cast<int>(maps.size())) return;
    const MAP_ENTRY& entry = maps[static_cast<size_t>(map)];
    profile.settings.mapName = entry.name;
    profile.settings.mapFile = entry.fileName;
    profile.settings.mapFolder = entry.folder;
}

void CEditKLDoc::RebuildPlayerSlots(const LOBBY_SETTINGS& lobby) {
    if (mapDescription.name.IsEmpty()) {
        for (PLAYER_SLOT& slot : slots) slot.state = kSlotAbsent;
        return;
    }
    for (int i = 0; i < kPlayerSlotCount; ++i) FillPlayerSlot(i, lobby);
}

// Derives one slot from the map description. With `out` the slot goes there and `slots` stays
// untouched, and a place without objects is then filled by the map's player instead of being left
// open.
void CEditKLDoc::FillPlayerSlot(int i, const LOBBY_SETTINGS& lobby, PLAYER_SLOT* out) {
    if (i < 0 || i >= kPlayerSlotCount) return;
    PLAYER_SLOT& slot = out ? *out : slots[i];
    const MISSION_PLAYER& player = mapDescription.players[i];
    slot.ready = 0;
    if (!TakesPart(player)) {
        // Only the state is meaningful from here on; the remaining fields keep old values.
        slot.state = kSlotAbsent;
        return;
    }
    slot.alliance = player.alliance;
    slot.noAlliance = player.alliance == 0;
    // Start points let the player choose the race; fixed objects fix it.
    slot.hasStartPoints = player.startPoints > 0;
    // 0 leaves the race open, 2 stands for kRaceKarvon and 1 for any other race, the same split as
    // a campaign's raceSide.
    slot.raceChoice = slot.hasStartPoints ? 0 : player.race == kRaceKarvon ? 2 : 1;
    slot.noObjects = player.objects <= 0;
    slot.colour = player.colour;
    if (i == lobby.localPlayer) {
        // Only the local player in slot 0 is ready at once; in any other slot he starts as not
        // ready.
        slot.ready = i == 0;
        SetPlayerSlotName(slot, profile.GetName().view());
        slot.state = kSlotLocalPlayer;
        return;
    }
    // Without objects a place is open to a joining player, except in a single-map game.
    if (lobby.gameMode == 1 || out || player.objects > 0) {
        SetPlayerSlotName(slot, player.name.view());
        slot.state = kSlotMapPlayer;
        slot.ready = 1;
    } else {
        slot.state = kSlotOpen;
    }
}

// Open and absent slots are passed over, but a single taken slot that is not ready makes the
// answer false.
bool CEditKLDoc::HasOpposingTeams() const {
    constexpr int kTeams = 9;
    bool teams[kTeams] = {};
    for (const PLAYER_SLOT& s : slots) {
        if (s.state != kSlotMapPlayer && s.state != kSlotLocalPlayer) continue;
        if (!s.ready) return false;
        // Alliance 9 is allied with everybody: no team of its own.
        if (s.alliance == 9) continue;
        int team = std::clamp(s.alliance, 0, kTeams - 1);
        // A player without an alliance is a team alone: the first takes team 0, the next team 1.
        // Sharing 1 with alliance 1 does no harm, since team 0 is set by then and two teams are
        // enough for the answer.
        if (s.alliance == 0) team = teams[0] ? 1 : 0;
        teams[team] = true;
    }
    return std::count(std::begin(teams), std::end(teams), true) >= 2;
}

// `results` must point to kBestResultCount entries; no count is stored, and the reader expects the
// same number.
void CEditKLDoc::WriteMenuCtlBytes(kl::ByteWriter& out, const CMagicString& player, const GAME_RESULT* results) {
    WriteShortString(out, String(player));
    for (int i = 0; i < kBestResultCount; ++i) results[i].Write(out);
}

bool CEditKLDoc::WriteMenuCtl() const {
    if (!CurrentPlatform) return false;
    return WriteMenuCtlFile(NameInFolder(CurrentPlatform->GetSettingsFolder(), "menu.ctl").c_str());
}

bool CEditKLDoc::WriteMenuCtlFile(const char* name) const {
    kl::ByteWriter out;
    WriteMenuCtlBytes(out, profile.playerName, bestResults);
    return kl::WriteFileReplacing(OsPathOfName(name), out.bytes().data(), out.size());
}

// The name goes to the caller, not into the profile. Each result is read into a temporary and
// moved in only when whole, so after a cut in the third, two are kept and the rest cleared, and
// the answer is false.
bool CEditKLDoc::ReadMenuCtlBytes(kl::ByteReader& in, CMagicString& player) {
    player = CMagicString(ReadShortString(in).view());
    int read = 0;
    for (; read < kBestResultCount && in.ok(); ++read) {
        GAME_RESULT result;
        if (!result.Read(in)) break;
        bestResults[read] = std::move(result);
    }
    for (int i = read; i < kBestResultCount; ++i) bestResults[i].Clear();
    return in.ok();
}

// A file that cannot be read gives false without an error line and leaves player and results as
// they were; a cut one also gives false, but has already changed both.
bool CEditKLDoc::ReadMenuCtlFile(const char* name, CMagicString& player) {
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(name, bytes)) return false;
    kl::ByteReader in(bytes.data(), bytes.size());
    if (ReadMenuCtlBytes(in, player)) return true;
    kl::ReportErrorLine("\"menu.ctl\" is cut off; the best results not read whole are cleared");
    return false;
}
