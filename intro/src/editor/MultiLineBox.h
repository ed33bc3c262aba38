// The multi-line box: Enter starts a new line, and its text is exchanged in its stored form, with
// line breaks as CR LF. In that form it holds at most the characters that a control delivers, a
// line break counting two, whether the text is typed, pasted or set: what does not fit is not
// taken.
#pragma once

#include <QPlainTextEdit>

namespace intro {

class MultiLineBox final : public QPlainTextEdit {
public:
    explicit MultiLineBox(QWidget *parent);

    QString StoredText() const;
    void SetStoredText(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // The stored characters that may still be inserted in place of the selection.
    qsizetype Room() const;
};

}  // namespace intro
