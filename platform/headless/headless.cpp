/*
 * Stands in for the screen, the user, the clock and the system services, so that a windowed
 * program can run from a script. A Session installs its Impl as the current backend, and the
 * program's calls then land there. Time stands still until something advances it, and a wait jumps
 * to its deadline or to the next scripted action, whichever comes first. Due actions pass through
 * the input queue to Execute, which finds the named control and plays the user's part on it. Boxes
 * and dialogs are answered by rules that must be set beforehand, requests are kept in lists for
 * later reading, and drawing goes to images in memory. A program that can get no further is
 * stopped by a Stuck exception describing its state.
 */
#include "platform/headless.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <unordered_map>

#include "internal.h"
#include "platform/codepage.h"
#include "platform/layout.h"

namespace platform::headless {
namespace {

// Fake time counts whole nanoseconds, so that a wait for a time of day ends
// exactly on it, whatever the fractions on the way.
constexpr int64_t kNs = 1000000000;
constexpr int64_t kDayNs = 86400 * kNs;
// Times within a session subtract this again: a new session has 0 s elapsed while MonotonicSeconds
// gives 1000.
constexpr int64_t kMonotonicStart = 1000 * kNs;  // so that no reading is 0

// For readings only. The counters stay in whole nanoseconds, so rounding does not build up from
// step to step.
double Seconds(int64_t ns) { return static_cast<double>(ns) / kNs; }
// Nanoseconds of a reading, rounded up: a wait never ends before its deadline.
int64_t CeilNs(double seconds) {
    // Converting a double that int64_t cannot hold is undefined, so far-off values stop at 9e18
    // either way. A fraction of a nanosecond counts as a whole one: 1.0000000001 s gives
    // 1000000001.
    const double v = std::ceil(seconds * kNs);
    return v > 9e18    ? int64_t{9000000000000000000}
           : v < -9e18 ? -int64_t{9000000000000000000}
                       : static_cast<int64_t>(v);
}
// Nearest nanosecond, without the limits of CeilNs: callers keep the value in range themselves.
// Advance, for one, stops at 1e9 s, which is 1e18 ns and fits.
int64_t RoundNs(double seconds) { return static_cast<int64_t>(std::llround(seconds * kNs)); }
// Pumps allowed in a row without a wait between them; WaitNative starts the count again.
constexpr long kSpinLimit = 1000000;

std::string U8(std::u16string_view s) { return ToUtf8(s); }

using detail::DaysFromCivil;

using detail::CivilFromDays;

std::u16string ClockOf(double seconds) { return detail::ClockText(seconds); }

// Seconds since midnight. The form is strict, two digits in each field: "07:05:09" gives 7 * 3600
// + 5 * 60 + 9 = 25509, while "7:05:09" and "24:00:00" throw std::invalid_argument.
double ParseClock(std::u16string_view hhmmss) {
    auto bad = [&] {
        return std::invalid_argument("a time of day is HH:MM:SS, not " + U8(hhmmss));
    };
    if (hhmmss.size() != 8 || hhmmss[2] != u':' || hhmmss[5] != u':') throw bad();
    int v[3];
    for (int k = 0; k < 3; ++k) {
        // Field k starts at index 3k, that is at 0, 3 and 6, just past the colons.
        const char16_t a = hhmmss[k * 3], b = hhmmss[k * 3 + 1];
        if (a < u'0' || a > u'9' || b < u'0' || b > u'9') throw bad();
        v[k] = (a - u'0') * 10 + (b - u'0');
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) throw bad();
    return v[0] * 3600 + v[1] * 60 + v[2];
}

// Session::WindowStates turns these words back into states, so the two must change together.
std::u16string StateName(WinState s) {
    switch (s) {
        case WinState::Normal:
            return u"normal";
        case WinState::Minimized:
            return u"minimized";
        case WinState::Maximized:
            return u"maximized";
    }
    return u"?";
}

// Bytes of a unit in code page 932, cached: measuring must stay cheap.
int CellUnits(char16_t c) {
    // 0 means not measured yet, which works because a stored width is 1 or 2.
    static std::array<uint8_t, 65536> cache{};
    uint8_t& w = cache[c];
    if (w == 0) {
        // Half of a surrogate pair is no character by itself, so it is not converted. Each half
        // counts 1, which gives a pair the width of one full cell or a pixel more.
        if (c >= 0xD800 && c < 0xE000)
            w = 1;
        else
            w = static_cast<uint8_t>(ToAnsi(std::u16string_view(&c, 1)).size() >= 2 ? 2 : 1);
    }
    return w;
}

// Units that take up their width, if they have one, but leave no mark in the image.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\u3000' || c < 0x20; }

int CellWidth(char16_t c, int em) {
    if (c < 0x20) return 0;
    // Half cells round up: with an em of 13 a one-byte unit is 7 wide and a two-byte unit 13.
    // Control characters take no room at all.
    return CellUnits(c) == 2 ? em : (em + 1) / 2;
}

class RasterPeer;
// Finds the peer of a control by the control's id. The pointers do not own. Peers share ownership
// of the registry, so one that outlives the backend can still take itself out.
struct PeerRegistry {
    std::unordered_map<uint64_t, RasterPeer*> byControl;
};

// A drawing surface in memory. Each drawing call is logged with the coordinates it was given,
// before clipping, so the log also shows what fell outside the image.
class RasterPeer : public SurfacePeer {
  public:
    RasterPeer(std::shared_ptr<PeerRegistry> registry, uint64_t id)
        : registry_(std::move(registry)), id_(id) {
        // A second peer for the same control replaces the first one here, even while the first
        // still exists.
        registry_->byControl[id_] = this;
    }
    ~RasterPeer() override {
        // Removes the entry only if it still points to this peer. Otherwise the end of an old peer
        // would drop the newer one that took over its id.
        auto it = registry_->byControl.find(id_);
        if (it != registry_->byControl.end() && it->second == this) registry_->byControl.erase(it);
    }

    // Keeps the overlapping part at the top left and fills the rest with the back colour: going
    // from 4x3 to 6x2 keeps 4x2 pixels and fills two columns. The sizes must not be negative, as
    // their product sets the length of the vector.
    void Resize(int width, int height, Color back) override {
        // Rows change length with the width, so the pixels move to a new vector. The old size must
        // stay in image_ until the copy is done, since the old pixels are read by it.
        std::vector<Color> pixels(static_cast<size_t>(width) * height, back);
        for (int y = 0; y < std::min(height, image_.Height); ++y)
            for (int x = 0; x < std::min(width, image_.Width); ++x)
                pixels[static_cast<size_t>(y) * width + x] = image_.At(x, y);
        image_.Width = width;
        image_.Height = height;
        image_.Pixels = std::move(pixels);
    }
    void Clear(Color rgb) override {
        std::fill(image_.Pixels.begin(), image_.Pixels.end(), rgb);
        // The log is a history and survives a clear, while texts_ holds only what was drawn since
        // the last one.
        log_.push_back({"cls", 0, 0, image_.Width, image_.Height, rgb, 13, {}});
        texts_.clear();
    }
    void Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) override {
        log_.push_back({"line", x1, y1, x2, y2, rgb, rop2, {}});
        if (y1 == y2 || x1 == x2) {  // the usual case, clipped directly
            // Sorting the ends and cutting them to the image avoids a walk over far-off pixels.
            // Both ends belong to the line: from x = -5 to 2 at y = 3, columns 0, 1 and 2 are
            // drawn. A line wholly outside leaves an empty range, and equal ends give one pixel.
            const int64_t l = std::max<int64_t>(std::min(x1, x2), 0);
            const int64_t r = std::min<int64_t>(std::max(x1, x2), image_.Width - 1);
            const int64_t t = std::max<int64_t>(std::min(y1, y2), 0);
            const int64_t b = std::min<int64_t>(std::max(y1, y2), image_.Height - 1);
            for (int64_t y = t; y <= b; ++y)
                for (int64_t x = l; x <= r; ++x) Put(x, y, rgb, rop2);
            return;
        }
        // Bresenham, both ends included, each pixel once; far-off ends are
        // first brought near the image along the line.
        double ax = x1, ay = y1, bx = x2, by = y2;
        // Without this, a line with ends millions of pixels away would be walked pixel by pixel
        // only for Put to drop nearly all of it. Drawing each pixel once matters for modes that
        // combine with what is there, where a second pass could undo the first.
        if (!ClipToNear(ax, ay, bx, by)) return;
        ForEachLinePixel(std::llround(ax), std::llround(ay), std::llround(bx), std::llround(by),
                         [&](int64_t x, int64_t y) { Put(x, y, rgb, rop2); });
    }
    // Unlike Line, this leaves out the right and bottom edges: (0, 0, 2, 2) covers four pixels.
    // Corners are not sorted, so a rectangle given the wrong way round is logged but paints
    // nothing.
    void FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) override {
        log_.push_back({"box", left, top, right, bottom, rgb, rop2, {}});
        const int l = std::max(left, 0), t = std::max(top, 0);
        const int r = std::min(right, image_.Width), b = std::min(bottom, image_.Height);
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Put(x, y, rgb, rop2);
    }
    // Draws no letter shapes: each unit that is not blank becomes a solid block, one pixel smaller
    // than its cell on every side. With an em of 16, a two-byte unit gives 14x14 pixels and a
    // one-byte unit 6x14. An em of 2 or less leaves no block, but the text is still logged.
    void Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) override {
        const int em = EmPixels(font);
        int w = 0, h = 0;
        MeasureText(text, font, w, h);
        log_.push_back({"text", x, y, x + w, y + h, rgb, 13, std::u16string(text)});
        texts_.emplace_back(text);
        int64_t cx = x;
        for (char16_t c : text) {
            const int cw = CellWidth(c, em);
            if (!IsBlank(c))
                for (int64_t gy = int64_t{y} + 1; gy < int64_t{y} + em - 1; ++gy)
                    for (int64_t gx = cx + 1; gx < cx + cw - 1; ++gx) Put(gx, gy, rgb, 13);
            cx += cw;
        }
    }
    // Treats the text as a single line: a line break is a control character, so it adds neither
    // width nor height. An empty text has width 0 and the full height.
    void MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                     int& height) override {
        const int em = EmPixels(font);
        int64_t w = 0;
        for (char16_t c : text) w += CellWidth(c, em);
        // The sum is kept in 64 bits and capped at 536870912, so even a huge text gives a width
        // that fits an int.
        width = static_cast<int>(std::min<int64_t>(w, 1 << 29));
        height = em;
    }

    const PixelImage& Image() const { return image_; }
    const std::vector<DrawRecord>& Log() const { return log_; }
    const std::vector<std::u16string>& Texts() const { return texts_; }

  private:
    // Liang-Barsky against the image grown by a margin; false when the
    // segment misses it.
    bool ClipToNear(double& x1, double& y1, double& x2, double& y2) const {
        // Two pixels of margin on each side, so that rounding the new ends happens outside the
        // visible part. For a width of 10, whose last column is 9, x may run from -2 to 11.
        const double lo_x = -2, lo_y = -2, hi_x = image_.Width + 1.0, hi_y = image_.Height + 1.0;
        double t0 = 0, t1 = 1;
        const double dx = x2 - x1, dy = y2 - y1;
        // One entry per border: left, right, top, bottom. The point at t, from 0 at the start to 1
        // at the end, is inside border k when t * p[k] <= q[k].
        const double p[] = {-dx, dx, -dy, dy};
        const double q[] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
        for (int k = 0; k < 4; ++k) {
            // The segment runs parallel to this border, so there is no crossing to divide for: it
            // lies on the inner side throughout or misses the area.
            if (p[k] == 0) {
                if (q[k] < 0) return false;
                continue;
            }
            const double t = q[k] / p[k];
            // A negative p means the segment enters across this border, so the visible part starts
            // no earlier than t. A positive p means it leaves there. Once the start lies past the
            // end, nothing is left.
            if (p[k] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1) return false;
        }
        // Both new ends are worked out from the old start, so x1 and y1 are overwritten last. On a
        // 10x10 image, (-12, 0) to (28, 20) gives t0 = 0.25 and t1 = 0.55, hence (-2, 5) to (10,
        // 11).
        const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
        x2 = x1 + t1 * dx;
        y2 = y1 + t1 * dy;
        x1 = ax;
        y1 = ay;
        return true;
    }

    // The bounds check for lines and text blocks, which may pass coordinates outside the image;
    // such pixels are dropped.
    void Put(int64_t x, int64_t y, Color rgb, int32_t rop2) {
        if (x < 0 || y < 0 || x >= image_.Width || y >= image_.Height) return;
        Color& px = image_.Pixels[static_cast<size_t>(y) * image_.Width + x];
        // Mode 13 replaces the pixel; other modes combine the colour with the one already there.
        px = rop2 == 13 ? rgb : ApplyRop2(rop2, rgb, px);
    }

    std::shared_ptr<PeerRegistry> registry_;
    uint64_t id_;
    PixelImage image_;
    std::vector<DrawRecord> log_;
    std::vector<std::u16string> texts_;
};

// A scripted answer to a message box. The title must match exactly, and an empty TextPart accepts
// any text. Without Repeat the rule is used up by its first box.
struct BoxRule {
    std::u16string Title, TextPart;
    int32_t Answer;
    double After;
    bool Repeat;
};

struct Scheduled {
    int64_t Due;  // monotonic nanoseconds
    // Rises with each action scheduled, so that actions due at the same moment run in the order
    // they were added.
    uint64_t Seq;
    Action What;
};

// The answers a box offers, chosen by the low four bits of its style. Their order matters, because
// MessageBox picks the default button by its index in this list. An unknown set counts as OK
// alone.
std::vector<int32_t> Offered(int32_t style) {
    switch (style & 0xF) {
        case 1:
            return {vb::OK, vb::Cancel};
        case 2:
            return {3, 4, 5};
        case 3:
            return {vb::Yes, vb::No, vb::Cancel};
        case 4:
            return {vb::Yes, vb::No};
        case 5:
            return {4, vb::Cancel};
        default:
            return {vb::OK};
    }
}

}  // namespace

// Rounded to the nearest pixel: size 9 gives 12 and size 10 gives 13. At least 1, so a tiny font
// still has cells with a width.
int EmPixels(const FontSpec& font) {
    return std::max(1, static_cast<int>(std::lround(font.Size * 4.0 / 3.0)));
}

// ---------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------

class Session::Impl : public Backend {
  public:
    // Starts at noon on a fixed date, so that a run does not depend on the day it is made.
    Impl() {
        day_ = DaysFromCivil({2000, 1, 1});
        nsOfDay_ = 12 * 3600 * kNs;
        // Until SetSoundPlayable replaces this, a sound is playable when its name is that of an
        // existing file. With the error code, a failed lookup counts as no instead of throwing.
        playable_ = [](std::u16string_view name) {
            std::error_code ec;
            return std::filesystem::is_regular_file(std::filesystem::path(std::u16string(name)),
                                                    ec);
        };
    }

    // --- Clock ---
    ClockReading ReadClock() override {
        ClockReading r;
        r.Date = CivilFromDays(day_);
        r.Seconds = Seconds(nsOfDay_);
        return r;
    }
    double MonotonicSeconds() override { return Seconds(mono_); }
    CivilDate Today() override { return ReadClock().Date; }

    Stamp Now() {
        const ClockReading r = ReadClock();
        return {r.Date, r.Seconds, Seconds(mono_ - kMonotonicStart), ClockOf(r.Seconds)};
    }
    void Advance(double seconds) {
        // Zero, negative and NaN steps do nothing. The cap keeps the conversion to nanoseconds
        // within 64 bits.
        if (seconds > 0) AdvanceNs(RoundNs(std::min(seconds, 1e9)));
    }
    // Moves both clocks together and carries full days into the date: 23:59:59.5 plus one second
    // gives the next day at 0.5 s. It only moves time; actions that fall due are queued by
    // PostDue, at the next pump or wait.
    void AdvanceNs(int64_t ns) {
        if (ns <= 0) return;
        mono_ += ns;
        nsOfDay_ += ns;
        day_ += nsOfDay_ / kDayNs;
        nsOfDay_ %= kDayNs;
    }

    // --- Pump ---
    void PumpNative() override {
        // With no pump cost, time stands still in a loop that only pumps, so a loop watching the
        // clock would never finish. The count turns that into an error.
        if (++spin_ > kSpinLimit)
            throw Stuck(Describe("a loop pumped events a million times without waiting"));
        // Lets a loop that polls the clock see time pass without a wait.
        Advance(pumpCost_);
        EndIfAsked();
        PostDue();
    }

    // Works out where time goes next and jumps there. Input means that something is queued,
    // Deadline that the time asked for has come, and Idle that there is neither a deadline nor an
    // action to wait for.
    WaitResult WaitNative(std::optional<double> deadline) override {
        spin_ = 0;
        EndIfAsked();
        PostDue();
        // Input that is already waiting, or was queued just now, ends the wait without any time
        // passing.
        if (InputPending()) return WaitResult::Input;
        const Scheduled* next = NextDue();
        const int64_t deadlineNs = deadline ? CeilNs(*deadline) : 0;
        int64_t target;
        WaitResult result;
        // The deadline wins only when strictly earlier; on a tie the action is delivered and the
        // result is Input. With a deadline at 1005 s and an action due at 1003 s, time moves to
        // 1003 and the wait ends there.
        if (deadline && (!next || deadlineNs < next->Due)) {
            target = deadlineNs;
            result = WaitResult::Deadline;
        } else if (next) {
            target = next->Due;
            result = WaitResult::Input;
        } else {
            return WaitResult::Idle;
        }
        // Thrown before time moves, so the message shows the clock at which the program got stuck.
        // The horizon counts from the start of the session.
        if (Seconds(target - kMonotonicStart) > horizon_)
            throw Stuck(
                Describe("the program waits past the horizon with nothing scripted "
                         "before it"));
        // A deadline already past gives a step of zero or less, which AdvanceNs ignores: time does
        // not run backwards.
        AdvanceNs(target - mono_);
        // Queues what fell due through the jump, so that a result of Input has something behind
        // it.
        PostDue();
        return result;
    }

    void WaitingForever(const std::string& what) override {
        throw Stuck(Describe("a wait for input that nothing scripted will give (" + what + ")"));
    }

    // ExitWindows only leaves a request, so that its caller gets an answer first; the program ends
    // here, at the next pump or wait. The flag is cleared before End, so that pumping during the
    // end does not start it again.
    void EndIfAsked() {
        if (!endAsked_) return;
        endAsked_ = false;
        ended_ = true;
        End();
    }

    // Earliest action, or null when none is left. The pointer leads into script_ and is good only
    // until the script changes.
    const Scheduled* NextDue() const {
        const Scheduled* best = nullptr;
        for (const Scheduled& s : script_)
            if (!best || s.Due < best->Due || (s.Due == best->Due && s.Seq < best->Seq)) best = &s;
        return best;
    }

    void PostDue() {
        for (;;) {
            const Scheduled* next = NextDue();
            if (!next || next->Due > mono_) return;
            // Copied before the erase, which destroys the element that next points to.
            Action a = next->What;
            script_.erase(script_.begin() + (next - script_.data()));
            // Queued instead of run on the spot, so that a scripted action arrives like other
            // input and not in the middle of a pump.
            PostInput([this, a] { Execute(a); });
        }
    }

    void Schedule(int64_t due, Action a) { script_.push_back({due, ++seq_, std::move(a)}); }

    // Returns whether the action was taken. Targets are looked up now, not when the action was
    // scheduled, so a script may name a window that is yet to be created. An unknown name or the
    // wrong kind of control goes to refused_ and gives false.
    bool Execute(const Action& a) {
        if (a.What == Action::Kind::Call) {
            // After the program has ended the function is skipped, yet the action still counts as
            // done.
            if (a.Fn && !ProgramEnded()) a.Fn();
            return true;
        }
        Control* c = FindControl(a.Target);
        if (!c) {
            refused_.push_back({Now(), a.Target, u"no such window or control"});
            return false;
        }
        auto* bar = dynamic_cast<VScrollBar*>(c);
        auto* form = dynamic_cast<Form*>(c);
        // Records the refusal and returns false, so that it can stand in the second branch of the
        // conditions below.
        auto wrong = [&](const char16_t* kind) {
            refused_.push_back({Now(), a.Target, std::u16string(u"not a ") + kind});
            return false;
        };
        switch (a.What) {
            case Action::Kind::Click:
                return UserInput::Click(*c);
            case Action::Kind::ScrollLine:
                return bar ? UserInput::ScrollLine(*bar, a.Number) : wrong(u"scroll bar");
            case Action::Kind::ScrollPage:
                return bar ? UserInput::ScrollPage(*bar, a.Number) : wrong(u"scroll bar");
            case Action::Kind::ScrollTo:
                return bar ? UserInput::ScrollTo(*bar, a.Number) : wrong(u"scroll bar");
            case Action::Kind::SelectItem: {
                auto* combo = dynamic_cast<ComboBox*>(c);
                return combo ? UserInput::SelectItem(*combo, a.Number) : wrong(u"list");
            }
            case Action::Kind::TypeText: {
                auto* box = dynamic_cast<TextBox*>(c);
                return box ? UserInput::TypeText(*box, a.Text) : wrong(u"text box");
            }
            case Action::Kind::Restore:
                return form ? UserInput::SetWindowState(*form, WinState::Normal) : wrong(u"window");
            case Action::Kind::Minimize:
                return form ? UserInput::SetWindowState(*form, WinState::Minimized)
                            : wrong(u"window");
            case Action::Kind::Close:
                return form ? UserInput::Close(*form) : wrong(u"window");
            // Handled at the top, before the search for a target, which a call does not have.
            case Action::Kind::Call:
                break;
        }
        return false;
    }

    // Gathers the state for a Stuck message: the clock, the loaded windows, the number of actions
    // left and the last box. The box is therefore added to boxes_ before MessageBox throws.
    std::string Describe(const std::string& what) const {
        std::ostringstream out;
        // ReadClock changes nothing; the cast is needed only because the interface does not
        // declare it const.
        const ClockReading r = const_cast<Impl*>(this)->ReadClock();
        out << "headless: " << what << " (clock " << r.Date.Year << "-" << r.Date.Month << "-"
            << r.Date.Day << " " << U8(ClockOf(r.Seconds)) << ", "
            << Seconds(mono_ - kMonotonicStart) << " s into the session";
        for (Form* f : Forms()) {
            if (!f->Loaded()) continue;
            out << "; " << U8(f->Name()) << " \"" << U8(f->Caption()) << "\" "
                << U8(StateName(f->WindowState())) << (f->Visible() ? "" : " hidden")
                << (f == ModalForm() ? " modal" : "");
        }
        out << "; " << script_.size() << " scripted action(s) left";
        if (!boxes_.empty())
            out << "; last message box \"" << U8(boxes_.back().Title)
                << "\": " << U8(boxes_.back().Text);
        out << ")";
        return out.str();
    }

    // --- Windows ---
    void Record(const Form& f, std::string what, std::u16string value) {
        windows_.push_back({Now(), f.Name(), std::move(what), std::move(value)});
    }
    // Records the first caption and state along with the creation, so that Captions and
    // WindowStates begin with the initial values instead of the first change.
    void FormCreated(Form& f) override {
        Record(f, "created", {});
        Record(f, "caption", f.Caption());
        Record(f, "state", StateName(f.WindowState()));
    }
    void FormDestroyed(Form& f) override { Record(f, "destroyed", {}); }
    void FormLoadChanged(Form& f) override { Record(f, f.Loaded() ? "loaded" : "unloaded", {}); }
    void ControlChanged(Control& c, Property p) override {
        // Only windows are recorded; changes to other controls end here.
        auto* f = dynamic_cast<Form*>(&c);
        if (!f) return;
        switch (p) {
            case Property::Caption:
                Record(*f, "caption", f->Caption());
                break;
            case Property::WindowState:
                Record(*f, "state", StateName(f->WindowState()));
                break;
            case Property::Visible:
                Record(*f, f->Visible() ? "shown" : "hidden", {});
                break;
            case Property::ZOrder:
                Record(*f, "topmost", f->Topmost() ? u"true" : u"false");
                break;
            case Property::Place: {
                std::ostringstream s;
                s << f->Left() << "," << f->Top() << "," << f->Width() << "," << f->Height();
                std::u16string v;
                // The text holds only ASCII digits, signs and commas, so widening each char gives
                // valid UTF-16.
                for (char ch : s.str()) v += static_cast<char16_t>(ch);
                Record(*f, "place", v);
                break;
            }
            default:
                break;
        }
    }
    void InputRefused(Control& c, std::u16string_view reason) override {
        std::u16string target = c.Parent().Name();
        // A window is its own parent here and keeps its bare name; another control is written as
        // window, dot, control.
        if (&c != &c.Parent()) target += u"." + c.FullName();
        refused_.push_back({Now(), target, std::u16string(reason)});
    }
    std::unique_ptr<SurfacePeer> CreateSurfacePeer(Control& owner) override {
        return std::make_unique<RasterPeer>(peers_, owner.Id());
    }

    // --- Services ---
    int32_t MessageBox(std::u16string_view text, int32_t style,
                       std::u16string_view title) override {
        // Stamped on opening, before Advance below adds the time the box stayed up.
        MessageBoxRecord r{Now(), std::u16string(text), std::u16string(title), style, 0};
        const std::vector<int32_t> offered = Offered(style);
        auto rule = std::find_if(rules_.begin(), rules_.end(), [&](const BoxRule& b) {
            return b.Title == title &&
                   (b.TextPart.empty() || text.find(b.TextPart) != std::u16string_view::npos);
        });
        double after = 0;
        if (rule != rules_.end()) {
            // Everything needed is read from the rule before it may be erased, since the iterator
            // is no longer valid after that.
            r.Answer = rule->Answer;
            after = rule->After;
            if (!rule->Repeat) rules_.erase(rule);
            if (std::find(offered.begin(), offered.end(), r.Answer) == offered.end()) {
                boxes_.push_back(r);
                throw Stuck(Describe("a scripted answer that the box does not offer"));
            }
        } else {
            if (failUnanswered_) {
                boxes_.push_back(r);
                throw Stuck(Describe("a message box without a scripted answer"));
            }
            // Two bits of the style, shifted down by 8, give the index of the default button,
            // limited to the buttons there are. Style 0x104 offers Yes and No with index 1, so the
            // answer is No; with OK alone any index gives OK.
            const size_t def = std::min<size_t>((style >> 8) & 3, offered.size() - 1);
            r.Answer = offered[def];
        }
        boxes_.push_back(r);
        Advance(after);  // the box held the program that long
        auto follow = std::find_if(afterBox_.begin(), afterBox_.end(),
                                   [&](const auto& entry) { return entry.first == title; });
        if (follow != afterBox_.end()) {
            // Queued, so it runs after the box has returned its answer to the program. The closure
            // takes its own copy because the entry is erased next; each entry serves one box.
            PostInput([this, a = follow->second] { Execute(a); });
            afterBox_.erase(follow);
        }
        return r.Answer;
    }

    bool PlaySound(std::u16string_view name, uint32_t flags) override {
        SoundRecord r{Now(), std::u16string(name), flags, false, {}};
        // An empty name stops the sound and always succeeds.
        if (name.empty()) {
            playing_.clear();
            r.Outcome = u"stop";
            r.Result = true;
        } else if (playable_(name)) {
            // Only a sound that is both asynchronous and looping counts as still playing
            // afterwards. Any other one ends the loop before it and leaves playing_ empty.
            const bool loops = (flags & snd::Async) && (flags & snd::Loop);
            playing_ = loops ? std::u16string(name) : std::u16string();
            r.Outcome = u"play";
            r.Result = true;
        } else {
            playing_.clear();
            // A sound that cannot be played falls back to the default sound and succeeds, unless
            // the caller ruled that out; then it is silent and fails.
            r.Result = !(flags & snd::NoDefault);
            r.Outcome = r.Result ? u"default" : u"silent";
        }
        sounds_.push_back(r);
        return r.Result;
    }

    // --- Power ---
    void KeepAwake(bool on) override {
        awake_ = on;
        power_.push_back({Now(), on ? "awake" : "idle", {}});
    }
    // Only notes when the timer is due; no value cancels it, and a negative time counts as now.
    void SetWakeTimer(std::optional<double> secondsFromNow) override {
        wakeDue_.reset();
        if (secondsFromNow) {
            const int64_t ns = RoundNs(std::max(0.0, *secondsFromNow));
            const int64_t at = nsOfDay_ + ns;
            // The time may pass midnight: at 23:00 with 7200 s to go, at is 25 hours, which gives
            // the next day at 01:00.
            const ClockReading r{CivilFromDays(day_ + at / kDayNs), Seconds(at % kDayNs)};
            wakeDue_ =
                Stamp{r.Date, r.Seconds, Seconds(mono_ - kMonotonicStart + ns), ClockOf(r.Seconds)};
        }
        power_.push_back({Now(), wakeDue_ ? "wake" : "no wake", wakeDue_.value_or(Stamp{})});
    }
    // Moves the time of day (and date) alone.
    void ShiftClock(double seconds) {
        const int64_t total = day_ * kDayNs + nsOfDay_ + RoundNs(seconds);
        // Division in C++ rounds towards zero, but a moment before day 0 belongs to the day
        // before, hence the correction. One second before the start of day 0 gives day -1 and
        // 23:59:59, which keeps nsOfDay_ from going negative.
        day_ = total >= 0 ? total / kDayNs : (total - kDayNs + 1) / kDayNs;
        nsOfDay_ = total - day_ * kDayNs;
    }

    int32_t ExitWindows(int32_t flags) override {
        exits_.push_back({Now(), flags, exitAccepted_});
        // The program ends only if exits are both accepted and set to end it; a test can have the
        // call succeed while the program runs on.
        if (exitAccepted_ && exitEnds_) endAsked_ = true;
        return exitAccepted_ ? 1 : 0;
    }

    std::u16string FileDialog(const FileDialogRequest& request) override {
        FileDialogRequest shown = request;
        // The record may outlive the window, so it keeps the owner's name, taken in Dialog, and
        // not the pointer.
        shown.Owner = nullptr;
        return Dialog(false, request.Owner, std::move(shown), fileRules_);
    }

    std::u16string FolderDialog(const Form* owner, std::u16string_view title) override {
        FileDialogRequest shown;
        shown.Title = title;
        return Dialog(true, owner, std::move(shown), folderRules_);
    }

    // Records a dialog and answers it with the next rule (none: cancelled).
    std::u16string Dialog(bool folder, const Form* owner, FileDialogRequest shown,
                          std::vector<std::u16string>& rules) {
        FileDialogRecord r{Now(), folder, std::move(shown), owner ? owner->Name() : u"", {}};
        if (!rules.empty()) {
            // Rules are used in the order given, one per dialog.
            r.Result = rules.front();
            rules.erase(rules.begin());
        }
        dialogs_.push_back(r);
        return r.Result;
    }

    bool AcquireSingleInstance(std::u16string_view) override { return !otherInstance_; }
    void MoveCursor(int32_t x, int32_t y) override {
        // The inner limit of 0 keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow, when the screen has no size.
        cursor_.emplace_back(std::clamp(x, 0, std::max(screen_.WidthPixels - 1, 0)),
                             std::clamp(y, 0, std::max(screen_.HeightPixels - 1, 0)));
    }
    std::u16string ImeResultReading(const Control&) override { return imeReading_; }
    std::u16string OwnAlarmSoundFile() override { return ownAlarm_; }
    bool WindowStatesReported() override { return statesReported_; }
    ScreenInfo Screen() override { return screen_; }
    std::u16string ProgramFolder() override {
        return programFolder_ ? *programFolder_ : Backend::ProgramFolder();
    }
    // None unless a test names one: a test never writes the real user's.
    std::u16string UserFolder(UserFolderKind kind) override {
        return kind == UserFolderKind::Settings ? userSettings_ : userData_;
    }

    const RasterPeer& PeerOf(const Control& c) {
        Surface* s = const_cast<Control&>(c).GetSurface();
        // A control that cannot be drawn on is reported by name; one without a registered peer
        // makes at() throw std::out_of_range instead.
        if (!s) throw std::invalid_argument(U8(c.FullName()) + " has no drawing surface");
        s->BackingImage();
        return *peers_->byControl.at(c.Id());
    }

    // State.
    // The local date (days since 1970-01-01) and time of day, apart so that
    // the time keeps its fractions exact.
    int64_t day_ = 0;
    // Always from 0 up to, but not including, kDayNs.
    int64_t nsOfDay_ = 0;
    // Only ever grows, and setting or shifting the clock leaves it alone. Due times are kept on
    // this scale, so they are unaffected by such changes.
    int64_t mono_ = kMonotonicStart;
    double horizon_ = 3 * 86400;
    double pumpCost_ = 0;
    long spin_ = 0;
    ScreenInfo screen_;
    std::optional<std::u16string> programFolder_;
    bool otherInstance_ = false;
    bool exitAccepted_ = true, exitEnds_ = true, endAsked_ = false, ended_ = false;
    bool failUnanswered_ = false;
    std::function<bool(std::u16string_view)> playable_;
    // In the order added, not by due time; NextDue does the choosing.
    std::vector<Scheduled> script_;
    uint64_t seq_ = 0;
    std::vector<BoxRule> rules_;
    std::vector<std::pair<std::u16string, Action>> afterBox_;
    std::vector<std::u16string> fileRules_, folderRules_;
    std::u16string playing_;
    std::u16string imeReading_;
    std::u16string ownAlarm_;
    std::u16string userSettings_, userData_;
    bool statesReported_ = true;
    std::vector<std::pair<int32_t, int32_t>> cursor_;
    std::shared_ptr<PeerRegistry> peers_ = std::make_shared<PeerRegistry>();
    // Not owned; it must outlive the session, which installs it again at the end.
    Backend* previous_ = nullptr;

    std::vector<MessageBoxRecord> boxes_;
    std::vector<SoundRecord> sounds_;
    std::vector<ExitRecord> exits_;
    std::vector<FileDialogRecord> dialogs_;
    std::vector<WindowRecord> windows_;
    std::vector<RefusedRecord> refused_;
    std::vector<PowerRecord> power_;
    bool awake_ = false;
    std::optional<Stamp> wakeDue_;
};

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

Action Action::Click(std::u16string target) { return {Kind::Click, std::move(target), 0, {}, {}}; }
Action Action::ScrollLine(std::u16string target, int direction) {
    return {Kind::ScrollLine, std::move(target), direction, {}, {}};
}
Action Action::ScrollPage(std::u16string target, int direction) {
    return {Kind::ScrollPage, std::move(target), direction, {}, {}};
}
Action Action::ScrollTo(std::u16string target, int32_t value) {
    return {Kind::ScrollTo, std::move(target), value, {}, {}};
}
Action Action::SelectItem(std::u16string target, int32_t index) {
    return {Kind::SelectItem, std::move(target), index, {}, {}};
}
Action Action::TypeText(std::u16string target, std::u16string text) {
    return {Kind::TypeText, std::move(target), 0, std::move(text), {}};
}
Action Action::Restore(std::u16string form) { return {Kind::Restore, std::move(form), 0, {}, {}}; }
Action Action::Minimize(std::u16string form) {
    return {Kind::Minimize, std::move(form), 0, {}, {}};
}
Action Action::Close(std::u16string form) { return {Kind::Close, std::move(form), 0, {}, {}}; }
Action Action::Call(std::function<void()> fn) { return {Kind::Call, {}, 0, {}, std::move(fn)}; }

// ---------------------------------------------------------------------------
// Session
// ---------------------------------------------------------------------------

Session::Session() : impl_(std::make_unique<Impl>()) {
    // Read before the new backend is installed, or the session would later restore itself.
    impl_->previous_ = CurrentBackend();
    InstallBackend(impl_.get());
}

// Sessions may be nested but must end in reverse order, because each puts back the backend it
// found.
Session::~Session() { InstallBackend(impl_->previous_); }

void Session::SetClock(CivilDate date, std::u16string_view hhmmss) {
    SetClock(date, ParseClock(hhmmss));
}
void Session::SetClock(CivilDate date, double secondsSinceMidnight) {
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Day > 31 ||
        !(secondsSinceMidnight >= 0 && secondsSinceMidnight < 86400))
        throw std::invalid_argument("not a date and time of day");
    impl_->day_ = DaysFromCivil(date);
    // Rounding can reach the full day: 86399.9999999999 s becomes 86400 s in nanoseconds. The
    // limit keeps it in the day, at its last nanosecond.
    impl_->nsOfDay_ = std::min(RoundNs(secondsSinceMidnight), kDayNs - 1);
}
void Session::SetTime(std::u16string_view hhmmss) { SetClock(Clock().Date, hhmmss); }
void Session::Advance(double seconds) { impl_->Advance(seconds); }
ClockReading Session::Clock() const { return impl_->ReadClock(); }
std::u16string Session::ClockText() const { return ClockOf(impl_->ReadClock().Seconds); }
double Session::Elapsed() const { return Seconds(impl_->mono_ - kMonotonicStart); }
void Session::SetHorizon(double seconds) { impl_->horizon_ = seconds; }
void Session::SetPumpCost(double seconds) { impl_->pumpCost_ = seconds; }
// Shifts first and notifies second, so that whoever reacts reads the new time. Elapsed time does
// not change.
void Session::JumpClock(double seconds) {
    impl_->ShiftClock(seconds);
    NotifyClockChanged();
}
// The sleep passes on the clock alone, so scripted actions come no nearer by it. A negative length
// counts as none.
void Session::SleepAndResume(double seconds) {
    impl_->ShiftClock(std::max(0.0, seconds));
    NotifyResumed();
}

void Session::SetScreen(int widthPixels, int heightPixels, double twipsPerPixelX,
                        double twipsPerPixelY) {
    impl_->screen_ = {widthPixels, heightPixels, twipsPerPixelX, twipsPerPixelY};
}
void Session::SetProgramFolder(std::u16string folder) { impl_->programFolder_ = std::move(folder); }
void Session::SetOtherInstanceRunning(bool running) { impl_->otherInstance_ = running; }
void Session::SetExitAccepted(bool accepted) { impl_->exitAccepted_ = accepted; }
void Session::SetExitEndsProgram(bool ends) { impl_->exitEnds_ = ends; }
void Session::SetImeReading(std::u16string reading) { impl_->imeReading_ = std::move(reading); }
void Session::SetOwnAlarmSound(std::u16string path) { impl_->ownAlarm_ = std::move(path); }
void Session::SetUserFolder(UserFolderKind kind, std::u16string folder) {
    (kind == UserFolderKind::Settings ? impl_->userSettings_ : impl_->userData_) =
        std::move(folder);
}
void Session::SetWindowStatesReported(bool reported) { impl_->statesReported_ = reported; }
const std::vector<std::pair<int32_t, int32_t>>& Session::CursorPositions() const {
    return impl_->cursor_;
}
void Session::SetSoundPlayable(std::function<bool(std::u16string_view)> playable) {
    impl_->playable_ = std::move(playable);
}

// Schedules for the next time the clock shows this time of day: at 23:00, "01:00:00" is -22 hours
// away, plus 24 makes 2 hours. The wait is fixed here, so set the clock first; changing it later
// does not move the action.
void Session::At(std::u16string_view hhmmss, Action action) {
    const int64_t target = static_cast<int64_t>(ParseClock(hhmmss)) * kNs;
    const int64_t now = impl_->nsOfDay_;
    int64_t wait = 0;
    // The current second counts as now. At 12:00:00.4, an action for "12:00:00" is due at once and
    // not a day later.
    if (now / kNs != target / kNs) {
        wait = target - now;
        if (wait < 0) wait += kDayNs;
    }
    impl_->Schedule(impl_->mono_ + wait, std::move(action));
}
void Session::After(double seconds, Action action) {
    impl_->Schedule(impl_->mono_ + CeilNs(std::clamp(seconds, 0.0, 1e9)), std::move(action));
}
// Goes straight to the input queue, past the script, so PendingActions does not count it. The
// closure holds a plain pointer, so the session must still exist when the queue runs it.
void Session::Post(Action action) {
    PostInput([impl = impl_.get(), action = std::move(action)] { impl->Execute(action); });
}
// Runs at once, before any queued input, and tells whether the action was taken.
bool Session::Perform(const Action& action) { return impl_->Execute(action); }

// The first matching rule in the order added wins, so one with a textPart must come before a
// general one for the same title, or the general one takes its box.
void Session::OnMessageBox(std::u16string title, int32_t answer, double afterSeconds, bool repeat,
                           std::u16string textPart) {
    impl_->rules_.push_back(
        {std::move(title), std::move(textPart), answer, std::max(afterSeconds, 0.0), repeat});
}
void Session::AfterMessageBox(std::u16string title, Action action) {
    impl_->afterBox_.emplace_back(std::move(title), std::move(action));
}
// When off, as at the start, a box without a rule gets its default button.
void Session::SetUnansweredBoxesFail(bool fail) { impl_->failUnanswered_ = fail; }
void Session::OnFileDialog(std::u16string path) { impl_->fileRules_.push_back(std::move(path)); }
void Session::OnFolderDialog(std::u16string path) {
    impl_->folderRules_.push_back(std::move(path));
}
size_t Session::PendingActions() const { return impl_->script_.size(); }

const std::vector<MessageBoxRecord>& Session::MessageBoxes() const { return impl_->boxes_; }
const std::vector<SoundRecord>& Session::Sounds() const { return impl_->sounds_; }
const std::vector<ExitRecord>& Session::ExitRequests() const { return impl_->exits_; }
const std::vector<FileDialogRecord>& Session::FileDialogs() const { return impl_->dialogs_; }
const std::vector<WindowRecord>& Session::WindowEvents() const { return impl_->windows_; }
const std::vector<RefusedRecord>& Session::RefusedInputs() const { return impl_->refused_; }
const std::vector<PowerRecord>& Session::PowerRequests() const { return impl_->power_; }
bool Session::KeptAwake() const { return impl_->awake_; }
std::optional<Stamp> Session::WakeTimerDue() const { return impl_->wakeDue_; }

std::vector<std::u16string> Session::Captions(std::u16string_view form) const {
    std::vector<std::u16string> out;
    for (const WindowRecord& r : impl_->windows_)
        if (r.Form == form && r.What == "caption") out.push_back(r.Value);
    return out;
}

// Repeats are kept: the list has one entry for each state recorded, starting with the one at
// creation.
std::vector<WinState> Session::WindowStates(std::u16string_view form) const {
    std::vector<WinState> out;
    for (const WindowRecord& r : impl_->windows_) {
        if (r.Form != form || r.What != "state") continue;
        out.push_back(r.Value == u"minimized"   ? WinState::Minimized
                      : r.Value == u"maximized" ? WinState::Maximized
                                                : WinState::Normal);
    }
    return out;
}

std::u16string Session::PlayingSound() const { return impl_->playing_; }
bool Session::Ended() const { return ProgramEnded() || impl_->ended_; }

// The reference leads into the control's peer and is good only while that peer lives; Drawing does
// the same, whereas TextsShown returns a copy.
const PixelImage& Session::Pixels(const Control& surfaceOwner) const {
    return impl_->PeerOf(surfaceOwner).Image();
}
const std::vector<DrawRecord>& Session::Drawing(const Control& surfaceOwner) const {
    return impl_->PeerOf(surfaceOwner).Log();
}
std::vector<std::u16string> Session::TextsShown(const Control& surfaceOwner) const {
    return impl_->PeerOf(surfaceOwner).Texts();
}

}  // namespace platform::headless
