#include "platform/qt_backend.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/resources.h"
#include "qt_internal.h"
#include "qt_services.h"
#include "qt_surface.h"
#include "qt_widgets.h"

namespace platform {

using qt::Binding;
using qt::FormWindow;
using qt::FromQ;
using qt::ToQ;
using qt::ToQColor;

namespace qt {

QString WithoutMnemonic(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace qt

namespace {

QString ForDisplay(const std::u16string& text) {
    QString s = ToQ(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::u16string FromDisplay(QString s, bool multiLine) {
    if (multiLine) s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQ(s);
}

// Scroll bars with Min above Max run upside down in the model; Qt needs
// min <= max, so such a bar is mirrored.
bool Reversed(const VScrollBar& b) { return b.Min() > b.Max(); }
int ToQtValue(const VScrollBar& b, int v) { return Reversed(b) ? -v : v; }
int FromQtValue(const VScrollBar& b, int v) { return Reversed(b) ? -v : v; }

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
    if (allGroups) pal.setColor(QPalette::Disabled, role, c);
}

}  // namespace

// ---------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------

QtBackend::Impl::Impl(QtBackend& o) : Mirror(o), owner(o) {
    deadlineFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (deadlineFd < 0) throw std::runtime_error("no timer file for the event loop's waits");
    deadlineNotifier = std::make_unique<QSocketNotifier>(deadlineFd, QSocketNotifier::Read);
    QObject::connect(deadlineNotifier.get(), &QSocketNotifier::activated, [this] {
        uint64_t expirations = 0;
        if (read(deadlineFd, &expirations, sizeof expirations) > 0) deadlineFired = true;
    });
    sound = std::make_unique<qt::Sound>();
    if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance())
        beforeBlocking = QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock,
                                          [this] { PresentAll(); });
}

QtBackend::Impl::~Impl() {
    QObject::disconnect(beforeBlocking);
    ForgetScreenWatch();
    ForEachBinding([](const Control& control, Binding& b) {
        if (control.Kind() == ControlKind::Form) delete b.widget;
    });
    deadlineNotifier.reset();
    close(deadlineFd);
}

void QtBackend::Impl::ArmDeadline(double monotonicSeconds) {
    // steady_clock, which the layer's monotonic clock reads, is CLOCK_MONOTONIC.
    // 0 disarms it.
    itimerspec when{};
    if (monotonicSeconds > 0) {
        const double whole = std::floor(monotonicSeconds);
        when.it_value.tv_sec = static_cast<time_t>(whole);
        when.it_value.tv_nsec = std::max(static_cast<long>((monotonicSeconds - whole) * 1e9), 1L);
    }
    deadlineFired = false;
    timerfd_settime(deadlineFd, TFD_TIMER_ABSTIME, &when, nullptr);
}

QWidget* QtBackend::Impl::Widget(const Control& c) {
    Binding* b = Find(c);
    return b ? b->widget : nullptr;
}

FormWindow* QtBackend::Impl::Window(const Form& f) { return static_cast<FormWindow*>(Widget(f)); }

qt::ImagePeer* QtBackend::Impl::PeerOf(const Control& c) {
    auto it = peers.find(&c);
    return it == peers.end() ? nullptr : it->second;
}

void QtBackend::Impl::ForgetScreenWatch() {
    for (const QMetaObject::Connection& c : screenWatch) QObject::disconnect(c);
    screenWatch.clear();
}

void QtBackend::Impl::PresentAll() {
    if (!drawnTextChanged.empty()) TellScreenReaders();
    while (!unpresented.empty()) {
        qt::ImagePeer* peer = unpresented.back();
        unpresented.pop_back();
        peer->Present();
    }
}

void QtBackend::Impl::SurfaceChanged(const Control& c, const QRect& imageRect) {
    QWidget* w = nullptr;
    if (c.Kind() == ControlKind::Form) {
        if (FormWindow* window = Window(static_cast<const Form&>(c))) w = window->Client();
    } else {
        w = Widget(c);
    }
    if (!w) return;
    const int border = static_cast<qt::SurfaceWidget*>(w)->Border();
    qt::ImagePeer* peer = PeerOf(c);
    if (imageRect.isEmpty()) {
        w->update();
    } else if (peer &&
               qt::PutOnScreen(screenPut, *w, peer->Image(), imageRect, QPoint(border, border))) {
        // A second of a countdown, the cheap way: Qt's repaint of a widget
        // costs several times what the whole second costs otherwise.
        Trace("paint", c, {});
    } else {
        // Now, after the drawing: a posted update request would wake the
        // event loop once more to paint the same pixels.
        w->repaint(imageRect.translated(border, border));
    }
}

void QtBackend::Impl::SetWindowIcon() {
    if (iconSet) return;
    iconSet = true;
    QIcon icon;
    for (const std::string_view name : EmbeddedResourceNames("icon/")) {
        QPixmap pixmap;
        const std::string_view bytes = *EmbeddedResource(name);
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                static_cast<uint>(bytes.size())))
            icon.addPixmap(pixmap);
    }
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

// ---------------------------------------------------------------------------
// Building the widgets
// ---------------------------------------------------------------------------

FormWindow* QtBackend::Impl::DropForm(Form& form) {
    FormWindow* w = Window(form);
    if (w) w->Orphan();
    Unbind(form);
    return w;
}

void QtBackend::Impl::CreateForm(Form& form) {
    SetWindowIcon();
    auto* window = new FormWindow(*this, form);
    Bind(form, Binding{&form, window});
    if (form.HasMenuBar()) window->EnsureMenuBar();
    for (const auto& c : form.Controls()) CreateControl(form, *c);
    // Containers come first in a layout, but do not rely on it.
    for (const auto& c : form.Controls()) {
        Binding* b = Find(*c);
        if (!b || !b->widget) continue;
        QWidget* parent = window->Client();
        if (Control* box = c->Container(); box && box != &form)
            if (QWidget* w = Widget(*box)) parent = w;
        if (b->widget->parentWidget() != parent) b->widget->setParent(parent);
    }
    for (const auto& c : form.Controls()) {
        if (c->Kind() == ControlKind::Line) Widget(*c)->lower();  // lines lie under controls
        // Controls without a caption are named after their row.
        if (c->Kind() == ControlKind::TextBox || c->Kind() == ControlKind::ComboBox ||
            c->Kind() == ControlKind::VScrollBar)
            Widget(*c)->setAccessibleName(ToQ(AccessibleName(*c)));
    }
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

std::function<void()> QtBackend::Impl::Clicked(Control& c) {
    return [this, &c] { Post(c, [](Control& x) { UserInput::Click(x); }); };
}

QWidget* QtBackend::Impl::NewLabel(Control& c, QWidget* client) {
    auto click = Clicked(c);
    auto* w = new qt::ClickLabel(click, client);
    w->setTextFormat(Qt::PlainText);
    w->setWordWrap(true);
    w->setAutoFillBackground(true);
    return w;
}

QWidget* QtBackend::Impl::NewButton(Control& c, QWidget* client) {
    auto click = Clicked(c);
    auto* w = new qt::ModelButton(client);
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
    w->setTristate(true);
    w->setAutoFillBackground(true);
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
        if (!self || self->syncing) return;
        ++self->pendingEdits;
        Post(c, [this, text](Control& x) {
            auto& t = static_cast<TextBox&>(x);
            UserInput::TypeText(t, FromDisplay(text, t.MultiLine()));
            if (Binding* bb = Find(x); bb && --bb->pendingEdits == 0) SyncText(x);
        });
    };
}

QWidget* QtBackend::Impl::NewTextBox(TextBox& box, QWidget* client) {
    auto typed = Typed(box);
    if (box.MultiLine()) {
        auto* w = new qt::ModelTextEdit(client);
        w->setTabChangesFocus(true);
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
        const int cursor =
            static_cast<int>(SingleLineText(FromQ(text.left(w->cursorPosition()))).size());
        w->setText(one);
        w->setCursorPosition(cursor);
        typed(one);
    });
    return w;
}

QWidget* QtBackend::Impl::NewComboBox(Control& c, QWidget* client) {
    auto* w = new QComboBox(client);
    w->setEditable(false);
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
    w->setTracking(false);
    w->setFocusPolicy(Qt::StrongFocus);  // a tab stop; the arrows move it
    QObject::connect(w, &QAbstractSlider::actionTriggered, [this, &c, w](int action) {
        Binding* self = Find(c);
        if (!self || self->syncing) return;
        auto& bar = static_cast<VScrollBar&>(c);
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
        const int target = FromQtValue(bar, w->sliderPosition());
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
        const int target = FromQtValue(static_cast<VScrollBar&>(c), w->sliderPosition());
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
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return w;
}

void QtBackend::Impl::NewMenu(Form& form, Menu& menu, Binding& b) {
    FormWindow* window = Window(form);
    bool holdsItems = false;
    for (const auto& other : form.Controls())
        if (other->Kind() == ControlKind::Menu && static_cast<Menu&>(*other).ParentMenu() == &menu)
            holdsItems = true;
    window->EnsureMenuBar();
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
            if (self && self->action) self->action->setChecked(menu.Checked());
            Post(menu, [](Control& x) { UserInput::Click(x); });
        });
    }
}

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

// ---------------------------------------------------------------------------
// Mirroring the model
// ---------------------------------------------------------------------------

void QtBackend::Impl::SyncAll(Form& form) {
    // Once for the whole form, after every control has its place.
    const bool nested = building;
    building = true;
    SyncAllControls(form);
    building = nested;
    RefreshKeyboard(form);
}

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

void QtBackend::Impl::ApplyForm(Form& form, Property p) {
    FormWindow* w = Window(form);
    if (!w) return;
    switch (p) {
        case Property::Caption:
            w->setWindowTitle(ToQ(form.Caption()));
            break;
        case Property::Enabled:
            w->setEnabled(form.Enabled());
            break;
        case Property::Visible:
            ApplyVisible(form);
            break;
        case Property::WindowState:
            ApplyWindowState(form);
            break;
        case Property::ZOrder:
            ApplyWindowFlags(form);
            if (w->isVisible()) w->raise();
            break;
        case Property::Place:
            ApplyPlace(form);
            RefreshKeyboard(form);
            break;
        case Property::BackColor:
        case Property::Font:
            w->Client()->update();
            break;
        default:
            break;
    }
}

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
        if (form.ControlBox() && form.MinButton()) flags |= Qt::WindowMinimizeButtonHint;
    }
    if (form.Topmost()) flags |= Qt::WindowStaysOnTopHint;
    if (w->windowFlags() == flags) return;
    const bool shown = w->isVisible();
    w->Applying([&] { w->setWindowFlags(flags); });
    // Changing the flags re-creates a shown window hidden.
    if (shown) ApplyVisible(form);
}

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
            w->setWindowState(state);
            w->show();
            if (state == Qt::WindowNoState) {
                w->raise();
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
                if (w->isMinimized() || w->isMaximized()) {
                    w->showNormal();
                    w->raise();
                    if (form.TakesFocus()) w->activateWindow();
                }
                break;
        }
    });
}

void QtBackend::Impl::ApplyPlace(Control& c) {
    if (c.Kind() == ControlKind::Form) {
        auto& form = static_cast<Form&>(c);
        FormWindow* w = Window(form);
        if (!w) return;
        const FrameInsets in = owner.FrameOf(form);
        const int menu = form.HasMenuBar() ? menuBarHeight : 0;
        const int width = std::max(Px(form.Width()) - in.Left - in.Right, 1);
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
    if (Control* box = c.Container(); box && box->Kind() == ControlKind::PictureBox &&
                                      static_cast<PictureBox*>(box)->BorderStyle() == 1)
        dx = dy = 2;
    if (c.Kind() == ControlKind::Line) {
        auto& line = static_cast<Line&>(c);
        static_cast<qt::LineWidget*>(w)->Set(Px(line.X1()) + dx, Py(line.Y1()) + dy,
                                             Px(line.X2()) + dx, Py(line.Y2()) + dy,
                                             ToQColor(ResolveColor(line.BorderColor())));
        return;
    }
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
            w->update();
            return;
        default:
            return;
    }
    w->setPalette(pal);
}

void QtBackend::Impl::SyncValue(Control& c) {
    Binding* b = Find(c);
    if (!b || !b->widget) return;
    b->syncing = true;
    switch (c.Kind()) {
        case ControlKind::CheckBox: {
            const int v = static_cast<CheckBox&>(c).Value();
            static_cast<QCheckBox*>(b->widget)->setCheckState(
                v == 1 ? Qt::Checked : (v == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
            break;
        }
        case ControlKind::OptionButton:
            static_cast<QRadioButton*>(b->widget)->setChecked(
                static_cast<OptionButton&>(c).Value());
            break;
        case ControlKind::TextBox: {
            const bool locked = static_cast<TextBox&>(c).Locked();
            if (auto* line = qobject_cast<QLineEdit*>(b->widget)) {
                line->setReadOnly(locked);
            } else if (auto* edit = qobject_cast<QPlainTextEdit*>(b->widget)) {
                edit->setReadOnly(locked);
                // Still read with the keyboard: the arrows move and scroll.
                if (locked)
                    edit->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                  Qt::TextSelectableByKeyboard);
            }
            break;
        }
        case ControlKind::VScrollBar: {
            auto& bar = static_cast<VScrollBar&>(c);
            auto* w = static_cast<QScrollBar*>(b->widget);
            const int lo = std::min(ToQtValue(bar, bar.Min()), ToQtValue(bar, bar.Max()));
            const int hi = std::max(ToQtValue(bar, bar.Min()), ToQtValue(bar, bar.Max()));
            w->setRange(lo, hi);
            w->setSingleStep(std::max(bar.SmallChange(), 1));
            w->setPageStep(std::max(bar.LargeChange(), 1));
            w->setValue(ToQtValue(bar, bar.Value()));
            w->setSliderPosition(ToQtValue(bar, bar.Value()));
            break;
        }
        default:
            break;
    }
    b->syncing = false;
}

void QtBackend::Impl::SyncList(Control& c) {
    Binding* b = Find(c);
    if (!b || c.Kind() != ControlKind::ComboBox) return;
    auto& combo = static_cast<ComboBox&>(c);
    auto* w = static_cast<QComboBox*>(b->widget);
    b->syncing = true;
    bool same = w->count() == combo.ListCount();
    for (int i = 0; same && i < combo.ListCount(); ++i)
        same = FromQ(w->itemText(i)) == combo.List(i);
    if (!same) {
        w->clear();
        for (int i = 0; i < combo.ListCount(); ++i) w->addItem(ToQ(combo.List(i)));
    }
    w->setCurrentIndex(combo.ListIndex());
    b->syncing = false;
}

void QtBackend::Impl::SyncText(Control& c) {
    Binding* b = Find(c);
    if (!b || c.Kind() != ControlKind::TextBox || b->pendingEdits > 0) return;
    auto& box = static_cast<TextBox&>(c);
    const QString text = ForDisplay(box.Text());
    b->syncing = true;
    if (auto* line = qobject_cast<QLineEdit*>(b->widget)) {
        if (line->text() != text) line->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(b->widget)) {
        if (edit->toPlainText() != text) edit->setPlainText(text);
    }
    b->syncing = false;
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
                b.action->setCheckable(menu.Checked() || b.action->isCheckable());
                b.action->setChecked(menu.Checked());
            }
            break;
        default:
            break;
    }
}

void QtBackend::Impl::ApplyCaption(Control& c, QWidget* w) {
    switch (c.Kind()) {
        case ControlKind::Label: {
            const std::u16string& caption = static_cast<Label&>(c).Caption();
            static_cast<QLabel*>(w)->setText(qt::WithoutMnemonic(ToQ(caption)));
            // Empty, Qt would name it after its frame.
            w->setAccessibleName(caption.empty() ? ToQ(AccessibleName(c)) : QString());
            break;
        }
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            static_cast<QAbstractButton*>(w)->setText(
                ToQ(static_cast<CaptionControl&>(c).Caption()));
            break;
        case ControlKind::Frame:
            static_cast<QGroupBox*>(w)->setTitle(ToQ(static_cast<Frame&>(c).Caption()));
            break;
        case ControlKind::TextBox:
            SyncText(c);
            break;
        case ControlKind::ComboBox:
            SyncList(c);
            break;
        default:
            break;
    }
}

void QtBackend::Impl::ApplyBorderStyle(Control& c, QWidget* w) {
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

void QtBackend::Impl::ApplyPicture(Image& image, QLabel* label) {
    const QString path = ToQ(image.Picture());
    // A relative name is one of the program's own resources.
    QPixmap pixmap;
    if (path.isEmpty() || !QFileInfo(path).isRelative()) {
        if (!path.isEmpty()) pixmap.load(path);
    } else if (const auto bytes = EmbeddedResource(path.toStdString())) {
        pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                            static_cast<uint>(bytes->size()));
    }
    const QSize size(std::max(Px(image.Width()), 1), std::max(Py(image.Height()), 1));
    label->setScaledContents(image.Stretch());
    label->setPixmap(image.Stretch() && !pixmap.isNull() ? QIcon(pixmap).pixmap(size) : pixmap);
}

void QtBackend::Impl::Apply(Control& c, Property p) {
    // A countdown's second: nothing more than this unless a screen reader listens.
    if (p == Property::DrawnText) return DrawnTextChanged(c);
    if (c.Kind() == ControlKind::Form) return ApplyForm(static_cast<Form&>(c), p);
    Binding* b = Find(c);
    if (!b) return;
    if (c.Kind() == ControlKind::Menu) return ApplyMenu(static_cast<Menu&>(c), *b, p);
    QWidget* w = b->widget;
    switch (p) {
        case Property::Caption:
            ApplyCaption(c, w);
            break;
        case Property::Enabled:
            w->setEnabled(c.Enabled());
            RefreshKeyboard(c.Parent());
            break;
        case Property::Visible:
            RefreshKeyboard(c.Parent());
            break;
        case Property::BackColor:
            ApplyColors(c);
            break;
        case Property::ForeColor:
            // A picture shows the pixels drawn into it: its pen colour shows in
            // later drawing only, so the picture need not be painted again.
            if (c.Kind() != ControlKind::PictureBox) ApplyColors(c);
            break;
        case Property::Font:
            if (auto* colored = dynamic_cast<ColoredControl*>(&c))
                w->setFont(qt::ToQFont(colored->Font()));
            break;
        case Property::Place:
            ApplyPlace(c);
            if (c.Kind() == ControlKind::PictureBox || c.Kind() == ControlKind::Frame)
                for (const auto& other : c.Parent().Controls())
                    if (other->Container() == &c) ApplyPlace(*other);
            RefreshKeyboard(c.Parent());
            break;
        case Property::ToolTip:
            w->setToolTip(ToQ(c.ToolTipText()));
            break;
        case Property::Value:
            SyncValue(c);
            if (c.Kind() == ControlKind::OptionButton) RefreshKeyboard(c.Parent());
            break;
        case Property::List:
            SyncList(c);
            break;
        case Property::Alignment:
            if (c.Kind() == ControlKind::Label)
                static_cast<QLabel*>(w)->setAlignment(
                    ToQtAlign(static_cast<Label&>(c).Alignment()));
            break;
        case Property::BorderStyle:
            ApplyBorderStyle(c, w);
            break;
        case Property::Picture:
            if (c.Kind() == ControlKind::Image)
                ApplyPicture(static_cast<Image&>(c), static_cast<QLabel*>(w));
            break;
        case Property::Selection:
            if (c.Kind() == ControlKind::TextBox) {
                auto& box = static_cast<TextBox&>(c);
                if (auto* line = qobject_cast<QLineEdit*>(w))
                    line->setSelection(box.SelStart(), box.SelLength());
            }
            break;
        default:
            break;
    }
    if (p == Property::Caption || p == Property::Font || p == Property::Place ||
        p == Property::List)
        FitCaption(c);
}

QWidget* QtBackend::Impl::DialogParent(const Form* ownerForm) {
    auto usable = [](QWidget* w) { return w && w->isVisible() && !w->isMinimized(); };
    if (ownerForm)
        if (QWidget* w = Window(*ownerForm); usable(w)) return w;
    QWidget* active = QApplication::activeWindow();
    const bool bound = FindBinding(
        [&](const Control&, const Binding& b) { return b.widget == active && usable(active); });
    return bound ? active : nullptr;
}

bool QtBackend::Impl::AnyTopmostShown() {
    return FindBinding([](const Control& control, const Binding& b) {
        return control.Kind() == ControlKind::Form && static_cast<const Form&>(control).Topmost() &&
               b.widget->isVisible();
    });
}

// ---------------------------------------------------------------------------
// QtBackend
// ---------------------------------------------------------------------------

QtBackend::QtBackend() : impl_(std::make_unique<Impl>(*this)) {
    if (!qApp) throw std::logic_error("the Qt backend needs a QApplication");
    qt::InstallFontSubstitutes();
    qt::InstallAccessibleFactory();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(qt::ToQFont(FontSpec{}));
    QMenuBar probe;
    probe.setNativeMenuBar(false);
    probe.addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    impl_->menuBarHeight = std::max(probe.sizeHint().height(), 19);
}

QtBackend::~QtBackend() = default;

void QtBackend::PumpNative() {
    impl_->PresentAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

WaitResult QtBackend::WaitNative(std::optional<double> deadline) {
    Impl& d = *impl_;
    bool armed = false;
    d.PresentAll();
    for (;;) {
        if (InputPending()) {
            if (armed) d.ArmDeadline(0);  // disarm: no stray wake later
            return WaitResult::Input;
        }
        if (deadline) {
            if (*deadline <= MonotonicSeconds()) return WaitResult::Deadline;
            if (!armed || d.deadlineFired) d.ArmDeadline(*deadline);
            armed = true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void QtBackend::FormCreated(Form& form) { impl_->CreateForm(form); }

void QtBackend::FormDestroyed(Form& form) { delete impl_->DropForm(form); }

void QtBackend::FormLoadChanged(Form& form) {
    if (!form.Loaded()) {
        // An unloaded form keeps nothing of what it showed (a scrolled text,
        // a focus): the next load builds its window afresh.
        if (FormWindow* w = impl_->DropForm(form)) {
            w->hide();
            w->deleteLater();  // we may be inside one of its handlers
        }
    } else if (!impl_->Window(form)) {
        impl_->CreateForm(form);
    } else {
        impl_->SyncAll(form);
    }
}

void QtBackend::ControlChanged(Control& c, Property p) { impl_->Apply(c, p); }

void QtBackend::ModalChanged() {
    Impl& d = *impl_;
    Form* modal = ModalForm();
    d.ForEachBinding([&](const Control& control, Binding& b) {
        if (control.Kind() != ControlKind::Form) return;
        auto* form = static_cast<Form*>(b.control);
        auto* w = static_cast<FormWindow*>(b.widget);
        const Qt::WindowModality want = form == modal ? Qt::ApplicationModal : Qt::NonModal;
        d.ApplyWindowFlags(*form);
        if (w->windowModality() == want) return;
        const bool shown = w->isVisible();
        w->Applying([&] {
            if (shown) w->hide();
            w->setWindowModality(want);
        });
        if (shown) d.ApplyVisible(*form);
    });
}

std::unique_ptr<SurfacePeer> QtBackend::CreateSurfacePeer(Control& owner) {
    return std::make_unique<qt::ImagePeer>(*impl_, owner, qApp->devicePixelRatio());
}

FrameInsets QtBackend::FrameOf(const Form& form) {
    FrameInsets f = Backend::FrameOf(form);
    if (form.HasMenuBar()) f.Top += impl_->menuBarHeight - 19;
    return f;
}

Color QtBackend::SystemColor(int index) {
    const QPalette pal = QApplication::palette();
    auto c = [&](QPalette::ColorRole role, QPalette::ColorGroup g = QPalette::Active) {
        return qt::FromQColor(pal.color(g, role));
    };
    switch (index) {
        case 4:
            return c(QPalette::Button);  // menu
        case 5:
            return c(QPalette::Base);  // window background
        case 6:
            return c(QPalette::Shadow);  // window frame
        case 7:
            return c(QPalette::WindowText);  // menu text
        case 8:
            return c(QPalette::Text);  // window text
        case 12:
            return c(QPalette::Dark);  // application workspace
        case 13:
            return c(QPalette::Highlight);
        case 14:
            return c(QPalette::HighlightedText);
        case 15:
            return c(QPalette::Button);  // button face
        case 16:
            return c(QPalette::Dark);  // button shadow
        case 17:
            return c(QPalette::Text, QPalette::Disabled);
        case 18:
            return c(QPalette::ButtonText);
        case 20:
            return c(QPalette::Light);  // 3-D highlight
        case 21:
            return c(QPalette::Shadow);  // 3-D dark shadow
        case 22:
            return c(QPalette::Midlight);  // 3-D light
        case 23:
            return c(QPalette::ToolTipText);
        case 24:
            return c(QPalette::ToolTipBase);
        default:
            return ClassicSystemColor(index);
    }
}

ScreenInfo QtBackend::Screen() {
    // Kept until the screen changes: drawing asks for it at every step.
    Impl& d = *impl_;
    if (d.screen) return *d.screen;
    d.ForgetScreenWatch();
    auto forget = [&d] { d.screen.reset(); };
    d.screenWatch.push_back(QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, forget));
    ScreenInfo s;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        s.WidthPixels = g.width();
        s.HeightPixels = g.height();
        const double dpiX = screen->logicalDotsPerInchX(), dpiY = screen->logicalDotsPerInchY();
        if (dpiX > 0) s.TwipsPerPixelX = 1440.0 / dpiX;
        if (dpiY > 0) s.TwipsPerPixelY = 1440.0 / dpiY;
        d.screenWatch.push_back(QObject::connect(screen, &QScreen::geometryChanged, forget));
        d.screenWatch.push_back(
            QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, forget));
        d.screenWatch.push_back(QObject::connect(screen, &QObject::destroyed, forget));
    }
    d.screen = s;
    return s;
}

bool QtBackend::WindowStatesReported() { return qt::ReportsWindowStates(qApp->platformName()); }

namespace qt {
// Wayland's shell never tells a client that it was minimised, nor that it
// came back (Qt then reports the minimised window as normal at once).
bool ReportsWindowStates(const QString& platformName) {
    return !platformName.startsWith(QStringLiteral("wayland"));
}
}  // namespace qt

QWidget* QtBackend::NativeWidget(const Control& control) const { return impl_->Widget(control); }

void QtBackend::SetTrace(TraceSink sink) { impl_->SetTrace(std::move(sink)); }

}  // namespace platform
