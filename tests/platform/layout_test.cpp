// Layout files: the format, its errors, and the windows' layouts against
// their design tables.
#include "platform/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless.h"
#include "platform/ui.h"

namespace platform {
namespace {

TEST(LayoutFormat, ReadsFieldsEscapesContinuationsAndItems) {
    // Indented lines continue the entry above them, so the colours and the font belong to C.
    // Spaces may repeat between fields, \r\n line ends are taken, and a comma inside quotes does
    // not split a value. text+= adds to the text already read, which lets a long text run over
    // several fields.
    const Layout l = ParseLayout(
        "# a comment\n"
        "form  F caption=\"Title \\\"x\\\"\" place=1,2,3,4 border=1 controlbox=0 startup=screen\n"
        "\n"
        "frame Box(3) caption=\"a,b\" place=0,0,100,100\n"
        "combo C in=Box(3) item=\"one\" item=two listindex=1\r\n"
        "  backcolor=&H8000000F& forecolor=255 font=\"ＭＳ Ｐゴシック\",14.25,bold,italic\n"
        "textbox T text=\"line\\r\\n\" text+=\"more\\0end\" locked=1\n",
        "sample.layout");
    EXPECT_EQ(l.Form.Name, u"F");
    EXPECT_EQ(l.Form.Caption, u"Title \"x\"");
    EXPECT_EQ(l.Form.Placement, (Place{1, 2, 3, 4}));
    EXPECT_EQ(l.Form.ControlBox, false);
    // startup=screen is stored as the number 2.
    EXPECT_EQ(l.Form.StartUpPosition, 2);
    ASSERT_EQ(l.Controls.size(), 3u);
    EXPECT_EQ(l.Controls[0].FullName(), u"Box(3)");
    EXPECT_EQ(l.Controls[0].Caption, u"a,b");
    const LayoutEntry& c = l.Controls[1];
    EXPECT_EQ(c.Container, u"Box(3)");
    EXPECT_EQ(c.Items, (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_EQ(c.ListIndex, 1);
    // Colours are read as &H...& hexadecimal or as plain decimal.
    EXPECT_EQ(c.BackColor, 0x8000000Fu);
    EXPECT_EQ(c.ForeColor, 255u);
    EXPECT_EQ(c.Font, (FontSpec{u"ＭＳ Ｐゴシック", 14.25, true, true}));
    // The text holds a null, so its length is given: 4 + 2 + 4 + 1 + 3 = 14 units. A text box
    // keeps its text in the Caption field.
    EXPECT_EQ(l.Controls[2].Caption, std::u16string(u"line\r\nmore\0end", 14));
    // FindEntry points into the layout itself, not to a copy.
    EXPECT_EQ(l.FindEntry(u"C"), &l.Controls[1]);
}

TEST(LayoutFormat, ErrorsNameTheLine) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"label L\n", "x:1:"},                          // the form must come first
        {"form F\nbutton B place=1,2,3\n", "x:2:"},     // place takes four numbers
        {"form F\nwidget W\n", "x:2:"},                 // unknown kind
        {"form F\nbutton B colour=1\n", "x:2:"},        // unknown field
        {"form F\nbutton B caption=\"open\n", "x:2:"},  // no closing quote
        {"form F\nbutton B(x)\n", "x:2:"},              // bad index
        {"  caption=\"x\"\nform F\n", "x:1:"},          // continuation without an entry
        {"form F\nform G\n", "x:2:"},                   // a second form
        {"form F\ncheckbox C value=yes\n", "x:2:"},     // not a number
        {"form F\nbutton B font=9\n", "x:2:"},          // font without a name
    };
    for (const auto& c : cases) {
        try {
            // The second argument is the name that errors start with, followed by the line number,
            // as in x:2:.
            ParseLayout(c.text, "x");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LayoutError& e) {
            // rfind with position 0 can match only at the start, so the message must begin with
            // the name and line.
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(LayoutForm, ResolvesContainersAndRefusesBadOnes) {
    headless::Session s;
    Form f(ParseLayout("form F\nframe Fr place=0,0,10,10\noption O in=Fr\nmenu M\nmenu I in=M\n",
                       "t"));
    // A control names its container with in=; without that field the form itself is the container.
    EXPECT_EQ(f.Find(u"O").Container(), &f.Find(u"Fr"));
    EXPECT_EQ(f.Find(u"Fr").Container(), &f);
    EXPECT_EQ(f.Get<Menu>(u"I").ParentMenu(), &f.Get<Menu>(u"M"));
    EXPECT_EQ(f.Get<Menu>(u"M").ParentMenu(), nullptr);
    EXPECT_TRUE(f.HasMenuBar());

    // In order: a button cannot hold controls, the container does not exist, a name is used twice,
    // a menu cannot hold a button, and a start value of 11 lies outside 0 to 10. Parsing and
    // building the Form are checked together, so either step may throw.
    for (const char* bad : {"form F\nbutton B\noption O in=B\n", "form F\noption O in=Nowhere\n",
                            "form F\nbutton B\nbutton B\n", "form F\nmenu M\nbutton B in=M\n",
                            "form F\nvscroll V min=0 max=10 value=11\n"})
        EXPECT_THROW(Form(ParseLayout(bad, "t")), LayoutError) << bad;
}

TEST(LayoutForm, TypedAccessAndArrays) {
    headless::Session s;
    // L is declared out of order and without L(1): the bounds are still 0 and 2, while Count is 2
    // and index 1 is missing.
    Form f(ParseLayout("form F\nlabel L(2)\nlabel L(0)\nbutton B\n", "t"));
    ControlArray<Label> arr = f.Array<Label>(u"L");
    EXPECT_EQ(arr.Count(), 2);
    EXPECT_EQ(arr.LBound(), 0);
    EXPECT_EQ(arr.UBound(), 2);
    EXPECT_EQ(arr(2).Index(), 2);
    EXPECT_EQ(arr(2).FullName(), u"L(2)");
    EXPECT_FALSE(arr.Contains(1));
    // Gives the UiError number, or 0 when fn throws nothing.
    auto kindOf = [](auto&& fn) {
        try {
            fn();
        } catch (const UiError& e) {
            return e.Number();
        }
        return 0;
    };
    // Error 340 covers a missing index, a control of another kind, an array asked for as a single
    // control, and a single control asked for as an array.
    EXPECT_EQ(kindOf([&] { arr(1); }), 340);
    EXPECT_EQ(kindOf([&] { f.Get<CommandButton>(u"L", 0); }), 340);  // another kind
    EXPECT_EQ(kindOf([&] { f.Get<Label>(u"L"); }), 340);             // an array, not one control
    EXPECT_EQ(kindOf([&] { f.Array<Label>(u"B"); }), 340);
}

// A few rows of each window's design table.
TEST(WindowLayouts, MatchTheDesign) {
    headless::Session s;
    Form main(u"FrmMain");
    EXPECT_EQ(main.Caption(), u"Yudetama Timer");
    // The design size is the inner area; the window adds its frame, caption
    // and menu bar (3 + 18 + 19 + 3 pixels high, 3 + 3 wide, at 15 twips).
    EXPECT_EQ(main.ScaleWidth(), 4110);
    EXPECT_EQ(main.ScaleHeight(), 7860);
    EXPECT_EQ(main.Width(), 4110 + 6 * 15);
    // 43 pixels are 645 twips, which makes the window 8505 high.
    EXPECT_EQ(main.Height(), 7860 + 43 * 15);
    EXPECT_EQ(main.Icon(), u"icon/yudetama-timer.ico");
    EXPECT_FALSE(main.MinButton());
    EXPECT_FALSE(main.MaxButton());
    EXPECT_TRUE(main.ControlBox());

    auto& opt = main.Get<OptionButton>(u"OptMode", 2);
    EXPECT_EQ(opt.Caption(), u"カウントダウンタイマー");
    EXPECT_EQ((Place{opt.Left(), opt.Top(), opt.Width(), opt.Height()}),
              (Place{240, 1080, 2055, 255}));
    EXPECT_EQ(opt.ToolTipText(), u"指定時間が経過するとＰＣの電源を落とします");
    EXPECT_EQ(opt.Container(), &main.Find(u"Frame", 0));
    EXPECT_TRUE(main.Get<OptionButton>(u"OptMode", 0).Value());

    // The scroll bar's value and the caption of LblTimeM(4) are separate entries in the design:
    // the 5 here and the 5 below have to be changed together.
    auto& countdown = main.Get<VScrollBar>(u"VscM", 4);
    EXPECT_EQ(countdown.Min(), 1);
    EXPECT_EQ(countdown.Max(), 60);
    EXPECT_EQ(countdown.Value(), 5);
    EXPECT_FALSE(countdown.Enabled());
    EXPECT_EQ(main.Get<Label>(u"LblTimeM", 4).Caption(), u"5");
    EXPECT_EQ(main.Get<Label>(u"LblTimeM", 4).BackColor(), sys_color::ButtonFace);
    EXPECT_EQ(main.Get<Label>(u"LblTimeH", 0).BackColor(), sys_color::WindowBackground);
    EXPECT_EQ(main.Get<VScrollBar>(u"VscM", 2).Value(), 1);

    auto& menu = main.Get<ComboBox>(u"CmbMenu");
    // Stops the test here on a wrong count, before List(1) is read.
    ASSERT_EQ(menu.ListCount(), 3);
    EXPECT_EQ(menu.List(1), u"高速再起動");
    EXPECT_FALSE(menu.Enabled());
    EXPECT_EQ(main.Get<Label>(u"LblWave").BackColor(), sys_color::WindowBackground);
    EXPECT_EQ(main.Get<Label>(u"LblWave").BorderStyle(), 1);
    EXPECT_EQ(main.Get<CheckBox>(u"ChkSaveSet").Value(), 1);
    EXPECT_FALSE(main.Get<CheckBox>(u"ChkSaveSet").Enabled());
    EXPECT_EQ(main.Get<CheckBox>(u"ChkWin").Value(), 0);
    EXPECT_EQ(main.Get<TextBox>(u"TxtUser").Text(), u"お好きな名前を登録して下さい。");
    EXPECT_EQ(main.Get<Menu>(u"MnuEnd").Caption(), u"終了(&X)");
    EXPECT_EQ(main.Get<Menu>(u"MnuEnd").ParentMenu()->Caption(), u"ﾌｧｲﾙ(&F)");
    EXPECT_EQ(main.Get<Menu>(u"MnuVersion").Caption(), u"ﾊﾞｰｼﾞｮﾝ情報(&V)");
    const auto& line = main.Get<Line>(u"Line1");
    // Both ends have the same Y, so the line is horizontal.
    EXPECT_EQ((Points{line.X1(), line.Y1(), line.X2(), line.Y2()}), (Points{0, 5640, 4080, 5640}));
    EXPECT_EQ(main.Get<PictureBox>(u"PicTime").Font(),
              (FontSpec{u"ＭＳ Ｐゴシック", 14.25, true, false}));
    EXPECT_EQ(main.Get<CommandButton>(u"CmdGo").Caption(), u"ＧＯ！");
    EXPECT_EQ(main.Get<OptionButton>(u"OptTimer", 0).Container(), &main.Find(u"Frame", 1));

    Form countdownWindow(u"FrmTimeMsg");
    EXPECT_EQ(countdownWindow.Caption(), u"カウントダウン開始！");
    EXPECT_FALSE(countdownWindow.ControlBox());
    EXPECT_EQ(countdownWindow.ScaleWidth(), 3990);
    EXPECT_EQ(countdownWindow.ScaleHeight(), 2070);
    auto& picTime = countdownWindow.Get<PictureBox>(u"PicTime");
    EXPECT_EQ(picTime.ForeColor(), sys_color::Highlight);
    EXPECT_EQ(picTime.Font().Size, 36);
    EXPECT_EQ(countdownWindow.Get<CommandButton>(u"CmdCancel").ToolTipText(),
              u"カウントダウンを中止します");

    Form about(u"FrmAbout");
    EXPECT_EQ(about.Caption(), u"ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_FALSE(about.ControlBox());
    // The caption ends in a space that is part of the design.
    EXPECT_EQ(about.Get<Label>(u"LblVersion").Caption(), u"Version ");
    auto& history = about.Get<TextBox>(u"Text");
    EXPECT_TRUE(history.Locked());
    EXPECT_TRUE(history.MultiLine());
    // The history is checked in parts: how it starts, the blank line before a later entry, and the
    // line end that closes it.
    EXPECT_EQ(history.Text().rfind(u"開発履歴\r\n1999.12.16 Version 1.20\r\n・", 0), 0u);
    EXPECT_NE(history.Text().find(u"\r\n\r\n1999.10.03 Version 1.00\r\n・"), std::u16string::npos);
    EXPECT_EQ(history.Text().substr(history.Text().size() - 2), u"\r\n");
    EXPECT_EQ(about.Get<PictureBox>(u"Pic").Font(),
              (FontSpec{u"ＭＳ Ｐゴシック", 21.75, true, true}));
    EXPECT_EQ(about.Get<PictureBox>(u"Pic").BorderStyle(), 0);
}

TEST(WindowLayouts, AreCompiledIntoTheProgram) {
    // The name inside each layout must equal the name it is loaded by.
    for (const char16_t* name : {u"FrmMain", u"FrmTimeMsg", u"FrmAbout"})
        EXPECT_EQ(LoadLayout(name).Form.Name, name);
    // An unknown name throws instead of giving an empty layout.
    EXPECT_THROW(LoadLayout(u"FrmNone"), LayoutError);
}

TEST(WindowLayouts, AFolderSetForDevelopmentIsReadFirst) {
    const auto folder = std::filesystem::temp_directory_path() / "yt-layout-override";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LoadLayout reads it.
    std::ofstream(folder / "FrmAbout.layout") << "form FrmAbout caption=\"Other\"\n";
    SetLayoutFolder(folder);
    const Layout other = LoadLayout(u"FrmAbout");
    const Layout main = LoadLayout(u"FrmMain");  // not in the folder: the program's own
    // The folder setting is cleared and the files are removed before the checks, so a failed check
    // leaves neither behind for other tests. Both layouts are values and no longer need the files.
    SetLayoutFolder(std::nullopt);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(other.Form.Caption, u"Other");
    EXPECT_EQ(main.Form.Name, u"FrmMain");
}

}  // namespace
}  // namespace platform
