#include "engine/base/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kl {

namespace {

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, size_t max_size) {
    out.clear();
    // Non-blocking, so that opening a pipe does not wait for a writer; plain files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // A device or a pipe has no end to read to.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > max_size) {
        ::close(fd);
        return false;
    }
    // The size is a hint only (the file may change while it is read); the limit holds anyway.
    out.reserve(size_t(st.st_size));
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
        if (size_t(n) > max_size - out.size()) {
            good = false;
            break;
        }
        out.insert(out.end(), block, block + n);
    }
    ::close(fd);
    if (!good) {
        out.clear();
        out.shrink_to_fit();
    }
    return good;
}

bool WriteFileReplacing(const std::filesystem::path& path, const void* data, size_t size) {
    if (size > 0 && data == nullptr) return false;
    std::filesystem::path target = path;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Renaming over the link would replace the link, not the file it names.
        std::error_code error;
        target = std::filesystem::weakly_canonical(path, error);
        if (error) return false;
    }
    mode_t mode = 0644;
    if (::stat(target.c_str(), &st) == 0) {
        // Renaming over a device or a folder would replace it (or fail after the write).
        if (!S_ISREG(st.st_mode)) return false;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // exclusive: never another file's name
    if (fd < 0) return false;
    bool good = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    if (good && ::fchmod(fd, mode) != 0) good = false;
    if (good && ::fsync(fd) != 0) good = false;
    if (::close(fd) != 0) good = false;
    if (good && ::rename(temp.c_str(), target.c_str()) != 0) good = false;
    if (!good) ::unlink(temp.c_str());
    return good;
}

bool AppendToFile(const std::filesystem::path& path, const void* data, size_t size) {
    if (size > 0 && data == nullptr) return false;
    // Non-blocking, so that opening a pipe does not wait for a reader; plain files ignore it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bool good = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    // Cut back to the old length: the file never ends in a partial record.
    if (!good && ::ftruncate(fd, st.st_size) != 0) good = false;
    if (::close(fd) != 0) good = false;
    return good;
}

}  // namespace kl
