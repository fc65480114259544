// The keyboard's way through a form: Tab visits the controls in reading
// order, whatever order the layout lists them in.
#include <QWidget>
#include <algorithm>
#include <vector>

#include "qt_internal.h"
#include "qt_widgets.h"

namespace platform {

void QtBackend::Impl::SetReadingTabOrder(Form& form) {
    qt::FormWindow* window = Window(form);
    if (!window) return;
    struct Stop {
        QWidget* Widget;
        QRect Place;  // in the window
    };
    std::vector<Stop> stops;
    for (const auto& c : form.Controls()) {
        QWidget* w = Widget(*c);
        if (!w || c->Kind() == ControlKind::Menu || !(w->focusPolicy() & Qt::TabFocus)) continue;
        stops.push_back({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.Place.top() < b.Place.top(); });
    // A row: the topmost control left, and those whose middle lies within its
    // height (a label's box and a button beside it rarely share a top).
    std::vector<QWidget*> order;
    for (size_t first = 0; first < stops.size();) {
        const QRect row = stops[first].Place;
        size_t end = first + 1;
        while (end < stops.size() && stops[end].Place.center().y() <= row.bottom()) ++end;
        std::stable_sort(
            stops.begin() + static_cast<std::ptrdiff_t>(first),
            stops.begin() + static_cast<std::ptrdiff_t>(end),
            [](const Stop& a, const Stop& b) { return a.Place.left() < b.Place.left(); });
        for (size_t i = first; i < end; ++i) order.push_back(stops[i].Widget);
        first = end;
    }
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace platform
