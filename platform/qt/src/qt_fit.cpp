// Captions fitted to their boxes. The designs were measured in the Windows
// Japanese faces; the faces that stand in for them here are wider in places
// (Latin letters above all), so a caption that fitted its box there could be
// cut off or wrapped here. Such a caption gets its font condensed just
// enough to fit, in the box's own geometry as the style draws it.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "qt_internal.h"

namespace platform::qt {

double CaptionRoom(QWidget* w, const QFont& font) {
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QFontMetricsF fm(font);
        QRectF room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                     -label->margin(), -label->margin());
        if (room.height() >= 2 * fm.lineSpacing()) return 0;
        // A framed label indents its text by half an "x" on its aligned side.
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = static_cast<int>(fm.horizontalAdvance(u'x') / 2) - label->margin();
        if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
            room.setWidth(room.width() - indent);
        return room.width();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QStyle::SubElement contents =
            qobject_cast<QCheckBox*>(w)      ? QStyle::SE_CheckBoxContents
            : qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonContents
                                             : QStyle::SE_PushButtonContents;
        return style->subElementRect(contents, &opt, w).width();
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label =
            style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
        return w->width() - 2.0 * std::max(label.left(), 0);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.subControls = QStyle::SC_All;
        // The label is drawn a pixel in from each side of the field.
        return style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w)
                   .width() -
               2.0;
    }
    return 0;
}

QStringList CaptionLines(QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = WithoutMnemonic(button->text());
    if (auto* box = qobject_cast<QGroupBox*>(w)) text = WithoutMnemonic(box->title());
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    return text.split(u'\n');
}

namespace {

// How wide the widest line draws: its advance, or its ink where a slanted
// last letter reaches past it.
double DrawnWidth(const QStringList& lines, const QFont& font) {
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const QString& line : lines)
        if (!line.isEmpty())
            widest = std::max({widest, fm.horizontalAdvance(line), fm.boundingRect(line).right()});
    return widest;
}

}  // namespace

}  // namespace platform::qt

namespace platform {

void QtBackend::Impl::FitCaption(Control& c) {
    QWidget* w = Widget(c);
    auto* colored = dynamic_cast<ColoredControl*>(&c);
    if (!w || !colored) return;
    QFont font = qt::ToQFont(colored->Font());
    const double room = qt::CaptionRoom(w, font);
    const QStringList lines = qt::CaptionLines(w);
    double drawn = qt::DrawnWidth(lines, font);
    if (room > 0 && drawn > room) {
        // Narrower in steps of a percent, down to half the width at most.
        int stretch = std::clamp(static_cast<int>(std::floor(100 * room / drawn)), 50, 99);
        for (;; --stretch) {
            font.setStretch(stretch);
            drawn = qt::DrawnWidth(lines, font);
            if (drawn <= room || stretch == 50) break;
        }
    }
    if (w->font() != font) w->setFont(font);
}

}  // namespace platform
