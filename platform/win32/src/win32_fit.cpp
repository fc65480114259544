// Captions fitted to their controls. The designs were measured in the
// Windows Japanese faces; where a wider face stands in for them (Latin
// letters above all), a caption that fitted its box there could be cut off
// or wrapped here. Such a caption gets its font condensed just enough to
// fit, in the room the control leaves its text.
#include <algorithm>
#include <cmath>

#include "win32_internal.h"

namespace platform::win32 {

namespace {

int Scaled(HWND hwnd, int pixelsAt96) {
    const UINT dpi = GetDpiForWindow(hwnd);
    return MulDiv(pixelsAt96, dpi ? static_cast<int>(dpi) : 96, 96);
}

bool DrawsPrefixes(HWND hwnd, ControlKind kind) {
    if (kind == ControlKind::Label) return !(GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOPREFIX);
    return kind != ControlKind::ComboBox;
}

}  // namespace

int CaptionRoom(HDC dc, HWND hwnd, ControlKind kind, HFONT font) {
    RECT client{};
    if (!hwnd || !GetClientRect(hwnd, &client)) return 0;
    const int width = client.right - client.left;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE zero{};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    SelectObject(dc, old);
    switch (kind) {
        case ControlKind::Label:
            // A label of two lines or more wraps on purpose.
            return client.bottom - client.top >= 2 * tm.tmHeight ? 0 : width;
        case ControlKind::CommandButton:
            // The raised edges, and the focus rectangle inside them.
            return width - 2 * (GetSystemMetrics(SM_CXEDGE) + Scaled(hwnd, 2));
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            // The glyph, the gap after it, and the focus rectangle.
            return width - (Scaled(hwnd, 13) + zero.cx / 2 + Scaled(hwnd, 2));
        case ControlKind::Frame:
            // The title sits in from the frame's corner by about as much on the left.
            return width - 2 * Scaled(hwnd, 9);
        case ControlKind::ComboBox: {
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            if (!GetComboBoxInfo(hwnd, &info)) return 0;
            // The selected item is drawn a pixel or two in from its field.
            return info.rcItem.right - info.rcItem.left - Scaled(hwnd, 3);
        }
        default:
            return 0;
    }
}

std::vector<std::wstring> CaptionLines(const Control& c) {
    std::vector<std::wstring> lines;
    std::u16string text;
    if (c.Kind() == ControlKind::ComboBox) {
        const auto& combo = static_cast<const ComboBox&>(c);
        for (int32_t i = 0; i < combo.ListCount(); ++i) lines.push_back(W(combo.List(i)));
        return lines;
    }
    if (auto* caption = dynamic_cast<const CaptionControl*>(&c)) text = caption->Caption();
    std::wstring w = W(text);
    size_t start = 0;
    for (;;) {
        const size_t end = w.find(L'\n', start);
        std::wstring line = w.substr(start, end == std::wstring::npos ? end : end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

int CaptionWidth(HDC dc, HWND hwnd, ControlKind kind, HFONT font,
                 const std::vector<std::wstring>& lines) {
    HGDIOBJ old = SelectObject(dc, font);
    UINT format = DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS;
    if (!DrawsPrefixes(hwnd, kind)) format |= DT_NOPREFIX;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int widest = 0;
    for (const std::wstring& line : lines) {
        if (line.empty()) continue;
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &r, format);
        // A slanted last letter reaches past the advance.
        ABC abc{};
        int overhang = tm.tmOverhang;
        if (GetCharABCWidthsW(dc, line.back(), line.back(), &abc) && abc.abcC < 0)
            overhang = std::max(overhang, -abc.abcC);
        widest = std::max(widest, static_cast<int>(r.right - r.left) + overhang);
    }
    SelectObject(dc, old);
    return widest;
}

int AverageCharWidth(HDC dc, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    return tm.tmAveCharWidth;
}

}  // namespace platform::win32

namespace platform {

HFONT Win32Backend::Impl::Condensed(const FontSpec& wanted, bool plain, int room,
                                    const std::function<int(HFONT)>& drawn) {
    HFONT font = Font(wanted, plain);
    int width = drawn(font);
    if (room <= 0 || width <= room) return font;
    // Narrower a step at a time, down to half the width at most.
    const int average = win32::AverageCharWidth(MeasuringDc(), font);
    const int least = std::max(1, (average + 1) / 2);
    int next = std::clamp(static_cast<int>(std::floor(double(average) * room / width)), least,
                          std::max(least, average - 1));
    for (;; --next) {
        font = Font(wanted, plain, next);
        if (next <= least || drawn(font) <= room) return font;
    }
}

HDC Win32Backend::Impl::MeasuringDc() {
    // A memory DC measures as the screen does, without asking the system for
    // a window's DC each time.
    if (!measuringDc) measuringDc = CreateCompatibleDC(nullptr);
    return measuringDc;
}

void Win32Backend::Impl::FitCaption(Control& c) {
    auto* colored = dynamic_cast<ColoredControl*>(&c);
    HWND hwnd = Hwnd(c);
    if (!colored || !hwnd) return;
    HFONT font = Font(colored->Font(), false);
    const std::vector<std::wstring> lines = win32::CaptionLines(c);
    if (std::any_of(lines.begin(), lines.end(), [](const std::wstring& l) { return !l.empty(); })) {
        HDC dc = MeasuringDc();
        const int room = win32::CaptionRoom(dc, hwnd, c.Kind(), font);
        font = Condensed(colored->Font(), false, room, [&](HFONT f) {
            return win32::CaptionWidth(dc, hwnd, c.Kind(), f, lines);
        });
    }
    win32::Binding* b = Find(c);
    if (b->font == font) return;
    b->font = font;
    // A window not on screen is drawn when it shows.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(hwnd));
}

}  // namespace platform
