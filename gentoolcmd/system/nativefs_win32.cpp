/*
 * Carries out the native name and file steps with Win32 calls. Both sides use 16-bit units, so
 * names are copied unit by unit, and failures come back as GetLastError values that FileErrorKind
 * sorts into the module's error kinds.
 */
#include "gentoolcmd/nativefs.h"

// After the module's headers, whose ExitWindows the system's macro would hide.
#include <windows.h>

namespace gentoolcmd::detail {

NativeString ToNative(std::u16string_view text) { return NativeString(text.begin(), text.end()); }

std::u16string FromNative(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

// A "/" is ordinary text here, so it neither ends a folder level nor starts a file name.
bool IsPathSeparator(char16_t c) { return c == u'\\'; }

char16_t DirSepFor(std::u16string_view) { return u'\\'; }

bool FolderWithoutDrive(std::u16string_view) { return false; }

ErrorKind FileErrorKind(unsigned long err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
            return ErrorKind::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
            return ErrorKind::PathNotFound;
        // A file in use, whether shared out or locked by another process, is reported in the same
        // way as missing rights.
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return ErrorKind::PermissionDenied;
        case ERROR_NOT_READY:
            return ErrorKind::DiskNotReady;
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ErrorKind::BadFileName;
        default:
            return ErrorKind::PathFileAccess;
    }
}

bool OpensAsFile(const NativeString& native) {
    // Opening as a reader does: a file others hold exclusively counts as missing.
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without FILE_FLAG_BACKUP_SEMANTICS, CreateFileW refuses folders, so a folder also ends here
    // and needs no check of its own.
    if (h == INVALID_HANDLE_VALUE) return false;
    return ::CloseHandle(h) != 0;
}

// Returns 0 on success, otherwise the error code, read before another call can replace it.
unsigned long DeleteOneFile(const NativeString& native) {
    return ::DeleteFileW(native.c_str()) ? 0 : ::GetLastError();
}

bool MakeOneFolder(std::u16string_view path) {
    const NativeString native = ToNative(path);
    // c_str() would end at an embedded NUL, and a folder with a shortened name would be created.
    if (native.empty() || native.find(L'\0') != NativeString::npos) return false;
    return ::CreateDirectoryW(native.c_str(), nullptr) != 0;
}

}  // namespace gentoolcmd::detail
