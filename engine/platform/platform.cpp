/*
 * Implements the parts of the platform layer that need no window system: cached folder texts, the
 * user name, UTF conversion and file access by name. Folder getters build on one another, from the
 * program or data folder down to the save folder, and fill their slot in folders_ on first use.
 * The free functions go through CurrentPlatform while one exists and otherwise resolve names
 * against the process's own folder.
 */
#include "engine/platform/platform.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"
#include "engine/text/utf.h"

GPlatform* CurrentPlatform = nullptr;

GPlatform::GPlatform(GPlatformClient* game, const char* program_name)
    : game_(game), program_name_(program_name) {
    CurrentPlatform = this;
}

GPlatform::~GPlatform() {
    // The pointer is cleared only if it still names this object, since a platform constructed
    // later may have replaced it.
    if (CurrentPlatform == this) CurrentPlatform = nullptr;
}

// Reusing the parent's last character keeps its separator style: "Data/" and "Users" give
// "Data/Users/". With no parent nothing is cached, so a later call tries again.
const char* GPlatform::CacheSubFolder(Folder slot, const char* parent, const char* name) {
    CMagicString& cached = folders_[slot];
    if (cached.IsEmpty() && parent) {
        const size_t parent_length = std::strlen(parent);
        cached = CMagicString(parent) + CMagicString(name);
        if (parent_length > 0) cached = cached + parent[parent_length - 1];
    }
    return cached.IsEmpty() ? nullptr : cached.c_str();
}

const char* GPlatform::GetUsersFolder() { return CacheSubFolder(FOLDER_USERS, GetDataFolder(), "Users"); }

const char* GPlatform::GetUserFolder() {
    if (user_name_.IsEmpty()) return nullptr;
    return CacheSubFolder(FOLDER_USER, GetUsersFolder(), user_name_.c_str());
}

// Unlike the other getters here, this creates its folder, and only when the slot is empty; after a
// change of user the next call does so again.
const char* GPlatform::GetSaveFolder() {
    CMagicString& cached = folders_[FOLDER_SAVE];
    if (cached.IsEmpty()) {
        const char* user = GetUserFolder();
        if (!user) return nullptr;
        const CMagicString folder = CMagicString(user) + CMagicString("save");
        CreateFolder(folder.c_str());
        cached = folder + user[std::strlen(user) - 1];
    }
    return cached.c_str();
}

const char* GPlatform::GetMusicFolder() { return CacheSubFolder(FOLDER_MUSIC, GetProgramFolder(), "Music"); }
const char* GPlatform::GetSoundFolder() { return CacheSubFolder(FOLDER_SOUND, GetProgramFolder(), "Sound"); }
const char* GPlatform::GetMapsFolder() { return CacheSubFolder(FOLDER_MAPS, GetProgramFolder(), "Maps"); }
const char* GPlatform::GetInitFolder() { return CacheSubFolder(FOLDER_INIT, GetProgramFolder(), "Init"); }

const char* GPlatform::GetSettingsFolder() {
    CMagicString& cached = folders_[FOLDER_SETTINGS];
    if (cached.IsEmpty()) cached = GetDataFolder();
    return cached.c_str();
}

void GPlatform::SetUserName(const char* name) {
    const CMagicString new_name(name);
    // Setting the same name again keeps the cached folder texts.
    if (new_name == user_name_) return;
    user_name_ = new_name;
    // Only these two texts contain the user name, so the other slots stay.
    folders_[FOLDER_USER] = "";
    folders_[FOLDER_SAVE] = "";
}

const char* GPlatform::ConvertToUtf8(const char16_t* text) {
    if (!text) return nullptr;
    size_t units = 0;
    while (text[units] != 0) ++units;
    // A UTF-16 unit needs at most three UTF-8 bytes, so this leaves room to spare, terminator
    // included.
    const size_t needed = 5 * units + 5;
    if (utf8_buffer_.size() < needed) utf8_buffer_.resize(needed);
    const char16_t* source = text;
    uint8_t* target = reinterpret_cast<uint8_t*>(utf8_buffer_.data());
    // The terminator is converted with the text. The buffer never shrinks, so without it a short
    // text would run on into the remains of a longer one.
    if (ConvertUtf16ToUtf8(source, text + units + 1, target, target + utf8_buffer_.size()) != UTF_CONVERTED)
        return nullptr;
    return utf8_buffer_.c_str();
}

const char16_t* GPlatform::ConvertToUtf16(const char* text) {
    if (!text) return nullptr;
    const size_t bytes = std::strlen(text);
    // UTF-8 never needs more UTF-16 units than it has bytes: four bytes make at most two units.
    if (utf16_buffer_.size() < bytes + 1) utf16_buffer_.resize(bytes + 1);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text);
    char16_t* target = utf16_buffer_.data();
    if (ConvertUtf8ToUtf16(source, source + bytes + 1, target, target + utf16_buffer_.size()) != UTF_CONVERTED)
        return nullptr;
    return utf16_buffer_.c_str();
}

namespace {

// The folder relative names start from.
std::string BaseOsFolder() {
    if (CurrentPlatform) return CurrentPlatform->GetOsPath("");
    std::error_code error;
    std::string base = std::filesystem::current_path(error).string();
    return error ? "/" : base;
}

}  // namespace

bool CreateFolderPath(const char* path) {
    // The path is passed on without resolving case, because CreateOsFolderPath matches existing
    // parts itself.
    return kl::CreateOsFolderPath(kl::AbsoluteOsPath(kl::NameToOsPath(path ? path : ""), BaseOsFolder()));
}

std::string OsPathOfName(const char* name) {
    if (CurrentPlatform) return CurrentPlatform->GetOsPath(name);
    return kl::ResolveIgnoringCase(kl::AbsoluteOsPath(kl::NameToOsPath(name ? name : ""), BaseOsFolder()));
}

std::string NameInFolder(const char* folder, const char* name) {
    std::string path = folder ? folder : "";
    // A backslash counts as a separator too, so "Maps\" gets no extra "/".
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + (name ? name : "");
}

bool ReadNamedFile(const char* name, std::vector<uint8_t>& bytes, size_t max_size) {
    return kl::ReadWholeFile(OsPathOfName(name), bytes, max_size);
}

std::vector<std::string> ListNamedFiles(const char* folder, const char* extension) {
    // The extension is converted because ListOsFolder compares in UTF-8; a null one becomes empty
    // and selects the names without a dot.
    return kl::ListOsFolder(OsPathOfName(folder), false, kl::NameToOsPath(extension ? extension : ""));
}
