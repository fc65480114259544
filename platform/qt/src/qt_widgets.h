// The native widgets behind the layer's forms and controls. They show the
// portable state and turn the user's input into posted actions; none of them
// changes its own state on a click: the model decides and is mirrored back.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "qt_internal.h"

class QMenuBar;

namespace platform::qt {

// A form's top-level window: the menu bar and the client area below it.
class FormWindow final : public QWidget {
  public:
    FormWindow(QtBackend::Impl& impl, Form& form);
    Form& ModelForm() const { return form_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    SurfaceWidget* Client() const { return client_; }
    void EnsureMenuBar();
    // Sets the window from the model; native reports meanwhile are ours.
    void Applying(const std::function<void()>& change);
    // The window reached the screen (its frame or its client area painted).
    void Painted();
    // The form let go of the window, which waits to be deleted: it may
    // outlive the form, so it no longer speaks of it.
    void Orphan() { orphaned_ = true; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Enter, Esc and Alt+F4 that no control took.
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The user (taskbar, window menu) or the window manager changed the state.
    void ReportState(WinState native);
    // A report that the minimised window is back, held until it can be told
    // from the window manager still taking the minimise in: the window is on
    // screen and our minimise has settled.
    void ReportHeldRestore();

    QtBackend::Impl& impl_;
    Form& form_;
    bool restoreHeld_ = false;
    QElapsedTimer minimisedAt_;  // our own last minimise
    QTimer settled_;
    QMenuBar* menuBar_ = nullptr;
    SurfaceWidget* client_ = nullptr;
    int applying_ = 0;
    bool everShown_ = false;
    bool orphaned_ = false;
};

// The inside of a form or picture box: its backing image, and for a picture
// box with a border the sunken frame around it.
class SurfaceWidget final : public QWidget {
  public:
    SurfaceWidget(QtBackend::Impl& impl, Control& owner, QWidget* parent);
    int Border() const;
    Control& Owner() const { return owner_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QtBackend::Impl& impl_;
    Control& owner_;
};

class ClickLabel final : public QLabel {
  public:
    ClickLabel(std::function<void()> click, QWidget* parent)
        : QLabel(parent), click_(std::move(click)) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    std::function<void()> click_;
};

// Enter presses a button that has the focus, as on Windows (Qt leaves that
// to default buttons).
class ModelButton final : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Check and option buttons keep the model's state when clicked.
class ModelCheckBox final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

class ModelRadioButton final : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;
    // The arrow keys go to the group's next (+1) or previous (-1) button.
    void OnArrow(std::function<void(int)> move) { arrow_ = std::move(move); }

  protected:
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::function<void(int)> arrow_;
};

// A frame drawn as the window system draws one: an etched line whose top
// runs through the middle of the caption, the caption set in a little from
// the left edge on the frame's own colour, no shading inside.
class ModelFrame final : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent* e) override;
};

// A multi-line text box; read-only, it leaves Enter to the window's default
// button.
class ModelTextEdit final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A scroll bar with the focus shows it: a frame in the highlight colour
// (the style draws none).
class ModelScrollBar final : public QScrollBar {
  public:
    explicit ModelScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

  protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class LineWidget final : public QWidget {
  public:
    explicit LineWidget(QWidget* parent);
    void Set(int x1, int y1, int x2, int y2, QColor color);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QPoint a_, b_;
    QColor color_;
};

}  // namespace platform::qt
