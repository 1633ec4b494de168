/*
 * Answers the renamers' questions from one switchable object: Prompts() returns the installed
 * RenamePrompts or a shared Qt one, and callers use its virtual methods. The Qt methods open modal
 * dialogs and return when the user closes them; the scripted ones record the text and take the
 * next queued answer. The installed pointer and the title are plain globals without a lock.
 */
#include "rename/rename_prompts.h"

#include "companion/companion_shell.h"

#include <QFileDialog>

namespace renamers {

namespace {

// Null selects the Qt prompts. An installed object must stay alive until SetPrompts is called
// again.
RenamePrompts *g_prompts = nullptr;
QString g_title;

template <typename T>
T Take(std::deque<T> &queue, const T &fallback)
{
    if (queue.empty())
        return fallback;
    // Copied before pop_front, which destroys the element that front() refers to.
    T value = queue.front();
    queue.pop_front();
    return value;
}

// "All Files (*.*)|*.*" -> "All Files (*)": Qt wants the pattern inside the
// display text, and "*.*" would hide files without a dot.
QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Walks display and pattern in pairs: "Images|*.png;*.jpg" gives "Images (*.png *.jpg)". A
    // display left without a pattern at the end is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*")).replace(u';', u' ');
        QString display = parts[i];
        // Cuts the display at its first "(", so a pattern already shown there does not appear
        // twice.
        const qsizetype paren = display.indexOf(u'(');
        if (paren >= 0)
            display = display.left(paren).trimmed();
        out << display + QStringLiteral(" (") + pattern + u')';
    }
    return out;
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons)
{
    return tamso::companion::MakeMessageBox(owner, icon, text, buttons, ProgramTitle());
}

QMessageBox::StandardButton QtRenamePrompts::Ask(QWidget *owner, QMessageBox::Icon icon, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, icon, text, buttons);
    box->setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

void QtRenamePrompts::Show(QWidget *owner, QMessageBox::Icon icon, const QString &text)
{
    MakeMessageBox(owner, icon, text, QMessageBox::Ok)->exec();
}

QStringList QtRenamePrompts::ChooseFiles(QWidget *owner, const QString &title, const QString &filter,
                                         const QString &folder)
{
    // Qt expects ";;" between filters.
    return QFileDialog::getOpenFileNames(owner, title, folder, QtNameFilters(filter).join(QStringLiteral(";;")));
}

QString QtRenamePrompts::ChooseFolder(QWidget *owner, const QString &title, const QString &initial)
{
    return QFileDialog::getExistingDirectory(owner, title, initial);
}

QMessageBox::StandardButton ScriptedRenamePrompts::Ask(QWidget *, QMessageBox::Icon, const QString &text,
                                                       QMessageBox::StandardButtons,
                                                       QMessageBox::StandardButton defaultButton)
{
    // Recorded before the queue is read, so questions answered by the default button are listed
    // too.
    questions << text;
    return Take(answers, defaultButton);
}

void ScriptedRenamePrompts::Show(QWidget *, QMessageBox::Icon icon, const QString &text)
{
    messages << text;
    // Pushed along with the text, so an icon and its message share an index.
    messageIcons.push_back(icon);
}

QStringList ScriptedRenamePrompts::ChooseFiles(QWidget *, const QString &title, const QString &, const QString &)
{
    // All kinds of question share this list, and the prefix tells them apart; each kind has its
    // own answer queue.
    questions << QStringLiteral("ChooseFiles ") + title;
    return Take(files, QStringList());
}

QString ScriptedRenamePrompts::ChooseFolder(QWidget *, const QString &title, const QString &initial)
{
    questions << QStringLiteral("ChooseFolder ") + title + u' ' + initial;
    return Take(folders, QString());
}

RenamePrompts &Prompts()
{
    static QtRenamePrompts qt;
    return g_prompts ? *g_prompts : qt;
}

void SetPrompts(RenamePrompts *prompts)
{
    g_prompts = prompts;
}

void SetProgramTitle(const QString &title)
{
    g_title = title;
}

QString ProgramTitle()
{
    return g_title;
}

} // namespace renamers
