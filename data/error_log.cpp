#include "data/error_log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/game_config.h"
#include "engine/base/cp1251.h"

namespace {

struct ERROR_LOG_STATE {
    std::filesystem::path path = "error.log";
    int32_t written = 0;  // messages of this run, counted whether or not they reached the file
};

ERROR_LOG_STATE& LogState() {
    static ERROR_LOG_STATE state;
    return state;
}

}  // namespace

void SetErrorLogFolder(const char* folder) {
    std::string utf8 = kl::Cp1251ToUtf8(folder != nullptr ? folder : "");
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    ERROR_LOG_STATE& state = LogState();
    state.path = std::filesystem::path(utf8) / "error.log";
    state.written = 0;
}

void WriteErrorLog(const String& message) {
    if (GAME_CONFIG.disableErrorLog) return;
    ERROR_LOG_STATE& state = LogState();
    std::FILE* file = std::fopen(state.path.c_str(), state.written == 0 ? "wb" : "ab");
    ++state.written;
    if (file == nullptr) return;
    std::string line(message.view());
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}
