// The interface a window-system backend implements (headless, Qt, Win32).
//
// The portable layer keeps the state of every form and control and applies
// the event rules; a backend mirrors that state onto native windows, moves
// native input into the layer's queue and answers the services. Handlers
// never run inside a native callback: a backend posts the user's action with
// PostInput (usually a call of UserInput) and the layer runs it from DoEvents.
// Window code never includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace platform {

// Pixel operations on a surface's backing image. Colours are resolved RGB
// (0x00BBGGRR); coordinates are pixels of the inner area.
class SurfacePeer {
  public:
    virtual ~SurfacePeer();
    // A new inner size: the pixels that still fit stay, new ones get `back`.
    virtual void Resize(int width, int height, Color back) = 0;
    virtual void Clear(Color rgb) = 0;
    // Both ends included; rop2 is a drawing mode 1..16.
    virtual void Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) = 0;
    // Right and bottom excluded.
    virtual void FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) = 0;
    // Glyphs only, with the text's top-left at (x, y).
    virtual void Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) = 0;
    virtual void MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                             int& height) = 0;
};

// Frame thickness around a form's client area, in pixels.
struct FrameInsets {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct ScreenInfo {
    int WidthPixels = 1024;
    int HeightPixels = 768;
    double TwipsPerPixelX = 15;
    double TwipsPerPixelY = 15;
};

struct ClockReading {
    CivilDate Date;
    double Seconds = 0;  // since midnight, with a fraction
};

// Where a native backend tells what reaches the screen, for measurements
// and tests (the backends' SetTrace says which events).
using TraceSink = std::function<void(std::string_view event, std::u16string_view subject,
                                     std::u16string_view detail)>;

enum class WaitResult {
    Input,     // input is pending
    Deadline,  // the deadline came
    Idle,      // no deadline, and no input can ever come (headless only)
};

class Backend {
  public:
    virtual ~Backend();

    // Clock. The defaults read the real system.
    virtual ClockReading ReadClock();
    virtual double MonotonicSeconds();

    // Moves pending native input into the layer's queue, without blocking.
    virtual void PumpNative() = 0;
    // Blocks until input is pending or the monotonic deadline has come.
    virtual WaitResult WaitNative(std::optional<double> monotonicDeadline) = 0;

    // Windows. The portable state is the truth; these mirror it.
    virtual void FormCreated(Form&) {}
    virtual void FormDestroyed(Form&) {}
    virtual void ControlChanged(Control&, Property) {}
    // A modal form opened or closed: native windows of other forms take no
    // input while ModalForm() is another form.
    virtual void ModalChanged() {}
    // A user's input that did not reach its control.
    virtual void InputRefused(Control&, std::u16string_view /*reason*/) {}
    virtual std::unique_ptr<SurfacePeer> CreateSurfacePeer(Control& owner) = 0;
    // Default: a fixed single border of 3 pixels, caption 18, menu bar 19.
    virtual FrameInsets FrameOf(const Form& form);
    // Default: the classic Windows colour scheme.
    virtual Color SystemColor(int index);

    // Services.
    virtual int32_t MessageBox(std::u16string_view text, int32_t style,
                               std::u16string_view title) = 0;
    virtual bool PlaySound(std::u16string_view name, uint32_t flags) = 0;
    // 1 accepted, 0 refused.
    virtual int32_t ExitWindows(int32_t flags) = 0;
    virtual std::u16string FileDialog(const FileDialogRequest& request) = 0;
    virtual std::u16string FolderDialog(const Form* owner, std::u16string_view title) = 0;
    virtual bool AcquireSingleInstance(std::u16string_view appId) = 0;
    virtual ScreenInfo Screen() = 0;
    // Default: the real program folder.
    virtual std::u16string ProgramFolder();
    // Default: the real user's folder of that kind (UserFolder in system.h).
    virtual std::u16string UserFolder(UserFolderKind kind);
    // Default: the real date (through ReadClock).
    virtual CivilDate Today();

    // A form was loaded or unloaded (Loaded() tells which).
    virtual void FormLoadChanged(Form&) {}
    // Default: nothing moves.
    virtual void MoveCursor(int32_t /*x*/, int32_t /*y*/) {}
    // Default: no input method, no reading.
    virtual std::u16string ImeResultReading(const Control&) { return {}; }
    // Default: no native window.
    virtual void* NativeWindowHandle(const Form&) { return nullptr; }
    // Default: none (the classic default sound file stays).
    virtual std::u16string OwnAlarmSoundFile() { return {}; }
    // Default: true (the window system tells of minimising and restoring).
    virtual bool WindowStatesReported() { return true; }

    // A wait with no deadline found that no input can ever come (WaitNative
    // gave Idle outside Run). Default: throws std::runtime_error.
    virtual void WaitingForever(const std::string& what);

    // Power (platform/power.h). Defaults: nothing.
    // The program asks (true) or no longer asks (false) that the system not
    // sleep for idleness; a request must die with the process.
    virtual void KeepAwake(bool /*on*/) {}
    // Wake the system from sleep this many seconds from now (0 or less: at
    // once, were it asleep); nullopt cancels.
    virtual void SetWakeTimer(std::optional<double> /*secondsFromNow*/) {}
};

// Installs a backend (not owned); null uninstalls. Installing resets the
// program's end state and the event queue.
void InstallBackend(Backend* backend);
// The installed backend, or null.
Backend* CurrentBackend();
// The installed backend; std::logic_error when none is installed.
Backend& RequireBackend();

// Queues a user's action for the next DoEvents.
void PostInput(std::function<void()> action);
bool InputPending();

// A backend tells the layer that the system resumed from sleep, or that the
// time-of-day clock was set. Either ends a wait, so that the loop waiting
// looks at the clock again; a resume also counts as a gap (ClockWatch).
void NotifyResumed();
void NotifyClockChanged();

// The classic Windows system colours (index 0..30) as 0x00BBGGRR.
Color ClassicSystemColor(int index);
// A drawing mode applied to one pixel: the result of pen `pen` over `dst`.
Color ApplyRop2(int32_t rop2, Color pen, Color dst);

// Visits the pixels of a line from (x1, y1) to (x2, y2), both ends included,
// each pixel once (so that not-XOR drawing stays exact).
template <typename Plot>
void ForEachLinePixel(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Plot&& plot) {
    const int64_t dx = x1 < x2 ? x2 - x1 : x1 - x2;
    const int64_t dy = -(y1 < y2 ? y2 - y1 : y1 - y2);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    for (int64_t x = x1, y = y1;;) {
        plot(x, y);
        if (x == x2 && y == y2) break;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace platform
