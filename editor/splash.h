#pragma once
// The splash picture while the editor's engine starts. The picture is shown by the window
// toolkit's thread (the only one that may paint) while a worker runs the loading; the two sides
// still exchange their short messages through two files of the settings folder, "starter.ctl"
// (the sender's message) and "starter2.ctl" (the splash side's echo of the message it took).
// Every wait for a file is capped, so a settings folder that cannot be written never stops the
// start-up.
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/surface/image_decode.h"

// The whole content of each file: one length byte (1 to 127), then the text in code page 1251.
constexpr size_t kSplashTextMax = 127;
// False for a length of 0, one above 127 or a text cut short; the text is then unchanged.
bool ReadSplashMessage(std::span<const uint8_t> bytes, std::string& text);
// False (and no bytes) for an empty text or one longer than 127 bytes.
bool EncodeSplashMessage(std::string_view text, std::vector<uint8_t>& bytes);

// The text that ends the splash; never names a picture.
inline constexpr const char* kSplashEnd = "end";

// Where the two sides meet.
struct SPLASH_EXCHANGE {
    std::string folder;  // the settings folder as an OS path (UTF-8)
    uint32_t waitLimitMs = 5000;  // a wait for a file that runs out goes on with one error line
    uint32_t retryMs = 100;
};
std::string SplashMessageFile(const SPLASH_EXCHANGE& exchange);  // "starter.ctl"
std::string SplashEchoFile(const SPLASH_EXCHANGE& exchange);     // "starter2.ctl"

// The text of the last message sent in this run; "end" at first, so the first message is sent
// without waiting.
extern std::string LastSplashMessage;

// The sender's side. Unless the last message was "end", waits until the echo names it; then
// writes the text as the new message. False when a wait ran out (one error line each); the
// text is sent all the same when it could be written.
bool SendSplashMessage(const SPLASH_EXCHANGE& exchange, std::string_view text);

// The splash side: takes new messages and echoes them.
class SplashReceiver {
public:
    explicit SplashReceiver(SPLASH_EXCHANGE exchange) : exchange_(std::move(exchange)) {}

    // One refresh: reads the message; a text other than the last one taken is echoed and,
    // unless it is "end", answered as the picture to show. Empty when there is nothing new, the
    // message is damaged, or a file could not be read or written in time (then nothing is
    // waited for again).
    std::string Refresh();
    // A wait ran out. The window side reports it once the loading has ended (the error log
    // is not written from two threads).
    bool TimedOut() const { return timed_out_; }
    const std::string& LastText() const { return last_text_; }

private:
    SPLASH_EXCHANGE exchange_;
    std::string last_text_;
    bool timed_out_ = false;
};

// A picture decoded by its content (JPEG, PNG, BMP, TGA: the name's extension and case do not
// matter), looked up as program folder + name, else program folder + "Image/" + name, each
// name found ignoring case. The name is a file name: one with a separator, "..", or a control
// byte is refused.
struct SPLASH_PICTURE {
    kl::RgbaPixels pixels;
    int width = 0;
    int height = 0;
};
bool LoadSplashPicture(const std::string& program_os_folder, std::string_view name, SPLASH_PICTURE& picture);

// The worker that runs the loading while the splash shows, with its lock-guarded state:
// NONE -> STARTING -> RUNNING (the job runs) -> ENDED (the job is done) -> NONE once stopped.
enum SPLASH_STATE : int { SPLASH_NONE = 0, SPLASH_STARTING = 1, SPLASH_RUNNING = 2, SPLASH_ENDED = 3 };

class CSplashScreen {
public:
    CSplashScreen() = default;
    CSplashScreen(const CSplashScreen&) = delete;
    CSplashScreen& operator=(const CSplashScreen&) = delete;
    // Stops the splash first: the worker always ends before its object.
    ~CSplashScreen();

    // Starts the worker on the job and returns once it runs; false (and no job run) when the
    // state is not NONE or no thread can be made.
    bool StartSplash(std::function<void()> job);
    // Waits until the worker has ended (at once when none runs); the state is NONE afterwards.
    void StopSplash();
    SPLASH_STATE GetState() const;
    bool IsJobDone() const { return GetState() == SPLASH_ENDED; }

private:
    void SetState(SPLASH_STATE state);

    mutable std::mutex lock_;
    SPLASH_STATE state_ = SPLASH_NONE;
    std::thread worker_;
};
