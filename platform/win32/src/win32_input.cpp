// Native input: the form's and the surfaces' window procedures, commands,
// scrolling and painting, turned into the user's actions on the model.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/layout.h"
#include "platform/pump.h"
#include "win32_internal.h"
#include "win32_surface.h"

namespace platform {

// A state the model already holds is dropped here, so setting the window from the model does not
// come back as an action. The rest is posted, with the state captured by value as it was when the
// message came.
void Win32Backend::Impl::NativeStateChanged(Form& form, WinState native) {
    if (native == form.WindowState()) return;
    // The user (taskbar, window menu) or the system changed it.
    Post(form, [this, native](Control& c) {
        Form& f = static_cast<Form&>(c);
        UserInput::SetWindowState(f, native);
        ApplyWindowState(f);  // a refused change goes back
    });
}

// A zero `lp` means a menu, an accelerator or a dialog key; otherwise it is the window of the
// control that notifies. The user's actions are posted to the model rather than run inside the
// native message.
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
        // The number is the item's place in the form's controls: 0x4002 is Controls()[2]. The
        // range test above comes first, so a foreign number never indexes the list.
        Control& item = *form.Controls()[id - kMenuIds];
        if (item.Kind() == ControlKind::Menu) Post(item, [](Control& x) { UserInput::Click(x); });
        return;
    }
    auto it = byHwnd.find(reinterpret_cast<HWND>(lp));
    if (it == byHwnd.end()) return;
    Control& c = *it->second;
    Binding* b = Find(c);
    // While the backend sets a control from the model, `syncing` is on, and the notifications this
    // causes must not be taken for the user's.
    if (!b || b->syncing) return;
    switch (c.Kind()) {
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
                Post(c, [this](Control& x) {
                    // The window may have changed its own check mark already. SyncValue, after the
                    // click, brings it to what the model decided.
                    UserInput::Click(x);
                    SyncValue(x);
                });
            break;
        case ControlKind::Label:
            if (code == STN_CLICKED) Post(c, [](Control& x) { UserInput::Click(x); });
            break;
        case ControlKind::TextBox:
            if (code == EN_CHANGE) {
                // The text is read now, since the box may change again before the post is taken.
                // The model's text goes back only after the last pending edit. With "a" and then
                // "ab" typed quickly the count is 2: taking "a" leaves 1 and writes nothing,
                // taking "ab" leaves 0 and syncs. Syncing after "a" would wipe out the "b".
                ++b->pendingEdits;
                Post(c, [this, text = WindowText(b->hwnd)](Control& x) {
                    UserInput::TypeText(static_cast<TextBox&>(x), text);
                    if (Binding* bb = Find(x); bb && --bb->pendingEdits == 0) SyncText(x);
                });
            }
            break;
        case ControlKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                // The chosen index must be read before SyncList, which puts the list back to the
                // model's selection. The posted action then makes the choice, and the second sync
                // shows its outcome.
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

// A request becomes either a `target` position or a step with a direction, by line or by page.
// Both are applied in the posted action, so a step counts from the position the model has by then.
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
        // The message itself carries only 16 bits of position, so the full value is asked from the
        // bar and then turned into the model's range.
        case SB_THUMBPOSITION: {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(barHwnd, SB_CTL, &si);
            target = detail::FromNativeScroll(bar, si.nTrackPos);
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
    // The test is whether `target` is present, not its value, so a target of 0 still scrolls to 0.
    Post(bar, [this, direction, page, target](Control& x) {
        auto& v = static_cast<VScrollBar&>(x);
        if (target)
            UserInput::ScrollTo(v, *target);
        else if (page)
            UserInput::ScrollPage(v, direction);
        else
            UserInput::ScrollLine(v, direction);
        // The native bar does not keep a new thumb position by itself; it is set from the model
        // here, also when the model did not move.
        SyncValue(x);
    });
}

// Returns 0 for a child that has no colours in the model, and FormProc then leaves the message to
// the default handling. The text background is set to the brush's colour, so no differing boxes
// show behind the letters. The brush stays the backend's own; Windows does not delete it.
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

// Paints a form or a picture box. Background erasing is turned off in both window procedures, so
// this must cover the whole update area itself. The order matters: back colour and image first,
// then the sunken edge, then the form's lines and icons over them.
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
    // With a border of 2 and an image of 100 by 50 this is 2, 2, 102, 52. Without a peer it has no
    // area, and the back colour fills the whole update area.
    RECT image{border, border, border + (peer ? peer->Width() : 0),
               border + (peer ? peer->Height() : 0)};
    // What the image does not cover has the back colour.
    HRGN rest = CreateRectRgnIndirect(&ps.rcPaint);
    // Taking the image's area out of the update region keeps the back colour from showing for a
    // moment under the image. NULLREGION means the image covers it all and nothing is left to
    // fill.
    HRGN covered = CreateRectRgnIndirect(&image);
    if (CombineRgn(rest, rest, covered, RGN_DIFF) != NULLREGION)
        FillRgn(dc, rest, Brush(ResolveColor(colored.BackColor())));
    DeleteObject(rest);
    DeleteObject(covered);
    if (peer) peer->Paint(dc, border, border, ps.rcPaint);
    if (border) DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
    if (c.Kind() == ControlKind::Form) PaintWindowless(dc, static_cast<Form&>(c), nullptr);
    EndPaint(hwnd, &ps);
    // The first paint in a visible window sets `everShown`. From then on SettlesLater is false for
    // that form, and its changes no longer wait.
    Binding* fb = Find(c.Parent());
    if (fb && !fb->everShown && IsWindowVisible(fb->hwnd)) {
        fb->everShown = true;
        Trace("shown", c.Parent(), {});
    }
    Trace("paint", c, {});
}

// With a null `frame` the form draws its lines and images, those inside frames included. With a
// frame given, only what lies in it is drawn, in the frame's own coordinates.
void Win32Backend::Impl::PaintWindowless(HDC dc, Form& form, const Control* frame) {
    POINT shift{0, 0};
    if (frame) {
        const POINT o = ContainerOffset(*frame);
        // ContainerOffset counts from the form's client origin, so the frame's own place is taken
        // off again. For a frame at 10, 20 the shift is -10, -20, and a line directly in it is
        // drawn at its own coordinates.
        shift = {-(Px(frame->Left()) + o.x), -(Py(frame->Top()) + o.y)};
    }
    for (const auto& other : form.Controls()) {
        if (!EffectivelyVisible(*other)) continue;
        if (frame) {
            bool inside = false;
            // The whole chain of containers is walked, so an item in a frame within this frame
            // counts as inside too.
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
            // LineTo leaves out its end point: a line from 0 to 10 colours 0 to 9, and pixel 10 is
            // set here.
            SetPixel(dc, x2, y2, ResolveColor(line.BorderColor()));  // both ends
            // The old pen goes back first, because a pen still selected into a DC must not be
            // deleted.
            SelectObject(dc, old);
            DeleteObject(pen);
        } else if (other->Kind() == ControlKind::Image) {
            auto& image = static_cast<Image&>(*other);
            if (image.Picture().empty()) continue;
            // An image that does not stretch ignores its own size and takes the system's icon
            // size.
            const int w = image.Stretch() ? Px(image.Width()) : GetSystemMetrics(SM_CXICON);
            const int h = image.Stretch() ? Py(image.Height()) : GetSystemMetrics(SM_CYICON);
            if (HICON icon = Icon(image.Picture(), w, h))
                DrawIconEx(dc, Px(image.Left()) + o.x, Py(image.Top()) + o.y, icon, w, h, 0,
                           nullptr, DI_NORMAL);
        }
    }
}

// `imageRect` is in the image's pixels and null means the whole window. The border moves it to
// where PaintSurface draws the image: 0, 0, 10, 10 becomes 2, 2, 12, 12 in a bordered picture box.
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
    // The value is 0 when no claim is held, and 0 is also a valid message number (WM_NULL), so it
    // is tested before the comparison.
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
            // The message must end here: the default handling would destroy the window before the
            // model has decided.
            return 0;
        case WM_SIZE:
            // While `applying` is not 0 the backend itself is sizing the window from the model,
            // and the resulting messages are not the user's doing.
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
                // Only a focus inside this form is remembered; with none, the earlier entry stays
                // for RestoreFocus.
                if (HWND focus = GetFocus(); focus && IsChild(hwnd, focus))
                    savedFocus[&form] = focus;
                break;
            }
            lastActive = hwnd;
            // A nonzero high word means the window is minimized, and then the focus is not
            // restored. Otherwise the message ends here, since the default handling would give the
            // focus to the form window itself.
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
                // The style is taken off before the answer, so this click already activates the
                // window and later clicks take the default path.
                SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                                  GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~WS_EX_NOACTIVATE);
                return MA_ACTIVATE;
            }
            break;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
            // Drops the stored screen measures, which no longer hold; the message still goes on to
            // the default handling.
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
                // `wp` counts the terminator. For 12 characters and a buffer of 10, 9 are copied,
                // the null goes to out[9] and 9 is returned. The test for 0 above keeps `wp - 1`
                // from wrapping round to a huge size.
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

// The first form that has a window decides, and forms without one are passed over. So one window
// answers a message that reaches them all.
bool Win32Backend::Impl::IsFirstForm(HWND hwnd) {
    for (Form* f : Forms())
        if (HWND h = Hwnd(*f)) return h == hwnd;
    return false;
}

// The candidates are tried in order: the wanted form, the active one, the modal one, the last
// active one, then one found among the bindings. Hidden and minimized windows are passed over.
// FormOf is asked about `lastActive` first, as that handle may have outlived its form. Null means
// no form is usable.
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

// Returns only the windows it disabled itself. A form that was disabled before is not listed, so
// handing the list to Enable does not wrongly wake it.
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
    // A form may have closed while the dialog was open, so a handle that no longer belongs to one
    // is skipped.
    for (HWND h : windows)
        if (FormOf(h)) EnableWindow(h, TRUE);
}

}  // namespace platform
