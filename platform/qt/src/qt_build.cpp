// Building the windows: a form's window and the widget of each kind of
// control, wired to post the user's actions.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/layout.h"
#include "platform/qt_backend.h"
#include "platform/resources.h"
#include "qt_internal.h"
#include "qt_surface.h"
#include "qt_widgets.h"

namespace platform {

using detail::FromNativeScroll;
using qt::Binding;
using qt::FormWindow;
using qt::FromDisplay;
using qt::FromQ;
using qt::ToQ;
using qt::ToQColor;

// Builds the Qt window of a form and a widget or menu entry for its controls, and turns Qt signals
// into UserInput calls that are handed to Post. CreateForm binds the window first, lets
// CreateControl make and bind the controls, and then sets parents, stacking, state, tab order and
// focus, in that order. Signal handlers that need a Binding look it up again by control, and its
// syncing flag tells them to ignore changes that come from the model. Check boxes, option buttons,
// lists, scroll bars and text are written back from the model after the posted input, so the
// widget shows what the model accepted. DropForm orphans the window, removes the bindings and
// returns the window to its caller without deleting it.
FormWindow* QtBackend::Impl::DropForm(Form& form) {
    FormWindow* w = Window(form);
    if (w) w->Orphan();
    Unbind(form);
    return w;
}

void QtBackend::Impl::CreateForm(Form& form) {
    SetWindowIcon();
    auto* window = new FormWindow(*this, form);
    // CreateControl fetches the window through the form and uses it unchecked, so this binding
    // must exist before the first control is made.
    Bind(form, Binding{&form, window});
    if (form.HasMenuBar()) window->EnsureMenuBar();
    for (const auto& c : form.Controls()) CreateControl(form, *c);
    // Containers come first in a layout, but do not rely on it.
    for (const auto& c : form.Controls()) {
        Binding* b = Find(*c);
        // A menu control is bound with a null widget, as it lives in a QMenu or QAction, and has
        // no parent to set.
        if (!b || !b->widget) continue;
        QWidget* parent = window->Client();
        if (Control* box = c->Container(); box && box != &form)
            if (QWidget* w = Widget(*box)) parent = w;
        // Qt hides a widget whose parent changes and stacks it above its new siblings, so this
        // pass must be finished before the lines are lowered.
        if (b->widget->parentWidget() != parent) b->widget->setParent(parent);
    }
    // lower() works among the children of one parent and puts the widget beneath all of them, so
    // of two sibling lines the later one in Controls() ends up at the bottom.
    for (const auto& c : form.Controls()) {
        if (c->Kind() == ControlKind::Line) Widget(*c)->lower();  // lines lie under controls
        // Controls without a caption are named after their row.
        if (c->Kind() == ControlKind::TextBox || c->Kind() == ControlKind::ComboBox ||
            c->Kind() == ControlKind::VScrollBar)
            Widget(*c)->setAccessibleName(ToQ(AccessibleName(*c)));
    }
    // Buttons, labels and menu entries were made without text, so the model's state is applied
    // here, once the bindings and parents are in place.
    SyncAll(form);
    SetTabOrder(form);
    // An alert shown while the user types elsewhere: the window manager is
    // asked not to give it the keyboard (_NET_WM_USER_TIME 0 on X11).
    window->setAttribute(Qt::WA_ShowWithoutActivating, !form.TakesFocus());
    // Qt gives the focus to the first control in tab order when the window
    // becomes active, unless the window has a focus widget already.
    if (Control* first = form.FirstFocus())
        if (QWidget* w = Widget(*first)) w->setFocus(Qt::OtherFocusReason);
}

// The function holds the control by reference, so the control must outlive the widget that calls
// it. The click is made inside the callable given to Post, on the control passed back as x.
std::function<void()> QtBackend::Impl::Clicked(Control& c) {
    return [this, &c] { Post(c, [](Control& x) { UserInput::Click(x); }); };
}

QWidget* QtBackend::Impl::NewLabel(Control& c, QWidget* client) {
    auto click = Clicked(c);
    auto* w = new qt::ClickLabel(click, client);
    // QLabel guesses the format by default, and a caption that looks like HTML would be rendered
    // instead of shown as written.
    w->setTextFormat(Qt::PlainText);
    w->setWordWrap(true);
    w->setAutoFillBackground(true);
    return w;
}

QWidget* QtBackend::Impl::NewButton(Control& c, QWidget* client) {
    auto click = Clicked(c);
    auto* w = new qt::ModelButton(client);
    // In a dialog Qt makes push buttons auto-default, so that Enter presses the focused one; this
    // switches that off.
    w->setAutoDefault(false);
    QObject::connect(w, &QPushButton::clicked, click);
    return w;
}

QWidget* QtBackend::Impl::NewFrame(QWidget* client) {
    auto* w = new qt::ModelFrame(client);
    w->setAutoFillBackground(true);
    return w;
}

QWidget* QtBackend::Impl::NewCheckBox(Control& c, QWidget* client) {
    auto* w = new qt::ModelCheckBox(client);
    // Tristate lets the box display the partially checked state. The standard QCheckBox click
    // would then step from unchecked to partially checked, so the state that remains after a click
    // has to come from SyncValue.
    w->setTristate(true);
    w->setAutoFillBackground(true);
    // clicked is not emitted when code sets the state, so writing the value back cannot post
    // another click and no syncing test is needed.
    QObject::connect(w, &QCheckBox::clicked, [this, &c] {
        Post(c, [this](Control& x) {
            UserInput::Click(x);
            SyncValue(x);
        });
    });
    return w;
}

QWidget* QtBackend::Impl::NewOptionButton(Control& c, QWidget* client) {
    auto* w = new qt::ModelRadioButton(client);
    w->OnArrow([this, &c](int direction) { MoveInGroup(c, direction); });
    // Auto-exclusive buttons would uncheck their siblings by themselves and refuse to leave a
    // group without a choice. With it off the model decides, and the arrow keys go through
    // MoveInGroup.
    w->setAutoExclusive(false);
    w->setAutoFillBackground(true);
    QObject::connect(w, &QRadioButton::clicked, [this, &c] {
        Post(c, [this](Control& x) {
            UserInput::Click(x);
            SyncValue(x);
        });
    });
    return w;
}

// What the user types goes to the model; the widget shows the model's text
// once the last of the posted edits is taken.
std::function<void(QString)> QtBackend::Impl::Typed(Control& c) {
    return [this, &c](QString text) {
        Binding* self = Find(c);
        // QPlainTextEdit reports text set by code as well as typing; without this test a sync
        // would come back as user input.
        if (!self || self->syncing) return;
        // If two keys arrive before their posts run, the count reaches 2. The first post lowers it
        // to 1 and leaves the widget alone, the second lowers it to 0 and syncs; syncing after the
        // first would wipe out the second key.
        ++self->pendingEdits;
        Post(c, [this, text](Control& x) {
            auto& t = static_cast<TextBox&>(x);
            UserInput::TypeText(t, FromDisplay(text, t.MultiLine()));
            // The binding is looked up anew because handling the input may have removed it since
            // the edit was posted.
            if (Binding* bb = Find(x); bb && --bb->pendingEdits == 0) SyncText(x);
        });
    };
}

QWidget* QtBackend::Impl::NewTextBox(TextBox& box, QWidget* client) {
    auto typed = Typed(box);
    // MultiLine() picks the widget class once, at creation, so a later change would need a new
    // widget.
    if (box.MultiLine()) {
        auto* w = new qt::ModelTextEdit(client);
        w->setTabChangesFocus(true);
        // ScrollBars() is a bit set: 1 is horizontal, 2 is vertical, 3 both. The horizontal bit
        // also turns wrapping off, since wrapped lines leave nothing to scroll sideways.
        w->setVerticalScrollBarPolicy(box.ScrollBars() & 2 ? Qt::ScrollBarAlwaysOn
                                                           : Qt::ScrollBarAlwaysOff);
        w->setHorizontalScrollBarPolicy(box.ScrollBars() & 1 ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAlwaysOff);
        w->setLineWrapMode(box.ScrollBars() & 1 ? QPlainTextEdit::NoWrap
                                                : QPlainTextEdit::WidgetWidth);
        QObject::connect(w, &QPlainTextEdit::textChanged, [w, typed] { typed(w->toPlainText()); });
        return w;
    }
    auto* w = new QLineEdit(client);
    w->setMaxLength(TextBox::kSingleLineMaxLength);
    // A paste or drop may bring line breaks, which a line edit keeps
    // (drawn as spaces): they become spaces at once, where the cursor is.
    QObject::connect(w, &QLineEdit::textEdited, [w, typed](const QString& text) {
        if (!text.contains(u'\r') && !text.contains(u'\n')) return typed(text);
        const QString one = ToQ(SingleLineText(FromQ(text)));
        // Converting the text before the cursor on its own gives the new cursor position even
        // where the conversion changes the length.
        const int cursor =
            static_cast<int>(SingleLineText(FromQ(text.left(w->cursorPosition()))).size());
        // setText moves the cursor to the end and does not emit textEdited, so the cursor is
        // restored and typed is called by hand.
        w->setText(one);
        w->setCursorPosition(cursor);
        typed(one);
    });
    return w;
}

QWidget* QtBackend::Impl::NewComboBox(Control& c, QWidget* client) {
    auto* w = new QComboBox(client);
    w->setEditable(false);
    // activated comes from the user's choice, also when the current item is picked again, so
    // SelectItem may receive the index that is already selected.
    QObject::connect(w, &QComboBox::activated, [this, &c](int index) {
        Binding* self = Find(c);
        if (!self || self->syncing) return;
        SyncList(c);  // the model moves it
        Post(c, [this, index](Control& x) {
            UserInput::SelectItem(static_cast<ComboBox&>(x), index);
            SyncList(x);
        });
    });
    return w;
}

QWidget* QtBackend::Impl::NewScrollBar(Control& c, QWidget* client) {
    auto* w = new qt::ModelScrollBar(client);
    // With tracking off the value stays put while the thumb is dragged; the sliderReleased handler
    // reports where it was let go.
    w->setTracking(false);
    w->setFocusPolicy(Qt::StrongFocus);  // a tab stop; the arrows move it
    QObject::connect(w, &QAbstractSlider::actionTriggered, [this, &c, w](int action) {
        Binding* self = Find(c);
        if (!self || self->syncing) return;
        auto& bar = static_cast<VScrollBar&>(c);
        // Zero means no step: jumps to either end and moves with the thumb up keep it and are sent
        // as ScrollTo with the target.
        int direction = 0;
        bool page = false;
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                direction = 1;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                direction = -1;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                direction = 1, page = true;
                break;
            case QAbstractSlider::SliderPageStepSub:
                direction = -1, page = true;
                break;
            case QAbstractSlider::SliderMove:
                if (w->isSliderDown()) return;  // a drag: the release decides
                break;
            default:
                break;
        }
        // Qt emits actionTriggered after moving the slider position but before copying it to the
        // value. The target must be read first; putting the position back then keeps Qt from
        // changing the value itself.
        const int target = FromNativeScroll(bar, w->sliderPosition());
        w->setSliderPosition(w->value());  // the model moves it
        Post(c, [this, direction, page, target](Control& x) {
            auto& v = static_cast<VScrollBar&>(x);
            if (direction == 0)
                UserInput::ScrollTo(v, target);
            else if (page)
                UserInput::ScrollPage(v, direction);
            else
                UserInput::ScrollLine(v, direction);
            SyncValue(x);
        });
    });
    QObject::connect(w, &QAbstractSlider::sliderReleased, [this, &c, w] {
        const int target = FromNativeScroll(static_cast<VScrollBar&>(c), w->sliderPosition());
        Post(c, [this, target](Control& x) {
            UserInput::ScrollTo(static_cast<VScrollBar&>(x), target);
            SyncValue(x);
        });
    });
    return w;
}

QWidget* QtBackend::Impl::NewImage(Control& c, QWidget* client) {
    auto click = Clicked(c);
    auto* w = new qt::ClickLabel(click, client);
    // QLabel would otherwise centre the picture vertically.
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return w;
}

// Makes the entry a submenu, a separator or a plain action and fills b, which CreateControl binds
// afterwards.
void QtBackend::Impl::NewMenu(Form& form, Menu& menu, Binding& b) {
    FormWindow* window = Window(form);
    // Submenus and plain actions are made by different calls, so whether some control names this
    // menu as its parent must be known beforehand.
    bool holdsItems = false;
    for (const auto& other : form.Controls())
        if (other->Kind() == ControlKind::Menu && static_cast<Menu&>(*other).ParentMenu() == &menu)
            holdsItems = true;
    window->EnsureMenuBar();
    // A parent menu has to come before its items in Controls(); if it is not bound yet, into is
    // null and the item lands on the menu bar.
    Binding* parent = menu.ParentMenu() ? Find(*menu.ParentMenu()) : nullptr;
    QMenu* into = parent ? parent->menu : nullptr;
    if (holdsItems) {
        b.menu = into ? into->addMenu(QString()) : window->MenuBar()->addMenu(QString());
        b.action = b.menu->menuAction();
    } else if (into && menu.Caption() == u"-") {
        b.action = into->addSeparator();
    } else {
        b.action = into ? into->addAction(QString()) : window->MenuBar()->addAction(QString());
        QObject::connect(b.action, &QAction::triggered, [this, &menu] {
            Binding* self = Find(menu);
            // Qt flips a checkable action before it emits triggered, so the mark is set back to
            // the model's state and the click decides whether it changes.
            if (self && self->action) self->action->setChecked(menu.Checked());
            Post(menu, [](Control& x) { UserInput::Click(x); });
        });
    }
}

// The casts rely on Kind() matching the object's class. A nested Form kind returns early, so
// nothing is bound for it here.
void QtBackend::Impl::CreateControl(Form& form, Control& c) {
    QWidget* client = Window(form)->Client();
    Binding b{&c, nullptr};
    switch (c.Kind()) {
        case ControlKind::Label:
            b.widget = NewLabel(c, client);
            break;
        case ControlKind::CommandButton:
            b.widget = NewButton(c, client);
            break;
        case ControlKind::Frame:
            b.widget = NewFrame(client);
            break;
        case ControlKind::CheckBox:
            b.widget = NewCheckBox(c, client);
            break;
        case ControlKind::OptionButton:
            b.widget = NewOptionButton(c, client);
            break;
        case ControlKind::TextBox:
            b.widget = NewTextBox(static_cast<TextBox&>(c), client);
            break;
        case ControlKind::ComboBox:
            b.widget = NewComboBox(c, client);
            break;
        case ControlKind::VScrollBar:
            b.widget = NewScrollBar(c, client);
            break;
        case ControlKind::PictureBox:
            b.widget = new qt::SurfaceWidget(*this, c, client);
            break;
        case ControlKind::Line:
            b.widget = new qt::LineWidget(client);
            break;
        case ControlKind::Image:
            b.widget = NewImage(c, client);
            break;
        case ControlKind::Menu:
            NewMenu(form, static_cast<Menu&>(c), b);
            break;
        case ControlKind::Form:
            return;
    }
    Bind(c, b);
}

}  // namespace platform
