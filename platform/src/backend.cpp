/*
 * Keeps the process's one installed backend and supplies base implementations for its clock, frame
 * sizes, system colours and folders. InstallBackend swaps the pointer, raises a generation number
 * and resets the pump. Code that can work without a backend asks CurrentBackend and tests for
 * null; code that cannot uses RequireBackend, which throws. The rest are helpers without state for
 * pixel rounding, raster operations and colour lookup, of which ResolveColor asks the backend
 * first.
 */
#include "platform/backend.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "internal.h"

namespace platform {

namespace {

// Not owned: replacing a backend does not delete the old one, so whoever installs it must keep it
// alive.
std::atomic<Backend*> g_backend{nullptr};
std::atomic<uint64_t> g_generation{1};

}  // namespace

SurfacePeer::~SurfacePeer() = default;
Backend::~Backend() = default;

namespace detail {
ClockReading SystemClock() {
    using namespace std::chrono;
    // Date and time of day come from this single reading, so they cannot fall on different sides
    // of midnight.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    const std::tm local = LocalTime(t);
    ClockReading r;
    r.Date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    // Seconds since local midnight: 13:05:07.25 gives 46800 + 300 + 7 + 0.25 = 47107.25.
    r.Seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction;
    // 23:59:60 would give 86400 or more; the largest double below that keeps the value within the
    // day.
    if (r.Seconds >= 86400) r.Seconds = std::nextafter(86400.0, 0.0);  // a leap second
    return r;
}

// Counts from an arbitrary start and ignores changes to the system clock, so only differences
// between two readings mean anything.
double SystemMonotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace detail

ClockReading Backend::ReadClock() { return detail::SystemClock(); }
double Backend::MonotonicSeconds() { return detail::SystemMonotonic(); }

// The insets are in pixels; Form::ApplyDesign turns them into twips. Style 2 with a menu bar gives
// 4 left, right and below, and 4 + 18 + 19 = 41 above; style 0 without one gives zeros.
FrameInsets Backend::FrameOf(const Form& form) {
    FrameInsets f;
    int border = 0;
    switch (form.BorderStyle()) {
        case 0:
            border = 0;
            break;
        case 2:
        case 5:
            border = 4;
            break;  // sizable frames
        default:
            border = 3;
            break;
    }
    f.Left = f.Right = f.Bottom = border;
    f.Top = border + (form.BorderStyle() == 0 ? 0 : 18) + (form.HasMenuBar() ? 19 : 0);
    return f;
}

Color Backend::SystemColor(int index) { return ClassicSystemColor(index); }

std::u16string Backend::ProgramFolder() { return detail::SystemProgramFolder(); }
std::u16string Backend::UserFolder(UserFolderKind kind) { return detail::SystemUserFolder(kind); }

CivilDate Backend::Today() { return ReadClock().Date; }

void Backend::WaitingForever(const std::string& what) {
    throw std::runtime_error("waiting for input that cannot come: " + what);
}

void InstallBackend(Backend* backend) {
    // The pointer goes first, so a thread that sees the new generation also finds the new backend.
    g_backend.store(backend);
    g_generation.fetch_add(1);
    detail::ResetPump();
}

Backend* CurrentBackend() { return g_backend.load(); }

Backend& RequireBackend() {
    Backend* b = g_backend.load();
    if (!b) throw std::logic_error("no window-system backend is installed");
    return *b;
}

namespace detail {
// A number unlike the one remembered means InstallBackend has run since, even if it installed the
// same pointer.
uint64_t BackendGeneration() { return g_generation.load(); }

int ToPixel(double v) {
    // NaN would pass both comparisons below, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // Half the int range, so that adding two results, such as a position and a size, still fits an
    // int.
    constexpr double lo = std::numeric_limits<int>::min() / 2;
    constexpr double hi = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(r < lo ? lo : (r > hi ? hi : r));
}
}  // namespace detail

Color ClassicSystemColor(int index) {
    static constexpr Color kColors[] = {
        Rgb(192, 192, 192),  // 0 scroll bar
        Rgb(0, 128, 128),    // 1 desktop
        Rgb(0, 0, 128),      // 2 active caption
        Rgb(128, 128, 128),  // 3 inactive caption
        Rgb(192, 192, 192),  // 4 menu
        Rgb(255, 255, 255),  // 5 window
        Rgb(0, 0, 0),        // 6 window frame
        Rgb(0, 0, 0),        // 7 menu text
        Rgb(0, 0, 0),        // 8 window text
        Rgb(255, 255, 255),  // 9 caption text
        Rgb(192, 192, 192),  // 10 active border
        Rgb(192, 192, 192),  // 11 inactive border
        Rgb(128, 128, 128),  // 12 application workspace
        Rgb(0, 0, 128),      // 13 highlight
        Rgb(255, 255, 255),  // 14 highlight text
        Rgb(192, 192, 192),  // 15 button face
        Rgb(128, 128, 128),  // 16 button shadow
        Rgb(128, 128, 128),  // 17 grey text
        Rgb(0, 0, 0),        // 18 button text
        Rgb(192, 192, 192),  // 19 inactive caption text
        Rgb(255, 255, 255),  // 20 3-D highlight
        Rgb(0, 0, 0),        // 21 3-D dark shadow
        Rgb(223, 223, 223),  // 22 3-D light
        Rgb(0, 0, 0),        // 23 tooltip text
        Rgb(255, 255, 225),  // 24 tooltip background
        Rgb(192, 192, 192),  // 25 (unused)
        Rgb(0, 0, 255),      // 26 hot-tracked item
        Rgb(16, 132, 208),   // 27 active caption gradient
        Rgb(181, 181, 181),  // 28 inactive caption gradient
        Rgb(0, 0, 128),      // 29 menu highlight
        Rgb(192, 192, 192),  // 30 menu bar
    };
    // An index outside the table gives black instead of reading past its end.
    if (index < 0 || index >= static_cast<int>(std::size(kColors))) return 0;
    return kColors[index];
}

Color ApplyRop2(int32_t rop2, Color pen, Color dst) {
    // Bit k of (rop2 - 1) is the result for pen bit p and screen bit d, k = 2p + d.
    const uint32_t table = static_cast<uint32_t>(rop2 - 1) & 0xF;
    // Only the 24 colour bits take part; the mask on the result removes the high bits that ~ sets.
    const uint32_t p = pen & 0xFFFFFF, d = dst & 0xFFFFFF;
    uint32_t out = 0;
    if (table & 1) out |= ~p & ~d;
    if (table & 2) out |= ~p & d;
    if (table & 4) out |= p & ~d;
    if (table & 8) out |= p & d;
    return out & 0xFFFFFF;
}

Color ResolveColor(Color c) {
    if (!IsSystemColor(c)) return c & 0xFFFFFF;
    // A system colour carries its index in the low byte. Without a backend, index 15 gives the
    // classic grey 192, 192, 192.
    const int index = static_cast<int>(c & 0xFF);
    if (Backend* b = CurrentBackend()) return b->SystemColor(index);
    return ClassicSystemColor(index);
}

}  // namespace platform
