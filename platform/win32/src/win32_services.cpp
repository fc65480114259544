// Message boxes, the file and folder dialogs, sound, the exit request,
// single-instance detection and the input method's reading.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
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

namespace win32 {

namespace {

bool IsDeviceName(std::wstring_view path) {
    // The device namespace, but not the long forms of drive and UNC paths.
    if (path.size() >= 4 && (path.substr(0, 4) == L"\\\\.\\" || path.substr(0, 4) == L"\\\\?\\")) {
        const std::wstring_view rest = path.substr(4);
        const bool drive = rest.size() >= 3 && rest[1] == L':' && rest[2] == L'\\';
        const bool unc = rest.size() >= 4 && _wcsnicmp(rest.data(), L"UNC\\", 4) == 0;
        if (path[2] == L'.' || !(drive || unc)) return true;
    }
    // CON, NUL, COM1 and the like name devices in every folder.
    std::wstring_view name = path.substr(path.find_last_of(L"\\/:") + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
    static constexpr const wchar_t* kDevices[] = {L"CON", L"PRN",    L"AUX",
                                                  L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : kDevices)
        if (name.size() == wcslen(d) && _wcsnicmp(name.data(), d, name.size()) == 0) return true;
    return name.size() == 4 &&
           (_wcsnicmp(name.data(), L"COM", 3) == 0 || _wcsnicmp(name.data(), L"LPT", 3) == 0) &&
           name[3] >= L'0' && name[3] <= L'9';
}

bool PlayableFile(const std::wstring& path) {
    if (path.empty() || path.size() >= 32767 || IsDeviceName(path)) return false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    DWORD attributes = data.dwFileAttributes;
    uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link tells nothing of what it leads to: ask the target, opened
        // for its attributes only.
        HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool disk = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!disk) return false;
        attributes = info.dwFileAttributes;
        size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    // The RIFF header alone takes 12 bytes.
    return size >= 12 && size <= kLargestSoundFile;
}

}  // namespace

SoundChoice ChooseSound(std::wstring_view path, uint32_t flags) {
    if (path.empty()) return SoundChoice::Stop;
    if (PlayableFile(std::wstring(path))) return SoundChoice::File;
    return flags & snd::NoDefault ? SoundChoice::Silence : SoundChoice::SystemDefault;
}

}  // namespace win32

namespace {

struct SoundRequest {
    std::wstring name;
    uint32_t flags = 0;
};

// The sound library is loaded for the first sound, not with the program:
// most runs play none, and loading it delays the first window.
void SystemPlaySound(LPCWSTR name, DWORD flags) {
    static auto* const play = SystemFunction<decltype(::PlaySoundW)>(L"winmm.dll", "PlaySoundW");
    if (play) play(name, nullptr, flags);
}

win32::SoundChoice PlayNow(const SoundRequest& r) {
    // The flags are the system's own: asynchronous, loop.
    const DWORD mine = r.flags & (snd::Async | snd::Loop);
    const win32::SoundChoice choice = win32::ChooseSound(r.name, r.flags);
    switch (choice) {
        case win32::SoundChoice::File:
            SystemPlaySound(r.name.c_str(), SND_FILENAME | SND_NODEFAULT | mine);
            break;
        case win32::SoundChoice::SystemDefault:
            SystemPlaySound(reinterpret_cast<LPCWSTR>(SND_ALIAS_SYSTEMDEFAULT),
                            SND_ALIAS_ID | SND_NODEFAULT | mine);
            break;
        case win32::SoundChoice::Stop:
        case win32::SoundChoice::Silence:
            // A new sound ends the one that plays, a silent one too; with the
            // library not loaded, none has played.
            if (GetModuleHandleW(L"winmm.dll")) SystemPlaySound(nullptr, 0);
            break;
    }
    return choice;
}

// Looking at a sound file and opening it can take long (a network path that
// does not answer, a disk that spins up): asynchronous requests are made on a
// thread of their own, the last one asked for first, since each ends the one
// before. The thread is never ended or waited for: a path that hangs must not
// hold up the program's end either.
class SoundThread {
  public:
    static SoundThread& Get() {
        static SoundThread* const instance = new SoundThread;
        return *instance;
    }
    void Post(SoundRequest r) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            pending_ = std::move(r);
            hasPending_ = true;
        }
        wake_.notify_one();
    }
    void Drop() {
        const std::lock_guard<std::mutex> lock(mutex_);
        hasPending_ = false;
    }

  private:
    SoundThread() {
        std::thread([this] { Run(); }).detach();
    }
    [[noreturn]] void Run() {
        for (;;) {
            SoundRequest r;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return hasPending_; });
                r = std::move(pending_);
                hasPending_ = false;
            }
            (void)PlayNow(r);
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    SoundRequest pending_;
    bool hasPending_ = false;
};

}  // namespace

bool Win32Backend::PlaySound(std::u16string_view name, uint32_t flags) {
    SoundRequest r{W(name), flags};
    if (name.empty() || (flags & snd::Async)) {
        SoundThread::Get().Post(std::move(r));
        return true;
    }
    // The caller waits for the sound anyway.
    SoundThread::Get().Drop();
    const win32::SoundChoice choice = PlayNow(r);
    return choice == win32::SoundChoice::File || choice == win32::SoundChoice::SystemDefault;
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
    return ::ExitWindowsEx(static_cast<UINT>(flags), reason) ? 1 : 0;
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
