/*
 * Turns template entries into placed Qt widgets. A DialogUnits first derives the two scales,
 * pixels across and down, from the font and the list of controls; BuildControl then creates each
 * widget and uses those scales for its position and size. One DialogUnits has to serve the whole
 * window, or the widgets would no longer line up.
 */
#include "DialogBuilder.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LineBox.h"
#include "MultiLineBox.h"
#include "ValueWidths.h"

namespace intro {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The height of one item of the list's drop-down part, in dialog units.
constexpr int kListItemHeight = 10;

// BuildControl uses the result unchecked, so a new ControlKind needs a case here.
QWidget *MakeWidget(const ControlTemplate &control, QWidget *parent) {
    const QString text = QString::fromLatin1(control.text);
    switch (control.kind) {
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::Label:
            return new QLabel(text, parent);
        case ControlKind::NumberLabel: {
            auto *label = new QLabel(text, parent);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return label;
        }
        case ControlKind::CheckBox: {
            auto *box = new QCheckBox(text, parent);
            box->setLayoutDirection(Qt::RightToLeft);
            return box;
        }
        case ControlKind::LineEdit:
            return MakeLineBox(parent);
        case ControlKind::MultiLineEdit:
            return new MultiLineBox(parent);
        case ControlKind::DropDownList: {
            auto *list = new QComboBox(parent);
            list->setEditable(false);
            // A list 72 units high shows 72 / 10 = 7 items before it scrolls.
            list->setMaxVisibleItems(control.height / kListItemHeight);
            return list;
        }
        case ControlKind::PushButton: {
            auto *button = new QPushButton(text, parent);
            // In a QDialog a push button is auto-default unless told otherwise, and Enter could
            // then press it.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
    }
    return nullptr;
}

}  // namespace

DialogUnits::DialogUnits(const QFont &font, std::span<const ControlTemplate> controls) {
    const QFontMetrics metrics(font);
    const int alphabetLength = static_cast<int>(sizeof(kAlphabet)) - 1;
    // The average character width, rounded to the nearest pixel: an alphabet of 340 pixels gives
    // 340 / 26 = 13, then (13 + 1) / 2 = 7.
    const int baseX =
        (metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)) / (alphabetLength / 2) + 1) / 2;
    m_unitX = baseX / 4.0;
    for (const ControlTemplate &control : controls) {
        if (control.kind != ControlKind::LineEdit) continue;
        // The neediest line box stretches the whole dialog: 62 pixels needed in 31 units raise the
        // scale to at least 2.0. A line box must therefore have a width above 0.
        m_unitX = std::max(m_unitX, qreal(NeededWidth(control.id, font)) / control.width);
    }
    m_baseY = metrics.height();
}

int DialogUnits::X(int units) const {
    // Rounding up keeps a box from losing the last pixel that it needs: 31 units at 1.5 are 46.5,
    // so 47.
    return static_cast<int>(std::ceil(units * m_unitX));
}

int DialogUnits::Y(int units) const {
    // Multiplying first keeps the precision: 12 units at a height of 15 give 180 / 8 = 22, while
    // 15 / 8 first would give 12.
    return units * m_baseY / 8;
}

QWidget *BuildControl(const ControlTemplate &control, const DialogUnits &units, QWidget *parent) {
    QWidget *widget = MakeWidget(control, parent);
    int width = units.X(control.width);
    int height = units.Y(control.height);
    // Text labels have width 0 in the template and take the width of their text.
    if (control.kind == ControlKind::Label) width = widget->sizeHint().width();
    // The list's height includes its drop-down part; closed, it is as high as its text needs.
    if (control.kind == ControlKind::DropDownList) height = widget->sizeHint().height();
    widget->setGeometry(units.X(control.x), units.Y(control.y), width, height);
    if (control.id != 0) widget->setObjectName(QString::number(control.id));
    return widget;
}

}  // namespace intro
