// Twips and pixels, text selection and the list-box extent.
#include <gtest/gtest.h>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/headless.h"
#include "system_test_support.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

TEST(TwipToPixel, DividesByTheHorizontalTwipsPerPixelRoundingHalvesToEven) {
    platform::headless::Session s;
    // The two twips values differ so that a use of the vertical one shows: 1500 twips would then
    // give 75 instead of 100.
    s.SetScreen(1024, 768, 15, 20);
    struct Case {
        int32_t Twips;
        int16_t Pixels;
    };
    // At 15 twips per pixel 22 is 1.47 and gives 1, 7 is 0.47 and gives 0, 8 is 0.53 and gives 1.
    // The last two rows reach the ends of the int16_t result.
    const Case cases[] = {{1500, 100},
                          {22, 1},
                          {7, 0},
                          {8, 1},
                          {-22, -1},
                          {7, 0},
                          {22, 1},
                          {15 * 32767, 32767},
                          {-15 * 32768, -32768}};
    for (const Case& c : cases) EXPECT_EQ(TwipToPixel(c.Twips), c.Pixels) << c.Twips;
    // 0.5 and 1.5 pixels: to even.
    s.SetScreen(1024, 768, 2, 2);
    EXPECT_EQ(TwipToPixel(1), 0);
    EXPECT_EQ(TwipToPixel(3), 2);
    // 65536 twips at 2 per pixel are 32768 pixels, one more than int16_t holds.
    EXPECT_EQ(text_test::KindOf([] { TwipToPixel(2 * 32768); }), ErrorKind::Overflow);
}

TEST(PixelToTwip, MultipliesByTheHorizontalTwipsPerPixel) {
    platform::headless::Session s;
    s.SetScreen(1024, 768, 15, 20);
    EXPECT_EQ(PixelToTwip(100), 1500);
    EXPECT_EQ(PixelToTwip(-2), -30);
    // The product passes 32767, so the result must be wider than the 16-bit pixel count.
    EXPECT_EQ(PixelToTwip(32767), 491505);
    s.SetScreen(1024, 768, 12.5, 12.5);
    EXPECT_EQ(PixelToTwip(1), 12);  // 12.5 to even
    EXPECT_EQ(PixelToTwip(3), 38);  // 37.5 to even
}

TEST(SelAllText, SelectsTheWholeTextOfATextBox) {
    platform::headless::Session s;
    system_test::TestForm frm;
    SelAllText(frm.Text1);
    EXPECT_EQ(frm.Text1.SelStart(), 0);
    EXPECT_EQ(frm.Text1.SelLength(), 0);
    frm.Text1.SetText(u"山田 太郎");
    // A caret away from the start proves that SelStart is moved back to 0, not just left there.
    frm.Text1.SetSelStart(2);
    SelAllText(frm.Text1);
    EXPECT_EQ(frm.Text1.SelStart(), 0);
    EXPECT_EQ(frm.Text1.SelLength(), 5);
    EXPECT_EQ(text_test::KindOf([&] { SelAllText(frm.Label1); }), ErrorKind::MissingProperty);
}

TEST(SetListBoxScrollBar, LeavesOtherControlsAlone) {
    platform::headless::Session s;
    system_test::TestForm frm;
    frm.Text1.SetText(u"abc");
    EXPECT_NO_THROW(SetListBoxScrollBar(frm.Text1, 300));
    EXPECT_NO_THROW(SetListBoxScrollBar(frm.Combo1, 300));
    EXPECT_EQ(frm.Text1.Text(), u"abc");
}

TEST(EndButtonEnabled, TheUserCanNoLongerCloseTheWindowButCodeCan) {
    platform::headless::Session s;
    system_test::TestForm frm;
    frm.Show();
    EndButtonEnabled(frm);
    EXPECT_FALSE(frm.CloseCommandEnabled());
    // Perform gives false when the simulated user's input is refused, and the form stays loaded.
    EXPECT_FALSE(s.Perform(platform::headless::Action::Close(u"FrmTest")));
    EXPECT_TRUE(frm.Loaded());
    EXPECT_TRUE(frm.Unload());
    EXPECT_FALSE(frm.Loaded());
}

TEST(MouseEnabled, MovesThePointerToTheMiddleOrTheTopRightCorner) {
    platform::headless::Session s;
    // The vertical half is converted with the horizontal twips per pixel too.
    s.SetScreen(1024, 768, 15, 20);
    MouseEnabled(true);
    MouseEnabled(false);
    // Half of the 15360-twip width over 15 is 512. The height is also 15360 twips (768 * 20), so
    // its half over 15 gives 512 as well. 1023 is the last column of a 1024-pixel screen.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{512, 512}, {1023, 0}};
    EXPECT_EQ(s.CursorPositions(), expected);
}

}  // namespace
}  // namespace gentoolcmd
