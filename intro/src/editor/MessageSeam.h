// Every message of the editor goes through one seam: message boxes in the program, a record in
// the tests, standard error where the window is only rendered offscreen.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace intro {

enum class MessageIcon { Information, Exclamation };

struct Message {
    QString text;
    QString caption;  // empty: the toolkit's default title
    MessageIcon icon;
};

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    // Shows the message, owned by `owner`, and returns when the user has taken note of it.
    virtual void Show(QWidget *owner, const Message &message) = 0;
};

// Modal message boxes with an OK button.
class MessageBoxSeam final : public MessageSeam {
public:
    void Show(QWidget *owner, const Message &message) override;
};

// One line per message on standard error.
class StandardErrorSeam final : public MessageSeam {
public:
    void Show(QWidget *owner, const Message &message) override;
};

}  // namespace intro
