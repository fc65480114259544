#include "system/nativefs.h"

#include <cerrno>

#include "platform/codepage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace gentoolcmd::detail {

#ifdef _WIN32

NativeString ToNative(std::u16string_view text) { return NativeString(text.begin(), text.end()); }

std::u16string FromNative(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

#else

NativeString ToNative(std::u16string_view text) { return platform::ToUtf8(text); }

std::u16string FromNative(std::string_view text) { return platform::FromUtf8(text); }

#endif

std::filesystem::path ToPath(std::u16string_view text) {
    return std::filesystem::path(ToNative(text));
}

std::u16string FromPath(const std::filesystem::path& path) { return FromNative(path.native()); }

bool IsPathSeparator(char16_t c) {
#ifdef _WIN32
    return c == u'\\';
#else
    return c == u'\\' || c == u'/';
#endif
}

bool HasWildcards(std::u16string_view text) {
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
            (c >= 0xFF41 && c <= 0xFF5A)) {
            c = static_cast<char16_t>(c - 0x20);
        } else if (c == 0xFF) {
            c = 0x178;
        }
    }
    return out;
}

#ifndef _WIN32

ErrorKind FileErrorKind(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
            return ErrorKind::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorKind::PermissionDenied;
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
        case ENXIO:
        case ENODEV:
        case EIO:
            return ErrorKind::DiskNotReady;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return ErrorKind::BadFileName;
        default:
            return ErrorKind::PathFileAccess;
    }
}

bool MakeOneFolder(std::u16string_view path) {
    const NativeString native = ToNative(path);
    if (native.empty() || native.find('\0') != NativeString::npos) return false;
    return ::mkdir(native.c_str(), 0777) == 0;
}

#else

ErrorKind FileErrorKind(unsigned long err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
            return ErrorKind::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
            return ErrorKind::PathNotFound;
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

bool MakeOneFolder(std::u16string_view path) {
    const NativeString native = ToNative(path);
    if (native.empty() || native.find(L'\0') != NativeString::npos) return false;
    return ::CreateDirectoryW(native.c_str(), nullptr) != 0;
}

#endif

}  // namespace gentoolcmd::detail
