// Shared pieces of the Qt backend's sources.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirror.h"
#include "platform/qt_backend.h"
#include "platform/qt_seams.h"
#include "platform/ui.h"

struct xcb_connection_t;
class QAction;
class QWidget;
class QWindow;
class QMenu;
class QMenuBar;
class QLabel;

namespace platform::qt {

// Registers the substitutes for the Windows Japanese faces (once).
void InstallFontSubstitutes();
// Sets or clears the window's urgency hint (X11; nothing elsewhere).
void SetUrgencyHint(QWidget& window, bool on);
// Gives screen readers the roles, names and values of the layer's widgets
// where Qt's own guess is wrong (once; qt_accessible.cpp).
void InstallAccessibleFactory();

// "&&" -> "&", "&X" -> "X": label captions, which Qt shows literally.
QString WithoutMnemonic(const QString& text);

// The model's line breaks are "\r\n"; a widget's are "\n".
inline QString ForDisplay(const std::u16string& text) {
    QString s = ToQ(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}
inline std::u16string FromDisplay(QString s, bool multiLine) {
    if (multiLine) s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQ(s);
}

class FormWindow;
class SurfaceWidget;
class ImagePeer;

// What putting pixels straight on screen keeps from one time to the next:
// the display connection, and the window last drawn on with its drawing
// context and whether its pixels take an image's as they are.
struct ScreenPut {
    bool Checked = false;
    xcb_connection_t* Connection = nullptr;  // null: not an X11 display
    uint32_t Window = 0;
    uint32_t Context = 0;
    bool Fits = false;
    std::vector<uint32_t> Band;
    // Areas put on screen that the window's backing store does not hold
    // yet. Qt shows its store as it is only where the window system lost
    // the pixels (an expose); a watch on the windows asks Qt to paint these
    // areas afresh just before it handles one.
    struct Stale {
        QPointer<QWidget> Widget;
        QRect Area;  // in the widget
    };
    std::vector<Stale> StaleAreas;
    std::vector<QPointer<QWindow>> Watched;
    std::unique_ptr<QObject> ExposeWatch;
    void MarkStale(QWidget& w, const QRect& area, QWindow& window);
    void RepaintStale(const QWindow& window);
    ~ScreenPut();
};

// Puts part of a widget's image (drawn at imageAt in the widget) straight
// onto its window; the window's backing store catches up when an expose
// needs it. False, with nothing done, where that cannot be (not an X11
// display, a scaled screen, a window not on screen, the area covered): the
// caller repaints instead (qt_screen_put.cpp).
bool PutOnScreen(ScreenPut& state, QWidget& w, const QImage& image, const QRect& imageRect,
                 QPoint imageAt);

// What the backend keeps for one control.
struct Binding {
    Control* control = nullptr;
    QWidget* widget = nullptr;  // the control's widget (a form: its window)
    QAction* action = nullptr;  // a menu item
    QMenu* menu = nullptr;      // a menu that holds items
    bool syncing = false;       // the widget is being set from the model
    int pendingEdits = 0;       // typed texts posted and not yet taken
};

class Power;
class DeadlineTimer;

}  // namespace platform::qt

namespace platform {

class QtBackend::Impl : public detail::Mirror<qt::Binding, QtBackend::Impl> {
  public:
    explicit Impl(QtBackend& owner);
    ~Impl();

    QtBackend& owner;
    std::unordered_map<const Control*, qt::ImagePeer*> peers;
    int menuBarHeight = 19;
    bool iconSet = false;
    // The waits' deadline, a timer of the event loop's own.
    std::unique_ptr<qt::DeadlineTimer> deadlineTimer;
    // When a wait last ran the event loop and came back at its deadline with
    // nothing for the program (-1: not since the last pump).
    double drainedAt = -1;
    std::unique_ptr<qt::Sound> sound;
    // Made at the first keep-awake request (qt_power.cpp).
    std::shared_ptr<qt::Power> power;

    // The primary screen's figures, kept until it changes.
    std::optional<ScreenInfo> screen;
    std::vector<QMetaObject::Connection> screenWatch;
    void ForgetScreenWatch();

    QWidget* Widget(const Control& c);
    qt::FormWindow* Window(const Form& f);

    void CreateForm(Form& form);
    // Forgets the form's window and widgets; the window is the caller's.
    qt::FormWindow* DropForm(Form& form);
    void CreateControl(Form& form, Control& c);
    // The widget of each kind of control, made in the form's client area.
    std::function<void()> Clicked(Control& c);
    std::function<void(QString)> Typed(Control& c);
    QWidget* NewLabel(Control& c, QWidget* client);
    QWidget* NewButton(Control& c, QWidget* client);
    QWidget* NewFrame(QWidget* client);
    QWidget* NewCheckBox(Control& c, QWidget* client);
    QWidget* NewOptionButton(Control& c, QWidget* client);
    QWidget* NewTextBox(TextBox& box, QWidget* client);
    QWidget* NewComboBox(Control& c, QWidget* client);
    QWidget* NewScrollBar(Control& c, QWidget* client);
    QWidget* NewImage(Control& c, QWidget* client);
    void NewMenu(Form& form, Menu& menu, qt::Binding& b);
    void SyncAllControls(Form& form);
    void ApplyMenu(Menu& menu, qt::Binding& b, Property p);
    void ApplyPlace(Control& c);
    void ApplyColors(Control& c);
    void ApplyWindowFlags(Form& form);
    void ApplyWindowState(Form& form);
    void ApplyVisible(Form& form);
    // The native steps the shared mirror takes (platform/src/mirror.h).
    static bool HasNative(const qt::Binding& b) { return b.widget != nullptr; }
    void SetCheck(qt::Binding& b, int value);
    void SetOption(qt::Binding& b, bool on);
    void SetReadOnly(qt::Binding& b, bool locked);
    void SetScroll(qt::Binding& b, const VScrollBar& bar);
    void SetBoxText(qt::Binding& b, const std::u16string& text);
    void SetCaption(CaptionControl& c, qt::Binding& b);
    int ItemCount(qt::Binding& b);
    std::u16string Item(qt::Binding& b, int i);
    void SetItems(qt::Binding& b, const ComboBox& combo);
    void SetListIndex(qt::Binding& b, int i);
    void SetTitle(Form& form, qt::Binding& b);
    void EnableForm(Form& form, qt::Binding& b);
    void ShowForm(Form& form) { ApplyVisible(form); }
    void SetZOrder(Form& form, qt::Binding& b);
    void RepaintForm(qt::Binding& b);
    // The program's icon is every window's (SetWindowIcon); the close
    // button stays the window manager's.
    void ApplyIcon(Form&) {}
    void SetCloseCommand(Form&, qt::Binding&) {}
    void ShowSynced(Form&) {}  // shown already, as SyncAllControls ends
    bool ApplyApart(Control& c, Property p);
    void EnableControl(Control& c, qt::Binding& b);
    void SetBackColor(Control& c, qt::Binding&) { ApplyColors(c); }
    void SetForeColor(Control& c, qt::Binding& b);
    void SetFont(Control& c, qt::Binding& b);
    void PlaceControl(Control& c);
    void SetToolTip(Control& c, qt::Binding& b);
    void SetAlignment(Label& label, qt::Binding& b);
    void SetBorderStyle(Control& c, qt::Binding& b);
    void SetPicture(Image& image, qt::Binding& b);
    void SetSelection(TextBox& box, qt::Binding& b);
    void Refit(Control& c) { FitCaption(c); }
    void SetWindowIcon();
    // Condenses the widget's font where its caption (or a list's longest
    // item) would not fit its box in the face that stands in for the
    // design's (qt_fit.cpp).
    void FitCaption(Control& c);
    // Tab goes through the form's tab stops in the layer's order; what
    // lies outside the window is hidden, and an option group is one stop
    // (qt_keyboard.cpp).
    void SetTabOrder(Form& form);
    void RefreshKeyboard(Form& form);
    bool building = false;  // a form's widgets are being made
    // An arrow key on an option button: the next of its group, selected.
    void MoveInGroup(const Control& from, int direction);

    // Screen readers (qt_accessible.cpp): what a picture shows changed;
    // they hear of it before the program next waits, and only when one
    // listens.
    void DrawnTextChanged(const Control& c);
    void TellScreenReaders();
    std::vector<uint64_t> drawnTextChanged;

    // The surface image of a form or picture box (null before it is drawn).
    qt::ImagePeer* PeerOf(const Control& c);
    // Surfaces drawn on since they were last put on screen; that happens
    // before the program waits or lets events through, and before any
    // event loop blocks (a message box's).
    std::vector<qt::ImagePeer*> unpresented;
    void PresentAll();
    QMetaObject::Connection beforeBlocking;
    // Repaints that part of a surface's image (empty: all of it).
    void SurfaceChanged(const Control& c, const QRect& imageRect);
    qt::ScreenPut screenPut;
    QWidget* DialogParent(const Form* owner);
    bool AnyTopmostShown();
};

}  // namespace platform
