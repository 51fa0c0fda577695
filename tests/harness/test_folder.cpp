#include "tests/harness/test_folder.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace kl {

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

}  // namespace kl
