// What screen readers learn of the windows: Qt guesses from its widgets, and
// guesses wrong where the layer's widgets differ from Qt's own (option
// buttons that leave their state to the layer read as check boxes, pictures
// and windows as unnamed fillers).
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include "qt_internal.h"
#include "qt_widgets.h"

namespace platform::qt {
namespace {

class OptionAccessible final : public QAccessibleWidget {
  public:
    explicit OptionAccessible(ModelRadioButton* w)
        : QAccessibleWidget(w, QAccessible::RadioButton) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return WithoutMnemonic(Button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        return s;
    }

  private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A form's client area is a panel; a picture is a label that reads what
// was drawn in it, or a progress bar once one was drawn in it.
class SurfaceAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SurfaceAccessible(SurfaceWidget* w) : QAccessibleWidget(w, QAccessible::Pane) {}

    QAccessible::Role role() const override {
        const Control& c = Owner();
        if (c.Kind() == ControlKind::Form) return QAccessible::Pane;
        return Meter() ? QAccessible::ProgressBar : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        const Control& c = Owner();
        if (t == QAccessible::Name && c.Kind() != ControlKind::Form) {
            const auto& drawn = static_cast<const PictureBox&>(c).DrawnText();
            return ToQ(drawn.empty() ? AccessibleName(c) : drawn);
        }
        if (t == QAccessible::Value && Meter())
            return QString::number(static_cast<const PictureBox&>(c).MeterValue());
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && Meter())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return Figures().MeterValue(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Figures().MeterMaximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    const Control& Owner() const { return static_cast<SurfaceWidget*>(widget())->Owner(); }
    const PictureBox& Figures() const { return static_cast<const PictureBox&>(Owner()); }
    bool Meter() const { return Owner().Kind() == ControlKind::PictureBox && Figures().HasMeter(); }
};

// A form is a window named by its caption, minimised too (Qt would name a
// minimised one after its icon text).
class FormAccessible final : public QAccessibleWidget {
  public:
    explicit FormAccessible(FormWindow* w) : QAccessibleWidget(w, QAccessible::Window) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    if (auto* option = dynamic_cast<ModelRadioButton*>(w)) return new OptionAccessible(option);
    if (auto* surface = dynamic_cast<SurfaceWidget*>(w)) return new SurfaceAccessible(surface);
    if (auto* form = dynamic_cast<FormWindow*>(w)) return new FormAccessible(form);
    if (dynamic_cast<LineWidget*>(w)) return new QAccessibleWidget(w, QAccessible::Separator);
    return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
    static bool done = false;
    if (done) return;
    done = true;
    QAccessible::installFactory(Factory);
}

}  // namespace platform::qt

namespace platform {

void QtBackend::Impl::DrawnTextChanged(const Control& c) {
    if (!QAccessible::isActive() || c.Kind() != ControlKind::PictureBox) return;
    // A countdown clears and prints each second: they hear of the text once.
    for (uint64_t id : drawnTextChanged)
        if (id == c.Id()) return;
    drawnTextChanged.push_back(c.Id());
}

void QtBackend::Impl::TellScreenReaders() {
    std::vector<uint64_t> changed;
    changed.swap(drawnTextChanged);
    if (!QAccessible::isActive()) return;
    for (uint64_t id : changed) {
        Control* c = ById(id);
        if (!c) continue;
        QWidget* w = Widget(*c);
        if (!w) continue;
        QAccessibleEvent named(w, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        const auto& pic = static_cast<const PictureBox&>(*c);
        if (pic.HasMeter()) {
            QAccessibleValueChangeEvent value(w, pic.MeterValue());
            QAccessible::updateAccessibility(&value);
        }
    }
}

}  // namespace platform
