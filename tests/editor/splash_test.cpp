// The splash's message files, its picture lookup and its worker: the sender and the splash side
// run on two threads as in the editor, every wait is capped, and the worker always ends before
// its object.
#include "editor/splash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/error_log.h"
#include "engine/base/file_io.h"
#include "engine/surface/png_encode.h"
#include "tests/harness/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Counts newline bytes, so a log that was never created gives 0, the same as one without errors.
int ErrorLines(const fs::path& folder) {
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(folder / "error.log", bytes)) return 0;
    int lines = 0;
    for (uint8_t b : bytes) lines += b == '\n';
    return lines;
}

// Gives each test its own folder for message files and error log, and puts the global last message
// back to its starting value on both sides of the test.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With "end" as the last message, the next send counts as a first one and waits for no
        // echo. A value left by another test would make it wait.
        LastSplashMessage = kSplashEnd;
        SetErrorLogFolder(folder_.Path().c_str());
    }
    void TearDown() override { LastSplashMessage = kSplashEnd; }

    // The result of the read is ignored: a file that is not there yet gives an empty string, so a
    // caller can poll for it.
    std::string Read(const char* name) {
        std::vector<uint8_t> bytes;
        kl::ReadWholeFile(fs::path(folder_.Path()) / name, bytes);
        return {bytes.begin(), bytes.end()};
    }

    // Must stay declared before exchange_, whose initializer takes the path from it.
    kl::TestFolder folder_{"splash"};
    SPLASH_EXCHANGE exchange_{folder_.Path(), 300, 5};
};

TEST(SplashMessage, ReaderTakesOnlyWholeMessagesOfOneTo127Bytes) {
    const std::string longest(127, 'x');
    // A message is one length byte followed by that many text bytes. The length 128 case holds 129
    // bytes, so it is complete and fails on its length alone. In the last case the length 3 takes
    // "end" and leaves the "x" unread.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        std::string text;
    } cases[] = {
        {"empty file", {}, false, "kept"},
        {"length 0", {0}, false, "kept"},
        {"length 128", [] { std::vector<uint8_t> b(129, 'x'); b[0] = 128; return b; }(), false, "kept"},
        {"cut text", {5, 'a', 'b'}, false, "kept"},
        {"one byte", {1, 'a'}, true, "a"},
        {"127 bytes", [&] { std::vector<uint8_t> b{127}; b.insert(b.end(), longest.begin(), longest.end()); return b; }(),
         true, longest},
        {"bytes after the text", {3, 'e', 'n', 'd', 'x'}, true, "end"},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a refused message leaves the caller's text untouched.
        std::string text = "kept";
        EXPECT_EQ(ReadSplashMessage(c.bytes, text), c.read) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(EncodeSplashMessage("", bytes));
    EXPECT_FALSE(EncodeSplashMessage(std::string(128, 'x'), bytes));
    // Both refused calls were given this vector, so neither a text of 0 bytes nor one of 128 may
    // write to it.
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(EncodeSplashMessage("start2.jpg", bytes));
    // The length byte is 0x0A because "start2.jpg" has 10 characters. The escape ends there since
    // "s" is no hex digit.
    EXPECT_EQ(bytes, Bytes("\x0Astart2.jpg"));
}

// The splash side refreshes on its own thread while the sender sends; every message but "end"
// is taken once, in order, and no send waits beyond its cap.
TEST_F(SplashTest, ExchangeOverTwoThreads) {
    struct Case {
        const char* name;
        std::vector<std::string> sent;
        std::vector<std::string> shown;
    } cases[] = {
        {"first message, before the splash side exists", {"start2.jpg"}, {"start2.jpg"}},
        {"the same text twice: taken once, the second send finds its echo", {"a.jpg", "a.jpg"}, {"a.jpg"}},
        {"two texts in order", {"a.jpg", "b.bmp"}, {"a.jpg", "b.bmp"}},
        {"end is echoed, never shown", {"a.jpg", "end"}, {"a.jpg"}},
    };
    for (const Case& c : cases) {
        // Every case starts as a fresh run. An echo file left by the case before could otherwise
        // pass for the answer to this one's message.
        LastSplashMessage = kSplashEnd;
        fs::remove(SplashMessageFile(exchange_));
        fs::remove(SplashEchoFile(exchange_));
        const Clock::time_point start = Clock::now();
        // The first message goes out at once: nobody has to echo "end".
        ASSERT_TRUE(SendSplashMessage(exchange_, c.sent[0])) << c.name;
        // 100 ms is well under the 300 ms cap, so a send that had waited for an echo would fail
        // here.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << c.name;
        EXPECT_EQ(Read("starter.ctl"), char(c.sent[0].size()) + c.sent[0]) << c.name;

        std::atomic<bool> stop{false};
        // Needs no lock: only the splash thread appends to it, and the test reads it after the
        // join.
        std::vector<std::string> shown;
        std::thread splash_side([&] {
            SplashReceiver receiver(exchange_);
            while (!stop) {
                const std::string picture = receiver.Refresh();
                if (!picture.empty()) shown.push_back(picture);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        // Each send first waits for the echo of the message before it, so a text is not
        // overwritten before it is taken. EXPECT is used while the thread runs, because a failing
        // ASSERT would return and destroy a joinable std::thread, which ends the program.
        for (size_t i = 1; i < c.sent.size(); ++i) EXPECT_TRUE(SendSplashMessage(exchange_, c.sent[i])) << c.name;
        // The last message is taken once its echo is there.
        const Clock::time_point wait = Clock::now();
        // Stopping right after the last send could leave that message unread. If the echo does not
        // come within two seconds, the loop gives up and the checks below report what is missing.
        while (Read("starter2.ctl") != char(c.sent.back().size()) + c.sent.back() &&
               Clock::now() - wait < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stop = true;
        splash_side.join();
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(LastSplashMessage, c.sent.back()) << c.name;
    }
    // No line in the log means that no send and no receiver ran into its cap in any case.
    EXPECT_EQ(ErrorLines(folder_.Path()), 0);
}

TEST_F(SplashTest, WaitsEndAtTheirCapWithOneErrorLineEach) {
    // No splash side: the echo of the first message never comes.
    ASSERT_TRUE(SendSplashMessage(exchange_, "a.jpg"));
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(SendSplashMessage(exchange_, "b.jpg"));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    // The upper limit is three times the cap, which leaves a busy machine room to wake up late.
    EXPECT_LT(waited, std::chrono::milliseconds(900));
    // The literal is split because "b" is a hex digit: unsplit, "\x05b" would be read as the
    // single character 0x5B.
    EXPECT_EQ(Read("starter.ctl"), "\x05" "b.jpg") << "the message goes out all the same";
    EXPECT_EQ(ErrorLines(folder_.Path()), 1);

    // A splash side without a message file gives up once and never waits again.
    kl::TestFolder empty("splash-empty");
    SplashReceiver receiver({empty.Path(), 300, 5});
    EXPECT_EQ(receiver.Refresh(), "");
    EXPECT_TRUE(receiver.TimedOut());
    const Clock::time_point again = Clock::now();
    EXPECT_EQ(receiver.Refresh(), "");
    // Far less than the 300 ms cap, so the second refresh cannot have waited again.
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(50));
}

TEST_F(SplashTest, DamagedMessageIsIgnoredUntilAWholeOneComes) {
    SplashReceiver receiver(exchange_);
    const fs::path message = SplashMessageFile(exchange_);
    // The three forms are length 0, a length of 200 over the limit of 127, and a length of 9 with
    // only three bytes behind it.
    for (const std::vector<uint8_t>& damaged :
         {std::vector<uint8_t>{0}, std::vector<uint8_t>{200, 'a'}, std::vector<uint8_t>{9, 'c', 'u', 't'}}) {
        ASSERT_TRUE(kl::WriteFileReplacing(message, damaged.data(), damaged.size()));
        EXPECT_EQ(receiver.Refresh(), "");
        // A damaged file still counts as present, so the receiver does not give up. It writes no
        // echo either, which would tell a sender that the message had been taken.
        EXPECT_FALSE(receiver.TimedOut());
        EXPECT_FALSE(fs::exists(SplashEchoFile(exchange_)));
    }
    // Goes out without waiting, because the damaged files were written directly and the last
    // message is still "end".
    ASSERT_TRUE(SendSplashMessage(exchange_, "start2.jpg"));
    EXPECT_EQ(receiver.Refresh(), "start2.jpg");
}

TEST_F(SplashTest, PictureIsFoundInTheFolderOrItsImageFolderAndDecodedByContent) {
    const fs::path root = folder_.Path();
    fs::create_directories(root / "Image");
    // Only the first of the six pixels is set, to opaque red; the others are zero. The 255
    // expected in pixels[0] below is its red byte.
    const uint8_t rgba[2 * 3 * 4] = {255, 0, 0, 255};
    const std::vector<uint8_t> png = kl::EncodePng(rgba, 2, 3, 4);
    // A PNG under a JPEG name, in upper case, only in "Image".
    ASSERT_TRUE(kl::WriteFileReplacing(root / "Image" / "START.JPG", png.data(), png.size()));
    ASSERT_TRUE(kl::WriteFileReplacing(root / "top.bmp", png.data(), png.size()));
    ASSERT_TRUE(kl::WriteFileReplacing(root / "broken.jpg", "not a picture", 13));

    // Upper and lower case both find the file. "Image/START.JPG" names a file that exists and is
    // still refused, because a name may not carry a folder.
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"START.JPG", true},    {"start.jpg", true},  {"top.bmp", true},       {"broken.jpg", false},
        {"missing.jpg", false}, {"../top.bmp", false}, {"Image/START.JPG", false}, {"", false},
    };
    for (const Case& c : cases) {
        SPLASH_PICTURE picture;
        EXPECT_EQ(LoadSplashPicture(root.string(), c.name, picture), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(picture.width, 2) << c.name;
        EXPECT_EQ(picture.height, 3) << c.name;
        EXPECT_EQ(picture.pixels[0], 255) << c.name;
    }
}

TEST(SplashScreen, StopWithoutAThreadReturnsAtOnceAndTheWorkerEndsBeforeItsObject) {
    {
        CSplashScreen idle;
        const Clock::time_point start = Clock::now();
        idle.StopSplash();
        EXPECT_EQ(idle.GetState(), SPLASH_NONE);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
    }
    // Declared outside the block so that they outlive the worker, which writes both through
    // references.
    std::atomic<bool> done{false};
    std::thread::id job_thread;
    {
        CSplashScreen splash;
        ASSERT_TRUE(splash.StartSplash([&] {
            job_thread = std::this_thread::get_id();
            // Keeps the job running through the second StartSplash and up to the end of the block.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
        }));
        EXPECT_NE(splash.GetState(), SPLASH_STARTING) << "StartSplash returns once the worker runs";
        EXPECT_FALSE(splash.StartSplash([] {})) << "one worker at a time";
        // Deleted while the job still runs: the destructor waits for it.
    }
    // Can hold only if the destructor waited out the 50 ms job. That wait also lets job_thread be
    // read without a lock.
    EXPECT_TRUE(done);
    EXPECT_NE(job_thread, std::this_thread::get_id());

    CSplashScreen splash;
    ASSERT_TRUE(splash.StartSplash([] {}));
    const Clock::time_point start = Clock::now();
    while (!splash.IsJobDone() && Clock::now() - start < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A worker whose job has ended stays in this state until StopSplash takes it back to
    // SPLASH_NONE.
    EXPECT_EQ(splash.GetState(), SPLASH_ENDED);
    splash.StopSplash();
    EXPECT_EQ(splash.GetState(), SPLASH_NONE);
    EXPECT_TRUE(splash.StartSplash([] {})) << "a stopped splash starts again";
}

}  // namespace
