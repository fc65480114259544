// The screen helpers on the headless backend, with numbers at the edges of
// 16 and 32 bits and surfaces of odd scales: only gentoolcmd::Error (an
// overflow, a control without the property) may come out.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "fuzz_target.h"
#include "gentoolcmd/gentoolcmd.h"
#include "platform/headless.h"
#include "platform/layout.h"
#include "platform/ui.h"

using namespace gentoolcmd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Long texts only slow the drawing down: the helpers count no text lengths.
    fuzz::Input in(data, size, false);
    platform::headless::Session s;
    platform::Form f{
        platform::ParseLayout("form F place=0,0,4800,3600\n"
                              "picture P place=120,120,2000,900\n"
                              "label L place=120,1200,2000,300\n"
                              "textbox T place=120,1600,2000,300\n",
                              "fuzz")};
    platform::PictureBox& p = f.Get<platform::PictureBox>(u"P");
    platform::Label& label = f.Get<platform::Label>(u"L");
    platform::TextBox& text = f.Get<platform::TextBox>(u"T");
    // Sizes a window can have; the scale of the drawing is free.
    p.Move(in.Int16(), in.Int16(), in.Provider().ConsumeIntegralInRange<int>(0, 6000),
           in.Provider().ConsumeIntegralInRange<int>(0, 6000));
    if (in.Flag()) {
        const double scale = in.Pick<double>({1e-9, 0.5, 1, 100, 65536, 4294967296.0, 1e15, -1});
        p.SetScaleWidth(scale);
    }
    platform::Control& target = *in.Pick<platform::Control*>({&p, &p, &f, &label, &text});
    try {
        while (!in.Done()) {
            switch (in.Provider().ConsumeIntegralInRange<int>(0, 10)) {
                case 0: {
                    const int32_t x1 = in.Int32(), y1 = in.Int32(), x2 = in.Int32();
                    DrawLine3D(f, x1, y1, x2, in.Int32());
                    break;
                }
                case 1: {
                    const int32_t mode = in.Int32();
                    PrintMsg3D(target, mode, in.Text());
                    break;
                }
                case 2: {
                    const int32_t max = in.Int32(), value = in.Int32();
                    ProgressBar(target, max, value, in.Text());
                    break;
                }
                case 3:
                    Panel(target, in.Int16());
                    break;
                case 4:
                    f.Move(in.Int32(), in.Int32(),
                           in.Provider().ConsumeIntegralInRange<int>(0, 15000),
                           in.Provider().ConsumeIntegralInRange<int>(0, 15000));
                    CenterForm(f);
                    break;
                case 5:
                    SetWindow(f, in.Int32());
                    break;
                case 6:
                    TwipToPixel(in.Int32());
                    break;
                case 7:
                    PixelToTwip(in.Int16());
                    break;
                case 8:
                    SetListBoxScrollBar(target, in.Int16());
                    break;
                case 9:
                    SelAllText(target);
                    break;
                default:
                    DrawMenuUnderLine(f);
                    break;
            }
        }
    } catch (const Error&) {
        // Refused as the module says it may.
    }
    return 0;
}
