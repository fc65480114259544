// The timer's windows driven from the keyboard alone, with key events on the
// real widgets: Tab in reading order, Space on check and option buttons, the
// arrows on scroll bars and the list, Enter on a button, the menus' letters.
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/qt_seams.h"
#include "qt_test_support.h"
#include "timer/main_window/frm_main.h"
#include "timer/version_window/frm_about.h"

namespace {

using namespace platform;
using qt_test::PumpUntil;
using qt_test::QtTest;

class KeyboardTest : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        frm_ = std::make_unique<timer::FrmMain>();
        frm_->Show();
        window_ = Native(*frm_);
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }
    void TearDown() override {
        frm_.reset();
        QtTest::TearDown();
    }
    // The control whose widget has the focus ("" when none of this window's).
    std::u16string Focused() const {
        for (const auto& c : frm_->Controls())
            if (Native(*c) && Native(*c) == QApplication::focusWidget()) return c->FullName();
        return u"";
    }
    void Focus(Control& c) {
        Native(c)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(PumpUntil([&] { return Native(c)->hasFocus(); }));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window_, key, mods);
        PumpUntil([] { return !InputPending(); });
    }
    // Opens the version window as its menu item does, runs `act` once it is
    // up and returns when it has closed (the mouse closes it should `act`
    // not, with a failure).
    void WithVersionWindow(const std::function<void(timer::FrmAbout&)>& act) {
        qt_test::OnNextModal([&](QWidget*) {
            act(frm_->About());
            QTimer::singleShot(3000, &guard_, [this] {
                if (!frm_->About().Loaded()) return;
                ADD_FAILURE() << "the version window stayed open";
                QTest::mouseClick(Native(frm_->About().CmdEnd), Qt::LeftButton);
            });
        });
        frm_->MnuVersion_Click();
    }
    std::u16string FocusedIn(const Form& f) const {
        for (const auto& c : f.Controls())
            if (Native(*c) && Native(*c) == QApplication::focusWidget()) return c->FullName();
        return u"";
    }
    std::unique_ptr<timer::FrmMain> frm_;
    QWidget* window_ = nullptr;
    QObject guard_;  // what the test leaves pending ends with it
};

TEST_F(KeyboardTest, TheWindowOpensWithTheFocusOnItsFirstTabStop) {
    EXPECT_EQ(Focused(), u"TxtUser");
    std::u16string first;
    WithVersionWindow([&](timer::FrmAbout& about) {
        PumpUntil([&] { return !FocusedIn(about).empty(); });
        first = FocusedIn(about);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(first, u"CmdEnd");
}

TEST_F(KeyboardTest, TheFoldedNoodlePanelIsNoTabStopAndTakesNoInput) {
    frm_->SetHeight(6255);  // the compact height the start-up sets
    const std::vector<Control*> folded = {&frm_->OptTimer(0), &frm_->OptTimer(1), &frm_->VscM(2),
                                          &frm_->CmdGo,       &frm_->PicMsg,      &frm_->PicTime};
    for (Control* c : folded) {
        EXPECT_FALSE(c->InView()) << QString::fromStdU16String(c->FullName()).toStdString();
        EXPECT_FALSE(Native(*c)->isVisible())
            << QString::fromStdU16String(c->FullName()).toStdString();
    }
    Focus(frm_->CmdEnd);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), u"TxtUser") << "from the last button seen back to the first stop";
    EXPECT_FALSE(UserInput::Click(frm_->CmdGo)) << "not even a scripted click reaches it";
    EXPECT_EQ(frm_->CmdGo.Caption(), u"ＧＯ！");

    // Unfolded, they are stops again, in the layout's order.
    Focus(frm_->CmdOmake);
    Key(Qt::Key_Space);
    ASSERT_TRUE(frm_->CmdGo.InView());
    Focus(frm_->CmdEnd);
    std::vector<std::u16string> visited;
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Tab);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, (std::vector<std::u16string>{u"OptTimer(0)", u"VscM(2)", u"CmdGo"}));
}

TEST_F(KeyboardTest, ArrowsMoveAndSelectInAnOptionGroupThatIsOneTabStop) {
    Focus(frm_->OptMode(0));
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), u"OptMode(1)");
    EXPECT_TRUE(frm_->OptMode(1).Value()) << "moving selects";
    EXPECT_TRUE(frm_->VscH(1).Enabled()) << "through the click handler";
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), u"OptMode(2)");
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), u"OptMode(0)") << "round the end";
    Key(Qt::Key_Up);
    EXPECT_EQ(Focused(), u"OptMode(2)");
    EXPECT_TRUE(frm_->OptMode(2).Value());

    // Tab comes into the group at its selected button, and leaves it.
    Focus(frm_->TxtUser);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), u"OptMode(2)");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), u"VscM(4)");

    // With no mode selected (a settings file can say so), the group is
    // still reached, at its first button, and reaching it selects nothing.
    frm_->OptMode(2).SetValue(false);
    Focus(frm_->TxtUser);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), u"OptMode(0)");
    for (int16_t i = 0; i < 3; ++i) EXPECT_FALSE(frm_->OptMode(i).Value());
}

TEST_F(KeyboardTest, AFocusedScrollBarShowsAFocusMark) {
    QWidget* bar = Native(frm_->VscM(3));
    Focus(frm_->ChkStart);
    const QImage without = bar->grab().toImage();
    Focus(frm_->VscM(3));
    const QImage with = bar->grab().toImage();
    EXPECT_NE(with, without);
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
    EXPECT_EQ(with.pixel(1, with.height() / 2) & 0xFFFFFF, highlight & 0xFFFFFF)
        << "a frame in the highlight colour";
}

TEST_F(KeyboardTest, TheVersionWindowClosesByEnterEscTheCloseRequestAndAltF4) {
    struct Case {
        const char* how;
        std::function<void(timer::FrmAbout&)> act;
    };
    auto key = [this](timer::FrmAbout& about, Qt::Key k, Qt::KeyboardModifiers mods) {
        // From the history box, which takes no Enter or Esc of its own.
        QWidget* text = Native(about.Text);
        text->setFocus(Qt::TabFocusReason);
        PumpUntil([&] { return text->hasFocus(); });
        QTest::keyClick(text, k, mods);
    };
    const std::vector<Case> cases = {
        {"Enter", [&](timer::FrmAbout& a) { key(a, Qt::Key_Return, Qt::NoModifier); }},
        {"Esc", [&](timer::FrmAbout& a) { key(a, Qt::Key_Escape, Qt::NoModifier); }},
        {"Alt+F4", [&](timer::FrmAbout& a) { key(a, Qt::Key_F4, Qt::AltModifier); }},
        {"the window manager's close",
         [&](timer::FrmAbout& a) {
             QCloseEvent e;
             QApplication::sendEvent(Native(a), &e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WithVersionWindow(c.act);
        EXPECT_FALSE(frm_->About().Loaded());
    }
}

TEST_F(KeyboardTest, TabLeavesTheVersionWindowsHistory) {
    std::vector<std::u16string> visited;
    WithVersionWindow([&](timer::FrmAbout& about) {
        PumpUntil([&] { return !FocusedIn(about).empty(); });
        for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), k);
            PumpUntil([] { return !InputPending(); });
            visited.push_back(FocusedIn(about));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(visited, (std::vector<std::u16string>{u"Text", u"CmdEnd", u"Text"}));
}

TEST_F(KeyboardTest, TabVisitsTheTabStopsInLayoutOrder) {
    Focus(frm_->TxtUser);
    // The layout's order; greyed controls are passed over, and each option
    // group is one stop: its selected button.
    const std::vector<std::u16string> expected = {
        u"OptMode(0)", u"VscH(0)",     u"VscM(0)", u"ChkCountDown", u"VscM(3)",  u"ChkStart",
        u"ChkWave",    u"CmdTest",     u"CmdWave", u"ChkWin",       u"CmdStart", u"CmdOmake",
        u"CmdEnd",     u"OptTimer(0)", u"VscM(2)", u"CmdGo",        u"TxtUser"};
    std::vector<std::u16string> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        Key(Qt::Key_Tab);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, expected);
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focused(), u"CmdGo") << "Shift+Tab goes back";
}

TEST_F(KeyboardTest, SpaceArrowsAndEnterWorkTheFocusedControl) {
    Focus(frm_->ChkWave);
    Key(Qt::Key_Space);
    EXPECT_EQ(frm_->ChkWave.Value(), 0) << "Space unticks";
    EXPECT_FALSE(frm_->CmdWave.Enabled()) << "through the click handler";
    Key(Qt::Key_Space);
    EXPECT_EQ(frm_->ChkWave.Value(), 1);

    Focus(frm_->OptMode(1));
    Key(Qt::Key_Space);
    EXPECT_TRUE(frm_->OptMode(1).Value());
    EXPECT_FALSE(frm_->OptMode(0).Value());
    EXPECT_TRUE(frm_->VscH(1).Enabled()) << "the sleep row is enabled";

    Focus(frm_->VscM(1));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(frm_->VscM(1).Value(), 2);
    EXPECT_EQ(frm_->LblTimeM(1).Caption(), u"2");
    Key(Qt::Key_Up);
    EXPECT_EQ(frm_->VscM(1).Value(), 1);

    Focus(frm_->ChkWin);
    Key(Qt::Key_Space);
    ASSERT_TRUE(frm_->CmbMenu.Enabled());
    frm_->CmbMenu.SetListIndex(0);  // as the start-up leaves it
    Focus(frm_->CmbMenu);
    Key(Qt::Key_Down);
    EXPECT_EQ(frm_->CmbMenu.ListIndex(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(frm_->CmbMenu.ListIndex(), 0);

    // The noodle timer's button folds the window out and in.
    const double before = frm_->Height();
    Focus(frm_->CmdOmake);
    Key(Qt::Key_Return);
    const double after = frm_->Height();
    EXPECT_NE(after, before) << "Enter pressed the focused button";
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_NE(frm_->Height(), after) << "and so does the keypad's Enter";
}

TEST_F(KeyboardTest, MenusOpenWithTheirLetters) {
    bool versionShown = false;
    qt_test::OnNextModal([&](QWidget* dialog) {
        versionShown = dialog == Native(frm_->About());
        QWidget* close = Native(frm_->About().CmdEnd);
        QTest::keyClick(close, Qt::Key_Return);
        // Should Enter not close it, the mouse does, so the test ends.
        QTimer::singleShot(3000, &guard_, [this] {
            if (!frm_->About().Loaded()) return;
            ADD_FAILURE() << "Enter did not press 閉じる";
            QTest::mouseClick(Native(frm_->About().CmdEnd), Qt::LeftButton);
        });
    });
    Key(Qt::Key_H, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    })) << "Alt+H opens ﾍﾙﾌﾟ(&H)";
    QTest::keyClick(menu, Qt::Key_V);
    EXPECT_TRUE(PumpUntil([&] { return versionShown && !ModalForm(); }))
        << "V chose ﾊﾞｰｼﾞｮﾝ情報(&V), and Enter on 閉じる closed it";
}

}  // namespace
