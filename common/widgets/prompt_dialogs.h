// The program's prompts on Qt: message boxes, the catalog password prompt,
// the input window and the confirmation window.
//
// The windows are classes of their own, and the message boxes are built by
// MakeQuestionBox, so that tests can fill them, press their buttons and
// keys and read the answer without a modal loop; QtPrompts shows them
// modally over the window it was given.
#pragma once

#include "common/services.h"
#include "common/message_sink.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

class QMessageBox;

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tamso {

inline constexpr char kDefaultInputPrompt[] = "Enter the value below :";

// The input window: a prompt, a one-line or a multi-line box, OK and Cancel.
class frmInputDialog : public QDialog {
public:
    explicit frmInputDialog(QWidget *owner = nullptr);

    // Fills the window as InputText asks: an empty prompt reads "Enter the
    // value below :", an empty caption gives the program title.  The box
    // shows the default text, all of it selected.  One-line: Enter presses
    // OK; multi-line: Enter makes a new line.
    void Setup(const QString &prompt, const QString &caption, const QString &defaultText, bool multiLine,
               const QString &programTitle);

    // OK (0) or Cancel (1).
    void cmdInput_Click(int index);

    // The text of the box after OK; nothing after Cancel, Esc or closing.
    std::optional<QString> Answer() const { return m_answer; }

    QLabel *lblPrompt;
    QPlainTextEdit *txtInput0; // multi-line box
    QLineEdit *txtInput1;      // one-line box
    QPushButton *cmdInput[2];

private:
    std::optional<QString> m_answer;
    bool m_multiLine = false;
};

// The confirmation window: Yes, Yes to all, No (the default) and Cancel
// (also Esc and closing).
class frmConfirmDialog : public QDialog {
public:
    explicit frmConfirmDialog(QWidget *owner = nullptr);
    void Setup(const QString &message);
    void cmdConfirm_Click(int index);
    // 0 Yes, 1 Yes to all, 2 No, 3 Cancel.
    int Answer() const { return m_answer; }

    QLabel *lblMsg;
    QPushButton *cmdConfirm[4];

private:
    int m_answer = 3;
};

// The "Password Required" prompt of a catalog.  "Mask password" shows the
// typed text as dots while ticked; the close box is Cancel.
class frmPassCat : public QDialog {
public:
    explicit frmPassCat(QWidget *owner = nullptr);
    void Setup(const QString &description);
    // The text as typed after OK; "" after Cancel, Esc or the close box.
    QString EnteredPassword() const;

    QLabel *lblDesc;
    QLabel *lblPassword;
    QLineEdit *txtPass;
    QCheckBox *chkMask;
};

// Ties a "Mask password" box to the password boxes it masks.
void ConnectMaskBox(QCheckBox *mask, std::initializer_list<QLineEdit *> boxes);

// The buttons of a message box.
enum class BoxButtons { Ok, YesNo, YesNoCancel, OkCancel };

// The message box of a prompt, ready to run: its buttons, the default
// button (pressed by Enter; Answer::Yes stands for OK, an answer the box
// has not falls back to its first button), and Esc and the close box
// counting as Cancel, or as No (OK for a lone OK) where there is no Cancel.
// owner may be null (a box of its own on the desktop).
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget *owner, MessageKind kind, const QString &title,
                                             const QString &text, BoxButtons buttons,
                                             Answer defaultButton = Answer::Yes);

// The answer of a box that was run or answered: the button pressed (OK is
// Yes), or the Esc answer when none was.
Answer AnswerOfBox(const QMessageBox &box);

// The prompts of one window, which owns every box and dialog they show.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(const QString &programTitle, QWidget *owner = nullptr)
        : m_title(programTitle), m_owner(owner)
    {
    }
    void SetProgramTitle(const QString &title) { m_title = title; }
    void SetOwner(QWidget *owner) { m_owner = owner; }
    QWidget *Owner() const { return m_owner; }

    void ShowMessage(MessageKind kind, const QString &text, const QString &title = QString()) override;
    Answer AskYesNo(MessageKind kind, const QString &text, const QString &title = QString(),
                    Answer defaultButton = Answer::Yes) override;
    Answer AskYesNoCancel(MessageKind kind, const QString &text, const QString &title = QString(),
                          Answer defaultButton = Answer::Yes) override;
    bool AskOkCancel(MessageKind kind, const QString &text, const QString &title = QString(),
                     Answer defaultButton = Answer::Yes) override;
    QString AskCatalogPassword(const QString &description) override;
    std::optional<QString> InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                                     bool multiLine) override;
    int ConfirmDialog(const QString &message) override;

private:
    Answer Ask(MessageKind kind, const QString &text, const QString &title, BoxButtons buttons, Answer defaultButton);

    QString m_title;
    QPointer<QWidget> m_owner;
};

// Messages of the helpers below the windows, as message boxes owned by the
// window given.
class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(const QString &programTitle, QWidget *owner = nullptr)
        : m_title(programTitle), m_owner(owner)
    {
    }
    void SetOwner(QWidget *owner) { m_owner = owner; }
    void ShowWarning(const QString &text) override;
    void ShowError(const QString &text) override;

private:
    QString m_title;
    QPointer<QWidget> m_owner;
};

} // namespace tamso
