// Small window, control and mouse utilities, and twips <-> pixels.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace gentoolcmd {

int16_t TwipToPixel(int32_t TwipValue) {
    return detail::RoundToInt16(static_cast<double>(TwipValue) / platform::TwipsPerPixelX());
}

int32_t PixelToTwip(int16_t PixelValue) {
    // The product is taken in single precision.
    const float twips =
        static_cast<float>(platform::TwipsPerPixelX()) * static_cast<float>(PixelValue);
    return detail::RoundToInt32(static_cast<double>(twips));
}

void EndButtonEnabled(platform::Form& Frm) { Frm.DisableCloseCommand(); }

void MouseEnabled(bool Flag) {
    if (Flag) {
        platform::MoveCursor(TwipToPixel(detail::RoundToInt32(platform::ScreenWidth() / 2)),
                             TwipToPixel(detail::RoundToInt32(platform::ScreenHeight() / 2)));
    } else {
        // Just beyond the right edge: the system keeps it in the top-right corner.
        platform::MoveCursor(TwipToPixel(detail::RoundToInt32(platform::ScreenWidth() + 100)), 0);
    }
}

void SetListBoxScrollBar(platform::Control& Lst, int16_t BarSize) {
    // The window system's list boxes are the only controls with a
    // horizontal extent; the layer has none, so every control is left alone.
    (void)Lst;
    (void)BarSize;
}

void SelAllText(platform::Control& Ctl) {
    auto* box = dynamic_cast<platform::TextBox*>(&Ctl);
    if (!box)
        detail::Fail(ErrorKind::MissingProperty, "Object doesn't support this property or method");
    box->SetSelStart(0);
    box->SetSelLength(static_cast<int32_t>(box->Text().size()));
}

}  // namespace gentoolcmd
