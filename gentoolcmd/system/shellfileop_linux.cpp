// The shell's file operation carried out by the module, with the shell's
// questions and error windows as message boxes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gentoolcmd/descriptor_linux.h"
#include "gentoolcmd/nativefs.h"
#include "platform/services.h"
#include "system/shellfileop.h"
#include "system/trashcan.h"

namespace gentoolcmd::detail {
namespace {

namespace fs = std::filesystem;

// The shell's codes for the failures met here.
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kSharingViolation = 32;
constexpr int32_t kInvalidParameter = 87;
constexpr int32_t kDiskFull = 112;
constexpr int32_t kAlreadyExists = 183;
constexpr int32_t kSameFile = 0x71;
constexpr int32_t kDestSubtree = 0x76;
constexpr int32_t kUnknown = 0x402;

// TransferItem takes No as "skip this item" and an answer that is neither Yes nor No as the end of
// the operation.
constexpr int32_t kYesNoCancel = 3;

// Code goes back to the caller in the result; Reason is shown only in the error window.
struct Failure {
    int32_t Code = 0;
    std::u16string Reason;
};

// Different causes can share a code and still differ in text: EACCES and EROFS both give 5.
// Callers also pass a constant such as EEXIST for a conflict they found themselves, without a
// failed system call.
Failure FromErrno(int err) {
    switch (err) {
        case ENOENT:
            return {kFileNotFound, u"指定されたファイルが見つかりません。"};
        case ENOTDIR:
            return {kPathNotFound, u"指定されたパスが見つかりません。"};
        case EACCES:
        case EPERM:
            return {kAccessDenied, u"アクセスが拒否されました。"};
        case EROFS:
            return {kAccessDenied, u"ディスクは書き込み禁止になっています。"};
        case ENOSPC:
        case EDQUOT:
            return {kDiskFull, u"ディスクに空き領域がありません。"};
        case EBUSY:
        case ETXTBSY:
            return {kSharingViolation, u"ファイルは使用中です。"};
        case ENAMETOOLONG:
            return {kInvalidParameter, u"ファイル名が長すぎます。"};
        case EEXIST:
        case EISDIR:
        case ENOTEMPTY:
            return {kAlreadyExists, u"同じ名前のファイルまたはフォルダが既にあります。"};
        default:
            return {kUnknown, u"ファイルを処理できません。"};
    }
}

// Windows' wildcards: "*" any run, "?" one character; a trailing ".*" also
// takes names without an extension.
bool Match(std::u16string_view pattern, std::u16string_view name) {
    // Walks both texts once and remembers only the latest star. For "a*b" and "abab" the star
    // first stands for nothing and "b" takes the second character; with the name unfinished, the
    // star grows to "b", then to "ba", and the last "b" matches. Letters are compared exactly, so
    // case counts.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            // The latest star takes one more character, and matching resumes just behind it.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // The name is used up, so it matches only if nothing but stars was left in the pattern.
    return p == pattern.size();
}

// "*.*" does not match "README" directly, as there is no dot; with ".*" cut off, the remaining "*"
// does.
bool WildMatch(std::u16string_view pattern, std::u16string_view name) {
    if (Match(pattern, name)) return true;
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
           Match(pattern.substr(0, pattern.size() - 2), name);
}

// Looks at a link itself, not at its target, so a link that points nowhere still counts as an
// item. On failure errno tells why.
bool Lstat(const fs::path& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }
bool IsDir(const struct stat& st) { return S_ISDIR(st.st_mode); }

using Fd = Descriptor;

// The names in a folder open as `dir`, read through a descriptor of its own.
std::optional<std::vector<std::string>> ListAt(int dir, int& err) {
    // closedir will close the descriptor handed to fdopendir, so the caller's `dir` cannot be
    // used. Opening "." also gives a read position of its own, which a duplicate would share.
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
        // Saved before close, which could overwrite it. When fdopendir fails it has not taken over
        // the descriptor, so it is closed here.
        err = errno;
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    // The names are collected in full before anything is done with them, so callers can remove or
    // move entries without disturbing the reading.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the order of work repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Unlike OpenFolderAt, this follows a link in the folder's name, because the path was given by the
// caller.
std::optional<std::vector<std::string>> ListFolder(const fs::path& folder, int& err) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) {
        err = errno;
        return std::nullopt;
    }
    return ListAt(fd.get(), err);
}

// A folder inside `dir` by its name, never through a link.
Fd OpenFolderAt(int dir, const std::string& name) {
    // For a file or a link the open fails with ENOTDIR or ELOOP, and RemoveAt relies on these two
    // to recognise what is not a folder.
    return Fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// An item named by a path: its folder, open, and its name there. Links in
// the folder's own path are the caller's choice and are followed.
struct At {
    Fd Folder;
    std::string Name;
};

// "/tmp/a" gives the folder "/tmp" and the name "a"; a bare "a" gives "." and "a". Callers must
// check that the folder opened.
At OpenParent(const fs::path& p) {
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    return {Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), p.filename().string()};
}

// A short name for a file being written, unique in its folder: a name of
// up to 255 bytes gets no longer.
std::string TemporaryName(int attempt) {
    // Multiplying by an odd number keeps different process ids different in 32 bits, so processes
    // start at different counters. That only makes clashes rare; O_EXCL in CopyFileAt is what
    // rules them out.
    static unsigned counter = static_cast<unsigned>(::getpid()) * 2654435761u;
    // The name takes 15 characters and the terminator, well within the buffer.
    char name[32];
    std::snprintf(name, sizeof name, ".yt%08x.tmp", counter++ + static_cast<unsigned>(attempt));
    return name;
}

// One run of a file operation. The steps return true to go on and false to stop; before a false,
// either Fail has stored a code and shown the error window, or the user's cancel has been
// recorded. Nothing is rolled back: items finished before the stop stay finished. The request is
// held by reference and must outlive the object.
class Operation {
  public:
    explicit Operation(const ShellFileOp& op)
        : op_(op), ask_((op.Flags & fof::NoConfirmation) == 0) {}

    // Checks the function code, expands the source into items, then deletes them or transfers them
    // one at a time until a step returns false. An unknown function code and an empty source
    // return a code without an error window.
    ShellFileOpResult Run() {
        if (op_.Func != fo::Copy && op_.Func != fo::Move && op_.Func != fo::Delete)
            return {kInvalidParameter, false};
        // "/tmp/a/" has an empty last component, so trailing slashes are cut to leave "/tmp/a". A
        // lone "/" is kept, and Expand rejects it.
        std::u16string from = op_.From;
        while (from.size() > 1 && from.back() == u'/') from.pop_back();
        if (from.empty()) return {kFileNotFound, false};

        std::vector<fs::path> items;
        if (!Expand(from, items)) return result_;
        if (op_.Func == fo::Delete) {
            // Declining is no error: the code stays 0 and Aborted is set.
            if (ask_ && !ConfirmDelete(items)) return {0, true};
            for (const fs::path& item : items)
                if (!DeleteItem(item)) break;
            return result_;
        }
        const fs::path dest = ToPath(op_.To);
        struct stat st {};
        // The destination must already exist, as it is not created here. stat follows links, so a
        // link to a folder is accepted.
        if (op_.To.empty() || ::stat(dest.c_str(), &st) != 0 || !IsDir(st)) {
            Fail(op_.To, {kPathNotFound, u"指定されたパスが見つかりません。"});
            return result_;
        }
        for (const fs::path& item : items)
            if (!TransferItem(item, dest)) break;
        return result_;
    }

  private:
    // The items a name or a pattern stands for.
    bool Expand(const std::u16string& from, std::vector<fs::path>& items) {
        const fs::path p = ToPath(from);
        // Only the last component is read as a pattern; wildcards in the folder part are taken
        // literally.
        const std::u16string leaf = FromPath(p.filename());
        // A root, "." or ".." names no item of its folder: never the whole tree above.
        if (leaf.empty() || leaf == u"." || leaf == u"..")
            return Fail(from, {kInvalidParameter, u"ファイル名が正しくありません。"});
        if (!HasWildcards(leaf)) {
            struct stat st {};
            if (!Lstat(p, st)) return Fail(leaf, FromErrno(errno));
            items.push_back(p);
            return true;
        }
        const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
        int err = 0;
        const auto names = ListFolder(folder, err);
        if (!names) return Fail(leaf, FromErrno(err));
        // A link to a folder is still taken with this flag, since Lstat reports the link and not
        // the folder.
        const bool filesOnly = (op_.Flags & fof::FilesOnly) != 0;
        for (const std::string& n : *names) {
            // A leading dot gets no special treatment, so "*" also takes ".profile".
            if (!WildMatch(leaf, FromNative(n))) continue;
            struct stat st {};
            if (filesOnly && Lstat(folder / n, st) && IsDir(st)) continue;
            items.push_back(folder / n);
        }
        // A pattern that fits nothing is reported like a missing file, with code 2. It also means
        // that a successful return leaves at least one item.
        if (items.empty()) return Fail(leaf, FromErrno(ENOENT));
        return true;
    }

    // Asks once for the whole list, however long. The list must not be empty, since items[0] is
    // read; Expand sees to that.
    bool ConfirmDelete(const std::vector<fs::path>& items) {
        const bool undo = (op_.Flags & fof::AllowUndo) != 0;
        std::u16string text, title;
        struct stat st {};
        if (items.size() > 1) {
            title = u"複数ファイルの削除の確認";
            text = u"これらの " + FromNative(std::to_string(items.size())) + u" 個の項目を";
        } else if (Lstat(items[0], st) && IsDir(st)) {
            title = u"フォルダの削除の確認";
            text = u"フォルダ '" + FromPath(items[0].filename()) + u"' とその内容をすべて";
        } else {
            title = u"ファイルの削除の確認";
            text = u"'" + FromPath(items[0].filename()) + u"' を";
        }
        text += undo ? u"ごみ箱に移しますか?" : u"完全に削除しますか?";
        const int32_t style =
            platform::vb::YesNo | (undo ? platform::vb::Question : platform::vb::Exclamation);
        return platform::MsgBox(text, style, title) == platform::vb::Yes;
    }

    bool DeleteItem(const fs::path& item) {
        if (op_.Flags & fof::AllowUndo) {
            // If the trash cannot take the item, the operation fails; it does not fall back to
            // deleting for good.
            const int err = MoveToTrash(item);
            if (err == EXDEV)
                return Fail(FromPath(item.filename()), {kAccessDenied, u"ごみ箱に移せません。"});
            if (err != 0) return Fail(FromPath(item.filename()), FromErrno(err));
            return true;
        }
        return RemoveTree(item);
    }

    // Removes a file, a link (never what it points to) or a whole folder.
    bool RemoveTree(const fs::path& p) {
        At at = OpenParent(p);
        if (!at.Folder.ok()) return Fail(FromPath(p.filename()), FromErrno(errno));
        return RemoveAt(at.Folder.get(), at.Name);
    }

    // Every step relative to the folder that holds the item, so a folder
    // swapped for a link on the way is never followed out of the tree.
    bool RemoveAt(int dir, const std::string& name) {
        // `name` must be a single component inside `dir`; the error windows show it without its
        // path.
        const std::u16string shown = FromNative(name);
        // The open itself decides between folder and other item. A separate type check beforehand
        // could be out of date by the time of the open.
        Fd folder = OpenFolderAt(dir, name);
        if (!folder.ok()) {
            if (errno != ENOTDIR && errno != ELOOP) return Fail(shown, FromErrno(errno));
            // No folder (a file, or a link to anything): the name itself goes.
            if (::unlinkat(dir, name.c_str(), 0) != 0) return Fail(shown, FromErrno(errno));
            return true;
        }
        int err = 0;
        const auto names = ListAt(folder.get(), err);
        if (!names) return Fail(shown, FromErrno(err));
        // Contents go first, since a folder can be removed only when empty. The first failure ends
        // the whole walk and leaves the rest in place.
        for (const std::string& n : *names)
            if (!RemoveAt(folder.get(), n)) return false;
        folder.Close();
        // Fails with ENOTEMPTY if something was added after the listing, which is reported as code
        // 183.
        if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0) return Fail(shown, FromErrno(errno));
        return true;
    }

    // A copy or move of one item into the destination folder, asking before
    // it replaces anything when questions are allowed.
    bool TransferItem(const fs::path& src, const fs::path& destFolder) {
        // All checks and the question come before the first change. Once CopyNode or MoveNode
        // runs, files inside a merged folder are replaced without asking again.
        const std::u16string name = FromPath(src.filename());
        struct stat from {};
        if (!Lstat(src, from)) return Fail(name, FromErrno(errno));
        const fs::path target = destFolder / src.filename();
        struct stat to {};
        const bool exists = Lstat(target, to);
        // Device and inode together identify a file, so the same file is also recognised under
        // another path or as a second hard link. `to` is filled only when `exists` is true.
        if (exists && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            return Fail(name, {kSameFile, u"元のファイルと送り先が同じです。"});
        // Copying a folder into itself would keep finding its own new copies.
        if (IsDir(from) && Inside(destFolder, src))
            return Fail(name, {kDestSubtree, u"送り先のフォルダは元のフォルダの中にあります。"});
        if (exists) {
            if (IsDir(from) != IsDir(to)) return Fail(name, FromErrno(EEXIST));
            if (ask_) {
                const int32_t answer = AskReplace(name, IsDir(to), destFolder);
                // True without any work: this item is skipped and the next one follows.
                if (answer == platform::vb::No) return true;
                if (answer != platform::vb::Yes) {
                    result_.Aborted = true;
                    return false;
                }
            }
        }
        return op_.Func == fo::Copy ? CopyNode(src, target) : MoveNode(src, target);
    }

    int32_t AskReplace(const std::u16string& name, bool folder, const fs::path& destFolder) {
        // "/" has no last component, so the whole path is shown instead of an empty name.
        const std::u16string where =
            FromPath(destFolder.filename().empty() ? destFolder : destFolder.filename());
        if (folder) {
            return platform::MsgBox(
                u"このフォルダ '" + where + u"' には既に '" + name +
                    u"' という名前のフォルダがあります。\r\n\r\n"
                    u"同じ名前のファイルは置き換えられます。フォルダを置き換えますか?",
                kYesNoCancel | platform::vb::Exclamation, u"フォルダの上書きの確認");
        }
        return platform::MsgBox(u"このフォルダ '" + where + u"' には既に '" + name +
                                    u"' という名前のファイルがあります。\r\n\r\n"
                                    u"現在のファイルを置き換えますか?",
                                kYesNoCancel | platform::vb::Exclamation,
                                u"ファイルの上書きの確認");
    }

    // True when `folder` is `tree` or lies inside it.
    static bool Inside(const fs::path& folder, const fs::path& tree) {
        std::error_code ec;
        // Resolving links and ".." first lets a destination reached through a link into the tree
        // be recognised too.
        const fs::path a = fs::weakly_canonical(folder, ec);
        if (ec) return false;
        const fs::path b = fs::weakly_canonical(tree, ec);
        if (ec) return false;
        auto ai = a.begin();
        // Compares whole components, not text: "/a/bc" is not inside "/a/b", because "bc" differs
        // from "b", while "/a/b/c" is.
        for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
            if (bi->empty()) continue;
            if (ai == a.end() || *ai != *bi) return false;
        }
        return true;
    }

    // Copies without questions; folders merge into an existing folder.
    bool CopyNode(const fs::path& src, const fs::path& target) {
        At from = OpenParent(src), to = OpenParent(target);
        if (!from.Folder.ok()) return Fail(FromPath(src.filename()), FromErrno(errno));
        if (!to.Folder.ok()) return Fail(FromPath(src.filename()), FromErrno(errno));
        return CopyAt(from.Folder.get(), from.Name, to.Folder.get(), to.Name);
    }

    // Picks the way of copying by the type of the item itself: links are copied as links, files by
    // content, and folders by calling this method for each name inside.
    bool CopyAt(int srcDir, const std::string& name, int destDir, const std::string& destName) {
        const std::u16string shown = FromNative(name);
        struct stat st {};
        if (::fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Fail(shown, FromErrno(errno));
        if (S_ISLNK(st.st_mode)) return CopyLinkAt(srcDir, name, destDir, destName);
        if (S_ISREG(st.st_mode)) return CopyFileAt(srcDir, name, destDir, destName);
        if (!IsDir(st)) return true;  // pipes, sockets, devices: no file content to copy

        Fd in = OpenFolderAt(srcDir, name);
        if (!in.ok()) return Fail(shown, FromErrno(errno));
        // Read again from the open folder, so that the mode and times applied at the end belong to
        // the folder actually listed.
        if (::fstat(in.get(), &st) != 0) return Fail(shown, FromErrno(errno));
        struct stat old {};
        // An existing folder is kept and filled further; anything else of that name is a conflict.
        // A new folder starts with 0700, so it can be filled even when the source's mode forbids
        // writing.
        if (::fstatat(destDir, destName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!IsDir(old)) return Fail(shown, FromErrno(EEXIST));
        } else if (::mkdirat(destDir, destName.c_str(), 0700) != 0) {
            return Fail(shown, FromErrno(errno));
        }
        Fd out = OpenFolderAt(destDir, destName);
        if (!out.ok()) return Fail(shown, FromErrno(errno));
        int err = 0;
        const auto names = ListAt(in.get(), err);
        if (!names) return Fail(shown, FromErrno(err));
        for (const std::string& n : *names)
            if (!CopyAt(in.get(), n, out.get(), n)) return false;
        ::fchmod(out.get(), st.st_mode & 07777);
        // Set after the contents, because each entry created in the folder would change its
        // modification time again.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);
        return true;
    }

    // Written beside the target under a short name of its own and renamed
    // over it, so a failed copy never leaves a damaged target behind.
    bool CopyFileAt(int srcDir, const std::string& name, int destDir, const std::string& destName) {
        const std::u16string shown = FromNative(name);
        struct stat to {};
        // Checked first, so that no data is copied when the final rename could not replace a
        // folder.
        if (::fstatat(destDir, destName.c_str(), &to, AT_SYMLINK_NOFOLLOW) == 0 && IsDir(to))
            return Fail(shown, FromErrno(EEXIST));
        // O_NONBLOCK keeps the open from waiting if the name has meanwhile become a pipe; the type
        // is checked again on the open descriptor below.
        Fd in(::openat(srcDir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!in.ok()) return Fail(shown, FromErrno(errno));
        struct stat st {};
        if (::fstat(in.get(), &st) != 0) return Fail(shown, FromErrno(errno));
        if (!S_ISREG(st.st_mode)) return true;  // swapped for no file since: nothing to copy
        std::string temp;
        Fd out;
        // Tries up to 100 names, and only a name already in use leads to another try. O_EXCL
        // guarantees a new file, and 0600 keeps it private until the source's mode is applied.
        for (int attempt = 0; attempt < 100 && !out.ok(); ++attempt) {
            temp = TemporaryName(attempt);
            out = Fd(::openat(destDir, temp.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!out.ok() && errno != EEXIST) break;
        }
        if (!out.ok()) return Fail(shown, FromErrno(errno));
        int err = 0;
        std::vector<char> buffer(1 << 17);
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
                // err must not stay 0 after a failed write, or the incomplete file would be
                // renamed over the target.
                err = errno ? errno : EIO;
                break;
            }
        }
        ::fchmod(out.get(), st.st_mode & 07777);
        // Set after the last write, which would otherwise change the modification time again.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);
        // Some file systems report a failed write only on close, so this counts as a copy error.
        // An earlier error is kept, as it is the cause.
        if (!out.Close() && err == 0) err = errno;
        // Both names are in the same folder, so the rename replaces the target in one step.
        if (err == 0 && ::renameat(destDir, temp.c_str(), destDir, destName.c_str()) != 0)
            err = errno;
        if (err != 0) {
            ::unlinkat(destDir, temp.c_str(), 0);
            return Fail(shown, FromErrno(err));
        }
        return true;
    }

    bool CopyLinkAt(int srcDir, const std::string& name, int destDir, const std::string& destName) {
        const std::u16string shown = FromNative(name);
        // readlinkat returns a length and writes no terminator, so the buffer is cut to that
        // length afterwards. The link's text is copied unchanged; a relative one is then resolved
        // from the new folder.
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(srcDir, name.c_str(), to.data(), to.size());
        if (n < 0) return Fail(shown, FromErrno(errno));
        to.resize(static_cast<size_t>(n));
        struct stat old {};
        // symlinkat does not replace an existing name, so an old file or link has to go first. A
        // folder is never removed for a link.
        if (::fstatat(destDir, destName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            if (IsDir(old)) return Fail(shown, FromErrno(EEXIST));
            if (::unlinkat(destDir, destName.c_str(), 0) != 0) return Fail(shown, FromErrno(errno));
        }
        if (::symlinkat(to.c_str(), destDir, destName.c_str()) != 0)
            return Fail(shown, FromErrno(errno));
        return true;
    }

    // Moves without questions: a rename where it can, otherwise a merge into
    // an existing folder, or a copy and removal across file systems.
    bool MoveNode(const fs::path& src, const fs::path& target) {
        At from = OpenParent(src), to = OpenParent(target);
        if (!from.Folder.ok()) return Fail(FromPath(src.filename()), FromErrno(errno));
        if (!to.Folder.ok()) return Fail(FromPath(src.filename()), FromErrno(errno));
        return MoveAt(from.Folder.get(), from.Name, to.Folder.get(), to.Name);
    }

    // The rename alone also covers replacing a file or an empty folder. The code below it deals
    // with the cases a rename refuses.
    bool MoveAt(int srcDir, const std::string& name, int destDir, const std::string& destName) {
        const std::u16string shown = FromNative(name);
        if (::renameat(srcDir, name.c_str(), destDir, destName.c_str()) == 0) return true;
        // Saved at once, because the two fstatat calls that follow can overwrite errno.
        const int err = errno;
        struct stat from {
        }, to{};
        if (::fstatat(srcDir, name.c_str(), &from, AT_SYMLINK_NOFOLLOW) != 0)
            return Fail(shown, FromErrno(errno));
        const bool targetExists =
            ::fstatat(destDir, destName.c_str(), &to, AT_SYMLINK_NOFOLLOW) == 0;
        // Across file systems the source is removed only after CopyAt has returned true, so a
        // failed copy leaves it in place.
        if (err == EXDEV) return CopyAt(srcDir, name, destDir, destName) && RemoveAt(srcDir, name);
        // A folder and a file of the same name cannot replace each other.
        if (targetExists && IsDir(from) != IsDir(to)) return Fail(shown, FromErrno(EEXIST));
        // The target folder has contents, for which the system may report either code. The entries
        // are moved over one by one, and folders found on both sides are merged again by the same
        // method.
        if ((err == ENOTEMPTY || err == EEXIST) && targetExists && IsDir(from) && IsDir(to)) {
            Fd in = OpenFolderAt(srcDir, name), out = OpenFolderAt(destDir, destName);
            if (!in.ok() || !out.ok()) return Fail(shown, FromErrno(errno));
            int listErr = 0;
            const auto names = ListAt(in.get(), listErr);
            if (!names) return Fail(shown, FromErrno(listErr));
            for (const std::string& n : *names)
                if (!MoveAt(in.get(), n, out.get(), n)) return false;
            // All listed entries have moved, so the source folder should be empty. If something
            // was added meanwhile, the removal fails and is reported.
            in.Close();
            if (::unlinkat(srcDir, name.c_str(), AT_REMOVEDIR) != 0)
                return Fail(shown, FromErrno(errno));
            return true;
        }
        return Fail(shown, FromErrno(err));
    }

    // The shell's error window; the operation ends with the first failure.
    bool Fail(const std::u16string& name, const Failure& f) {
        // Returning false every time lets callers report and stop in one statement. The code is
        // stored before the message box opens, and Run later hands it back in result_.
        result_.Result = f.Code;
        const bool move = op_.Func == fo::Move;
        const bool del = op_.Func == fo::Delete;
        const std::u16string verb = del ? u"削除" : move ? u"移動" : u"コピー";
        const std::u16string title = del    ? u"ファイルの削除エラー"
                                     : move ? u"ファイルの移動エラー"
                                            : u"ファイルのコピー エラー";
        platform::MsgBox(u"'" + name + u"' を" + verb + u"できません: " + f.Reason,
                         platform::vb::Critical, title);
        return false;
    }

    const ShellFileOp& op_;
    // False with NoConfirmation, which silences the questions before deleting and replacing, but
    // not the error windows.
    const bool ask_;
    // Starts as success, code 0 and not aborted, so steps that succeed never touch it.
    ShellFileOpResult result_;
};

}  // namespace

// The request outlives the temporary Operation, which is gone when this call returns, so holding
// it by reference is enough.
ShellFileOpResult RunShellFileOp(const ShellFileOp& op) { return Operation(op).Run(); }

}  // namespace gentoolcmd::detail
