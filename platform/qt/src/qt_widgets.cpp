/*
 * Carries user input from Qt to the model and paints the model's state back. Event handlers post
 * UserInput calls through the backend's Impl instead of acting on the widgets. Changes from the
 * model run inside FormWindow::Applying, so changeEvent does not report them as the user's. A
 * native restore of a minimised form is held until a timer or an Expose event confirms it; other
 * native states are reported at once. After Orphan(), FormWindow must not touch form_ again, which
 * is why its handlers test orphaned_ first.
 */
#include "qt_widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "qt_surface.h"

namespace platform::qt {

// ---------------------------------------------------------------------------
// FormWindow
// ---------------------------------------------------------------------------

FormWindow::FormWindow(QtBackend::Impl& impl, Form& form)
    : QWidget(nullptr, Qt::Window), impl_(impl), form_(form) {
    // Closing must not delete the window: closeEvent only posts a request, which the form may
    // refuse.
    setAttribute(Qt::WA_DeleteOnClose, false);
    client_ = new SurfaceWidget(impl, form, this);
    settled_.setSingleShot(true);
    // The timer serves ReportHeldRestore alone, calling it again once the settling time is over.
    connect(&settled_, &QTimer::timeout, this, [this] { ReportHeldRestore(); });
}

// Later calls keep the existing bar; until the first one MenuBar() returns null.
void FormWindow::EnsureMenuBar() {
    if (menuBar_) return;
    menuBar_ = new QMenuBar(this);
    // Keeps the bar inside this window, even where the desktop offers a shared one.
    menuBar_->setNativeMenuBar(false);
}

void FormWindow::Applying(const std::function<void()>& change) {
    // A count, not a flag, so that nested calls work: when an inner one ends, the count falls from
    // 2 to 1 and changeEvent still holds back.
    ++applying_;
    change();
    --applying_;
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The layer decides (query-unload, no control box); it hides the window.
    e->ignore();
    // The event is already ignored, so an orphaned window stays as it is and form_ is not used.
    if (orphaned_) return;
    impl_.Post(form_, [](Control& c) { UserInput::Close(static_cast<Form&>(c)); });
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
    if (orphaned_) return QWidget::keyPressEvent(e);
    // Enter on the number pad carries KeypadModifier; masking it makes both Enter keys equal,
    // while Shift+Enter still goes to the base class.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        impl_.Post(form_, [](Control& c) { UserInput::Enter(static_cast<Form&>(c)); });
    } else if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        impl_.Post(form_, [](Control& c) { UserInput::Escape(static_cast<Form&>(c)); });
    } else if (e->key() == Qt::Key_F4 && mods == Qt::AltModifier) {
        // Where the window manager leaves Alt+F4 to the window.
        impl_.Post(form_, [](Control& c) { UserInput::Close(static_cast<Form&>(c)); });
    } else {
        QWidget::keyPressEvent(e);
    }
}

namespace {
// How long a window manager may take to have a window minimised: until then
// it may say "normal" for a moment (metacity writes WM_STATE Normal before
// Iconic; kwin maps a window that starts minimised before it unmaps it).
constexpr int kMinimiseSettleMs = 500;
}  // namespace

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (orphaned_) return;
    // Runs even during Applying: once the window is active, the call for attention has done its
    // work.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) SetUrgencyHint(*this, false);
    if (e->type() != QEvent::WindowStateChange) return;
    if (applying_ > 0) {
        // Starts the settling time that ReportHeldRestore measures; only minimises made by the
        // model count.
        if (windowState() & Qt::WindowMinimized) minimisedAt_.start();
        return;
    }
    // Minimised is tested first because Qt can set both flags: a maximised window that is
    // minimised counts as Minimized.
    const WinState native = (windowState() & Qt::WindowMinimized)   ? WinState::Minimized
                            : (windowState() & Qt::WindowMaximized) ? WinState::Maximized
                                                                    : WinState::Normal;
    // Each new native state replaces a held restore, so a window minimised again in the meantime
    // reports nothing stale.
    restoreHeld_ = false;
    if (native == form_.WindowState()) return;
    // A restore puts the window on screen, and the user cannot restore it
    // the instant it went: until both hold, "normal" is no restore.
    if (e->spontaneous() && native == WinState::Normal &&
        form_.WindowState() == WinState::Minimized) {
        restoreHeld_ = true;
        // The native handle may have been recreated since the last restore, so the filter is
        // installed each time; removing it first keeps it registered once.
        if (QWindow* handle = windowHandle()) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        }
        // Tried at once, since the window may already be exposed and settled, with no further
        // event to wait for.
        ReportHeldRestore();
        return;
    }
    ReportState(native);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* e) {
    // Expose is also sent when a window gets covered, so ReportHeldRestore checks isExposed()
    // itself. The event is passed on in either case.
    if (e->type() == QEvent::Expose && watched == windowHandle()) ReportHeldRestore();
    return QWidget::eventFilter(watched, e);
}

void FormWindow::ReportHeldRestore() {
    if (orphaned_ || !restoreHeld_ || (windowState() & Qt::WindowMinimized)) return;
    // Minimised 200 ms ago, the timer is set for the remaining 300 ms. The clock is invalid if the
    // model never minimised this window; then there is no wait.
    if (minimisedAt_.isValid() && minimisedAt_.elapsed() < kMinimiseSettleMs) {
        settled_.start(kMinimiseSettleMs - static_cast<int>(minimisedAt_.elapsed()));
        return;
    }
    if (!windowHandle() || !windowHandle()->isExposed()) return;  // an Expose comes with it
    // Cleared before reporting, so that the next Expose does not post the same restore twice.
    restoreHeld_ = false;
    ReportState(WinState::Normal);
}

void FormWindow::ReportState(WinState native) {
    // The state is captured by value, because the window may have changed again by the time the
    // action runs.
    impl_.Post(form_, [this, native](Control& c) {
        Form& f = static_cast<Form&>(c);
        UserInput::SetWindowState(f, native);
        impl_.ApplyWindowState(f);  // a refused change goes back
    });
}

void FormWindow::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    Painted();
}

void FormWindow::Painted() {
    // Both the window's and the client's paint events come here; the first one writes the "shown"
    // trace, later ones return.
    if (everShown_ || orphaned_) return;
    everShown_ = true;
    impl_.Trace("shown", form_, {});
}

// ---------------------------------------------------------------------------
// SurfaceWidget
// ---------------------------------------------------------------------------

SurfaceWidget::SurfaceWidget(QtBackend::Impl& impl, Control& owner, QWidget* parent)
    : QWidget(parent), impl_(impl), owner_(owner) {
    // Qt no longer erases the background, so paintEvent has to cover every pixel of the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int SurfaceWidget::Border() const {
    if (owner_.Kind() != ControlKind::PictureBox) return 0;
    return static_cast<const PictureBox&>(owner_).BorderStyle() == 1 ? 2 : 0;
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const auto& colored = static_cast<const ColoredControl&>(owner_);
    const int b = Border();
    ImagePeer* peer = impl_.PeerOf(owner_);
    // At a fractional scale the image's whole device pixels may fall short
    // of the widget's last one.
    const QSizeF shown = peer ? peer->Image().deviceIndependentSize() : QSizeF();
    // Without a peer this is an empty rectangle that contains nothing, so the whole exposed area
    // gets the background colour.
    const QRectF image = peer ? QRectF(b, b, shown.width(), shown.height()) : QRectF();
    if (!image.contains(QRectF(e->rect())))
        p.fillRect(e->rect(), ToQColor(ResolveColor(colored.BackColor())));
    if (peer) p.drawImage(QPoint(b, b), peer->Image());
    // Skipped when the repaint lies wholly inside the border, as when only the picture's content
    // changed.
    if (b > 0 && !rect().adjusted(b, b, -b, -b).contains(e->rect())) {
        // The sunken 3-D edge: shadow and dark shadow above and left,
        // highlight and light below and right (lines: cheaper than polylines).
        const QPalette& pal = palette();
        // The dark lines stop one pixel short, leaving the top right and bottom left corners to
        // the light ones: at width 10, dark covers x 0 to 8 and light x 9.
        const int w = width(), h = height();
        p.fillRect(0, 0, w - 1, 1, pal.color(QPalette::Dark));
        p.fillRect(0, 0, 1, h - 1, pal.color(QPalette::Dark));
        p.fillRect(1, 1, w - 3, 1, pal.color(QPalette::Shadow));
        p.fillRect(1, 1, 1, h - 3, pal.color(QPalette::Shadow));
        p.fillRect(0, h - 1, w, 1, pal.color(QPalette::Light));
        p.fillRect(w - 1, 0, 1, h, pal.color(QPalette::Light));
        p.fillRect(1, h - 2, w - 2, 1, pal.color(QPalette::Midlight));
        p.fillRect(w - 2, 1, 1, h - 2, pal.color(QPalette::Midlight));
    }
    // Only a form's surface is created by FormWindow with itself as parent, so the cast depends on
    // this check.
    if (owner_.Kind() == ControlKind::Form) static_cast<FormWindow*>(parentWidget())->Painted();
    impl_.Trace("paint", owner_, {});
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    // Releasing outside the widget after pressing inside it cancels the click.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    impl_.Post(owner_, [](Control& c) { UserInput::Click(c); });
}

// ---------------------------------------------------------------------------
// Small widgets
// ---------------------------------------------------------------------------

void ModelButton::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat is excluded, so holding Enter down clicks once.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) &&
        !e->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void ModelRadioButton::keyPressEvent(QKeyEvent* e) {
    int direction = 0;
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left) direction = -1;
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right) direction = 1;
    // Without a handler, or with Shift, Ctrl or Alt held, Qt's own key handling applies.
    if (direction == 0 || !arrow_ || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QRadioButton::keyPressEvent(e);
    arrow_(direction);
}

void ModelFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QString caption = title();
    const QFontMetrics fm(font());
    // The line runs near the middle of the caption's height: with a font 16 pixels high, at y = 7.
    const int top = fm.height() / 2 - 1;  // with or without a caption, as there
    const int w = width(), h = height();
    // Etched: a shadow line with a highlight line inside and below it.
    const QColor dark = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
    p.fillRect(0, top, w - 1, 1, dark);
    p.fillRect(0, top, 1, h - top - 1, dark);
    p.fillRect(0, h - 2, w - 1, 1, dark);
    p.fillRect(w - 2, top, 1, h - top - 1, dark);
    p.fillRect(1, top + 1, w - 3, 1, light);
    p.fillRect(1, top + 1, 1, h - top - 3, light);
    p.fillRect(0, h - 1, w, 1, light);
    p.fillRect(w - 1, top, 1, h - top, light);
    if (caption.isEmpty()) return;
    const int left = 8;
    const QString shown = WithoutMnemonic(caption);
    // Leaves 8 pixels free on both sides: in a frame 100 wide the caption gets at most 84 and is
    // clipped there.
    const QRect text(left, 0, std::min(fm.horizontalAdvance(shown), w - 2 * left), fm.height());
    // Interrupts the etched line behind the text, with one pixel to spare at each end.
    p.fillRect(text.adjusted(-1, 0, 1, 0), pal.color(QPalette::Window));
    p.setFont(font());
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void ModelTextEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // An ignored key event travels on to the parent widgets and so can reach
        // FormWindow::keyPressEvent, which posts Enter.
        e->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void ModelScrollBar::paintEvent(QPaintEvent* e) {
    QScrollBar::paintEvent(e);
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // A pen 2 wide reaches one pixel to either side of its path; the inset keeps the whole stroke
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void ModelScrollBar::focusInEvent(QFocusEvent* e) {
    QScrollBar::focusInEvent(e);
    // The frame depends on hasFocus(), so gaining focus needs a repaint; focusOutEvent does the
    // same to remove it.
    update();
}

void ModelScrollBar::focusOutEvent(QFocusEvent* e) {
    QScrollBar::focusOutEvent(e);
    update();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && click_)
        click_();
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
    // A slanting line's rectangle covers far more than the line, so clicks must pass through to
    // what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void LineWidget::Set(int x1, int y1, int x2, int y2, QColor color) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    // Both end points belong to the line, hence the + 1. From (10,40) to (30,20) the widget sits
    // at (10,20), 21 by 21, with a_ = (0,20) and b_ = (20,0).
    setGeometry(left, top, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    a_ = QPoint(x1 - left, y1 - top);
    b_ = QPoint(x2 - left, y2 - top);
    color_ = color;
    update();
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Width 0 is Qt's cosmetic pen: one device pixel at any scale.
    p.setPen(QPen(color_, 0));
    p.drawLine(a_, b_);
    // Sets the end pixel explicitly, so a line of zero length still shows as a dot.
    p.drawPoint(b_);
}

}  // namespace platform::qt
