// The width that a box needs to show the widest value of its field whole, in a given font.
#pragma once

#include <cstdint>

class QFont;

namespace intro {

// The pixels that the one-line box `id` needs in `font` for the widest text that its field's
// conversion gives, every digit taken at the font's widest digit; 0 for a box without a widest
// value (a text box).
int NeededWidth(std::int32_t id, const QFont &font);

}  // namespace intro
