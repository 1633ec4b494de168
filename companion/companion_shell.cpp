/*
 * Asks the companion programs' questions, shows their messages and carries out their file work,
 * with every dialog reached through one replaceable set of prompts. Prompts() hands out the Qt
 * dialogs unless SetPrompts() has installed another object, such as the scripted one, which logs
 * each question and answers it from queues. Deletes, moves and copies run through a FileOps built
 * on the current prompts; items that fail are gathered into one warning, and the result still goes
 * back to the caller. Opening files and showing folders or properties is left to the current
 * desktop.
 */
#include "companion/companion_shell.h"

#include "companion/companion.h"
#include "platform/desktop.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace tamso::companion {

namespace {

// Not owned: whoever installs an object keeps it alive until SetPrompts() is called with another
// one or with null, which brings the Qt dialogs back.
CompanionPrompts *g_prompts = nullptr;
QString g_title;

// Uses up the front answer, so queued answers serve the questions in the order they come. The
// callers pass a refusal as the fallback (Cancel, an empty path or false), so a question with no
// answer queued is declined.
template <typename T>
T Take(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}

// A message box wraps a line at blanks and after "/", and cuts off a longer
// run of characters at its edge: such a run (a long file name) keeps its
// start and end with "..." between them.
QString Breakable(const QString &line)
{
    // The threshold lies above the length of a shortened run (28 + 3 + 28 = 59), so a shortened
    // run cannot match again. An 80-character name comes out as 59 characters, one of 60 stays
    // whole.
    static const QRegularExpression longRun(QStringLiteral("[^\\s/]{61,}"));
    QString out = line;
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = longRun.match(out, from);
        if (!m.hasMatch())
            return out;
        const QString run = m.captured();
        const QString shortened = run.left(28) + QStringLiteral("...") + run.right(28);
        out.replace(m.capturedStart(), m.capturedLength(), shortened);
        // The offset refers to the changed string, so it has to advance by the shortened length;
        // the captured length would skip text after the run.
        from = m.capturedStart() + shortened.size();
    }
}

// Bounds the height of a message box: 13 entries give ten lines and "... (3 more)". DeleteFiles
// and Transfer also pass it lines made of a path and an error text, so entries need not be bare
// paths.
QString Listing(const QStringList &paths, int limit = 10)
{
    QStringList shown;
    for (const QString &path : paths.mid(0, limit))
        shown << Breakable(path);
    if (paths.size() > limit)
        shown << QStringLiteral("... (%1 more)").arg(paths.size() - limit);
    return shown.join(u'\n');
}

// Qt's file dialog wants "Text Document (*.txt)" where the system dialog took
// a display text and a pattern apart.
QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Even parts are display texts and odd parts their patterns, so "Images|*.png;*.jpg" becomes
    // "Images (*.png *.jpg)". A last part without a partner is dropped. A text that already holds
    // "(" is taken as it stands, and its own parentheses then supply the patterns.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        const QString &text = parts[i];
        out << (text.contains(u'(') ? text : text + QStringLiteral(" (") + patterns + u')');
    }
    return out;
}

// The three characters after the first "." of the filter ("txt").
QString DefaultExtension(const QString &filter)
{
    // The search covers the display text too: in "Text Document (*.txt)|*.txt" the "." inside the
    // parentheses decides. A filter without "." gives its own first three characters, and an empty
    // one gives an empty string.
    const qsizetype dot = filter.indexOf(u'.');
    return dot < 0 ? filter.left(3) : filter.mid(dot + 1, 3);
}

// Has no owner to pass on, because the opening routines that call it are given no window. Going
// through Prompts() lets scripted runs record the failure instead of stopping at a box.
void ShowOpenFailure(const QString &path, const QString &reason)
{
    Prompts().ShowMessage(nullptr, QMessageBox::Critical,
                          QStringLiteral("Cannot open ") + path + QStringLiteral("\r\n\r\n") + reason);
}

} // namespace

// --- Qt prompts ------------------------------------------------------------

ClashAnswer QtCompanionPrompts::AskClash(const QString &source, const QString &target)
{
    // The three names go in through a single arg() call, so a file name that itself contains "%2"
    // is not mistaken for a placeholder. The box starts without buttons because the ones added
    // below are compared by pointer after exec().
    const auto box = MakeMessageBox(nullptr, QMessageBox::Question,
                                    QStringLiteral("The folder already contains a file named \"%1\".\n\n"
                                                   "Would you like to replace the existing file\n%2\n\nwith this one?\n%3")
                                        .arg(Breakable(QFileInfo(target).fileName()), Breakable(target),
                                             Breakable(source)),
                                    QMessageBox::NoButton);
    auto *yes = box->addButton(QMessageBox::Yes);
    auto *yesAll = box->addButton(QMessageBox::YesToAll);
    auto *no = box->addButton(QMessageBox::No);
    auto *noAll = box->addButton(QMessageBox::NoToAll);
    box->addButton(QMessageBox::Cancel);
    // Enter skips the file; replacing it takes a deliberate choice.
    box->setDefaultButton(no);
    box->exec();
    if (box->clickedButton() == yes)
        return ClashAnswer::Replace;
    if (box->clickedButton() == yesAll)
        return ClashAnswer::ReplaceAll;
    if (box->clickedButton() == no)
        return ClashAnswer::Skip;
    if (box->clickedButton() == noAll)
        return ClashAnswer::SkipAll;
    // Covers the Cancel button and also a box closed without choosing.
    return ClashAnswer::Cancel;
}

QString QtCompanionPrompts::ChooseFolder(QWidget *owner, const QString &title, const QString &initial)
{
    // Gives an empty string when the user cancels.
    return QFileDialog::getExistingDirectory(owner, title, initial);
}

QString QtCompanionPrompts::ChooseSaveFile(QWidget *owner, const QStringList &nameFilters, const QString &name,
                                           const QString &folder, const QString &title,
                                           const QString &defaultSuffix)
{
    QFileDialog dialog(owner, title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(nameFilters);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!name.isEmpty())
        dialog.selectFile(name);
    // An empty result is how callers learn that nothing was chosen; ShowSaveDialog then leaves its
    // folder alone.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

bool QtCompanionPrompts::ConfirmDelete(QWidget *owner, const QStringList &paths, DeleteMode mode)
{
    const QString what = paths.size() == 1 ? QStringLiteral("this file") : QStringLiteral("these %1 files").arg(paths.size());
    const QString text = mode == DeleteMode::ToTrash
                             ? QStringLiteral("Are you sure you want to move %1 to the trash?").arg(what)
                             : QStringLiteral("Are you sure you want to delete %1 permanently?").arg(what);
    // The names are appended after arg() has run, so a "%1" in a path stays as typed. The
    // temporary that owns the box lives until the whole expression ends, which keeps the box alive
    // while exec() runs. Any result but Yes means no.
    return MakeMessageBox(owner, QMessageBox::Question, text + u'\n' + Listing(paths), QMessageBox::Yes | QMessageBox::No)
               ->exec()
        == QMessageBox::Yes;
}

bool QtCompanionPrompts::ConfirmPermanentDelete(QWidget *owner, const QStringList &paths)
{
    const auto box = MakeMessageBox(
        owner, QMessageBox::Question,
        QStringLiteral("These files cannot be moved to the trash. Delete them permanently?\n") + Listing(paths),
        QMessageBox::Yes | QMessageBox::No);
    // This delete cannot be undone through the trash, so Enter must not confirm it.
    box->setDefaultButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

void QtCompanionPrompts::ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text)
{
    MakeMessageBox(owner, icon, text)->exec();
}

// --- Scripted prompts ------------------------------------------------------

ClashAnswer ScriptedCompanionPrompts::AskClash(const QString &source, const QString &target)
{
    // Logged before the answer is taken, so the question shows up in the list even when the queue
    // is empty and the fallback is used.
    asked << QStringLiteral("AskClash ") + source + u' ' + target;
    return Take(clashAnswers, ClashAnswer::Cancel);
}

QString ScriptedCompanionPrompts::ChooseFolder(QWidget *, const QString &title, const QString &initial)
{
    asked << QStringLiteral("ChooseFolder ") + title + u' ' + initial;
    return Take(folders, QString());
}

QString ScriptedCompanionPrompts::ChooseSaveFile(QWidget *, const QStringList &nameFilters, const QString &name,
                                                 const QString &folder, const QString &title,
                                                 const QString &defaultSuffix)
{
    asked << QStringLiteral("ChooseSaveFile ") + nameFilters.join(u';') + u' ' + name + u' ' + folder + u' ' +
                 title + u' ' + defaultSuffix;
    return Take(saveFiles, QString());
}

bool ScriptedCompanionPrompts::ConfirmDelete(QWidget *, const QStringList &paths, DeleteMode mode)
{
    // Logs the mode and the number of paths, not the paths themselves: three files bound for the
    // trash give "ConfirmDelete trash 3".
    asked << QStringLiteral("ConfirmDelete %1 %2").arg(mode == DeleteMode::ToTrash ? "trash" : "permanent").arg(paths.size());
    return Take(deleteAnswers, false);
}

bool ScriptedCompanionPrompts::ConfirmPermanentDelete(QWidget *, const QStringList &paths)
{
    asked << QStringLiteral("ConfirmPermanentDelete %1").arg(paths.size());
    return Take(permanentAnswers, false);
}

void ScriptedCompanionPrompts::ShowMessage(QWidget *, QMessageBox::Icon, const QString &text)
{
    // Messages need no answer and go to a list of their own, apart from the questions; the icon is
    // not recorded.
    messages << text;
}

// --- Routines ----------------------------------------------------------------

CompanionPrompts &Prompts()
{
    // The installed object is looked up at every call, so a change made by SetPrompts() counts
    // from the next question on.
    static QtCompanionPrompts qt;
    return g_prompts ? *g_prompts : qt;
}

void SetPrompts(CompanionPrompts *prompts) { g_prompts = prompts; }
void SetProgramTitle(const QString &title) { g_title = title; }
QString ProgramTitle() { return g_title; }

// The caller owns the box even when it has a parent: destroying it removes it from the owner's
// children, so Qt does not delete it a second time.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons, const QString &title)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, owner);
    // A spacer across the box's grid holds the width the caption needs.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    // The bold font stands in for the title bar's, and six title bar heights allow for its icon
    // and buttons: a 200 pixel title with a 24 pixel bar asks for 344 pixels.
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle())
        + 6 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // QMessageBox takes its size from its layout, so the width is claimed there rather than set on
    // the box. The spacer spans all columns in a new last row and has no height of its own; the
    // layout takes ownership of it.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    return box;
}

void ToggleToolbarFlat(QToolBar *toolbar)
{
    if (!toolbar)
        return;
    // The state lives in a property on the toolbar itself. An unset property reads as false, so
    // the first call makes the buttons flat.
    const bool flat = !toolbar->property("tamsoFlat").toBool();
    toolbar->setProperty("tamsoFlat", flat);
    // Reaches the buttons present now; one added later keeps its own look until the next toggle.
    for (QToolButton *button : toolbar->findChildren<QToolButton *>())
        button->setAutoRaise(flat);
}

// folder is both input and output: the dialog starts there, and after a choice it holds the chosen
// file's folder, so a caller that keeps the variable starts there next time. Choosing
// "/home/anna/a.txt" sets it to "/home/anna"; cancelling leaves it unchanged.
QString ShowSaveDialog(QWidget *owner, const QString &filter, const QString &name, QString &folder,
                       const QString &title)
{
    const QString chosen = Prompts().ChooseSaveFile(owner, QtNameFilters(filter), SanitizeFileName(name), folder,
                                                    title, DefaultExtension(filter));
    if (!chosen.isEmpty())
        folder = GetParentFolder(chosen, false);
    return chosen;
}

QString BrowseForFolder(QWidget *owner, const QString &title, const QString &initial)
{
    return Prompts().ChooseFolder(owner, title, initial);
}

// Asks once for the whole list, deletes, then offers a permanent delete for what the trash
// refused, and at the end warns about what still failed. stillWanted, when given, receives an
// item's position in paths just before that item's turn; false skips it.
FileOpsResult DeleteFiles(QWidget *owner, const QStringList &paths, DeleteMode mode,
                          const std::function<bool(qsizetype)> &stillWanted)
{
    FileOpsResult result;
    if (paths.isEmpty())
        return result;
    if (!Prompts().ConfirmDelete(owner, paths, mode)) {
        result.cancelled = true;
        // Each path still gets an entry, in order, so a caller can match results to paths by
        // position after a refusal too.
        for (const QString &p : paths)
            result.items.push_back({p, {}, ItemOutcome::Cancelled, {}});
        return result;
    }
    FileOps ops(&Prompts());
    // Each item is asked about right before it goes, so that what changed
    // while the question was up (or while earlier items went) is seen.
    auto deleteSome = [&](const QStringList &some, const std::vector<size_t> &indices, DeleteMode how) {
        // With nothing to ask between items, the whole list goes to FileOps in one call.
        if (!stillWanted)
            return ops.Delete(some, how);
        FileOpsResult out;
        for (qsizetype k = 0; k < some.size(); ++k) {
            // indices translates a position in this pass into one in the original list: if the
            // third path is the first one refused, the second pass has k = 0 but asks about 2.
            if (!stillWanted(qsizetype(indices[size_t(k)]))) {
                out.items.push_back({some[k], {}, ItemOutcome::Skipped, {}});
                continue;
            }
            // Relies on Delete returning an entry for the single path it is given; front() on an
            // empty list would be undefined.
            out.items.push_back(ops.Delete({some[k]}, how).items.front());
        }
        return out;
    };
    // In the first pass every item stands at its own position, so the translation is the identity.
    std::vector<size_t> all(size_t(paths.size()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    result = deleteSome(paths, all, mode);
    if (mode == DeleteMode::ToTrash) {
        // Some mounts have no trash; the user decides, item by item it stays
        // a failure unless they agree to a permanent delete.
        QStringList refused;
        std::vector<size_t> where;
        for (size_t i = 0; i < result.items.size(); ++i) {
            // An item that failed but is gone from the disk needs no second attempt. PathExists
            // does not follow links, so a dangling link still counts as present.
            if (result.items[i].outcome == ItemOutcome::Failed && PathExists(result.items[i].source)) {
                refused << result.items[i].source;
                where.push_back(i);
            }
        }
        if (!refused.isEmpty() && Prompts().ConfirmPermanentDelete(owner, refused)) {
            // If the second and third of three paths were refused, where is {1, 2}, and
            // again.items[0] replaces result.items[1]. This needs one entry per refused path, in
            // order. When the user declines, the Failed entries simply stay.
            const FileOpsResult again = deleteSome(refused, where, DeleteMode::Permanently);
            for (size_t k = 0; k < where.size(); ++k)
                result.items[where[k]] = again.items[k];
        }
    }
    QStringList failures;
    // Runs after the second pass, so a file that was deleted permanently after all is not
    // reported.
    for (const auto &item : result.items)
        if (item.outcome == ItemOutcome::Failed)
            failures << item.source + QStringLiteral(": ") + item.error;
    if (!failures.isEmpty())
        Prompts().ShowMessage(owner, QMessageBox::Warning,
                              QStringLiteral("Some files could not be deleted:\n") + Listing(failures));
    return result;
}

namespace {

// Shared body of MoveFiles and CopyFiles. The user has already seen the failures when it returns,
// so callers need the result for their own bookkeeping, not to report errors again.
FileOpsResult Transfer(QWidget *owner, bool move, const QStringList &sources, const QStringList &targets)
{
    FileOps ops(&Prompts());
    FileOpsResult result = move ? ops.Move(sources, targets) : ops.Copy(sources, targets);
    QStringList failures;
    for (const auto &item : result.items)
        if (item.outcome == ItemOutcome::Failed)
            failures << item.source + QStringLiteral(": ") + item.error;
    if (!failures.isEmpty())
        Prompts().ShowMessage(owner, QMessageBox::Warning,
                              (move ? QStringLiteral("Some files could not be moved:\n")
                                    : QStringLiteral("Some files could not be copied:\n")) +
                                  Listing(failures));
    return result;
}

} // namespace

FileOpsResult MoveFiles(QWidget *owner, const QStringList &sources, const QStringList &targets)
{
    return Transfer(owner, true, sources, targets);
}

FileOpsResult CopyFiles(QWidget *owner, const QStringList &sources, const QStringList &targets)
{
    return Transfer(owner, false, sources, targets);
}

void ShowFileProperties(QWidget *, const QString &path)
{
    CurrentDesktop().ShowProperties(path);
}

void OpenWith(const QString &path)
{
    CurrentDesktop().OpenWith(path);
}

void OpenExplorer(QWidget *, const QString &folder)
{
    CurrentDesktop().ShowFolder(folder);
}

void ShellOpen(const QString &file, const QString &folder)
{
    // With an empty folder the file is used as given, so a caller may pass a full path in file
    // alone.
    const QString path = CombinePath(folder, file);
    switch (CurrentDesktop().Open(path)) {
    case OpenResult::Opened:
        return;
    case OpenResult::NoAssociation:
        ShowOpenFailure(path, QStringLiteral("No program is associated with this type of file."));
        return;
    case OpenResult::Failed:
        ShowOpenFailure(path, QStringLiteral("Unknown error."));
        return;
    }
}

void ShellOpenOrChoose(const QString &file, const QString &folder)
{
    const QString path = CombinePath(folder, file);
    switch (CurrentDesktop().Open(path)) {
    case OpenResult::Opened:
        return;
    // Here it parts from ShellOpen: a file type without a program leads to the choice of one
    // instead of an error message.
    case OpenResult::NoAssociation:
        OpenWith(path);
        return;
    case OpenResult::Failed:
        ShowOpenFailure(path, QStringLiteral("Unknown error."));
        return;
    }
}

void OpenInTextEditor(const QString &file)
{
    // The desktop reports just success or failure here, so there is no finer reason to show.
    if (!CurrentDesktop().OpenInTextEditor(file))
        ShowOpenFailure(file, QStringLiteral("Unknown error."));
}

void SelectAllItems(QAbstractItemView *view)
{
    // A null view is accepted and ignored.
    if (view)
        view->selectAll();
}

} // namespace tamso::companion
