/*
 * Puts the splitter's messages, questions and file choice in front of the user, or answers them
 * from a script when a test runs it. The Qt half builds a message box or a QFileDialog and blocks
 * in exec until the user answers. The scripted half opens no window: it appends what was asked to
 * a record and hands out the next queued answer. Two free functions prepare text for Qt:
 * bar-separated filters become name filters, and tab-aligned lines become a table.
 */
#include "splitter/splitter_prompts.h"

#include "companion/companion_shell.h"

#include <QApplication>
#include <QFileDialog>

namespace tamso::splitter {

namespace {

QString IconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral("information");
    case QMessageBox::Warning: return QStringLiteral("warning");
    case QMessageBox::Critical: return QStringLiteral("critical");
    case QMessageBox::Question: return QStringLiteral("question");
    default: return QStringLiteral("none");
    }
}

} // namespace

QStringList NameFiltersFromBars(const QString &filter)
{
    const QStringList fields = filter.split(u'|');
    QStringList filters;
    // Fields go in pairs, display text then pattern, and a last field without a partner is
    // dropped. "Texts|*.txt;*.nfo" gives "Texts (*.txt *.nfo)".
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        // "*.*" means every file on Windows; Qt's "*" also takes names
        // without a dot.
        QString patterns = fields[i + 1];
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(u';', u' ');
        filters << fields[i] + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

void QtSplitterPrompts::ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text)
{
    companion::MakeMessageBox(owner, icon, text)->exec();
}

QString TabLinesAsTable(const QString &text)
{
    // One table for the whole message, so that every group of lines shares
    // the caption column; other lines span both columns.
    const QString cell = QStringLiteral("<td style=\"white-space:pre\">");
    const QString valueCell = QStringLiteral("<td style=\"white-space:pre-wrap\">");
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const QString &line : text.split(u'\n')) {
        // Only the first tab of a line splits it; a later one stays in the value. Each piece is
        // escaped on its own before it goes between the tags, so a path with "&" or "<" in it
        // cannot break the table.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0)
            html += QStringLiteral("<tr>") + cell + line.left(tab).toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;</td>") +
                    valueCell + line.mid(tab + 1).trimmed().toHtmlEscaped() + QStringLiteral("</td></tr>");
        else
            html += QStringLiteral("<tr><td colspan=\"2\" style=\"white-space:pre\">") +
                    (line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped()) + QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table>");
}

bool QtSplitterPrompts::AskYesNo(QWidget *owner, QMessageBox::Icon icon, const QString &text)
{
    const auto box = companion::MakeMessageBox(owner, icon, QString(), QMessageBox::Yes | QMessageBox::No);
    if (text.contains(u'\t')) {
        // The format is set explicitly, so that showing the table does not depend on Qt
        // recognizing the text as markup.
        box->setTextFormat(Qt::RichText);
        box->setText(TabLinesAsTable(text));
    } else {
        box->setText(text);
    }
    box->setDefaultButton(QMessageBox::Yes);
    // Leaving the box in any way other than the Yes button counts as No.
    return box->exec() == QMessageBox::Yes;
}

QString QtSplitterPrompts::ChooseOpenFile(QWidget *owner, const QString &filter, const QString &folder,
                                          const QString &title, const QString &name)
{
    QFileDialog dialog(owner, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(NameFiltersFromBars(filter));
    if (!name.isEmpty())
        dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void ScriptedSplitterPrompts::ShowMessage(QWidget *, QMessageBox::Icon icon, const QString &text)
{
    messages << IconName(icon) + u' ' + text;
}

bool ScriptedSplitterPrompts::AskYesNo(QWidget *, QMessageBox::Icon icon, const QString &text)
{
    // The question is recorded before the queue is looked at, so a test that queued no answer
    // still sees what was asked.
    questions << IconName(icon) + u' ' + text;
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QString ScriptedSplitterPrompts::ChooseOpenFile(QWidget *, const QString &filter, const QString &,
                                                const QString &title, const QString &)
{
    fileDialogs << title + u' ' + filter;
    if (files.empty())
        return QString();
    const QString file = files.front();
    files.pop_front();
    return file;
}

} // namespace tamso::splitter
