// A progress bar with a centred text, and a panel frame.
#include <cmath>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/pump.h"
#include "platform/ui.h"
#include "screen/screen_support.h"

namespace gentoolcmd {

// Draws a progress bar and a panel frame on a control's surface. Both run inside ScreenCall, which
// turns layer errors into module errors, and end with DoEvents so waiting window messages are
// handled during a long job. The bar takes MaxValue as its horizontal scale, so Value is directly
// the x position where the filled part ends.
void ProgressBar(platform::Control& Pic, int32_t MaxValue, int32_t Value,
                 const std::u16string& ShowMsg) {
    detail::ScreenCall([&] {
        platform::Surface& s = detail::SurfaceOf(Pic, "ProgressBar");
        platform::ColoredControl& colors = detail::ColorsOf(Pic);
        if (Value < 0)
            Value = 0;
        else if (Value > MaxValue)
            Value = MaxValue;
        s.Cls();
        s.SetAutoRedraw(true);
        s.SetScaleWidth(MaxValue);  // 0 is refused by the surface
        s.SetMeter(Value, MaxValue);
        std::u16string text = ShowMsg;
        if (text.empty()) {
            // Rounded down, so 100% appears only once Value reaches MaxValue: 199 of 200 gives
            // 99.5 and shows 99%.
            const double percent = std::floor(static_cast<double>(Value) / MaxValue * 100.0);
            text = detail::FromAscii(std::to_string(static_cast<int64_t>(percent))) + u"%";
        }
        s.SetDrawMode(platform::draw_mode::NotXorPen);
        s.SetCurrentX(MaxValue / 2.0 - s.TextWidth(text) / 2);
        s.SetCurrentY((s.ScaleHeight() - s.TextHeight(text)) / 2);
        s.Print(text);
        // Must follow the text: the Not-Xor pen shows its own colour on white and turns text of
        // that same colour white where the bar covers it.
        s.DrawBox(0, 0, Value, s.ScaleHeight(), colors.ForeColor());
        platform::DoEvents();
    });
}

void Panel(platform::Control& Pic, int16_t Style) {
    detail::ScreenCall([&] {
        platform::Surface& s = detail::SurfaceOf(Pic, "Panel");
        s.SetAutoRedraw(true);
        if (Style == 0 || Style == 1) {
            auto* pic = dynamic_cast<platform::PictureBox*>(&Pic);
            if (!pic) detail::Fail(ErrorKind::MissingProperty, "Panel: no settable BorderStyle");
            if (Style == 0) {
                pic->SetBorderStyle(0);
                using platform::sys_color::DarkShadow3D;
                using platform::sys_color::Highlight3D;
                // Measured after the border is gone; the 8 twips keep the right and bottom lines
                // inside the control.
                auto w = [&] { return pic->Width() - 8; };
                auto h = [&] { return pic->Height() - 8; };
                s.DrawLine(0, 0, w(), 0, Highlight3D);
                s.DrawLine(w(), 0, w(), h(), DarkShadow3D);
                s.DrawLine(0, h(), w(), h(), DarkShadow3D);
                s.DrawLine(0, 0, 0, h(), Highlight3D);
            } else {
                s.Cls();
                pic->SetBorderStyle(1);
            }
        }
        platform::DoEvents();
    });
}

}  // namespace gentoolcmd
