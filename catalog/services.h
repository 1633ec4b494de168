// What the catalog core asks of the program's windows.
//
// The core never opens a window itself: it talks to the main window, the
// search window, the progress window and the prompts through these small
// interfaces.  The windows implement them; tests implement them with fakes
// that record every call and answer from a script (catalog_fakes.h), so no
// test ever waits in a modal loop.
#pragma once

#include <QString>

#include <optional>

namespace tamso {

// The icon of a message box.
enum class MessageKind { Critical, Warning, Question, Information };

// The answers of the yes/no/cancel questions.
enum class Answer { Yes, No, Cancel };

// Message boxes and modal prompts.  Every box carries the program title.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A box with an OK button.
    virtual void ShowMessage(MessageKind kind, const QString &text) = 0;

    // A box with Yes and No; No when the box cannot be shown.
    virtual Answer AskYesNo(MessageKind kind, const QString &text) = 0;

    // A box with Yes, No and Cancel; Cancel when closed otherwise.
    virtual Answer AskYesNoCancel(MessageKind kind, const QString &text) = 0;

    // The "Password Required" prompt of a catalog (masked entry).  Returns
    // the text typed, untrimmed; "" for Cancel or an empty box.
    virtual QString AskCatalogPassword(const QString &description) = 0;

    // The input window: nothing for Cancel, else the text of the box (which
    // may be unchanged or empty).
    virtual std::optional<QString> InputText(const QString &prompt, const QString &caption,
                                             const QString &defaultText, bool multiLine) = 0;

    // The confirmation window: 0 Yes, 1 Yes to all, 2 No, 3 Cancel (also
    // when closed otherwise).
    virtual int ConfirmDialog(const QString &message) = 0;
};

} // namespace tamso
