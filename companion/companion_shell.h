// Dialog and desktop routines shared by the companion programs: the folder
// browser, the Save As dialog, delete/move/copy through FileOps, opening
// files and showing them in the file manager.
//
// Every question and message goes through CompanionPrompts, which the
// programs leave at the Qt implementation and tests replace with scripted
// answers, so that no test ever waits in a dialog.  Programs are reached
// through platform Desktop (tests install a RecordingDesktop).
#pragma once

#include "platform/file_ops.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QAbstractItemView;
class QToolBar;
class QWidget;

namespace tamso::companion {

class CompanionPrompts : public FileOpsPrompt {
public:
    // The folder chosen, "" on Cancel.
    virtual QString ChooseFolder(QWidget *owner, const QString &title, const QString &initial) = 0;
    // The file chosen to save to, "" on Cancel.  nameFilters in Qt's form
    // ("Text Document (*.txt)"); an existing file has been confirmed.
    virtual QString ChooseSaveFile(QWidget *owner, const QStringList &nameFilters, const QString &name,
                                   const QString &folder, const QString &title,
                                   const QString &defaultSuffix) = 0;
    // Before a delete: true to go on.
    virtual bool ConfirmDelete(QWidget *owner, const QStringList &paths, DeleteMode mode) = 0;
    // Items the trash refused: true to delete them permanently.
    virtual bool ConfirmPermanentDelete(QWidget *owner, const QStringList &paths) = 0;
    virtual void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text) = 0;
};

// Message boxes and dialogs of Qt.
class QtCompanionPrompts : public CompanionPrompts {
public:
    ClashAnswer AskClash(const QString &source, const QString &target) override;
    QString ChooseFolder(QWidget *owner, const QString &title, const QString &initial) override;
    QString ChooseSaveFile(QWidget *owner, const QStringList &nameFilters, const QString &name,
                           const QString &folder, const QString &title, const QString &defaultSuffix) override;
    bool ConfirmDelete(QWidget *owner, const QStringList &paths, DeleteMode mode) override;
    bool ConfirmPermanentDelete(QWidget *owner, const QStringList &paths) override;
    void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
};

// Answers from queues and records what was asked; an empty queue answers
// Cancel / "" / false.
class ScriptedCompanionPrompts : public CompanionPrompts {
public:
    ClashAnswer AskClash(const QString &source, const QString &target) override;
    QString ChooseFolder(QWidget *owner, const QString &title, const QString &initial) override;
    QString ChooseSaveFile(QWidget *owner, const QStringList &nameFilters, const QString &name,
                           const QString &folder, const QString &title, const QString &defaultSuffix) override;
    bool ConfirmDelete(QWidget *owner, const QStringList &paths, DeleteMode mode) override;
    bool ConfirmPermanentDelete(QWidget *owner, const QStringList &paths) override;
    void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;

    std::deque<ClashAnswer> clashAnswers;
    std::deque<QString> folders;
    std::deque<QString> saveFiles;
    std::deque<bool> deleteAnswers;
    std::deque<bool> permanentAnswers;
    QStringList asked;    // one line per question, e.g. "ChooseFolder <title> <initial>"
    QStringList messages; // the text of every message shown
};

// The prompts in use; Qt's unless a test replaced them.
CompanionPrompts &Prompts();
void SetPrompts(CompanionPrompts *prompts); // not owned; nullptr restores Qt's

// The program's title, used as the caption of every message box.
void SetProgramTitle(const QString &title);
QString ProgramTitle();

// A message box captioned title (the program's by default), never narrower
// than that caption needs in the title bar beside the window manager's
// buttons: a short text would otherwise cut a long program title.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            const QString &title = ProgramTitle());

// Flips the toolbar between flat and raised buttons; a new toolbar counts as
// raised, so the first call makes it flat and a second one restores it.
void ToggleToolbarFlat(QToolBar *toolbar);

// The Save As dialog.  filter: display texts and patterns joined by "|"
// ("Text Document (*.txt)|*.txt").  On a choice folder becomes the chosen
// file's folder; "" on Cancel, folder unchanged.
QString ShowSaveDialog(QWidget *owner, const QString &filter, const QString &name, QString &folder,
                       const QString &title);

// A folder chosen by the user, "" on Cancel.
QString BrowseForFolder(QWidget *owner, const QString &title, const QString &initial);

// Asks once, then deletes (to the trash or for good) with a result per item.
// Items the trash refuses are offered for a permanent delete; what still
// failed is shown in one message.  stillWanted, when given, is asked with
// the item's index right before each item goes (also before a permanent
// delete); an item it refuses is left alone and reported Skipped.
FileOpsResult DeleteFiles(QWidget *owner, const QStringList &paths, DeleteMode mode = DeleteMode::ToTrash,
                          const std::function<bool(qsizetype)> &stillWanted = {});
// One target per source; a clash is asked, never replaced silently.
FileOpsResult MoveFiles(QWidget *owner, const QStringList &sources, const QStringList &targets);
FileOpsResult CopyFiles(QWidget *owner, const QStringList &sources, const QStringList &targets);

void ShowFileProperties(QWidget *owner, const QString &path);
void OpenWith(const QString &path);
void OpenExplorer(QWidget *owner, const QString &folder);
// Opens the file with its default program; a failure shows "Cannot open "
// with the path and the reason.
void ShellOpen(const QString &file, const QString &folder = QString());
// As ShellOpen, but a file type without a program gets the program chooser
// instead of a message.
void ShellOpenOrChoose(const QString &file, const QString &folder = QString());
// The file in the user's text editor, with ShellOpen's failure message.
void OpenInTextEditor(const QString &file);

void SelectAllItems(QAbstractItemView *view);

} // namespace tamso::companion
