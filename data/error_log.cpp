#include "data/error_log.h"

#include <string>

#include "data/game_config.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform.h"

namespace {

struct ERROR_LOG_STATE {
    std::string name = "error.log";  // CP1251, resolved through the platform at each message
    int32_t written = 0;  // messages of this run, counted whether or not they reached the file
};

ERROR_LOG_STATE& LogState() {
    static ERROR_LOG_STATE state;
    return state;
}

void WriteReportedError(const char* line) { WriteErrorLog(String(line)); }

}  // namespace

void SetErrorLogFolder(const char* folder) {
    kl::SetErrorLineSink(WriteReportedError);
    ERROR_LOG_STATE& state = LogState();
    state.name = NameInFolder(folder, "error.log");
    state.written = 0;
}

void WriteErrorLog(const String& message) {
    if (GAME_CONFIG.disableErrorLog) return;
    ERROR_LOG_STATE& state = LogState();
    std::string line(message.view());
    line += "\r\n";
    const std::string path = OsPathOfName(state.name.c_str());
    // The first message replaces the previous run's log as a whole, so a failing write keeps
    // it; later ones are appended.
    if (state.written++ == 0)
        kl::WriteFileReplacing(path, line.data(), line.size());
    else
        kl::AppendToFile(path, line.data(), line.size());
}
