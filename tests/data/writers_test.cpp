// Every writer of the program, made to fail part way: the old file stays as it was, nothing is
// left behind, and a writer that answers says it failed. Each write runs in a child process
// under a resource limit (a file-size limit, or no file descriptor left), so the failure is
// real and the parent checks the folder afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "data/error_log.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/game/first_run.h"
#include "tests/harness/test_game.h"

namespace {

namespace fs = std::filesystem;

// Every entry under the folder with its bytes (long ones as their size and hash, so that a
// failure stays readable).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string bytes = "<folder>";
        if (!entry.is_directory()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (bytes.size() > 32)
                bytes = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        }
        files[entry.path().string().substr(folder.size())] = bytes;
    }
    return files;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool Reported = false;

enum class Answer { kSaysSuccess, kSaysFailure, kNone };

struct WriterCase {
    const char* what;
    std::function<void()> prepare;  // in the parent: the old files
    std::function<Answer()> write;  // in the child, under the limit
    bool no_descriptors = false;    // else the file-size limit
};

// Runs the write in a child under the limit; the child's exit code carries the answer.
Answer WriteInChild(const WriterCase& c) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of killing
        rlimit limit{};
        if (c.no_descriptors) {
            const int lowest_free = open("/dev/null", O_RDONLY);
            close(lowest_free);
            limit.rlim_cur = limit.rlim_max = rlim_t(lowest_free);
            setrlimit(RLIMIT_NOFILE, &limit);
        } else {
            limit.rlim_cur = limit.rlim_max = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        _exit(static_cast<int>(c.write()));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Answer::kSaysSuccess;
    return static_cast<Answer>(WEXITSTATUS(status));
}

Answer Says(bool success) { return success ? Answer::kSaysSuccess : Answer::kSaysFailure; }

class WritersTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        game.GetPlatform()->SetUserName("Player");
        ASSERT_TRUE(CreateFolderPath(game.GetPlatform()->GetUserFolder()));
    }
    void TearDown() override {
        SetErrorLogFolder("");
        kl::SetErrorLineSink(nullptr);
    }
    std::string In(const char* name) const { return game.GetFolder() + name; }

    GTestGame game{"writers", SmallPicture()};
    static TEST_GAME_OPTIONS SmallPicture() {
        TEST_GAME_OPTIONS options;
        options.game_width = 64;  // a 12306-byte picture, beyond the limit
        options.game_height = 48;
        return options;
    }
};

TEST_F(WritersTest, AWriteFailingPartWayKeepsTheOldFileAndAnswersFailure) {
    const std::string big(10000, 'n');
    const std::string old = "old contents";
    GPlatform* platform = game.GetPlatform();
    const WriterCase cases[] = {
        {"replacing writer", [&] { WriteFile(In("replaced.bin"), old); },
         [&] { return Says(kl::WriteFileReplacing(In("replaced.bin"), big.data(), big.size())); }},
        {"platform whole file", [&] { WriteFile(In("Users/Player/menu.ctl"), old); },
         [&] {
             return Says(platform->WriteWholeFile(In("Users/Player/menu.ctl").c_str(),
                                                  FILE_DATA(big.data(), int32_t(big.size()))));
         }},
        {"TGA picture", [&] { WriteFile(In("picture.tga"), old); },
         [&] { return Says(game.GetBackSurface()->SaveTga(In("picture.tga").c_str())); }},
        {"screenshot", [] {}, [&] { return Says(!game.TakeScreenshot().IsEmpty()); }},
        {"first-run marker", [&] { fs::remove(In("nofirst.ctl")); },
         [&] {
             kl::SetErrorLineSink([](const char*) { Reported = true; });
             CheckFirstRun(platform);
             return Says(!Reported);
         },
         true},
        {"error log, first message of a run",
         [&] {
             WriteFile(In("error.log"), "old run\r\n");
             SetErrorLogFolder(game.GetFolder().c_str());
         },
         [&] {
             WriteErrorLog(String(big));
             return Answer::kNone;
         }},
        {"error log, later message",
         [&] {
             SetErrorLogFolder(game.GetFolder().c_str());
             WriteErrorLog(String("first"));
         },
         [&] {
             WriteErrorLog(String(big));
             return Answer::kNone;
         }},
    };
    for (const WriterCase& c : cases) {
        c.prepare();
        const auto before = Snapshot(game.GetFolder());
        const Answer answer = WriteInChild(c);
        if (answer != Answer::kNone) {
            EXPECT_EQ(answer, Answer::kSaysFailure) << c.what;
        }
        EXPECT_EQ(Snapshot(game.GetFolder()), before) << c.what;
    }
}

// The same writers without a limit succeed, so the failures above come from the limit.
TEST_F(WritersTest, WithoutALimitTheSameWritesSucceed) {
    const std::string big(10000, 'n');
    EXPECT_TRUE(kl::WriteFileReplacing(In("replaced.bin"), big.data(), big.size()));
    EXPECT_TRUE(game.GetPlatform()->WriteWholeFile(In("whole.ctl").c_str(), FILE_DATA(big.data(), int32_t(big.size()))));
    EXPECT_EQ(fs::file_size(In("whole.ctl")), big.size());
    EXPECT_TRUE(game.GetBackSurface()->SaveTga(In("picture.tga").c_str()));
    EXPECT_FALSE(game.TakeScreenshot().IsEmpty());
    SetErrorLogFolder(game.GetFolder().c_str());
    WriteErrorLog(String(big));
    WriteErrorLog(String(big));
    EXPECT_EQ(fs::file_size(In("error.log")), 2 * (big.size() + 2));
}

}  // namespace
