/*
 * Keeps one player's settings, game results, played missions and server names in memory and stores
 * them in "control.usr" in the platform's user folder. Reading and writing are mirrored: a record
 * writes its fields in the order in which it reads them, so a change to one side needs the same
 * change to the other. Switching players saves the old profile, moves the platform to the new
 * user, clears the data and then loads, and that order matters because the platform's current user
 * decides the folder. Destroying the profile saves it too.
 */
#include "data/player_profile.h"

#include <algorithm>

#include "data/short_string.h"
#include "engine/base/error_sink.h"
#include "engine/device/device.h"
#include "engine/platform/platform.h"

namespace {

// Also the longest player name that IsValidPlayerName accepts.
constexpr int kMaxTextBytes = 255;
constexpr const char* kProfileFileName = "control.usr";
// The fewest bytes a played mission and a server name take in the file.
constexpr size_t kMinPlayedMissionBytes = 4;
constexpr size_t kMinServerBytes = 1;

CMagicString ReadText(kl::ByteReader& in) { return CMagicString(ReadShortString(in).view()); }

// A text longer than a short string holds is stored as its first 255 bytes, so that what is
// read back is as much of it as fits rather than the remainder of its length. False then.
bool WriteText(kl::ByteWriter& out, const CMagicString& text) {
    const int32_t length = std::min<int32_t>(text.Length(), kMaxTextBytes);
    WriteShortString(out, String(text.view().substr(0, size_t(length))));
    return length == text.Length();
}

// Reads a list count: false for a negative count or one that the bytes left cannot hold.
bool ReadCount(kl::ByteReader& in, size_t min_item_bytes, int32_t& count) {
    count = in.I32();
    if (!in.ok()) return false;
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
    // 10 bytes left and items of at least 4 bytes, 10 / 4 gives 2, so a count of 3 is refused.
    if (count < 0 || size_t(count) > in.remaining() / min_item_bytes) {
        in.Fail();
        return false;
    }
    return true;
}

// Older files keep the screen mode as an index.
int32_t ScreenModeFromStored(int32_t stored) {
    // Full modes are width * 10000 + height, so 1024 x 768 is 10240768; values from 4 up are taken
    // as such. Index 2 and negative values end in the default, 1152 x 864.
    if (stored >= 4) return stored;
    switch (stored) {
        case 0: return 8000600;
        case 1: return 10240768;
        case 3: return 12801024;
        default: return 11520864;
    }
}

// The two parts are joined without a separator, so the folder has to end with its own.
CMagicString ProfilePath(const char* user_folder) { return CMagicString(user_folder) + CMagicString(kProfileFileName); }

}  // namespace

// The reader is checked once, after the last field. On false the record may be partly filled, and
// the callers here drop it.
bool PLAYER_RESULT::Read(kl::ByteReader& in) {
    name = ReadText(in);
    won = in.U8();
    ally = in.U8();
    for (int32_t& v : values) v = in.I32();
    return in.ok();
}

// The result tells whether the name fitted uncut; the record is written in full length and order
// either way.
bool PLAYER_RESULT::Write(kl::ByteWriter& out) const {
    const bool whole = WriteText(out, name);
    out.U8(won);
    out.U8(ally);
    for (int32_t v : values) out.I32(v);
    return whole;
}

void CopyPlayerResult(PLAYER_RESULT& to, const PLAYER_RESULT& from) { to = from; }

bool GAME_RESULT::Read(kl::ByteReader& in) {
    player = ReadText(in);
    map = ReadText(in);
    file = ReadText(in);
    time = ReadText(in);
    score = in.I32();
    // The result of each player is not looked at here, because the check of the reader below
    // covers them all.
    for (PLAYER_RESULT& p : players) p.Read(in);
    return in.ok();
}

bool GAME_RESULT::Write(kl::ByteWriter& out) const {
    bool whole = WriteText(out, player);
    // WriteText stands before the && on purpose: with whole first, one cut text would skip the
    // writing of the later ones and shift the rest of the file.
    whole = WriteText(out, map) && whole;
    whole = WriteText(out, file) && whole;
    whole = WriteText(out, time) && whole;
    out.I32(score);
    for (const PLAYER_RESULT& p : players) whole = p.Write(out) && whole;
    return whole;
}

// The source comes first here, the reverse of CopyPlayerResult.
void CopyGameResult(const GAME_RESULT& from, GAME_RESULT& to) { to = from; }

bool PLAYED_MISSION::Read(kl::ByteReader& in) {
    campaign = ReadText(in);
    mission = ReadText(in);
    file = ReadText(in);
    won = in.U8();
    return in.ok();
}

bool PLAYED_MISSION::Write(kl::ByteWriter& out) const {
    bool whole = WriteText(out, campaign);
    whole = WriteText(out, mission) && whole;
    whole = WriteText(out, file) && whole;
    out.U8(won);
    return whole;
}

// All three texts must match. The pointer leads into playedMissions, so adding a mission or
// clearing the profile can leave it dangling.
const PLAYED_MISSION* PLAYER_PROFILE::FindPlayedMission(const CMagicString& campaign, const CMagicString& mission,
                                                        const CMagicString& file) const {
    for (const PLAYED_MISSION& p : playedMissions)
        if (p.campaign == campaign && p.mission == mission && p.file == file) return &p;
    return nullptr;
}

// True means that the list changed. A win is never taken back: a loss followed by a win updates
// the entry and gives true, while a win followed by a loss, or a second loss, gives false.
bool PLAYER_PROFILE::AddPlayedMission(const CMagicString& campaign, const CMagicString& mission,
                                      const CMagicString& file, bool won) {
    for (PLAYED_MISSION& p : playedMissions) {
        if (!(p.campaign == campaign && p.mission == mission && p.file == file)) continue;
        if (p.won || !won) return false;
        p.won = 1;
        return true;
    }
    playedMissions.push_back(PLAYED_MISSION{campaign, mission, file, static_cast<uint8_t>(won ? 1 : 0)});
    return true;
}

void PROFILE_SETTINGS::SetDefaults() {
    campaignName = "";
    missionName = "";
    campaignFile = "";
    campaignSelected = 0;
    mapName = "";
    mapFile = "";
    mapSelected = 0;
    raceFilter = 3;
    colour = 5006;
    digitalVolume = 3;
    musicVolume = 3;
    gameSpeed = 2;
    mouseSpeed = 3;
    mouseScroll = 1;
    keyScroll = 3;
    screenMode = kDefaultScreenMode;
    // A device with a width replaces the default mode with its current size: 800 x 600 becomes
    // 8000600.
    if (CurrentDevice && CurrentDevice->GetWidth() > 0)
        screenMode = CurrentDevice->GetWidth() * 10000 + CurrentDevice->GetHeight();
}

bool PROFILE_SETTINGS::Read(kl::ByteReader& in) {
    campaignName = ReadText(in);
    missionName = ReadText(in);
    campaignFile = ReadText(in);
    campaignFolder = ReadText(in);
    campaignSelected = in.U8();
    mapName = ReadText(in);
    mapFile = ReadText(in);
    mapFolder = ReadText(in);
    mapSelected = in.U8();
    // The numbers reach the members only after all nine are read, but the texts above are already
    // stored by then. PLAYER_PROFILE::Read therefore passes a copy, which keeps its settings whole
    // on failure.
    int32_t numbers[9];
    for (int32_t& n : numbers) n = in.I32();
    if (!in.ok()) return false;
    raceFilter = numbers[0];
    colour = numbers[1];
    digitalVolume = numbers[2];
    musicVolume = numbers[3];
    gameSpeed = numbers[4];
    mouseSpeed = numbers[5];
    mouseScroll = numbers[6];
    keyScroll = numbers[7];
    // An old index is converted here, and the next save stores the full number in its place.
    screenMode = ScreenModeFromStored(numbers[8]);
    return true;
}

bool PROFILE_SETTINGS::Write(kl::ByteWriter& out) const {
    bool whole = WriteText(out, campaignName);
    whole = WriteText(out, missionName) && whole;
    whole = WriteText(out, campaignFile) && whole;
    whole = WriteText(out, campaignFolder) && whole;
    out.U8(campaignSelected);
    whole = WriteText(out, mapName) && whole;
    whole = WriteText(out, mapFile) && whole;
    whole = WriteText(out, mapFolder) && whole;
    out.U8(mapSelected);
    // This order is the one in which Read takes numbers[0] to numbers[8].
    for (int32_t n : {raceFilter, colour, digitalVolume, musicVolume, gameSpeed, mouseSpeed, mouseScroll, keyScroll,
                      screenMode})
        out.I32(n);
    return whole;
}

// The name becomes part of a file path, so separators, control characters and ".." are refused.
// "a.b" passes, but "a..b" does not, since the two dots count anywhere in the name.
bool IsValidPlayerName(std::string_view name) {
    if (name.empty() || name.size() > size_t(kMaxTextBytes)) return false;
    if (name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        // Where char is signed, bytes from 128 up would be negative and fail the test against 32;
        // the cast lets names with such letters through.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127 || c == '/' || c == '\\') return false;
    }
    return true;
}

namespace {

// Gives an empty string when there is no platform, no user folder or no valid name, so callers
// have to test for that before opening the path.
std::string HistoryPath(std::string_view name, const char* extension) {
    if (!CurrentPlatform || !IsValidPlayerName(name)) return {};
    const char* folder = CurrentPlatform->GetUserFolder();
    if (!folder || !*folder) return {};
    return std::string(folder) + std::string(name) + extension;
}

}  // namespace

std::string GetHistoryHsrPath(std::string_view name) { return HistoryPath(name, ".hsr"); }
std::string GetHistoryInpPath(std::string_view name) { return HistoryPath(name, ".inp"); }

PLAYER_PROFILE::PLAYER_PROFILE() { settings.SetDefaults(); }

// The platform must still exist at this point, otherwise Save returns false and nothing is
// written.
PLAYER_PROFILE::~PLAYER_PROFILE() { Save(); }

// playerName stays, because SetPlayer sets it before clearing and Load needs it afterwards.
void PLAYER_PROFILE::Clear() {
    settings.SetDefaults();
    ownResults.clear();
    playedMissions.clear();
    servers.clear();
}

// False means a part was cut short or had an impossible count; the parts before it are already
// stored, and Load clears up after that. When the file ends between parts, the later members keep
// the values they had.
bool PLAYER_PROFILE::Read(kl::ByteReader& in) {
    // Each part that is there whole is taken; a file that ends between parts is an older one.
    if (in.AtEnd()) return true;
    CMagicString name = ReadText(in);
    if (!in.ok()) return false;
    playerName = name;
    if (in.AtEnd()) return true;
    CMagicString server = ReadText(in);
    if (!in.ok()) return false;
    currentServer = server;
    if (in.AtEnd()) return true;
    PROFILE_SETTINGS read_settings = settings;
    if (!read_settings.Read(in)) return false;
    settings = read_settings;
    version = 1;
    if (in.AtEnd()) return true;

    ownResults.clear();
    // Two layouts are accepted: marker, version and result count, or the result count alone.
    // Without the marker the version is taken as 1, so a server list is still read if bytes remain
    // after the missions.
    int32_t first = in.I32();
    if (!in.ok()) return false;
    int32_t file_version = 1;
    int32_t count = first;
    if (first == kProfileMarker) {
        file_version = in.I32();
        if (!ReadCount(in, kMinGameResultBytes, count)) return false;
    } else if (count < 0 || size_t(count) > in.remaining() / kMinGameResultBytes) {
        in.Fail();
        return false;
    }
    // The count has been checked against the bytes left, so a damaged one cannot ask for an
    // enormous block.
    ownResults.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        GAME_RESULT result;
        if (!result.Read(in)) return false;
        ownResults.push_back(std::move(result));
    }
    if (in.AtEnd()) return true;

    playedMissions.clear();
    if (!ReadCount(in, kMinPlayedMissionBytes, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        PLAYED_MISSION mission;
        if (!mission.Read(in)) return false;
        playedMissions.push_back(std::move(mission));
    }
    if (file_version > 0 && !in.AtEnd()) {
        servers.clear();
        if (!ReadCount(in, kMinServerBytes, count)) return false;
        for (int32_t i = 0; i < count; ++i) {
            CMagicString server_name = ReadText(in);
            if (!in.ok()) return false;
            servers.push_back(std::move(server_name));
        }
    }
    version = 1;
    return true;
}

// Uses the marker layout whatever layout was read. Texts that had to be cut do not stop the
// writing, as the results of the parts are ignored.
void PLAYER_PROFILE::Write(kl::ByteWriter& out) const {
    WriteText(out, playerName);
    WriteText(out, currentServer);
    settings.Write(out);
    out.I32(kProfileMarker);
    out.I32(version);
    out.I32(static_cast<int32_t>(ownResults.size()));
    for (const GAME_RESULT& r : ownResults) r.Write(out);
    out.I32(static_cast<int32_t>(playedMissions.size()));
    for (const PLAYED_MISSION& m : playedMissions) m.Write(out);
    out.I32(static_cast<int32_t>(servers.size()));
    for (const CMagicString& server : servers) WriteText(out, server);
}

// A file that cannot be read gives a profile with default settings and empty lists. Nothing is
// cleared before a successful read, which is why SetPlayer calls Clear first.
void PLAYER_PROFILE::Load() {
    if (playerName.IsEmpty() || !CurrentPlatform || !IsValidPlayerName(playerName.view())) return;
    const char* folder = CurrentPlatform->GetUserFolder();
    FILE_DATA data;
    if (!folder || !CurrentPlatform->ReadWholeFile(ProfilePath(folder).c_str(), data)) {
        Clear();
        return;
    }
    // A negative length would turn into a huge size_t, so it is raised to 0, and Read accepts
    // empty data as a file without parts.
    kl::ByteReader in(data.data, size_t(std::max<int32_t>(data.length, 0)));
    // Copied before Read, which overwrites playerName with the name in the file.
    const CMagicString name = playerName;
    if (!Read(in)) {
        Clear();
        kl::ReportErrorLine((CMagicString("Damaged player profile: ") + ProfilePath(folder)).c_str());
    }
    // The folder names the player, whatever name the file holds.
    playerName = name;
}

bool PLAYER_PROFILE::Save() const {
    // The folder belongs to the platform's user, so without this test one player's data could
    // overwrite the file of another.
    if (playerName.IsEmpty() || !CurrentPlatform || !IsValidPlayerName(playerName.view())) return false;
    // The platform's user is the profile's player (SetPlayer keeps them together).
    if (!(CurrentPlatform->GetUserName() == playerName)) return false;
    const char* folder = CurrentPlatform->GetUserFolder();
    if (!folder) return false;
    kl::ByteWriter out;
    Write(out);
    const FILE_DATA data(out.bytes().data(), static_cast<int32_t>(out.size()));
    return CurrentPlatform->WriteWholeFile(ProfilePath(folder).c_str(), data);
}

// A refused name changes nothing. An empty name is allowed and leaves no player selected: the old
// profile is saved, the data is cleared and Load returns at once.
bool PLAYER_PROFILE::SetPlayer(const CMagicString& name) {
    if (!name.IsEmpty() && !IsValidPlayerName(name.view())) {
        kl::ReportErrorLine((CMagicString("Player name refused: ") + name).c_str());
        return false;
    }
    // Has to run while playerName and the platform's user are both still the old player.
    Save();
    playerName = name;
    if (CurrentPlatform) CurrentPlatform->SetUserName(name.c_str());
    Clear();
    Load();
    return true;
}

// A name already in the list is not added twice, but it still becomes the current server.
void PLAYER_PROFILE::AddServer(const CMagicString& name) {
    if (std::find(servers.begin(), servers.end(), name) == servers.end()) servers.push_back(name);
    currentServer = name;
}

// An unknown name changes nothing, not even currentServer when it is equal to that name.
void PLAYER_PROFILE::RemoveServer(const CMagicString& name) {
    const auto it = std::find(servers.begin(), servers.end(), name);
    if (it == servers.end()) return;
    servers.erase(it);
    if (currentServer == name) currentServer = "";
}

// -1 stands for the current server; the caller must keep other indexes between 0 and the size of
// the list minus 1.
CMagicString PLAYER_PROFILE::GetServer(int index) const {
    if (index == -1) return currentServer;
    return servers[size_t(index)];
}

bool SelectProfile(PLAYER_PROFILE& profile, const CMagicString& name) { return profile.SetPlayer(name); }
