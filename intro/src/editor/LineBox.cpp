#include "LineBox.h"

#include <algorithm>

#include <QLineEdit>
#include <QValidator>

#include "ControlTexts.h"
#include "LineBreaks.h"

namespace intro {

namespace {

// Every change of the box's text passes here, with the cursor after what was inserted. The box
// held no line break before, so a line break before the cursor came with the insertion: the
// insertion is cut there and the text after the cursor stays.
class FirstLineOnly final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override {
        const auto head = QStringView(input).left(position);
        const auto lineBreak = std::find_if(head.begin(), head.end(), IsLineBreak);
        if (lineBreak != head.end()) {
            const auto cut = static_cast<int>(lineBreak - head.begin());
            input.remove(cut, position - cut);
            position = cut;
        }
        return Acceptable;
    }
};

}  // namespace

QLineEdit *MakeLineBox(QWidget *parent) {
    auto *box = new QLineEdit(parent);
    box->setMaxLength(static_cast<int>(kControlTextLimit));
    box->setValidator(new FirstLineOnly(box));
    return box;
}

}  // namespace intro
