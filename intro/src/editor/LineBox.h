// The one-line box: it takes no line break, typed or pasted (a paste keeps its first line), and
// holds at most the characters that a control delivers.
#pragma once

class QLineEdit;
class QWidget;

namespace intro {

QLineEdit *MakeLineBox(QWidget *parent);

}  // namespace intro
