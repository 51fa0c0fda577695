#pragma once
// Holds GPlatform and TIMER_DATA.
// GPlatform: the engine's operating-system layer: the main loop and tick timer, the main
// window's state, the program's and the user's folders, file search, whole files, the
// current folder and process start. GPlatformWindows (platform_windows.h) implements it on
// SDL2 and POSIX; everyone reaches it through CurrentPlatform.
//
// Texts crossing this interface are CP1251, like every text inside the system; the platform
// converts them to UTF-8 for the OS. Either "/" or "\" separates; relative names are resolved
// against the platform's current folder (the process's own is never changed); a name that is
// missing is looked up again ignoring case, folder by folder. Folder texts end with "/".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/file_data.h"
#include "engine/text/magic_string.h"

class GPlatformClient;

// The tick-timer record kept by the game object: the period and the timer id (0 = none).
struct TIMER_DATA {
    uint32_t period = 0;
    int32_t id = 0;
};

class GPlatform {
public:
    GPlatform(GPlatformClient* game, const char* program_name);
    GPlatform(const GPlatform&) = delete;
    GPlatform& operator=(const GPlatform&) = delete;
    virtual ~GPlatform();

    virtual void Init() {}
    // Runs until QuitLoop: window events first, then at most one tick per timer period.
    virtual void RunLoop() = 0;
    virtual void QuitLoop() = 0;
    // 0 on success (the id is written into the record), else an error code and id 0.
    virtual int StartTimer(TIMER_DATA& timer) = 0;
    virtual void StopTimer(TIMER_DATA& timer) = 0;
    virtual bool IsActive() = 0;
    virtual bool IsMinimised() = 0;
    virtual void Minimise() = 0;
    virtual void ShowMaximised() = 0;
    // Outside the main loop (the start-up loading runs without it): takes in what the window
    // system reported, so that IsActive answers for now; the events wait for the loop.
    virtual void RefreshWindowState() {}
    // Milliseconds, wrapping like GetTickCount.
    virtual uint32_t GetTime() = 0;

    // Folders, computed on first use and cached; the pointers stay valid while the platform
    // lives, except that the user and save folders are recomputed after the user changes.
    virtual const char* GetProgramFolder() = 0;
    virtual const char* GetObjectFolder() = 0;    // program + "Object/"
    virtual const char* GetImageFolder() = 0;     // program + "Image/"
    // The program folder when a file and a folder can be made there, else the shared
    // application-data folder + program name + "/", made with all its parents.
    virtual const char* GetDataFolder() = 0;
    virtual const char* GetUsersFolder();         // data + "Users/"
    virtual const char* GetUserFolder();          // none without a user; users + name + "/"
    virtual const char* GetSaveFolder();          // user + "save/", made one level
    virtual const char* GetMusicFolder();         // program + "Music/"
    virtual const char* GetSoundFolder();         // program + "Sound/"
    virtual const char* GetMapsFolder();          // program + "Maps/"
    virtual const char* GetSettingsFolder();      // the data folder; the .ctl files live here
    virtual const char* GetInitFolder();          // program + "Init/"
    virtual const char* GetAutosaveFolder() = 0;  // data + "autosave/", made with its parents

    // File search, one at a time, names in name order. FindFirst lists the plain files of
    // folder matching "*." + extension ("*" lists every file, with or without extension);
    // FindFirstFolder lists the sub-folders but "." and "..". None when there are no more.
    // The answer lives until the next search call.
    virtual const char* FindFirst(const char* folder, const char* extension) = 0;
    virtual const char* FindNext() = 0;
    virtual const char* FindFirstFolder(const char* folder) = 0;
    virtual const char* FindNextFolder() = 0;

    // UTF-16 <-> UTF-8 in the platform's buffers (overwritten by the next call of the same
    // kind); none for none or when the text is not convertible.
    virtual const char* ToUtf8(const char16_t* text) { return ConvertToUtf8(text); }
    virtual const char16_t* ToUtf16(const char* text) { return ConvertToUtf16(text); }

    // The largest file read whole. The largest files the game reads whole are pictures (theme
    // images, fonts, "Image" pictures, cursors); the largest picture the decoder takes, 2048 x
    // 2048 at 32 bits, is 16 MiB as an uncompressed TGA. Twice that leaves room for what comes
    // with a picture while a stray huge file cannot take the memory.
    static constexpr size_t kMaxWholeFileSize = size_t(32) << 20;

    virtual int RemoveFile(const char* path) = 0;  // 0 on success
    virtual bool CreateFolder(const char* path) = 0;  // one level
    virtual bool RemoveFolder(const char* path) = 0;  // an empty folder
    // False when the file is not a plain file, cannot be opened or read, or is larger than
    // kMaxWholeFileSize; the data is then unchanged.
    virtual bool ReadWholeFile(const char* path, FILE_DATA& data) = 0;
    // Makes the path's folders, then writes the file through a temporary file renamed over
    // the old one (kl::WriteFileReplacing); false when any step fails, and the old file then
    // stays as it was.
    virtual bool WriteWholeFile(const char* path, const FILE_DATA& data) = 0;
    // False (and no change) when the folder cannot be entered.
    virtual bool SetCurrentFolder(const char* path) = 0;
    virtual const char* GetCurrentFolder() = 0;  // without a trailing separator
    // Starts a program (quotes group words); false when it cannot be started.
    virtual bool StartProcess(const char* command_line) = 0;
    virtual void Sleep(uint32_t ms) = 0;

    // Sets the current user; a different name empties the cached user and save folders.
    void SetUserName(const char* name);
    const CMagicString& GetUserName() const { return user_name_; }
    const CMagicString& GetProgramName() const { return program_name_; }
    GPlatformClient* GetGame() const { return game_; }

    // The OS path (UTF-8) that a name stands for: relative to the current folder, either
    // separator, the existing spelling of every folder and file found ignoring case.
    virtual std::string GetOsPath(const char* name) = 0;

    const char* ConvertToUtf8(const char16_t* text);
    const char16_t* ConvertToUtf16(const char* text);

protected:
    // The cached folder texts, in order.
    enum Folder {
        FOLDER_PROGRAM,
        FOLDER_DATA,
        FOLDER_OBJECT,
        FOLDER_IMAGE,
        FOLDER_USERS,
        FOLDER_USER,
        FOLDER_SAVE,
        FOLDER_MUSIC,
        FOLDER_SOUND,
        FOLDER_MAPS,
        FOLDER_SETTINGS,
        FOLDER_INIT,
        FOLDER_AUTOSAVE,
        FOLDER_COUNT
    };
    // parent + name + the parent's last character, cached in slot.
    const char* CacheSubFolder(Folder slot, const char* parent, const char* name);

    GPlatformClient* game_;
    CMagicString program_name_;
    CMagicString user_name_;
    CMagicString folders_[FOLDER_COUNT];
    CMagicString current_folder_;
    std::string utf8_buffer_;
    std::u16string utf16_buffer_;
};

// Creates every missing folder of path (CP1251, either separator; relative to
// CurrentPlatform's current folder, else the process's). When a part cannot be made, the
// folders this call made are removed again, and the answer is false; folders that were there
// before are never removed.
bool CreateFolderPath(const char* path);

// Files by name for code that may run without the platform object (the data loaders, the
// error log and their tests). Names are resolved as GPlatform::GetOsPath does, against
// CurrentPlatform's current folder, else against the process's.
std::string OsPathOfName(const char* name);
// folder + name, with a "/" between them unless the folder is empty or ends in a separator.
std::string NameInFolder(const char* folder, const char* name);
// The whole file (kl::ReadWholeFile); false when it cannot be read or is larger than max_size.
bool ReadNamedFile(const char* name, std::vector<uint8_t>& bytes,
                   size_t max_size = GPlatform::kMaxWholeFileSize);
// The plain files of a folder that GPlatform::FindFirst would list, in its order, without
// disturbing a search in progress.
std::vector<std::string> ListNamedFiles(const char* folder, const char* extension);

// The platform object while it exists.
extern GPlatform* CurrentPlatform;
