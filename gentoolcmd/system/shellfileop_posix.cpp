// The shell's file operation carried out by the module, with the shell's
// questions and error windows as message boxes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "system/nativefs.h"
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

constexpr int32_t kYesNoCancel = 3;

// Code goes back to the caller in the result; Reason appears only in the message box that Fail
// shows.
struct Failure {
    int32_t Code = 0;
    std::u16string Reason;
};

// Takes the error value instead of reading errno, so a caller can save it before cleanup calls
// such as close change it. Several values share one code and differ only in text: EROFS and EACCES
// both give kAccessDenied.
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
    // star and mark remember the last "*" and where in the name its run ends. On a mismatch the
    // scan goes back there and lets the "*" take one more character. For "*.txt" and "a.b.txt" the
    // first "." matches, "t" fails against "b", and mark moves on until the second "." starts the
    // match that reaches the end.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Pattern left over after the name is used up means no match: "a?" does not take "a".
    return p == pattern.size();
}

bool WildMatch(std::u16string_view pattern, std::u16string_view name) {
    if (Match(pattern, name)) return true;
    // "*.*" fails on "README" for want of a dot; without its last two characters it is "*", which
    // matches.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
           Match(pattern.substr(0, pattern.size() - 2), name);
}

// Describes a link itself, not what it points to, so a link to a folder is not IsDir: RemoveTree
// unlinks it and CopyNode recreates it. On failure errno is left for the caller.
bool Lstat(const fs::path& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }
bool IsDir(const struct stat& st) { return S_ISDIR(st.st_mode); }

// The whole list is read before anything is returned, so callers may remove or move entries while
// they walk it. An empty folder gives an empty list; only a folder that cannot be opened gives
// nullopt and sets err.
std::optional<std::vector<std::string>> ListFolder(const fs::path& folder, int& err) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
        err = errno;
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes it repeatable which items are done before a failure
    // stops the rest.
    std::sort(names.begin(), names.end());
    return names;
}

// write may take less than it was given: if 100000 of 131072 bytes go out, the loop goes on with
// the remaining 31072. An interrupted call is simply repeated.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One run of one request. Steps return false to stop everything above them, either after Fail has
// stored a code in result_ or after the user cancelled, which sets Aborted instead.
class Operation {
  public:
    explicit Operation(const ShellFileOp& op)
        : op_(op), ask_((op.Flags & fof::NoConfirmation) == 0) {}

    ShellFileOpResult Run() {
        // This refusal and the one for an empty name return without a message box; later failures
        // go through Fail, which shows one.
        if (op_.Func != fo::Copy && op_.Func != fo::Move && op_.Func != fo::Delete)
            return {kInvalidParameter, false};
        // With a trailing slash the path's last part would be empty and Expand would refuse it.
        // "/a/b/" becomes "/a/b", while "/" stays as it is and is refused there.
        std::u16string from = op_.From;
        while (from.size() > 1 && from.back() == u'/') from.pop_back();
        if (from.empty()) return {kFileNotFound, false};

        std::vector<fs::path> items;
        // Expand has already shown the error and stored its code. It runs before the destination
        // is checked, so a missing source is reported first.
        if (!Expand(from, items)) return result_;
        if (op_.Func == fo::Delete) {
            if (ask_ && !ConfirmDelete(items)) return {0, true};
            for (const fs::path& item : items)
                if (!DeleteItem(item)) break;
            return result_;
        }
        const fs::path dest = ToPath(op_.To);
        struct stat st {};
        // stat follows links, so a link to a folder is accepted as destination. The folder must
        // exist already; it is not created here.
        if (op_.To.empty() || ::stat(dest.c_str(), &st) != 0 || !IsDir(st)) {
            Fail(op_.To, {kPathNotFound, u"指定されたパスが見つかりません。"});
            return result_;
        }
        // Items transferred before a failure or a cancel stay transferred; nothing is rolled back.
        for (const fs::path& item : items)
            if (!TransferItem(item, dest)) break;
        return result_;
    }

  private:
    // The items a name or a pattern stands for.
    bool Expand(const std::u16string& from, std::vector<fs::path>& items) {
        const fs::path p = ToPath(from);
        const std::u16string leaf = FromPath(p.filename());
        // A root, "." or ".." names no item of its folder: never the whole tree above.
        if (leaf.empty() || leaf == u"." || leaf == u"..")
            return Fail(from, {kInvalidParameter, u"ファイル名が正しくありません。"});
        // Wildcards count only in the last part of the path. A plain name is checked with Lstat,
        // so a link whose target is gone is still found.
        if (!HasWildcards(leaf)) {
            struct stat st {};
            if (!Lstat(p, st)) return Fail(leaf, FromErrno(errno));
            items.push_back(p);
            return true;
        }
        // A bare pattern such as "*.txt" has no parent part, and an empty path cannot be opened.
        const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
        int err = 0;
        const auto names = ListFolder(folder, err);
        if (!names) return Fail(leaf, FromErrno(err));
        // Filters only what a pattern finds; a folder given by its plain name is still taken.
        const bool filesOnly = (op_.Flags & fof::FilesOnly) != 0;
        for (const std::string& n : *names) {
            if (!WildMatch(leaf, FromNative(n))) continue;
            struct stat st {};
            if (filesOnly && Lstat(folder / n, st) && IsDir(st)) continue;
            items.push_back(folder / n);
        }
        // A pattern without matches is a failure, so a successful Expand leaves at least one item.
        // ConfirmDelete relies on that when it reads items[0].
        if (items.empty()) return Fail(leaf, FromErrno(ENOENT));
        return true;
    }

    // Asks once for the whole list, not per item. A single link to a folder gets the file wording,
    // because only the link goes.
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
            // MoveToTrash answers 0 or an errno value. EXDEV gets its own text here, since
            // FromErrno would only call it unknown. A failure never falls back to deleting for
            // good.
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
        struct stat st {};
        if (!Lstat(p, st)) return Fail(FromPath(p.filename()), FromErrno(errno));
        // Contents go first, because rmdir takes only an empty folder. The first failure stops the
        // walk, and what was removed by then stays removed.
        if (IsDir(st)) {
            int err = 0;
            const auto names = ListFolder(p, err);
            if (!names) return Fail(FromPath(p.filename()), FromErrno(err));
            for (const std::string& n : *names)
                if (!RemoveTree(p / n)) return false;
            if (::rmdir(p.c_str()) != 0) return Fail(FromPath(p.filename()), FromErrno(errno));
            return true;
        }
        if (::unlink(p.c_str()) != 0) return Fail(FromPath(p.filename()), FromErrno(errno));
        return true;
    }

    // A copy or move of one item into the destination folder, asking before
    // it replaces anything when questions are allowed.
    bool TransferItem(const fs::path& src, const fs::path& destFolder) {
        const std::u16string name = FromPath(src.filename());
        struct stat from {};
        if (!Lstat(src, from)) return Fail(name, FromErrno(errno));
        const fs::path target = destFolder / src.filename();
        struct stat to {};
        const bool exists = Lstat(target, to);
        // Equal device and inode mean the same file, even when it is reached by another path or a
        // hard link. This is settled before the user is asked about replacing it.
        if (exists && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            return Fail(name, {kSameFile, u"元のファイルと送り先が同じです。"});
        // Copying "/a" into "/a/b" would keep descending into the folder being filled.
        if (IsDir(from) && Inside(destFolder, src))
            return Fail(name, {kDestSubtree, u"送り先のフォルダは元のフォルダの中にあります。"});
        if (exists) {
            // Checked before the question, so the user is not asked about a replacement that would
            // be refused anyway.
            if (IsDir(from) != IsDir(to)) return Fail(name, FromErrno(EEXIST));
            if (ask_) {
                const int32_t answer = AskReplace(name, IsDir(to), destFolder);
                // No skips this item and lets the next ones go on; any answer other than Yes or No
                // ends the whole operation as aborted, with no error code.
                if (answer == platform::vb::No) return true;
                if (answer != platform::vb::Yes) {
                    result_.Aborted = true;
                    return false;
                }
            }
        }
        // The question covered the top item only; files inside a merged folder are replaced
        // without another one.
        return op_.Func == fo::Copy ? CopyNode(src, target) : MoveNode(src, target);
    }

    int32_t AskReplace(const std::u16string& name, bool folder, const fs::path& destFolder) {
        // A path that ends in a slash, such as the root, has no last part, so the whole path is
        // shown.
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
        const fs::path a = fs::weakly_canonical(folder, ec);
        if (ec) return false;
        const fs::path b = fs::weakly_canonical(tree, ec);
        if (ec) return false;
        // Compares part by part after links and ".." are resolved, so "/data/ab" does not count as
        // inside "/data/a", which a plain prefix test would claim.
        auto ai = a.begin();
        for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
            if (bi->empty()) continue;
            if (ai == a.end() || *ai != *bi) return false;
        }
        return true;
    }

    // Copies without questions; folders merge into an existing folder.
    bool CopyNode(const fs::path& src, const fs::path& target) {
        const std::u16string name = FromPath(src.filename());
        struct stat st {};
        if (!Lstat(src, st)) return Fail(name, FromErrno(errno));
        // Links are tested before anything is opened, so a link is recreated and not replaced by a
        // copy of its target.
        if (S_ISLNK(st.st_mode)) return CopyLink(src, target, name);
        if (S_ISREG(st.st_mode)) return CopyFile(src, target, st, name);
        if (!IsDir(st)) return true;  // pipes, sockets, devices: no file content to copy

        // A new folder starts with full owner access so that its contents can be written even if
        // the source is read-only; the source's mode is set after the contents.
        struct stat to {};
        if (Lstat(target, to)) {
            if (!IsDir(to)) return Fail(name, FromErrno(EEXIST));
        } else if (::mkdir(target.c_str(), 0700) != 0) {
            return Fail(name, FromErrno(errno));
        }
        int err = 0;
        const auto names = ListFolder(src, err);
        if (!names) return Fail(name, FromErrno(err));
        for (const std::string& n : *names)
            if (!CopyNode(src / n, target / n)) return false;
        ::chmod(target.c_str(), st.st_mode & 07777);
        // Set last, since adding entries changes the folder's modification time. A folder merged
        // into also takes the source's mode and times.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, target.c_str(), times, 0);
        return true;
    }

    // Written beside the target and renamed over it, so a failed copy never
    // leaves a damaged target behind.
    bool CopyFile(const fs::path& src, const fs::path& target, const struct stat& st,
                  const std::u16string& name) {
        struct stat to {};
        if (Lstat(target, to) && IsDir(to)) return Fail(name, FromErrno(EEXIST));
        const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return Fail(name, FromErrno(errno));
        // The temporary file must lie in the target's folder, because rename works only within one
        // file system. For "a.txt" the template is ".a.txt.XXXXXX", and mkostemp writes the final
        // name into temp itself.
        std::string temp = (target.parent_path() /
                            std::string(".").append(target.filename().string()).append(".XXXXXX"))
                               .string();
        const int out = ::mkostemp(temp.data(), O_CLOEXEC);
        if (out < 0) {
            // Saved first, as close may change errno.
            const int err = errno;
            ::close(in);
            return Fail(name, FromErrno(err));
        }
        int err = 0;
        std::vector<char> buffer(1 << 17);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            // Zero is the end of the file and leaves err at 0; a read error has just set it.
            if (n <= 0) break;
            if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
                // err must not stay 0 here, or the incomplete copy would be renamed over the
                // target.
                err = errno ? errno : EIO;
                break;
            }
        }
        ::fchmod(out, st.st_mode & 07777);
        // Applied after the last write, which would otherwise update the modification time again.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        // close can report a write error that was held back, so it counts as a failed copy unless
        // an earlier error is already kept.
        if (::close(out) != 0 && err == 0) err = errno;
        ::close(in);
        if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
        if (err != 0) {
            ::unlink(temp.c_str());
            return Fail(name, FromErrno(err));
        }
        return true;
    }

    bool CopyLink(const fs::path& src, const fs::path& target, const std::u16string& name) {
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(src.c_str(), to.data(), to.size());
        if (n < 0) return Fail(name, FromErrno(errno));
        // readlink adds no terminator, so the string is cut to the returned length. The text is
        // kept unchanged, and a relative link is then resolved from its new place.
        to.resize(static_cast<size_t>(n));
        struct stat old {};
        // symlink does not replace an existing name, so an old file or link is removed first.
        if (Lstat(target, old)) {
            if (IsDir(old)) return Fail(name, FromErrno(EEXIST));
            if (::unlink(target.c_str()) != 0) return Fail(name, FromErrno(errno));
        }
        if (::symlink(to.c_str(), target.c_str()) != 0) return Fail(name, FromErrno(errno));
        return true;
    }

    // Moves without questions: a rename where it can, otherwise a merge into
    // an existing folder, or a copy and removal across file systems.
    bool MoveNode(const fs::path& src, const fs::path& target) {
        const std::u16string name = FromPath(src.filename());
        if (::rename(src.c_str(), target.c_str()) == 0) return true;
        // Kept because the Lstat calls below may overwrite errno, and the cause of the failed
        // rename decides what follows.
        const int err = errno;
        struct stat from {
        }, to{};
        if (!Lstat(src, from)) return Fail(name, FromErrno(errno));
        const bool targetExists = Lstat(target, to);
        // The source is removed only after the copy has succeeded as a whole, so a failed copy
        // leaves it in place.
        if (err == EXDEV) return CopyNode(src, target) && RemoveTree(src);
        // A folder and a file of the same name cannot replace each other.
        if (targetExists && IsDir(from) != IsDir(to)) return Fail(name, FromErrno(EEXIST));
        // rename does not replace a folder that has contents. The entries are moved one by one,
        // recursing into subfolders, and the emptied source folder is then removed.
        if ((err == ENOTEMPTY || err == EEXIST) && targetExists && IsDir(from) && IsDir(to)) {
            int listErr = 0;
            const auto names = ListFolder(src, listErr);
            if (!names) return Fail(name, FromErrno(listErr));
            for (const std::string& n : *names)
                if (!MoveNode(src / n, target / n)) return false;
            if (::rmdir(src.c_str()) != 0) return Fail(name, FromErrno(errno));
            return true;
        }
        return Fail(name, FromErrno(err));
    }

    // The shell's error window; the operation ends with the first failure.
    bool Fail(const std::u16string& name, const Failure& f) {
        // Returning false lets callers write "return Fail(...)". The request's flags are not
        // consulted, so the window appears even with NoConfirmation or Silent.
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

    // Only a reference, so the request must outlive the Operation.
    const ShellFileOp& op_;
    const bool ask_;
    ShellFileOpResult result_;
};

}  // namespace

ShellFileOpResult RunShellFileOp(const ShellFileOp& op) { return Operation(op).Run(); }

}  // namespace gentoolcmd::detail
