// Forms and controls of the window-system layer.
//
// A window class derives from Form and names its layout file; the form builds
// its controls from that layout, and the class takes typed references to them:
//
//     class FrmMain : public platform::Form {
//     public:
//         FrmMain() : Form(u"FrmMain") { CmdStart.OnClick([this] { CmdStart_Click(); }); }
//         platform::CommandButton& CmdStart = Get<platform::CommandButton>(u"CmdStart");
//         platform::ControlArray<platform::VScrollBar> VscM = Array<platform::VScrollBar>(u"VscM");
//     };
//
// Lengths are twips. Properties are read by Name() and set by SetName(...).
// The event rules live here and hold for every backend: setting a check box's
// value, a scroll bar's value, a list index or a text box's text from code runs
// the change or click handler as the user's action would (only when the value
// really changes); selecting an option button from code unselects the others of
// its container and runs its click handler, unselecting runs nothing; setting a
// form's window state, width or height runs its resize handler before the call
// returns. A value out of a property's range is refused with
// UiError(InvalidPropertyValue) and changes nothing.
//
// Everything runs on the one user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace platform {

struct Layout;
struct LayoutEntry;
class Form;

// ---------------------------------------------------------------------------
// Colours: 0x00BBGGRR, or with the high bit set a system colour by its index in
// the low byte (resolved by the backend).
// ---------------------------------------------------------------------------

namespace sys_color {
inline constexpr Color WindowBackground = 0x80000005;  // COLOR_WINDOW
inline constexpr Color WindowText = 0x80000008;
inline constexpr Color Highlight = 0x8000000D;
inline constexpr Color ButtonFace = 0x8000000F;
inline constexpr Color ButtonShadow = 0x80000010;
inline constexpr Color ButtonText = 0x80000012;
inline constexpr Color Highlight3D = 0x80000014;
inline constexpr Color DarkShadow3D = 0x80000015;
}  // namespace sys_color

constexpr Color Rgb(int red, int green, int blue) {
    return static_cast<Color>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr bool IsSystemColor(Color c) { return (c & 0x80000000u) != 0; }
// The RGB value of a colour; a system colour is asked of the backend.
Color ResolveColor(Color c);

struct FontSpec {
    std::u16string Name = u"ＭＳ Ｐゴシック";
    double Size = 9;  // points
    bool Bold = false;
    bool Italic = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// ---------------------------------------------------------------------------
// Errors of the layer, numbered as the window system's runtime numbers them.
// ---------------------------------------------------------------------------

enum class UiErrorKind {
    InvalidPropertyValue,  // 380: a value outside the property's range
    MissingProperty,       // 438: the object has no such property or method
    NoSuchControl,         // 340: no control (or array element) of that name
};

class UiError : public std::runtime_error {
  public:
    UiError(UiErrorKind kind, const std::string& what);
    UiErrorKind Kind() const noexcept { return kind_; }
    int32_t Number() const noexcept;

  private:
    UiErrorKind kind_;
};

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------

enum class ControlKind {
    Form,
    Label,
    CommandButton,
    CheckBox,
    OptionButton,
    TextBox,
    VScrollBar,
    ComboBox,
    Frame,
    PictureBox,
    Line,
    Image,
    Menu,
};

// Which property changed; backends mirror it onto their native widgets.
enum class Property {
    Caption,  // caption or text
    Enabled,
    Visible,
    BackColor,
    ForeColor,
    Font,
    Place,  // left, top, width, height (or a line's end points)
    ToolTip,
    Value,  // check box, option button, scroll bar value and range
    List,   // list entries and index
    Alignment,
    BorderStyle,
    Picture,
    WindowState,
    ZOrder,
    Checked,
    Selection,
    Icon,          // a form's icon
    CloseCommand,  // a form's close command was greyed
    DrawnText,     // what a form or picture box shows as text (Surface::DrawnText)
};

class Control {
  public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    ControlKind Kind() const { return kind_; }
    const std::u16string& Name() const { return name_; }
    // Index in its control array; -1 when the control is not in one.
    int16_t Index() const { return index_; }
    // "VscM(4)", "CmdStart"; a form's own name for a form.
    std::u16string FullName() const;
    // The form that holds the control; a form is its own.
    Form& Parent() const { return *form_; }
    // The frame, picture box or form the control sits in; null for a form.
    Control* Container() const { return container_; }
    // A number unique among the live controls of the process.
    uint64_t Id() const { return id_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool on);
    const std::u16string& Tag() const { return tag_; }
    void SetTag(std::u16string tag) { tag_ = std::move(tag); }
    const std::u16string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::u16string text);

    // Outer place in the container's coordinates (a form's: on the screen).
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double v) { Move(v, top_, width_, height_); }
    void SetTop(double v) { Move(left_, v, width_, height_); }
    void SetHeight(double v) { Move(left_, top_, width_, v); }
    virtual void Move(double left, double top, double width, double height);

    // The drawing surface of a form or picture box; null for other kinds.
    virtual Surface* GetSurface() { return nullptr; }

    // Runs when the control is clicked (and for the kinds whose value a click
    // sets, when that value changes).
    void OnClick(std::function<void()> handler) { click_ = std::move(handler); }

    // True when a user's input can reach the control: it, its containers and
    // its form are enabled and visible, it lies at least partly inside the
    // window, and no modal window of another form is open.
    bool AcceptsInput() const;
    // True when some of the control lies inside its form's client area and
    // inside each container's box. What lies beyond the window's edge (the
    // noodle panel at the compact height) is not seen and takes no input.
    bool InView() const;
    // What a screen reader calls the control when it has no caption of its
    // own and no label beside it (the layout's `label`).
    const std::u16string& DesignLabel() const { return label_; }

  protected:
    Control(ControlKind kind, Form* form, const LayoutEntry* entry);
    void Changed(Property p);
    void FireClick();
    static void Fire(const std::function<void()>& handler);
    // Design values from a layout entry; called on creation and reload.
    virtual void ApplyDesign(const LayoutEntry& entry);

    // Backend-visible storage shared by the kinds.
    std::u16string caption_;

  private:
    friend class Form;
    friend class UserInput;
    ControlKind kind_;
    std::u16string name_;
    int16_t index_ = -1;
    Form* form_ = nullptr;
    Control* container_ = nullptr;
    uint64_t id_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    std::u16string tag_;
    std::u16string toolTip_;
    std::u16string label_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::function<void()> click_;
};

// Controls with colours and a font.
class ColoredControl : public Control {
  public:
    Color BackColor() const { return backColor_; }
    // For a form or picture box this also clears its drawing.
    virtual void SetBackColor(Color c);
    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color c);
    const FontSpec& Font() const { return font_; }
    void SetFont(const FontSpec& f);

  protected:
    using Control::Control;
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    Color backColor_ = sys_color::ButtonFace;
    Color foreColor_ = sys_color::ButtonText;
    FontSpec font_;
};

// Controls with a caption.
class CaptionControl : public ColoredControl {
  public:
    const std::u16string& Caption() const { return caption_; }
    virtual void SetCaption(std::u16string text);

  protected:
    using ColoredControl::ColoredControl;
};

// 0 left, 1 right, 2 centre.
enum class TextAlign : int32_t { Left = 0, Right = 1, Center = 2 };

class Label : public CaptionControl {
  public:
    Label(Form* form, const LayoutEntry* entry);
    TextAlign Alignment() const { return alignment_; }
    void SetAlignment(TextAlign a);
    // 0 none, 1 single line.
    int32_t BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int32_t style);

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    TextAlign alignment_ = TextAlign::Left;
    int32_t borderStyle_ = 0;
};

class CommandButton : public CaptionControl {
  public:
    CommandButton(Form* form, const LayoutEntry* entry);
    // Enter anywhere in the form presses the default button (but a focused
    // button presses itself); Esc presses the cancel button.
    bool Default() const { return default_; }
    bool Cancel() const { return cancel_; }

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    bool default_ = false, cancel_ = false;
};

class Frame : public CaptionControl {
  public:
    Frame(Form* form, const LayoutEntry* entry);
};

// Value 0 unticked, 1 ticked, 2 grey.
class CheckBox : public CaptionControl {
  public:
    CheckBox(Form* form, const LayoutEntry* entry);
    int32_t Value() const { return value_; }
    // 0..2; a change runs the click handler.
    void SetValue(int32_t v);

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    int32_t value_ = 0;
};

// One selected option button per container.
class OptionButton : public CaptionControl {
  public:
    OptionButton(Form* form, const LayoutEntry* entry);
    bool Value() const { return value_; }
    // true: unselects the others of the container, then runs the click handler
    // if the button was not selected; false: unselects it, running nothing.
    void SetValue(bool selected);

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    bool value_ = false;
};

// A single-line text box holds one line: each line break in what it is given
// (CR LF, a lone CR, a lone LF) becomes one space, as pasting into a browser's
// text field does.
std::u16string SingleLineText(std::u16string_view text);

class TextBox : public ColoredControl {
  public:
    // What a single-line box takes, in UTF-16 units: the default limit of
    // both the Windows edit control and Qt's line edit.
    static constexpr int32_t kSingleLineMaxLength = 32767;

    TextBox(Form* form, const LayoutEntry* entry);
    const std::u16string& Text() const { return caption_; }
    // A change runs the change handler. A single-line box keeps the text as
    // SingleLineText makes it, cut to kSingleLineMaxLength (never inside a
    // surrogate pair).
    void SetText(std::u16string text);
    bool MultiLine() const { return multiLine_; }
    bool Locked() const { return locked_; }
    void SetLocked(bool on);
    // 0 none, 1 horizontal, 2 vertical, 3 both.
    int32_t ScrollBars() const { return scrollBars_; }
    int32_t SelStart() const { return selStart_; }
    void SetSelStart(int32_t start);
    int32_t SelLength() const { return selLength_; }
    void SetSelLength(int32_t length);
    void OnChange(std::function<void()> handler) { change_ = std::move(handler); }

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    friend class UserInput;
    bool multiLine_ = false;
    bool locked_ = false;
    int32_t scrollBars_ = 0;
    int32_t selStart_ = 0;
    int32_t selLength_ = 0;
    std::function<void()> change_;
};

// A drop-down list: the text is always one of the entries (or empty).
class ComboBox : public ColoredControl {
  public:
    ComboBox(Form* form, const LayoutEntry* entry);
    // The selected entry's text; empty when none is selected.
    const std::u16string& Text() const { return caption_; }
    // Selects the entry with this text; a text that is no entry is invalid.
    void SetText(const std::u16string& text);
    int32_t ListCount() const { return static_cast<int32_t>(list_.size()); }
    // Entry i (0-based); out of range gives an empty text.
    std::u16string List(int32_t i) const;
    void AddItem(std::u16string item);
    void Clear();
    int32_t ListIndex() const { return listIndex_; }
    // -1..ListCount()-1; a change runs the click handler.
    void SetListIndex(int32_t i);

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    std::vector<std::u16string> list_;
    int32_t listIndex_ = -1;
};

// A vertical scroll bar: Min at the top; the top arrow lowers the value by
// SmallChange, the bottom arrow raises it.
class VScrollBar : public Control {
  public:
    VScrollBar(Form* form, const LayoutEntry* entry);
    int32_t Value() const { return value_; }
    // Between Min and Max (either may be the larger); outside is refused. A
    // change runs the change handler.
    void SetValue(int32_t v);
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    // A range that excludes the value brings the value to the nearest end
    // (running the change handler).
    void SetMin(int32_t v);
    void SetMax(int32_t v);
    int32_t SmallChange() const { return smallChange_; }
    int32_t LargeChange() const { return largeChange_; }
    void SetSmallChange(int32_t v);
    void SetLargeChange(int32_t v);
    void OnChange(std::function<void()> handler) { change_ = std::move(handler); }

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    friend class UserInput;
    void ClampToRange();
    int32_t value_ = 0, min_ = 0, max_ = 32767, smallChange_ = 1, largeChange_ = 1;
    std::function<void()> change_;
};

class PictureBox : public ColoredControl, public Surface {
  public:
    PictureBox(Form* form, const LayoutEntry* entry);
    Surface* GetSurface() override { return this; }
    void SetBackColor(Color c) override;
    void Move(double left, double top, double width, double height) override;
    // 0 none, 1 single line (which takes 2 pixels of each side).
    int32_t BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int32_t style);

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    int32_t borderStyle_ = 1;
};

// A line control: its place is the box around its end points.
class Line : public Control {
  public:
    Line(Form* form, const LayoutEntry* entry);
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }
    void SetPoints(double x1, double y1, double x2, double y2);
    Color BorderColor() const { return borderColor_; }
    void SetBorderColor(Color c);

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Color borderColor_ = sys_color::WindowText;
};

class Image : public Control {
  public:
    Image(Form* form, const LayoutEntry* entry);
    // Path of the picture file, resolved against the resources folder.
    const std::u16string& Picture() const { return picture_; }
    void SetPicture(std::u16string path);
    bool Stretch() const { return stretch_; }

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    std::u16string picture_;
    bool stretch_ = false;
};

// A menu of the form's menu bar, or an item of a menu.
class Menu : public Control {
  public:
    Menu(Form* form, const LayoutEntry* entry);
    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string text);
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    // The menu holding this item; null for a menu of the bar.
    Menu* ParentMenu() const;

  protected:
    void ApplyDesign(const LayoutEntry& entry) override;

  private:
    bool checked_ = false;
};

// ---------------------------------------------------------------------------
// Control arrays: controls of one name told apart by Index. A handler set on
// the array receives the element's index.
// ---------------------------------------------------------------------------

template <typename T>
class ControlArray {
  public:
    ControlArray() = default;
    explicit ControlArray(std::vector<T*> elements) : elements_(std::move(elements)) {}

    // The element with this index; NoSuchControl when there is none.
    T& operator()(int16_t index) const {
        for (T* e : elements_)
            if (e->Index() == index) return *e;
        ThrowNoElement(index);
    }
    bool Contains(int16_t index) const {
        for (T* e : elements_)
            if (e->Index() == index) return true;
        return false;
    }
    int16_t Count() const { return static_cast<int16_t>(elements_.size()); }
    int16_t LBound() const { return elements_.empty() ? 0 : elements_.front()->Index(); }
    int16_t UBound() const { return elements_.empty() ? -1 : elements_.back()->Index(); }
    // Elements by ascending index.
    auto begin() const { return elements_.begin(); }
    auto end() const { return elements_.end(); }

    void OnClick(std::function<void(int16_t Index)> handler) const {
        for (T* e : elements_) e->OnClick([handler, i = e->Index()] { handler(i); });
    }
    void OnChange(std::function<void(int16_t Index)> handler) const {
        for (T* e : elements_) e->OnChange([handler, i = e->Index()] { handler(i); });
    }

  private:
    [[noreturn]] void ThrowNoElement(int16_t index) const;
    std::vector<T*> elements_;
};

[[noreturn]] void ThrowNoArrayElement(std::u16string_view name, int16_t index);

template <typename T>
void ControlArray<T>::ThrowNoElement(int16_t index) const {
    ThrowNoArrayElement(elements_.empty() ? std::u16string_view(u"?") : elements_.front()->Name(),
                        index);
}

// ---------------------------------------------------------------------------
// Forms
// ---------------------------------------------------------------------------

enum class WinState : int32_t { Normal = 0, Minimized = 1, Maximized = 2 };

// What asked a form to close (the window system's unload modes).
enum class UnloadMode : int32_t {
    FormControlMenu = 0,  // the user, through the frame's close command
    FormCode = 1,         // Unload from code
    AppWindows = 2,       // the session ends
};

class Form : public CaptionControl, public Surface {
  public:
    // Builds the form and its controls from resources/layouts/<layoutName>.layout.
    explicit Form(std::u16string_view layoutName);
    // Builds it from a layout already read.
    explicit Form(const Layout& layout);
    ~Form() override;

    Surface* GetSurface() override { return this; }

    // The control of that name (and index, for an element of an array); a
    // missing one, or one of another kind, is NoSuchControl.
    template <typename T>
    T& Get(std::u16string_view name, int16_t index = -1) {
        Control& c = Find(name, index);
        if (T* t = dynamic_cast<T*>(&c)) return *t;
        ThrowWrongKind(c);
    }
    template <typename T>
    ControlArray<T> Array(std::u16string_view name) {
        std::vector<T*> out;
        for (Control* c : ArrayElements(name)) {
            T* t = dynamic_cast<T*>(c);
            if (!t) ThrowWrongKind(*c);
            out.push_back(t);
        }
        return ControlArray<T>(std::move(out));
    }
    Control& Find(std::u16string_view name, int16_t index = -1);
    Control* TryFind(std::u16string_view name, int16_t index = -1);
    // Every control, in layout order.
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

    // Window.
    void SetCaption(std::u16string text) override;
    WinState WindowState() const { return windowState_; }
    // Shows the form in that state (loading it first if needed) and runs the
    // resize handler before returning when the state changes.
    void SetWindowState(WinState state);
    // Width and height changes run the resize handler; moving does not.
    void Move(double left, double top, double width, double height) override;
    // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog; fixed after creation.
    int32_t BorderStyle() const { return borderStyle_; }
    bool ControlBox() const { return controlBox_; }
    bool MinButton() const { return minButton_; }
    bool MaxButton() const { return maxButton_; }
    bool HasMenuBar() const;
    // False: showing the form leaves the keyboard with the window that has
    // it; the user gives the form the focus by clicking into it.
    bool TakesFocus() const { return takesFocus_; }
    // The control that has the focus once the form is first made active;
    // null: the window system's choice (the first in tab order).
    Control* FirstFocus() const { return firstFocus_; }
    void SetBackColor(Color c) override;
    // The window's icon: a picture file resolved against the resources folder.
    const std::u16string& Icon() const { return icon_; }
    void SetIcon(std::u16string path);
    // Greys the frame's close command for good: the user can no longer close
    // the form (code still can).
    void DisableCloseCommand();
    bool CloseCommandEnabled() const { return closeCommand_; }

    // Life cycle. A form is loaded by Load() or its first Show(); Load runs
    // the load handler. Unload runs the query-unload and unload handlers
    // (either may cancel), hides the form and marks it unloaded: its next load
    // starts again from the layout's design values.
    bool Loaded() const { return loaded_; }
    void Load();
    void Show();
    // Shows the form modally: input to other forms is refused and the call
    // returns when the form is hidden or unloaded (it runs the event pump).
    void ShowModal();
    void Hide();
    // Returns false when a handler cancelled.
    bool Unload(UnloadMode mode = UnloadMode::FormCode);
    void SetVisible(bool on) override;
    bool IsModal() const { return modal_; }

    // Z-order, as the window system's insert-after positions: -1 above all
    // non-topmost windows (kept on top), -2 no longer kept on top, 0 top of
    // the ordinary windows, 1 bottom.
    void SetZOrder(int32_t insertAfter);
    bool Topmost() const { return topmost_; }

    // Client area (inside frame, caption and menu bar), in twips.
    double ClientWidth() const;
    double ClientHeight() const;

    void OnLoad(std::function<void()> handler) { load_ = std::move(handler); }
    void OnResize(std::function<void()> handler) { resize_ = std::move(handler); }
    // Set cancel to true to keep the form.
    void OnQueryUnload(std::function<void(bool& cancel, UnloadMode mode)> handler) {
        queryUnload_ = std::move(handler);
    }
    void OnUnload(std::function<void(bool& cancel)> handler) { unload_ = std::move(handler); }

    // Drops the form as End does: hidden and unloaded, no handler runs.
    void Discard();

  private:
    friend class Control;
    void Build(const Layout& layout);
    std::vector<Control*> ArrayElements(std::u16string_view name);
    [[noreturn]] void ThrowWrongKind(const Control& c) const;
    void ApplyDesign(const LayoutEntry& entry) override;
    void Reload();
    void FireResize();
    void PlaceAtStartUp();

    std::unique_ptr<Layout> layout_;
    std::vector<std::unique_ptr<Control>> controls_;
    WinState windowState_ = WinState::Normal;
    int32_t borderStyle_ = 2;
    bool controlBox_ = true, minButton_ = true, maxButton_ = true;
    int32_t startUpPosition_ = 0;  // 0 manual, 1 centre over owner, 2 centre of screen
    bool loaded_ = false;
    bool everLoaded_ = false;
    bool placePending_ = false;
    bool shownSinceLoad_ = false;
    bool modal_ = false;
    bool topmost_ = false;
    bool closeCommand_ = true;
    bool takesFocus_ = true;
    Control* firstFocus_ = nullptr;
    std::u16string icon_;
    std::function<void()> load_, resize_;
    std::function<void(bool&, UnloadMode)> queryUnload_;
    std::function<void(bool&)> unload_;
};

// Every live form, in order of creation.
std::vector<Form*> Forms();
// The live form of that name loaded last (or created last); null if none.
Form* FindForm(std::u16string_view name);
// A control by path: "FrmMain", "FrmMain.CmdStart", "FrmMain.VscM(4)".
Control* FindControl(std::u16string_view path);
// The form whose modal show is innermost; null when none is open.
Form* ModalForm();

// ---------------------------------------------------------------------------
// The keyboard's way through a form, and what screen readers call things.
// ---------------------------------------------------------------------------

// Whether the kind of control can take the keyboard's focus at all.
bool TakesFocus(const Control& c);
// Whether Tab stops at the control now: a kind that takes the focus, which
// input can reach (enabled, shown, inside the window). Option buttons that
// share a container are one stop: the selected one, or the first that input
// can reach while none is selected.
bool IsTabStop(const Control& c);
// The form's tab stops in the order Tab visits them: the layout's order.
std::vector<Control*> TabOrder(const Form& form);
// Where the arrow keys go from an option button (+1 down or right, -1 up or
// left): the next one of its group that input can reach, round the ends;
// null when there is no other.
OptionButton* NextInGroup(const OptionButton& from, int direction);
// The name a screen reader gives the control: its caption (without the
// menu-letter marks), the form's caption for a form; for a control without a
// caption (or with an empty one), the caption of what starts its row (the label or option button at
// the left), followed, for a scroll bar, by the unit label to its right
// ("お目覚めタイマー 時"); else the layout's label; else empty.
std::u16string AccessibleName(const Control& c);

// ---------------------------------------------------------------------------
// The user's actions, for backends (and the scripted user): each checks that
// the input can reach the control (refusing it otherwise, returning false) and
// then runs the handlers as the window system does.
// ---------------------------------------------------------------------------

class UserInput {
  public:
    // A button, menu item, label, picture, image or frame: its click handler.
    // A check box: unticked or grey becomes ticked, ticked becomes unticked.
    // An option button: selected. A combo box: nothing (use SelectItem).
    static bool Click(Control& c);
    // A scroll bar's arrows (-1 top, +1 bottom) and track (-1 above the thumb,
    // +1 below): stops at the ends without a change.
    static bool ScrollLine(VScrollBar& bar, int direction);
    static bool ScrollPage(VScrollBar& bar, int direction);
    // A dragged thumb released at `value` (brought into the range).
    static bool ScrollTo(VScrollBar& bar, int32_t value);
    static bool SelectItem(ComboBox& combo, int32_t index);
    // Replaces the text as typing would (refused while locked).
    static bool TypeText(TextBox& box, std::u16string text);
    // The frame's minimise / restore / maximise (refused while another form is
    // modal or the form is not visible).
    static bool SetWindowState(Form& form, WinState state);
    // The frame's close command. A form without a control box presses its
    // cancel button instead (as the window manager's close and Alt+F4 ask);
    // without either it is refused.
    static bool Close(Form& form);
    // Enter and Esc on a form: its default or cancel button's click (refused
    // when it has none, or the button takes no input).
    static bool Enter(Form& form);
    static bool Escape(Form& form);
};

}  // namespace platform
