#include "platform/win32_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/system_power.h"
#include "win32_internal.h"
#include "win32_surface.h"

namespace platform {

using win32::Binding;
using win32::U;
using win32::W;

namespace {

constexpr wchar_t kFormClass[] = L"YudetamaTimerForm";
constexpr wchar_t kSurfaceClass[] = L"YudetamaTimerSurface";
// Command numbers: controls 1000 + their place in the form, menu items 0x4000 + it.
constexpr UINT kControlIds = 1000;
constexpr UINT kMenuIds = 0x4000;

Win32Backend::Impl* g_impl = nullptr;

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

DWORD FormStyle(const Form& f) {
    if (f.BorderStyle() == 0) return WS_POPUP | WS_CLIPSIBLINGS;
    DWORD s = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS;
    if (f.ControlBox()) {
        s |= WS_SYSMENU;
        if (f.MinButton()) s |= WS_MINIMIZEBOX;
        if (f.MaxButton()) s |= WS_MAXIMIZEBOX;
    }
    if (f.BorderStyle() == 2 || f.BorderStyle() == 5) s |= WS_THICKFRAME;
    return s;
}

DWORD FormExStyle(const Form& f) {
    switch (f.BorderStyle()) {
        case 3:
            return WS_EX_DLGMODALFRAME;
        case 4:
        case 5:
            return WS_EX_TOOLWINDOW;
        default:
            return 0;
    }
}

// Scroll bars with Min above Max run upside down in the model; the native
// range needs min <= max, so such a bar is mirrored.
bool Reversed(const VScrollBar& b) { return b.Min() > b.Max(); }
int ToNative(const VScrollBar& b, int v) { return Reversed(b) ? -v : v; }
int FromNative(const VScrollBar& b, int v) { return Reversed(b) ? -v : v; }

DWORD AlignStyle(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return SS_RIGHT;
        case TextAlign::Center:
            return SS_CENTER;
        default:
            return SS_LEFT;
    }
}

std::u16string WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return U(text);
}

void SetText(HWND hwnd, std::u16string_view text) {
    if (WindowText(hwnd) != text) SetWindowTextW(hwnd, W(text).c_str());
}

// A single-line edit control pastes only what comes before the first line
// break; here the model's rule holds instead: each becomes a space.
LRESULT CALLBACK SingleLineEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR) {
    if (msg != WM_PASTE) return DefSubclassProc(hwnd, msg, wp, lp);
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) return 0;
    std::optional<std::u16string> text;
    if (OpenClipboard(hwnd)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
                text = p;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    if (text)
        SendMessageW(hwnd, EM_REPLACESEL, TRUE,
                     reinterpret_cast<LPARAM>(W(SingleLineText(*text)).c_str()));
    return 0;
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
    comTried = true;
    auto* start = win32::SystemFunction<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    comStarted =
        start && SUCCEEDED(start(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

Win32Backend::Impl::~Impl() {
    ForEachBinding([](const Control& control, const Binding& b) {
        if (control.Kind() == ControlKind::Form && b.hwnd) DestroyWindow(b.hwnd);
    });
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

bool Win32Backend::Impl::EffectivelyVisible(const Control& c) {
    for (const Control* x = &c; x && x->Kind() != ControlKind::Form; x = x->Container())
        if (!x->Visible()) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Building the windows
// ---------------------------------------------------------------------------

void Win32Backend::Impl::CreateForm(Form& form) {
    HWND hwnd = CreateWindowExW(FormExStyle(form), kFormClass, W(form.Caption()).c_str(),
                                FormStyle(form), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                                nullptr, instance, nullptr);
    if (!hwnd) throw std::runtime_error("the window system gave no window for a form");
    Binding b;
    b.control = &form;
    b.hwnd = hwnd;
    b.tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, instance, nullptr);
    Bind(form, b);
    byHwnd[hwnd] = &form;
    int index = 0;
    for (const auto& c : form.Controls()) CreateControl(form, *c, index++);
    // Frames lie below the controls they hold, so that those paint over them.
    for (const auto& c : form.Controls())
        if (c->Kind() == ControlKind::Frame)
            if (HWND h = Hwnd(*c))
                SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (const auto& c : form.Controls()) Subclass(*c);
    // The windows take the model's state when the form loads.
    if (form.Loaded()) SyncAll(form);
}

// One switch over the kinds of control: each sets only its window class and
// styles, and what follows is the same for all of them.
void Win32Backend::Impl::CreateControl(Form& form, Control& c, int index) {
    const HWND parent = Hwnd(form);
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD, ex = 0;
    switch (c.Kind()) {
        case ControlKind::Label:
            cls = L"STATIC";
            style |= SS_NOTIFY | AlignStyle(static_cast<Label&>(c).Alignment());
            break;
        case ControlKind::CommandButton:
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        case ControlKind::CheckBox:
            // Never the automatic kinds: the layer decides what a click does.
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_CHECKBOX;
            break;
        case ControlKind::OptionButton:
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_RADIOBUTTON;
            break;
        case ControlKind::Frame:
            cls = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case ControlKind::TextBox: {
            auto& box = static_cast<TextBox&>(c);
            cls = L"EDIT";
            ex = WS_EX_CLIENTEDGE;
            style |= WS_TABSTOP;
            if (box.MultiLine()) {
                style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
                if (box.ScrollBars() & 1) style |= WS_HSCROLL | ES_AUTOHSCROLL;
                if (box.ScrollBars() & 2) style |= WS_VSCROLL;
            } else {
                style |= ES_AUTOHSCROLL;
            }
            if (box.Locked()) style |= ES_READONLY;
            break;
        }
        case ControlKind::ComboBox:
            cls = L"COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            break;
        case ControlKind::VScrollBar:
            cls = L"SCROLLBAR";
            style |= WS_TABSTOP | SBS_VERT;
            break;
        case ControlKind::PictureBox:
            cls = kSurfaceClass;
            break;
        case ControlKind::Line:
        case ControlKind::Image:
        case ControlKind::Menu:
        case ControlKind::Form:
            break;
    }
    Binding b;
    b.control = &c;
    if (cls) {
        // Made in its place: moving it there later is one more call to the system.
        b.placed = ControlPlace(c);
        const RECT& r = b.placed;
        b.hwnd = CreateWindowExW(
            ex, cls, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kControlIds + index)), instance, nullptr);
        if (!b.hwnd) throw std::runtime_error("the window system gave no window for a control");
        byHwnd[b.hwnd] = &c;
        if (c.Kind() == ControlKind::TextBox && !static_cast<TextBox&>(c).MultiLine()) {
            // Wine's own limit is 30,000; both systems take what the model takes.
            SendMessageW(b.hwnd, EM_SETLIMITTEXT, TextBox::kSingleLineMaxLength, 0);
            SetWindowSubclass(b.hwnd, SingleLineEditProc, 0, 0);
        }
    }
    Bind(c, b);
}

// ---------------------------------------------------------------------------
// Mirroring the model
// ---------------------------------------------------------------------------

void Win32Backend::Impl::SyncAll(Form& form) {
    // What shows and what Tab reaches is settled once every control has its
    // place, and before the window shows (its first focus needs it).
    const bool nested = building;
    building = true;
    SyncAllControls(form);
    building = nested;
    RefreshKeyboard(form);
    ApplyFormVisible(form);
}

void Win32Backend::Impl::SyncAllControls(Form& form) {
    for (Property p : {Property::Caption, Property::Enabled, Property::Place, Property::Icon,
                       Property::ZOrder, Property::CloseCommand})
        ApplyForm(form, p);
    RebuildMenu(form);
    // Measuring a caption takes several calls to the system: once a control,
    // when all its properties are set.
    fitLater = true;
    for (const auto& c : form.Controls()) {
        if (c->Kind() == ControlKind::Menu) continue;
        for (Property p : {Property::Caption, Property::Enabled, Property::Font, Property::Place,
                           Property::ToolTip, Property::Value, Property::List,
                           Property::BorderStyle, Property::Selection, Property::Visible})
            Apply(*c, p);
    }
    fitLater = false;
    for (const auto& c : form.Controls()) FitCaption(*c);
}

void Win32Backend::Impl::ApplyForm(Form& form, Property p) {
    Binding* b = Find(form);
    if (!b) return;
    HWND hwnd = b->hwnd;
    switch (p) {
        case Property::Caption:
            SetText(hwnd, form.Caption());
            break;
        case Property::Enabled:
            if (!ModalForm() || ModalForm() == &form) EnableWindow(hwnd, form.Enabled());
            break;
        case Property::Visible:
            ApplyFormVisible(form);
            break;
        case Property::WindowState:
            ApplyWindowState(form);
            break;
        case Property::ZOrder:
            ++b->applying;
            SetWindowPos(hwnd, form.Topmost() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            --b->applying;
            break;
        case Property::Place:
            ApplyPlace(form);
            RefreshKeyboard(form);
            break;
        case Property::BackColor:
        case Property::Font:
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case Property::Icon:
            ApplyIcon(form);
            break;
        case Property::CloseCommand:
            if (!form.CloseCommandEnabled())
                if (HMENU system = GetSystemMenu(hwnd, FALSE))
                    EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            break;
        default:
            break;
    }
}

void Win32Backend::Impl::ApplyIcon(Form& form) {
    HWND hwnd = Hwnd(form);
    if (!hwnd || form.Icon().empty()) return;
    const UINT dpi = GetDpiForWindow(hwnd);
    const int big = GetSystemMetricsForDpi(SM_CXICON, dpi);
    const int small = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    if (HICON i = Icon(form.Icon(), big, big))
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(i));
    if (HICON i = Icon(form.Icon(), small, small))
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(i));
}

void Win32Backend::Impl::ApplyFormVisible(Form& form) {
    Binding* b = Find(form);
    if (!b) return;
    HWND hwnd = b->hwnd;
    const bool want = form.Visible() && form.Loaded();
    ++b->applying;
    if (!want) {
        if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);
    } else if (!IsWindowVisible(hwnd)) {
        switch (form.WindowState()) {
            case WinState::Minimized:
                ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
                break;
            case WinState::Maximized:
                ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                break;
            case WinState::Normal:
                if (form.TakesFocus()) {
                    ShowWindow(hwnd, SW_SHOWNORMAL);
                    SetForegroundWindow(hwnd);
                } else {
                    // On top of the others, but the keyboard stays where the user
                    // types: no activation, not even by the window manager, until
                    // the user clicks into it.
                    SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                                      GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
                    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
                }
                break;
        }
        UpdateWindow(hwnd);
    } else {
        ApplyWindowState(form);
    }
    --b->applying;
}

void Win32Backend::Impl::ApplyWindowState(Form& form) {
    Binding* b = Find(form);
    if (!b) return;
    HWND hwnd = b->hwnd;
    if (!IsWindowVisible(hwnd)) {
        if (form.Visible() && form.Loaded()) ApplyFormVisible(form);
        return;
    }
    ++b->applying;
    switch (form.WindowState()) {
        case WinState::Minimized:
            if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case WinState::Maximized:
            if (!IsZoomed(hwnd)) ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case WinState::Normal:
            if (IsIconic(hwnd) || IsZoomed(hwnd)) {
                ShowWindow(hwnd, form.TakesFocus() ? SW_RESTORE : SW_SHOWNOACTIVATE);
                if (form.TakesFocus()) SetForegroundWindow(hwnd);
            }
            break;
    }
    --b->applying;
}

RECT Win32Backend::Impl::ControlPlace(const Control& c) {
    const POINT o = ContainerOffset(c);
    const int x = Px(c.Left()) + o.x, y = Py(c.Top()) + o.y;
    int h = std::max(Py(c.Height()), 0);
    // A drop-down list's window includes its list.
    if (c.Kind() == ControlKind::ComboBox) h += 8 * std::max(Py(240), 12) + 2;
    return RECT{x, y, x + std::max(Px(c.Width()), 0), y + h};
}

void Win32Backend::Impl::ApplyPlace(Control& c) {
    if (c.Kind() == ControlKind::Form) {
        Binding* b = Find(c);
        if (!b) return;
        const int x = Px(c.Left()), y = Py(c.Top());
        const int w = std::max(Px(c.Width()), 1), h = std::max(Py(c.Height()), 1);
        ++b->applying;
        if (IsIconic(b->hwnd) || IsZoomed(b->hwnd)) {
            // The place it takes when restored.
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            GetWindowPlacement(b->hwnd, &wp);
            wp.rcNormalPosition = {x, y, x + w, y + h};
            wp.flags = 0;
            wp.showCmd = IsIconic(b->hwnd) ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED;
            SetWindowPlacement(b->hwnd, &wp);
        } else {
            SetWindowPos(b->hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        --b->applying;
        InvalidateRect(b->hwnd, nullptr, FALSE);
        return;
    }
    if (c.Kind() == ControlKind::Line || c.Kind() == ControlKind::Image) {
        InvalidateRect(Hwnd(c.Parent()), nullptr, FALSE);
        return;
    }
    Binding* b = Find(c);
    if (!b || !b->hwnd) return;
    const RECT place = ControlPlace(c);
    if (!EqualRect(&place, &b->placed)) {
        b->placed = place;
        SetWindowPos(b->hwnd, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (c.Kind() == ControlKind::PictureBox || c.Kind() == ControlKind::Frame)
        for (const auto& other : c.Parent().Controls())
            if (other->Container() == &c) ApplyPlace(*other);
}

void Win32Backend::Impl::ApplyVisible(Control& c) {
    if (c.Kind() == ControlKind::Line || c.Kind() == ControlKind::Image)
        InvalidateRect(Hwnd(c.Parent()), nullptr, FALSE);
    RefreshKeyboard(c.Parent());
}

void Win32Backend::Impl::ApplyToolTip(Control& c) {
    Binding* b = Find(c);
    Binding* fb = Find(c.Parent());
    if (!b || !b->hwnd || !fb || !fb->tooltip) return;
    const std::wstring text = W(c.ToolTipText());
    if (text == b->toolTipText) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = fb->hwnd;
    ti.uId = reinterpret_cast<UINT_PTR>(b->hwnd);
    if (!b->toolTipText.empty())
        SendMessageW(fb->tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    b->toolTipText = text;
    if (text.empty()) return;
    ti.hinst = instance;
    ti.lpszText = b->toolTipText.data();
    SendMessageW(fb->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Win32Backend::Impl::SyncValue(Control& c) {
    Binding* b = Find(c);
    if (!b || !b->hwnd) return;
    b->syncing = true;
    switch (c.Kind()) {
        case ControlKind::CheckBox: {
            const int v = static_cast<CheckBox&>(c).Value();
            // Grey needs the three-state kind (not the automatic one either).
            const LONG_PTR kind = GetWindowLongPtrW(b->hwnd, GWL_STYLE) & BS_TYPEMASK;
            const LONG_PTR want = v == 2 ? BS_3STATE : BS_CHECKBOX;
            if (kind != want) SendMessageW(b->hwnd, BM_SETSTYLE, want, TRUE);
            SendMessageW(b->hwnd, BM_SETCHECK,
                         v == 1 ? BST_CHECKED : (v == 2 ? BST_INDETERMINATE : BST_UNCHECKED), 0);
            break;
        }
        case ControlKind::TextBox:
            SendMessageW(b->hwnd, EM_SETREADONLY, static_cast<TextBox&>(c).Locked(), 0);
            break;
        case ControlKind::OptionButton:
            SendMessageW(b->hwnd, BM_SETCHECK,
                         static_cast<OptionButton&>(c).Value() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case ControlKind::VScrollBar: {
            auto& bar = static_cast<VScrollBar&>(c);
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
            si.nMin = std::min(ToNative(bar, bar.Min()), ToNative(bar, bar.Max()));
            si.nMax = std::max(ToNative(bar, bar.Min()), ToNative(bar, bar.Max()));
            si.nPage = 0;
            si.nPos = ToNative(bar, bar.Value());
            SetScrollInfo(b->hwnd, SB_CTL, &si, TRUE);
            break;
        }
        default:
            break;
    }
    b->syncing = false;
}

void Win32Backend::Impl::SyncList(Control& c) {
    Binding* b = Find(c);
    if (!b || !b->hwnd || c.Kind() != ControlKind::ComboBox) return;
    auto& combo = static_cast<ComboBox&>(c);
    b->syncing = true;
    bool same = SendMessageW(b->hwnd, CB_GETCOUNT, 0, 0) == combo.ListCount();
    for (int i = 0; same && i < combo.ListCount(); ++i) {
        const LRESULT n = SendMessageW(b->hwnd, CB_GETLBTEXTLEN, i, 0);
        std::wstring item(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, L'\0');
        SendMessageW(b->hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
        same = U(item) == combo.List(i);
    }
    if (!same) {
        SendMessageW(b->hwnd, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < combo.ListCount(); ++i)
            SendMessageW(b->hwnd, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(W(combo.List(i)).c_str()));
    }
    SendMessageW(b->hwnd, CB_SETCURSEL, combo.ListIndex(), 0);
    b->syncing = false;
}

void Win32Backend::Impl::SyncText(Control& c) {
    Binding* b = Find(c);
    if (!b || !b->hwnd || c.Kind() != ControlKind::TextBox || b->pendingEdits > 0) return;
    b->syncing = true;
    SetText(b->hwnd, static_cast<TextBox&>(c).Text());
    b->syncing = false;
}

void Win32Backend::Impl::RebuildMenu(Form& form) {
    Binding* fb = Find(form);
    if (!fb) return;
    const auto& controls = form.Controls();
    auto holdsItems = [&](const Menu& m) {
        for (const auto& other : controls)
            if (other->Kind() == ControlKind::Menu && static_cast<Menu&>(*other).ParentMenu() == &m)
                return true;
        return false;
    };
    std::function<void(HMENU, const Menu*)> fill = [&](HMENU into, const Menu* parent) {
        for (size_t i = 0; i < controls.size(); ++i) {
            if (controls[i]->Kind() != ControlKind::Menu) continue;
            auto& m = static_cast<Menu&>(*controls[i]);
            if (m.ParentMenu() != parent || !m.Visible()) continue;
            const UINT grey = m.Enabled() ? 0 : MF_GRAYED;
            if (parent && m.Caption() == u"-") {
                AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
            } else if (holdsItems(m)) {
                HMENU sub = CreatePopupMenu();
                fill(sub, &m);
                AppendMenuW(into, MF_POPUP | MF_STRING | grey, reinterpret_cast<UINT_PTR>(sub),
                            W(m.Caption()).c_str());
            } else {
                AppendMenuW(into, MF_STRING | grey | (m.Checked() ? MF_CHECKED : 0), kMenuIds + i,
                            W(m.Caption()).c_str());
            }
        }
    };
    HMENU bar = nullptr;
    if (form.HasMenuBar()) {
        bar = CreateMenu();
        fill(bar, nullptr);
    }
    HMENU old = GetMenu(fb->hwnd);
    ++fb->applying;
    SetMenu(fb->hwnd, bar);
    --fb->applying;
    if (old) DestroyMenu(old);
    DrawMenuBar(fb->hwnd);
}

void Win32Backend::Impl::ApplyWindowless(Control& c, Property p) {
    if (c.Kind() == ControlKind::Menu) {
        if (p == Property::Caption || p == Property::Enabled || p == Property::Visible ||
            p == Property::Checked)
            RebuildMenu(c.Parent());
        return;
    }
    if (p == Property::Place || p == Property::Visible || p == Property::Picture ||
        p == Property::BackColor || p == Property::ForeColor)
        InvalidateRect(Hwnd(c.Parent()), nullptr, FALSE);
}

void Win32Backend::Impl::ApplyAlignment(Label& label, HWND hwnd) {
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE) & ~LONG_PTR{SS_TYPEMASK};
    SetWindowLongPtrW(hwnd, GWL_STYLE, style | AlignStyle(label.Alignment()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Win32Backend::Impl::ApplyCaption(Control& c, HWND hwnd) {
    switch (c.Kind()) {
        case ControlKind::Label:
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::Frame:
            SetText(hwnd, static_cast<CaptionControl&>(c).Caption());
            break;
        case ControlKind::TextBox:
            SyncText(c);
            break;
        case ControlKind::ComboBox:
            SyncList(c);
            break;
        default:
            break;
    }
}

void Win32Backend::Impl::ApplyBorderStyle(Control& c, HWND hwnd) {
    if (c.Kind() == ControlKind::Label) {
        const LONG_PTR was = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        LONG_PTR ex = was & ~LONG_PTR{WS_EX_CLIENTEDGE};
        if (static_cast<Label&>(c).BorderStyle() == 1) ex |= WS_EX_CLIENTEDGE;
        if (ex == was) return;
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else if (c.Kind() == ControlKind::PictureBox) {
        InvalidateRect(hwnd, nullptr, FALSE);
        for (const auto& other : c.Parent().Controls())
            if (other->Container() == &c) ApplyPlace(*other);
    }
}

// One case per property, each a call or two: split, it would only scatter
// the dispatch.
void Win32Backend::Impl::Apply(Control& c, Property p) {
    if (p == Property::DrawnText) {
        // Screen readers read a picture's text as its window text; they
        // hear of a change (a call that costs nothing while none listens).
        if (c.Kind() == ControlKind::PictureBox)
            if (HWND h = Hwnd(c))
                NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, h, OBJID_WINDOW, CHILDID_SELF);
        return;
    }
    if (c.Kind() == ControlKind::Form) return ApplyForm(static_cast<Form&>(c), p);
    if (c.Kind() == ControlKind::Menu || c.Kind() == ControlKind::Line ||
        c.Kind() == ControlKind::Image)
        return ApplyWindowless(c, p);
    Binding* b = Find(c);
    if (!b || !b->hwnd) return;
    HWND hwnd = b->hwnd;
    switch (p) {
        case Property::Caption:
            ApplyCaption(c, hwnd);
            break;
        case Property::Enabled:
            if (!IsWindowEnabled(hwnd) != !c.Enabled()) EnableWindow(hwnd, c.Enabled());
            RefreshKeyboard(c.Parent());
            break;
        case Property::Visible:
            ApplyVisible(c);
            break;
        case Property::BackColor:
        case Property::ForeColor:
            InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case Property::Font:
            break;
        case Property::Place:
            ApplyPlace(c);
            RefreshKeyboard(c.Parent());
            break;
        case Property::ToolTip:
            ApplyToolTip(c);
            break;
        case Property::Value:
            SyncValue(c);
            if (c.Kind() == ControlKind::OptionButton) RefreshKeyboard(c.Parent());
            break;
        case Property::List:
            SyncList(c);
            break;
        case Property::Alignment:
            if (c.Kind() == ControlKind::Label) ApplyAlignment(static_cast<Label&>(c), hwnd);
            break;
        case Property::BorderStyle:
            ApplyBorderStyle(c, hwnd);
            break;
        case Property::Selection:
            if (c.Kind() == ControlKind::TextBox) {
                auto& box = static_cast<TextBox&>(c);
                SendMessageW(hwnd, EM_SETSEL, box.SelStart(), box.SelStart() + box.SelLength());
            }
            break;
        default:
            break;
    }
    if (!fitLater && (p == Property::Caption || p == Property::Font || p == Property::Place ||
                      p == Property::List))
        FitCaption(c);
}

// ---------------------------------------------------------------------------
// Native input
// ---------------------------------------------------------------------------

void Win32Backend::Impl::NativeStateChanged(Form& form, WinState native) {
    if (native == form.WindowState()) return;
    // The user (taskbar, window menu) or the system changed it.
    Post(form, [this, native](Control& c) {
        Form& f = static_cast<Form&>(c);
        UserInput::SetWindowState(f, native);
        ApplyWindowState(f);  // a refused change goes back
    });
}

void Win32Backend::Impl::OnCommand(Form& form, WPARAM wp, LPARAM lp) {
    const UINT code = HIWORD(wp), id = LOWORD(wp);
    if (lp == 0) {
        // Esc, and Enter where no button takes it (the dialog manager's).
        if (id == IDCANCEL || id == IDOK) {
            const bool cancel = id == IDCANCEL;
            Post(form, [cancel](Control& f) {
                cancel ? UserInput::Escape(static_cast<Form&>(f))
                       : UserInput::Enter(static_cast<Form&>(f));
            });
            return;
        }
        // A menu item (code 0) or an accelerator (1).
        if (id < kMenuIds || id - kMenuIds >= form.Controls().size()) return;
        Control& item = *form.Controls()[id - kMenuIds];
        if (item.Kind() == ControlKind::Menu) Post(item, [](Control& x) { UserInput::Click(x); });
        return;
    }
    auto it = byHwnd.find(reinterpret_cast<HWND>(lp));
    if (it == byHwnd.end()) return;
    Control& c = *it->second;
    Binding* b = Find(c);
    if (!b || b->syncing) return;
    switch (c.Kind()) {
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
                Post(c, [this](Control& x) {
                    UserInput::Click(x);
                    SyncValue(x);
                });
            break;
        case ControlKind::Label:
            if (code == STN_CLICKED) Post(c, [](Control& x) { UserInput::Click(x); });
            break;
        case ControlKind::TextBox:
            if (code == EN_CHANGE) {
                ++b->pendingEdits;
                Post(c, [this, text = WindowText(b->hwnd)](Control& x) {
                    UserInput::TypeText(static_cast<TextBox&>(x), text);
                    if (Binding* bb = Find(x); bb && --bb->pendingEdits == 0) SyncText(x);
                });
            }
            break;
        case ControlKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                const int index = static_cast<int>(SendMessageW(b->hwnd, CB_GETCURSEL, 0, 0));
                SyncList(c);  // the model moves it
                Post(c, [this, index](Control& x) {
                    UserInput::SelectItem(static_cast<ComboBox&>(x), index);
                    SyncList(x);
                });
            }
            break;
        default:
            break;
    }
}

void Win32Backend::Impl::OnScroll(HWND barHwnd, WPARAM wp) {
    auto it = byHwnd.find(barHwnd);
    if (it == byHwnd.end() || it->second->Kind() != ControlKind::VScrollBar) return;
    auto& bar = static_cast<VScrollBar&>(*it->second);
    int direction = 0;
    bool page = false;
    std::optional<int> target;
    switch (LOWORD(wp)) {
        case SB_LINEUP:
            direction = -1;
            break;
        case SB_LINEDOWN:
            direction = 1;
            break;
        case SB_PAGEUP:
            direction = -1, page = true;
            break;
        case SB_PAGEDOWN:
            direction = 1, page = true;
            break;
        case SB_THUMBPOSITION: {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(barHwnd, SB_CTL, &si);
            target = FromNative(bar, si.nTrackPos);
            break;
        }
        case SB_TOP:
            target = bar.Min();
            break;
        case SB_BOTTOM:
            target = bar.Max();
            break;
        case SB_ENDSCROLL:
            SyncValue(bar);  // the model holds the position
            return;
        default:
            return;  // a drag: the release decides
    }
    Post(bar, [this, direction, page, target](Control& x) {
        auto& v = static_cast<VScrollBar&>(x);
        if (target)
            UserInput::ScrollTo(v, *target);
        else if (page)
            UserInput::ScrollPage(v, direction);
        else
            UserInput::ScrollLine(v, direction);
        SyncValue(x);
    });
}

LRESULT Win32Backend::Impl::OnColor(HDC dc, HWND child, UINT msg) {
    auto it = byHwnd.find(child);
    auto* colored = it == byHwnd.end() ? nullptr : dynamic_cast<ColoredControl*>(it->second);
    if (!colored) return 0;
    const Color back = ResolveColor(colored->BackColor());
    SetTextColor(dc, ResolveColor(colored->ForeColor()));
    SetBkColor(dc, back);
    (void)msg;
    return reinterpret_cast<LRESULT>(Brush(back));
}

void Win32Backend::Impl::PaintSurface(Control& c, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    auto& colored = static_cast<ColoredControl&>(c);
    RECT client;
    GetClientRect(hwnd, &client);
    int border = 0;
    if (c.Kind() == ControlKind::PictureBox && static_cast<PictureBox&>(c).BorderStyle() == 1)
        border = 2;
    win32::DibPeer* peer = PeerOf(c);
    RECT image{border, border, border + (peer ? peer->Width() : 0),
               border + (peer ? peer->Height() : 0)};
    // What the image does not cover has the back colour.
    HRGN rest = CreateRectRgnIndirect(&ps.rcPaint);
    HRGN covered = CreateRectRgnIndirect(&image);
    if (CombineRgn(rest, rest, covered, RGN_DIFF) != NULLREGION)
        FillRgn(dc, rest, Brush(ResolveColor(colored.BackColor())));
    DeleteObject(rest);
    DeleteObject(covered);
    if (peer) peer->Paint(dc, border, border, ps.rcPaint);
    if (border) DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
    if (c.Kind() == ControlKind::Form) PaintWindowless(dc, static_cast<Form&>(c), nullptr);
    EndPaint(hwnd, &ps);
    Binding* fb = Find(c.Parent());
    if (fb && !fb->everShown && IsWindowVisible(fb->hwnd)) {
        fb->everShown = true;
        Trace("shown", c.Parent(), {});
    }
    Trace("paint", c, {});
}

void Win32Backend::Impl::PaintWindowless(HDC dc, Form& form, const Control* frame) {
    POINT shift{0, 0};
    if (frame) {
        const POINT o = ContainerOffset(*frame);
        shift = {-(Px(frame->Left()) + o.x), -(Py(frame->Top()) + o.y)};
    }
    for (const auto& other : form.Controls()) {
        if (!EffectivelyVisible(*other)) continue;
        if (frame) {
            bool inside = false;
            for (const Control* box = other->Container(); box; box = box->Container())
                inside |= box == frame;
            if (!inside) continue;
        }
        POINT o = ContainerOffset(*other);
        o.x += shift.x;
        o.y += shift.y;
        if (other->Kind() == ControlKind::Line) {
            auto& line = static_cast<Line&>(*other);
            const int x1 = Px(line.X1()) + o.x, y1 = Py(line.Y1()) + o.y;
            const int x2 = Px(line.X2()) + o.x, y2 = Py(line.Y2()) + o.y;
            HPEN pen = CreatePen(PS_SOLID, 1, ResolveColor(line.BorderColor()));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, x1, y1, nullptr);
            LineTo(dc, x2, y2);
            SetPixel(dc, x2, y2, ResolveColor(line.BorderColor()));  // both ends
            SelectObject(dc, old);
            DeleteObject(pen);
        } else if (other->Kind() == ControlKind::Image) {
            auto& image = static_cast<Image&>(*other);
            if (image.Picture().empty()) continue;
            const int w = image.Stretch() ? Px(image.Width()) : GetSystemMetrics(SM_CXICON);
            const int h = image.Stretch() ? Py(image.Height()) : GetSystemMetrics(SM_CYICON);
            if (HICON icon = Icon(image.Picture(), w, h))
                DrawIconEx(dc, Px(image.Left()) + o.x, Py(image.Top()) + o.y, icon, w, h, 0,
                           nullptr, DI_NORMAL);
        }
    }
}

void Win32Backend::Impl::SurfaceChanged(const Control& c, const RECT* imageRect) {
    HWND hwnd = Hwnd(c);
    if (!hwnd) return;
    int border = 0;
    if (c.Kind() == ControlKind::PictureBox && static_cast<const PictureBox&>(c).BorderStyle() == 1)
        border = 2;
    if (!imageRect) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    RECT r = *imageRect;
    OffsetRect(&r, border, border);
    InvalidateRect(hwnd, &r, FALSE);
}

// The form window's procedure: one case per message the form answers, each
// short or handed on.
LRESULT Win32Backend::Impl::FormProc(Form& form, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Binding* b = Find(form);
    if (attentionMessage && msg == attentionMessage) {
        // A second copy was started: the main window flashes until it is used.
        if (IsFirstForm(hwnd) && GetForegroundWindow() != hwnd) {
            FLASHWINFO flash{sizeof flash, hwnd, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
            FlashWindowEx(&flash);
            Trace("attention", form, {});
        }
        return 0;
    }
    switch (msg) {
        case WM_COMMAND:
            OnCommand(form, wp, lp);
            return 0;
        case WM_VSCROLL:
            if (lp) OnScroll(reinterpret_cast<HWND>(lp), wp);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (LRESULT brush = OnColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg))
                return brush;
            break;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_PAINT:
            PaintSurface(form, hwnd);
            return 0;
        case WM_CLOSE:
            // The layer decides (query-unload, no close command); it hides the window.
            Post(form, [](Control& c) { UserInput::Close(static_cast<Form&>(c)); });
            return 0;
        case WM_SIZE:
            if (b && b->applying == 0) {
                if (wp == SIZE_MINIMIZED)
                    NativeStateChanged(form, WinState::Minimized);
                else if (wp == SIZE_MAXIMIZED)
                    NativeStateChanged(form, WinState::Maximized);
                else if (wp == SIZE_RESTORED)
                    NativeStateChanged(form, WinState::Normal);
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                if (HWND focus = GetFocus(); focus && IsChild(hwnd, focus))
                    savedFocus[&form] = focus;
                break;
            }
            lastActive = hwnd;
            if (!HIWORD(wp)) {
                // As a dialog does: the focus where it was, or on the first tab stop.
                RestoreFocus(form);
                return 0;
            }
            break;
        case DM_GETDEFID:
            return DefaultButtonId(form);
        case WM_LBUTTONUP:
            Post(form, [](Control& c) { UserInput::Click(c); });
            return 0;
        case WM_MOUSEACTIVATE:
            // The user's click: from now on the window may have the keyboard.
            if (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) {
                SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                                  GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~WS_EX_NOACTIVATE);
                return MA_ACTIVATE;
            }
            break;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
            screen.reset();
            break;
        // Sent to every top-level window: the oldest form tells the layer, once.
        case WM_TIMECHANGE:
            if (IsFirstForm(hwnd)) NotifyClockChanged();
            return 0;
        case WM_POWERBROADCAST:
            if (wp == PBT_APMRESUMEAUTOMATIC && IsFirstForm(hwnd)) NotifyResumed();
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Backend::Impl::SurfaceProc(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintSurface(c, hwnd);
            return 0;
        case WM_LBUTTONUP:
            Post(c, [](Control& x) { UserInput::Click(x); });
            return 0;
        case WM_GETTEXTLENGTH:
            // A picture's window text is what it shows as text, for screen
            // readers; asked for, never stored.
            if (c.Kind() == ControlKind::PictureBox)
                return static_cast<LRESULT>(static_cast<PictureBox&>(c).DrawnText().size());
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_GETTEXT:
            if (c.Kind() == ControlKind::PictureBox) {
                const std::u16string& text = static_cast<PictureBox&>(c).DrawnText();
                if (wp == 0 || !lp) return 0;
                const size_t n = std::min<size_t>(text.size(), wp - 1);
                auto* out = reinterpret_cast<wchar_t*>(lp);
                std::copy_n(reinterpret_cast<const wchar_t*>(text.data()), n, out);
                out[n] = L'\0';
                return static_cast<LRESULT>(n);
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

bool Win32Backend::Impl::IsFirstForm(HWND hwnd) {
    for (Form* f : Forms())
        if (HWND h = Hwnd(*f)) return h == hwnd;
    return false;
}

HWND Win32Backend::Impl::DialogOwner(const Form* wanted) {
    auto usable = [](HWND h) { return h && IsWindowVisible(h) && !IsIconic(h); };
    if (wanted)
        if (HWND h = Hwnd(*wanted); usable(h)) return h;
    if (HWND active = GetActiveWindow(); FormOf(active) && usable(active)) return active;
    if (Form* modal = ModalForm())
        if (HWND h = Hwnd(*modal); usable(h)) return h;
    if (FormOf(lastActive) && usable(lastActive)) return lastActive;
    const Binding* form = FindBinding([&](const Control& control, const Binding& b) {
        return control.Kind() == ControlKind::Form && usable(b.hwnd);
    });
    return form ? form->hwnd : nullptr;
}

std::vector<HWND> Win32Backend::Impl::DisableOthers(HWND keep) {
    std::vector<HWND> out;
    ForEachBinding([&](const Control& control, const Binding& b) {
        if (control.Kind() == ControlKind::Form && b.hwnd != keep && IsWindowEnabled(b.hwnd)) {
            EnableWindow(b.hwnd, FALSE);
            out.push_back(b.hwnd);
        }
    });
    return out;
}

void Win32Backend::Impl::Enable(const std::vector<HWND>& windows) {
    for (HWND h : windows)
        if (FormOf(h)) EnableWindow(h, TRUE);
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
    impl_.reset();
    g_impl = nullptr;
}

void Win32Backend::PumpNative() {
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
        if (key && impl_->FormOf(root) && (impl_->ArrowInGroup(m) || IsDialogMessageW(root, &m)))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

WaitResult Win32Backend::WaitNative(std::optional<double> deadline) {
    Impl& d = *impl_;
    bool armed = false;
    for (;;) {
        if (InputPending()) return WaitResult::Input;
        const double now = MonotonicSeconds();
        if (deadline && *deadline <= now) return WaitResult::Deadline;
        if (deadline && !armed) {
            // Relative, in 100 ns units, rounded up: never early.
            LARGE_INTEGER due;
            due.QuadPart =
                -std::max<LONGLONG>(static_cast<LONGLONG>(std::ceil((*deadline - now) * 1e7)), 1);
            SetWaitableTimer(d.waitTimer, &due, 0, nullptr, nullptr, FALSE);
            armed = true;
        }
        const DWORD n = deadline ? 1 : 0;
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
