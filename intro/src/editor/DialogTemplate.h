// The editor window's template: every control, label and group box with its position in dialog
// units. A dialog unit is a quarter of the font's average character width across and an eighth of
// its height down, so that the layout keeps its proportions in any font.
#pragma once

#include <cstdint>
#include <span>

namespace intro {

enum class ControlKind {
    GroupBox,
    Label,        // text from its position on
    NumberLabel,  // "#1" ...: right-aligned, just left of the box at its position
    CheckBox,     // automatic, text on the left
    LineEdit,     // single line, scrolls horizontally
    MultiLineEdit,
    DropDownList,
    PushButton,
};

struct ControlTemplate {
    ControlKind kind;
    std::int32_t id;  // 0 for labels and group boxes
    const char *text;
    int x, y, width, height;  // dialog units
};

constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 327;
constexpr const char *kDialogCaption = "Intro";

// Group boxes and labels, drawn beneath the controls.
std::span<const ControlTemplate> Decorations();
// The controls with an id, in tab order.
std::span<const ControlTemplate> Controls();

}  // namespace intro
