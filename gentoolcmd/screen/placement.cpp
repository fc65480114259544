// Window placement and the engraved lines of a window.
#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "screen/screen_support.h"

namespace gentoolcmd {
namespace {

// A long coordinate plus a twips offset, as the 32-bit arithmetic does it.
int32_t Offset(int32_t value, int32_t offset) {
    const int64_t sum = static_cast<int64_t>(value) + offset;
    if (sum > INT32_MAX || sum < INT32_MIN) detail::Fail(ErrorKind::Overflow, "Overflow");
    return static_cast<int32_t>(sum);
}

// A dark line with its light copy `drop` twips below it.
void Engrave(platform::Form& Frm, double x1, int32_t y1, double x2, int32_t y2, int32_t drop) {
    Frm.SetAutoRedraw(true);
    Frm.DrawLine(x1, y1, x2, y2, platform::sys_color::ButtonShadow);
    Frm.DrawLine(x1, Offset(y1, drop), x2, Offset(y2, drop), platform::sys_color::Highlight3D);
}

}  // namespace

void CenterForm(platform::Form& Frm) {
    detail::ScreenCall([&] {
        Frm.SetTop((platform::ScreenHeight() - Frm.Height()) / 2);
        Frm.SetLeft((platform::ScreenWidth() - Frm.Width()) / 2);
        platform::DoEvents();
    });
}

void SetWindow(platform::Form& Frm, int32_t SetMode) {
    detail::ScreenCall([&] {
        Frm.SetZOrder(SetMode);
        Frm.Show();
    });
}

void DrawLine3D(platform::Form& Frm, int32_t StartX, int32_t StartY, int32_t EndX, int32_t EndY) {
    detail::ScreenCall([&] { Engrave(Frm, StartX, StartY, EndX, EndY, 20); });
}

void DrawMenuUnderLine(platform::Form& Frm) {
    detail::ScreenCall([&] {
        const double width = platform::ScreenWidth();
        Engrave(Frm, 0, 0, width, 0, 10);
    });
}

}  // namespace gentoolcmd
