// Services of the window system and the OS: message boxes, the clock, sound,
// the exit request, the file dialogs, single-instance detection and the
// screen. Each is answered by the installed backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace platform {

class Control;
class Form;

// ---------------------------------------------------------------------------
// Message boxes: the window system's styles and answers.
// ---------------------------------------------------------------------------

namespace vb {
inline constexpr int32_t OKOnly = 0;
inline constexpr int32_t OKCancel = 1;
inline constexpr int32_t YesNo = 4;
inline constexpr int32_t Critical = 16;  // the error (stop) icon
inline constexpr int32_t Question = 32;
inline constexpr int32_t Exclamation = 48;
inline constexpr int32_t Information = 64;
inline constexpr int32_t DefaultButton2 = 256;

inline constexpr int32_t OK = 1;
inline constexpr int32_t Cancel = 2;
inline constexpr int32_t Yes = 6;
inline constexpr int32_t No = 7;
}  // namespace vb

// Shows a modal message box and returns the answer. An empty title shows the
// application's title.
int32_t MsgBox(std::u16string_view prompt, int32_t style = vb::OKOnly,
               std::u16string_view title = {});

// The application's title, for message boxes without a title of their own.
void SetAppTitle(std::u16string title);
std::u16string AppTitle();

// ---------------------------------------------------------------------------
// Clock. The time of day and the date come from the same reading; the
// monotonic clock never jumps (not at midnight, not when the clock is set).
// ---------------------------------------------------------------------------

// Seconds since midnight, with a fraction.
double SecondsSinceMidnight();
// The time of day as HH:MM:SS (24-hour clock, two digits each).
std::u16string TimeText();
// Seconds on a clock that only goes forward.
double MonotonicSeconds();
// Today() is in system.h.

// ---------------------------------------------------------------------------
// Sound (the flags of the window system's sound service).
// ---------------------------------------------------------------------------

namespace snd {
inline constexpr uint32_t Sync = 0x0;
inline constexpr uint32_t Async = 0x1;
inline constexpr uint32_t NoDefault = 0x2;
inline constexpr uint32_t Loop = 0x8;  // with Async: over and over
}  // namespace snd

// Plays a wave file. An empty name stops the sound that plays. When the file
// cannot be played the system's default sound plays instead, unless
// NoDefault. Returns whether a sound was played (or stopped).
bool SndPlaySound(std::u16string_view soundName, uint32_t flags);

// The program's own alarm sound as a file, where the platform gives it as
// the default for a first start (the Linux desktop, which has no classic
// default sound file); empty where the classic default stays.
std::u16string OwnAlarmSoundFile();

// ---------------------------------------------------------------------------
// Exit request (the window system's exit flags).
// ---------------------------------------------------------------------------

namespace ewx {
inline constexpr int32_t Logoff = 0;
inline constexpr int32_t Shutdown = 1;
inline constexpr int32_t Reboot = 2;
inline constexpr int32_t Force = 4;
inline constexpr int32_t PowerOff = 8;
}  // namespace ewx

// Asks the system to end the session with these flags, unchanged. Returns
// 1 when the request was accepted, 0 when refused. The call does not wait for
// the session to end.
int32_t RequestSessionEnd(int32_t flags);

// ---------------------------------------------------------------------------
// File dialogs.
// ---------------------------------------------------------------------------

struct FileDialogRequest {
    const Form* Owner = nullptr;
    // Pairs of description and pattern, each piece followed by a NUL.
    std::u16string Filter;
    int32_t FilterIndex = 1;
    std::u16string InitialDir;
    // Empty: the system's own title.
    std::u16string Title;
    // The dialog flags (OFN_* values), passed on as given.
    uint32_t Flags = 0;
    bool Save = false;
};

// The chosen path, or empty when the user cancelled or the dialog failed.
std::u16string ShowFileDialog(const FileDialogRequest& request);
// The chosen folder's path, or empty.
std::u16string BrowseForFolder(const Form* owner, std::u16string_view title);

// ---------------------------------------------------------------------------
// Single instance, screen.
// ---------------------------------------------------------------------------

// True when this process is the only one of the application `appId`; the
// claim lasts until the process ends. False when another instance holds it.
bool AcquireSingleInstance(std::u16string_view appId);

// Whether the window system tells the program that a window of it was
// minimised or restored (a Wayland desktop does not).
bool WindowStatesReported();

// Moves the mouse pointer to a screen position in pixels; the system keeps
// it on the screen.
void MoveCursor(int32_t xPixels, int32_t yPixels);

// The reading of the text the input method last committed to the control;
// empty where the platform offers none.
std::u16string ImeResultReading(const Control& control);

// The native window of a form (HWND on Windows), or null where there is none.
void* NativeWindowHandle(const Form& form);

// The whole primary screen, in twips.
double ScreenWidth();
double ScreenHeight();
double TwipsPerPixelX();
double TwipsPerPixelY();

}  // namespace platform
