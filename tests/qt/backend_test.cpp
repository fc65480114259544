// The Qt backend against a small form of its own: native widgets mirror the
// model, the user's input reaches the handlers only through the layer.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/layout.h"
#include "platform/qt_seams.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "probe_form.h"
#include "qt_test_support.h"

namespace {

using namespace platform;

using qt_test::OnNextModal;
using qt_test::QtTest;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The probe's own lines here: a disabled label, and a picture box without a
// border, whose pixels are the image's.
class Probe : public probe::ProbeForm {
  public:
    Probe()
        : ProbeForm(R"layout(
label    LblOff caption="無効" place=120,1920,1000,255 enabled=0
picture  PicMsg place=1900,1800,2100,450 border=0 backcolor=&HFFFFFF forecolor=&H8000000D font="ＭＳ Ｐゴシック",14.25,bold
)layout") {
        VscM.OnChange([this] { ++scrolls; });
        OnQueryUnload([this](bool&, UnloadMode mode) { unloadModes.push_back(mode); });
    }
    int scrolls = 0;
    std::vector<UnloadMode> unloadModes;
};

class BackendTest : public QtTest {};

TEST_F(BackendTest, WindowAndControlsTakeTheirPlacesAndLooks) {
    Probe f;
    f.Show();
    auto* window = Native(f);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("プローブ"));
    // 15 twips a pixel; the design size is the inner area, and the widget
    // holds it and the menu bar, while border and caption lie outside.
    const FrameInsets in = backend_->FrameOf(f);
    EXPECT_EQ(window->width(), 274);
    EXPECT_EQ(window->height(), 200 + (in.Top - 21));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed border";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    ASSERT_NE(bar->actions()[0]->menu(), nullptr);
    EXPECT_EQ(bar->actions()[0]->menu()->actions()[0]->text(), QStringLiteral("終了(&X)"));

    auto* label = static_cast<QLabel*>(Native(f.LblTime));
    EXPECT_EQ(label->geometry(), QRect(8, 8, 25, 20));
    EXPECT_EQ(label->text(), QStringLiteral("23"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("時刻"));
    EXPECT_EQ(label->frameShape(), QFrame::WinPanel);
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    // System colours come from the desktop's palette.
    EXPECT_EQ(label->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(ResolveColor(sys_color::ButtonFace),
              qt::FromQColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_FALSE(Native(f.Get<Label>(u"LblOff"))->isEnabled());

    // Inside a frame, places are the frame's.
    auto* opt = Native(f.OptMode(1));
    EXPECT_EQ(opt->parentWidget(), Native(f.Get<Frame>(u"Frame", 0)));
    EXPECT_EQ(opt->pos(), QPoint(8, 36));
    EXPECT_TRUE(static_cast<QRadioButton*>(Native(f.OptMode(0)))->isChecked());
    EXPECT_EQ(static_cast<QComboBox*>(Native(f.CmbMenu))->currentText(),
              QStringLiteral("Windows終了"));
}

TEST_F(BackendTest, AWindowCentredThoughLargerThanTheScreenKeepsItsTitleBarOnIt) {
    Probe f;
    f.Show();
    // As centring leaves a window taller and wider than the screen.
    f.Move(-1500, -3000, f.Width(), f.Height());
    EXPECT_EQ(f.Top(), -3000) << "the model keeps its place";
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(Native(f)->x(), room.left());
    EXPECT_GE(Native(f)->y(), room.top());
}

TEST_F(BackendTest, JapaneseFontsResolveToAProportionalGothic) {
    const QFont font = qt::ToQFont(FontSpec{u"ＭＳ Ｐゴシック", 9});
    const QRawFont raw = QRawFont::fromFont(font);
    const QString family = raw.familyName().toLower();
    EXPECT_TRUE(family == "ipapgothic" || family == "noto sans cjk jp") << family.toStdString();
    for (char16_t ch : std::u16string_view(u"お目覚めタイマーｶｳﾝﾄﾀﾞｳﾝ中断"))
        EXPECT_TRUE(raw.supportsCharacter(QChar(ch)));
    const QFontMetrics fm(font);
    EXPECT_NE(fm.horizontalAdvance(QStringLiteral("ｱ")), fm.horizontalAdvance(QStringLiteral("ア")))
        << "half-width and full-width kana differ in a proportional face";
}

TEST_F(BackendTest, UserInputReachesHandlersOnlyThroughThePump) {
    Probe f;
    f.Show();
    QTest::mouseClick(Native(f.CmdGo), Qt::LeftButton);
    EXPECT_EQ(f.clicks, 0) << "handlers never run inside a native callback";
    DoEvents();
    EXPECT_EQ(f.clicks, 1);

    // A check box does not tick itself: the model decides.
    auto* check = static_cast<QCheckBox*>(Native(f.ChkWave));
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->checkState(), Qt::Checked);
    DoEvents();
    EXPECT_EQ(f.ChkWave.Value(), 0);
    EXPECT_EQ(f.waveClicks, 1);
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    f.ChkWave.SetValue(2);
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);

    auto* radio = static_cast<QRadioButton*>(Native(f.OptMode(1)));
    QTest::mouseClick(radio, Qt::LeftButton);
    DoEvents();
    EXPECT_TRUE(f.OptMode(1).Value());
    EXPECT_FALSE(static_cast<QRadioButton*>(Native(f.OptMode(0)))->isChecked());

    // The bottom arrow raises the value; at the end of the range it stops.
    auto* bar = static_cast<QScrollBar*>(Native(f.VscM));
    for (int i = 0; i < 3; ++i) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    DoEvents();
    EXPECT_EQ(f.VscM.Value(), 59);
    EXPECT_EQ(f.scrolls, 1);
    EXPECT_EQ(bar->value(), 59);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    DoEvents();
    EXPECT_EQ(f.VscM.Value(), 58);

    auto* combo = static_cast<QComboBox*>(Native(f.CmbMenu));
    QTest::keyClick(combo, Qt::Key_Down);
    DoEvents();
    EXPECT_EQ(f.CmbMenu.ListIndex(), 1);

    auto* text = static_cast<QLineEdit*>(Native(f.TxtUser));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClicks(text, "ABC");
    DoEvents();
    EXPECT_EQ(f.TxtUser.Text(), u"名前ABC");

    // Disabled: the click is refused and nothing changes.
    f.CmdGo.SetEnabled(false);
    EXPECT_FALSE(Native(f.CmdGo)->isEnabled());
    f.ChkWave.SetEnabled(false);
    check->click();
    DoEvents();
    EXPECT_EQ(f.ChkWave.Value(), 2);
}

// A wait with nothing to do ends at its deadline: never before it, within a
// millisecond or two after it (the countdown's second is drawn then), and
// asleep meanwhile, for short and odd deadlines too.
TEST_F(BackendTest, AWaitWithNothingToDoEndsAtItsDeadlineAsleep) {
    Probe f;
    f.Show();
    DoEvents();
    const double waits[] = {0.0004, 0.0015, 0.0105, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.2};
    std::vector<double> late;
    const double cpuBefore = ThreadCpuSeconds();
    const double wallBefore = MonotonicSeconds();
    for (const double wait : waits) {
        const double deadline = MonotonicSeconds() + wait;
        EXPECT_FALSE(WaitForEventOrUntilMonotonic(deadline)) << wait;
        const double end = MonotonicSeconds();
        EXPECT_GE(end, deadline) << wait;
        late.push_back(end - deadline);
    }
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const double wall = MonotonicSeconds() - wallBefore;
    EXPECT_LT(cpu, wall / 5) << "the waits spun";
    std::sort(late.begin(), late.end());
    EXPECT_LT(late[late.size() / 2], 0.002);
    EXPECT_LT(late.back(), 0.1);
}

// A paste through the clipboard: the line edit itself would keep the line

// A countdown's pass: wait to the next second, then pump. Input that the
// window system delivers (here from another thread, as Qt's X connection
// does) is seen at once, whether it comes during the wait or just after it.
TEST_F(BackendTest, InputArrivingWhileACountdownWaitsIsSeenAtOnce) {
    Probe f;
    f.Show();
    auto* button = static_cast<QPushButton*>(Native(f.CmdGo));
    auto clickFromOutside = [&] {
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    };

    // During the wait: it ends the wait, and the pump that follows runs it.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clickFromOutside();
    });
    double start = MonotonicSeconds();
    EXPECT_TRUE(WaitForEventOrUntilMonotonic(start + 2));
    EXPECT_LT(MonotonicSeconds() - start, 1.0);
    later.join();
    DoEvents();
    EXPECT_EQ(f.clicks, 1);

    // Just after a wait that ran to its deadline: the next wait takes it
    // before blocking.
    EXPECT_FALSE(WaitForEventOrUntilMonotonic(MonotonicSeconds() + 0.02));
    clickFromOutside();
    DoEvents();
    if (f.clicks == 1) {
        start = MonotonicSeconds();
        EXPECT_TRUE(WaitForEventOrUntilMonotonic(start + 2));
        EXPECT_LT(MonotonicSeconds() - start, 0.5);
        DoEvents();
    }
    EXPECT_EQ(f.clicks, 2);

    // A pump that does not come straight after a wait lets it through itself.
    EXPECT_FALSE(WaitForEventOrUntilMonotonic(MonotonicSeconds() + 0.02));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clickFromOutside();
    DoEvents();
    EXPECT_EQ(f.clicks, 3);
}
// breaks (drawing them as spaces); the box and the model hold spaces.
TEST_F(BackendTest, APastedLineBreakBecomesASpaceWhereItLands) {
    Probe f;
    f.Show();
    auto* text = static_cast<QLineEdit*>(Native(f.TxtUser));
    EXPECT_EQ(text->maxLength(), TextBox::kSingleLineMaxLength);
    text->setFocus();
    struct Case {
        QString pasted;
        std::u16string held;
    };
    const Case cases[] = {
        {QString::fromUtf16(u"太郎\r\nCountDwn: True\r\n"), u"名太郎 CountDwn: True 前"},
        {QStringLiteral("a\rb"), u"名a b前"},
        {QStringLiteral("a\nb"), u"名a b前"},
    };
    for (const Case& c : cases) {
        f.TxtUser.SetText(u"名前");
        text->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(c.pasted);
        text->paste();
        EXPECT_EQ(text->text().toStdU16String(), c.held);
        EXPECT_EQ(text->cursorPosition(), static_cast<int>(c.held.size()) - 1);
        DoEvents();
        EXPECT_EQ(f.TxtUser.Text(), c.held);
    }
    // Beyond what the box takes: cut, in the widget and the model alike.
    f.TxtUser.SetText(u"");
    QGuiApplication::clipboard()->setText(QString(TextBox::kSingleLineMaxLength + 10, u'あ'));
    text->paste();
    DoEvents();
    EXPECT_EQ(f.TxtUser.Text().size(), static_cast<size_t>(TextBox::kSingleLineMaxLength));
    EXPECT_EQ(text->text().size(), TextBox::kSingleLineMaxLength);
}

TEST_F(BackendTest, WindowStatesFromCodeAndFromTheUserRaiseTheResizeHandler) {
    Probe f;
    f.Show();
    QWidget* window = Native(f);
    f.states.clear();
    f.SetWindowState(WinState::Minimized);
    EXPECT_TRUE(window->isMinimized());
    ASSERT_EQ(f.states, std::vector<WinState>{WinState::Minimized}) << "before the call returns";

    // The taskbar restores it: the handler runs at the next pump.
    window->showNormal();
    EXPECT_EQ(f.WindowState(), WinState::Minimized);
    DoEvents();
    EXPECT_EQ(f.WindowState(), WinState::Normal);
    EXPECT_EQ(f.states, (std::vector<WinState>{WinState::Minimized, WinState::Normal}));

    // Closing through the frame goes through query-unload.
    window->close();
    DoEvents();
    EXPECT_FALSE(f.Loaded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(f.unloadModes, std::vector<UnloadMode>{UnloadMode::FormControlMenu});
}

TEST_F(BackendTest, TopmostWindowWithoutControlBoxCannotBeClosed) {
    constexpr const char* layout = R"layout(
form FrmNotice caption="お知らせ" place=0,0,3990,2070 border=1 minbutton=0 maxbutton=0 controlbox=0
button CmdCancel caption="やめる" place=2280,1440,1215,495
)layout";
    Form f(ParseLayout(layout, "notice"));
    f.Show();
    f.SetZOrder(-1);
    QWidget* window = Native(f);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    window->close();
    DoEvents();
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(BackendTest, ModalFormBlocksTheOthers) {
    Probe main;
    main.Show();
    Form about(ParseLayout("form FrmAbout caption=\"版\" place=0,0,3000,2000 border=1", "about"));
    Qt::WindowModality seen = Qt::NonModal;
    OnNextModal([&](QWidget* modal) {
        seen = modal->windowModality();
        PostInput([&] { about.Hide(); });
    });
    about.ShowModal();
    EXPECT_EQ(seen, Qt::ApplicationModal);
    EXPECT_EQ(Native(about)->windowModality(), Qt::NonModal);
}

// A picture box's backing image: the not-XOR bar turns the text under it to
// the back colour and the rest to the pen's colour.
TEST_F(BackendTest, NotXorBarInvertsTheMessageUnderIt) {
    Probe f;
    f.Show();
    PictureBox& pic = f.PicMsg;
    pic.Cls();
    pic.SetCurrentX(0);
    pic.SetCurrentY(0);
    pic.Print(u"まだまだ。");
    const QImage before = Native(pic)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb highlight = QApplication::palette().color(QPalette::Highlight).rgb();
    const int w = pic.InnerPixelWidth(), h = pic.InnerPixelHeight();
    pic.SetDrawMode(draw_mode::NotXorPen);
    pic.DrawBox(0, 0, (w / 2) * 15.0, h * 15.0, sys_color::Highlight);
    const QImage after = Native(pic)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int textPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb b = before.pixel(x, y) | 0xFF000000, a = after.pixel(x, y) | 0xFF000000;
            const QRgb expect = x < w / 2 ? (~(b ^ highlight) | 0xFF000000) : b;
            ASSERT_EQ(a, expect) << x << "," << y;
            if (b == highlight && x < w / 2) {
                ++textPixels;
                EXPECT_EQ(a, white);
            }
        }
    EXPECT_GT(textPixels, 10) << "the message was drawn under the bar";
}

struct BoxCase {
    int32_t style;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultText;
    int32_t answerOnEnter;
};

TEST_F(BackendTest, MessageBoxesCarryIconsButtonsTitleAndDefault) {
    const BoxCase cases[] = {
        {vb::OKOnly, QMessageBox::NoIcon, {"OK"}, "OK", vb::OK},
        {vb::Critical, QMessageBox::Critical, {"OK"}, "OK", vb::OK},
        {vb::Information, QMessageBox::Information, {"OK"}, "OK", vb::OK},
        {vb::YesNo | vb::Question | vb::DefaultButton2,
         QMessageBox::Question,
         {"はい(&Y)", "いいえ(&N)"},
         "いいえ(&N)",
         vb::No},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.style);
        QString title, text;
        QMessageBox::Icon icon{};
        QStringList buttons;
        QString focused;
        OnNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            focused = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const int32_t answer =
            MsgBox(u"このまま電源を落としますか？\r\n\r\n[はい]", c.style, u"終了確認");
        EXPECT_EQ(answer, c.answerOnEnter);
        EXPECT_EQ(title, QStringLiteral("終了確認"));
        EXPECT_EQ(text, QStringLiteral("このまま電源を落としますか？\n\n[はい]"));
        EXPECT_EQ(icon, c.icon);
        buttons.sort();
        QStringList want = c.buttons;
        want.sort();
        EXPECT_EQ(buttons, want);
        EXPECT_EQ(focused, c.defaultText);
    }
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Yudetama Timer")) << "the application's title";
        static_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MsgBox(u"?", vb::YesNo, u""), vb::Yes);
}

}  // namespace
