/*
 * Implements how form controls behave: property changes, design-time defaults, keyboard order,
 * spoken names and the user's actions. A typical setter checks the value, stores it, tells the
 * current backend through Changed and, where the class has an event, ends by running the program's
 * handler through Fire. The ApplyDesign functions load a layout entry into the fields instead,
 * base class first, and report bad values as layout errors. The UserInput functions first look for
 * a reason to refuse, pass it to the backend and return false; otherwise they use the same setters
 * as the program, so the same handlers run.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "internal.h"
#include "platform/backend.h"
#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/services.h"

namespace platform {

namespace detail {

// For values set while the program runs. Setters call this before they store anything, so a
// rejected value leaves the old one in place.
[[noreturn]] void Invalid(const Control& c, const char* property) {
    throw UiError(UiErrorKind::InvalidPropertyValue,
                  "Invalid property value (" + ToUtf8(c.FullName()) + "." + property + ")");
}

// For values that come from a layout. The message names the source line and the control so that
// the layout's writer can find the entry.
[[noreturn]] void DesignError(const LayoutEntry& e, const std::string& what) {
    throw LayoutError("line " + std::to_string(e.SourceLine) + ": " + ToUtf8(e.FullName()) + ": " +
                      what);
}

}  // namespace detail

namespace {

using detail::DesignError;
using detail::Invalid;

// The last id handed out. The constructor increments it first, so ids start at 1, and nothing here
// locks it, so controls must not be constructed on two threads at once.
uint64_t g_nextId = 0;

bool InInt16(int32_t v) { return v >= -32768 && v <= 32767; }

// Why a user's input cannot reach the control; empty when it can.
std::u16string RefusalReason(const Control& c) {
    // The tests go from the window inward and the first obstacle found is the one reported, so a
    // disabled button in a hidden window is explained by the window.
    const Form& f = c.Parent();
    if (!f.Loaded()) return u"the window is not loaded";
    if (!f.Visible()) return u"the window is hidden";
    // The form itself is exempt, so input aimed at a minimised window as a whole is not refused
    // for that.
    if (f.WindowState() == WinState::Minimized && &c != &f) return u"the window is minimised";
    if (Form* m = ModalForm(); m && m != &f) return u"the modal window " + m->Name() + u" is open";
    if (!f.Enabled()) return u"the window is disabled";
    // A disabled or hidden container blocks what it holds, so the walk climbs from the control
    // through its containers. It stops at the form, which was tested above.
    for (const Control* p = &c; p && p != &f; p = p->Container()) {
        if (!p->Enabled()) return p->FullName() + u" is disabled";
        if (!p->Visible()) return p->FullName() + u" is hidden";
    }
    if (!c.InView()) return c.FullName() + u" lies outside the window";
    return {};
}

// Returns false so that a caller can report and leave in one statement. Without a backend the
// reason is dropped.
bool Refuse(Control& c, std::u16string reason) {
    if (Backend* b = CurrentBackend()) b->InputRefused(c, reason);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

UiError::UiError(UiErrorKind kind, const std::string& what)
    : std::runtime_error(what), kind_(kind) {}

// The zero after the switch answers for a kind outside the listed ones.
int32_t UiError::Number() const noexcept {
    switch (kind_) {
        case UiErrorKind::InvalidPropertyValue:
            return 380;
        case UiErrorKind::MissingProperty:
            return 438;
        case UiErrorKind::NoSuchControl:
            return 340;
    }
    return 0;
}

void ThrowNoArrayElement(std::u16string_view name, int16_t index) {
    throw UiError(UiErrorKind::NoSuchControl, "Control array element '" + ToUtf8(name) + "(" +
                                                  std::to_string(index) + ")' doesn't exist");
}

// ---------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------

Control::Control(ControlKind kind, Form* form, const LayoutEntry* entry)
    : kind_(kind), form_(form), id_(++g_nextId) {
    // The entry may be null. Just the identity is taken from it here; the other properties wait
    // for ApplyDesign, because the derived parts of the object do not exist yet while this
    // constructor runs.
    if (entry) {
        name_ = entry->Name;
        index_ = entry->Index;
    }
}

Control::~Control() = default;

// A negative index marks a control that is not in an array. Otherwise the index is appended: the
// name "opt" with index 2 gives "opt(2)".
std::u16string Control::FullName() const {
    if (index_ < 0) return name_;
    std::u16string out = name_ + u"(";
    for (char c : std::to_string(index_)) out += static_cast<char16_t>(c);
    return out + u")";
}

// Does nothing without a backend, so controls can be created and changed before one exists.
void Control::Changed(Property p) {
    if (Backend* b = CurrentBackend()) b->ControlChanged(*this, p);
}

// Setters call this as their last step, because the handler is program code that may read the
// control or set the same property again. Their test for an unchanged value ends such a recursion
// once the value settles. An exception from the handler reaches the setter's caller.
void Control::Fire(const std::function<void()>& handler) {
    if (!handler || ProgramEnded()) return;
    auto copy = handler;  // a handler may replace itself while it runs
    copy();
}

void Control::FireClick() { Fire(click_); }

// Setting the value it already has returns early and sends no notice; SetVisible does the same,
// while SetToolTipText reports each call.
void Control::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Changed(Property::Enabled);
}

void Control::SetVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    Changed(Property::Visible);
}

void Control::SetToolTipText(std::u16string text) {
    toolTip_ = std::move(text);
    Changed(Property::ToolTip);
}

void Control::Move(double left, double top, double width, double height) {
    // Left and top may be negative. NaN passes a "less than zero" test, so the finiteness tests
    // are what keep it out of the later comparisons and clipping.
    if (width < 0 || height < 0 || !std::isfinite(left) || !std::isfinite(top) ||
        !std::isfinite(width) || !std::isfinite(height))
        Invalid(*this, "Move");
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed(Property::Place);
}

bool Control::AcceptsInput() const { return RefusalReason(*this).empty(); }

bool Control::InView() const {
    // Forms, menus and controls without a backend count as in view, so their geometry is no ground
    // for refusing input.
    if (kind_ == ControlKind::Form || kind_ == ControlKind::Menu || !CurrentBackend()) return true;
    // The box in each container's coordinates in turn, clipped by each; a
    // line's box may have no width or height, so edges count as inside.
    double left = left_, top = top_, right = left_ + width_, bottom = top_ + height_;
    // A control at left 50, 100 wide, in a frame 120 wide at left 200 spans 50 to 150. The frame
    // clips that to 50 to 120, and adding its left gives 250 to 320 in the form. A client width of
    // 240 then leaves left 250 beyond right 240: out of view.
    for (const Control* box = container_; box; box = box->Container()) {
        const bool isForm = box->Kind() == ControlKind::Form;
        const double w = isForm ? static_cast<const Form*>(box)->ClientWidth() : box->Width();
        const double h = isForm ? static_cast<const Form*>(box)->ClientHeight() : box->Height();
        left = std::max(left, 0.0);
        top = std::max(top, 0.0);
        right = std::min(right, w);
        bottom = std::min(bottom, h);
        // Equal edges on a control that has a width mean it merely touches the border, so nothing
        // of it shows. A vertical line has width 0 and passes this test.
        if (left > right || top > bottom || (left == right && width_ > 0) ||
            (top == bottom && height_ > 0))
            return false;
        // Leaves before the shift below, since the form's own position has no bearing on what its
        // client area shows.
        if (isForm) break;
        left += box->Left();
        right += box->Left();
        top += box->Top();
        bottom += box->Top();
    }
    return true;
}

// Writes the fields directly, so no notices go out from here. A property missing from the entry
// gets its default: enabled, visible, empty texts and a default Place.
void Control::ApplyDesign(const LayoutEntry& e) {
    caption_ = e.Caption.value_or(u"");
    enabled_ = e.Enabled.value_or(true);
    visible_ = e.Visible.value_or(true);
    tag_ = e.Tag.value_or(u"");
    toolTip_ = e.ToolTip.value_or(u"");
    label_ = e.AccessibleName.value_or(u"");
    const Place p = e.Placement.value_or(Place{});
    left_ = p.Left;
    top_ = p.Top;
    width_ = p.Width;
    height_ = p.Height;
}

// ---------------------------------------------------------------------------
// Coloured and captioned controls
// ---------------------------------------------------------------------------

void ColoredControl::SetBackColor(Color c) {
    backColor_ = c;
    Changed(Property::BackColor);
}

void ColoredControl::SetForeColor(Color c) {
    foreColor_ = c;
    Changed(Property::ForeColor);
}

void ColoredControl::SetFont(const FontSpec& f) {
    // Sizes above 0 up to and including 2160 are accepted.
    if (!(f.Size > 0) || f.Size > 2160) Invalid(*this, "Font");
    font_ = f;
    Changed(Property::Font);
}

// Text and combo boxes default to the window colours, the other kinds to the button colours. An
// entry's own colour wins over both.
void ColoredControl::ApplyDesign(const LayoutEntry& e) {
    Control::ApplyDesign(e);
    const bool field = Kind() == ControlKind::TextBox || Kind() == ControlKind::ComboBox;
    backColor_ = e.BackColor.value_or(field ? sys_color::WindowBackground : sys_color::ButtonFace);
    foreColor_ = e.ForeColor.value_or(field ? sys_color::WindowText : sys_color::ButtonText);
    font_ = e.Font.value_or(FontSpec{});
}

void CaptionControl::SetCaption(std::u16string text) {
    // Stops repeated writes of the same text from reaching the backend, which matters to a program
    // that refreshes a caption on a timer.
    if (text == caption_) return;
    caption_ = std::move(text);
    Changed(Property::Caption);
}

Label::Label(Form* form, const LayoutEntry* entry)
    : CaptionControl(ControlKind::Label, form, entry) {}

void Label::SetAlignment(TextAlign a) {
    // An enum can hold a number outside its enumerators after a cast, so the underlying value is
    // checked.
    if (static_cast<int32_t>(a) < 0 || static_cast<int32_t>(a) > 2) Invalid(*this, "Alignment");
    alignment_ = a;
    Changed(Property::Alignment);
}

void Label::SetBorderStyle(int32_t style) {
    if (style < 0 || style > 1) Invalid(*this, "BorderStyle");
    borderStyle_ = style;
    Changed(Property::BorderStyle);
}

void Label::ApplyDesign(const LayoutEntry& e) {
    CaptionControl::ApplyDesign(e);
    alignment_ = e.Alignment.value_or(TextAlign::Left);
    borderStyle_ = e.BorderStyle.value_or(0);
    // The check follows the assignments, so an entry that fails here leaves the label with the bad
    // value already stored.
    if (borderStyle_ < 0 || borderStyle_ > 1) DesignError(e, "border must be 0 or 1");
}

CommandButton::CommandButton(Form* form, const LayoutEntry* entry)
    : CaptionControl(ControlKind::CommandButton, form, entry) {}

// Nothing here stops two buttons of a form from both being default or cancel; ButtonOf then takes
// the first in the form's list.
void CommandButton::ApplyDesign(const LayoutEntry& e) {
    CaptionControl::ApplyDesign(e);
    default_ = e.Default.value_or(false);
    cancel_ = e.Cancel.value_or(false);
}

Frame::Frame(Form* form, const LayoutEntry* entry)
    : CaptionControl(ControlKind::Frame, form, entry) {}

CheckBox::CheckBox(Form* form, const LayoutEntry* entry)
    : CaptionControl(ControlKind::CheckBox, form, entry) {}

// A change made by the program runs the click handler too, just as the user's click does. Setting
// the current value again does neither.
void CheckBox::SetValue(int32_t v) {
    if (v < 0 || v > 2) Invalid(*this, "Value");
    if (v == value_) return;
    value_ = v;
    Changed(Property::Value);
    FireClick();
}

void CheckBox::ApplyDesign(const LayoutEntry& e) {
    CaptionControl::ApplyDesign(e);
    value_ = e.Value.value_or(0);
    if (value_ < 0 || value_ > 2) DesignError(e, "a check box's value is 0, 1 or 2");
}

OptionButton::OptionButton(Form* form, const LayoutEntry* entry)
    : CaptionControl(ControlKind::OptionButton, form, entry) {}

// Clearing a button selects no other and runs no click handler, so a group may end up with nothing
// selected.
void OptionButton::SetValue(bool selected) {
    if (!selected) {
        if (!value_) return;
        value_ = false;
        Changed(Property::Value);
        return;
    }
    // Buttons with the same container form a group. The others are cleared before this one is set,
    // so its handler finds a single selection; their own click handlers do not run. The loop comes
    // before the test for an already selected button, so it also clears extra selections that a
    // layout may have set.
    for (const auto& c : Parent().Controls()) {
        auto* other = dynamic_cast<OptionButton*>(c.get());
        if (other && other != this && other->Container() == Container() && other->value_) {
            other->value_ = false;
            other->Changed(Property::Value);
        }
    }
    if (value_) return;
    value_ = true;
    Changed(Property::Value);
    FireClick();
}

void OptionButton::ApplyDesign(const LayoutEntry& e) {
    CaptionControl::ApplyDesign(e);
    // Any nonzero value selects the button, and the rest of its group is not looked at.
    value_ = e.Value.value_or(0) != 0;
}

// ---------------------------------------------------------------------------
// Text box, combo box, scroll bar
// ---------------------------------------------------------------------------

TextBox::TextBox(Form* form, const LayoutEntry* entry)
    : ColoredControl(ControlKind::TextBox, form, entry) {}

// Turns each line break into one space, counting a CR LF pair as a single break: "a\r\nb" becomes
// "a b", while "a\n\nb" gets two spaces.
std::u16string SingleLineText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

void TextBox::SetText(std::u16string text) {
    if (!multiLine_) {
        // Breaks are folded before the length is measured, since a CR LF pair shrinks to one
        // character and the text may then fit.
        if (text.find_first_of(u"\r\n") != std::u16string::npos) text = SingleLineText(text);
        if (text.size() > static_cast<size_t>(kSingleLineMaxLength)) {
            size_t keep = kSingleLineMaxLength;
            // If the last unit kept is the first half of a surrogate pair, the cut would separate
            // it from its partner, so it goes as well and the text ends one unit short of the
            // limit.
            if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
            text.resize(keep);
        }
    }
    // Compared after the clean-up, so input that reduces to the present text raises no change
    // event.
    if (text == caption_) return;
    caption_ = std::move(text);
    const auto length = static_cast<int32_t>(caption_.size());
    // The start is clamped first because the length's limit depends on it. With start 6 and length
    // 3, a new text of 4 units gives start 4 and length 0.
    selStart_ = std::min(selStart_, length);
    selLength_ = std::min(selLength_, length - selStart_);
    Changed(Property::Caption);
    Fire(change_);
}

// Reported to the backend as a Value change.
void TextBox::SetLocked(bool on) {
    locked_ = on;
    Changed(Property::Value);
}

// Moving the start drops the selection, so a caller must set the start before the length. A start
// past the end is clamped, a negative one throws.
void TextBox::SetSelStart(int32_t start) {
    if (start < 0) Invalid(*this, "SelStart");
    selStart_ = std::min(start, static_cast<int32_t>(caption_.size()));
    selLength_ = 0;
    Changed(Property::Selection);
}

void TextBox::SetSelLength(int32_t length) {
    if (length < 0) Invalid(*this, "SelLength");
    // With 10 units of text and start 7, a length of 5 becomes 3.
    selLength_ = std::min(length, static_cast<int32_t>(caption_.size()) - selStart_);
    Changed(Property::Selection);
}

void TextBox::ApplyDesign(const LayoutEntry& e) {
    ColoredControl::ApplyDesign(e);
    multiLine_ = e.MultiLine.value_or(false);
    locked_ = e.Locked.value_or(false);
    scrollBars_ = e.ScrollBars.value_or(0);
    selStart_ = selLength_ = 0;
    if (scrollBars_ < 0 || scrollBars_ > 3) DesignError(e, "scrollbars is 0..3");
}

ComboBox::ComboBox(Form* form, const LayoutEntry* entry)
    : ColoredControl(ControlKind::ComboBox, form, entry) {}

// Chooses an existing entry instead of storing free text: a text not in the list throws, and among
// duplicates the first is taken.
void ComboBox::SetText(const std::u16string& text) {
    auto it = std::find(list_.begin(), list_.end(), text);
    if (it == list_.end()) Invalid(*this, "Text");
    SetListIndex(static_cast<int32_t>(it - list_.begin()));
}

// Out of range gives an empty text, which is how index -1 leaves the caption empty in SetListIndex
// and ApplyDesign.
std::u16string ComboBox::List(int32_t i) const {
    if (i < 0 || i >= ListCount()) return {};
    return list_[static_cast<size_t>(i)];
}

void ComboBox::AddItem(std::u16string item) {
    list_.push_back(std::move(item));
    Changed(Property::List);
}

// Resets the index directly instead of through SetListIndex, so no click handler runs.
void ComboBox::Clear() {
    list_.clear();
    listIndex_ = -1;
    caption_.clear();
    Changed(Property::List);
}

// -1 is valid and means no selection. The caption is kept in step with the index, and a change
// made by the program also runs the click handler.
void ComboBox::SetListIndex(int32_t i) {
    if (i < -1 || i >= ListCount()) Invalid(*this, "ListIndex");
    if (i == listIndex_) return;
    listIndex_ = i;
    caption_ = List(i);
    Changed(Property::List);
    FireClick();
}

void ComboBox::ApplyDesign(const LayoutEntry& e) {
    ColoredControl::ApplyDesign(e);
    // The list must be in place before the index is checked against its count.
    list_ = e.Items;
    listIndex_ = e.ListIndex.value_or(-1);
    if (listIndex_ < -1 || listIndex_ >= ListCount()) DesignError(e, "listindex out of the list");
    caption_ = List(listIndex_);
}

VScrollBar::VScrollBar(Form* form, const LayoutEntry* entry)
    : Control(ControlKind::VScrollBar, form, entry) {}

void VScrollBar::SetValue(int32_t v) {
    // Min may be larger than Max, so the bounds are sorted first: Min 100 with Max 0 accepts 0 to
    // 100.
    if (v < std::min(min_, max_) || v > std::max(min_, max_)) Invalid(*this, "Value");
    if (v == value_) return;
    value_ = v;
    Changed(Property::Value);
    Fire(change_);
}

void VScrollBar::ClampToRange() {
    const int32_t v = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    Changed(Property::Value);
    if (v != value_) {
        value_ = v;
        Fire(change_);
    }
}

// Min is not compared with Max, since a reversed bar is allowed. The current value is pulled into
// the new range, which can run the change handler; SetMax works the same way.
void VScrollBar::SetMin(int32_t v) {
    if (!InInt16(v)) Invalid(*this, "Min");
    min_ = v;
    ClampToRange();
}

void VScrollBar::SetMax(int32_t v) {
    if (!InInt16(v)) Invalid(*this, "Max");
    max_ = v;
    ClampToRange();
}

void VScrollBar::SetSmallChange(int32_t v) {
    if (v < 1 || v > 32767) Invalid(*this, "SmallChange");
    smallChange_ = v;
}

void VScrollBar::SetLargeChange(int32_t v) {
    if (v < 1 || v > 32767) Invalid(*this, "LargeChange");
    largeChange_ = v;
}

void VScrollBar::ApplyDesign(const LayoutEntry& e) {
    Control::ApplyDesign(e);
    min_ = e.Min.value_or(0);
    max_ = e.Max.value_or(32767);
    // The default is Min and not 0, so an entry that gives Min 10 and no value still lies within
    // its range.
    value_ = e.Value.value_or(min_);
    smallChange_ = e.SmallChange.value_or(1);
    largeChange_ = e.LargeChange.value_or(1);
    if (!InInt16(min_) || !InInt16(max_)) DesignError(e, "min and max are 16-bit numbers");
    if (value_ < std::min(min_, max_) || value_ > std::max(min_, max_))
        DesignError(e, "value outside min..max");
    if (smallChange_ < 1 || largeChange_ < 1) DesignError(e, "changes are at least 1");
}

// ---------------------------------------------------------------------------
// Picture box, line, image, menu
// ---------------------------------------------------------------------------

PictureBox::PictureBox(Form* form, const LayoutEntry* entry)
    : ColoredControl(ControlKind::PictureBox, form, entry),
      Surface(static_cast<ColoredControl&>(*this)) {}

void PictureBox::SetBackColor(Color c) {
    ColoredControl::SetBackColor(c);
    // Comes after the new colour is stored, and is skipped when there is no backend.
    if (CurrentBackend()) Cls();
}

void PictureBox::Move(double left, double top, double width, double height) {
    Control::Move(left, top, width, height);
}

void PictureBox::SetBorderStyle(int32_t style) {
    if (style < 0 || style > 1) Invalid(*this, "BorderStyle");
    if (style == borderStyle_) return;
    borderStyle_ = style;
    Changed(Property::BorderStyle);
}

void PictureBox::ApplyDesign(const LayoutEntry& e) {
    ColoredControl::ApplyDesign(e);
    // A picture box has a border unless the entry says otherwise, unlike a label, whose default is
    // 0.
    borderStyle_ = e.BorderStyle.value_or(1);
    if (borderStyle_ < 0 || borderStyle_ > 1) DesignError(e, "border must be 0 or 1");
    SetAutoRedraw(e.AutoRedraw.value_or(false));
    ResetSurface();
}

Line::Line(Form* form, const LayoutEntry* entry) : Control(ControlKind::Line, form, entry) {}

// The end points are kept beside the box because the box loses the direction. From (300, 50) to
// (100, 50) it is left 100, top 50, width 200, height 0. The points are stored before Move so that
// its notice finds them up to date.
void Line::SetPoints(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    Control::Move(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    // Move stays silent when the box is unchanged, as when a diagonal flips to the other corners,
    // so this notice is needed. When the box does change, two notices go out.
    Changed(Property::Place);
}

// Reported as a ForeColor change.
void Line::SetBorderColor(Color c) {
    borderColor_ = c;
    Changed(Property::ForeColor);
}

void Line::ApplyDesign(const LayoutEntry& e) {
    Control::ApplyDesign(e);
    const Points p = e.LinePoints.value_or(Points{});
    x1_ = p.X1;
    y1_ = p.Y1;
    x2_ = p.X2;
    y2_ = p.Y2;
    borderColor_ = e.BorderColor.value_or(sys_color::WindowText);
}

Image::Image(Form* form, const LayoutEntry* entry) : Control(ControlKind::Image, form, entry) {}

void Image::SetPicture(std::u16string path) {
    picture_ = std::move(path);
    Changed(Property::Picture);
}

void Image::ApplyDesign(const LayoutEntry& e) {
    Control::ApplyDesign(e);
    picture_ = e.Picture.value_or(u"");
    stretch_ = e.Stretch.value_or(false);
}

Menu::Menu(Form* form, const LayoutEntry* entry) : Control(ControlKind::Menu, form, entry) {}

void Menu::SetCaption(std::u16string text) {
    caption_ = std::move(text);
    Changed(Property::Caption);
}

void Menu::SetChecked(bool on) {
    checked_ = on;
    Changed(Property::Checked);
}

// Null for a top-level menu, whose container is not a menu.
Menu* Menu::ParentMenu() const { return dynamic_cast<Menu*>(Container()); }

void Menu::ApplyDesign(const LayoutEntry& e) {
    Control::ApplyDesign(e);
    checked_ = e.Checked.value_or(false);
}

// ---------------------------------------------------------------------------
// Keyboard and screen readers
// ---------------------------------------------------------------------------

bool TakesFocus(const Control& c) {
    // Decided by kind alone; IsTabStop adds whether the control can be reached at the moment.
    switch (c.Kind()) {
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::TextBox:
        case ControlKind::VScrollBar:
        case ControlKind::ComboBox:
            return true;
        default:
            return false;
    }
}

namespace {

// The option buttons of a container, in layout order.
std::vector<OptionButton*> GroupOf(const OptionButton& member) {
    std::vector<OptionButton*> out;
    for (const auto& c : member.Parent().Controls())
        if (c->Kind() == ControlKind::OptionButton && c->Container() == member.Container())
            out.push_back(static_cast<OptionButton*>(c.get()));
    return out;
}

// Within its form: it and its containers enabled and shown, and inside the
// window. (Whether the form itself takes input now is the window's matter.)
bool ReachableInForm(const Control& c) {
    for (const Control* p = &c; p && p->Kind() != ControlKind::Form; p = p->Container())
        if (!p->Enabled() || !p->Visible()) return false;
    return c.InView();
}

}  // namespace

// A group of option buttons gives one tab stop: the selected button if it can be reached,
// otherwise the first that can. With A, B and C where C is selected, C is the stop; if C is
// disabled, it is A.
bool IsTabStop(const Control& c) {
    if (!TakesFocus(c) || !ReachableInForm(c)) return false;
    if (c.Kind() != ControlKind::OptionButton) return true;
    const OptionButton* first = nullptr;
    for (const OptionButton* o : GroupOf(static_cast<const OptionButton&>(c))) {
        if (!ReachableInForm(*o)) continue;
        if (o->Value()) return o == &c;
        if (!first) first = o;
    }
    return first == &c;
}

// Follows the order of the form's control list. The pointers are borrowed from that list and must
// not outlive its controls.
std::vector<Control*> TabOrder(const Form& form) {
    std::vector<Control*> out;
    for (const auto& c : form.Controls())
        if (IsTabStop(*c)) out.push_back(c.get());
    return out;
}

OptionButton* NextInGroup(const OptionButton& from, int direction) {
    const std::vector<OptionButton*> group = GroupOf(from);
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t at = std::find(group.begin(), group.end(), &from) - group.begin();
    // Steps round the group with wrap-around, leaving out the starting button. The second addition
    // of n is there because % keeps the sign: from 0 in a group of 3, one step back is -1, then 2,
    // the last button. Direction 0 counts as forward, and null means no other button takes input.
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        OptionButton* o =
            group[static_cast<size_t>(((at + (direction < 0 ? -step : step)) % n + n) % n)];
        if (o->AcceptsInput()) return o;
    }
    return nullptr;
}

namespace {

// Drops the & that marks an access letter and keeps the character after it: "&File" becomes "File"
// and "A && B" becomes "A & B". An & at the very end stays.
std::u16string WithoutMenuLetters(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Null for kinds without a caption. Text and combo boxes fall there on purpose of meaning: their
// caption_ holds the content, which is no name. The pointer refers into the control, so it must
// not be kept past a caption change.
const std::u16string* CaptionOf(const Control& c) {
    switch (c.Kind()) {
        case ControlKind::Label:
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::Frame:
        case ControlKind::Form:
            return &static_cast<const CaptionControl&>(c).Caption();
        case ControlKind::Menu:
            return &static_cast<const Menu&>(c).Caption();
        default:
            return nullptr;
    }
}

// Another control of the same container whose middle lies within the
// control's height, or the other way round: the two share a row.
bool SameRow(const Control& a, const Control& b) {
    if (&a == &b || a.Container() != b.Container() || !a.Visible() || !b.Visible()) return false;
    // Tested both ways because sizes differ. A box from 0 to 1000 has its middle at 500, outside a
    // label from 100 to 300, yet the label's middle, 200, lies inside the box.
    auto within = [](const Control& x, const Control& y) {
        const double middle = x.Top() + x.Height() / 2;
        return middle >= y.Top() && middle <= y.Top() + y.Height();
    };
    return within(a, b) || within(b, a);
}

// A caption that names a row: a plain label (a bordered one shows a value),
// an option button or a check box.
bool NamesARow(const Control& c) {
    if (c.Kind() == ControlKind::Label) return static_cast<const Label&>(c).BorderStyle() == 0;
    return c.Kind() == ControlKind::OptionButton || c.Kind() == ControlKind::CheckBox;
}

}  // namespace

std::u16string AccessibleName(const Control& c) {
    // The control's own caption comes first; the search along the row is for controls that have
    // none or an empty one.
    if (const std::u16string* caption = CaptionOf(c); caption && !caption->empty())
        return WithoutMenuLetters(*caption);
    const Control* lead = nullptr;  // the leftmost name of the row, left of c
    const Control* unit = nullptr;  // the nearest plain label right of c
    for (const auto& other : c.Parent().Controls()) {
        const Control& o = *other;
        if (!NamesARow(o) || !SameRow(c, o)) continue;
        // The name must end at or before the middle of c, which tolerates a slight overlap. For c
        // at left 1000, 400 wide, the limit is 1200, so a label from 200 to 900 qualifies.
        if (o.Left() + o.Width() <= c.Left() + c.Width() / 2) {
            if (!lead || o.Left() < lead->Left()) lead = &o;
        } else if (o.Kind() == ControlKind::Label && o.Left() >= c.Left() + c.Width() / 2) {
            if (!unit || o.Left() < unit->Left()) unit = &o;
        }
    }
    std::u16string name;
    if (lead) name = WithoutMenuLetters(*CaptionOf(*lead));
    // The label to the right is used for scroll bars, where it tells bars of one row apart:
    // "Alarm", a bar and "minutes" read as "Alarm minutes".
    if (unit && c.Kind() == ControlKind::VScrollBar) {
        if (!name.empty()) name += u' ';
        name += WithoutMenuLetters(*CaptionOf(*unit));
    }
    // The design label is the last resort, used when neither the caption nor the row gave a name.
    return name.empty() ? c.DesignLabel() : name;
}

// ---------------------------------------------------------------------------
// The user's actions
// ---------------------------------------------------------------------------

bool UserInput::Click(Control& c) {
    // True means the click was accepted, not that something changed: clicking a line returns true
    // without effect.
    if (std::u16string why = RefusalReason(c); !why.empty()) return Refuse(c, why);
    switch (c.Kind()) {
        case ControlKind::CheckBox: {
            auto& box = static_cast<CheckBox&>(c);
            // A click turns 0 into 1, 1 into 0 and 2 into 1, so the user cannot reach 2 this way.
            // SetValue runs the click handler, so calling FireClick here would run it twice.
            box.SetValue(box.Value() == 1 ? 0 : 1);
            break;
        }
        case ControlKind::OptionButton:
            static_cast<OptionButton&>(c).SetValue(true);
            break;
        // These have no click of their own here; combo boxes and scroll bars change through
        // SelectItem and the scroll functions.
        case ControlKind::ComboBox:
        case ControlKind::VScrollBar:
        case ControlKind::Line:
            break;
        case ControlKind::Menu: {
            // A menu that contains other menus is a heading and its handler is not run. Hidden
            // items count as well.
            bool hasItems = false;
            for (const auto& other : c.Parent().Controls())
                if (other->Container() == &c) hasItems = true;
            if (!hasItems) c.FireClick();
            break;
        }
        default:
            c.FireClick();
            break;
    }
    return true;
}

namespace {

bool ScrollBy(VScrollBar& bar, int32_t step, int direction) {
    if (std::u16string why = RefusalReason(bar); !why.empty()) return Refuse(bar, why);
    // A zero direction is accepted without moving, but only after the refusal test above.
    if (direction == 0) return true;
    // The bottom arrow moves toward Max, whichever end that is.
    const int32_t towardMax = bar.Max() >= bar.Min() ? 1 : -1;
    // With Min 59, Max 0 and value 30, a downward step of 1 gives 29, nearer to Max. The sum is
    // done in 64 bits so that it cannot overflow before it is clamped.
    const int64_t target = static_cast<int64_t>(bar.Value()) +
                           static_cast<int64_t>(step) * (direction > 0 ? 1 : -1) * towardMax;
    const int32_t lo = std::min(bar.Min(), bar.Max()), hi = std::max(bar.Min(), bar.Max());
    // Clamping keeps SetValue from throwing at the ends. A bar already at its end gets its own
    // value again, so no change handler runs.
    bar.SetValue(static_cast<int32_t>(std::clamp<int64_t>(target, lo, hi)));
    return true;
}

}  // namespace

bool UserInput::ScrollLine(VScrollBar& bar, int direction) {
    return ScrollBy(bar, bar.SmallChange(), direction);
}

bool UserInput::ScrollPage(VScrollBar& bar, int direction) {
    return ScrollBy(bar, bar.LargeChange(), direction);
}

bool UserInput::ScrollTo(VScrollBar& bar, int32_t value) {
    if (std::u16string why = RefusalReason(bar); !why.empty()) return Refuse(bar, why);
    // A position outside the range is brought to the nearer end, where SetValue alone would throw.
    bar.SetValue(std::clamp(value, std::min(bar.Min(), bar.Max()), std::max(bar.Min(), bar.Max())));
    return true;
}

bool UserInput::SelectItem(ComboBox& combo, int32_t index) {
    if (std::u16string why = RefusalReason(combo); !why.empty()) return Refuse(combo, why);
    // A bad index becomes a refusal instead of an exception. This also turns away -1, which
    // SetListIndex would take as clearing the selection.
    if (index < 0 || index >= combo.ListCount()) return Refuse(combo, u"no such entry");
    combo.SetListIndex(index);
    return true;
}

bool UserInput::TypeText(TextBox& box, std::u16string text) {
    if (std::u16string why = RefusalReason(box); !why.empty()) return Refuse(box, why);
    // The lock holds back the user, not the program, whose SetText does not look at it.
    if (box.Locked()) return Refuse(box, box.FullName() + u" is locked");
    // Replaces the whole text instead of inserting at the selection.
    box.SetText(std::move(text));
    return true;
}

// Has its own tests instead of RefusalReason, so a disabled window is not turned away here. The
// two buttons matter just for their own states; restoring needs neither.
bool UserInput::SetWindowState(Form& form, WinState state) {
    if (!form.Loaded() || !form.Visible()) return Refuse(form, u"the window is not shown");
    if (Form* m = ModalForm(); m && m != &form)
        return Refuse(form, u"the modal window " + m->Name() + u" is open");
    if (state == WinState::Minimized && !form.MinButton())
        return Refuse(form, u"the window has no minimise button");
    if (state == WinState::Maximized && !form.MaxButton())
        return Refuse(form, u"the window has no maximise button");
    form.SetWindowState(state);
    return true;
}

namespace {

// Returns the first match in the form's list, or null, without asking whether the button is
// enabled or visible.
CommandButton* ButtonOf(Form& form, bool cancel) {
    for (const auto& c : form.Controls())
        if (c->Kind() == ControlKind::CommandButton) {
            auto& b = static_cast<CommandButton&>(*c);
            if (cancel ? b.Cancel() : b.Default()) return &b;
        }
    return nullptr;
}

bool PressButtonOf(Form& form, bool cancel) {
    CommandButton* b = ButtonOf(form, cancel);
    if (!b) return Refuse(form, cancel ? u"the window has no cancel button" : u"no default button");
    // Going through Click means a disabled or hidden button is refused with its own reason.
    return UserInput::Click(*b);
}

}  // namespace

bool UserInput::Enter(Form& form) { return PressButtonOf(form, false); }
bool UserInput::Escape(Form& form) { return PressButtonOf(form, true); }

bool UserInput::Close(Form& form) {
    if (!form.Loaded() || !form.Visible()) return Refuse(form, u"the window is not shown");
    // A window without a close box passes the request to its cancel button, if it has one, so the
    // program's own cancel code runs. This comes before the modal test below, but Click makes that
    // test itself.
    if ((!form.ControlBox() || form.BorderStyle() == 0) && ButtonOf(form, true))
        return PressButtonOf(form, true);
    if (!form.ControlBox() || form.BorderStyle() == 0)
        return Refuse(form, u"the window has no close command");
    if (!form.CloseCommandEnabled()) return Refuse(form, u"the close command is greyed");
    if (Form* m = ModalForm(); m && m != &form)
        return Refuse(form, u"the modal window " + m->Name() + u" is open");
    // The mode tells Unload that the request came from the window's own close command. The true
    // below says the request was passed on; no outcome of Unload is read.
    form.Unload(UnloadMode::FormControlMenu);
    return true;
}

}  // namespace platform
