/*
 * Joins the layer's forms and controls to the Win32 message queue. Window messages come in through
 * two window procedures, which look the handle up in byHwnd and pass the message to the one live
 * Impl; changes in the model go out through the backend's overrides, which call on the same Impl.
 * PumpNative empties the queue, and WaitNative sleeps on it together with a timer, pumping until
 * the layer has input or the deadline has come.
 */
#include "platform/win32_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/win32_power.h"
#include "win32_internal.h"
#include "win32_surface.h"

namespace platform {

namespace {

// The window procedures reach the backend through this pointer. It is set once Impl is fully
// built, so it stays null if the constructor throws.
Win32Backend::Impl* g_impl = nullptr;

// Messages sent while CreateWindowExW is still running arrive before CreateForm has entered the
// handle in byHwnd, so they get the default handling.
LRESULT CALLBACK FormWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_impl) {
        auto it = g_impl->byHwnd.find(hwnd);
        if (it != g_impl->byHwnd.end() && it->second->Kind() == ControlKind::Form)
            return g_impl->FormProc(static_cast<Form&>(*it->second), hwnd, msg, wp, lp);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK SurfaceWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_impl) {
        auto it = g_impl->byHwnd.find(hwnd);
        if (it != g_impl->byHwnd.end()) return g_impl->SurfaceProc(*it->second, hwnd, msg, wp, lp);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// ---------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------

Win32Backend::Impl::Impl(Win32Backend& o)
    : Mirror(o), owner(o), instance(GetModuleHandleW(nullptr)) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FormWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    // The surface class reuses the structure and changes only the procedure, icon and name, so
    // surfaces report double clicks too.
    wc.lpfnWndProc = SurfaceWndProc;
    wc.hIcon = nullptr;
    wc.lpszClassName = kSurfaceClass;
    RegisterClassExW(&wc);
    // A high-resolution timer wakes the waits on time (an ordinary one keeps
    // to the system's 15.6 ms tick); older systems have only the ordinary one.
    waitTimer =
        CreateWaitableTimerExW(nullptr, nullptr, 0x2 /* HIGH_RESOLUTION */, TIMER_ALL_ACCESS);
    if (!waitTimer) waitTimer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    if (!waitTimer) throw std::runtime_error("no timer for the event loop's waits");
}

void Win32Backend::Impl::StartCom() {
    // Only the folder dialog needs it: started on its first use, which keeps
    // its libraries out of a program that never asks.
    if (comTried) return;
    // Set before the attempt, so a failed start is not repeated. comStarted alone decides whether
    // the destructor owes a CoUninitialize.
    comTried = true;
    auto* start = win32::SystemFunction<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    comStarted =
        start && SUCCEEDED(start(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

Win32Backend::Impl::~Impl() {
    // Destroying a form's window destroys its child windows with it. The fonts and brushes are
    // deleted only afterwards, when no window uses them any more.
    ForEachBinding([](const Control& control, const Binding& b) {
        if (control.Kind() == ControlKind::Form && b.hwnd) DestroyWindow(b.hwnd);
    });
    ForgetHooks();
    if (measuringDc) DeleteDC(measuringDc);
    for (auto& [rgb, brush] : brushes) DeleteObject(brush);
    for (auto& [key, font] : fonts) DeleteObject(font);
    for (auto& [key, icon] : icons)
        if (icon) DestroyIcon(icon);
    CloseHandle(waitTimer);
    if (comStarted)
        if (auto* stop =
                win32::SystemFunction<decltype(CoUninitialize)>(L"ole32.dll", "CoUninitialize"))
            stop();
}

HWND Win32Backend::Impl::Hwnd(const Control& c) {
    Binding* b = Find(c);
    return b ? b->hwnd : nullptr;
}

Form* Win32Backend::Impl::FormOf(HWND hwnd) {
    auto it = byHwnd.find(hwnd);
    if (it == byHwnd.end() || it->second->Kind() != ControlKind::Form) return nullptr;
    return static_cast<Form*>(it->second);
}

// Controls are direct children of the form's window even when the model puts them in a container,
// so the containers' positions must be added up. For a control in a bordered picture box at pixel
// (10, 20), itself in a frame at (5, 5), the result is (17, 27). The control's own position is not
// included.
POINT Win32Backend::Impl::ContainerOffset(const Control& c) {
    POINT p{0, 0};
    for (Control* box = c.Container(); box && box->Kind() != ControlKind::Form;
         box = box->Container()) {
        p.x += Px(box->Left());
        p.y += Py(box->Top());
        if (box->Kind() == ControlKind::PictureBox &&
            static_cast<PictureBox*>(box)->BorderStyle() == 1) {
            p.x += 2;
            p.y += 2;
        }
    }
    return p;
}

// Hiding a container's window does not hide the controls in it, as their windows are its siblings,
// so each container is asked. The form's own visibility does not count here.
bool Win32Backend::Impl::EffectivelyVisible(const Control& c) {
    for (const Control* x = &c; x && x->Kind() != ControlKind::Form; x = x->Container())
        if (!x->Visible()) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Win32Backend
// ---------------------------------------------------------------------------

Win32Backend::Win32Backend() {
    if (g_impl) throw std::logic_error("only one Win32 backend at a time");
    // Without a manifest (the tests), still sized for the monitor.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    impl_ = std::make_unique<Impl>(*this);
    g_impl = impl_.get();
}

Win32Backend::~Win32Backend() {
    // Impl's destructor destroys windows, which sends messages to the window procedures at once.
    // g_impl is cleared only after that, so they still find Impl and its byHwnd.
    impl_.reset();
    g_impl = nullptr;
}

void Win32Backend::PumpNative() {
    impl_->SettleAll();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostInput([] { End(); });
            continue;
        }
        // Tab and arrow keys move between the controls of a form as in a dialog;
        // Alt and F10 go to the menu bar.
        const bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST &&
                         m.message != WM_SYSKEYDOWN && m.message != WM_SYSKEYUP &&
                         m.message != WM_SYSCHAR;
        HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) impl_->RelayToToolTip(m);
        // ArrowInGroup gets the key before IsDialogMessageW can act on it. When IsDialogMessageW
        // returns true it has already processed the message, so dispatching it again would handle
        // the key twice.
        if (key && impl_->FormOf(root) && (impl_->ArrowInGroup(m) || IsDialogMessageW(root, &m)))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

WaitResult Win32Backend::WaitNative(std::optional<double> deadline) {
    Impl& d = *impl_;
    d.SettleAll();
    bool armed = false;
    for (;;) {
        // Input is checked before the clock, so when both are due the caller gets Input.
        if (InputPending()) return WaitResult::Input;
        const double now = MonotonicSeconds();
        if (deadline && *deadline <= now) return WaitResult::Deadline;
        if (deadline && !armed) {
            // Relative, in 100 ns units, rounded up: never early.
            LARGE_INTEGER due;
            // A negative due time is relative to now: 0.25 seconds left gives -2,500,000. The
            // minimum of 1 keeps the value from becoming 0, which would not be relative.
            due.QuadPart =
                -std::max<LONGLONG>(static_cast<LONGLONG>(std::ceil((*deadline - now) * 1e7)), 1);
            SetWaitableTimer(d.waitTimer, &due, 0, nullptr, nullptr, FALSE);
            armed = true;
        }
        const DWORD n = deadline ? 1 : 0;
        // MWMO_INPUTAVAILABLE also ends the wait for messages that were already seen but are still
        // queued; without it the wait could sleep on them. With no deadline the timer is left out
        // and only messages wake it.
        const DWORD r = MsgWaitForMultipleObjectsEx(n, n ? &d.waitTimer : nullptr, INFINITE,
                                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // The timer fired: the clock decides whether the deadline came (it may
        // be a hair short), and no input is waiting, or the wait would have
        // said so. Any other wake-up is no deadline at all.
        if (n && r == WAIT_OBJECT_0) {
            armed = false;
            continue;
        }
        PumpNative();
    }
}

void Win32Backend::FormCreated(Form& form) { impl_->CreateForm(form); }

void Win32Backend::FormDestroyed(Form& form) {
    Impl& d = *impl_;
    HWND hwnd = d.Hwnd(form);
    // The handles leave byHwnd before DestroyWindow, so the messages it sends go to the default
    // handling and not to a form that is going away. The form's handle is read first because
    // Unbind drops the binding.
    for (const auto& c : form.Controls())
        if (HWND h = d.Hwnd(*c)) d.byHwnd.erase(h);
    d.byHwnd.erase(hwnd);
    d.Unbind(form);
    if (d.lastActive == hwnd) d.lastActive = nullptr;
    if (hwnd) DestroyWindow(hwnd);
}

void Win32Backend::FormLoadChanged(Form& form) {
    if (form.Loaded())
        impl_->SyncAll(form);
    else
        impl_->ApplyFormVisible(form);
}

void Win32Backend::ControlChanged(Control& c, Property p) { impl_->Apply(c, p); }

void Win32Backend::ModalChanged() {
    Impl& d = *impl_;
    Form* modal = ModalForm();
    HWND ownerHwnd = nullptr;
    if (modal) {
        // The modal window stays above the window it came from.
        HWND mine = d.Hwnd(*modal);
        ownerHwnd = d.DialogOwner(nullptr);
        if (ownerHwnd == mine) ownerHwnd = nullptr;
        if (mine && ownerHwnd)
            SetWindowLongPtrW(mine, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerHwnd));
    }
    // While a form is modal, every other form's window is disabled. Once none is, each window
    // follows its form's own Enabled again.
    d.ForEachBinding([&](const Control& control, const Binding& b) {
        if (control.Kind() != ControlKind::Form) return;
        auto* form = static_cast<Form*>(b.control);
        EnableWindow(b.hwnd, (!modal || form == modal) && form->Enabled());
    });
}

std::unique_ptr<SurfacePeer> Win32Backend::CreateSurfacePeer(Control& owner) {
    return std::make_unique<win32::DibPeer>(*impl_, owner);
}

FrameInsets Win32Backend::FrameOf(const Form& form) {
    // An empty client area grows by the frame alone, so left and top come out negative: {-8, -31,
    // 8, 8} means insets of 8, 31, 8 and 8.
    RECT r{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&r, FormStyle(form), form.HasMenuBar(), FormExStyle(form),
                             GetDpiForSystem());
    return FrameInsets{-r.left, -r.top, r.right, r.bottom};
}

Color Win32Backend::SystemColor(int index) {
    if (index < 0 || index > 30) return ClassicSystemColor(index);
    return GetSysColor(index) & 0xFFFFFF;
}

ScreenInfo Win32Backend::Screen() {
    // Asked for every length the layer turns into pixels, and the system's
    // answer can take milliseconds: kept until the display changes.
    if (impl_->screen) return *impl_->screen;
    ScreenInfo s;
    s.WidthPixels = GetSystemMetrics(SM_CXSCREEN);
    s.HeightPixels = GetSystemMetrics(SM_CYSCREEN);
    const UINT dpi = GetDpiForSystem();
    // An inch has 1440 twips, so 96 dpi gives 15 twips per pixel and 144 dpi gives 10.
    if (dpi > 0) s.TwipsPerPixelX = s.TwipsPerPixelY = 1440.0 / dpi;
    impl_->screen = s;
    return s;
}

void Win32Backend::MoveCursor(int32_t x, int32_t y) { ::SetCursorPos(x, y); }

void* Win32Backend::NativeWindowHandle(const Form& form) { return impl_->Hwnd(form); }

void* Win32Backend::NativeHandle(const Control& control) const { return impl_->Hwnd(control); }

void Win32Backend::KeepAwake(bool on) { system_power::KeepSystemAwake(on); }

void Win32Backend::SetWakeTimer(std::optional<double> secondsFromNow) {
    system_power::SetWakeTimer(secondsFromNow);
}

void Win32Backend::SetTrace(TraceSink sink) { impl_->SetTrace(std::move(sink)); }

void Win32Backend::SetExitRequest(ExitRequest request) { impl_->exitRequest = std::move(request); }

}  // namespace platform
