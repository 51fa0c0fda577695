// One session file read as a session start reads it, for a chosen campaign mission and with
// names that match nothing: the reader never reads past the input, at most one mission
// remains, it is the running one, and it holds no more worlds than its room.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/game_config.h"
#include "data/game_mission.h"
#include "sim/session_mission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GAME_CONFIG.disableErrorLog = true;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const char* names[][2] = {{"Camp", "M2"}, {"", ""}};
    for (const auto& pair : names) {
        ReadSessionMission(bytes, String(pair[0]), String(pair[1]), String("fuzz.klc"));
        if (CURRENT_MISSION) {
            if (GetRunningMission() != CURRENT_MISSION.get()) __builtin_trap();
            const int32_t worlds = CURRENT_MISSION->worldCount;
            if (worlds < 0 || worlds > kGameWorldCapacity) __builtin_trap();
        }
    }
    DeleteCurrentMission();
    if (GetRunningMission() != nullptr) __builtin_trap();
    return 0;
}
