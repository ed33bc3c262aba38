// Widgets made from the dialog template, placed by converting dialog units with the font's
// metrics.
#pragma once

#include <span>

#include <QFont>
#include <QRect>

#include "DialogTemplate.h"

class QWidget;

namespace intro {

// A dialog unit is a quarter of the font's average character width across, or more where a box of
// `controls` needs more to show the widest value of its field whole; and an eighth of the font's
// height down.
class DialogUnits {
public:
    DialogUnits(const QFont &font, std::span<const ControlTemplate> controls);
    int X(int units) const;
    int Y(int units) const;

private:
    qreal m_unitX;  // pixels across
    int m_baseY;    // the character height in pixels
};

// Creates the widget of `control` as a child of `parent` and places it.
QWidget *BuildControl(const ControlTemplate &control, const DialogUnits &units, QWidget *parent);

}  // namespace intro
