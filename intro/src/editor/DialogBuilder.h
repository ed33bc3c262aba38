// Widgets made from the dialog template, placed by converting dialog units with the font's
// metrics.
#pragma once

#include <QFont>
#include <QRect>

#include "DialogTemplate.h"

class QWidget;

namespace intro {

class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);
    int X(int units) const;
    int Y(int units) const;

private:
    int m_baseX;  // the average character width in pixels
    int m_baseY;  // the character height in pixels
};

// Creates the widget of `control` as a child of `parent` and places it.
QWidget *BuildControl(const ControlTemplate &control, const DialogUnits &units, QWidget *parent);

}  // namespace intro
