/*
 * Delivers the editor's messages either as a modal box, which blocks until it is closed, or as one
 * line on standard error.
 */
#include "MessageSeam.h"

#include <cstdio>

#include <QMessageBox>

namespace intro {

void MessageBoxSeam::Show(QWidget *owner, const Message &message) {
    const QMessageBox::Icon icon =
        message.icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Warning;
    QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok, owner);
    box.exec();
}

void StandardErrorSeam::Show(QWidget *, const Message &message) {
    QString line = message.text;
    // Line breaks become spaces, and simplified() then folds each run of whitespace into one.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "intro: %s\n", line.simplified().toLocal8Bit().constData());
}

}  // namespace intro
