/*
 * Runs tests against a real Win32 backend and lets them act as the user: find message boxes and
 * menu items, press buttons, and take pictures of windows. The fixture installs the backend before
 * a test and removes it afterwards, catching exit requests on the way. Boxes block their caller,
 * so an answer is armed beforehand and given by a thread timer that the box's own message loop
 * runs. One pending answer is kept in a global, and the window searches see only the calling
 * thread's windows. Pictures are copied from the screen, then either searched for ink or written
 * as BMP.
 */
#include "win32_test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/backend.h"
#include "platform/pump.h"

namespace win32_test {

// Returning 1 reports the exit as accepted; 0 would make the program show its error box. The flags
// are kept for tests to check.
void Win32Test::SetUp() {
    backend_ = std::make_unique<platform::Win32Backend>();
    // No test lets an exit request reach the system.
    backend_->SetExitRequest([this](uint32_t flags, uint32_t) {
        exitRequests_.push_back(flags);
        return 1;
    });
    platform::InstallBackend(backend_.get());
}

// Uninstalled first, so that the platform layer never points at a destroyed backend.
void Win32Test::TearDown() {
    platform::InstallBackend(nullptr);
    backend_.reset();
}

// The condition is tested after pumping and before the deadline, so it is checked at least once
// even with a timeout of 0. Between rounds it waits up to 10 ms for an event instead of spinning.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        platform::DoEvents();
        if (done()) return true;
        if (steady_clock::now() >= end) return false;
        platform::WaitForEventOrFor(0.01);
    }
}

// The first conversion only measures, the second fills. Lengths are passed explicitly, so no
// terminator is counted, and an empty text gives an empty string.
std::string Utf8(std::u16string_view s) {
    const std::wstring w(s.begin(), s.end());
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Texts longer than 1023 characters are cut, as the buffer also holds the terminator.
std::u16string TextOf(HWND hwnd) {
    wchar_t buf[1024];
    const int n = GetWindowTextW(hwnd, buf, 1024);
    return std::u16string(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n));
}

namespace {

// Passed through the enumeration callbacks as an LPARAM. The text is only a view, so the caller's
// string must outlive the search.
struct BoxSearch {
    std::u16string_view text;
    HWND found = nullptr;
};

// Matches the whole text of a static control, not a part of it. Returning FALSE ends the
// enumeration at the first match.
BOOL CALLBACK ChildHasText(HWND child, LPARAM lp) {
    auto* s = reinterpret_cast<BoxSearch*>(lp);
    wchar_t cls[32];
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"STATIC") == 0 && TextOf(child) == s->text) {
        s->found = child;
        return FALSE;
    }
    return TRUE;
}

// #32770 is the system's dialog class, which message boxes use. A nested search goes through the
// children, and the box counts only if one of them carries the text.
BOOL CALLBACK BoxWithText(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<BoxSearch*>(lp);
    wchar_t cls[32];
    GetClassNameW(hwnd, cls, 32);
    if (!IsWindowVisible(hwnd) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
    BoxSearch inner{s->text};
    EnumChildWindows(hwnd, ChildHasText, reinterpret_cast<LPARAM>(&inner));
    if (inner.found) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct PendingAnswer {
    std::u16string text;
    int button = IDOK;
    DWORD until = 0;
    UINT_PTR timer = 0;
};
// Owned here and null when no answer is waiting. A timer procedure gets no context pointer, hence
// the global.
PendingAnswer* g_answer = nullptr;

// Keeps polling until the box appears or the deadline passes; after that it gives up, and a later
// box is left unanswered. The null check covers a tick that arrives after the answer was given.
void CALLBACK AnswerTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_answer) return;
    HWND box = FindBox(g_answer->text);
    if (!box && GetTickCount() < g_answer->until) return;
    KillTimer(nullptr, g_answer->timer);
    if (box) Press(box, g_answer->button);
    delete g_answer;
    g_answer = nullptr;
}

}  // namespace

HWND FindBox(std::u16string_view text) {
    BoxSearch s{text};
    EnumThreadWindows(GetCurrentThreadId(), BoxWithText, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND AnyDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            wchar_t cls[32];
            GetClassNameW(h, cls, 32);
            if (!IsWindowVisible(h) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
            *reinterpret_cast<HWND*>(lp) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void Press(HWND box, int button) {
    // As a click on the button: the box's own procedure ends it.
    if (HWND b = GetDlgItem(box, button))
        SendMessageW(b, BM_CLICK, 0, 0);
    else
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

// Returns at once; call it before the code that opens the box. A second call drops an answer still
// waiting, so two boxes in a row need the second armed after the first has closed.
void AnswerNextBox(std::u16string text, int button, int timeoutMs) {
    if (g_answer) {
        KillTimer(nullptr, g_answer->timer);
        delete g_answer;
    }
    // The deadline counts from this call, not from the box's appearance.
    g_answer = new PendingAnswer{std::move(text), button,
                                 GetTickCount() + static_cast<DWORD>(timeoutMs), 0};
    g_answer->timer = SetTimer(nullptr, 0, 20, AnswerTick);
}

// Takes the whole window or just its client area. Whatever covers the window on the screen is in
// the picture too, and an empty area gives a Pixels without data.
Pixels Capture(HWND hwnd, bool withFrame) {
    RECT r;
    POINT origin{0, 0};
    if (withFrame) {
        GetWindowRect(hwnd, &r);
        origin = {r.left, r.top};
    } else {
        GetClientRect(hwnd, &r);
        ClientToScreen(hwnd, &origin);
    }
    Pixels p;
    p.Width = r.right - r.left;
    p.Height = r.bottom - r.top;
    if (p.Width <= 0 || p.Height <= 0) return p;
    // From the screen: what is really shown, frames and children included.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.Width;
    // A negative height makes the rows run from the top down, so Data starts with the top left
    // pixel.
    bi.bmiHeader.biHeight = -p.Height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, p.Width, p.Height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch drawing; without the flush the bits could be read before the copy is done.
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    p.Data.assign(px, px + static_cast<size_t>(p.Width) * p.Height);
    // The fourth byte of a 32-bit pixel carries no colour and is cleared, so that equal colours
    // compare equal.
    for (auto& v : p.Data) v &= 0xFFFFFF;
    // A bitmap can't be deleted properly while selected, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return p;
}

// Counts pixels that differ from the background at all. The rectangle is clipped to the picture: a
// left edge of -3 starts at column 0.
int InkPixels(const Pixels& p, const RECT& r, uint32_t background) {
    int n = 0;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, p.Height); ++y)
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, p.Width); ++x)
            if (p.At(x, y) != background) ++n;
    return n;
}

bool SaveBmp(const Pixels& p, const std::wstring& path) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives
    // 16.
    const int row = (p.Width * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = p.Width;
    ih.biHeight = p.Height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = static_cast<DWORD>(row * p.Height);
    // Stored low byte first, this gives the letters BM that open a BMP file.
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&ih), sizeof ih);
    std::vector<char> line(static_cast<size_t>(row), 0);
    // A positive biHeight means bottom row first, so the rows are written in reverse. Each pixel
    // goes out as blue, green, red; the padding bytes stay zero from the line's setup.
    for (int y = p.Height - 1; y >= 0; --y) {
        for (int x = 0; x < p.Width; ++x) {
            const uint32_t v = p.At(x, y);
            line[static_cast<size_t>(x) * 3] = static_cast<char>(v & 0xFF);
            line[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((v >> 8) & 0xFF);
            line[static_cast<size_t>(x) * 3 + 2] = static_cast<char>((v >> 16) & 0xFF);
        }
        out.write(line.data(), row);
    }
    return static_cast<bool>(out);
}

namespace {
// Searches depth first and returns 0 when nothing matches. An item with a submenu is entered but
// never matched by its own caption.
UINT FindInMenu(HMENU menu, std::u16string_view caption) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (UINT id = FindInMenu(sub, caption)) return id;
            continue;
        }
        wchar_t text[256];
        // The text comes as stored, so the caption must include any & mark or shortcut text.
        const int len = GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        if (std::u16string_view(reinterpret_cast<const char16_t*>(text), len) == caption)
            return GetMenuItemID(menu, i);
    }
    return 0;
}
}  // namespace

// 0 means either no menu bar or no such item.
UINT MenuCommand(HWND window, std::u16string_view caption) {
    HMENU bar = GetMenu(window);
    return bar ? FindInMenu(bar, caption) : 0;
}

}  // namespace win32_test
