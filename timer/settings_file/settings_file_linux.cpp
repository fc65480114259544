// The settings file on POSIX systems: the new file is made only where no name
// is (so no planted link is followed), and the folder is used through one
// descriptor from the first check to the rename.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <string>

#include "gentoolcmd/descriptor_linux.h"
#include "platform/codepage.h"
#include "timer/settings_file/settings_file_io.h"

namespace timer::settings_file::detail {
namespace {

using gentoolcmd::detail::Descriptor;

constexpr int kMaxLinkHops = 40;
constexpr int kNameTries = 100;

std::string FolderOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string LeafOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file a path finally names, following links as editors do; false for a
// loop of links.
bool FollowLinks(std::string& path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n <= 0) return false;
        to.resize(static_cast<size_t>(n));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    return false;
}

// Where the folder takes no new file: the old file itself, written from its
// start, cut to the new length and flushed. Its mode and owner stay as they
// are; a crash midway may leave it half new, which a save beside it avoids.
bool RewriteInPlace(int folder, const std::string& leaf, const struct stat& old,
                    const std::string& bytes) {
    Descriptor out(
        ::openat(folder, leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!out.ok()) return false;
    struct stat now {};
    // Still the file that was checked, not one put in its place since.
    if (::fstat(out.get(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != old.st_dev ||
        now.st_ino != old.st_ino)
        return false;
    bool done = gentoolcmd::detail::WriteAll(out.get(), bytes.data(), bytes.size());
    done = done && ::ftruncate(out.get(), static_cast<off_t>(bytes.size())) == 0;
    done = done && ::fsync(out.get()) == 0;
    return out.Close() && done;
}

}  // namespace

FileRead ReadWholeFile(const std::u16string& path, std::string& bytes) {
    bytes.clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor fd(
        ::open(platform::ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.ok()) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileRead::Failed;
    if (st.st_size > static_cast<off_t>(kMaxFileBytes)) return FileRead::Failed;
    // One byte more than allowed tells a file that grew since fstat.
    std::string buffer(kMaxFileBytes + 1, '\0');
    size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd.get(), buffer.data() + got, buffer.size() - got);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return FileRead::Failed;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > kMaxFileBytes) return FileRead::Failed;
    buffer.resize(got);
    bytes = std::move(buffer);
    return FileRead::Read;
}

bool ReplaceWholeFile(const std::u16string& path, const std::string& bytes) {
    std::string target = platform::ToUtf8(path);
    if (!FollowLinks(target)) return false;
    const std::string leaf = LeafOf(target);
    Descriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok() || leaf.empty()) return false;

    struct stat old {};
    bool replacing = false;
    if (::fstatat(folder.get(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        replacing = true;
        if (!S_ISREG(old.st_mode)) return false;
        // Read-only for its owner, or not ours to write: the user meant it to stay.
        if ((old.st_mode & S_IWUSR) == 0) return false;
        if (::faccessat(folder.get(), leaf.c_str(), W_OK, AT_EACCESS) != 0) return false;
    } else if (errno != ENOENT) {
        return false;
    }

    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < kNameTries && raw < 0; ++attempt) {
        temp = TemporaryName();
        raw = ::openat(folder.get(), temp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       replacing ? 0600 : 0666);  // the umask applies to a first file
        if (raw < 0 && errno != EEXIST) {
            // A folder we may not write, holding a file we may.
            if (replacing && (errno == EACCES || errno == EPERM))
                return RewriteInPlace(folder.get(), leaf, old, bytes);
            return false;
        }
    }
    Descriptor out(raw);
    if (!out.ok()) return false;
    bool done = gentoolcmd::detail::WriteAll(out.get(), bytes.data(), bytes.size());
    if (done && replacing) {
        // Owner and group as before where we may give them; the bits always.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(out.get(), old.st_uid, old.st_gid);
        }
        done = ::fchmod(out.get(), old.st_mode & 0777) == 0;
    }
    done = done && ::fsync(out.get()) == 0;
    done = out.Close() && done;
    done = done && ::renameat(folder.get(), temp.c_str(), folder.get(), leaf.c_str()) == 0;
    if (!done) {
        ::unlinkat(folder.get(), temp.c_str(), 0);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    ::fsync(folder.get());
    return true;
}

void RemoveOldTemporaries(const std::u16string& path) {
    std::string target = platform::ToUtf8(path);
    if (!FollowLinks(target)) return;
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return;
    const time_t oldest = ::time(nullptr) - kLeftoverSeconds;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryName(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Another user's file of that name is not ours to judge.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime > oldest) continue;
        ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace timer::settings_file::detail
