// Mirroring the model: a form's and its controls' properties onto their
// windows.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/layout.h"
#include "platform/pump.h"
#include "win32_internal.h"
#include "win32_surface.h"

namespace platform {

namespace win32 {

// Allocates one character more than the reported length for the terminator GetWindowTextW writes,
// then cuts the string to the count really copied. For "abc" n is 3, the buffer holds 4 and the
// result 3. A failed read gives an empty string.
std::u16string WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return U(text);
}

// Reads the window first and leaves it alone when the text already matches. Besides saving a
// redraw, this keeps the caret: an edit control given its own text again would lose its selection.
void SetText(HWND hwnd, std::u16string_view text) {
    if (WindowText(hwnd) != text) SetWindowTextW(hwnd, W(text).c_str());
}

}  // namespace win32

// Brings every window of the form in line with the model: the form's own properties, then the
// menu, then the controls. Within a control Selection follows Value, because new text in an edit
// control drops the selection, and Visible comes last, so a control is shown only after its other
// properties are set.
void Win32Backend::Impl::SyncAllControls(Form& form) {
    for (Property p : {Property::Caption, Property::Enabled, Property::Place, Property::Icon,
                       Property::ZOrder, Property::CloseCommand})
        ApplyForm(form, p);
    // Builds the menu once as a whole, which is why the loop below can pass over the menu
    // controls.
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

void Win32Backend::Impl::SetTitle(Form& form, Binding& b) { SetText(b.hwnd, form.Caption()); }

// With no modal form, or when this form is the modal one, the model's flag goes straight to the
// window. A change skipped here is not noted in the binding; it stays in the model alone.
void Win32Backend::Impl::EnableForm(Form& form, Binding& b) {
    // While another form is modal, this one stays disabled until it closes.
    if (!ModalForm() || ModalForm() == &form) EnableWindow(b.hwnd, form.Enabled());
}

// The calls made while applying is raised send their window messages before they return, so a
// count above zero marks those messages as caused by the layer itself. It is a count and not a
// flag because such calls nest: ApplyFormVisible raises it to 1, PlaceForm under Settle to 2, and
// the outer call still finds 1 afterwards. Each raise needs its matching decrement on the way out.
void Win32Backend::Impl::SetZOrder(Form& form, Binding& b) {
    ++b.applying;
    SetWindowPos(b.hwnd, form.Topmost() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    --b.applying;
}

void Win32Backend::Impl::RepaintForm(Binding& b) { InvalidateRect(b.hwnd, nullptr, FALSE); }

// GetSystemMenu with FALSE returns the window's own copy of the system menu, so greying Close
// affects this window only.
void Win32Backend::Impl::SetCloseCommand(Form& form, Binding& b) {
    if (!form.CloseCommandEnabled())
        if (HMENU system = GetSystemMenu(b.hwnd, FALSE))
            EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

// Fetches two icons, since the window keeps a big and a small one, each in the size for the
// window's own DPI: at 96 DPI usually 32 and 16 pixels, at 144 DPI 48 and 24. WM_SETICON does not
// hand over ownership, so the icons must stay valid while the window uses them. A form without an
// icon leaves the window's as it is.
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

// The window is shown only if the form is both visible and loaded. There are three ways through:
// hide it, show it for the first time in its window state, or, when it is on screen already, leave
// the state to ApplyWindowState. That method calls back here only for a hidden window, so the two
// cannot call each other endlessly.
void Win32Backend::Impl::ApplyFormVisible(Form& form) {
    Binding* b = Find(form);
    if (!b) return;
    HWND hwnd = b->hwnd;
    const bool want = form.Visible() && form.Loaded();
    ++b->applying;
    if (!want) {
        if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);
    } else if (!IsWindowVisible(hwnd)) {
        // Place and tab stops that were put off are applied while the window is still hidden, so
        // it appears where it belongs and does not jump afterwards.
        Settle(form);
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
        // Paints at once instead of waiting until the message queue is empty.
        UpdateWindow(hwnd);
    } else {
        ApplyWindowState(form);
    }
    --b->applying;
}

// Changes the state of a window on screen. For a hidden one the state waits in the model until
// ApplyFormVisible shows it. The IsIconic and IsZoomed tests skip windows already in the wanted
// state, so a form is not activated again for nothing.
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
                // SW_RESTORE activates the window; SW_SHOWNOACTIVATE restores it too but leaves
                // the keyboard where it is, as a form that takes no focus needs.
                ShowWindow(hwnd, form.TakesFocus() ? SW_RESTORE : SW_SHOWNOACTIVATE);
                if (form.TakesFocus()) SetForegroundWindow(hwnd);
            }
            break;
    }
    --b->applying;
}

// Gives the control's rectangle in pixels, shifted by its container's offset. Negative sizes count
// as 0. For a ComboBox the height grows by the list: where Py(240) is 16, by 8 * 16 + 2 = 130
// pixels; where it is below 12, by 8 * 12 + 2 = 98.
RECT Win32Backend::Impl::ControlPlace(const Control& c) {
    const POINT o = ContainerOffset(c);
    const int x = Px(c.Left()) + o.x, y = Py(c.Top()) + o.y;
    int h = std::max(Py(c.Height()), 0);
    // A drop-down list's window includes its list.
    if (c.Kind() == ControlKind::ComboBox) h += 8 * std::max(Py(240), 12) + 2;
    return RECT{x, y, x + std::max(Px(c.Width()), 0), y + h};
}

// Does the work ApplyPlace and RefreshKeyboard put off. Both flags are copied and cleared first,
// so a request that arrives during the work is kept and not wiped out at the end. PlaceForm and
// RefreshKeyboardNow are called directly, because the other two could postpone the work again.
void Win32Backend::Impl::Settle(Form& form) {
    Binding* b = Find(form);
    if (!b) return;
    const bool place = b->placeLater, keys = b->keysLater;
    b->placeLater = b->keysLater = false;
    if (place) PlaceForm(form, *b);
    if (keys) RefreshKeyboardNow(form);
}

// Clears unsettled before working, so that anything put off meanwhile raises it again. A form that
// ApplyFormVisible has settled already no longer has either flag and is passed over.
void Win32Backend::Impl::SettleAll() {
    if (!unsettled) return;
    unsettled = false;
    // The forms are gathered first and settled afterwards, because settling sends window messages,
    // and their handlers should not run in the middle of the walk over the bindings.
    std::vector<Form*> forms;
    ForEachBinding([&](const Control& control, const Binding& b) {
        if (control.Kind() == ControlKind::Form && (b.placeLater || b.keysLater))
            forms.push_back(static_cast<Form*>(b.control));
    });
    for (Form* form : forms) Settle(*form);
}

void Win32Backend::Impl::PlaceForm(Form& form, Binding& b) {
    const int x = Px(form.Left()), y = Py(form.Top());
    const int w = std::max(Px(form.Width()), 1), h = std::max(Py(form.Height()), 1);
    ++b.applying;
    // SetWindowPos would move the minimized or maximized window itself, so for these only the
    // rectangle for later restoring is changed.
    if (IsIconic(b.hwnd) || IsZoomed(b.hwnd)) {
        // The place it takes when restored.
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(b.hwnd, &wp);
        wp.rcNormalPosition = {x, y, x + w, y + h};
        wp.flags = 0;
        // SetWindowPlacement applies the show state as well; repeating the present one keeps the
        // window minimized or maximized.
        wp.showCmd = IsIconic(b.hwnd) ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED;
        SetWindowPlacement(b.hwnd, &wp);
    } else {
        SetWindowPos(b.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    --b.applying;
    InvalidateRect(b.hwnd, nullptr, FALSE);
}

// Forms are placed now or marked for Settle, lines and images only have their parent repainted,
// and other controls have their window moved.
void Win32Backend::Impl::ApplyPlace(Control& c) {
    if (c.Kind() == ControlKind::Form) {
        Binding* b = Find(c);
        if (!b) return;
        if (!SettlesLater(*b)) return PlaceForm(static_cast<Form&>(c), *b);
        b->placeLater = unsettled = true;
        return;
    }
    if (c.Kind() == ControlKind::Line || c.Kind() == ControlKind::Image) {
        InvalidateRect(Hwnd(c.Parent()), nullptr, FALSE);
        return;
    }
    Binding* b = Find(c);
    if (!b || !b->hwnd) return;
    const RECT place = ControlPlace(c);
    // placed holds the last rectangle sent to the window, so an unchanged one costs no call. It is
    // updated before the move, so messages sent during SetWindowPos already find the new value.
    if (!EqualRect(&place, &b->placed)) {
        b->placed = place;
        SetWindowPos(b->hwnd, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A child's rectangle includes its container's offset, so it can change while its own Left and
    // Top do not: a frame moved 10 pixels to the right takes its children's windows along by 10.
    // The call recurses through nested containers, and children whose rectangle stays the same are
    // not moved.
    if (c.Kind() == ControlKind::PictureBox || c.Kind() == ControlKind::Frame)
        for (const auto& other : c.Parent().Controls())
            if (other->Container() == &c) ApplyPlace(*other);
}

// Keeps one rule: the tooltip window has a tool for this control exactly when toolTipText is not
// empty. A changed text removes the old tool and adds a new one; an empty text only removes.
void Win32Backend::Impl::SetToolTip(Control& c, Binding& bound) {
    Binding* b = &bound;
    Binding* fb = Find(c.Parent());
    if (!b || !b->hwnd || !fb || !fb->tooltip) return;
    const std::wstring text = W(c.ToolTipText());
    if (text == b->toolTipText) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    // The pump relays the mouse to it (a hooked window costs every message).
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = fb->hwnd;
    // The form's window and this id together name the tool, so removing and adding must use the
    // same pair.
    ti.uId = reinterpret_cast<UINT_PTR>(b->hwnd);
    if (!b->toolTipText.empty())
        SendMessageW(fb->tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    b->toolTipText = text;
    if (text.empty()) return;
    ti.hinst = instance;
    // Points into the binding's stored string, which is why that is assigned before the tool is
    // added.
    ti.lpszText = b->toolTipText.data();
    SendMessageW(fb->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Passes on messages for controls that have a tool registered; the empty-text test rules out the
// rest. The tooltip finds the tool by the message's window and acts on mouse messages only.
void Win32Backend::Impl::RelayToToolTip(const MSG& m) {
    auto it = byHwnd.find(m.hwnd);
    if (it == byHwnd.end() || it->second->Kind() == ControlKind::Form) return;
    const Binding* b = Find(*it->second);
    const Binding* fb = Find(it->second->Parent());
    if (b && fb && fb->tooltip && !b->toolTipText.empty())
        SendMessageW(fb->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// Maps 0 to unchecked, 1 to checked and 2 to grey. The style must change before the state, because
// a two-state button does not take BST_INDETERMINATE. Neither kind is automatic, so a click does
// not flip the mark by itself.
void Win32Backend::Impl::SetCheck(Binding& b, int value) {
    // Grey needs the three-state kind (not the automatic one either).
    const LONG_PTR kind = GetWindowLongPtrW(b.hwnd, GWL_STYLE) & BS_TYPEMASK;
    const LONG_PTR want = value == 2 ? BS_3STATE : BS_CHECKBOX;
    if (kind != want) SendMessageW(b.hwnd, BM_SETSTYLE, want, TRUE);
    SetCheckState(b, value == 1 ? BST_CHECKED : (value == 2 ? BST_INDETERMINATE : BST_UNCHECKED));
}

// Only a change is sent: setting a state redraws the button, and a new
// form's first sync would redraw each of them for nothing.
void Win32Backend::Impl::SetCheckState(Binding& b, WPARAM state) {
    if (static_cast<WPARAM>(SendMessageW(b.hwnd, BM_GETCHECK, 0, 0)) != state)
        SendMessageW(b.hwnd, BM_SETCHECK, state, 0);
}

void Win32Backend::Impl::SetOption(Binding& b, bool on) {
    SetCheckState(b, on ? BST_CHECKED : BST_UNCHECKED);
}

void Win32Backend::Impl::SetReadOnly(Binding& b, bool locked) {
    // The negations turn both sides into plain booleans: the style test yields 0x800, not 1, and
    // would never equal true. With the bit set and locked true, both sides are false and nothing
    // is sent.
    if (!(GetWindowLongPtrW(b.hwnd, GWL_STYLE) & ES_READONLY) != !locked)
        SendMessageW(b.hwnd, EM_SETREADONLY, locked, 0);
}

// Compares range, page and position with what the bar has and returns if all agree, which saves a
// redraw. If the present values cannot be read, the new ones are set anyway.
void Win32Backend::Impl::SetScroll(Binding& b, const VScrollBar& bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    const detail::NativeScroll native = detail::ToNativeScroll(bar);
    si.nMin = native.Min;
    si.nMax = native.Max;
    // With a page of 0 the thumb can reach nMax itself; a page of 10 on a range of 0 to 100 would
    // stop it at 91.
    si.nPage = 0;
    si.nPos = native.Value;
    SCROLLINFO was{};
    was.cbSize = sizeof was;
    was.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    if (GetScrollInfo(b.hwnd, SB_CTL, &was) && was.nMin == si.nMin && was.nMax == si.nMax &&
        was.nPage == si.nPage && was.nPos == si.nPos)
        return;
    SetScrollInfo(b.hwnd, SB_CTL, &si, TRUE);
}

int Win32Backend::Impl::ItemCount(Binding& b) {
    return static_cast<int>(SendMessageW(b.hwnd, CB_GETCOUNT, 0, 0));
}

// For an index out of range CB_GETLBTEXTLEN returns -1, which is raised to 0, so the result is an
// empty string. Otherwise the buffer has room for the terminator, which the last resize cuts off.
std::u16string Win32Backend::Impl::Item(Binding& b, int i) {
    const LRESULT n = SendMessageW(b.hwnd, CB_GETLBTEXTLEN, i, 0);
    std::wstring item(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, L'\0');
    SendMessageW(b.hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
    return U(item);
}

// Emptying the list also drops the selection, so SetListIndex has to come after this, not before.
void Win32Backend::Impl::SetItems(Binding& b, const ComboBox& combo) {
    SendMessageW(b.hwnd, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < combo.ListCount(); ++i)
        SendMessageW(b.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(combo.List(i)).c_str()));
}

// An index of -1 clears the selection. The message raises no selection-change notification.
void Win32Backend::Impl::SetListIndex(Binding& b, int i) {
    SendMessageW(b.hwnd, CB_SETCURSEL, i, 0);
}

void Win32Backend::Impl::SetBoxText(Binding& b, const std::u16string& text) {
    SetText(b.hwnd, text);
}

// Builds a whole new menu from the form's flat list of controls and swaps it in, so a change to
// one item never has to find its place in the old one.
void Win32Backend::Impl::RebuildMenu(Form& form) {
    Binding* fb = Find(form);
    if (!fb) return;
    const auto& controls = form.Controls();
    // Hidden children count too, so a menu whose items are all invisible becomes an empty submenu
    // and not a command that can be clicked.
    auto holdsItems = [&](const Menu& m) {
        for (const auto& other : controls)
            if (other->Kind() == ControlKind::Menu && static_cast<Menu&>(*other).ParentMenu() == &m)
                return true;
        return false;
    };
    // Each level scans the full list for the items of one parent, null being the bar, and calls
    // itself for submenus.
    std::function<void(HMENU, const Menu*)> fill = [&](HMENU into, const Menu* parent) {
        for (size_t i = 0; i < controls.size(); ++i) {
            if (controls[i]->Kind() != ControlKind::Menu) continue;
            auto& m = static_cast<Menu&>(*controls[i]);
            if (m.ParentMenu() != parent || !m.Visible()) continue;
            const UINT grey = m.Enabled() ? 0 : MF_GRAYED;
            // Only below the bar does "-" make a separator; in the bar itself it is ordinary text.
            if (parent && m.Caption() == u"-") {
                AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
            } else if (holdsItems(m)) {
                HMENU sub = CreatePopupMenu();
                fill(sub, &m);
                AppendMenuW(into, MF_POPUP | MF_STRING | grey, reinterpret_cast<UINT_PTR>(sub),
                            W(m.Caption()).c_str());
            } else {
                // The id is the item's index in Controls() added to kMenuIds, so the item at index
                // 5 gets kMenuIds + 5 and skipped controls leave gaps. The ids hold only as long
                // as the order of that list does.
                AppendMenuW(into, MF_STRING | grey | (m.Checked() ? MF_CHECKED : 0), kMenuIds + i,
                            W(m.Caption()).c_str());
            }
        }
    };
    // Stays null for a form without a menu bar, and SetMenu then takes the present bar away.
    HMENU bar = nullptr;
    if (form.HasMenuBar()) {
        bar = CreateMenu();
        fill(bar, nullptr);
    }
    // SetMenu does not destroy the menu it replaces, so the old one is fetched first and
    // destroyed, submenus included, once the window no longer uses it.
    HMENU old = GetMenu(fb->hwnd);
    ++fb->applying;
    SetMenu(fb->hwnd, bar);
    --fb->applying;
    if (old) DestroyMenu(old);
    DrawMenuBar(fb->hwnd);
}

// Handles the kinds that have no window of their own and returns true for them even if the
// property changes nothing on screen, which tells the caller that nothing is left to do. False
// means the control has a window to apply the property to.
bool Win32Backend::Impl::ApplyApart(Control& c, Property p) {
    if (c.Kind() != ControlKind::Menu && c.Kind() != ControlKind::Line &&
        c.Kind() != ControlKind::Image)
        return false;
    if (c.Kind() == ControlKind::Menu) {
        if (p == Property::Caption || p == Property::Enabled || p == Property::Visible ||
            p == Property::Checked)
            RebuildMenu(c.Parent());
        return true;
    }
    if (p == Property::Place || p == Property::Visible || p == Property::Picture ||
        p == Property::BackColor || p == Property::ForeColor)
        InvalidateRect(Hwnd(c.Parent()), nullptr, FALSE);
    return true;
}

// The alignment is a number within the type bits, not a flag, so the old one must be cleared
// first: SS_CENTER (1) combined with SS_RIGHT (2) would give 3, which is SS_ICON. Changing the
// style does not repaint, hence the invalidation.
void Win32Backend::Impl::SetAlignment(Label& label, Binding& b) {
    HWND hwnd = b.hwnd;
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE) & ~LONG_PTR{SS_TYPEMASK};
    SetWindowLongPtrW(hwnd, GWL_STYLE, style | AlignStyle(label.Alignment()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Win32Backend::Impl::SetCaption(CaptionControl& c, Binding& b) { SetText(b.hwnd, c.Caption()); }

void Win32Backend::Impl::SetBorderStyle(Control& c, Binding& b) {
    HWND hwnd = b.hwnd;
    if (c.Kind() == ControlKind::Label) {
        const LONG_PTR was = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        LONG_PTR ex = was & ~LONG_PTR{WS_EX_CLIENTEDGE};
        if (static_cast<Label&>(c).BorderStyle() == 1) ex |= WS_EX_CLIENTEDGE;
        if (ex == was) return;
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex);
        // A changed edge style takes effect only once the frame is worked out anew, which
        // SWP_FRAMECHANGED asks for; place, size and order stay.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else if (c.Kind() == ControlKind::PictureBox) {
        InvalidateRect(hwnd, nullptr, FALSE);
        // The children's offsets are worked out again; those whose rectangle comes out the same
        // stay put.
        for (const auto& other : c.Parent().Controls())
            if (other->Container() == &c) ApplyPlace(*other);
    }
}

void Win32Backend::Impl::DrawnTextChanged(const Control& c) {
    // Screen readers read a picture's text as its window text; they hear of
    // a change (a call that costs nothing while none listens).
    if (c.Kind() == ControlKind::PictureBox)
        if (HWND h = Hwnd(c))
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, h, OBJID_WINDOW, CHILDID_SELF);
}

void Win32Backend::Impl::EnableControl(Control& c, Binding& b) {
    if (!IsWindowEnabled(b.hwnd) != !c.Enabled()) EnableWindow(b.hwnd, c.Enabled());
}

// The model keeps start and length, the message wants start and end: start 3 with length 4 sends 3
// and 7. Length 0 just places the caret.
void Win32Backend::Impl::SetSelection(TextBox& box, Binding& b) {
    SendMessageW(b.hwnd, EM_SETSEL, box.SelStart(), box.SelStart() + box.SelLength());
}

}  // namespace platform
