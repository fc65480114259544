#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "internal.h"

namespace platform {

std::u16string_view NativePathSeparator() { return u"/"; }

namespace detail {

std::u16string SystemProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return u"/";
    std::string path(buf, static_cast<size_t>(n));
    auto cut = path.rfind('/');
    if (cut == 0 || cut == std::string::npos) return u"/";
    return FromUtf8(path.substr(0, cut));
}

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it names an absolute path, else the
// default below the home folder.
std::string BaseFolder(const char* variable, const char* belowHome) {
    if (const char* v = std::getenv(variable); v && v[0] == '/') return v;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + belowHome;
}

}  // namespace

std::u16string SystemUserFolder(UserFolderKind kind) {
    const std::string base = kind == UserFolderKind::Settings
                                 ? BaseFolder("XDG_CONFIG_HOME", "/.config")
                                 : BaseFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? std::u16string() : FromUtf8(base + "/yudetama-timer");
}

bool SystemFolderWritable(std::u16string_view folder) {
    const std::string path = ToUtf8(folder);
    // An unnamed file tells what creating one would meet (permissions,
    // a read-only mount, /proc) and leaves nothing behind.
    int fd = open(path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    // A file system without unnamed files: a named one, gone at once.
    std::string probe = path + "/.yudetama-probe-XXXXXX";
    fd = mkstemp(probe.data());
    if (fd < 0) return false;
    unlink(probe.c_str());
    close(fd);
    return true;
}

bool SystemEntryExists(std::u16string_view path) {
    struct stat st {};
    return lstat(ToUtf8(path).c_str(), &st) == 0;
}

bool SystemMakeUserFolder(std::u16string_view folder) {
    const std::string path = ToUtf8(folder);
    for (size_t cut = path.find('/', 1);; cut = path.find('/', cut + 1)) {
        const std::string part = path.substr(0, cut);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (cut == std::string::npos) break;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace detail
}  // namespace platform
