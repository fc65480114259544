// What the native backends (Qt, Win32) share in mirroring the model: the
// binding each control has to its native side, found by the control or by
// its id; the user's actions queued for controls that may be gone when they
// run; twips to pixels; and the trace of what reaches the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "internal.h"
#include "platform/backend.h"
#include "platform/ui.h"

namespace platform::detail {

// The control's name in a trace: "Form" or "Form.Control". The last one is
// kept: a countdown traces the same picture twice a second.
class TraceSubject {
  public:
    const std::u16string& Of(const Control& c);

  private:
    uint64_t of_ = 0;
    std::u16string name_;
};

// Scroll bars with Min above Max run upside down in the model; a native
// range needs min <= max, so such a bar is mirrored (its values negated).
struct NativeScroll {
    int Min = 0, Max = 0, Value = 0;
};
NativeScroll ToNativeScroll(const VScrollBar& bar);
// The model's value of a native position.
int FromNativeScroll(const VScrollBar& bar, int native);

// Native is the backend's Impl, deriving from Mirror<Binding, Native>: the
// decisions (which kind of control takes which native step, with its binding
// marked as syncing so the native echo is not taken for the user's) are made
// here, and Native holds only the steps:
//   static bool HasNative(const Binding&)  the control has a native side
//   SetCheck(Binding&, int)              a check box's 0, 1 or 2 (grey)
//   SetOption(Binding&, bool)            an option button's dot
//   SetReadOnly(Binding&, bool)          a locked text box
//   SetScroll(Binding&, const VScrollBar&)  a scroll bar's range and place
//   SetBoxText(Binding&, const std::u16string&)  a text box's text
//   SetCaption(CaptionControl&, Binding&)  a label's, button's or frame's caption
//   int ItemCount(Binding&), std::u16string Item(Binding&, int)  a combo's items
//   SetItems(Binding&, const ComboBox&)   a combo's items, put again
//   SetListIndex(Binding&, int)           a combo's selected item
// and a form's window:
//   SetTitle(Form&, Binding&)             its title
//   EnableForm(Form&, Binding&)           enabled or not
//   ShowForm(Form&)                       shown or hidden, in its state
//   ApplyWindowState(Form&)               minimised, maximised or normal
//   SetZOrder(Form&, Binding&)            on top of the others or not
//   ApplyPlace(Control&)                  its place and size
//   RefreshKeyboard(Form&)                what Tab reaches, once it moved
//   RepaintForm(Binding&)                 painted again
//   ApplyIcon(Form&)                      its icon
//   SetCloseCommand(Form&, Binding&)      its system menu's Close
// and a control's:
//   DrawnTextChanged(const Control&)      a picture's text, for screen readers
//   bool ApplyApart(Control&, Property)   true where the kind has its own
//                                         mirroring (menus; Win32: lines, images)
//   EnableControl(Control&, Binding&)     enabled or not
//   SetBackColor, SetForeColor, SetFont (Control&, Binding&)
//   PlaceControl(Control&)                its place, and of those inside it
//   SetToolTip(Control&, Binding&)        its tooltip
//   SetAlignment(Label&, Binding&)        a label's alignment
//   SetBorderStyle(Control&, Binding&)    a label's or picture's border
//   SetPicture(Image&, Binding&)          an image's picture
//   SetSelection(TextBox&, Binding&)      a text box's selection
//   Refit(Control&)                       its caption fitted to its box again
// and a new form's first sync:
//   bool building                         true while a form's natives are made
//   SyncAllControls(Form&)                every property of the form and its controls
//   ShowSynced(Form&)                     shown, once Tab's stops are settled
template <typename Binding, typename Native>
class Mirror {
  public:
    explicit Mirror(Backend& backend) : backend_(backend) {}

    Binding* Find(const Control& c) {
        auto it = bindings_.find(&c);
        return it == bindings_.end() ? nullptr : &it->second;
    }
    // The control of that id while it is mirrored; null once it is gone.
    Control* ById(uint64_t id) const {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }
    Binding& Bind(Control& c, Binding b) {
        byId_[c.Id()] = &c;
        return bindings_[&c] = std::move(b);
    }
    // Forgets the form's and its controls' bindings.
    void Unbind(const Form& form) {
        for (const auto& c : form.Controls()) {
            byId_.erase(c->Id());
            bindings_.erase(c.get());
        }
        byId_.erase(form.Id());
        bindings_.erase(&form);
    }
    // Calls f(control, binding) for every binding, in no particular order.
    template <typename F>
    void ForEachBinding(F&& f) {
        for (auto& [control, b] : bindings_) f(*control, b);
    }
    // The first binding (in that same order) that pred holds for; null if none.
    template <typename F>
    Binding* FindBinding(F&& pred) {
        for (auto& [control, b] : bindings_)
            if (pred(*control, b)) return &b;
        return nullptr;
    }

    // Queues a user's action on a control for the next DoEvents; it is
    // dropped when the control is gone by then.
    void Post(const Control& c, std::function<void(Control&)> action) {
        const uint64_t id = c.Id();
        PostInput([this, id, action = std::move(action)] {
            if (Control* x = ById(id)) action(*x);
        });
    }

    double Tppx() { return backend_.Screen().TwipsPerPixelX; }
    double Tppy() { return backend_.Screen().TwipsPerPixelY; }
    int Px(double twips) { return ToPixel(twips / Tppx()); }
    int Py(double twips) { return ToPixel(twips / Tppy()); }

    void SetTrace(TraceSink sink) { trace_ = std::move(sink); }
    bool Tracing() const { return static_cast<bool>(trace_); }
    void Trace(std::string_view event, const Control& c, std::u16string_view detail) {
        if (trace_) trace_(event, traceSubject_.Of(c), detail);
    }

    // Every property of a new form, once all its controls are made; what Tab
    // reaches is settled once every control has its place.
    void SyncAll(Form& form) {
        bool& building = native().building;
        const bool nested = building;
        building = true;
        native().SyncAllControls(form);
        building = nested;
        native().RefreshKeyboard(form);
        native().ShowSynced(form);
    }

    // A control's property onto its native side, a form's onto its window:
    // one case per property, each a step or two.
    void Apply(Control& c, Property p) {
        if (p == Property::DrawnText) return native().DrawnTextChanged(c);
        if (c.Kind() == ControlKind::Form) return ApplyForm(static_cast<Form&>(c), p);
        if (native().ApplyApart(c, p)) return;
        Binding* b = Find(c);
        if (!b || !Native::HasNative(*b)) return;
        switch (p) {
            case Property::Caption:
                ApplyCaption(c, *b);
                break;
            case Property::Enabled:
                native().EnableControl(c, *b);
                native().RefreshKeyboard(c.Parent());
                break;
            case Property::Visible:
                native().RefreshKeyboard(c.Parent());
                break;
            case Property::BackColor:
                native().SetBackColor(c, *b);
                break;
            case Property::ForeColor:
                native().SetForeColor(c, *b);
                break;
            case Property::Font:
                native().SetFont(c, *b);
                break;
            case Property::Place:
                native().PlaceControl(c);
                native().RefreshKeyboard(c.Parent());
                break;
            case Property::ToolTip:
                native().SetToolTip(c, *b);
                break;
            case Property::Value:
                SyncValue(c);
                if (c.Kind() == ControlKind::OptionButton) native().RefreshKeyboard(c.Parent());
                break;
            case Property::List:
                SyncList(c);
                break;
            case Property::Alignment:
                if (c.Kind() == ControlKind::Label)
                    native().SetAlignment(static_cast<Label&>(c), *b);
                break;
            case Property::BorderStyle:
                native().SetBorderStyle(c, *b);
                break;
            case Property::Picture:
                if (c.Kind() == ControlKind::Image) native().SetPicture(static_cast<Image&>(c), *b);
                break;
            case Property::Selection:
                if (c.Kind() == ControlKind::TextBox)
                    native().SetSelection(static_cast<TextBox&>(c), *b);
                break;
            default:
                break;
        }
        if (p == Property::Caption || p == Property::Font || p == Property::Place ||
            p == Property::List)
            native().Refit(c);
    }

    // A form's property onto its window.
    void ApplyForm(Form& form, Property p) {
        Binding* b = Find(form);
        if (!b || !Native::HasNative(*b)) return;
        switch (p) {
            case Property::Caption:
                native().SetTitle(form, *b);
                break;
            case Property::Enabled:
                native().EnableForm(form, *b);
                break;
            case Property::Visible:
                native().ShowForm(form);
                break;
            case Property::WindowState:
                native().ApplyWindowState(form);
                break;
            case Property::ZOrder:
                native().SetZOrder(form, *b);
                break;
            case Property::Place:
                native().ApplyPlace(form);
                native().RefreshKeyboard(form);
                break;
            case Property::BackColor:
            case Property::Font:
                native().RepaintForm(*b);
                break;
            case Property::Icon:
                native().ApplyIcon(form);
                break;
            case Property::CloseCommand:
                native().SetCloseCommand(form, *b);
                break;
            default:
                break;
        }
    }

    // The model's value: a check box's, an option button's, a text box's
    // lock, a scroll bar's range and place.
    void SyncValue(Control& c) {
        Binding* b = Find(c);
        if (!b || !Native::HasNative(*b)) return;
        b->syncing = true;
        switch (c.Kind()) {
            case ControlKind::CheckBox:
                native().SetCheck(*b, static_cast<CheckBox&>(c).Value());
                break;
            case ControlKind::OptionButton:
                native().SetOption(*b, static_cast<OptionButton&>(c).Value());
                break;
            case ControlKind::TextBox:
                native().SetReadOnly(*b, static_cast<TextBox&>(c).Locked());
                break;
            case ControlKind::VScrollBar:
                native().SetScroll(*b, static_cast<VScrollBar&>(c));
                break;
            default:
                break;
        }
        b->syncing = false;
    }
    // A combo's items are put again only where they differ from the
    // model's; then its selection.
    void SyncList(Control& c) {
        Binding* b = Find(c);
        if (!b || !Native::HasNative(*b) || c.Kind() != ControlKind::ComboBox) return;
        auto& combo = static_cast<ComboBox&>(c);
        b->syncing = true;
        bool same = native().ItemCount(*b) == combo.ListCount();
        for (int i = 0; same && i < combo.ListCount(); ++i)
            same = native().Item(*b, i) == combo.List(i);
        if (!same) native().SetItems(*b, combo);
        native().SetListIndex(*b, combo.ListIndex());
        b->syncing = false;
    }
    // A text box's text, unless the user's typing is still on its way.
    void SyncText(Control& c) {
        Binding* b = Find(c);
        if (!b || !Native::HasNative(*b) || c.Kind() != ControlKind::TextBox || b->pendingEdits > 0)
            return;
        b->syncing = true;
        native().SetBoxText(*b, static_cast<TextBox&>(c).Text());
        b->syncing = false;
    }
    // A text box's caption is its text, a combo's its list. (A form's
    // is its window's title, set by the form's own dispatch.)
    void ApplyCaption(Control& c, Binding& b) {
        if (auto* captioned = dynamic_cast<CaptionControl*>(&c))
            native().SetCaption(*captioned, b);
        else if (c.Kind() == ControlKind::TextBox)
            SyncText(c);
        else if (c.Kind() == ControlKind::ComboBox)
            SyncList(c);
    }

  private:
    Native& native() { return static_cast<Native&>(*this); }

    Backend& backend_;
    std::unordered_map<const Control*, Binding> bindings_;
    std::unordered_map<uint64_t, Control*> byId_;
    TraceSink trace_;
    TraceSubject traceSubject_;
};

}  // namespace platform::detail
