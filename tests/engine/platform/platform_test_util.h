/*
 * Makes a folder under the system's temporary directory for one test and deletes it with its
 * contents when the object goes out of scope. File names handed to the methods are taken relative
 * to that folder.
 */
#pragma once
// A unique temporary folder per test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kl-platform-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself. If it fails, path_ stays empty and the
        // destructor removes nothing.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        // Passing an error_code keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    const std::string& path() const { return path_; }
    // The folder as the platform's texts spell folders: with a trailing "/".
    std::string folder() const { return path_ + "/"; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(*this / name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

private:
    std::string path_;
};
