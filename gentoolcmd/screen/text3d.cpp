// Flat, raised and sunken text centred in a drawing surface.
#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "screen/screen_support.h"

namespace gentoolcmd {

namespace detail {

// Supplies the surface and colour lookups of the screen helpers, and prints centred text with an
// optional light copy one pixel away for depth. A control without a surface ends here as a
// MissingProperty error.
platform::Surface& SurfaceOf(platform::Control& ctl, const char* procedure) {
    platform::Surface* s = ctl.GetSurface();
    if (!s)
        Fail(ErrorKind::MissingProperty,
             (std::string(procedure) + ": the control cannot draw").c_str());
    return *s;
}

// A failed cast throws std::bad_cast, which ScreenCall does not translate, so callers run
// SurfaceOf first.
platform::ColoredControl& ColorsOf(platform::Control& ctl) {
    return dynamic_cast<platform::ColoredControl&>(ctl);
}

}  // namespace detail

void PrintMsg3D(platform::Control& Ctl, int32_t Mode3D, const std::u16string& Msg) {
    detail::ScreenCall([&] {
        platform::Surface& s = detail::SurfaceOf(Ctl, "PrintMsg3D");
        platform::ColoredControl& colors = detail::ColorsOf(Ctl);
        const platform::Color saved = colors.ForeColor();
        s.Cls();
        s.SetAutoRedraw(true);
        // IntDiv rounds, then cuts toward zero: 604.5 spare units become 604, then 302. Text wider
        // than the surface gets a negative start.
        const double x = static_cast<double>(detail::IntDiv(s.ScaleWidth() - s.TextWidth(Msg), 2));
        const double y =
            static_cast<double>(detail::IntDiv(s.ScaleHeight() - s.TextHeight(Msg), 2));
        const double px = platform::TwipsPerPixelX(), py = platform::TwipsPerPixelY();
        auto lightCopyAt = [&](double lx, double ly) {
            s.SetCurrentX(lx);
            s.SetCurrentY(ly);
            colors.SetForeColor(platform::sys_color::Highlight3D);
            s.Print(Msg);
        };
        double cx = x, cy = y;
        // The light copy goes first so the text covers it. Raised text stays centred with light at
        // its upper left; sunken text shifts up-left, leaving light at its lower right.
        if (Mode3D == 1) {
            lightCopyAt(x - px, y - py);
        } else if (Mode3D == 2) {
            lightCopyAt(x, y);
            cx = x - px;
            cy = y - py;
        }
        s.SetCurrentX(cx);
        s.SetCurrentY(cy);
        colors.SetForeColor(saved);
        s.Print(Msg);
    });
}

}  // namespace gentoolcmd
