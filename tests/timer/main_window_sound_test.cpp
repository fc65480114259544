// The main window through the headless backend: the sound options.
#include <gtest/gtest.h>

#include "timer/main_window_rig.h"

namespace timer::main_window_test {
namespace {

// Checks how a sound file is chosen, shown and tried out. Choosing goes through the file dialog,
// whose result the session supplies beforehand, and an accepted path is kept whole in the label's
// Tag while its Caption may be shortened. The Tag is also what the test button plays.
TEST(MainWindowSound, TheChosenSoundMustBeAWaveFile) {
    Rig r;
    r.Run();
    struct Case {
        std::u16string chosen;
        std::u16string tag, caption;
    };
    // The rows share one window, so a refused choice must leave the path of the row before it. The
    // ending is compared without regard to case, and a long path is shown as its first and last
    // ten characters around three dots.
    const Case cases[] = {
        {u"C:\\x\\ALARM.wav", u"C:\\x\\ALARM.wav", u"C:\\x\\ALARM.wav"},
        {u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\x\\alarm.wave", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\x\\alarm", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\x\\alarm.wav.txt", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\Program Files\\Sounds\\Wake me up.wav", u"C:\\Program Files\\Sounds\\Wake me up.wav",
         u"C:\\Program... me up.wav"},
        // Longer than the dialog's path buffer: refused like a cancel.
        {u"C:\\" + std::u16string(300, u'a') + u".wav",
         u"C:\\Program Files\\Sounds\\Wake me up.wav", u"C:\\Program... me up.wav"},
    };
    for (const Case& c : cases) {
        r.s.OnFileDialog(c.chosen);
        r.Perform(Action::Click(u"FrmMain.CmdWave"));
        EXPECT_EQ(r.frm.LblWave.Tag(), c.tag);
        EXPECT_EQ(r.frm.LblWave.Caption(), c.caption);
    }
    ASSERT_EQ(r.s.FileDialogs().size(), std::size(cases));
    // The filter contains NULs, so the expected text needs the sv suffix: a plain literal would be
    // cut at the first one.
    const auto& request = r.s.FileDialogs()[0].Request;
    using namespace std::string_view_literals;
    // Every piece of the filter ends with a NUL, the last pattern too.
    EXPECT_EQ(request.Filter, u"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)\0*.wav\0すべてのﾌｧｲﾙ (*.*)\0*.*\0"sv);
    EXPECT_EQ(request.FilterIndex, 1);
    EXPECT_EQ(request.InitialDir, r.folder.Path());
    EXPECT_EQ(r.s.FileDialogs()[0].OwnerName, u"FrmMain");
}

TEST(MainWindowSound, TheSoundBoxLocksOnlyTheChooser) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    r.Perform(Action::Click(u"FrmMain.ChkWave"));
    EXPECT_EQ(frm.ChkWave.Value(), 0);
    EXPECT_EQ(frm.LblWave.BackColor(), ButtonFace);
    EXPECT_FALSE(frm.CmdWave.Enabled());
    EXPECT_TRUE(frm.CmdTest.Enabled());
    // Goes to the session directly because Rig's Perform would fail the test on the refusal that
    // is wanted here.
    EXPECT_FALSE(r.s.Perform(Action::Click(u"FrmMain.CmdWave")));
    // The test plays whatever the box says, without the system's sound.
    r.Perform(Action::Click(u"FrmMain.CmdTest"));
    ASSERT_EQ(r.s.Sounds().size(), 1u);
    EXPECT_EQ(r.s.Sounds()[0].Name, frm.LblWave.Tag());
    EXPECT_EQ(r.s.Sounds()[0].Flags, platform::snd::Async | platform::snd::NoDefault);
    r.Perform(Action::Click(u"FrmMain.ChkWave"));
    EXPECT_EQ(frm.LblWave.BackColor(), WindowBackground);
    EXPECT_TRUE(frm.CmdWave.Enabled());
}

}  // namespace
}  // namespace timer::main_window_test
