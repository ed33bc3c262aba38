#include "MultiLineBox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFrame>

#include "ControlTexts.h"
#include "LineBreaks.h"

namespace intro {

namespace {

constexpr auto kLimit = static_cast<qsizetype>(kControlTextLimit);

qsizetype StoredLength(QStringView text) {
    return text.size() + std::count_if(text.begin(), text.end(), IsLineBreak);
}

// `text` with each CR LF, CR or LF as one LF, as the document takes it.
QString WithLineFeeds(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The start of `text` whose stored form takes at most `room` characters, never half a character.
QString Fitted(const QString &text, qsizetype room) {
    qsizetype kept = 0;
    for (qsizetype stored = 0; kept < text.size(); ++kept) {
        stored += IsLineBreak(text[kept]) ? 2 : 1;
        if (stored > room) break;
    }
    if (kept > 0 && kept < text.size() && text[kept - 1].isHighSurrogate()) --kept;
    return text.left(kept);
}

// The text that the key types: a line break for Enter, nothing for shortcuts and for keys that
// type nothing.
QString TypedText(const QKeyEvent &event) {
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return QStringLiteral("\n");
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
    const QString text = event.text();
    if (text.isEmpty() || !text.front().isPrint()) return {};
    return text;
}

}  // namespace

MultiLineBox::MultiLineBox(QWidget *parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    // The box has the frame of a one-line box, which the style draws whole at any position and
    // scale factor; the text area and the scroll bars lie inside it.
    setFrameShape(QFrame::NoFrame);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    setViewportMargins(frame, frame, frame, frame);
}

bool MultiLineBox::event(QEvent *event) {
    if (event->type() != QEvent::Paint) return QPlainTextEdit::event(event);
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    return true;
}

QString MultiLineBox::StoredText() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void MultiLineBox::SetStoredText(const QString &text) {
    setPlainText(Fitted(WithLineFeeds(text), kLimit));
}

qsizetype MultiLineBox::Room() const {
    return kLimit - StoredLength(document()->toRawText()) +
           StoredLength(textCursor().selectedText());
}

void MultiLineBox::keyPressEvent(QKeyEvent *event) {
    const bool pastes = event->matches(QKeySequence::Paste);
    if (!pastes && StoredLength(TypedText(*event)) > Room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineBox::inputMethodEvent(QInputMethodEvent *event) {
    if (event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent fitted(event->preeditString(), event->attributes());
    fitted.setCommitString(Fitted(event->commitString(), Room()), event->replacementStart(),
                           event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&fitted);
}

void MultiLineBox::insertFromMimeData(const QMimeData *source) {
    QMimeData fitted;
    fitted.setText(Fitted(WithLineFeeds(source->text()), Room()));
    QPlainTextEdit::insertFromMimeData(&fitted);
}

}  // namespace intro
