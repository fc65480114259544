// Drawing surfaces: scale, text extents and positions, and the pixels of
// lines, boxes, text and the drawing modes.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/layout.h"
#include "platform/ui.h"

namespace platform {
namespace {

constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kNavy = Rgb(0, 0, 128);

class Surfaces : public ::testing::Test {
  protected:
    headless::Session s;
    // 100 x 40 pixels outside, 96 x 36 inside the single border.
    Form f{
        ParseLayout("form F place=0,0,3000,3000\n"
                    "picture P place=0,0,1500,600 backcolor=&H80000005 forecolor=&H8000000D\n"
                    "picture Q place=0,0,1500,600 border=0\n"
                    "label L\n",
                    "surfaces")};
    PictureBox& p = f.Get<PictureBox>(u"P");
};

TEST_F(Surfaces, ScaleAndTextExtents) {
    EXPECT_EQ(p.InnerPixelWidth(), 96);
    EXPECT_EQ(p.ScaleWidth(), 1440);
    EXPECT_EQ(p.ScaleHeight(), 540);
    EXPECT_EQ(f.Get<PictureBox>(u"Q").ScaleWidth(), 1500);
    // 9 points: an em of 12 pixels; one-byte characters half of it.
    EXPECT_EQ(p.TextWidth(u"AB"), 12 * 15);
    EXPECT_EQ(p.TextWidth(u"あｱ"), 18 * 15);
    EXPECT_EQ(p.TextHeight(u""), 12 * 15);
    p.SetScaleWidth(48);  // two pixels a unit across; twips down
    EXPECT_EQ(p.ScaleWidth(), 48);
    EXPECT_EQ(p.ScaleHeight(), 540);
    EXPECT_EQ(p.TextWidth(u"AB"), 6);
    EXPECT_THROW(p.SetScaleWidth(0), UiError);
    EXPECT_THROW(p.SetDrawMode(17), UiError);
    EXPECT_EQ(f.Find(u"L").GetSurface(), nullptr);
}

TEST_F(Surfaces, PrintPaintsGlyphsOnlyAndMovesToTheNextLine) {
    p.Cls();
    p.SetCurrentX(150);
    p.SetCurrentY(30);
    p.Print(u"A B");
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.CurrentY(), 30 + 180);
    const auto& img = s.Pixels(p);
    EXPECT_EQ(img.At(10, 2), kWhite);  // the cell's edge stays
    EXPECT_EQ(img.At(11, 3), kNavy);   // inside the glyph of A at (10, 2)
    EXPECT_EQ(img.At(19, 5), kWhite);  // the blank paints nothing
    EXPECT_EQ(img.At(23, 5), kNavy);   // B
    EXPECT_EQ(s.TextsShown(p), (std::vector<std::u16string>{u"A B"}));
    p.SetBackColor(Rgb(1, 2, 3));  // a new back colour clears
    EXPECT_EQ(s.Pixels(p).At(11, 3), Rgb(1, 2, 3));
    EXPECT_TRUE(s.TextsShown(p).empty());
}

TEST_F(Surfaces, BoxesExcludeTheirFarCornerAndNotXorInvertsWhatIsUnder) {
    p.Cls();
    p.SetScaleWidth(96);  // one unit a pixel across
    p.SetCurrentX(0);
    p.SetCurrentY(0);
    p.Print(u"AAAA");  // glyphs in columns 1..4, 7..10, ...
    p.SetDrawMode(draw_mode::NotXorPen);
    p.DrawBox(0, 0, 8, p.ScaleHeight(), p.ForeColor());
    const auto& img = s.Pixels(p);
    EXPECT_EQ(img.At(2, 5), kWhite);        // text under the bar turns white
    EXPECT_EQ(img.At(0, 5), kNavy);         // back colour under the bar shows the bar
    EXPECT_EQ(img.At(8, 5), kNavy);         // the text beyond the bar keeps its colour
    EXPECT_EQ(img.At(8, 20), kWhite);       // the far corner is not covered
    p.DrawBox(5, 0, 5, 10, p.ForeColor());  // no width: nothing
    EXPECT_EQ(s.Pixels(p).At(5, 5), kNavy);
}

TEST_F(Surfaces, LinesIncludeBothEndsAndClipAtTheEdge) {
    p.Cls();
    p.DrawLine(-150000, 15, 150000, 15, sys_color::ButtonShadow);
    p.DrawLine(30, 0, 30, 45, sys_color::ButtonShadow);
    const auto& img = s.Pixels(p);
    EXPECT_EQ(img.At(0, 1), Rgb(128, 128, 128));
    EXPECT_EQ(img.At(95, 1), Rgb(128, 128, 128));
    EXPECT_EQ(img.At(2, 3), Rgb(128, 128, 128));  // (2,0)..(2,3), both ends
    EXPECT_EQ(img.At(2, 4), kWhite);
    EXPECT_EQ(p.CurrentX(), 30);
    EXPECT_EQ(p.CurrentY(), 45);
}

TEST(Rop2, TheSixteenModesFollowTheirTruthTable) {
    const Color pen = 0x00F0F0, dst = 0x00CCCC;
    EXPECT_EQ(ApplyRop2(1, pen, dst), 0u);
    EXPECT_EQ(ApplyRop2(7, pen, dst), (pen ^ dst) & 0xFFFFFF);
    EXPECT_EQ(ApplyRop2(10, pen, dst), ~(pen ^ dst) & 0xFFFFFF);
    EXPECT_EQ(ApplyRop2(13, pen, dst), pen);
    EXPECT_EQ(ApplyRop2(11, pen, dst), dst);
    EXPECT_EQ(ApplyRop2(16, pen, dst), 0xFFFFFFu);
}

TEST(Colors, SystemColoursResolveThroughTheBackend) {
    EXPECT_EQ(ResolveColor(sys_color::Highlight), kNavy);
    EXPECT_EQ(ResolveColor(sys_color::ButtonFace), Rgb(192, 192, 192));
    EXPECT_EQ(ResolveColor(sys_color::DarkShadow3D), 0u);
    EXPECT_EQ(ResolveColor(0x00123456), 0x123456u);
}

}  // namespace
}  // namespace platform
