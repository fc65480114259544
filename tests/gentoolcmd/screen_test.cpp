// Window placement, engraved lines, 3-D text, the progress bar, the panel
// frame and the exit request, drawn through the headless backend.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/text_test_support.h"
#include "platform/headless.h"
#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/ui.h"

namespace gentoolcmd {
namespace {

using platform::Color;
using platform::Rgb;
using platform::headless::Action;
using platform::headless::DrawRecord;
using text_test::KindOf;

// Runs the drawing and window functions against a headless session and reads back what they left:
// form properties, single pixels, the log of drawing calls, message boxes and exit requests. The
// Screen fixture gives most tests a fresh session and a small form with picture boxes and a label.
// Positions are passed in twips and pixels are read at a fifteenth of them, so the expected pixels
// follow from that division. Several tests also check that a control lacking the needed properties
// is refused with an error.
constexpr Color kWhite = Rgb(255, 255, 255), kNavy = Rgb(0, 0, 128);
constexpr Color kShadow = Rgb(128, 128, 128), kFace = Rgb(192, 192, 192), kBlack = 0;

std::vector<DrawRecord> Texts(const std::vector<DrawRecord>& log) {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : log)
        if (r.Op == "text") out.push_back(r);
    return out;
}

class Screen : public ::testing::Test {
  protected:
    // The session stands first because members are built in this order and destroyed in reverse:
    // it is there before the form and outlives it.
    platform::headless::Session s;  // 1024 x 768 pixels, 15 twips a pixel
    // A borderless form: its client area is its whole place (100 x 100 pixels).
    platform::Form f{platform::ParseLayout(
        "form F place=0,0,1500,1500 border=0\n"
        "picture P place=0,0,1500,600 border=0\n"
        "picture Msg place=0,0,2655,450 backcolor=&H80000005 forecolor=&H8000000D\n"
        "label L\n",
        "screen")};
    // A reference into f, so it has to be declared after the form it is taken from.
    platform::PictureBox& p = f.Get<platform::PictureBox>(u"P");
};

TEST_F(Screen, CenterFormUsesFractionalHalvesAndLetsEventsRun) {
    f.Move(0, 0, 4110, 6255);
    bool ran = false;
    // The posted call runs only if CenterForm lets waiting events through before it returns.
    s.Post(Action::Call([&] { ran = true; }));
    CenterForm(f);
    EXPECT_TRUE(ran);
    // The screen is 15360 x 11520 twips, so the top is (11520 - 6255) / 2 = 2632.5 and the left
    // (15360 - 4110) / 2 = 5625. Whole-number division would lose the half.
    EXPECT_EQ(f.Top(), 2632.5);
    EXPECT_EQ(f.Left(), 5625);
    f.SetHeight(20000);  // taller than the screen: overhangs equally
    CenterForm(f);
    // A negative place is kept and not moved to 0: (11520 - 20000) / 2 = -4240.
    EXPECT_EQ(f.Top(), -4240);
    EXPECT_EQ(f.Left(), 5625);
}

TEST_F(Screen, SetWindowKeepsPlaceAndSizeShowsAndOrders) {
    bool loaded = false;
    f.OnLoad([&] { loaded = true; });
    f.Move(300, 400, 1500, 1500);
    SetWindow(f, -1);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.Topmost());
    EXPECT_EQ(f.Left(), 300);
    EXPECT_EQ(f.Top(), 400);
    SetWindow(f, -2);
    EXPECT_FALSE(f.Topmost());
    EXPECT_EQ(f.Width(), 1500);
}

TEST_F(Screen, DrawLine3DPutsTheLightLineTwentyTwipsLowerInAnyDirection) {
    DrawLine3D(f, 0, 300, 1500, 300);
    DrawLine3D(f, 600, 600, 600, 1200);  // vertical: lower, not beside
    EXPECT_TRUE(f.AutoRedraw());
    const auto& img = s.Pixels(f);
    EXPECT_EQ(img.At(70, 20), kShadow);
    EXPECT_EQ(img.At(70, 21), kWhite);  // 320 twips
    EXPECT_EQ(img.At(70, 22), kFace);
    // Both lines share column 40. The dark one covers rows 40 to 80, and the light one, drawn
    // later from 620 twips, hides all of it but the first pixel.
    EXPECT_EQ(img.At(40, 40), kShadow);
    EXPECT_EQ(img.At(40, 41), kWhite);  // the light line runs to 1220 twips
    EXPECT_EQ(img.At(40, 81), kWhite);
    EXPECT_EQ(img.At(41, 60), kFace);
    // Twenty twips below the largest 32-bit value no longer fits, so the call must fail and not
    // wrap round.
    EXPECT_EQ(KindOf([&] { DrawLine3D(f, 0, INT32_MAX, 10, 0); }), ErrorKind::Overflow);
}

TEST_F(Screen, DrawMenuUnderLineSpansTheClientArea) {
    DrawMenuUnderLine(f);
    const auto& img = s.Pixels(f);
    // Both edges and the middle are read; 99 is the last pixel of the 100 that the client area is
    // wide.
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(img.At(x, 0), kShadow);
        EXPECT_EQ(img.At(x, 1), kWhite);  // 10 twips lower
        EXPECT_EQ(img.At(x, 2), kFace);
    }
    EXPECT_TRUE(f.AutoRedraw());
}

TEST_F(Screen, PrintMsg3DCentresWithIntegerDivisionAndKeepsTheTextColour) {
    s.SetScreen(1024, 768, 1, 1);  // a twip a pixel: positions read directly
    struct Case {
        int width;
        std::u16string msg;
        int x;
    };
    // "A" is 6 pixels wide and 12 high: free widths 101 and -101, height 28.
    const Case cases[] = {{107, u"A", 50}, {7, std::u16string(18, u'A'), -50}};
    for (const Case& c : cases) {
        p.Move(0, 0, c.width, 40);
        p.SetForeColor(Rgb(1, 2, 3));
        PrintMsg3D(p, 0, c.msg);
        const auto texts = Texts(s.Drawing(p));
        // Besides the count this guards the calls of back() below, which need at least one logged
        // text.
        ASSERT_EQ(s.TextsShown(p).size(), 1u);
        // The half is cut toward zero on both sides: 101 gives 50, and -101 gives -50, not -51.
        // The height gives 28 / 2 = 14.
        EXPECT_EQ(texts.back().X1, c.x);
        EXPECT_EQ(texts.back().Y1, 14);
        EXPECT_EQ(texts.back().Rgb, Rgb(1, 2, 3));
    }

    p.Move(0, 0, 107, 40);
    struct Mode {
        int32_t mode;
        std::vector<std::pair<int, Color>> draws;  // x of each text and its colour
    };
    // Modes 1 and 2 draw the text twice, white first, so that the text colour lies on top; they
    // differ in which of the two is one pixel further left. The other modes tried draw it once.
    const Mode modes[] = {{0, {{50, Rgb(1, 2, 3)}}},
                          {1, {{49, kWhite}, {50, Rgb(1, 2, 3)}}},
                          {2, {{50, kWhite}, {49, Rgb(1, 2, 3)}}},
                          {3, {{50, Rgb(1, 2, 3)}}},
                          {-1, {{50, Rgb(1, 2, 3)}}}};
    for (const Mode& m : modes) {
        PrintMsg3D(p, m.mode, u"A");
        std::vector<std::pair<int, Color>> drawn;
        const auto& log = s.Drawing(p);
        // The log still holds the drawing of earlier rounds. Walking back from its end to the last
        // "cls" leaves only the texts of this call, which relies on PrintMsg3D clearing the box
        // before it draws.
        size_t start = log.size();
        while (start > 0 && log[start - 1].Op != "cls") --start;
        for (size_t i = start; i < log.size(); ++i) drawn.push_back({log[i].X1, log[i].Rgb});
        EXPECT_EQ(drawn, m.draws) << "mode " << m.mode;
        EXPECT_EQ(p.ForeColor(), Rgb(1, 2, 3));
        EXPECT_EQ(s.TextsShown(p).size(), m.draws.size());  // the earlier text is gone
    }
    EXPECT_TRUE(p.AutoRedraw());
    EXPECT_EQ(KindOf([&] { PrintMsg3D(f.Find(u"L"), 0, u"x"); }), ErrorKind::MissingProperty);
}

TEST_F(Screen, ProgressBarTextIsThePercentageCutDownOrTheMessage) {
    auto& bar = f.Get<platform::PictureBox>(u"Msg");
    const struct {
        int32_t max, value;
        std::u16string msg, shown;
    } cases[] = {{180, -5, u"", u"0%"},
                 {180, 200, u"", u"100%"},
                 {180, 90, u"", u"50%"},
                 {3, 1, u"", u"33%"},
                 {180, 45, u"まだまだ。", u"まだまだ。"}};
    for (const auto& c : cases) {
        ProgressBar(bar, c.max, c.value, c.msg);
        EXPECT_EQ(s.TextsShown(bar), (std::vector<std::u16string>{c.shown})) << c.value;
        // With the scale as wide as the maximum, a value is also the place where its bar ends: 90
        // of 180 on 173 pixels is 86.5, so the bar fills pixels 0 to 86.
        EXPECT_EQ(bar.ScaleWidth(), c.max);
        EXPECT_EQ(bar.DrawMode(), 10);
    }
    EXPECT_EQ(KindOf([&] { ProgressBar(bar, 0, 0); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([&] { ProgressBar(f.Find(u"L"), 10, 1); }), ErrorKind::MissingProperty);
}

TEST_F(Screen, ProgressBarInvertsTheTextUnderTheBarAndLetsEventsRun) {
    auto& bar = f.Get<platform::PictureBox>(u"Msg");  // 173 x 26 pixels inside
    bool ran = false;
    s.Post(Action::Call([&] { ran = true; }));
    ProgressBar(bar, 180, 90);  // "50%" across the bar's end at pixel 87
    EXPECT_TRUE(ran);
    const auto texts = Texts(s.Drawing(bar));
    ASSERT_EQ(texts.size(), 1u);
    const int x = texts[0].X1, y = texts[0].Y1 + 5;  // a row through the glyphs
    // These two checks make sure that the text straddles the end of the bar. Otherwise the colours
    // read below would not show the inversion on one side and the plain text on the other.
    ASSERT_LT(x + 2, 87);
    ASSERT_GT(x + 13, 87);
    const auto& img = s.Pixels(bar);
    EXPECT_EQ(img.At(x + 2, y), kWhite);  // "5" under the bar
    EXPECT_EQ(img.At(x + 14, y), kNavy);  // "%" beyond it
    EXPECT_EQ(img.At(10, y), kNavy);      // the bar over the white back colour
    EXPECT_EQ(img.At(150, y), kWhite);    // the empty part
    EXPECT_EQ(img.At(86, 0), kNavy);
    EXPECT_EQ(img.At(87, 0), kWhite);
}

TEST_F(Screen, PanelDrawsARaisedFrameOrTheBorder) {
    p.Cls();
    // The box covers about pixels 40 to 50 across and 10 to 20 down, so the pixel at 41, 11 tells
    // whether a later call has wiped the drawing.
    p.DrawBox(600, 150, 750, 300, Rgb(9, 9, 9));  // something drawn before
    Panel(p, 0);
    EXPECT_EQ(p.BorderStyle(), 0);
    // The far lines lie 8 twips inside the size of 1500 x 600: 1492 / 15 = 99.5 and 592 / 15 =
    // 39.5 fall into the last column and row.
    const auto& img = s.Pixels(p);  // W = 1492, H = 592 twips: pixels 99 and 39
    EXPECT_EQ(img.At(50, 0), kWhite);
    EXPECT_EQ(img.At(99, 20), kBlack);
    EXPECT_EQ(img.At(50, 39), kBlack);
    EXPECT_EQ(img.At(0, 20), kWhite);
    EXPECT_EQ(img.At(0, 39), kWhite);  // the left line comes last
    EXPECT_EQ(img.At(41, 11), Rgb(9, 9, 9));

    Panel(p, 2);  // only persistent drawing
    EXPECT_EQ(p.BorderStyle(), 0);
    EXPECT_EQ(s.Pixels(p).At(41, 11), Rgb(9, 9, 9));
    // Mode 1 sets the border and also clears the box, so the pixel goes back to the face colour.
    Panel(p, 1);
    EXPECT_EQ(p.BorderStyle(), 1);
    EXPECT_EQ(s.Pixels(p).At(41, 11), kFace);
    EXPECT_TRUE(p.AutoRedraw());

    Panel(f, 2);
    // The form takes mode 2 but not mode 0, so the error depends on the mode as well as on the
    // object.
    EXPECT_EQ(KindOf([&] { Panel(f, 0); }), ErrorKind::MissingProperty);
}

TEST(ExitWindows, PassesTheModeAndTellsOnlyARefusal) {
    platform::headless::Session s;
    s.SetExitEndsProgram(false);
    ExitWindows(0);
    EXPECT_TRUE(s.MessageBoxes().empty());
    s.SetExitAccepted(false);
    ExitWindows(7);
    // The refused request is logged too. The count also guards the two index accesses that follow.
    ASSERT_EQ(s.ExitRequests().size(), 2u);
    EXPECT_EQ(s.ExitRequests()[0].Flags, 0);
    EXPECT_EQ(s.ExitRequests()[1].Flags, 7);
    ASSERT_EQ(s.MessageBoxes().size(), 1u);
    EXPECT_EQ(s.MessageBoxes()[0].Text, u"ｼｽﾃﾑｴﾗｰが発生しました。");
    EXPECT_EQ(s.MessageBoxes()[0].Title, u"ExitWindows");
    EXPECT_EQ(s.MessageBoxes()[0].Style, 16);
}

}  // namespace
}  // namespace gentoolcmd
