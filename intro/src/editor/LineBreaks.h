// The characters that break a line in a box's text: CR and LF as they come from a paste or the
// data set, and the separators of the toolkit's text documents.
#pragma once

#include <QChar>

namespace intro {

inline bool IsLineBreak(QChar character) {
    return character == u'\r' || character == u'\n' || character == QChar::ParagraphSeparator ||
           character == QChar::LineSeparator;
}

}  // namespace intro
