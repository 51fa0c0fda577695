/*
 * Carries short messages between a sender and the splash side through two files, loads the splash
 * pictures and runs the loading job on a worker thread. SendSplashMessage waits until the echo
 * file names its previous message, then writes the next one; SplashReceiver::Refresh reads that
 * message, writes the echo and answers the picture name. Both sides poll through RetryWithin, so a
 * wait is bounded. CSplashScreen is independent of the messages: its state, guarded by a mutex,
 * tells other threads how far the job has come.
 */
#include "editor/splash.h"

#include <chrono>

#include "data/error_log.h"
#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"

std::string LastSplashMessage = kSplashEnd;

namespace {

using Clock = std::chrono::steady_clock;

// A message file holds two bytes more than the longest text at most; anything larger is not one.
constexpr size_t kMessageFileMax = 1 + kSplashTextMax;

// Retries until the step succeeds or the limit has passed since the first try.
template <typename Step>
bool RetryWithin(const SPLASH_EXCHANGE& exchange, Step step) {
    // The step runs at least once, even with a limit of 0. The limit is checked only after a
    // failed step, so a wait can overrun it by about one pause: with 5000 and 100 ms it gives up
    // after roughly 50 pauses.
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (step()) return true;
        if (Clock::now() - start >= std::chrono::milliseconds(exchange.waitLimitMs)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(exchange.retryMs));
    }
}

// Keeps two failures apart: readable false means the file could not be read, readable true with a
// false result means its content is no valid message.
bool ReadMessageFile(const std::string& path, std::string& text, bool& readable) {
    std::vector<uint8_t> bytes;
    readable = kl::ReadWholeFile(path, bytes, kMessageFileMax + 1);
    return readable && ReadSplashMessage(bytes, text);
}

bool WriteMessageFile(const std::string& path, std::string_view text) {
    std::vector<uint8_t> bytes;
    if (!EncodeSplashMessage(text, bytes)) return false;
    // Through a temporary file: the other side never reads a message half written.
    return kl::WriteFileReplacing(path, bytes.data(), bytes.size());
}

void ReportWait(const char* what, std::string_view text) {
    WriteErrorLog(String((std::string("Splash: ") + what + " \"" + std::string(text) + "\" in time").c_str()));
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        // A plain char may be signed; without the cast the Cyrillic bytes of code page 1251 would
        // be negative and count as control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127 || c == '/' || c == '\\') return false;
    }
    return true;
}

bool DecodeFile(const std::string& path, SPLASH_PICTURE& picture) {
    std::vector<uint8_t> bytes;
    // Files above 32 MiB are refused.
    if (!kl::ReadWholeFile(path, bytes, size_t(32) << 20)) return false;
    int width = 0, height = 0;
    kl::RgbaPixels pixels = kl::DecodeRgba(bytes.data(), bytes.size(), width, height);
    if (!pixels) return false;
    // The picture is filled only after decoding has succeeded, so a failed candidate leaves the
    // caller's picture as it was.
    picture.pixels = std::move(pixels);
    picture.width = width;
    picture.height = height;
    return true;
}

}  // namespace

bool ReadSplashMessage(std::span<const uint8_t> bytes, std::string& text) {
    if (bytes.empty()) return false;
    const size_t length = bytes[0];
    // Bytes after the stated length are ignored. The bytes 3, e, n, d give "end"; with 5 in front
    // the same text is refused, since 4 bytes are fewer than 6.
    if (length == 0 || length > kSplashTextMax || bytes.size() < 1 + length) return false;
    text.assign(reinterpret_cast<const char*>(bytes.data() + 1), length);
    return true;
}

bool EncodeSplashMessage(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (text.empty() || text.size() > kSplashTextMax) return false;
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return true;
}

std::string SplashMessageFile(const SPLASH_EXCHANGE& exchange) {
    return kl::AbsoluteOsPath("starter.ctl", exchange.folder);
}

std::string SplashEchoFile(const SPLASH_EXCHANGE& exchange) {
    return kl::AbsoluteOsPath("starter2.ctl", exchange.folder);
}

bool SendSplashMessage(const SPLASH_EXCHANGE& exchange, std::string_view text) {
    bool in_time = true;
    // After "end" no echo is awaited, so a new exchange can begin at once.
    if (LastSplashMessage != kSplashEnd) {
        const std::string echo_file = SplashEchoFile(exchange);
        in_time = RetryWithin(exchange, [&] {
            std::string echo;
            bool readable = false;
            return ReadMessageFile(echo_file, echo, readable) && echo == LastSplashMessage;
        });
        if (!in_time) ReportWait("no echo of", LastSplashMessage);
    }
    const std::string message_file = SplashMessageFile(exchange);
    if (!RetryWithin(exchange, [&] { return WriteMessageFile(message_file, text); })) {
        ReportWait("could not send", text);
        return false;
    }
    // Set only after a successful write: when the write fails, the next call still waits for the
    // echo of the message before it.
    LastSplashMessage = std::string(text);
    return in_time;
}

std::string SplashReceiver::Refresh() {
    if (timed_out_) return {};
    std::string text;
    bool damaged = false;
    const std::string message_file = SplashMessageFile(exchange_);
    const bool read = RetryWithin(exchange_, [&] {
        bool readable = false;
        const bool whole = ReadMessageFile(message_file, text, readable);
        damaged = readable && !whole;
        // A damaged message ends the wait too: it counts as read, and a later refresh may find a
        // whole one. Only an unreadable file runs into the time limit.
        return readable;
    });
    if (!read) {
        timed_out_ = true;
        return {};
    }
    if (damaged || text == last_text_) return {};
    const std::string echo_file = SplashEchoFile(exchange_);
    if (!RetryWithin(exchange_, [&] { return WriteMessageFile(echo_file, text); })) {
        timed_out_ = true;
        return {};
    }
    // "end" has been echoed by now but is not recorded, so LastText still names the last picture.
    if (text == kSplashEnd) return {};
    last_text_ = text;
    return text;
}

bool LoadSplashPicture(const std::string& program_os_folder, std::string_view name, SPLASH_PICTURE& picture) {
    if (!IsPlainFileName(name)) return false;
    const std::string os_name = kl::NameToOsPath(name);
    for (const std::string& candidate : {os_name, "Image/" + os_name}) {
        if (DecodeFile(kl::ResolveIgnoringCase(kl::AbsoluteOsPath(candidate, program_os_folder)), picture)) return true;
    }
    return false;
}

CSplashScreen::~CSplashScreen() { StopSplash(); }

SPLASH_STATE CSplashScreen::GetState() const {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

void CSplashScreen::SetState(SPLASH_STATE state) {
    std::lock_guard<std::mutex> hold(lock_);
    state_ = state;
}

bool CSplashScreen::StartSplash(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A finished job leaves the state at ENDED and the thread joinable, so StopSplash must
        // come before another start; assigning to a joinable std::thread would terminate the
        // program.
        if (state_ != SPLASH_NONE || worker_.joinable()) return false;
        state_ = SPLASH_STARTING;
    }
    try {
        worker_ = std::thread([this, job = std::move(job)] {
            SetState(SPLASH_RUNNING);
            // The job must not let an exception out, which would terminate the program.
            if (job) job();
            SetState(SPLASH_ENDED);
        });
    } catch (const std::system_error&) {
        SetState(SPLASH_NONE);
        return false;
    }
    while (GetState() == SPLASH_STARTING) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A short job may already be done here, with the state at ENDED rather than RUNNING.
    return true;
}

void CSplashScreen::StopSplash() {
    // Joined before the state is reset, because the worker's last act is to set ENDED. The job
    // itself must not call this: a thread cannot join itself.
    if (worker_.joinable()) worker_.join();
    SetState(SPLASH_NONE);
}
