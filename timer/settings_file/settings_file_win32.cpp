// The settings file on Windows: handles, a new file created only where no
// file of its name is, and a replacement that keeps the old file's
// attributes and security.
#include <windows.h>

#include <cstdint>
#include <string>

#include "timer/settings_file/settings_file_io.h"

namespace timer::settings_file::detail {
namespace {

constexpr int kNameTries = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || CloseHandle(h) != 0;
    }

  private:
    HANDLE h_;
};

bool IsMissing(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND; }

std::wstring FolderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

// The file a link finally names; the path itself when it is no link.
std::wstring FinalPath(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    Handle h(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return path;
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(h.get(), out.data(), static_cast<DWORD>(out.size()), 0);
        if (n == 0) return path;
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n + 1);
    }
}

bool WriteAllTo(HANDLE h, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(h, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &n,
                       nullptr) ||
            n == 0)
            return false;
        written += n;
    }
    return true;
}

// Where the folder takes no new file: the old file itself, written from its
// start, cut to the new length and flushed. Its attributes and security stay
// as they are; a crash midway may leave it half new, which a save beside it
// avoids.
bool RewriteInPlace(const std::wstring& target, const std::string& bytes) {
    Handle out(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.ok() || GetFileType(out.get()) != FILE_TYPE_DISK) return false;
    bool done = WriteAllTo(out.get(), bytes);
    done = done && SetEndOfFile(out.get());
    done = done && FlushFileBuffers(out.get());
    return out.Close() && done;
}

}  // namespace

FileRead ReadWholeFile(const std::u16string& path, std::string& bytes) {
    bytes.clear();
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return IsMissing(GetLastError()) ? FileRead::Missing : FileRead::Failed;
    // Disk files only: no console, pipe or device.
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return FileRead::Failed;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxFileBytes))
        return FileRead::Failed;
    std::string buffer(kMaxFileBytes + 1, '\0');
    size_t got = 0;
    while (got < buffer.size()) {
        DWORD n = 0;
        if (!ReadFile(h.get(), buffer.data() + got, static_cast<DWORD>(buffer.size() - got), &n,
                      nullptr))
            return FileRead::Failed;
        if (n == 0) break;
        got += n;
    }
    if (got > kMaxFileBytes) return FileRead::Failed;
    buffer.resize(got);
    bytes = std::move(buffer);
    return FileRead::Read;
}

bool ReplaceWholeFile(const std::u16string& path, const std::string& bytes) {
    const std::wstring target = FinalPath(Wide(path));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (!replacing && !IsMissing(GetLastError())) return false;
    if (replacing) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
        // Only a file we may write in place is replaced.
        Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.ok() || GetFileType(probe.get()) != FILE_TYPE_DISK) return false;
    }

    const std::wstring folder = FolderOf(target);
    std::wstring temp;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameTries && raw == INVALID_HANDLE_VALUE; ++attempt) {
        const std::string name = TemporaryName();
        temp = folder + L"\\" + std::wstring(name.begin(), name.end());
        raw = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD err = raw == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (err == ERROR_SUCCESS || err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)
            continue;
        // A folder we may not write, holding a file we may.
        if (replacing && err == ERROR_ACCESS_DENIED) return RewriteInPlace(target, bytes);
        return false;
    }
    Handle out(raw);
    if (!out.ok()) return false;
    bool done = WriteAllTo(out.get(), bytes);
    done = done && FlushFileBuffers(out.get());
    done = out.Close() && done;
    // The old file's attributes (hidden, system...) go with its content, also
    // where the replacing move below is what puts it in place.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (done && replacing && (attributes & kKept))
        done = SetFileAttributesW(temp.c_str(), attributes & kKept);
    if (done) {
        // ReplaceFileW keeps the old file's attributes and security; where it
        // cannot work (some file systems), a plain replacing move does.
        const bool replaced =
            replacing && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        done = replaced || MoveFileExW(temp.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!done) DeleteFileW(temp.c_str());
    return done;
}

void RemoveOldTemporaries(const std::u16string& path) {
    const std::wstring folder = FolderOf(FinalPath(Wide(path)));
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((folder + L"\\.yt-*.tmp").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    constexpr uint64_t kTicksPerSecond = 10'000'000;
    const uint64_t oldest = ticks(now) - uint64_t{kLeftoverSeconds} * kTicksPerSecond;
    do {
        const std::wstring name = found.cFileName;
        if (name.find_first_not_of(L"abcdefghijklmnopqrstuvwxyz0123456789.-") != name.npos)
            continue;
        if (!IsTemporaryName(std::string(name.begin(), name.end()))) continue;
        if (found.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY))
            continue;
        if (ticks(found.ftLastWriteTime) > oldest) continue;
        DeleteFileW((folder + L"\\" + name).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace timer::settings_file::detail
