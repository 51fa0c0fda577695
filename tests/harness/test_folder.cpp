/*
 * Gives each test its own temporary folder, deleted with the object, and wraps file reading and
 * writing for text.
 */
#include "tests/harness/test_folder.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/file_io.h"

namespace kl {

// Process id and counter keep names apart: tag "startup" in process 4242 first gives
// "kl-startup-4242-0/". Leftovers under that name are removed first.
TestFolder::TestFolder(const char* tag) {
    static std::atomic<int> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("kl-" + std::string(tag) + "-" +
                                        std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++));
    std::error_code error;
    std::filesystem::remove_all(base, error);
    std::filesystem::create_directories(base, error);
    path_ = base.string() + "/";
}

TestFolder::~TestFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string ReadTextFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // An unreadable file gives the same empty text as an empty one.
    if (!ReadWholeFile(path, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    return WriteFileReplacing(path, text.data(), text.size());
}

}  // namespace kl
