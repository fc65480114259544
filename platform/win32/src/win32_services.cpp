// Message boxes, the file and folder dialogs, sound, the exit request,
// single-instance detection and the input method's reading.
#include <algorithm>
#include <unordered_map>

#include "platform/services.h"
#include "win32_internal.h"

namespace platform {

namespace win32 {

FARPROC SystemFunction(const wchar_t* library, const char* name) {
    // From the system folder only, never from beside the program.
    HMODULE module = GetModuleHandleW(library);
    if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace win32

using win32::SystemFunction;
using win32::U;
using win32::W;

namespace {

// Other forms take no input while a box or dialog is open.
class OthersDisabled {
  public:
    OthersDisabled(Win32Backend::Impl& impl, HWND owner)
        : impl_(impl), disabled_(impl.DisableOthers(owner)) {}
    ~OthersDisabled() { impl_.Enable(disabled_); }
    OthersDisabled(const OthersDisabled&) = delete;
    OthersDisabled& operator=(const OthersDisabled&) = delete;

  private:
    Win32Backend::Impl& impl_;
    std::vector<HWND> disabled_;
};

}  // namespace

int32_t Win32Backend::MessageBox(std::u16string_view text, int32_t style,
                                 std::u16string_view title) {
    HWND owner = impl_->DialogOwner(nullptr);
    OthersDisabled others(*impl_, owner);
    // Buttons, icon, default button, modality and the text options, as given.
    UINT flags = static_cast<UINT>(style) & 0x000FFFFF;
    if (!owner) flags |= MB_TASKMODAL;
    flags |= MB_SETFOREGROUND;
    return ::MessageBoxW(owner, W(text).c_str(), W(title).c_str(), flags);
}

bool Win32Backend::PlaySound(std::u16string_view name, uint32_t flags) {
    if (name.empty()) return ::PlaySoundW(nullptr, nullptr, 0) != FALSE;
    // The flags are the system's own: asynchronous, no default sound, loop.
    const DWORD mine = flags & (snd::Async | snd::NoDefault | snd::Loop);
    return ::PlaySoundW(W(name).c_str(), nullptr, SND_FILENAME | mine) != FALSE;
}

namespace {

// The right to shut the system down is held by the user's token but off
// until asked for.
void EnableShutdownRight() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
    CloseHandle(token);
}

}  // namespace

int32_t Win32Backend::ExitWindows(int32_t flags) {
    EnableShutdownRight();
    // A planned shutdown, for the system's event log.
    const uint32_t reason =
        SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;
    if (impl_->exitRequest) return impl_->exitRequest(static_cast<uint32_t>(flags), reason) == 1;
    return ExitWindowsEx(static_cast<UINT>(flags), reason) ? 1 : 0;
}

std::u16string Win32Backend::FileDialog(const FileDialogRequest& request) {
    HWND owner = impl_->DialogOwner(request.Owner);
    OthersDisabled others(*impl_, owner);
    // The pieces end with NULs; the list ends with one more.
    std::wstring filter = W(request.Filter);
    if (!filter.empty() && filter.back() != L'\0') filter += L'\0';
    filter += L'\0';
    std::wstring file(32768, L'\0'), name(MAX_PATH, L'\0');
    const std::wstring dir = W(request.InitialDir), title = W(request.Title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = impl_->instance;
    ofn.lpstrFilter = request.Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(std::max(request.FilterIndex, 0));
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = name.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.Flags = request.Flags;
    auto* ask = SystemFunction<decltype(GetOpenFileNameW)>(
        L"comdlg32.dll", request.Save ? "GetSaveFileNameW" : "GetOpenFileNameW");
    if (!ask || !ask(&ofn)) return {};
    return U(file.c_str());
}

std::u16string Win32Backend::FolderDialog(const Form* owner, std::u16string_view title) {
    impl_->StartCom();
    HWND ownerHwnd = impl_->DialogOwner(owner);
    OthersDisabled others(*impl_, ownerHwnd);
    const std::wstring text = W(title);
    BROWSEINFOW bi{};
    bi.hwndOwner = ownerHwnd;
    bi.lpszTitle = text.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    auto* browse =
        SystemFunction<decltype(SHBrowseForFolderW)>(L"shell32.dll", "SHBrowseForFolderW");
    auto* pathOf =
        SystemFunction<decltype(SHGetPathFromIDListEx)>(L"shell32.dll", "SHGetPathFromIDListEx");
    auto* release = SystemFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    if (!browse || !pathOf || !release) return {};
    PIDLIST_ABSOLUTE item = browse(&bi);
    if (!item) return {};
    // Room for long paths: the caller refuses what is too long for it.
    std::wstring path(32768, L'\0');
    const BOOL ok = pathOf(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    release(item);
    return ok ? U(path.c_str()) : std::u16string();
}

bool Win32Backend::AcquireSingleInstance(std::u16string_view appId) {
    // The claim lasts until the process ends, whichever backend made it.
    static std::unordered_map<std::u16string, HANDLE> held;
    const std::u16string id(appId);
    if (held.count(id)) return true;
    // Per session: another user's copy on the same machine is not this one.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, (L"Local\\" + W(appId)).c_str());
    const DWORD error = GetLastError();
    if (!mutex) return true;  // no claim can be made: that keeps no one from starting
    const UINT attention = RegisterWindowMessageW((W(appId) + L".Attention").c_str());
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        // The running copy's window asks for attention (it flashes), not
        // restored: a restore would suspend its watch.
        if (attention) PostMessageW(HWND_BROADCAST, attention, 0, 0);
        return false;
    }
    held[id] = mutex;
    impl_->attentionMessage = attention;
    return true;
}

std::u16string Win32Backend::ImeResultReading(const Control& control) {
    HWND hwnd = impl_->Hwnd(control);
    if (!hwnd) return {};
    HIMC context = ImmGetContext(hwnd);
    if (!context) return {};
    std::u16string reading;
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTREADSTR, nullptr, 0);
    if (bytes > 0) {
        std::wstring buffer(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
        const LONG got = ImmGetCompositionStringW(context, GCS_RESULTREADSTR, buffer.data(),
                                                  static_cast<DWORD>(bytes));
        if (got > 0) buffer.resize(static_cast<size_t>(got) / sizeof(wchar_t));
        reading = U(got > 0 ? buffer : std::wstring());
    }
    ImmReleaseContext(hwnd, context);
    return reading;
}

}  // namespace platform
