/*
 * Holds the layout of the editor window as two constant tables, one of decorations and one of
 * controls, handed out as spans. The window builds the decorations first and the controls after
 * them, in table order, so that order decides both stacking and tabbing. All positions count from
 * the corner of the window, not from that of the surrounding group box.
 */
#include "DialogTemplate.h"

namespace intro {

namespace {

using enum ControlKind;

// A "#n" label for the box at (x, y): its right edge 2 units left of the box.
constexpr ControlTemplate Number(const char *text, int x, int y) {
    // For the box at (69, 60) the label starts at 55 and is 12 wide, so it ends at 67. It also
    // sits 2 units lower than the box.
    return {NumberLabel, 0, text, x - 14, y + 2, 12, 8};
}

// The width stays 0 because BuildControl measures the text in the actual font.
constexpr ControlTemplate Text(const char *text, int x, int y) {
    return {Label, 0, text, x, y, 0, 8};
}

// The group boxes come first, so that the labels, created later as their siblings, are stacked
// above them. A Number entry repeats the position of its box in kControls, so the two must be
// moved together: Number("#1", 69, 60) belongs to the box with id 106.
constexpr ControlTemplate kDecorations[] = {
    {GroupBox, 0, "Bit values", 7, 3, 231, 37},
    {GroupBox, 0, "Integral values", 7, 43, 232, 90},
    {GroupBox, 0, "Floating point values", 7, 137, 232, 65},
    {GroupBox, 0, "Other types", 8, 206, 231, 89},
    {GroupBox, 0, "Text", 249, 3, 262, 199},
    {GroupBox, 0, "Variant", 249, 206, 262, 89},
    Text("byte", 17, 62),
    Number("#1", 69, 60),
    Number("#2", 130, 60),
    Number("#3", 191, 60),
    Text("short", 17, 86),
    Number("#1", 69, 84),
    Number("#2", 130, 84),
    Number("#3", 191, 84),
    Text("long", 17, 110),
    Number("#1", 69, 109),
    Number("#2", 130, 109),
    Number("#3", 191, 109),
    Text("single", 17, 156),
    Number("#1", 69, 154),
    Number("#2", 159, 154),
    Text("double", 17, 180),
    Number("#1", 69, 177),
    Number("#2", 159, 177),
    Text("date", 17, 225),
    Number("#1", 69, 222),
    Number("#2", 159, 222),
    Text("currency", 17, 250),
    Number("#1", 69, 247),
    Number("#2", 159, 247),
    Text("decimal", 17, 274),
    Text("length prefixed", 260, 20),
    Text("null terminated", 260, 74),
    Text("line (crlf terminated)", 260, 131),
    Text("fixed length (100 characters)", 260, 164),
    Text("array of bytes", 260, 222),
    Number("#1", 325, 220),
    Number("#2", 375, 220),
    Number("#3", 425, 220),
    Number("#4", 475, 220),
    Text("array of texts", 260, 248),
    Number("#1", 325, 246),
    Number("#2", 425, 246),
    Text("double", 260, 274),
    Text("date", 392, 274),
    Text("Data set", 26, 306),
};

// The ids must match the constants in ControlIds.h and occur once each, since the window finds its
// controls by id. The order of the entries is the tab order, not the order on screen: each unicode
// box follows its text, and Clear comes after Save New although it stands to the left of Save. The
// kind matters too, because the window casts a control to the widget class that its kind produces.
constexpr ControlTemplate kControls[] = {
    {DropDownList, 205, "", 61, 304, 75, 72},     {PushButton, 200, "Load", 148, 303, 46, 16},
    {CheckBox, 100, "#1", 17, 20, 25, 8},         {CheckBox, 101, "#2", 53, 20, 25, 8},
    {CheckBox, 102, "#3", 89, 20, 25, 8},         {CheckBox, 103, "#4", 125, 20, 25, 8},
    {CheckBox, 104, "#5", 161, 20, 25, 8},        {CheckBox, 105, "#6", 197, 20, 25, 8},
    {LineEdit, 106, "", 69, 60, 31, 12},          {LineEdit, 107, "", 130, 60, 31, 12},
    {LineEdit, 108, "", 191, 60, 31, 12},         {LineEdit, 109, "", 69, 84, 31, 12},
    {LineEdit, 110, "", 130, 84, 31, 12},         {LineEdit, 111, "", 191, 84, 31, 12},
    {LineEdit, 112, "", 69, 109, 31, 12},         {LineEdit, 113, "", 130, 109, 31, 12},
    {LineEdit, 114, "", 191, 109, 31, 12},        {LineEdit, 115, "", 69, 154, 63, 12},
    {LineEdit, 116, "", 159, 154, 63, 12},        {LineEdit, 117, "", 69, 177, 63, 12},
    {LineEdit, 118, "", 159, 177, 63, 12},        {LineEdit, 119, "", 69, 222, 63, 12},
    {LineEdit, 120, "", 159, 222, 63, 12},        {LineEdit, 121, "", 69, 247, 63, 12},
    {LineEdit, 122, "", 159, 247, 63, 12},        {LineEdit, 123, "", 69, 272, 153, 12},
    {MultiLineEdit, 124, "", 259, 32, 241, 36},   {CheckBox, 128, "unicode", 455, 20, 44, 8},
    {MultiLineEdit, 125, "", 260, 87, 241, 36},   {CheckBox, 129, "unicode", 456, 74, 44, 8},
    {LineEdit, 126, "", 260, 144, 241, 12},       {CheckBox, 130, "unicode", 456, 131, 44, 8},
    {LineEdit, 127, "", 260, 177, 241, 12},       {CheckBox, 131, "unicode", 456, 165, 44, 8},
    {LineEdit, 132, "", 325, 220, 26, 12},        {LineEdit, 133, "", 375, 220, 26, 12},
    {LineEdit, 134, "", 425, 220, 26, 12},        {LineEdit, 135, "", 475, 220, 26, 12},
    {LineEdit, 136, "", 325, 246, 76, 12},        {LineEdit, 137, "", 425, 246, 76, 12},
    {LineEdit, 138, "", 289, 272, 88, 12},        {LineEdit, 139, "", 413, 272, 88, 12},
    {PushButton, 202, "Save", 297, 303, 46, 16},  {PushButton, 203, "Save New", 350, 303, 46, 16},
    {PushButton, 201, "Clear", 220, 303, 46, 16}, {PushButton, 204, "Exit", 447, 303, 46, 16},
};

}  // namespace

// The span refers to a constant array that lasts as long as the program, so callers may keep it.
std::span<const ControlTemplate> Decorations() {
    return kDecorations;
}

// The length comes from the array itself; a new entry needs no count to be adjusted.
std::span<const ControlTemplate> Controls() {
    return kControls;
}

}  // namespace intro
