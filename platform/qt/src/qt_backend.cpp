#include "platform/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimerEvent>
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

namespace qt {

// Qt's precise timer counts whole milliseconds from the moment it is armed,
// and the event loop's wait rounds up to the millisecond: it never comes
// early. Unlike a timer file it costs the second no system call of its own
// (two fewer a second); in exchange a countdown's second reaches the screen
// about 3 ms after it changes, not 1.4 ms, far below a frame of the screen.
class DeadlineTimer : public QObject {
  public:
    bool fired = false;

    void Arm(double secondsFromNow) {
        Disarm();
        constexpr double kMostMs = std::numeric_limits<int>::max();
        const double ms = std::clamp(std::ceil(secondsFromNow * 1000), 1.0, kMostMs);
        id_ = startTimer(static_cast<int>(ms), Qt::PreciseTimer);
    }
    void Disarm() {
        if (id_) killTimer(id_);
        id_ = 0;
        fired = false;
    }

  protected:
    void timerEvent(QTimerEvent*) override {
        Disarm();
        fired = true;
    }

  private:
    int id_ = 0;
};

}  // namespace qt

using qt::Binding;
using qt::FormWindow;
using qt::FromQ;
using qt::ToQ;
using qt::ToQColor;

// ---------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------

QtBackend::Impl::Impl(QtBackend& o) : Mirror(o), owner(o) {
    deadlineTimer = std::make_unique<qt::DeadlineTimer>();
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
    Impl& d = *impl_;
    d.PresentAll();
    // A loop's pass starts with a pump right after its wait ran the event
    // loop: what could have come since is younger than this, and the pass's
    // next wait takes it first. Skipping that pump spares the event loop a
    // second run each time a countdown's second comes.
    constexpr double kJustDrained = 0.001;
    const bool fresh = d.drainedAt >= 0 && MonotonicSeconds() - d.drainedAt < kJustDrained;
    d.drainedAt = -1;
    if (!fresh) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

WaitResult QtBackend::WaitNative(std::optional<double> deadline) {
    Impl& d = *impl_;
    bool armed = false, ran = false;
    d.drainedAt = -1;
    d.PresentAll();
    for (;;) {
        if (InputPending()) {
            if (armed) d.deadlineTimer->Disarm();  // no stray wake later
            return WaitResult::Input;
        }
        if (deadline) {
            const double now = MonotonicSeconds();
            if (*deadline <= now) {
                if (ran) d.drainedAt = now;
                return WaitResult::Deadline;
            }
            if (!armed || d.deadlineTimer->fired) d.deadlineTimer->Arm(*deadline - now);
            armed = true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ran = true;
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
