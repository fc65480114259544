// Forms: building one from its layout, loading, showing and unloading it,
// and the list of the program's forms with the modal ones among them.
#include <algorithm>
#include <cmath>
#include <string>

#include "internal.h"
#include "platform/backend.h"
#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace platform {

using detail::DesignError;
using detail::Invalid;

namespace {

// In order of creation and not owned: Build adds a form, ~Form removes it. The static inside a
// function exists from the first use on, even for a form built during static initialisation.
std::vector<Form*>& FormList() {
    static std::vector<Form*> v;
    return v;
}
// The innermost modal form is last; ShowModal's guard adds and removes the entries.
std::vector<Form*>& ModalStack() {
    static std::vector<Form*> v;
    return v;
}

// Resends the listed properties after Reload has reset the fields in bulk. WindowState is not
// among them, so Reload sends it separately.
void NotifyAll(Control& c) {
    Backend* b = CurrentBackend();
    if (!b) return;
    for (Property p : {Property::Caption, Property::Enabled, Property::Visible, Property::BackColor,
                       Property::ForeColor, Property::Font, Property::Place, Property::ToolTip,
                       Property::Value, Property::List, Property::Alignment, Property::BorderStyle,
                       Property::Picture, Property::Checked, Property::Selection})
        b->ControlChanged(c, p);
}

}  // namespace

// The form names itself as its form and passes no layout entry, since its design is only applied
// in Build, once the controls exist.
Form::Form(std::u16string_view layoutName)
    : CaptionControl(ControlKind::Form, this, nullptr),
      Surface(static_cast<ColoredControl&>(*this)) {
    Build(LoadLayout(layoutName));
}

Form::Form(const Layout& layout)
    : CaptionControl(ControlKind::Form, this, nullptr),
      Surface(static_cast<ColoredControl&>(*this)) {
    Build(layout);
}

// The form leaves both lists before the backend hears of it, so Forms() and ModalForm() no longer
// return it during FormDestroyed.
Form::~Form() {
    auto& forms = FormList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    auto& modal = ModalStack();
    modal.erase(std::remove(modal.begin(), modal.end(), this), modal.end());
    if (Backend* b = CurrentBackend()) b->FormDestroyed(*this);
}

namespace {

// The entry must come from the form's own layout_ copy, as in Build, because the control is given
// its address.
std::unique_ptr<Control> MakeControl(Form* form, const LayoutEntry& e) {
    switch (e.Kind) {
        case ControlKind::Label:
            return std::make_unique<Label>(form, &e);
        case ControlKind::CommandButton:
            return std::make_unique<CommandButton>(form, &e);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBox>(form, &e);
        case ControlKind::OptionButton:
            return std::make_unique<OptionButton>(form, &e);
        case ControlKind::TextBox:
            return std::make_unique<TextBox>(form, &e);
        case ControlKind::VScrollBar:
            return std::make_unique<VScrollBar>(form, &e);
        case ControlKind::ComboBox:
            return std::make_unique<ComboBox>(form, &e);
        case ControlKind::Frame:
            return std::make_unique<Frame>(form, &e);
        case ControlKind::PictureBox:
            return std::make_unique<PictureBox>(form, &e);
        case ControlKind::Line:
            return std::make_unique<Line>(form, &e);
        case ControlKind::Image:
            return std::make_unique<Image>(form, &e);
        case ControlKind::Menu:
            return std::make_unique<Menu>(form, &e);
        case ControlKind::Form:
            break;
    }
    DesignError(e, "a form inside a form");
}

}  // namespace

void Form::Build(const Layout& layout) {
    // A private copy, because Reload applies the same design again long after the caller's layout
    // may be gone.
    layout_ = std::make_unique<Layout>(layout);
    name_ = layout_->Form.Name;
    try {
        // All controls are created before containers are resolved, so a control may name a
        // container that comes later in the layout.
        for (const LayoutEntry& e : layout_->Controls) {
            // Name and index together must be unique: elements 0 and 1 of one array pass, a second
            // element 0 does not.
            if (TryFind(e.Name, e.Index)) DesignError(e, "a second control of this name");
            controls_.push_back(MakeControl(this, e));
        }
        for (size_t i = 0; i < controls_.size(); ++i) {
            const LayoutEntry& e = layout_->Controls[i];
            Control& c = *controls_[i];
            if (e.Container.empty()) {
                c.container_ = this;
                // A null container marks a top-level menu; HasMenuBar relies on it.
                if (c.Kind() == ControlKind::Menu) c.container_ = nullptr;
                continue;
            }
            Control* holder = nullptr;
            for (const auto& other : controls_)
                if (other->FullName() == e.Container) holder = other.get();
            if (!holder) DesignError(e, "no container " + ToUtf8(e.Container));
            // Menus go only into menus, and other controls only into a Frame or PictureBox; a
            // mismatch either way is a design error.
            const bool menu = c.Kind() == ControlKind::Menu;
            if (menu != (holder->Kind() == ControlKind::Menu) ||
                (!menu && holder->Kind() != ControlKind::Frame &&
                 holder->Kind() != ControlKind::PictureBox))
                DesignError(e, ToUtf8(e.Container) + " cannot hold it");
            c.container_ = holder;
        }
        // Runs after the controls are made, because the form's design looks up its first focus
        // among them.
        ApplyDesign(layout_->Form);
        for (size_t i = 0; i < controls_.size(); ++i)
            controls_[i]->ApplyDesign(layout_->Controls[i]);
    } catch (const LayoutError& err) {
        // Puts the layout's source in front of the message, since the inner error does not know
        // which layout it came from.
        throw LayoutError(layout_->SourceName + ": " + err.what());
    }
    // Registered last: if the constructor throws, ~Form does not run, and an earlier entry would
    // be left dangling in the list.
    FormList().push_back(this);
    if (Backend* b = CurrentBackend()) b->FormCreated(*this);
}

// Runs in Build and again on each Reload, so every field it covers is set to the design value or
// its default and keeps nothing from the last load.
void Form::ApplyDesign(const LayoutEntry& e) {
    CaptionControl::ApplyDesign(e);
    container_ = nullptr;
    visible_ = false;  // a form shows when shown
    borderStyle_ = e.BorderStyle.value_or(2);
    if (borderStyle_ < 0 || borderStyle_ > 5) DesignError(e, "a form's border is 0..5");
    controlBox_ = e.ControlBox.value_or(true);
    minButton_ = e.MinButton.value_or(true);
    maxButton_ = e.MaxButton.value_or(true);
    startUpPosition_ = e.StartUpPosition.value_or(0);
    takesFocus_ = e.TakeFocus.value_or(true);
    firstFocus_ = nullptr;
    if (e.FirstFocus) {
        for (const auto& c : controls_)
            if (c->FullName() == *e.FirstFocus) firstFocus_ = c.get();
        // Comparing FullName lets an element of a control array be named; a menu is refused even
        // when found.
        if (!firstFocus_ || firstFocus_->Kind() == ControlKind::Menu)
            DesignError(e, "no control " + ToUtf8(*e.FirstFocus) + " to have the focus");
    }
    const int32_t state = e.WindowState.value_or(0);
    if (state < 0 || state > 2) DesignError(e, "windowstate is 0..2");
    windowState_ = static_cast<WinState>(state);
    topmost_ = false;
    icon_ = e.Icon.value_or(u"");
    // A design size is the inner area the controls were laid out in; the
    // form's own width and height include its frame, caption and menu bar.
    if (Backend* b = CurrentBackend()) {
        // FrameOf reads the border style, so that must be set by now. Style 2 without a menu bar,
        // at 15 twips per pixel, adds 8 * 15 = 120 to the width and 26 * 15 = 390 to the height.
        const FrameInsets f = b->FrameOf(*this);
        const ScreenInfo screen = b->Screen();
        width_ += (f.Left + f.Right) * screen.TwipsPerPixelX;
        height_ += (f.Top + f.Bottom) * screen.TwipsPerPixelY;
    }
    SetAutoRedraw(e.AutoRedraw.value_or(false));
    // Comes after the frame has been added, when the form's size is final.
    ResetSurface();
}

// Returns the form to its design for a new load. The control objects stay the same, so pointers to
// them remain valid.
void Form::Reload() {
    ApplyDesign(layout_->Form);
    for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->ApplyDesign(layout_->Controls[i]);
    // The backend is told only after all controls are reset, so it does not see a mixture of old
    // and new values.
    NotifyAll(*this);
    Changed(Property::WindowState);
    for (const auto& c : controls_) NotifyAll(*c);
}

Control& Form::Find(std::u16string_view name, int16_t index) {
    // The throwing form of TryFind. A missing array element is named with its index, as in
    // 'item(2)'; a negative index is left out of the message.
    if (Control* c = TryFind(name, index)) return *c;
    std::string what = "no control '" + ToUtf8(name);
    if (index >= 0) what += "(" + std::to_string(index) + ")";
    throw UiError(UiErrorKind::NoSuchControl, what + "' on " + ToUtf8(Name()));
}

Control* Form::TryFind(std::u16string_view name, int16_t index) {
    // Both name and index must match exactly, so looking up an array's name with index -1 finds
    // none of its elements.
    for (const auto& c : controls_)
        if (c->Name() == name && c->Index() == index) return c.get();
    return nullptr;
}

// Elements come back in index order, whatever their order in the layout, and gaps between indexes
// are allowed. A name that exists only outside an array counts as missing.
std::vector<Control*> Form::ArrayElements(std::u16string_view name) {
    std::vector<Control*> out;
    for (const auto& c : controls_)
        if (c->Name() == name && c->Index() >= 0) out.push_back(c.get());
    if (out.empty())
        throw UiError(UiErrorKind::NoSuchControl,
                      "no control array '" + ToUtf8(name) + "' on " + ToUtf8(Name()));
    std::sort(out.begin(), out.end(),
              [](const Control* a, const Control* b) { return a->Index() < b->Index(); });
    return out;
}

void Form::ThrowWrongKind(const Control& c) const {
    throw UiError(UiErrorKind::NoSuchControl,
                  ToUtf8(c.FullName()) + " on " + ToUtf8(Name()) + " is of another kind");
}

void Form::SetCaption(std::u16string text) {
    if (text == caption_) return;
    caption_ = std::move(text);
    Changed(Property::Caption);
}

void Form::FireResize() { Fire(resize_); }

// Setting the state also loads and shows a hidden form. A form that is already visible only
// changes state.
void Form::SetWindowState(WinState state) {
    if (static_cast<int32_t>(state) < 0 || static_cast<int32_t>(state) > 2)
        Invalid(*this, "WindowState");
    Load();
    // The load handler may have ended the program; nothing must be shown after that.
    if (ProgramEnded()) return;
    // Compared after Load, because both Reload and the load handler can change windowState_.
    const bool changed = state != windowState_;
    windowState_ = state;
    bool firstShow = false;
    if (!Visible()) {
        if (placePending_) PlaceAtStartUp();
        Control::SetVisible(true);
        // Must be read before the flag is set on the next line.
        firstShow = !shownSinceLoad_;
        shownSinceLoad_ = true;
    }
    if (changed) Changed(Property::WindowState);
    // One resize event, even when the state changed and the form was shown for the first time.
    if (changed || firstShow) FireResize();
}

void Form::Move(double left, double top, double width, double height) {
    // Must be worked out before Control::Move overwrites the old size. A change of position alone
    // fires no resize.
    const bool sized = width != Width() || height != Height();
    Control::Move(left, top, width, height);
    if (sized) FireResize();
}

bool Form::HasMenuBar() const {
    // Only visible top-level menus count, so hiding the last of them also takes the bar's 19
    // pixels out of Backend::FrameOf.
    for (const auto& c : controls_)
        if (c->Kind() == ControlKind::Menu && !c->Container() && c->Visible()) return true;
    return false;
}

void Form::SetBackColor(Color c) {
    ColoredControl::SetBackColor(c);
    if (CurrentBackend()) Cls();
}

void Form::SetIcon(std::u16string path) {
    icon_ = std::move(path);
    Changed(Property::Icon);
}

void Form::DisableCloseCommand() {
    if (!closeCommand_) return;
    closeCommand_ = false;
    Changed(Property::CloseCommand);
}

void Form::Load() {
    if (loaded_) return;
    // The first load skips this, because Build has just applied the design.
    if (everLoaded_) Reload();
    // The flags are set before the load handler runs, so a handler that calls Show or Load does
    // not start a second load.
    loaded_ = true;
    everLoaded_ = true;
    placePending_ = true;
    shownSinceLoad_ = false;
    if (Backend* b = CurrentBackend()) b->FormLoadChanged(*this);
    // The handler may unload the form again, so callers test loaded_ afterwards.
    Fire(load_);
}

void Form::PlaceAtStartUp() {
    // Placement happens once per load; showing the form again after a Hide leaves it where it is.
    placePending_ = false;
    if (startUpPosition_ == 0) return;
    const Form* over = nullptr;
    if (startUpPosition_ == 1) {
        // Takes the form created first among the other visible ones. If there is none, the screen
        // is used below.
        for (Form* f : FormList())
            if (f != this && f->Loaded() && f->Visible()) {
                over = f;
                break;
            }
    }
    double left, top;
    if (over) {
        // Centres over that form: at left 1000 and width 6000, a form 4000 wide goes to 1000 +
        // (6000 - 4000) / 2 = 2000.
        left = over->Left() + (over->Width() - Width()) / 2;
        top = over->Top() + (over->Height() - Height()) / 2;
    } else {
        left = (ScreenWidth() - Width()) / 2;
        top = (ScreenHeight() - Height()) / 2;
    }
    // Control::Move instead of Form::Move: the size is unchanged, and Show fires the first resize
    // itself.
    Control::Move(std::round(left), std::round(top), Width(), Height());
}

void Form::Show() {
    Load();
    // Checked after Load, since its handler may have ended the program, unloaded the form or
    // already shown it.
    if (ProgramEnded() || !loaded_ || Visible()) return;
    if (placePending_) PlaceAtStartUp();
    Control::SetVisible(true);
    // The first showing after each load fires a resize; later ones do not.
    if (!shownSinceLoad_) {
        shownSinceLoad_ = true;
        FireResize();
    }
}

void Form::ShowModal() {
    if (modal_ || (loaded_ && Visible()))
        throw UiError(UiErrorKind::InvalidPropertyValue,
                      "Form already displayed; can't show modally (" + ToUtf8(Name()) + ")");
    Load();
    if (!loaded_) return;  // the load handler unloaded it
    // Leaves the modal state in its destructor, so it also ends when a handler throws out of the
    // loop below.
    struct Guard {
        Form* f;
        explicit Guard(Form* form) : f(form) {
            ModalStack().push_back(f);
            f->modal_ = true;
            if (Backend* b = CurrentBackend()) b->ModalChanged();
        }
        ~Guard() {
            auto& m = ModalStack();
            // Removed by value instead of popped, since this form need not be the last entry when
            // its loop ends.
            m.erase(std::remove(m.begin(), m.end(), f), m.end());
            f->modal_ = false;
            if (Backend* b = CurrentBackend()) b->ModalChanged();
        }
    } guard(this);
    Show();
    // Hiding or unloading the form, from whatever handler, is what ends the loop and lets
    // ShowModal return.
    while (loaded_ && Visible()) {
        DoEvents();
        // DoEvents may just have closed the form; waiting now could block until some unrelated
        // event arrived.
        if (!loaded_ || !Visible()) break;
        WaitForEvent();
    }
}

// The form stays loaded and keeps its values; only Unload or Discard brings the design back at the
// next Load.
void Form::Hide() { Control::SetVisible(false); }

void Form::SetVisible(bool on) {
    if (on)
        Show();
    else
        Hide();
}

// Returns true when the form is unloaded afterwards, including when it was not loaded to begin
// with. queryUnload_ is asked first, then unload_; either can cancel, and the form stays loaded.
bool Form::Unload(UnloadMode mode) {
    if (!loaded_) return true;
    bool cancel = false;
    // Once the program has ended the handlers are skipped, so they can no longer stop the unload.
    if (queryUnload_ && !ProgramEnded()) {
        // Calls a copy, so a handler that replaces or clears queryUnload_ does not destroy itself
        // while running.
        auto handler = queryUnload_;
        handler(cancel, mode);
    }
    if (cancel) return false;
    if (unload_ && !ProgramEnded()) {
        auto handler = unload_;
        handler(cancel);
    }
    if (cancel) return false;
    Discard();
    return true;
}

// Unloads without asking any handler. The object and its controls live on, and the next Load
// resets them to the design.
void Form::Discard() {
    Control::SetVisible(false);
    if (!loaded_) return;
    loaded_ = false;
    if (Backend* b = CurrentBackend()) b->FormLoadChanged(*this);
}

// -1 sets the topmost flag, -2 and 1 clear it, and 0 keeps it. All four notify the backend, even
// when the flag is unchanged.
void Form::SetZOrder(int32_t insertAfter) {
    switch (insertAfter) {
        case -1:
            topmost_ = true;
            break;
        case -2:
        case 1:
            topmost_ = false;
            break;
        case 0:
            break;
        default:
            return;  // another window's handle: nothing known to place after
    }
    Changed(Property::ZOrder);
}

double Form::ClientWidth() const { return InnerPixelWidth() * TwipsPerPixelX(); }
double Form::ClientHeight() const { return InnerPixelHeight() * TwipsPerPixelY(); }

// Returns a copy of the list, so a caller's loop survives forms being created or destroyed
// meanwhile, though a pointer in it may then be stale.
std::vector<Form*> Forms() { return FormList(); }

// Several forms may share a name: the last created among the loaded ones wins, and if none is
// loaded, the last created of all.
Form* FindForm(std::u16string_view name) {
    Form* created = nullptr;
    Form* loaded = nullptr;
    for (Form* f : FormList()) {
        if (f->Name() != name) continue;
        created = f;
        if (f->Loaded()) loaded = f;
    }
    return loaded ? loaded : created;
}

// Resolves "Form", "Form.control" or "Form.control(index)"; a path without a dot gives the form
// itself. Unknown names and malformed indexes return null instead of throwing.
Control* FindControl(std::u16string_view path) {
    const size_t dot = path.find(u'.');
    Form* form = FindForm(path.substr(0, dot));
    if (!form || dot == std::u16string_view::npos) return form;
    std::u16string_view rest = path.substr(dot + 1);
    int16_t index = -1;
    if (const size_t open = rest.find(u'('); open != std::u16string_view::npos) {
        if (rest.back() != u')') return nullptr;
        int value = 0;
        // For "item(3)" open is 4 and the length 7, so this reads 7 - 4 - 2 = 1 character, the "3"
        // between the brackets.
        for (char16_t c : rest.substr(open + 1, rest.size() - open - 2)) {
            if (c < u'0' || c > u'9' || value > 3276) return nullptr;
            value = value * 10 + (c - u'0');
        }
        index = static_cast<int16_t>(value);
        rest = rest.substr(0, open);
    }
    return form->TryFind(rest, index);
}

// The innermost modal form, or null when none is shown modally.
Form* ModalForm() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

}  // namespace platform
