#include "ValueWidths.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QFontMetricsF>
#include <QLineEdit>

#include "FieldConversions.h"
#include "LineBox.h"

namespace intro {

namespace {

QChar WidestDigit(const QFontMetricsF &metrics) {
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    return widest;
}

// The pixels of `text` with each digit as wide as the widest.
qreal TextWidth(const std::u16string &text, const QFontMetricsF &metrics) {
    QString widest = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    const QChar digit = WidestDigit(metrics);
    for (QChar &character : widest) {
        if (character.isDigit()) character = digit;
    }
    return metrics.horizontalAdvance(widest);
}

// What a one-line box takes beside its text: its frame and margins on either side (the text
// starts as far from the left edge as it must end from the right), the cursor, and the room
// that the font's glyphs may reach beyond their advance.
int LineBoxChrome(const QFont &font) {
    const std::unique_ptr<QLineEdit> probe(MakeLineBox(nullptr));
    probe->setFont(font);
    const int textStart = probe->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    const QFontMetrics metrics(font);
    constexpr int kCursorWidth = 1;
    return 2 * textStart + kCursorWidth + std::max(0, -metrics.minLeftBearing()) +
           std::max(0, -metrics.minRightBearing());
}

}  // namespace

int NeededWidth(std::int32_t id, const QFont &font) {
    const std::vector<std::u16string> texts = ExtremeTexts(id);
    if (texts.empty()) return 0;
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const std::u16string &text : texts)
        widest = std::max(widest, TextWidth(text, metrics));
    return static_cast<int>(std::ceil(widest)) + LineBoxChrome(font);
}

}  // namespace intro
