// Path pieces: text work on path names, never touching the file system.
#include <algorithm>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/nativefs.h"
#include "platform/system.h"

namespace gentoolcmd {
namespace {

// "\", and "/" too where native paths use it.
bool IsSeparator(char16_t c) { return detail::IsPathSeparator(c); }

// GetPathName finds "\" the way the Japanese locale's text comparison does,
// which ignores width: the full-width reverse solidus is a separator there too.
bool IsTextSeparator(char16_t c) { return IsSeparator(c) || c == u'\uFF3C'; }

// GetPathName tries this many start positions, from the end backwards.
constexpr size_t kPathSearchStarts = 260;

}  // namespace

std::u16string AddDirSep(const std::u16string& CheckStr) {
    if (!CheckStr.empty() && IsSeparator(CheckStr.back())) return CheckStr;
    return CheckStr + detail::DirSepFor(CheckStr);
}

std::u16string AddCurDrive(const std::u16string& PathName) {
    const std::u16string folder = platform::ProgramFolder();
    if (detail::FolderWithoutDrive(folder)) {
        // The drive is the file system's root.
        std::u16string_view rest = PathName;
        if (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
        std::u16string path = u"/";
        path += rest;
        return path;
    }
    const std::u16string head = folder.substr(0, 2);
    if (!PathName.empty() && PathName.front() == u'\\') return head + PathName;
    return head + u"\\" + PathName;
}

std::u16string GetFileName(const std::u16string& StrPath) {
    // Dropping through every "\" and then every ":" leaves what follows the
    // last of them.
    const auto last = std::find_if(StrPath.rbegin(), StrPath.rend(),
                                   [](char16_t c) { return IsSeparator(c) || c == u':'; });
    return std::u16string(last.base(), StrPath.end());
}

std::u16string GetPathName(const std::u16string& FileName) {
    const size_t n = FileName.size();
    if (n == 0) return {};
    // 1-based start positions, from the second-to-last character backwards.
    const size_t first = n >= 2 ? n - 1 : 1;
    const size_t lowest = first > kPathSearchStarts ? first - kPathSearchStarts + 1 : 1;
    // The first search covers the text from its start to the end; each later
    // one adds just its own start character.
    for (size_t p = first; p <= n; ++p) {
        if (IsTextSeparator(FileName[p - 1])) return FileName.substr(0, p);
    }
    for (size_t p = first - 1; p >= lowest; --p) {
        if (IsTextSeparator(FileName[p - 1])) return FileName.substr(0, p);
    }
    return {};
}

std::u16string GetFileExt(const std::u16string& FileName) {
    if (FileName.empty()) return {};
    const std::u16string name = GetFileName(FileName);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

}  // namespace gentoolcmd
