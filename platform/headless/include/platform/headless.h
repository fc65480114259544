// The headless backend: a fake clock, a scripted user and records of what the
// program showed and asked for, so that windows can be tested with their real
// handlers in milliseconds.
//
//     platform::headless::Session s;            // installs the backend
//     s.SetClock({1999, 12, 16}, u"22:00:00");
//     s.At(u"22:30:00", Action::Restore(u"FrmMain"));
//     s.OnMessageBox(u"終了確認", platform::vb::No);
//     FrmMain frm;
//     platform::Run([&] { frm.Form_Initialize(); });
//     EXPECT_EQ(s.MessageBoxes().size(), 1u);
//
// Time moves only in waits: a wait with no pending input jumps the clock to
// the next scripted action or to the wait's deadline, whichever is first.
// When a wait would go further than the horizon past the session's start
// (default 3 days), or a modal wait has nothing left to wait for, the wait
// throws headless::Stuck with a description of what was open. A loop that calls
// DoEvents a million times in a row without waiting throws Stuck too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace platform::headless {

class Stuck : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A user's action. Targets are paths resolved when the action runs:
// "FrmMain", "FrmMain.CmdStart", "FrmMain.VscM(4)".
struct Action {
    enum class Kind {
        Click,
        ScrollLine,
        ScrollPage,
        ScrollTo,
        SelectItem,
        TypeText,
        Restore,
        Minimize,
        Close,
        Call,
    };
    Kind What = Kind::Click;
    std::u16string Target;
    int32_t Number = 0;
    std::u16string Text;
    std::function<void()> Fn;

    static Action Click(std::u16string target);
    // direction -1 the top arrow (value - SmallChange), +1 the bottom arrow.
    static Action ScrollLine(std::u16string target, int direction);
    static Action ScrollPage(std::u16string target, int direction);
    static Action ScrollTo(std::u16string target, int32_t value);
    static Action SelectItem(std::u16string target, int32_t index);
    static Action TypeText(std::u16string target, std::u16string text);
    static Action Restore(std::u16string form);
    static Action Minimize(std::u16string form);
    static Action Close(std::u16string form);
    // Test code run as an event handler would be.
    static Action Call(std::function<void()> fn);
};

// When a record happened.
struct Stamp {
    CivilDate Date;
    double Seconds = 0;    // since midnight
    double Elapsed = 0;    // monotonic seconds since the session started
    std::u16string Clock;  // HH:MM:SS
};

struct MessageBoxRecord {
    Stamp At;
    std::u16string Text, Title;  // the title as shown (the app title if none given)
    int32_t Style = 0;
    int32_t Answer = 0;
};
struct SoundRecord {
    Stamp At;
    std::u16string Name;
    uint32_t Flags = 0;
    bool Result = false;
    // What the service did: "play", "default" (the system's sound), "silent", "stop".
    std::u16string Outcome;
};
struct ExitRecord {
    Stamp At;
    int32_t Flags = 0;
    bool Accepted = false;
};
struct FileDialogRecord {
    Stamp At;
    bool Folder = false;        // a folder dialog (Request.Title holds its title)
    FileDialogRequest Request;  // Owner cleared
    std::u16string OwnerName;
    std::u16string Result;
};
// Window events: "caption", "state" (normal/minimized/maximized), "shown",
// "hidden", "loaded", "unloaded", "topmost", "place".
struct WindowRecord {
    Stamp At;
    std::u16string Form;
    std::string What;
    std::u16string Value;
};
struct RefusedRecord {
    Stamp At;
    std::u16string Target;
    std::u16string Reason;
};
// Power requests: "awake" (keep the system awake), "idle" (that request
// released), "wake" (the wake timer set; Due is when, on the clock),
// "no wake" (the wake timer cancelled).
struct PowerRecord {
    Stamp At;
    std::string What;
    Stamp Due;
};

// A surface's backing image, 0x00BBGGRR per pixel.
struct PixelImage {
    int Width = 0, Height = 0;
    std::vector<Color> Pixels;
    Color At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// A drawing operation, in pixels of the surface.
struct DrawRecord {
    std::string Op;  // "cls", "text", "line", "box"
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Color Rgb = 0;
    int32_t Rop2 = 13;
    std::u16string Text;
};

// Fixed font metrics of the headless backend: for a font of S points the em is
// round(S * 4 / 3) pixels; a character that takes one byte in code page 932 is
// half an em wide (rounded up), a two-byte one an em; a line is an em high. A
// glyph paints the cell without its outermost pixel on each side; blanks paint
// nothing.
int EmPixels(const FontSpec& font);

class Session {
  public:
    // Installs the headless backend. The clock starts at 2000-01-01 12:00:00,
    // the screen is 1024 x 768 pixels at 15 twips per pixel, the program
    // folder is the real one, exit requests are accepted and end the program.
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- Clock ---
    void SetClock(CivilDate date, std::u16string_view hhmmss);
    void SetClock(CivilDate date, double secondsSinceMidnight);
    // Sets the time of day, keeping the date.
    void SetTime(std::u16string_view hhmmss);
    // Moves the clock forward (the monotonic clock too).
    void Advance(double seconds);
    ClockReading Clock() const;
    std::u16string ClockText() const;
    double Elapsed() const;  // monotonic seconds since the session started
    void SetHorizon(double seconds);
    // Fake seconds each DoEvents costs (default 0).
    void SetPumpCost(double seconds);
    // The clock set by someone: the time of day (and date) moves by `seconds`,
    // either way, the monotonic clock stays, and the program is told.
    void JumpClock(double seconds);
    // The computer sleeps for `seconds` and resumes: the time of day moves on,
    // the monotonic clock stays (as on Linux), and the program is told of the
    // resume.
    void SleepAndResume(double seconds);

    // --- Environment ---
    void SetScreen(int widthPixels, int heightPixels, double twipsPerPixelX = 15,
                   double twipsPerPixelY = 15);
    // The folder ProgramFolder() answers while the session lasts.
    void SetProgramFolder(std::u16string folder);
    // The folder UserFolder(kind) answers (default: none, so an unwritable
    // program folder keeps the settings).
    void SetUserFolder(UserFolderKind kind, std::u16string folder);
    void SetOtherInstanceRunning(bool running);
    void SetExitAccepted(bool accepted);
    // An accepted exit request ends the program at the next DoEvents or wait,
    // as the session's end would (default true).
    void SetExitEndsProgram(bool ends);
    // The reading ImeResultReading() answers for every control.
    void SetImeReading(std::u16string reading);
    // The file OwnAlarmSoundFile() answers (default: none).
    void SetOwnAlarmSound(std::u16string path);
    // What WindowStatesReported() answers (default: true).
    void SetWindowStatesReported(bool reported);
    // Whether a sound file can be played; default: it exists as a file.
    void SetSoundPlayable(std::function<bool(std::u16string_view)> playable);

    // --- The scripted user ---
    // At the next time the clock shows hhmmss (now counts when equal).
    void At(std::u16string_view hhmmss, Action action);
    // After `seconds` from now.
    void After(double seconds, Action action);
    // Queues the action for the next DoEvents.
    void Post(Action action);
    // Runs the action now, nested in the caller; false when it was refused.
    bool Perform(const Action& action);
    // Answers the next message box with this title (and, if given, text
    // containing `textPart`) with `answer`, after the box stayed open for
    // `afterSeconds` of fake time. Rules are used in the order given; a
    // `repeat` rule answers every such box. A box without a rule gets its
    // default button (OK, or No when the style asks for the second button).
    void OnMessageBox(std::u16string title, int32_t answer, double afterSeconds = 0,
                      bool repeat = false, std::u16string textPart = {});
    // Once a message box with this title has been answered, the action runs at
    // the next DoEvents (a user who reacts to the box). Used once, in order.
    void AfterMessageBox(std::u16string title, Action action);
    // Unmatched boxes throw Stuck instead of taking the default button.
    void SetUnansweredBoxesFail(bool fail);
    // The next file (or folder) dialog returns `path` (empty: cancel). Without
    // a rule a dialog is cancelled.
    void OnFileDialog(std::u16string path);
    void OnFolderDialog(std::u16string path);
    // Scripted actions not yet run.
    size_t PendingActions() const;

    // --- Records ---
    const std::vector<MessageBoxRecord>& MessageBoxes() const;
    const std::vector<SoundRecord>& Sounds() const;
    const std::vector<ExitRecord>& ExitRequests() const;
    const std::vector<FileDialogRecord>& FileDialogs() const;
    const std::vector<WindowRecord>& WindowEvents() const;
    const std::vector<RefusedRecord>& RefusedInputs() const;
    const std::vector<PowerRecord>& PowerRequests() const;
    // The program asks now that the system stay awake.
    bool KeptAwake() const;
    // When the wake timer is due, if it is set.
    std::optional<Stamp> WakeTimerDue() const;
    // The captions and states a form had, in order (the design caption first).
    std::vector<std::u16string> Captions(std::u16string_view form) const;
    std::vector<WinState> WindowStates(std::u16string_view form) const;
    // Where MoveCursor put the pointer, kept on the screen.
    const std::vector<std::pair<int32_t, int32_t>>& CursorPositions() const;
    // The looping sound that plays now (until stopped or replaced); empty if none.
    std::u16string PlayingSound() const;
    bool Ended() const;  // End() was called (or an exit request ended it)

    // --- Surfaces ---
    const PixelImage& Pixels(const Control& surfaceOwner) const;
    const std::vector<DrawRecord>& Drawing(const Control& surfaceOwner) const;
    // The texts drawn since the last clear, in order.
    std::vector<std::u16string> TextsShown(const Control& surfaceOwner) const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::headless
