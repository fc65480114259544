// The version window through the headless backend: opened modally from the
// main window's menu, its name in sunken letters, the version from the main
// window's tag, and the fixed history and contact texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/headless.h"
#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "timer/main_window/frm_main.h"
#include "timer/timer_test_support.h"
#include "timer/version_window/frm_about.h"

namespace timer {
namespace {

using platform::headless::Action;

struct Opening {
    bool loaded = false, modal = false;
    std::u16string version;
    std::vector<platform::headless::DrawRecord> pic;
};

TEST(VersionWindowTest, OpensModallyFromTheMenuAndShowsTheMainWindowsTag) {
    test::TempFolder folder;
    platform::headless::Session s;
    s.SetProgramFolder(folder.Path());
    FrmMain frm;
    Opening first, second;
    auto look = [&](Opening& o) {
        return Action::Call([&] {
            FrmAbout& about = frm.About();
            o = {about.Loaded(), about.IsModal(), about.LblVersion.Caption(), s.Drawing(about.Pic)};
        });
    };
    s.After(1, Action::Click(u"FrmMain.MnuVersion"));
    s.After(2, Action::Click(u"FrmMain.CmdStart"));  // refused while the window is open
    s.After(3, look(first));
    s.After(4, Action::Click(u"FrmAbout.CmdEnd"));
    s.After(5, Action::Call([&] { frm.SetTag(u"2.00"); }));
    s.After(6, Action::Click(u"FrmMain.MnuVersion"));
    s.After(7, look(second));
    s.After(8, Action::Click(u"FrmAbout.CmdEnd"));
    platform::Run([&] { frm.Form_Initialize(); });

    EXPECT_TRUE(first.loaded);
    EXPECT_TRUE(first.modal);
    EXPECT_EQ(first.version, u"Version 1.20");
    EXPECT_EQ(second.version, u"Version 2.00");
    const auto& refused = s.RefusedInputs();
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [](const auto& r) { return r.Target == u"FrmMain.CmdStart"; }));
    EXPECT_TRUE(frm.TargetTime.empty());  // the refused click started no watch
    EXPECT_FALSE(frm.About().Loaded());

    // Each load draws the name afresh: cleared, then the light copy one pixel
    // down and right, then the highlight-coloured text over it.
    for (const Opening* o : {&first, &second}) {
        std::vector<platform::headless::DrawRecord> texts;
        for (const auto& d : o->pic)
            if (d.Op == "text") texts.push_back(d);
        ASSERT_GE(texts.size(), 2u);
        const auto& light = texts[texts.size() - 2];
        const auto& main = texts.back();
        EXPECT_EQ(light.Text, u"YudetamaTimer");
        EXPECT_EQ(main.Text, u"YudetamaTimer");
        EXPECT_EQ(light.Rgb, platform::ResolveColor(platform::sys_color::Highlight3D));
        EXPECT_EQ(main.Rgb, platform::ResolveColor(platform::sys_color::Highlight));
        EXPECT_EQ(light.X1, main.X1 + 1);
        EXPECT_EQ(light.Y1, main.Y1 + 1);
    }
}

TEST(VersionWindowTest, HistoryIsAReadOnlyTextOfCrLfLinesNewestFirst) {
    platform::headless::Session s;
    platform::Form owner(u"FrmMain");
    owner.SetTag(u"1.20");
    FrmAbout about(owner);
    std::vector<bool> typed;
    s.Post(Action::Call(
        [&] { typed.push_back(s.Perform(Action::TypeText(u"FrmAbout.Text", u"x"))); }));
    s.Post(Action::Click(u"FrmAbout.CmdEnd"));
    platform::Run([&] { about.ShowModal(); });

    EXPECT_EQ(typed, std::vector<bool>{false});
    EXPECT_TRUE(about.Text.Locked());
    EXPECT_TRUE(about.Text.MultiLine());
    EXPECT_EQ(about.Text.ScrollBars(), 2);

    // Split into lines, each of which must end in CR LF.
    const std::u16string& text = about.Text.Text();
    std::vector<std::u16string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find(u"\r\n", from)) != std::u16string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size());  // nothing after the last CR LF
    for (const auto& line : lines) EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], u"開発履歴");
    const std::vector<std::u16string> versions = {
        u"1999.12.16 Version 1.20", u"1999.11.03 Version 1.11", u"1999.10.12 Version 1.10",
        u"1999.10.03 Version 1.00"};
    // Blocks: a version line, one to three notes opened by a middle dot, and
    // an empty line between blocks.
    size_t i = 1;
    for (size_t v = 0; v < versions.size(); ++v) {
        SCOPED_TRACE(v);
        if (v > 0) {
            ASSERT_LT(i, lines.size());
            EXPECT_EQ(lines[i++], u"");
        }
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i++], versions[v]);
        size_t notes = 0;
        while (i < lines.size() && lines[i].starts_with(u"・")) ++i, ++notes;
        EXPECT_GE(notes, 1u);
        EXPECT_LE(notes, 3u);
    }
    EXPECT_EQ(i, lines.size());

    EXPECT_TRUE(about.Label(3).Caption().starts_with(u"E-Mail "));
    EXPECT_NE(about.Label(3).Caption().find(u"@example.com"), std::u16string::npos);
}

// The version window shows the classic 32 x 32 picture; the windows' own
// icon is the same picture at every size the system asks for.
TEST(VersionWindowTest, ShowsTheProgramsIconAsTheMainWindowDoes) {
    platform::headless::Session s;
    FrmMain frm;
    FrmAbout about(frm);
    EXPECT_EQ(about.Image1.Picture(), u"icon/yudetama.ico");
    EXPECT_EQ(frm.Icon(), u"icon/yudetama-timer.ico");

    const auto read = [](std::u16string_view name) {
        const auto bytes = platform::EmbeddedResource(platform::ToUtf8(name));
        return bytes ? std::string(*bytes) : std::string();
    };
    auto byte = [](const std::string& b, size_t at) { return static_cast<unsigned char>(b[at]); };
    // A 32 x 32 icon of 16 colours (4 bits a pixel), with its scalable twin.
    const std::string classic = read(about.Image1.Picture());
    ASSERT_GE(classic.size(), 22u);
    EXPECT_EQ(classic.substr(0, 6), std::string("\0\0\1\0\1\0", 6));  // one icon
    EXPECT_EQ(byte(classic, 6), 32);
    EXPECT_EQ(byte(classic, 7), 32);
    EXPECT_EQ(byte(classic, 8), 16);
    EXPECT_EQ(byte(classic, 12), 4);
    EXPECT_FALSE(read(u"icon/yudetama.svg").empty());

    // 16 to 64 as 32-bit pictures with alpha, 256 as PNG.
    const std::string sized = read(frm.Icon());
    ASSERT_GE(sized.size(), 6u + 16 * 8);
    ASSERT_EQ(byte(sized, 4), 8);
    const int want[] = {16, 20, 24, 32, 40, 48, 64, 256};
    for (int i = 0; i < 8; ++i) {
        const size_t e = 6 + 16 * static_cast<size_t>(i);
        SCOPED_TRACE(want[i]);
        EXPECT_EQ(byte(sized, e) == 0 ? 256 : byte(sized, e), want[i]);
        EXPECT_EQ(byte(sized, e + 6), 32);  // bits a pixel
        const size_t at =
            byte(sized, e + 12) | byte(sized, e + 13) << 8 | byte(sized, e + 14) << 16;
        ASSERT_LT(at + 16, sized.size());
        if (want[i] == 256)
            EXPECT_EQ(sized.substr(at + 1, 3), "PNG");
        else
            EXPECT_EQ(byte(sized, at + 14), 32) << "the image's own bit count";
    }
}

}  // namespace
}  // namespace timer
