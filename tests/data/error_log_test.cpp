/*
 * Checks where error messages go and when the log file is started afresh. SetErrorLogFolder picks
 * the folder without touching an existing log; the first message after it replaces the file, and
 * later ones append, each closed by a carriage return and line feed. That state is global, so the
 * fixture gives each test a new temporary folder and undoes its settings afterwards.
 */
#include "data/error_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/game_config.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"

namespace {

namespace fs = std::filesystem;

class ErrorLog : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string and makes a folder
        // no other run shares.
        std::string pattern = (fs::temp_directory_path() / "kl_log_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetErrorLogFolder((folder_.string() + "/").c_str());
    }
    void TearDown() override {
        // The switch and the folder are global and would otherwise carry over into the next test.
        // The error_code overload keeps a failed removal from throwing.
        GAME_CONFIG.disableErrorLog = false;
        SetErrorLogFolder("");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string Log() const {
        // Binary mode keeps the line ends as written. A missing log reads as an empty string.
        std::ifstream in(folder_ / "error.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteOldLog() const {
        std::ofstream out(folder_ / "error.log", std::ios::binary);
        out << "old run\r\n";
    }
    fs::path folder_;
};

TEST_F(ErrorLog, FirstMessageReplacesTheOldLogLaterOnesAppend) {
    WriteOldLog();
    const std::string duplicated = "Дублирование объекта - "_cp.c_str() + std::string("Tree");
    WriteErrorLog(String(duplicated));
    EXPECT_EQ(Log(), duplicated + "\r\n");
    WriteErrorLog(String("second"));
    EXPECT_EQ(Log(), duplicated + "\r\nsecond\r\n");
}

TEST_F(ErrorLog, RunWithoutMessagesKeepsTheOldLog) {
    WriteOldLog();
    // Choosing the folder again, here without a closing separator, leaves the file alone; it takes
    // a message to replace it.
    SetErrorLogFolder(folder_.c_str());
    EXPECT_EQ(Log(), "old run\r\n");
}

TEST_F(ErrorLog, EmptyMessageIsALineEnd) {
    WriteErrorLog(String());
    EXPECT_EQ(Log(), "\r\n");
}

TEST_F(ErrorLog, SwitchedOffWritesNothing) {
    GAME_CONFIG.disableErrorLog = true;
    WriteErrorLog(String("lost"));
    EXPECT_FALSE(fs::exists(folder_ / "error.log"));
    WriteOldLog();
    WriteErrorLog(String("lost"));
    EXPECT_EQ(Log(), "old run\r\n");
    // Discarded messages do not count: the first written one still starts the log.
    GAME_CONFIG.disableErrorLog = false;
    WriteErrorLog(String("kept"));
    EXPECT_EQ(Log(), "kept\r\n");
}

TEST_F(ErrorLog, LinesTheEngineReportsGoToTheLog) {
    kl::ReportErrorLine("engine line");
    WriteErrorLog(String("data line"));
    // Engine and data messages share one first-message state, so the second line appends instead
    // of replacing the first.
    EXPECT_EQ(Log(), "engine line\r\ndata line\r\n");
}

TEST_F(ErrorLog, FolderIsFoundIgnoringCase) {
    fs::create_directory(folder_ / "Data");
    // The wrong case and the closing backslash must both lead to the existing folder, not to a new
    // one.
    SetErrorLogFolder((folder_.string() + "/DATA\\").c_str());
    WriteErrorLog(String("found"));
    EXPECT_TRUE(fs::exists(folder_ / "Data" / "error.log"));
    EXPECT_FALSE(fs::exists(folder_ / "DATA"));
}

TEST_F(ErrorLog, UnopenableLogDropsTheMessageButCountsIt) {
    SetErrorLogFolder((folder_ / "later").c_str());
    WriteErrorLog(String("dropped"));
    // Unlike a message discarded by the switch, the dropped one used up the replacement, so the
    // next message appends to the file made here.
    fs::create_directory(folder_ / "later");
    {
        std::ofstream out(folder_ / "later" / "error.log", std::ios::binary);
        out << "before\r\n";
    }
    WriteErrorLog(String("appended"));
    std::ifstream in(folder_ / "later" / "error.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log, "before\r\nappended\r\n");
}

}  // namespace
