#include <vector>

#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"

// After the module's headers, whose ExitWindows the system's macro would hide.
#include <windows.h>

namespace gentoolcmd::detail {
namespace {

// One argument of a command line, quoted as the C runtime reads it back.
std::wstring Quote(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

bool StartAndWait(const NativeString& file, bool batch, int16_t Style) {
    // Batch files run through the command interpreter of the running system.
    std::wstring program = file;
    std::wstring commandLine = Quote(file);
    if (batch) {
        std::vector<wchar_t> comspec(MAX_PATH + 1);
        const DWORD n = ::GetEnvironmentVariableW(L"ComSpec", comspec.data(), MAX_PATH + 1);
        program = n > 0 && n <= MAX_PATH ? std::wstring(comspec.data(), n) : L"cmd.exe";
        // /S: the outer quotes go, the quoted name inside stays one name.
        commandLine = Quote(program) + L" /S /C \"" + Quote(file) + L"\"";
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(Style);
    PROCESS_INFORMATION pi{};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &si, &pi)) {
        const DWORD err = ::GetLastError();
        Fail(err == ERROR_ACCESS_DENIED    ? ErrorKind::PermissionDenied
             : err == ERROR_FILE_NOT_FOUND ? ErrorKind::FileNotFound
                                           : ErrorKind::InvalidArgument,
             kStartRefused);
    }
    ::CloseHandle(pi.hThread);
    if (pi.dwProcessId == 0) {
        ::CloseHandle(pi.hProcess);
        return false;
    }
    const bool waited = ::WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0;
    return ::CloseHandle(pi.hProcess) != 0 && waited;
}

}  // namespace gentoolcmd::detail
