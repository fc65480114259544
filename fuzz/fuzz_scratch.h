// A folder of the fuzzing process's own for the files an input becomes.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        // In memory where there is such a place: a save flushes to disk.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        static char made[4096];
        const std::string templ = (base / "yt-fuzz-XXXXXX").string();
        if (templ.size() >= sizeof made) std::abort();
        templ.copy(made, templ.size());
        if (!::mkdtemp(made)) std::abort();
        // Gone when the fuzzer ends normally; `made` outlives every destructor.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return std::filesystem::path(made);
    }();
    return folder;
}

}  // namespace fuzz
