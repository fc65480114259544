// The keyboard's way through a form, and what screen readers read in it.
// Tab follows the windows' order, which is the layout's; the dialog
// manager (IsDialogMessage) does the rest.
#include "win32_internal.h"

namespace platform {
namespace {

// The windows the layer hooks are its own: their procedure is replaced and
// the class's kept in the window's user data. (The common controls' way of
// hooking looks its list up in the window's properties at every message,
// which under Wine is a call to its server each time.)
Win32Backend::Impl* g_hooks = nullptr;

LRESULT Original(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return proc ? CallWindowProcW(proc, hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK HookedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_hooks) {
        auto it = g_hooks->byHwnd.find(hwnd);
        if (it != g_hooks->byHwnd.end())
            return g_hooks->ControlProc(*it->second, hwnd, msg, wp, lp);
    }
    return Original(hwnd, msg, wp, lp);
}

// A single-line edit control pastes only what comes before the first line
// break; here the model's rule holds instead: each becomes a space.
void PasteOneLine(HWND hwnd) {
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) return;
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
                     reinterpret_cast<LPARAM>(win32::W(SingleLineText(*text)).c_str()));
}

bool IsMine(HWND parent, HWND child) { return child && parent && IsChild(parent, child); }

}  // namespace

void Win32Backend::Impl::Subclass(Control& c) {
    HWND hwnd = Hwnd(c);
    if (!hwnd) return;
    if (c.Kind() == ControlKind::TextBox || c.Kind() == ControlKind::VScrollBar ||
        c.Kind() == ControlKind::Frame) {
        g_hooks = this;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookedProc));
    }
    // A scroll bar's name for screen readers, after its row.
    if (c.Kind() == ControlKind::VScrollBar)
        SetWindowTextW(hwnd, win32::W(AccessibleName(c)).c_str());
}

LRESULT Win32Backend::Impl::ControlProc(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (c.Kind()) {
        case ControlKind::TextBox:
            // A read-only box of several lines leaves Tab, Enter and Esc to the
            // window, which a box that takes typing keeps for itself.
            if (msg == WM_GETDLGCODE && static_cast<TextBox&>(c).Locked())
                return Original(hwnd, msg, wp, lp) &
                       ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
            if (msg == WM_PASTE && !static_cast<TextBox&>(c).MultiLine()) {
                PasteOneLine(hwnd);
                return 0;
            }
            break;
        case ControlKind::VScrollBar:
            if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
                InvalidateRect(hwnd, nullptr, TRUE);
            } else if (msg == WM_PAINT) {
                // The focus mark the style leaves out: a frame in the
                // highlight colour.
                const LRESULT r = Original(hwnd, msg, wp, lp);
                if (GetFocus() == hwnd) {
                    HDC dc = GetDC(hwnd);
                    RECT rc;
                    GetClientRect(hwnd, &rc);
                    HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
                    FrameRect(dc, &rc, brush);
                    InflateRect(&rc, -1, -1);
                    FrameRect(dc, &rc, brush);
                    ReleaseDC(hwnd, dc);
                }
                return r;
            }
            break;
        case ControlKind::Frame:
            if (msg == WM_PAINT) {
                // The frame covers what the form drew inside it.
                const LRESULT r = Original(hwnd, msg, wp, lp);
                HDC dc = GetDC(hwnd);
                PaintWindowless(dc, c.Parent(), &c);
                ReleaseDC(hwnd, dc);
                return r;
            }
            break;
        default:
            break;
    }
    return Original(hwnd, msg, wp, lp);
}

void Win32Backend::Impl::ForgetHooks() {
    if (g_hooks == this) g_hooks = nullptr;
}

void Win32Backend::Impl::RefreshKeyboard(Form& form) {
    if (building) return;
    Binding* fb = Find(form);
    if (fb && SettlesLater(*fb)) {
        fb->keysLater = unsettled = true;
        return;
    }
    RefreshKeyboardNow(form);
}

void Win32Backend::Impl::RefreshKeyboardNow(Form& form) {
    for (const auto& c : form.Controls()) {
        HWND hwnd = Hwnd(*c);
        if (!hwnd || c->Kind() == ControlKind::Menu) continue;
        // What lies beyond the window's edge takes no keys and is no stop.
        const bool shown = EffectivelyVisible(*c) && c->InView();
        if (((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0) != shown)
            ShowWindow(hwnd, shown ? SW_SHOWNA : SW_HIDE);
        if (c->Kind() == ControlKind::OptionButton) {
            const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
            const LONG_PTR want =
                IsTabStop(*c) ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP};
            if (want != style) SetWindowLongPtrW(hwnd, GWL_STYLE, want);
        }
    }
    // The focus does not stay on what is hidden.
    HWND root = Hwnd(form);
    HWND focus = GetFocus();
    if (IsMine(root, focus) && !IsWindowVisible(focus)) {
        HWND next = GetNextDlgTabItem(root, focus, FALSE);
        SetFocus(next && next != focus ? next : root);
    }
}

bool Win32Backend::Impl::ArrowInGroup(const MSG& m) {
    if (m.message != WM_KEYDOWN) return false;
    int direction = 0;
    if (m.wParam == VK_UP || m.wParam == VK_LEFT) direction = -1;
    if (m.wParam == VK_DOWN || m.wParam == VK_RIGHT) direction = 1;
    if (direction == 0 || (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))
        return false;
    auto it = byHwnd.find(m.hwnd);
    if (it == byHwnd.end() || it->second->Kind() != ControlKind::OptionButton) return false;
    OptionButton* next = NextInGroup(static_cast<OptionButton&>(*it->second), direction);
    if (!next) return true;
    if (HWND h = Hwnd(*next)) SetFocus(h);
    // Moving selects, as in an option group of the window system.
    Post(*next, [this](Control& x) {
        UserInput::Click(x);
        SyncValue(x);
    });
    return true;
}

void Win32Backend::Impl::RestoreFocus(Form& form) {
    HWND root = Hwnd(form);
    if (IsMine(root, GetFocus())) return;
    auto saved = savedFocus.find(&form);
    HWND to = saved != savedFocus.end() ? saved->second : nullptr;
    auto usable = [&](HWND h) {
        return IsMine(root, h) && IsWindowVisible(h) && IsWindowEnabled(h);
    };
    // The control the form names has the keyboard when it is first made
    // active; later the one the user left it in.
    if (!usable(to) && form.FirstFocus()) to = Hwnd(*form.FirstFocus());
    if (!usable(to)) {
        to = nullptr;
        for (Control* c : TabOrder(form))
            if (HWND h = Hwnd(*c); h && IsWindowVisible(h) && IsWindowEnabled(h)) {
                to = h;
                break;
            }
    }
    SetFocus(to ? to : root);
}

LRESULT Win32Backend::Impl::DefaultButtonId(Form& form) {
    HWND focus = GetFocus();
    auto it = byHwnd.find(focus);
    const Control* button = nullptr;
    if (IsMine(Hwnd(form), focus) && it != byHwnd.end() &&
        it->second->Kind() == ControlKind::CommandButton)
        button = it->second;
    for (const auto& c : form.Controls())
        if (!button && c->Kind() == ControlKind::CommandButton &&
            static_cast<CommandButton&>(*c).Default())
            button = c.get();
    HWND hwnd = button ? Hwnd(*button) : nullptr;
    return hwnd ? MAKELONG(GetDlgCtrlID(hwnd), DC_HASDEFID) : 0;
}

}  // namespace platform
