#include "engine/base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace kl {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, size_t max_size) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t block[65536];
    bool good = true;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            good = false;
            break;
        }
        if (n == 0) break;
        if (out.size() + size_t(n) > max_size) {
            good = false;
            break;
        }
        out.insert(out.end(), block, block + n);
    }
    ::close(fd);
    if (!good) out.clear();
    return good;
}

bool WriteFileReplacing(const std::filesystem::path& path, const void* data, size_t size) {
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());  // exclusive: never another file's name
    if (fd < 0) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    bool good = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            good = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (good && ::fsync(fd) != 0) good = false;
    if (::close(fd) != 0) good = false;
    if (good) ::chmod(temp.c_str(), 0644);
    if (good && ::rename(temp.c_str(), path.c_str()) != 0) good = false;
    if (!good) ::unlink(temp.c_str());
    return good;
}

}  // namespace kl
