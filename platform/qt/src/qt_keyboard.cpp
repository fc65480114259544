// The keyboard's way through a form: Tab visits the tab stops in the
// layer's order, only what is seen, and an option group is one stop.
#include <QWidget>

#include "qt_internal.h"
#include "qt_widgets.h"

namespace platform {

void QtBackend::Impl::SetTabOrder(Form& form) {
    QWidget* previous = nullptr;
    for (const auto& c : form.Controls()) {
        QWidget* w = Widget(*c);
        if (!w || !TakesFocus(*c)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void QtBackend::Impl::RefreshKeyboard(Form& form) {
    if (building) return;
    for (const auto& c : form.Controls()) {
        if (c->Kind() == ControlKind::Menu) continue;
        QWidget* w = Widget(*c);
        if (!w) continue;
        // What lies beyond the window's edge is hidden from Tab, from the
        // keys and from screen readers alike.
        const bool shown = c->Visible() && c->InView();
        if (w->isVisibleTo(w->parentWidget()) != shown) w->setVisible(shown);
        if (c->Kind() == ControlKind::OptionButton) {
            // The arrow keys reach the others of the group.
            const Qt::FocusPolicy policy = IsTabStop(*c) ? Qt::StrongFocus : Qt::ClickFocus;
            if (w->focusPolicy() != policy) w->setFocusPolicy(policy);
        }
    }
}

void QtBackend::Impl::MoveInGroup(const Control& from, int direction) {
    OptionButton* next = NextInGroup(static_cast<const OptionButton&>(from), direction);
    if (!next) return;
    if (QWidget* w = Widget(*next)) w->setFocus(Qt::TabFocusReason);
    // Moving selects, as in an option group of the window system.
    Post(*next, [this](Control& x) {
        UserInput::Click(x);
        SyncValue(x);
    });
}

}  // namespace platform
