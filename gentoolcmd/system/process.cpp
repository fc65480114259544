// Starting a program or batch file and waiting for its end. The file is
// started by its name alone, never through a command line that could read
// parts of the name as commands.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "shared/rules.h"
#include "system/nativefs.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <cerrno>

#include "system/spawn.h"
#endif

namespace gentoolcmd {
namespace {

bool IsBatchFile(const std::u16string& FileName) {
    return FileName.size() >= 3 &&
           detail::UpperCase(FileName.substr(FileName.size() - 3)) == u"BAT";
}

[[noreturn]] void StartRefused(ErrorKind kind) {
    detail::Fail(kind, "The program could not be started");
}

#ifdef _WIN32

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

#endif

}  // namespace

bool WaitShell(const std::u16string& FileName, int16_t Style) {
    if (!ExistFile(FileName)) return false;
    const detail::NativeString file = detail::ToNative(FileName);
#ifdef _WIN32
    // Batch files run through the command interpreter of the running system.
    std::wstring program = file;
    std::wstring commandLine = Quote(file);
    if (IsBatchFile(FileName)) {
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
        StartRefused(err == ERROR_ACCESS_DENIED    ? ErrorKind::PermissionDenied
                     : err == ERROR_FILE_NOT_FOUND ? ErrorKind::FileNotFound
                                                   : ErrorKind::InvalidArgument);
    }
    ::CloseHandle(pi.hThread);
    if (pi.dwProcessId == 0) {
        ::CloseHandle(pi.hProcess);
        return false;
    }
    const bool waited = ::WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0;
    return ::CloseHandle(pi.hProcess) != 0 && waited;
#else
    detail::SpawnRequest r;
    if (IsBatchFile(FileName)) {
        // The interpreter takes the file as its script, never as a command text.
        r.Program = "/bin/sh";
        r.Args = {"/bin/sh", "--", file};
    } else {
        r.Program = file;
        r.Args = {file};
    }
    // A hidden program shows nothing: no input from, no output to our terminal.
    // The other styles are the desktop's to choose for the new window.
    r.Quiet = Style == 0;
    const detail::SpawnResult result = detail::SpawnAndWait(r);
    if (result.StartError != 0) {
        switch (result.StartError) {
            case EACCES:
            case EPERM:
                StartRefused(ErrorKind::PermissionDenied);
            case ENOENT:
                StartRefused(ErrorKind::FileNotFound);
            default:
                StartRefused(ErrorKind::InvalidArgument);
        }
    }
    return result.Waited;
#endif
}

}  // namespace gentoolcmd
