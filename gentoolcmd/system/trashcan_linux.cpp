#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "gentoolcmd/descriptor_linux.h"
#include "system/trashcan.h"

namespace gentoolcmd::detail {
namespace {

namespace fs = std::filesystem;

struct TrashPlace {
    fs::path Root;      // holds files/ and info/
    fs::path PathBase;  // the info's Path is relative to it; empty: absolute
};

bool MakeFolders(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A trash folder of our own that is a real folder (no link to elsewhere).
bool PrivateFolder(const fs::path& p) {
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool Prepare(const fs::path& root) {
    return MakeFolders(root / "files") && MakeFolders(root / "info");
}

fs::path HomeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    }
    if (h.empty()) return {};
    return fs::path(h) / ".local" / "share" / "Trash";
}

dev_t DeviceOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

// The top folder of the file system that holds `folder`.
fs::path MountTop(fs::path folder, dev_t dev) {
    while (folder.has_relative_path()) {
        fs::path up = folder.parent_path();
        if (DeviceOf(up) != dev) break;
        folder = up;
    }
    return folder;
}

std::optional<TrashPlace> FindTrash(const fs::path& folder, dev_t dev) {
    const fs::path home = HomeTrash();
    if (!home.empty() && Prepare(home) && DeviceOf(home / "files") == dev)
        return TrashPlace{home, {}};

    const fs::path top = MountTop(folder, dev);
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared .Trash counts only when it is a sticky real folder.
    struct stat st {};
    const fs::path shared = top / ".Trash";
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const fs::path mine = shared / uid;
        if (PrivateFolder(mine) && Prepare(mine) && DeviceOf(mine) == dev)
            return TrashPlace{mine, top};
    }
    const fs::path own = top / (".Trash-" + uid);
    if (PrivateFolder(own) && Prepare(own) && DeviceOf(own) == dev) return TrashPlace{own, top};
    return std::nullopt;
}

std::string Escape(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

constexpr size_t kNameMax = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// Longer extensions are no extensions worth keeping whole.
constexpr size_t kExtensionMax = 16;

// The name in files/ for the n-th try: the item's own name, with ".n" before
// its extension from the second try, cut so that the info file's name fits
// the file system too (the restore information keeps the real name).
std::string NameTry(const std::string& base, int n) {
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || base.size() - dot > kExtensionMax)
        dot = base.size();
    std::string stem = base.substr(0, dot);
    std::string tail = n == 1 ? std::string() : std::string(".").append(std::to_string(n));
    tail += base.substr(dot);
    const size_t room = kNameMax - kInfoSuffix.size() - tail.size();
    if (stem.size() > room) {
        size_t cut = room;
        // Never in the middle of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return stem + tail;
}

}  // namespace

int MoveToTrash(const std::filesystem::path& item) {
    std::error_code ec;
    const fs::path name = item.filename();
    if (name.empty() || name == "." || name == "..") return EINVAL;
    fs::path folder =
        fs::canonical(item.has_parent_path() ? item.parent_path() : fs::path("."), ec);
    if (ec) return ENOENT;
    const fs::path full = folder / name;

    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) return errno;
    const auto place = FindTrash(folder, st.st_dev);
    if (!place) return EXDEV;

    const std::string pathText =
        place->PathBase.empty() ? full.string() : full.lexically_relative(place->PathBase).string();
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info =
        "[Trash Info]\nPath=" + Escape(pathText) + "\nDeletionDate=" + date + "\n";

    for (int n = 1; n < 100000; ++n) {
        const std::string trashName = NameTry(name.string(), n);
        const fs::path infoFile = place->Root / "info" / (trashName + std::string(kInfoSuffix));
        const fs::path target = place->Root / "files" / trashName;
        // The info file, created exclusively, reserves the name.
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        struct stat taken {};
        if (::lstat(target.c_str(), &taken) == 0) {
            ::close(fd);
            ::unlink(infoFile.c_str());
            continue;
        }
        const bool written = WriteAll(fd, info.data(), info.size());
        if (::close(fd) != 0 || !written) {
            const int err = errno ? errno : EIO;
            ::unlink(infoFile.c_str());
            return err;
        }
        if (::rename(full.c_str(), target.c_str()) != 0) {
            const int err = errno;
            ::unlink(infoFile.c_str());
            return err;
        }
        return 0;
    }
    return EEXIST;
}

}  // namespace gentoolcmd::detail
