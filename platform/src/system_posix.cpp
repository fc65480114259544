/*
 * Finds the running executable's folder through Linux's /proc, and supplies the path separator and
 * local time.
 */
#include <limits.h>
#include <unistd.h>

#include <string>

#include "internal.h"

namespace platform {

std::u16string_view NativePathSeparator() { return u"/"; }

namespace detail {

std::u16string SystemProgramFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return u"/";
    std::string path(buf, static_cast<size_t>(n));
    auto cut = path.rfind('/');
    if (cut == 0 || cut == std::string::npos) return u"/";
    return Utf8ToUtf16(path.substr(0, cut));
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace detail
}  // namespace platform
