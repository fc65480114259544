// Helpers of the Win32 backend's tests: a backend per test, pumping until a
// condition holds, finding and answering message boxes, reading pixels off
// the screen.
#pragma once

#include <windows.h>
#undef MessageBox
#undef PlaySound
#undef ExitWindows

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32_backend.h"

namespace win32_test {

class Win32Test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    HWND Native(const platform::Control& c) const {
        return static_cast<HWND>(backend_->NativeHandle(c));
    }
    std::unique_ptr<platform::Win32Backend> backend_;
    // Exit requests that reached the seam (flags); none goes further.
    std::vector<uint32_t> exitRequests_;
};

// Processes native messages and the layer's queue until `done` holds or the
// time runs out; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A visible message box of this thread whose text is `text`; null if none.
HWND FindBox(std::u16string_view text);
// A visible dialog of this thread (a box or a common dialog); null if none.
HWND AnyDialog();
// Presses a message box's button (IDOK, IDYES, ...).
void Press(HWND box, int button);
// Once a message box with `text` is up (within the time-out), presses
// `button` on it; the answer arrives while the box's own loop runs.
void AnswerNextBox(std::u16string text, int button, int timeoutMs = 5000);

// The window's client area as it is on screen, as 0x00RRGGBB pixels.
struct Pixels {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Data;
    uint32_t At(int x, int y) const { return Data[static_cast<size_t>(y) * Width + x]; }
};
Pixels Capture(HWND hwnd, bool withFrame = false);
// Pixels inside the rectangle that differ from `background`.
int InkPixels(const Pixels& p, const RECT& r, uint32_t background);
// Saves pixels as a 24-bit BMP file.
bool SaveBmp(const Pixels& p, const std::wstring& path);

// UTF-8, for test messages.
std::string Utf8(std::u16string_view s);
// The text of a window.
std::u16string TextOf(HWND hwnd);
// The command of a menu item found by its caption; 0 if none.
UINT MenuCommand(HWND window, std::u16string_view caption);

}  // namespace win32_test
