// Mirroring the model: a form's and its controls' properties onto their
// window and widgets.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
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

using qt::Binding;
using qt::ForDisplay;
using qt::FormWindow;
using qt::FromQ;
using qt::ToQ;
using qt::ToQColor;

namespace qt {

// Shared by SetCaption, which shows the result, and CaptionLines, which measures it, so both see
// the same text. "A&&B &C" comes out as "A&B C".
QString WithoutMnemonic(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Stepping over the ampersand and then copying whatever follows, unexamined, is what turns
        // "&&" into a single "&". The bounds check keeps an ampersand at the very end of the text:
        // nothing follows it, so it is copied itself.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace qt

namespace {

// The vertical part is the same in each case because a QLabel left to itself centres its text
// vertically. Values other than Right and Center are treated as left-aligned.
Qt::Alignment ToQtAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case TextAlign::Center:
            return Qt::AlignHCenter | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Palette colours of a control's normal (active and inactive) state; the
// disabled state keeps the style's grey text.
void SetRole(QPalette& pal, QPalette::ColorRole role, const QColor& c, bool allGroups) {
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
    // Callers pass true for backgrounds, which keep the model's colour when the control is
    // disabled, and false for text, so that a disabled control still greys out.
    if (allGroups) pal.setColor(QPalette::Disabled, role, c);
}

}  // namespace

// The order matters at both ends. Window flags come first because changing them makes Qt hide and
// re-create the window; visibility comes last so that a new window appears with its controls
// already filled in and placed.
void QtBackend::Impl::SyncAllControls(Form& form) {
    ApplyWindowFlags(form);
    for (Property p : {Property::Caption, Property::Enabled, Property::Place}) ApplyForm(form, p);
    for (const auto& c : form.Controls())
        for (Property p :
             {Property::Caption, Property::Enabled, Property::Visible, Property::BackColor,
              Property::Font, Property::Place, Property::ToolTip, Property::Value, Property::List,
              Property::Alignment, Property::BorderStyle, Property::Picture, Property::Checked,
              Property::Selection})
            Apply(*c, p);
    ApplyVisible(form);
}

void QtBackend::Impl::SetTitle(Form& form, Binding& b) {
    b.widget->setWindowTitle(ToQ(form.Caption()));
}

void QtBackend::Impl::EnableForm(Form& form, Binding& b) { b.widget->setEnabled(form.Enabled()); }

// Being topmost is one of the window flags, so these are worked out again before the window is
// raised. A hidden window is not raised here; ApplyVisible does that when it shows one in the
// normal state.
void QtBackend::Impl::SetZOrder(Form& form, Binding& b) {
    ApplyWindowFlags(form);
    if (b.widget->isVisible()) b.widget->raise();
}

// The binding must be a form's, since the cast to FormWindow is unchecked. The update is queued by
// Qt, so several calls in a row end in one paint.
void QtBackend::Impl::RepaintForm(Binding& b) {
    static_cast<FormWindow*>(b.widget)->Client()->update();
}

// Builds the whole set of flags from the model each time, then compares it with the window's.
// CustomizeWindowHint turns off Qt's default title bar parts, so each wanted part has to be named
// below.
void QtBackend::Impl::ApplyWindowFlags(Form& form) {
    FormWindow* w = Window(form);
    if (!w) return;
    // A modal form is a dialog to the window manager too.
    Qt::WindowFlags flags =
        (ModalForm() == &form ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (form.BorderStyle() == 0) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint;
        if (form.ControlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // The minimize button depends on the control box too: with ControlBox off and MinButton
        // on, the window gets a bare title bar with no buttons.
        if (form.ControlBox() && form.MinButton()) flags |= Qt::WindowMinimizeButtonHint;
    }
    if (form.Topmost()) flags |= Qt::WindowStaysOnTopHint;
    // Setting the flags hides the window even when nothing differs, so equal flags must stop here
    // or a shown window would flicker at each call.
    if (w->windowFlags() == flags) return;
    // Read before the flags change, because afterwards the window is hidden and the answer would
    // be lost.
    const bool shown = w->isVisible();
    w->Applying([&] { w->setWindowFlags(flags); });
    // Changing the flags re-creates a shown window hidden.
    if (shown) ApplyVisible(form);
}

// The window shows when the form is both visible and loaded. A hidden window is opened in the
// model's state; one already on screen is passed to ApplyWindowState. That method calls back here
// just for a window that is not visible, so the two do not chase each other.
void QtBackend::Impl::ApplyVisible(Form& form) {
    FormWindow* w = Window(form);
    if (!w) return;
    const bool want = form.Visible() && form.Loaded();
    w->Applying([&] {
        if (!want) {
            w->hide();
            return;
        }
        Qt::WindowStates state = Qt::WindowNoState;
        if (form.WindowState() == WinState::Minimized) state = Qt::WindowMinimized;
        if (form.WindowState() == WinState::Maximized) state = Qt::WindowMaximized;
        if (!w->isVisible()) {
            // Set before show(), so that a minimized or maximized form opens that way instead of
            // appearing at normal size first.
            w->setWindowState(state);
            w->show();
            if (state == Qt::WindowNoState) {
                w->raise();
                // A form that does not take the focus is still raised, but the window the user is
                // working in stays active.
                if (form.TakesFocus()) w->activateWindow();
            }
        } else if (w->windowState() != state) {
            ApplyWindowState(form);
        }
    });
}

void QtBackend::Impl::ApplyWindowState(Form& form) {
    FormWindow* w = Window(form);
    if (!w || !w->isVisible()) {
        // A state change can arrive while the window is hidden although the form should be seen.
        // ApplyVisible then shows it with the new state, so nothing more is left to do here.
        if (w && form.Visible() && form.Loaded()) ApplyVisible(form);
        return;
    }
    w->Applying([&] {
        switch (form.WindowState()) {
            case WinState::Minimized:
                if (!w->isMinimized()) w->showMinimized();
                break;
            case WinState::Maximized:
                if (!w->isMaximized()) w->showMaximized();
                break;
            case WinState::Normal:
                // A window already in its normal state is left alone; otherwise a repeated call
                // would raise it and take the focus again.
                if (w->isMinimized() || w->isMaximized()) {
                    w->showNormal();
                    w->raise();
                    if (form.TakesFocus()) w->activateWindow();
                }
                break;
        }
    });
}

// Three cases: a form's window with its menu bar and client area, a line given by its two ends,
// and other controls given by a rectangle. Model units become pixels through Px and Py.
void QtBackend::Impl::ApplyPlace(Control& c) {
    if (c.Kind() == ControlKind::Form) {
        auto& form = static_cast<Form&>(c);
        FormWindow* w = Window(form);
        if (!w) return;
        const FrameInsets in = owner.FrameOf(form);
        const int menu = form.HasMenuBar() ? menuBarHeight : 0;
        const int width = std::max(Px(form.Width()) - in.Left - in.Right, 1);
        // The form's height is that of the whole window, while Qt is given the size inside the
        // frame. The top inset counts the menu bar, which lies inside Qt's window, so its height
        // is added back. For a form 300 high with insets 45 and 4 and a menu of 19, this gives 300
        // - 26 - 4 = 270, and the client area below gets 270 - 19 = 251. The lower limit of menu +
        // 1 leaves the client area at least one pixel.
        const int height = std::max(Py(form.Height()) - (in.Top - menu) - in.Bottom, menu + 1);
        // A window centred though larger than the screen would overhang its
        // top and left edges: its title bar stays on the screen, where it can
        // still be moved.
        int x = Px(form.Left()), y = Py(form.Top());
        if (QScreen* primary = QGuiApplication::primaryScreen()) {
            const QRect room = primary->availableGeometry();
            x = std::max(x, room.left());
            y = std::max(y, room.top());
        }
        w->Applying([&] {
            w->setFixedSize(width, height);
            w->move(x, y);
        });
        if (w->MenuBar()) w->MenuBar()->setGeometry(0, 0, width, menu);
        w->Client()->setGeometry(0, menu, width, height - menu);
        return;
    }
    QWidget* w = Widget(c);
    if (!w) return;
    int dx = 0, dy = 0;
    // A picture box's border takes 2 pixels, and what it holds is placed from inside that border:
    // a control at pixel 10 goes to 12. SetBorderStyle therefore places the contents again when
    // the border comes or goes.
    if (Control* box = c.Container(); box && box->Kind() == ControlKind::PictureBox &&
                                      static_cast<PictureBox*>(box)->BorderStyle() == 1)
        dx = dy = 2;
    if (c.Kind() == ControlKind::Line) {
        auto& line = static_cast<Line&>(c);
        // A line may run in any direction, so its ends are handed over as they are rather than as
        // a rectangle. The colour goes with them.
        static_cast<qt::LineWidget*>(w)->Set(Px(line.X1()) + dx, Py(line.Y1()) + dy,
                                             Px(line.X2()) + dx, Py(line.Y2()) + dy,
                                             ToQColor(ResolveColor(line.BorderColor())));
        return;
    }
    // A negative width or height in the model becomes an empty widget.
    w->setGeometry(Px(c.Left()) + dx, Py(c.Top()) + dy, std::max(Px(c.Width()), 0),
                   std::max(Py(c.Height()), 0));
}

void QtBackend::Impl::ApplyColors(Control& c) {
    QWidget* w = Widget(c);
    auto* colored = dynamic_cast<ColoredControl*>(&c);
    if (!w || !colored) return;
    const QColor back = ToQColor(ResolveColor(colored->BackColor()));
    const QColor fore = ToQColor(ResolveColor(colored->ForeColor()));
    QPalette pal = w->palette();
    switch (c.Kind()) {
        case ControlKind::Label:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            // On a frame of the same colour the frame shows through: the
            // style shades a frame's inside, and a filled box would stand
            // out from it.
            if (Control* box = c.Container(); box && box->Kind() == ControlKind::Frame)
                w->setAutoFillBackground(
                    ResolveColor(static_cast<ColoredControl*>(box)->BackColor()) !=
                    ResolveColor(colored->BackColor()));
            SetRole(pal, QPalette::Window, back, true);
            SetRole(pal, QPalette::WindowText, fore, false);
            break;
        case ControlKind::Frame:
            SetRole(pal, QPalette::Window, back, true);
            SetRole(pal, QPalette::WindowText, fore, false);
            // Whether these controls fill their background depends on the frame's colour, so they
            // must be decided again when it changes. Frames inside are skipped, which also keeps
            // this call from going deeper than one level.
            for (const auto& other : c.Parent().Controls())
                if (other->Container() == &c && other->Kind() != ControlKind::Frame)
                    ApplyColors(*other);
            break;
        case ControlKind::TextBox:
            SetRole(pal, QPalette::Base, back, true);
            SetRole(pal, QPalette::Text, fore, false);
            break;
        case ControlKind::ComboBox:
            SetRole(pal, QPalette::Base, back, true);
            SetRole(pal, QPalette::Button, back, true);
            SetRole(pal, QPalette::Text, fore, false);
            SetRole(pal, QPalette::ButtonText, fore, false);
            break;
        case ControlKind::PictureBox:
            // A picture box paints its own surface, so it needs a repaint and no palette.
            w->update();
            return;
        default:
            return;
    }
    w->setPalette(pal);
}

void QtBackend::Impl::SetCheck(Binding& b, int value) {
    static_cast<QCheckBox*>(b.widget)->setCheckState(
        value == 1 ? Qt::Checked : (value == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
}

void QtBackend::Impl::SetOption(Binding& b, bool on) {
    static_cast<QRadioButton*>(b.widget)->setChecked(on);
}

void QtBackend::Impl::SetReadOnly(Binding& b, bool locked) {
    if (auto* line = qobject_cast<QLineEdit*>(b.widget)) {
        line->setReadOnly(locked);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(b.widget)) {
        // This must come before the interaction flags, because QPlainTextEdit resets them here.
        // Unlocking needs no further step for the same reason: editing flags come back with
        // setReadOnly(false).
        edit->setReadOnly(locked);
        // Still read with the keyboard: the arrows move and scroll.
        if (locked)
            edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void QtBackend::Impl::SetScroll(Binding& b, const VScrollBar& bar) {
    auto* w = static_cast<QScrollBar*>(b.widget);
    const detail::NativeScroll native = detail::ToNativeScroll(bar);
    // The range goes in before the value, since Qt clamps a value to the current range. Going from
    // 0..100 to 0..500 with a value of 300, the other order would leave the bar at 100.
    w->setRange(native.Min, native.Max);
    w->setSingleStep(std::max(bar.SmallChange(), 1));
    w->setPageStep(std::max(bar.LargeChange(), 1));
    w->setValue(native.Value);
    w->setSliderPosition(native.Value);
}

int QtBackend::Impl::ItemCount(Binding& b) { return static_cast<QComboBox*>(b.widget)->count(); }

std::u16string QtBackend::Impl::Item(Binding& b, int i) {
    return FromQ(static_cast<QComboBox*>(b.widget)->itemText(i));
}

// Clearing drops the current index, and adding the first item to an empty QComboBox normally
// selects it. The model's choice therefore has to be set with SetListIndex after this, not before.
void QtBackend::Impl::SetItems(Binding& b, const ComboBox& combo) {
    auto* w = static_cast<QComboBox*>(b.widget);
    w->clear();
    for (int i = 0; i < combo.ListCount(); ++i) w->addItem(ToQ(combo.List(i)));
}

void QtBackend::Impl::SetListIndex(Binding& b, int i) {
    static_cast<QComboBox*>(b.widget)->setCurrentIndex(i);
}

// Text that already matches is not set again, because that would move the cursor and lose the
// selection and undo history while the user types. The comparison uses the widget's line breaks,
// so a model text of "a\r\nb" equals a widget's "a\nb".
void QtBackend::Impl::SetBoxText(Binding& b, const std::u16string& model) {
    const QString text = ForDisplay(model);
    if (auto* line = qobject_cast<QLineEdit*>(b.widget)) {
        if (line->text() != text) line->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(b.widget)) {
        if (edit->toPlainText() != text) edit->setPlainText(text);
    }
}

void QtBackend::Impl::ApplyMenu(Menu& menu, Binding& b, Property p) {
    if (!b.action) return;
    switch (p) {
        case Property::Caption:
            if (!b.action->isSeparator()) b.action->setText(ToQ(menu.Caption()));
            break;
        case Property::Enabled:
            b.action->setEnabled(menu.Enabled());
            break;
        case Property::Visible:
            b.action->setVisible(menu.Visible());
            break;
        case Property::Checked:
            if (!b.menu && !b.action->isSeparator()) {
                // An item becomes checkable when it is first checked and stays so once unchecked.
                // Items that have not been checked remain plain entries.
                b.action->setCheckable(menu.Checked() || b.action->isCheckable());
                b.action->setChecked(menu.Checked());
            }
            break;
        default:
            break;
    }
}

void QtBackend::Impl::SetCaption(CaptionControl& c, Binding& b) {
    QWidget* w = b.widget;
    switch (c.Kind()) {
        case ControlKind::Label:
            // A QLabel without a buddy shows ampersands literally, so they are taken out here.
            // Group boxes and buttons get the raw caption and handle the mnemonic themselves.
            static_cast<QLabel*>(w)->setText(qt::WithoutMnemonic(ToQ(c.Caption())));
            // Empty, Qt would name it after its frame.
            w->setAccessibleName(c.Caption().empty() ? ToQ(AccessibleName(c)) : QString());
            break;
        case ControlKind::Frame:
            static_cast<QGroupBox*>(w)->setTitle(ToQ(c.Caption()));
            break;
        default:
            // The cast is unchecked: any caption kind without a case above must have a
            // QAbstractButton as its widget.
            static_cast<QAbstractButton*>(w)->setText(ToQ(c.Caption()));
            break;
    }
}

void QtBackend::Impl::SetBorderStyle(Control& c, Binding& b) {
    QWidget* w = b.widget;
    if (c.Kind() == ControlKind::Label) {
        auto* label = static_cast<QLabel*>(w);
        label->setFrameStyle(static_cast<Label&>(c).BorderStyle() == 1
                                 ? QFrame::WinPanel | QFrame::Sunken
                                 : QFrame::NoFrame);
    } else if (c.Kind() == ControlKind::PictureBox) {
        w->update();
        for (const auto& other : c.Parent().Controls())
            if (other->Container() == &c) ApplyPlace(*other);
    }
}

void QtBackend::Impl::SetPicture(Image& image, Binding& b) {
    auto* label = static_cast<QLabel*>(b.widget);
    const QString path = ToQ(image.Picture());
    // A relative name is one of the program's own resources.
    QPixmap pixmap;
    // An empty name clears the picture, an absolute path is read from disk, and a relative one is
    // looked up among the embedded resources. If nothing loads, the pixmap stays null and the
    // label shows no picture.
    if (path.isEmpty() || !QFileInfo(path).isRelative()) {
        if (!path.isEmpty()) pixmap.load(path);
    } else if (const auto bytes = EmbeddedResource(path.toStdString())) {
        pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                            static_cast<uint>(bytes->size()));
    }
    const QSize size(std::max(Px(image.Width()), 1), std::max(Py(image.Height()), 1));
    label->setScaledContents(image.Stretch());
    // QIcon scales a picture down smoothly, keeping its proportions, but does not enlarge it;
    // scaled contents stretches the result to the box. At a screen scale of 1, a 64 by 32 picture
    // in a 32 by 32 box becomes 32 by 16 and is then stretched, while a 16 by 16 one is stretched
    // directly.
    label->setPixmap(image.Stretch() && !pixmap.isNull() ? QIcon(pixmap).pixmap(size) : pixmap);
}

// Menu items have an action instead of a widget, so the widget steps must not run for them. True
// means the property has been dealt with, even when the item has no binding yet.
bool QtBackend::Impl::ApplyApart(Control& c, Property p) {
    if (c.Kind() != ControlKind::Menu) return false;
    if (Binding* b = Find(c)) ApplyMenu(static_cast<Menu&>(c), *b, p);
    return true;
}

void QtBackend::Impl::EnableControl(Control& c, Binding& b) { b.widget->setEnabled(c.Enabled()); }

void QtBackend::Impl::SetForeColor(Control& c, Binding&) {
    // A picture shows the pixels drawn into it: its pen colour shows in
    // later drawing only, so the picture need not be painted again.
    if (c.Kind() != ControlKind::PictureBox) ApplyColors(c);
}

// Sets the font at its natural width. FitCaption starts again from the same font description and
// condenses it where the caption is too wide.
void QtBackend::Impl::SetFont(Control& c, Binding& b) {
    if (auto* colored = dynamic_cast<ColoredControl*>(&c))
        b.widget->setFont(qt::ToQFont(colored->Font()));
}

void QtBackend::Impl::PlaceControl(Control& c) {
    ApplyPlace(c);
    if (c.Kind() == ControlKind::PictureBox || c.Kind() == ControlKind::Frame)
        for (const auto& other : c.Parent().Controls())
            if (other->Container() == &c) ApplyPlace(*other);
}

void QtBackend::Impl::SetToolTip(Control& c, Binding& b) {
    b.widget->setToolTip(ToQ(c.ToolTipText()));
}

void QtBackend::Impl::SetAlignment(Label& label, Binding& b) {
    static_cast<QLabel*>(b.widget)->setAlignment(ToQtAlign(label.Alignment()));
}

// Applies to single-line boxes. The text has to be in place first, since replacing it drops the
// selection. A length of 0 selects nothing and puts the cursor at SelStart.
void QtBackend::Impl::SetSelection(TextBox& box, Binding& b) {
    if (auto* line = qobject_cast<QLineEdit*>(b.widget))
        line->setSelection(box.SelStart(), box.SelLength());
}

}  // namespace platform
