/*
 * Exercises the platform's file side against real temporary folders: where its folders lie,
 * searching, whole-file reads and writes, the current folder, child processes and text conversion.
 * Paths given to the platform are resolved against its own current folder, ignoring case and
 * accepting either separator, so tests compare its answers with what is really on disk. Names on
 * disk are UTF-8 while the platform answers in code page 1251, hence the _cp literals. Most tests
 * share a fixture whose platform has no game and whose clock stands at 1234; the data folder tests
 * build their own platform after setting up the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/platform/platform_windows.h"
#include "platform_test_util.h"

namespace {

// The search position lives in the platform, so first has to come from the latest FindFirst on
// that platform. Each name is copied before the search moves on, and a null first gives an empty
// list.
std::vector<std::string> Listing(GPlatform& platform, const char* first) {
    std::vector<std::string> names;
    for (const char* name = first; name; name = platform.FindNext()) names.emplace_back(name);
    return names;
}

// The folder search has its own continuation call, so a result of FindFirstFolder must be walked
// here and not with Listing.
std::vector<std::string> FolderListing(GPlatform& platform, const char* first) {
    std::vector<std::string> names;
    for (const char* name = first; name; name = platform.FindNextFolder()) names.emplace_back(name);
    return names;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value removes the variable for the object's life. The old value is copied before the
    // change, because setenv may invalidate the text that getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set to empty text, so the destructor
    // restores the right one of the two.
    bool had_ = false;
};

// The member order matters: the platform is built from the folder and the clock, so both come
// before it and are destroyed after it.
class PlatformFilesTest : public ::testing::Test {
protected:
    TempFolder temp;
    GManualTickClock clock{1234};
    GPlatformWindows platform{nullptr, "Karvonia", temp.folder().c_str(), &clock};
};

TEST_F(PlatformFilesTest, FoldersAreComputedOnceFromTheProgramFolder) {
    const std::string program = temp.folder();
    EXPECT_EQ(platform.GetProgramFolder(), program);
    // Two char pointers are compared by address here, so equal text in a second buffer would not
    // pass.
    EXPECT_EQ(platform.GetProgramFolder(), platform.GetProgramFolder());  // the same cached text
    EXPECT_EQ(std::string(platform.GetObjectFolder()), program + "Object/");
    EXPECT_EQ(std::string(platform.GetImageFolder()), program + "Image/");
    EXPECT_EQ(std::string(platform.GetMusicFolder()), program + "Music/");
    EXPECT_EQ(std::string(platform.GetSoundFolder()), program + "Sound/");
    EXPECT_EQ(std::string(platform.GetMapsFolder()), program + "Maps/");
    EXPECT_EQ(std::string(platform.GetInitFolder()), program + "Init/");
    // A writable program folder is the data folder.
    EXPECT_EQ(std::string(platform.GetDataFolder()), program);
    EXPECT_EQ(std::string(platform.GetSettingsFolder()), program);
    EXPECT_EQ(std::string(platform.GetUsersFolder()), program + "Users/");
    // This folder must exist on disk once its path has been handed out. The later comparison with
    // autosave is by address and shows that the answer is cached.
    const char* autosave = platform.GetAutosaveFolder();
    EXPECT_EQ(std::string(autosave), program + "autosave/");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "autosave"));
    EXPECT_EQ(platform.GetAutosaveFolder(), autosave);
    EXPECT_EQ(platform.GetObjectFolder(), platform.GetObjectFolder());
}

TEST_F(PlatformFilesTest, DataFolderProbeTouchesNothingThatIsThere) {
    // Names that a probe named after the time alone (1234) would overwrite.
    temp.WriteFile("1234", "keep");
    temp.MakeFolder("1234f");
    EXPECT_EQ(std::string(platform.GetDataFolder()), temp.folder());
    // The planted file is read back by length, since its bytes need not end in a zero.
    FILE_DATA kept;
    ASSERT_TRUE(platform.ReadWholeFile((temp / "1234").c_str(), kept));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(kept.data), kept.length), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "1234f"));
    // The probe's own file and folder are gone again.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path())) ++entries;
    // The two entries are the planted file and folder; a third would be a leftover of the probe.
    EXPECT_EQ(entries, 2);
}

// The program path names a regular file, so creating anything below it fails even for root, which
// permission bits alone would not guarantee.
TEST(PlatformDataFolder, FallsBackToTheSharedDataFolderWhenTheProgramFolderIsNotUsable) {
    TempFolder temp;
    temp.WriteFile("program", "a file, so nothing can be made inside it");
    const std::string shared = temp / "xdg/deep";
    // Set before the platform is asked for its folders, and restored only after the platform is
    // gone, since locals are destroyed in reverse order.
    ScopedEnv xdg("XDG_DATA_HOME", shared.c_str());
    GManualTickClock clock;
    GPlatformWindows platform(nullptr, "Karvonia", (temp / "program").c_str(), &clock);
    EXPECT_EQ(std::string(platform.GetDataFolder()), shared + "/Karvonia/");
    EXPECT_TRUE(std::filesystem::is_directory(shared + "/Karvonia"));  // made with its parents
    EXPECT_EQ(std::string(platform.GetSettingsFolder()), shared + "/Karvonia/");
    EXPECT_EQ(std::string(platform.GetUsersFolder()), shared + "/Karvonia/Users/");
    // The program's own folders stay where the program is.
    EXPECT_EQ(std::string(platform.GetMapsFolder()), temp / "program/Maps/");
}

// With XDG_DATA_HOME unset, the data folder is built from HOME plus .local/share and the
// application name.
TEST(PlatformDataFolder, WithoutXdgDataHomeTheSharedFolderIsUnderHome) {
    TempFolder temp;
    temp.WriteFile("program", "");
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", temp.path().c_str());
    GManualTickClock clock;
    GPlatformWindows platform(nullptr, "Karvonia", (temp / "program").c_str(), &clock);
    EXPECT_EQ(std::string(platform.GetDataFolder()), temp / ".local/share/Karvonia/");
}

// Without a user name both user folders are null. Setting the same name again keeps the very same
// buffer, while a new name gives a new path.
TEST_F(PlatformFilesTest, UserFolderFollowsTheUserName) {
    EXPECT_EQ(platform.GetUserFolder(), nullptr);
    EXPECT_EQ(platform.GetSaveFolder(), nullptr);
    platform.SetUserName("Player");
    const char* user = platform.GetUserFolder();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::string(user), temp.folder() + "Users/Player/");
    platform.SetUserName("Player");  // the same name keeps the cached folder
    EXPECT_EQ(platform.GetUserFolder(), user);

    // The folder is made on disk with a UTF-8 name, while the user name goes in and the path comes
    // back in code page 1251. Asking for the save folder must leave it existing on disk.
    temp.MakeFolder("Users/Игрок");
    platform.SetUserName("Игрок"_cp);
    EXPECT_EQ(std::string(platform.GetUserFolder()), temp.folder() + "Users/" + "Игрок"_cp.c_str() + "/");
    EXPECT_EQ(std::string(platform.GetSaveFolder()), temp.folder() + "Users/" + "Игрок"_cp.c_str() + "/save/");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Users/Игрок/save"));
}

// The second argument is an extension, not a pattern: "*" takes every file, "klm" matches in
// either case, and empty text takes only names without an extension. Order ignores case too, as
// plain byte order would put C.KLM before a.txt. The folder sub.klm has a matching extension but
// must not appear among the files.
TEST_F(PlatformFilesTest, FindFirstWithStarListsEveryPlainFileInNameOrder) {
    temp.WriteFile("b.klm", "");
    temp.WriteFile("README", "");
    temp.WriteFile("a.txt", "");
    temp.WriteFile("C.KLM", "");
    temp.MakeFolder("Maps");
    temp.MakeFolder("sub.klm");
    const std::string folder = temp.path();
    EXPECT_EQ(Listing(platform, platform.FindFirst(folder.c_str(), "*")),
              (std::vector<std::string>{"a.txt", "b.klm", "C.KLM", "README"}));
    EXPECT_EQ(Listing(platform, platform.FindFirst(folder.c_str(), "klm")), (std::vector<std::string>{"b.klm", "C.KLM"}));
    EXPECT_EQ(Listing(platform, platform.FindFirst(folder.c_str(), "")), (std::vector<std::string>{"README"}));
    // No match and a missing folder both give null, so a caller cannot tell them apart by the
    // result.
    EXPECT_EQ(platform.FindFirst(folder.c_str(), "klc"), nullptr);
    EXPECT_EQ(platform.FindFirst((temp / "missing").c_str(), "*"), nullptr);
    EXPECT_EQ(FolderListing(platform, platform.FindFirstFolder(folder.c_str())),
              (std::vector<std::string>{"Maps", "sub.klm"}));
}

// Lower-case "maps" must find the folder Maps below the platform's current folder, and the UTF-8
// name on disk comes back in code page 1251.
TEST_F(PlatformFilesTest, FindFirstIsRelativeToTheCurrentFolderAndAnswersCp1251) {
    temp.WriteFile("Maps/Карта.klm", "");
    ASSERT_TRUE(platform.SetCurrentFolder(temp.path().c_str()));
    EXPECT_EQ(Listing(platform, platform.FindFirst("maps", "KLM")), (std::vector<std::string>{"Карта.klm"_cp.c_str()}));
}

TEST_F(PlatformFilesTest, EmptyFileIsWrittenAndReadBack) {
    const std::string path = temp / "empty.ctl";
    FILE_DATA empty;
    ASSERT_TRUE(platform.WriteWholeFile(path.c_str(), empty));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // Starts with old content, so a read that left the object alone for an empty file would be
    // noticed. A successful empty read gives length 0 and a null pointer.
    FILE_DATA data("old", 3);
    ASSERT_TRUE(platform.ReadWholeFile(path.c_str(), data));
    EXPECT_EQ(data.length, 0);
    EXPECT_EQ(data.data, nullptr);
}

TEST_F(PlatformFilesTest, WholeFilesRoundTripAndMakeTheirFolders) {
    const std::string path = temp / "Users/Player/menu.ctl";
    // The zero byte in the middle shows that the length decides how much is written, not a
    // terminator. Neither Users nor Player exists beforehand, so the write has to make them.
    const FILE_DATA out("\x01\x00\x02", 3);
    ASSERT_TRUE(platform.WriteWholeFile(path.c_str(), out));
    FILE_DATA in;
    ASSERT_TRUE(platform.ReadWholeFile(path.c_str(), in));
    ASSERT_EQ(in.length, 3);
    EXPECT_EQ(std::memcmp(in.data, "\x01\x00\x02", 3), 0);
}

// Neither a missing file nor a folder path may clear or shorten what the caller already holds.
TEST_F(PlatformFilesTest, FailedReadsLeaveTheDataAsItWas) {
    FILE_DATA data("abc", 3);
    EXPECT_FALSE(platform.ReadWholeFile((temp / "missing").c_str(), data));
    EXPECT_FALSE(platform.ReadWholeFile(temp.path().c_str(), data));  // a folder
    ASSERT_EQ(data.length, 3);
    EXPECT_EQ(std::memcmp(data.data, "abc", 3), 0);
}

TEST_F(PlatformFilesTest, FilesBeyondTheLimitAreNotRead) {
    // Sparse files: their size costs no disk and, read or not, no memory up front.
    for (const size_t size : {GPlatform::kMaxWholeFileSize, GPlatform::kMaxWholeFileSize + 1}) {
        temp.WriteFile("big.tga", "");
        std::filesystem::resize_file(temp / "big.tga", size);
        FILE_DATA data("abc", 3);
        const bool read = platform.ReadWholeFile((temp / "big.tga").c_str(), data);
        EXPECT_EQ(read, size <= GPlatform::kMaxWholeFileSize) << size;
        EXPECT_EQ(size_t(data.length), read ? size : 3u) << size;
    }
}

// Covers failures at different stages: a parent that is a regular file, a target that is a folder,
// and a device that opens but accepts no data.
TEST_F(PlatformFilesTest, FailedWritesAreReported) {
    temp.WriteFile("file", "x");
    const FILE_DATA data("abc", 3);
    EXPECT_FALSE(platform.WriteWholeFile((temp / "file/inside.ctl").c_str(), data));
    EXPECT_FALSE(platform.WriteWholeFile(temp.path().c_str(), data));
    if (std::filesystem::exists("/dev/full")) {
        // Opening works; the write itself fails for want of space.
        EXPECT_FALSE(platform.WriteWholeFile("/dev/full", data));
    }
}

TEST_F(PlatformFilesTest, NamesAreFoundIgnoringCaseAndEitherSeparator) {
    temp.WriteFile("Maps/World.KLM", "map");
    temp.WriteFile("Object/Типы.que", "types");
    ASSERT_TRUE(platform.SetCurrentFolder(temp.path().c_str()));
    FILE_DATA data;
    ASSERT_TRUE(platform.ReadWholeFile("maps\\world.klm", data));
    EXPECT_EQ(data.length, 3);
    ASSERT_TRUE(platform.ReadWholeFile("OBJECT/типы.QUE"_cp, data));
    // Five is the length of "types", which shows that the Cyrillic name was matched in another
    // letter case.
    EXPECT_EQ(data.length, 5);
    // Writing to another spelling replaces the existing file rather than adding a second one.
    ASSERT_TRUE(platform.WriteWholeFile("maps/world.klm", FILE_DATA("new!", 4)));
    EXPECT_EQ(std::filesystem::file_size(temp / "Maps/World.KLM"), 4u);
    // On a case-sensitive file system a second folder named "maps" would show up here.
    EXPECT_FALSE(temp.Exists("maps"));
}

// The current folder belongs to the platform object, so relative names follow it while the
// process's own folder stays put. It is reported in the spelling found on disk: "data\\sub"
// becomes Data/Sub.
TEST_F(PlatformFilesTest, CurrentFolderIsAValueAndTheProcessFolderStays) {
    const std::filesystem::path process_folder = std::filesystem::current_path();
    temp.WriteFile("Data/Sub/x.ctl", "x");
    ASSERT_TRUE(platform.SetCurrentFolder(temp.path().c_str()));
    EXPECT_EQ(std::string(platform.GetCurrentFolder()), temp.path());
    ASSERT_TRUE(platform.SetCurrentFolder("data\\sub"));
    EXPECT_EQ(std::string(platform.GetCurrentFolder()), temp / "Data/Sub");
    FILE_DATA data;
    EXPECT_TRUE(platform.ReadWholeFile("x.ctl", data));
    // A missing folder and a plain file are both refused, and a refusal keeps the previous folder.
    EXPECT_FALSE(platform.SetCurrentFolder("missing"));
    EXPECT_FALSE(platform.SetCurrentFolder("x.ctl"));
    EXPECT_EQ(std::string(platform.GetCurrentFolder()), temp / "Data/Sub");
    ASSERT_TRUE(platform.SetCurrentFolder(".."));
    EXPECT_EQ(std::string(platform.GetCurrentFolder()), temp / "Data");
    EXPECT_EQ(std::filesystem::current_path(), process_folder);
}

TEST_F(PlatformFilesTest, CreateFolderPathMakesEveryMissingPart) {
    temp.MakeFolder("Users");
    // The existing Users folder must be reused although the path spells it "users", so only Player
    // and save are made.
    ASSERT_TRUE(CreateFolderPath((temp / "users\\Player/save/").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Users/Player/save"));
    EXPECT_FALSE(temp.Exists("users"));
    EXPECT_TRUE(CreateFolderPath((temp / "Users").c_str()));  // nothing missing
    // CreateFolderPath is a free function, yet a relative path still starts at the living
    // platform's current folder.
    ASSERT_TRUE(platform.SetCurrentFolder(temp.path().c_str()));
    EXPECT_TRUE(CreateFolderPath("Rel/Path"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Rel/Path"));
}

TEST_F(PlatformFilesTest, CreateFolderPathRemovesWhatItMadeWhenAPartFails) {
    temp.MakeFolder("existing");
    // Common Linux file systems limit a name to 255 bytes, so the last part fails after new1 and
    // new2 could be made. Those two must go again, while the folder that existed before stays.
    const std::string too_long(300, 'x');
    EXPECT_FALSE(CreateFolderPath((temp / ("existing/new1/new2/" + too_long)).c_str()));
    EXPECT_TRUE(temp.Exists("existing"));
    EXPECT_FALSE(temp.Exists("existing/new1"));

    temp.WriteFile("existing/file", "");
    // The path steps into new1, back out through "..", and then fails because file is not a
    // folder. Undoing the work must not delete that file.
    EXPECT_FALSE(CreateFolderPath((temp / "existing/new1/../file/sub").c_str()));
    EXPECT_TRUE(temp.Exists("existing/file"));
}

TEST_F(PlatformFilesTest, FileAndFolderOperations) {
    ASSERT_TRUE(platform.CreateFolder((temp / "one").c_str()));
    EXPECT_FALSE(platform.CreateFolder((temp / "one").c_str()));
    EXPECT_FALSE(platform.CreateFolder((temp / "two/three").c_str()));  // one level only
    temp.WriteFile("one/f", "");
    EXPECT_FALSE(platform.RemoveFolder((temp / "one").c_str()));  // not empty
    // RemoveFile reports success as 0, unlike the folder calls, which return true.
    EXPECT_NE(platform.RemoveFile((temp / "one").c_str()), 0);  // not a file
    EXPECT_EQ(platform.RemoveFile((temp / "ONE/F").c_str()), 0);
    EXPECT_NE(platform.RemoveFile((temp / "one/f").c_str()), 0);
    EXPECT_TRUE(platform.RemoveFolder((temp / "one").c_str()));
}

TEST_F(PlatformFilesTest, StartProcessRunsInTheCurrentFolder) {
    ASSERT_TRUE(platform.SetCurrentFolder(temp.path().c_str()));
    // The quoted part must reach sh as a single argument. Its relative output file then shows
    // which folder the child was started in.
    ASSERT_TRUE(platform.StartProcess("sh -c \"echo started > started.txt\""));
    // The child runs on its own; wait for its file, bounded.
    for (int i = 0; i < 500 && !temp.Exists("started.txt"); ++i) usleep(10000);
    EXPECT_TRUE(temp.Exists("started.txt"));
    // A program that cannot be started is reported to the caller, not just to the child, and an
    // empty command line is refused.
    EXPECT_FALSE(platform.StartProcess("/no/such/program"));
    EXPECT_FALSE(platform.StartProcess(""));
}

TEST_F(PlatformFilesTest, Utf16ConversionsUseThePlatformBuffers) {
    const char* utf8 = platform.ToUtf8(u"Карта.klm");
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::string(utf8), "Карта.klm");
    const char16_t* utf16 = platform.ToUtf16("Карта.klm");
    ASSERT_NE(utf16, nullptr);
    EXPECT_EQ(std::u16string(utf16), u"Карта.klm");
    // These bytes encode U+D800, which valid UTF-8 may not contain, so the result is null instead
    // of a damaged string.
    EXPECT_EQ(platform.ToUtf16("\xED\xA0\x80"), nullptr);  // an encoded surrogate
    EXPECT_EQ(platform.ToUtf8(nullptr), nullptr);
}

// A null program folder makes the platform use the running executable's folder, which Linux
// exposes as the link /proc/self/exe.
TEST(PlatformProgramFolder, IsTheExecutablesFolderByDefault) {
    GManualTickClock clock;
    GPlatformWindows platform(nullptr, "Karvonia", nullptr, &clock);
    const std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(std::string(platform.GetProgramFolder()), kl::Utf8ToCp1251(expected));
}

// The constructor registers the platform and the destructor clears it, so code that goes through
// CurrentPlatform must allow for null.
TEST(PlatformCurrent, CurrentPlatformIsTheLivingOne) {
    GManualTickClock clock;
    {
        GPlatformWindows platform(nullptr, "Karvonia", "/tmp", &clock);
        EXPECT_EQ(CurrentPlatform, &platform);
    }
    EXPECT_EQ(CurrentPlatform, nullptr);
}

}  // namespace
