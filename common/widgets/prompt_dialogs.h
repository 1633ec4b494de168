// The program's prompts on Qt: message boxes, the catalog password prompt,
// the input window and the confirmation window.
//
// The windows are classes of their own so that tests can fill them, press
// their buttons and read the answer without a modal loop; QtPrompts shows
// them modally over the active window.
#pragma once

#include "common/services.h"
#include "common/message_sink.h"

#include <QDialog>
#include <QString>

#include <optional>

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

// The "Password Required" prompt of a catalog.
class frmPassCat : public QDialog {
public:
    explicit frmPassCat(QWidget *owner = nullptr);
    void Setup(const QString &description);
    QString EnteredPassword() const;

    QLabel *lblDesc;
    QLineEdit *txtPass;
};

class QtPrompts : public Prompts {
public:
    explicit QtPrompts(const QString &programTitle) : m_title(programTitle) {}
    void SetProgramTitle(const QString &title) { m_title = title; }

    void ShowMessage(MessageKind kind, const QString &text, const QString &title = QString()) override;
    Answer AskYesNo(MessageKind kind, const QString &text, const QString &title = QString()) override;
    Answer AskYesNoCancel(MessageKind kind, const QString &text) override;
    QString AskCatalogPassword(const QString &description) override;
    std::optional<QString> InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                                     bool multiLine) override;
    int ConfirmDialog(const QString &message) override;

private:
    QString m_title;
};

// Messages of the helpers below the windows, as message boxes.
class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(const QString &programTitle) : m_title(programTitle) {}
    void ShowWarning(const QString &text) override;
    void ShowError(const QString &text) override;

private:
    QString m_title;
};

} // namespace tamso
