// The law state of a saved game from arbitrary bytes, read into a running mission with the
// fourteen fixed triggers and two named-object triggers: reading never crashes nor reads past
// the input; a refused state leaves the mission as it was, and a state that reads whole writes
// bytes that read back to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/game_mission.h"

namespace {

struct RUNNING {
    GameMission mission;
    std::vector<uint8_t> baseline;

    RUNNING() {
        SetTriggerCaptionLookup([](const char* label) { return CMagicString(label); });
        SetRunningMission(&mission);
        AddUserObjectTrigger(mission, String("Gate"), 3, 1, 10, false);
        AddUserObjectTrigger(mission, String("Boss"), 4, 1, 11, false);
        kl::ByteWriter out;
        WriteLawState(out);
        baseline = out.bytes();
    }
};

RUNNING& Running() {
    static RUNNING* running = new RUNNING;
    return *running;
}

std::vector<uint8_t> State() {
    kl::ByteWriter out;
    WriteLawState(out);
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RUNNING& r = Running();
    kl::ByteReader reset(r.baseline.data(), r.baseline.size());
    if (!ReadLawState(reset)) std::abort();
    const std::vector<uint8_t> before = State();
    kl::ByteReader in(data, size);
    if (!ReadLawState(in)) {
        if (State() != before) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = State();
    kl::ByteReader again(written.data(), written.size());
    if (!ReadLawState(again) || !again.AtEnd() || State() != written) std::abort();
    return 0;
}
