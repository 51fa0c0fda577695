/*
 * Carries out the platform's file, folder and process calls on POSIX. Names mostly go through
 * GetOsPath, which makes them absolute against current_os_folder_ and resolves them ignoring case.
 * SetCurrentFolder changes only that member and its text form, not the working folder of the
 * process, so StartProcess has to hand it to each child. The standard folders are worked out on
 * first request and then kept in folders_. File and folder searches share one result list and one
 * position.
 */
#include "engine/platform/platform_windows.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"

extern char** environ;

namespace {

// write may take fewer bytes than asked, so the loop goes on from where it stopped. An interrupted
// call is tried again; a write of zero bytes counts as failure, since repeating it could loop for
// ever.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when a file and a folder can be made in folder. Both names are made exclusively, so
// nothing that is there already is touched, and both are removed again.
bool CanMakeFilesIn(const std::string& folder, uint32_t time) {
    // The root is dropped from the stem to avoid a double slash: "/a" at time 1234 gives
    // "/a/1234XXXXXX", whose X's mkostemp replaces in place.
    const std::string stem = (folder == "/" ? "" : folder) + "/" + std::to_string(time);
    std::string file_name = stem + "XXXXXX";
    const int fd = mkostemp(file_name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const uint8_t byte = 0;
    // Writing a byte also catches a disk that can take a new name but no data.
    bool ok = WriteAll(fd, &byte, 1);
    // close comes first in the condition so that it runs even after a failed write; its own result
    // counts because some file systems report a write error only here.
    ok = close(fd) == 0 && ok;
    unlink(file_name.c_str());
    if (!ok) return false;
    std::string folder_name = stem + "fXXXXXX";
    if (!mkdtemp(folder_name.data())) return false;
    rmdir(folder_name.c_str());
    return true;
}

// Words of a command line; double quotes group words and are dropped.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even when nothing follows, so "" yields an empty word. Quotes
            // may also open inside a word: a"b c"d becomes the single word ab cd. An unclosed
            // quote runs to the end of the line.
            in_word = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // The last word has no blank after it to push it.
    if (in_word) words.push_back(word);
    return words;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

GPlatformWindows::GPlatformWindows(GPlatformClient* game, const char* program_name, const char* program_folder,
                                   GTickClock* clock)
    : GPlatform(game, program_name), clock_(clock ? clock : &SdlTickClock()) {
    if (program_folder) program_folder_override_ = program_folder;
    std::error_code error;
    current_os_folder_ = kl::AbsoluteOsPath(std::filesystem::current_path(error).string(), "/");
    // On an error current_path gives an empty path, so the root stands in and later relative names
    // still have an absolute base.
    if (error) current_os_folder_ = "/";
    current_folder_ = kl::OsPathToText(current_os_folder_).c_str();
    // The event is shared by the whole process; a tick left set from before would end the first
    // wait at once.
    TickEvent().Reset();
}

GPlatformWindows::~GPlatformWindows() {
    for (int id : timer_ids_) clock_->StopPeriodic(id);
    // WNOHANG collects the children that have already ended and leaves the others running, so
    // destruction does not wait for them.
    for (pid_t child : children_) waitpid(child, nullptr, WNOHANG);
}

std::string GPlatformWindows::GetOsPath(const char* name) {
    return kl::ResolveIgnoringCase(kl::AbsoluteOsPath(kl::NameToOsPath(name ? name : ""), current_os_folder_));
}

const char* GPlatformWindows::GetProgramFolder() {
    CMagicString& cached = folders_[FOLDER_PROGRAM];
    if (cached.IsEmpty()) {
        std::string folder = program_folder_override_;
        // The folder given to the constructor wins, then the folder of the executable, then the
        // current folder. The result is cached, so a later SetCurrentFolder does not move it.
        if (folder.empty()) {
            std::error_code error;
            folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
            if (error || folder.empty()) folder = current_os_folder_;
        }
        folder = kl::AbsoluteOsPath(folder, current_os_folder_);
        if (folder.back() != '/') folder += '/';
        cached = kl::OsPathToText(folder).c_str();
    }
    return cached.c_str();
}

const char* GPlatformWindows::GetObjectFolder() { return CacheSubFolder(FOLDER_OBJECT, GetProgramFolder(), "Object"); }
const char* GPlatformWindows::GetImageFolder() { return CacheSubFolder(FOLDER_IMAGE, GetProgramFolder(), "Image"); }

const char* GPlatformWindows::GetDataFolder() {
    CMagicString& cached = folders_[FOLDER_DATA];
    if (!cached.IsEmpty()) return cached.c_str();
    const char* program = GetProgramFolder();
    // Whether the program folder can be written is found by trying it, once, because the answer is
    // cached. If it fails, the data goes to a folder named program_name_ under the shared data
    // folder, or under the temporary folder when there is none.
    if (CanMakeFilesIn(GetOsPath(program), GetTime())) {
        cached = program;
        return cached.c_str();
    }
    std::string base = kl::SharedDataFolder();
    if (base.empty()) {
        std::error_code error;
        base = std::filesystem::temp_directory_path(error).string();
        if (error || base.empty()) base = "/tmp";
    }
    CMagicString folder(kl::OsPathToText(base).c_str());
    if (folder.CharAt(folder.length - 1) != '/' && folder.CharAt(folder.length - 1) != '\\') folder = folder + '/';
    folder = folder + program_name_;
    CreateFolderPath(folder.c_str());
    cached = folder + '/';
    return cached.c_str();
}

const char* GPlatformWindows::GetAutosaveFolder() {
    CMagicString& cached = folders_[FOLDER_AUTOSAVE];
    if (cached.IsEmpty()) {
        const char* data = GetDataFolder();
        const CMagicString folder = CMagicString(data) + CMagicString("autosave");
        kl::CreateOsFolderPath(kl::AbsoluteOsPath(kl::NameToOsPath(folder.c_str()), current_os_folder_));
        // The data folder's own last character serves as the separator, so a data folder "/g/"
        // gives "/g/autosave/".
        cached = folder + data[std::strlen(data) - 1];
    }
    return cached.c_str();
}

const char* GPlatformWindows::FindFirst(const char* folder, const char* extension) {
    // The whole listing is taken here, so files made or removed while the caller steps through it
    // do not disturb the search. It also replaces any search in progress, including one for
    // folders.
    search_results_ = kl::ListOsFolder(GetOsPath(folder), false, kl::NameToOsPath(extension ? extension : ""));
    search_next_ = 0;
    return NextSearchResult();
}

const char* GPlatformWindows::FindFirstFolder(const char* folder) {
    search_results_ = kl::ListOsFolder(GetOsPath(folder), true);
    search_next_ = 0;
    return NextSearchResult();
}

const char* GPlatformWindows::FindNext() { return NextSearchResult(); }
const char* GPlatformWindows::FindNextFolder() { return NextSearchResult(); }

const char* GPlatformWindows::NextSearchResult() {
    if (search_next_ >= search_results_.size()) {
        // Dropping the list at the end keeps further calls returning null until a new search
        // starts.
        search_results_.clear();
        search_next_ = 0;
        return nullptr;
    }
    // The returned text lives in search_result_, so the next name found overwrites it; a caller
    // that needs it longer must copy it.
    search_result_ = search_results_[search_next_++].c_str();
    return search_result_.c_str();
}

int GPlatformWindows::RemoveFile(const char* path) { return unlink(GetOsPath(path).c_str()) == 0 ? 0 : -1; }

// mkdir makes only the last folder of the path, and fails when it already exists.
bool GPlatformWindows::CreateFolder(const char* path) { return mkdir(GetOsPath(path).c_str(), 0777) == 0; }

bool GPlatformWindows::RemoveFolder(const char* path) { return rmdir(GetOsPath(path).c_str()) == 0; }

bool GPlatformWindows::ReadWholeFile(const char* path, FILE_DATA& data) {
    std::vector<uint8_t> bytes;
    // data is assigned only after the whole read has succeeded, so on failure it keeps what it
    // held.
    if (!kl::ReadWholeFile(GetOsPath(path), bytes, kMaxWholeFileSize)) return false;
    data.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

bool GPlatformWindows::WriteWholeFile(const char* path, const FILE_DATA& data) {
    // A negative length would turn into a huge size_t below. Null data is accepted only with
    // length 0.
    if (data.length < 0 || (data.length > 0 && !data.data)) return false;
    const CMagicString folder = CMagicString(path).GetFolder();
    if (!folder.IsEmpty())
        kl::CreateOsFolderPath(kl::AbsoluteOsPath(kl::NameToOsPath(folder.c_str()), current_os_folder_));
    return kl::WriteFileReplacing(GetOsPath(path), data.data, static_cast<size_t>(data.length));
}

bool GPlatformWindows::SetCurrentFolder(const char* path) {
    const std::string folder = GetOsPath(path);
    // Execute permission on a folder is the right to reach the files in it. On failure both forms
    // of the current folder stay as they were.
    if (!IsFolder(folder) || access(folder.c_str(), X_OK) != 0) return false;
    current_os_folder_ = folder;
    current_folder_ = kl::OsPathToText(folder).c_str();
    return true;
}

bool GPlatformWindows::StartProcess(const char* command_line) {
    // Collects children that have ended so they do not stay as zombies. waitpid gives 0 while a
    // child still runs; a pid or an error both mean there is nothing left to wait for.
    for (auto it = children_.begin(); it != children_.end();)
        it = waitpid(*it, nullptr, WNOHANG) != 0 ? children_.erase(it) : it + 1;

    std::vector<std::string> words = SplitCommandLine(command_line ? command_line : "");
    if (words.empty()) return false;
    for (std::string& word : words) word = kl::Cp1251ToUtf8(word);
    std::string program = words[0];
    // Only this copy gets forward slashes; words[0], which the child receives as its first
    // argument, keeps the caller's form.
    std::replace(program.begin(), program.end(), '\\', '/');
    if (program.find('/') != std::string::npos) {
        program = GetOsPath(kl::Utf8ToCp1251(program).c_str());
    } else {
        // As Windows finds a program: the program's folder, then the
        // current folder, then the search path.
        for (const std::string& folder : {GetOsPath(GetProgramFolder()), current_os_folder_}) {
            // When neither folder holds the program, the bare name remains and posix_spawnp looks
            // through PATH.
            const std::string candidate = kl::ResolveIgnoringCase(kl::AbsoluteOsPath(program, folder));
            if (IsExecutableFile(candidate)) {
                program = candidate;
                break;
            }
        }
    }
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay unchanged until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in the platform's current folder, without a change of folder in this
    // process.
    posix_spawn_file_actions_addchdir_np(&actions, current_os_folder_.c_str());
    pid_t child = 0;
    // The error comes back as the result, not through errno.
    const int result = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;
    children_.push_back(child);
    return true;
}
