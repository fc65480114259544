// Shared pieces of the Win32 backend's sources.
#pragma once

#include <windows.h>
// (after windows.h)
#include <commctrl.h>
#include <commdlg.h>
#include <imm.h>
#include <mmsystem.h>
#include <objbase.h>
#include <shlobj.h>
// The layer's names, not the system's macros.
#undef MessageBox
#undef PlaySound
#undef ExitWindows

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirror.h"
#include "platform/ui.h"
#include "platform/win32_backend.h"
#include "platform/win32_seams.h"

namespace platform::win32 {

// The model's colours are COLORREF already (0x00BBGGRR); DIB pixels are 0x00RRGGBB.
inline uint32_t ToPixel(Color c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline Color FromPixel(uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

class DibPeer;

// The window classes, command numbers and styles the backend's files share.
namespace styles {

inline constexpr wchar_t kFormClass[] = L"YudetamaTimerForm";
inline constexpr wchar_t kSurfaceClass[] = L"YudetamaTimerSurface";
// Command numbers: controls 1000 + their place in the form, menu items 0x4000 + it.
inline constexpr UINT kControlIds = 1000;
inline constexpr UINT kMenuIds = 0x4000;

inline DWORD FormStyle(const Form& f) {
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

inline DWORD FormExStyle(const Form& f) {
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

inline DWORD AlignStyle(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return SS_RIGHT;
        case TextAlign::Center:
            return SS_CENTER;
        default:
            return SS_LEFT;
    }
}

}  // namespace styles

// A window's text, and setting it only where it differs (win32_mirror.cpp).
std::u16string WindowText(HWND hwnd);
void SetText(HWND hwnd, std::u16string_view text);

// What the backend keeps for one control.
struct Binding {
    Control* control = nullptr;
    HWND hwnd = nullptr;  // a form's window, or the control's own (none for lines, images, menus)
    HWND tooltip = nullptr;    // a form's tooltip window
    int applying = 0;          // a form's window is being set from the model
    bool syncing = false;      // the control is being set from the model
    int pendingEdits = 0;      // typed texts posted and not yet taken
    bool everShown = false;    // a form's window has been painted
    std::wstring toolTipText;  // the text the tooltip holds
    RECT placed{};             // a control's window's place in its form, as last set
    HFONT font = nullptr;      // the font its window was given
    bool placeLater = false;   // a form's window not yet shown takes its place as it shows
    bool keysLater = false;    // ... and what shows in it and what Tab reaches
};

// A function of a system library loaded on first use: the dialogs' and COM's
// libraries stay out of a program that never opens a dialog. Null if missing.
FARPROC SystemFunction(const wchar_t* library, const char* name);
template <typename F>
F* SystemFunction(const wchar_t* library, const char* name) {
    return reinterpret_cast<F*>(reinterpret_cast<void*>(SystemFunction(library, name)));
}

// The bytes of a picture: one of the program's resources (a relative name)
// or a file (an absolute path).
std::optional<std::string> ReadPictureFile(std::u16string_view path);
// An icon of about that size from the bytes of an .ico file; null if none.
HICON IconFromIcoBytes(std::string_view bytes, int cx, int cy);

int AverageCharWidth(HDC dc, HFONT font);

}  // namespace platform::win32

namespace platform {

class Win32Backend::Impl : public detail::Mirror<win32::Binding, Win32Backend::Impl> {
  public:
    explicit Impl(Win32Backend& owner);
    ~Impl();

    Win32Backend& owner;
    HINSTANCE instance = nullptr;
    std::unordered_map<HWND, Control*> byHwnd;
    std::unordered_map<const Control*, win32::DibPeer*> peers;
    ExitRequest exitRequest;
    HANDLE waitTimer = nullptr;
    HWND lastActive = nullptr;
    // What a second copy broadcasts to the running one (0: no claim held).
    UINT attentionMessage = 0;
    void StartCom();
    std::optional<ScreenInfo> screen;  // until the display changes

    HWND Hwnd(const Control& c);
    Form* FormOf(HWND hwnd);

    void CreateForm(Form& form);
    void CreateControl(Form& form, Control& c, int index);
    void SyncAllControls(Form& form);
    // Menus, lines and images have no window: the menu is built again, or
    // the form that draws them repaints.
    bool ApplyApart(Control& c, Property p);
    RECT ControlPlace(const Control& c);
    void ApplyPlace(Control& c);
    // A form's place and what shows in it are set once before its window
    // first shows (or as the program next waits): a start sizes and centres its window
    // several times, and each time costs the system a round of messages.
    void Settle(Form& form);
    // Only a window not yet shown waits: one that hides moves the focus off
    // its controls at once, and a loop waiting for it to close hears of that.
    static bool SettlesLater(const win32::Binding& b) {
        return b.hwnd && !b.everShown && !IsWindowVisible(b.hwnd);
    }
    void SettleAll();
    void PlaceForm(Form& form, win32::Binding& b);
    void ApplyFormVisible(Form& form);
    void ApplyWindowState(Form& form);
    void ApplyIcon(Form& form);
    // The native steps the shared mirror takes (platform/src/mirror.h).
    static bool HasNative(const win32::Binding& b) { return b.hwnd != nullptr; }
    void SetCheck(win32::Binding& b, int value);
    void SetCheckState(win32::Binding& b, WPARAM state);
    void SetOption(win32::Binding& b, bool on);
    void SetReadOnly(win32::Binding& b, bool locked);
    void SetScroll(win32::Binding& b, const VScrollBar& bar);
    void SetBoxText(win32::Binding& b, const std::u16string& text);
    void SetCaption(CaptionControl& c, win32::Binding& b);
    int ItemCount(win32::Binding& b);
    std::u16string Item(win32::Binding& b, int i);
    void SetItems(win32::Binding& b, const ComboBox& combo);
    void SetListIndex(win32::Binding& b, int i);
    void SetTitle(Form& form, win32::Binding& b);
    void EnableForm(Form& form, win32::Binding& b);
    void ShowForm(Form& form) { ApplyFormVisible(form); }
    void SetZOrder(Form& form, win32::Binding& b);
    void RepaintForm(win32::Binding& b);
    void SetCloseCommand(Form& form, win32::Binding& b);
    // What shows and what Tab reaches is settled before the window shows
    // (its first focus needs it).
    void ShowSynced(Form& form) { ApplyFormVisible(form); }
    void DrawnTextChanged(const Control& c);
    void EnableControl(Control& c, win32::Binding& b);
    void SetBackColor(Control&, win32::Binding& b) { InvalidateRect(b.hwnd, nullptr, TRUE); }
    void SetForeColor(Control&, win32::Binding& b) { InvalidateRect(b.hwnd, nullptr, TRUE); }
    void SetFont(Control&, win32::Binding&) {}  // given as the caption is fitted
    void PlaceControl(Control& c) { ApplyPlace(c); }
    void SetToolTip(Control& c, win32::Binding& b);
    // The mouse over a control with a tip, for its form's tooltip window.
    void RelayToToolTip(const MSG& m);
    void SetAlignment(Label& label, win32::Binding& b);
    void SetBorderStyle(Control& c, win32::Binding& b);
    void SetPicture(Image&, win32::Binding&) {}  // images are windowless (ApplyApart)
    void SetSelection(TextBox& box, win32::Binding& b);
    void Refit(Control& c) {
        if (!fitLater) FitCaption(c);
    }
    void RebuildMenu(Form& form);
    // Pixels from the form's client origin to the control's container's origin.
    POINT ContainerOffset(const Control& c);
    bool EffectivelyVisible(const Control& c);

    LRESULT FormProc(Form& form, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT SurfaceProc(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void OnCommand(Form& form, WPARAM wp, LPARAM lp);
    void OnScroll(HWND bar, WPARAM wp);
    LRESULT OnColor(HDC dc, HWND child, UINT msg);
    void PaintSurface(Control& c, HWND hwnd);
    // Lines and images have no window: the form draws them, and a frame
    // draws those inside it over its own painting (`frame` null: the form's
    // own, drawn in the form's client coordinates).
    void PaintWindowless(HDC dc, Form& form, const Control* frame);

    // The keyboard (win32_keyboard.cpp): what lies outside the window is
    // hidden; an option group is one tab stop; the arrow keys move in it; a
    // form's focus comes back to where it was, or to its first tab stop.
    void RefreshKeyboard(Form& form);
    void RefreshKeyboardNow(Form& form);
    void Subclass(Control& c);
    void ForgetHooks();
    LRESULT ControlProc(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // True when the key went to an option group's next button.
    bool ArrowInGroup(const MSG& m);
    void RestoreFocus(Form& form);
    // The button Enter presses: the focused button, else the default one.
    LRESULT DefaultButtonId(Form& form);
    void NativeStateChanged(Form& form, WinState native);
    // Gives the keyboard to the form's chosen control as it becomes active;
    // true when it did (the window system's own choice is then skipped).
    // The window of the oldest form (broadcasts reach every form's window).
    bool IsFirstForm(HWND hwnd);

    HBRUSH Brush(Color rgb);
    // The font of a FontSpec at the screen's resolution; surfaces draw plain
    // pixels (no smoothing), so that not-XOR over text is exact.
    // `width` is an average character width to condense it to (0: its own).
    HFONT Font(const FontSpec& wanted, bool plain, int width = 0);
    // The font, condensed just enough (to half at most) for what `drawn`
    // measures in it to fit `room` pixels; as it is where it fits already.
    HFONT Condensed(const FontSpec& wanted, bool plain, int room,
                    const std::function<int(HFONT)>& drawn);
    HDC MeasuringDc();
    // Sets a control's font, condensed where its caption would not fit.
    void FitCaption(Control& c);
    std::wstring PresentFace(const std::wstring& wanted);
    HICON Icon(std::u16string_view path, int cx, int cy);

    // The window a dialog or message box belongs to.
    HWND DialogOwner(const Form* owner);
    // Other forms take no input while a dialog is open; gives them back after.
    std::vector<HWND> DisableOthers(HWND owner);
    void Enable(const std::vector<HWND>& windows);

    win32::DibPeer* PeerOf(const Control& c);
    void SurfaceChanged(const Control& c, const RECT* imageRect);

  private:
    // The shared mirror marks a form's first sync (SyncAll) in `building`.
    friend class detail::Mirror<win32::Binding, Impl>;

    // Made on first use, through StartCom, Brush, MeasuringDc, Font,
    // PresentFace and Icon; freed with the backend.
    bool comTried = false, comStarted = false;
    std::map<Color, HBRUSH> brushes;
    HDC measuringDc = nullptr;
    std::map<std::wstring, HFONT> fonts;
    std::map<std::wstring, std::wstring> faces;  // wanted face -> present face
    std::map<std::wstring, HICON> icons;

    bool fitLater = false;   // SyncAll fits each caption once, at its end
    bool building = false;   // a form's windows are being made
    bool unsettled = false;  // a form not yet shown waits for its place or its keyboard
    // Where the keyboard was in each form when it was last left (RestoreFocus).
    std::unordered_map<const Form*, HWND> savedFocus;
};

// The backend's files speak of these by their short names.
using win32::Binding;
using win32::U;
using win32::W;
using namespace win32::styles;
using win32::SetText;
using win32::WindowText;

}  // namespace platform
