// The event rules of forms and controls, the same for every backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/layout.h"
#include "platform/ui.h"

namespace platform {
namespace {

using headless::Action;

// Runs f and gives the number of the UiError it throws, or 0 when it returns normally, so a check
// against 380 also fails if nothing was thrown. Other exceptions pass through to the test.
int ErrorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const UiError& e) {
        return e.Number();
    }
    return 0;
}

// Both frames hold an option array with the first button selected, which lets a test see whether a
// change in one group reaches the other. V starts at its maximum and Up has Min above Max, for the
// scroll-bar edge cases.
class Controls : public ::testing::Test {
  protected:
    // Declared before f: members are built in this order and destroyed in reverse, so the session
    // exists for the form's whole life.
    headless::Session s;
    Form f{
        ParseLayout("form F caption=\"F\" place=0,0,3000,3000\n"
                    "checkbox Chk\n"
                    "vscroll V min=0 max=23 value=23\n"
                    "vscroll Up min=10 max=0 value=5\n"
                    "frame A place=0,0,1000,1000\n"
                    "option O(0) in=A value=1\n"
                    "option O(1) in=A\n"
                    "option O(2) in=A\n"
                    "frame B place=0,0,1000,1000\n"
                    "option P(0) in=B value=1\n"
                    "option P(1) in=B\n"
                    "combo C item=\"x\" item=\"y\"\n"
                    "textbox T\n"
                    "textbox M multiline=1\n"
                    "button Cmd\n",
                    "controls")};
    // Handlers write here in the order they run; tests compare the whole list, so an extra call
    // fails as surely as a missing one.
    std::vector<std::string> log;
    void Note(std::string what) { log.push_back(std::move(what)); }
};

TEST_F(Controls, CheckBoxValueFromCodeRunsClickOnlyOnAChange) {
    auto& chk = f.Get<CheckBox>(u"Chk");
    chk.OnClick([&] { Note("click " + std::to_string(chk.Value())); });
    chk.SetValue(1);
    chk.SetValue(1);
    chk.SetValue(2);
    EXPECT_EQ(ErrorNumber([&] { chk.SetValue(3); }), 380);
    EXPECT_EQ(chk.Value(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"click 1", "click 2"}));
}

TEST_F(Controls, ScrollBarRefusesOutOfRangeAndStopsAtItsEnds) {
    auto& v = f.Get<VScrollBar>(u"V");
    v.OnChange([&] { Note("change " + std::to_string(v.Value())); });
    EXPECT_EQ(ErrorNumber([&] { v.SetValue(24); }), 380);
    EXPECT_EQ(ErrorNumber([&] { v.SetValue(-1); }), 380);
    EXPECT_EQ(v.Value(), 23);
    f.Show();
    EXPECT_TRUE(UserInput::ScrollLine(v, +1));  // bottom arrow at the end: nothing
    EXPECT_TRUE(log.empty());
    UserInput::ScrollLine(v, -1);
    UserInput::ScrollTo(v, 99);  // a dragged thumb ends inside the range
    v.SetMax(10);                // a range that cuts the value brings it in
    // From 23 the up arrow gives 22, the drag to 99 ends at 23, and the new maximum of 10 pulls
    // the value down to 10. Each of these runs the change handler once.
    EXPECT_EQ(log, (std::vector<std::string>{"change 22", "change 23", "change 10"}));

    auto& up = f.Get<VScrollBar>(u"Up");  // Min below Max on screen: arrows follow Max
    // Up goes from Min 10 to Max 0, so a step of +1 moves toward Max and lowers the value from 5
    // to 4.
    UserInput::ScrollLine(up, +1);
    EXPECT_EQ(up.Value(), 4);
    up.SetValue(10);
    EXPECT_EQ(ErrorNumber([&] { up.SetValue(11); }), 380);
}

TEST_F(Controls, OptionButtonsAreGroupedByContainer) {
    auto o = f.Array<OptionButton>(u"O");
    auto p = f.Array<OptionButton>(u"P");
    o.OnClick([&](int16_t index) { Note("O " + std::to_string(index)); });
    // Selecting O(2) clears O(0) without running a click for it: the log gets only O 2.
    o(2).SetValue(true);
    EXPECT_FALSE(o(0).Value());
    EXPECT_TRUE(o(2).Value());
    EXPECT_TRUE(p(0).Value());  // the other frame's group is untouched
    o(2).SetValue(true);        // already selected: nothing runs
    o(2).SetValue(false);       // unselecting runs nothing and leaves none selected
    for (auto* e : o) EXPECT_FALSE(e->Value());
    f.Show();
    UserInput::Click(o(1));
    EXPECT_EQ(log, (std::vector<std::string>{"O 2", "O 1"}));
}

TEST_F(Controls, ListAndTextChangesRunTheirHandlers) {
    auto& c = f.Get<ComboBox>(u"C");
    auto& t = f.Get<TextBox>(u"T");
    c.OnClick([&] { Note("list " + std::to_string(c.ListIndex())); });
    t.OnChange([&] { Note("text"); });
    // Picking a list entry by its text runs the click handler and sets the index to 1, so the
    // SetListIndex(1) that follows changes nothing and logs nothing.
    c.SetText(u"y");
    EXPECT_EQ(c.Text(), u"y");
    c.SetListIndex(1);
    EXPECT_EQ(ErrorNumber([&] { c.SetListIndex(2); }), 380);
    EXPECT_EQ(ErrorNumber([&] { c.SetText(u"z"); }), 380);
    t.SetText(u"abc");
    t.SetText(u"abc");
    t.SetSelStart(1);
    // From position 1 of abc only 2 units remain, so a length of 99 is cut to 2.
    t.SetSelLength(99);
    EXPECT_EQ(t.SelLength(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"list 1", "text"}));
}

TEST_F(Controls, ASingleLineTextBoxHoldsOneLineOfWhatItTakes) {
    auto& t = f.Get<TextBox>(u"T");
    f.Show();
    struct Case {
        std::u16string given, held;
    };
    // Each line break becomes one space, and \r\n counts as one break. The fourth row holds \n,
    // \r\n and \r, which makes three spaces; the last holds \r and \r\n, which makes two.
    const Case cases[] = {
        {u"太郎\r\nCountDwn: True\r\n", u"太郎 CountDwn: True "},
        {u"a\rb", u"a b"},
        {u"a\nb", u"a b"},
        {u"a\n\r\n\rb", u"a   b"},
        {u"\r\n", u" "},
        {u"a\r\r\nb", u"a  b"},
    };
    for (const Case& c : cases) {
        // TypeText replaces the text rather than adding to it, so no row sees the one before.
        EXPECT_TRUE(UserInput::TypeText(t, c.given));
        EXPECT_EQ(t.Text(), c.held);
        t.SetText(c.given);  // from code alike
        EXPECT_EQ(t.Text(), c.held);
    }
    // The native controls' limit; a pair of surrogates is never split.
    const auto limit = static_cast<size_t>(TextBox::kSingleLineMaxLength);
    UserInput::TypeText(t, std::u16string(limit + 5, u'あ'));
    EXPECT_EQ(t.Text(), std::u16string(limit, u'あ'));
    // The last character takes two units, which makes limit + 1 in all. Cutting at the limit would
    // leave half of the pair, so the whole character is dropped and limit - 1 units remain.
    UserInput::TypeText(t, std::u16string(limit - 1, u'x') + u"\U0001F95A");
    EXPECT_EQ(t.Text(), std::u16string(limit - 1, u'x'));
    // A multi-line box keeps its lines.
    auto& m = f.Get<TextBox>(u"M");
    m.SetText(u"a\r\nb");
    EXPECT_EQ(m.Text(), u"a\r\nb");
}

TEST_F(Controls, WindowStateAndSizeRunResizeBeforeReturning) {
    std::vector<WinState> seen;
    f.OnResize([&] { seen.push_back(f.WindowState()); });
    f.SetWindowState(WinState::Minimized);  // also shows the form: one resize
    EXPECT_TRUE(f.Visible());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], WinState::Minimized);
    f.SetWindowState(WinState::Minimized);  // no change
    f.SetWindowState(WinState::Normal);
    f.SetHeight(2000);
    f.SetHeight(2000);
    f.SetTop(55);  // moving is no resize
    EXPECT_EQ(seen,
              (std::vector<WinState>{WinState::Minimized, WinState::Normal, WinState::Normal}));
}

TEST_F(Controls, UserInputIsRefusedWhereItCannotReach) {
    auto& cmd = f.Get<CommandButton>(u"Cmd");
    int clicks = 0;
    cmd.OnClick([&] { ++clicks; });
    EXPECT_FALSE(UserInput::Click(cmd));  // not shown yet
    f.Show();
    EXPECT_TRUE(UserInput::Click(cmd));
    cmd.SetEnabled(false);
    EXPECT_FALSE(UserInput::Click(cmd));
    cmd.SetEnabled(true);
    f.Get<Frame>(u"A").SetEnabled(false);  // a disabled frame holds its options
    // The option itself is enabled; its frame A is not, and that is enough to refuse the click.
    EXPECT_FALSE(UserInput::Click(f.Get<OptionButton>(u"O", 1)));
    f.SetWindowState(WinState::Minimized);
    EXPECT_FALSE(UserInput::Click(cmd));
    EXPECT_EQ(clicks, 1);
    // The four refusals, in order: not shown, disabled, disabled frame, minimized. Index 1 is
    // therefore the disabled button.
    ASSERT_EQ(s.RefusedInputs().size(), 4u);
    EXPECT_EQ(s.RefusedInputs()[1].Target, u"F.Cmd");
    EXPECT_EQ(s.RefusedInputs()[1].Reason, u"Cmd is disabled");
}

TEST(FormLife, UnloadAndReloadStartFromTheDesign) {
    headless::Session s;
    Form f(ParseLayout("form F caption=\"Design\"\nlabel L caption=\"a\"\n", "t"));
    int loads = 0;
    bool cancelOnce = true;
    f.OnLoad([&] { ++loads; });
    f.OnQueryUnload([&](bool& cancel, UnloadMode mode) {
        EXPECT_EQ(mode, UnloadMode::FormCode);
        // Cancels the first unload only: exchange returns the old true and leaves false for the
        // next call.
        cancel = std::exchange(cancelOnce, false);
    });
    f.Show();
    // Showing a loaded form does not load it again, so loads is 2 at the end: the first show and
    // the one after the unload.
    f.Show();
    f.SetCaption(u"Changed");
    f.Get<Label>(u"L").SetCaption(u"b");
    EXPECT_FALSE(f.Unload());  // cancelled by the handler
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.Loaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.Get<Label>(u"L").Caption(), u"b");  // kept until the next load
    f.Show();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(f.Caption(), u"Design");
    EXPECT_EQ(f.Get<Label>(u"L").Caption(), u"a");
}

TEST(FormLife, ClosingByTheUserNeedsTheCloseCommand) {
    headless::Session s;
    Form plain(ParseLayout("form P\n", "t"));
    Form boxless(ParseLayout("form Q controlbox=0\n", "t"));
    // Starts as the other value so that FormControlMenu below can only come from the handler.
    UnloadMode seen = UnloadMode::FormCode;
    plain.OnQueryUnload([&](bool&, UnloadMode mode) { seen = mode; });
    plain.Show();
    boxless.Show();
    EXPECT_TRUE(s.Perform(Action::Close(u"P")));
    EXPECT_EQ(seen, UnloadMode::FormControlMenu);
    EXPECT_FALSE(plain.Loaded());
    EXPECT_FALSE(s.Perform(Action::Close(u"Q")));
    EXPECT_TRUE(boxless.Loaded());

    plain.Show();
    plain.DisableCloseCommand();
    EXPECT_FALSE(s.Perform(Action::Close(u"P")));
    EXPECT_EQ(s.RefusedInputs().back().Reason, u"the close command is greyed");
    EXPECT_TRUE(plain.Unload());  // code still can
}

TEST(FormLife, StartUpPositionCentresOnEachLoad) {
    headless::Session s;  // 1024 x 768 pixels at 15 twips
    Form f(ParseLayout("form F place=0,0,3990,2070 startup=screen\n", "t"));
    f.Show();
    // The screen is 1024 * 15 = 15360 twips wide and 768 * 15 = 11520 high. Width and Height are
    // read back from the form because the window's frame adds to the size given in place.
    EXPECT_EQ(f.Left(), (15360 - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (11520 - f.Height()) / 2);
    f.SetLeft(0);
    f.Hide();
    f.Show();  // not reloaded: stays where it was put
    EXPECT_EQ(f.Left(), 0);
}

}  // namespace
}  // namespace platform
