/*
 * Offers plain functions for the clock, message boxes, dialogs, sound and screen measures, most of
 * which pass straight to the backend. Clock readings also work without a backend, falling back to
 * the system clocks. The time of day comes from ReadLocalClock, which adds the shift set by
 * SetClockShift, so TimeText and SecondsSinceMidnight both follow it.
 */
#include "platform/services.h"

#include <cmath>
#include <string>

#include "internal.h"
#include "platform/backend.h"
#include "platform/pump.h"

namespace platform {
namespace {

std::u16string& Title() {
    static std::u16string title = u"Yudetama Timer";
    return title;
}

double g_clockShift = 0;

ClockReading ReadClock() { return detail::ReadLocalClock(); }

}  // namespace

void SetClockShift(double seconds) { g_clockShift = seconds; }

namespace detail {
ClockReading ReadLocalClock() {
    ClockReading r = CurrentBackend() ? CurrentBackend()->ReadClock() : SystemClock();
    // Without a shift the reading goes back untouched, sparing it the rounding of a trip through
    // one large double.
    if (g_clockShift == 0) return r;
    const double total =
        static_cast<double>(DaysFromCivil(r.Date)) * 86400 + r.Seconds + g_clockShift;
    // Floor rather than truncation keeps the seconds from 0 up to 86400 and moves the date along.
    // A reading 10 s after midnight with a shift of -20 falls on the day before, at 86390 s.
    const double days = std::floor(total / 86400);
    r.Date = CivilFromDays(static_cast<int64_t>(days));
    r.Seconds = total - days * 86400;
    return r;
}

std::u16string ClockText(double secondsSinceMidnight) {
    // Drops the fraction and wraps a full day to zero: 3725.8 becomes 01:02:05 and 86400 becomes
    // 00:00:00. The input must not be negative, or the digits go wrong.
    const int s = static_cast<int>(std::floor(secondsSinceMidnight)) % 86400;
    const int parts[] = {s / 3600, s / 60 % 60, s % 60};
    std::u16string out;
    for (int p : parts) {
        if (!out.empty()) out += u':';
        out += static_cast<char16_t>(u'0' + p / 10);
        out += static_cast<char16_t>(u'0' + p % 10);
    }
    return out;
}
}  // namespace detail

int32_t MsgBox(std::u16string_view prompt, int32_t style, std::u16string_view title) {
    if (ProgramEnded()) throw ProgramEnd{};
    // AppTitle returns a temporary string that the title view points into. It lives until this
    // call returns, so a backend that needs the title longer must copy it.
    return RequireBackend().MessageBox(prompt, style, title.empty() ? AppTitle() : title);
}

void SetAppTitle(std::u16string title) { Title() = std::move(title); }
std::u16string AppTitle() { return Title(); }

double SecondsSinceMidnight() { return ReadClock().Seconds; }

std::u16string TimeText() { return detail::ClockText(ReadClock().Seconds); }

double MonotonicSeconds() {
    // The clock shift is not added here, so changing it does not move deadlines measured on this
    // clock.
    if (Backend* b = CurrentBackend()) return b->MonotonicSeconds();
    return detail::SystemMonotonic();
}

bool SndPlaySound(std::u16string_view soundName, uint32_t flags) {
    return RequireBackend().PlaySound(soundName, flags);
}

std::u16string OwnAlarmSoundFile() { return RequireBackend().OwnAlarmSoundFile(); }

int32_t RequestSessionEnd(int32_t flags) { return RequireBackend().ExitWindows(flags); }

std::u16string ShowFileDialog(const FileDialogRequest& request) {
    return RequireBackend().FileDialog(request);
}

std::u16string BrowseForFolder(const Form* owner, std::u16string_view title) {
    return RequireBackend().FolderDialog(owner, title);
}

bool AcquireSingleInstance(std::u16string_view appId) {
    return RequireBackend().AcquireSingleInstance(appId);
}

bool WindowStatesReported() { return RequireBackend().WindowStatesReported(); }

void MoveCursor(int32_t xPixels, int32_t yPixels) { RequireBackend().MoveCursor(xPixels, yPixels); }

std::u16string ImeResultReading(const Control& control) {
    return RequireBackend().ImeResultReading(control);
}

void* NativeWindowHandle(const Form& form) { return RequireBackend().NativeWindowHandle(form); }

double ScreenWidth() {
    const ScreenInfo s = RequireBackend().Screen();
    // Sizes are in twips: 1920 pixels at 15 twips each give 28800.
    return s.WidthPixels * s.TwipsPerPixelX;
}
double ScreenHeight() {
    const ScreenInfo s = RequireBackend().Screen();
    return s.HeightPixels * s.TwipsPerPixelY;
}
double TwipsPerPixelX() { return RequireBackend().Screen().TwipsPerPixelX; }
double TwipsPerPixelY() { return RequireBackend().Screen().TwipsPerPixelY; }

}  // namespace platform
