/*
 * Checks reading, replacing and appending against plain files, folders, named pipes and symbolic
 * links in a folder made for each test. The fixture reads and writes with standard streams, so the
 * kl functions are not judged by their own results. Counting the folder's entries shows whether a
 * replacing write left a temporary file.
 */
#include "engine/base/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/harness/test_folder.h"

namespace {

namespace fs = std::filesystem;

class FileIoTest : public testing::Test {
protected:
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const fs::path& path, const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    size_t EntryCount() const { return size_t(std::distance(fs::directory_iterator(dir_), {})); }

    kl::TestFolder folder_{"file_io"};
    // Built from folder_, so it must stay declared after it.
    fs::path dir_{folder_.Path()};
};

TEST_F(FileIoTest, ReaderTakesPlainFilesUpToTheLimitOnly) {
    Write(dir_ / "ten", "0123456789");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(kl::ReadWholeFile(dir_ / "ten", bytes, 10));
    EXPECT_EQ(bytes.size(), 10u);
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
    EXPECT_FALSE(kl::ReadWholeFile(dir_ / "ten", bytes, 9));
    // The vector still held the ten bytes of the read before, so a failed read must clear it.
    EXPECT_TRUE(bytes.empty());
    // Neither a folder nor a pipe (which would wait for a writer for ever) is read.
    EXPECT_FALSE(kl::ReadWholeFile(dir_, bytes));
    EXPECT_FALSE(kl::ReadWholeFile(dir_ / "pipe", bytes));
}

TEST_F(FileIoTest, ReplacingWriterRefusesWhatIsNotAPlainFile) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) {
        EXPECT_FALSE(kl::WriteFileReplacing(dir_ / name, "new", 3)) << name;
        EXPECT_EQ(fs::status(dir_ / name).type(), name[0] == 'f' ? fs::file_type::directory : fs::file_type::fifo)
            << name;
    }
    EXPECT_EQ(EntryCount(), 2u);  // no temporary file left
}

TEST_F(FileIoTest, ReplacingWriterFollowsLinksAndKeepsPermissions) {
    Write(dir_ / "target", "old");
    // Owner-only rights differ from the usual default for new files, so a replacement that did not
    // copy them would show.
    ASSERT_EQ(chmod((dir_ / "target").c_str(), 0600), 0);
    // The link text is relative and is resolved from the link's own folder.
    fs::create_symlink("target", dir_ / "link");
    ASSERT_TRUE(kl::WriteFileReplacing(dir_ / "link", "new", 3));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(Read(dir_ / "target"), "new");
    EXPECT_EQ(fs::status(dir_ / "target").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FileIoTest, AppenderMakesAndExtendsTheFile) {
    ASSERT_TRUE(kl::AppendToFile(dir_ / "log", "one\r\n", 5));
    ASSERT_TRUE(kl::AppendToFile(dir_ / "log", "two\r\n", 5));
    EXPECT_EQ(Read(dir_ / "log"), "one\r\ntwo\r\n");
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(kl::AppendToFile(dir_ / "folder", "x", 1));
    // Opening a pipe for writing normally blocks until a reader comes, so it has to be refused,
    // not waited on.
    EXPECT_FALSE(kl::AppendToFile(dir_ / "pipe", "x", 1));
    // The appender creates a missing file but not a missing folder.
    EXPECT_FALSE(kl::AppendToFile(dir_ / "missing" / "log", "x", 1));
}

}  // namespace
