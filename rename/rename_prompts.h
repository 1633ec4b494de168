// Every question, message and file dialog of the two renamers goes through
// RenamePrompts.  The programs use the Qt implementation; tests install
// ScriptedRenamePrompts, which answers from queues and records what was
// asked, so that no test ever waits in a dialog.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class QWidget;

namespace renamers {

class RenamePrompts {
public:
    virtual ~RenamePrompts() = default;
    // A question; the button pressed (Escape or the close box give the
    // button that cancels: No or Cancel).
    virtual QMessageBox::StandardButton Ask(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
    virtual void Show(QWidget *owner, QMessageBox::Icon icon, const QString &text) = 0;
    // Files to open (several may be chosen); empty on Cancel.  filter in
    // the "display|pattern" form.
    virtual QStringList ChooseFiles(QWidget *owner, const QString &title, const QString &filter,
                                    const QString &folder) = 0;
    // A folder; "" on Cancel.
    virtual QString ChooseFolder(QWidget *owner, const QString &title, const QString &initial) = 0;
};

class QtRenamePrompts : public RenamePrompts {
public:
    QMessageBox::StandardButton Ask(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    void Show(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
    QStringList ChooseFiles(QWidget *owner, const QString &title, const QString &filter,
                            const QString &folder) override;
    QString ChooseFolder(QWidget *owner, const QString &title, const QString &initial) override;
};

class ScriptedRenamePrompts : public RenamePrompts {
public:
    QMessageBox::StandardButton Ask(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    void Show(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
    QStringList ChooseFiles(QWidget *owner, const QString &title, const QString &filter,
                            const QString &folder) override;
    QString ChooseFolder(QWidget *owner, const QString &title, const QString &initial) override;

    std::deque<QMessageBox::StandardButton> answers; // empty: the default button
    std::deque<QStringList> files;                   // empty: Cancel
    std::deque<QString> folders;                     // empty: Cancel
    QStringList questions;                           // the text of every question
    QStringList messages;                            // the text of every message
    std::vector<QMessageBox::Icon> messageIcons;
};

// The message box the Qt prompts show, captioned with the program title and
// never narrower than that caption needs in the title bar.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons);

// The prompts in use; Qt's unless a test replaced them.
RenamePrompts &Prompts();
void SetPrompts(RenamePrompts *prompts); // not owned; nullptr restores Qt's

// The caption of every message box of the running program.
void SetProgramTitle(const QString &title);
QString ProgramTitle();

} // namespace renamers
