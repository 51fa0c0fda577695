/*
 * Runs the global TagWriter against a real file and compares the exact bytes. SetUp opens tags.xml
 * in a test folder, each test sets a name and attributes and calls WriteTag, and Written reads the
 * result back. Error lines land in g_lines, so a test can count them.
 */
#include "data/tag_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "tests/harness/test_folder.h"

namespace {

std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

class TagWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTagWriter();
        path_ = folder_.Path() + "tags.xml";
        TagWriter.file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(TagWriter.file, nullptr);
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
    }
    void TearDown() override {
        FreeTagWriter();
        kl::SetErrorLineSink(nullptr);
    }
    std::string Written() {
        // The file is still open for writing, so without the flush the read through path_ could
        // miss bytes held in the stdio buffer.
        std::fflush(TagWriter.file);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(kl::ReadWholeFile(path_, bytes));
        return std::string(bytes.begin(), bytes.end());
    }

    kl::TestFolder folder_{"tags"};
    std::string path_;
};

TEST_F(TagWriterTest, SpacesBecomeDoubleUnderscoresAndAttributesAreUsedUp) {
    SetTagName(String("user object"));
    AddTagAttribute(String("location"), String("north gate"));
    ASSERT_TRUE(WriteTag());
    // Depth sets the number of tabs after the line break: 2 gives "\r\n\t\t".
    TagWriter.depth = 2;
    ASSERT_TRUE(WriteTag());  // the name stays, the attributes are gone
    EXPECT_EQ(Written(), "\r\n<user__object location=\"north__gate\"/>\r\n\t\t<user__object/>");
}

TEST_F(TagWriterTest, TwentyAttributesAtMostAndNoFileNoWrite) {
    SetTagName(String("e"));
    for (int i = 0; i < kMaxTagAttributes; ++i) EXPECT_TRUE(AddTagAttribute(String("a"), String("v")));
    EXPECT_FALSE(AddTagAttribute(String("b"), String("w")));
    EXPECT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(TagWriter.attributeCount, kMaxTagAttributes);
    // TearDown calls FreeTagWriter again, so it has to accept two calls in a row.
    FreeTagWriter();
    EXPECT_FALSE(WriteTag());
}

}  // namespace
