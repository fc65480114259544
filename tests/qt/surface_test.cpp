// Pictures on the Qt backend: text drawn from glyph masks, clears and
// presents that only touch what was drawn, and changes put straight on the
// X window.
#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <vector>

#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/qt_seams.h"
#include "platform/ui.h"
#include "qt_test_support.h"

namespace {

using namespace platform;
using qt_test::QtTest;

constexpr const char* kLayout = R"layout(
form     FrmPic caption="絵" place=1500,1500,5400,3300 border=1 minbutton=0 maxbutton=0
picture  PicBig place=120,120,5000,900 border=1 backcolor=&HFFFFFF forecolor=&H0 font="ＭＳ Ｐゴシック",26.25,bold
picture  PicSmall place=120,1200,5000,600 border=0 backcolor=&H80000005 forecolor=&H8000000D font="ＭＳ Ｐゴシック",9
picture  PicSlant place=120,1950,5000,600 border=0 backcolor=&HC0FFFF forecolor=&HFF font="ＭＳ Ｐゴシック",14.25,italic
)layout";

class Pictures : public Form {
  public:
    Pictures() : Form(ParseLayout(kLayout, "pictures")) {}
    PictureBox& PicBig = Get<PictureBox>(u"PicBig");
    PictureBox& PicSmall = Get<PictureBox>(u"PicSmall");
    PictureBox& PicSlant = Get<PictureBox>(u"PicSlant");
};

class SurfaceTest : public QtTest {
  protected:
    QImage Shown(const Control& c) {
        return Native(c)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The picture after a clear and a print at (x, y) pixels, in some colour.
void PrintAt(PictureBox& pic, int x, int y, std::u16string_view text, Color color) {
    pic.SetForeColor(color);
    pic.SetCurrentX(x * TwipsPerPixelX());
    pic.SetCurrentY(y * TwipsPerPixelY());
    pic.Print(std::u16string(text));
}

TEST_F(SurfaceTest, TextFromGlyphMasksIsThePaintersPixelForPixel) {
    Pictures f;
    f.Show();
    const std::u16string_view texts[] = {u"00:04:37", u"23:59:59 ｶｳﾝﾄﾀﾞｳﾝ", u"まだまだ。Yudetama",
                                         u"(iji) W.M.", u"ＧＯ！ 1234567890"};
    for (PictureBox* pic : {&f.PicBig, &f.PicSmall, &f.PicSlant}) {
        for (int x : {-7, 0, 3, 11, 150}) {
            for (std::u16string_view text : texts) {
                // Two copies a pixel apart in two colours, as a 3-D print does.
                auto draw = [&](bool masks) {
                    qt::SetGlyphMasks(masks);
                    pic->Cls();
                    PrintAt(*pic, x + 1, 2, text, 0xFFFFFF);
                    PrintAt(*pic, x, 1, text, 0x0000C0);
                    qt::SetGlyphMasks(true);
                    return Shown(*pic);
                };
                const QImage painter = draw(false), masks = draw(true);
                ASSERT_EQ(masks, painter)
                    << pic->Name().size() << " x=" << x << " " << qt::ToQ(text).toStdString();
            }
        }
    }
}

TEST_F(SurfaceTest, AClearRemovesEverythingDrawnSinceTheLastOne) {
    Pictures f;
    f.Show();
    PictureBox& pic = f.PicBig;
    // What a fresh picture shows for "1".
    pic.SetBackColor(0x00FF00);
    pic.Cls();
    pic.SetBackColor(0xFFFFFF);
    pic.Cls();
    PrintAt(pic, 5, 5, u"1", 0);
    const QImage expected = Shown(pic);

    // The same after long texts, lines, boxes and clears in other colours.
    PrintAt(pic, 0, 0, u"88:88:88 88:88:88", 0);
    pic.DrawLine(0, 0, pic.ScaleWidth(), pic.ScaleHeight(), 0x0000FF);
    pic.DrawBox(30 * TwipsPerPixelX(), 10 * TwipsPerPixelY(), 60 * TwipsPerPixelX(),
                20 * TwipsPerPixelY(), 0xFF0000);
    pic.Cls();
    PrintAt(pic, 40, 3, u"ゆでたま", 0x808080);
    pic.Cls();
    PrintAt(pic, 5, 5, u"1", 0);
    EXPECT_EQ(Shown(pic), expected);
}

// A countdown's seconds: a clear and a print each, where often only a digit
// changes. Each leaves the picture as it would be drawn on its own, after a
// clear in another colour, whatever the seconds before drew: digits that came
// and went, a caption moved, wider or narrower, in another colour, or a 3-D
// print (two copies) or a second clear in between.
TEST_F(SurfaceTest, EachClearAndPrintLeavesWhatItWouldAlone) {
    Pictures f;
    f.Show();
    struct Print {
        int X, Y;
        std::u16string_view Text;
        Color Pen;
    };
    struct Frame {
        std::vector<Print> Prints;
        int Clears = 1;
    };
    const std::vector<Frame> frames = {
        {{{10, 5, u"00:04:37", 0}}},
        {{{10, 5, u"00:04:36", 0}}},
        {{{10, 5, u"00:04:36", 0}}},
        {{{10, 5, u"00:03:59", 0}}},
        {{{10, 5, u"00:03:58", 0}}, 2},
        {{{10, 5, u"00:00:00", 0}}},
        {{{11, 5, u"00:00:00", 0}}},
        {{{11, 6, u"00:00:01", 0}}},
        {{{-7, 2, u"23:59:59", 0}}},
        {{{150, 2, u"1", 0}}},
        {{{0, 0, u"88:88:88 ｶｳﾝﾄ", 0}}},
        {{{0, 0, u"18:88:81 ｶｳﾝﾄ", 0x0000C0}}},
        {{{0, 0, u"18:88:80 ｶｳﾝﾄ", 0x0000C0}}},
        {{{1, 2, u"18:88:79", 0xFFFFFF}, {0, 1, u"18:88:79", 0x0000C0}}},
        {{{0, 1, u"18:88:78", 0x0000C0}}},
        {{{0, 1, u"11:11:11", 0x0000C0}}},
    };
    auto draw = [](PictureBox& pic, const Frame& frame) {
        for (int i = 0; i < frame.Clears; ++i) pic.Cls();
        for (const Print& p : frame.Prints) PrintAt(pic, p.X, p.Y, p.Text, p.Pen);
    };
    for (PictureBox* pic : {&f.PicBig, &f.PicSmall, &f.PicSlant}) {
        std::vector<QImage> alone;
        for (const Frame& frame : frames) {
            const Color back = pic->BackColor();
            pic->SetBackColor(0x00FF00);
            pic->Cls();
            pic->SetBackColor(back);
            draw(*pic, frame);
            alone.push_back(Shown(*pic));
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            draw(*pic, frames[i]);
            ASSERT_EQ(Shown(*pic), alone[i]) << pic->Name().size() << " second " << i;
        }
    }
}

// Counts the paint events Qt sends a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(SurfaceTest, ACountdownSecondGoesStraightToTheWindowAndSurvivesAnExpose) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "an X11 display only";
    Pictures f;
    f.Show();
    PictureBox& pic = f.PicBig;
    QWidget* native = Native(pic);
    ASSERT_TRUE(qt_test::PumpUntil([&] { return native->window()->windowHandle()->isExposed(); }));
    auto onScreen = [&] {
        // What the X server holds for the window, not what Qt would paint.
        QWidget* top = native->window();
        const QImage all =
            top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(QRect(native->mapTo(top, QPoint(0, 0)), native->size()));
    };
    pic.Cls();
    PrintAt(pic, 10, 5, u"00:04:37", 0);
    DoEvents();
    ASSERT_TRUE(qt_test::PumpUntil([&] { return onScreen() == Shown(pic); }));

    PaintCounter counter;
    native->installEventFilter(&counter);
    for (std::u16string_view second : {u"00:04:36", u"00:04:35", u"00:03:59"}) {
        counter.paints = 0;
        pic.Cls();
        PrintAt(pic, 10, 5, second, 0);
        WaitForEventOrUntilMonotonic(MonotonicSeconds() + 0.01);
        EXPECT_EQ(counter.paints, 0) << "no widget repaint for a second";
        // (grab() paints the widget afresh, from the picture's image.)
        EXPECT_EQ(onScreen(), Shown(pic)) << qt::ToQ(second).toStdString();
    }

    // Another window over the picture and gone again: the X server lost
    // those pixels, and what Qt puts back is the last second, not an old
    // one from its backing store.
    {
        QWidget cover(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        cover.setGeometry(QRect(native->mapToGlobal(QPoint(0, 0)), native->size()));
        cover.show();
        ASSERT_TRUE(qt_test::PumpUntil(
            [&] { return cover.windowHandle()->isExposed() && onScreen() != Shown(pic); }));
    }
    ASSERT_TRUE(qt_test::PumpUntil([&] { return onScreen() == Shown(pic); }));
    native->removeEventFilter(&counter);

    // Drawing on the form itself under a picture leaves the picture shown.
    const QImage picture = onScreen();
    for (Color color : {0x00FF00, 0xFF00FF}) {
        f.DrawBox(0, 0, f.ScaleWidth(), f.ScaleHeight(), color);
        WaitForEventOrUntilMonotonic(MonotonicSeconds() + 0.01);
    }
    ASSERT_TRUE(qt_test::PumpUntil([&] { return onScreen() == picture; }));
}

}  // namespace
