#pragma once
// A fresh, empty folder of its own under the system's temporary folder, removed with
// everything in it when the object goes. Several test programs run at once, so every folder
// name carries the process id and a counter.
#include <string>

namespace kl {

class TestFolder {
public:
    explicit TestFolder(const char* tag);
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder();

    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A whole file as text, empty when it cannot be read; text written as a whole file (replacing
// one there), false when it cannot be.
std::string ReadTextFile(const std::string& path);
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace kl
