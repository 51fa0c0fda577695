#include "data/player_profile.h"

#include "data/short_string.h"

namespace {

CMagicString ReadText(kl::ByteReader& in) { return CMagicString(ReadShortString(in).view()); }

bool WriteText(kl::ByteWriter& out, const CMagicString& text) { return WriteShortString(out, String(text)); }

}  // namespace

bool PLAYER_RESULT::Read(kl::ByteReader& in) {
    name = ReadText(in);
    won = in.U8();
    ally = in.U8();
    for (int32_t& v : values) v = in.I32();
    return in.ok();
}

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
    for (PLAYER_RESULT& p : players) p.Read(in);
    return in.ok();
}

bool GAME_RESULT::Write(kl::ByteWriter& out) const {
    bool whole = WriteText(out, player);
    whole = WriteText(out, map) && whole;
    whole = WriteText(out, file) && whole;
    whole = WriteText(out, time) && whole;
    out.I32(score);
    for (const PLAYER_RESULT& p : players) whole = p.Write(out) && whole;
    return whole;
}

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

const PLAYED_MISSION* PLAYER_PROFILE::FindPlayedMission(const CMagicString& campaign, const CMagicString& mission,
                                                        const CMagicString& file) const {
    for (const PLAYED_MISSION& p : playedMissions)
        if (p.campaign == campaign && p.mission == mission && p.file == file) return &p;
    return nullptr;
}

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
