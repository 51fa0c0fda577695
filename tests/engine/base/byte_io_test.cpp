/*
 * Checks that numbers written to a byte buffer read back unchanged, that a reader which runs out
 * of data stays failed, and that files are replaced whole. The reader keeps its failure, so a
 * caller can read several values and ask ok() once at the end.
 */
#include "engine/base/byte_io.h"
#include "engine/base/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(ByteIo, RoundTripOfEveryWidth) {
    kl::ByteWriter w;
    w.U8(0xAB);
    w.I16(-2);
    w.U32(0x12345678);
    w.I64(-5);
    w.F32(1.5f);
    w.F64(-0.25);
    const auto& b = w.bytes();
    ASSERT_EQ(b.size(), 1u + 2 + 4 + 8 + 4 + 8);
    // The U32 starts at index 3, after one byte of U8 and two of I16, and its lowest byte comes
    // first.
    EXPECT_EQ(b[3], 0x78);  // little-endian
    kl::ByteReader r(b);
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(r.I64(), -5);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -0.25);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(ByteIo, ReadPastEndGivesZerosAndStaysFailed) {
    const uint8_t data[] = {1, 2, 3};
    kl::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // one byte left: whole value is zero-filled from there
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.U8(), 0);
    EXPECT_FALSE(r.ok());
    kl::ByteReader r2(data, sizeof data);
    // Asking for four bytes of three marks the reader as failed although nothing was read.
    EXPECT_FALSE(r2.Require(4));
    EXPECT_FALSE(r2.ok());
    kl::ByteReader r3(data, sizeof data);
    r3.Skip(10);
    EXPECT_FALSE(r3.ok());
    EXPECT_EQ(r3.remaining(), 0u);
}

TEST(FileIo, ReplacingWriteKeepsNoTemporaryAndReadsBack) {
    // The process id keeps test processes running side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kl_fileio_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "work.kls";
    ASSERT_TRUE(kl::WriteFileReplacing(file, "old", 3));
    ASSERT_TRUE(kl::WriteFileReplacing(file, "newer", 5));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kl::ReadWholeFile(file, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "newer");
    // Two writes leave one entry, so no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    // A folder that does not exist: failure, nothing made.
    EXPECT_FALSE(kl::WriteFileReplacing(dir / "missing" / "x", "a", 1));
    EXPECT_FALSE(kl::ReadWholeFile(dir / "missing.bin", bytes));
    EXPECT_FALSE(kl::ReadWholeFile(file, bytes, 2));  // over the size limit
    std::filesystem::remove_all(dir);
}

}  // namespace
