#pragma once
// A folder of the fuzz run's own for targets whose loaders read real files: on tmpfs when there
// is one, made on the first call and removed when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

// tag names the folder ("kl-TAG-fuzz-XXXXXX"); it is read on the first call only.
inline const std::string& FuzzFolder(const char* tag) {
    // Never destroyed: the exit handler that removes the folder still reads it.
    static const std::string& folder = *new std::string([tag] {
        const std::string name = std::string("kl-") + tag + "-fuzz-XXXXXX";
        std::string pattern = "/dev/shm/" + name;
        if (!mkdtemp(pattern.data())) {
            pattern = "/tmp/" + name;
            if (!mkdtemp(pattern.data())) std::abort();
        }
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(FuzzFolder(nullptr), error);
        });
        return pattern + "/";
    }());
    return folder;
}
