// Building the windows: a form's window and each control's own, with the
// window class and styles of its kind.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/layout.h"
#include "platform/pump.h"
#include "win32_internal.h"
#include "win32_surface.h"

namespace platform {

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

namespace {

// A control's window: its class (null: the control has none) and styles.
struct WindowKind {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD;
    DWORD ex = 0;
};

WindowKind KindOf(Control& c) {
    WindowKind w;
    switch (c.Kind()) {
        case ControlKind::Label:
            w.cls = L"STATIC";
            w.style |= SS_NOTIFY | AlignStyle(static_cast<Label&>(c).Alignment());
            // Made with its border: adding one later redoes its frame.
            if (static_cast<Label&>(c).BorderStyle() == 1) w.ex = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::CommandButton:
            w.cls = L"BUTTON";
            w.style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        case ControlKind::CheckBox:
            // Never the automatic kinds: the layer decides what a click does.
            w.cls = L"BUTTON";
            w.style |= WS_TABSTOP | BS_CHECKBOX;
            break;
        case ControlKind::OptionButton:
            w.cls = L"BUTTON";
            w.style |= WS_TABSTOP | BS_RADIOBUTTON;
            break;
        case ControlKind::Frame:
            w.cls = L"BUTTON";
            w.style |= BS_GROUPBOX;
            break;
        case ControlKind::TextBox: {
            auto& box = static_cast<TextBox&>(c);
            w.cls = L"EDIT";
            w.ex = WS_EX_CLIENTEDGE;
            w.style |= WS_TABSTOP;
            if (box.MultiLine()) {
                w.style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
                if (box.ScrollBars() & 1) w.style |= WS_HSCROLL | ES_AUTOHSCROLL;
                if (box.ScrollBars() & 2) w.style |= WS_VSCROLL;
            } else {
                w.style |= ES_AUTOHSCROLL;
            }
            if (box.Locked()) w.style |= ES_READONLY;
            break;
        }
        case ControlKind::ComboBox:
            w.cls = L"COMBOBOX";
            w.style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            break;
        case ControlKind::VScrollBar:
            w.cls = L"SCROLLBAR";
            w.style |= WS_TABSTOP | SBS_VERT;
            break;
        case ControlKind::PictureBox:
            w.cls = kSurfaceClass;
            break;
        case ControlKind::Line:
        case ControlKind::Image:
        case ControlKind::Menu:
        case ControlKind::Form:
            break;
    }
    return w;
}

}  // namespace

// The window class and styles come from the control's kind; what follows is the
// same for all of them.
void Win32Backend::Impl::CreateControl(Form& form, Control& c, int index) {
    const HWND parent = Hwnd(form);
    const auto [cls, style, ex] = KindOf(c);
    Binding b;
    b.control = &c;
    if (cls) {
        // Made in its place: moving it there later is one more call to the system.
        b.placed = ControlPlace(c);
        const RECT& r = b.placed;
        // Disabled from the start: enabling it later redraws it once more.
        const DWORD state = c.Enabled() ? 0 : WS_DISABLED;
        b.hwnd = CreateWindowExW(
            ex, cls, L"", style | state, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kControlIds + index)), instance, nullptr);
        if (!b.hwnd) throw std::runtime_error("the window system gave no window for a control");
        byHwnd[b.hwnd] = &c;
        if (c.Kind() == ControlKind::TextBox && !static_cast<TextBox&>(c).MultiLine()) {
            // Wine's own limit is 30,000; both systems take what the model takes.
            SendMessageW(b.hwnd, EM_SETLIMITTEXT, TextBox::kSingleLineMaxLength, 0);
        }
    }
    Bind(c, b);
}

}  // namespace platform
