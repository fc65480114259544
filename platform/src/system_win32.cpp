#include <iterator>
#include <string>

#include "internal.h"

// After the module's headers, whose ExitWindows the system's macro would hide.
#include <shlobj.h>
#include <windows.h>

namespace platform {

std::u16string_view NativePathSeparator() { return u"\\"; }

namespace detail {

std::u16string SystemProgramFolder() {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::u16string path(reinterpret_cast<const char16_t*>(buf), n);
    auto cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

namespace {

// {3EB685DB-65F9-4CF6-A03A-E3EF65729F3D} and {F1B32785-6FBA-4FCF-9D55-7B8E7F157091}.
constexpr GUID kRoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
constexpr GUID kLocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// shell32 and ole32 only when an installed copy first asks, from the system
// folder: a portable start never loads them.
template <typename F>
F* ShellFunction(const wchar_t* library, const char* name) {
    HMODULE module = GetModuleHandleW(library);
    if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

std::u16string KnownFolder(const GUID& id) {
    auto* get =
        ShellFunction<decltype(SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
    auto* release = ShellFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    if (!get || !release) return {};
    PWSTR path = nullptr;
    std::u16string result;
    if (SUCCEEDED(get(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result.assign(reinterpret_cast<const char16_t*>(path));
    release(path);
    return result;
}

std::u16string Environment(const wchar_t* name) {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetEnvironmentVariableW(name, buf, static_cast<DWORD>(std::size(buf)));
    if (n == 0 || n >= std::size(buf)) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(buf), n);
}

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A full path: "C:\..." or "\\server\share...".
bool Absolute(const std::u16string& path) {
    return (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') || path.rfind(u"\\\\", 0) == 0;
}

}  // namespace

std::u16string SystemUserFolder(UserFolderKind kind) {
    const bool settings = kind == UserFolderKind::Settings;
    // The local folder cannot be redirected, so the system's own variable
    // names it, and a first start spares loading shell32 and ole32 for it.
    // The roaming one can be: the shell knows where it went.
    std::u16string base = settings ? std::u16string() : Environment(L"LOCALAPPDATA");
    if (!Absolute(base)) base = KnownFolder(settings ? kRoamingAppData : kLocalAppData);
    if (base.empty()) base = Environment(settings ? L"APPDATA" : L"LOCALAPPDATA");
    if (base.empty()) return {};
    if (base.back() != u'\\') base += u'\\';
    return base + u"Yudetama Timer";
}

bool SystemFolderWritable(std::u16string_view folder) {
    // A file that goes when its handle closes (at the latest when the process
    // ends): what the folder's rights allow, with nothing left behind.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::u16string probe(folder);
        probe += u"\\.yudetama-probe-";
        for (char c : std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount64() + attempt))
            probe += static_cast<char16_t>(c);
        HANDLE h = CreateFileW(
            Wide(probe), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool SystemEntryExists(std::u16string_view path) {
    return GetFileAttributesW(Wide(std::u16string(path))) != INVALID_FILE_ATTRIBUTES;
}

bool SystemMakeUserFolder(std::u16string_view folder) {
    const std::u16string path(folder);
    // Past the root: "C:\", or "\\server\share\".
    size_t from = 0;
    if (path.size() >= 2 && path[1] == u':') from = 3;
    if (path.rfind(u"\\\\", 0) == 0) {
        from = path.find(u'\\', 2);
        from = from == std::u16string::npos ? path.size() : path.find(u'\\', from + 1);
    }
    for (size_t cut = path.find_first_of(u"\\/", from);;
         cut = path.find_first_of(u"\\/", cut + 1)) {
        const std::u16string part = path.substr(0, cut);
        if (!part.empty()) CreateDirectoryW(Wide(part), nullptr);
        if (cut == std::u16string::npos) break;
    }
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

}  // namespace detail
}  // namespace platform
