// "control.usr" read from bytes: never past the input, no list larger than the input can hold;
// what was read writes back to bytes that read again to the same profile. Every own result read
// shows as a row of the own list and on the four pages of the statistics.
#include <cstddef>
#include <cstdint>

#include "data/player_profile.h"
#include "fuzz/result_screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PLAYER_PROFILE profile;
    kl::ByteReader in(data, size);
    const bool whole = profile.Read(in);
    if (in.position() > size) __builtin_trap();
    if (profile.ownResults.size() > size / kMinGameResultBytes) __builtin_trap();
    if (profile.playedMissions.size() + profile.servers.size() > size) __builtin_trap();
    if (whole) {
        kl::ByteWriter out;
        profile.Write(out);
        PLAYER_PROFILE again;
        kl::ByteReader back(out.bytes().data(), out.size());
        if (!again.Read(back) || !back.AtEnd()) __builtin_trap();
        kl::ByteWriter rewritten;
        again.Write(rewritten);
        if (rewritten.bytes() != out.bytes()) __builtin_trap();
        again.playerName = "";
    }
    FuzzResultScreens& screens = ResultScreens();
    screens.ShowList(profile.ownResults, profile.ownResults.size());
    for (const GAME_RESULT& result : profile.ownResults) screens.ShowPages(result);
    profile.playerName = "";
    return 0;
}
