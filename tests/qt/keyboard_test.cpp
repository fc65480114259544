// The timer's windows driven from the keyboard alone, with key events on the
// real widgets: Tab in reading order, Space on check and option buttons, the
// arrows on scroll bars and the list, Enter on a button, the menus' letters.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "qt_internal.h"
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
    std::unique_ptr<timer::FrmMain> frm_;
    QWidget* window_ = nullptr;
    QObject guard_;  // what the test leaves pending ends with it
};

TEST_F(KeyboardTest, TabVisitsTheControlsInReadingOrder) {
    Focus(frm_->TxtUser);
    // Top to bottom, left to right in a row; greyed controls are passed over.
    const std::vector<std::u16string> expected = {
        u"OptMode(0)",  u"VscH(0)",  u"VscM(0)", u"OptMode(1)",  u"OptMode(2)", u"ChkCountDown",
        u"VscM(3)",     u"ChkStart", u"ChkWave", u"CmdTest",     u"CmdWave",    u"ChkWin",
        u"CmdStart",    u"CmdOmake", u"CmdEnd",  u"OptTimer(0)", u"CmdGo",      u"OptTimer(1)",
        u"OptTimer(2)", u"VscM(2)",  u"TxtUser"};
    std::vector<std::u16string> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        Key(Qt::Key_Tab);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, expected);
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focused(), u"VscM(2)") << "Shift+Tab goes back";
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
