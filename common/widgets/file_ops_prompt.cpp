/*
 * Asks what to do when a copy or move meets an existing target and turns the pressed button into a
 * ClashAnswer. AskClash builds the box with MakeClashBox, runs it modally and passes it to
 * ClashAnswerOfBox. The box has to outlive the loop, because the answer is read from the box
 * itself.
 */
#include "common/widgets/file_ops_prompt.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace tamso {

QString ClashQuestionText(const QString &source, const QString &target)
{
    // One arg() call with three strings fills the markers in a single pass. Chained calls would
    // also replace a "%2" or "%3" that stands in a file name, such as "50%2.txt".
    return QStringLiteral("The folder already contains a file named \"%1\".\n\n"
                          "Would you like to replace the existing file\n%2\n\nwith this one?\n%3")
        .arg(QFileInfo(target).fileName(), target, source);
}

std::unique_ptr<QMessageBox> MakeClashBox(QWidget *owner, const QString &title, const QString &source,
                                          const QString &target)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, ClashQuestionText(source, target),
                                             QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
                                                 | QMessageBox::NoToAll | QMessageBox::Cancel,
                                             owner);
    box->setTextFormat(Qt::PlainText); // the names as they are, never as markup
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

ClashAnswer ClashAnswerOfBox(const QMessageBox &box)
{
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        return ClashAnswer::Cancel;
    switch (box.standardButton(clicked)) {
    case QMessageBox::Yes: return ClashAnswer::Replace;
    case QMessageBox::YesToAll: return ClashAnswer::ReplaceAll;
    case QMessageBox::No: return ClashAnswer::Skip;
    case QMessageBox::NoToAll: return ClashAnswer::SkipAll;
    default: return ClashAnswer::Cancel;
    }
}

ClashAnswer QtFileOpsPrompt::AskClash(const QString &source, const QString &target)
{
    const auto box = MakeClashBox(m_owner, m_title, source, target);
    // Asked in the middle of a busy batch: the user needs the arrow.
    const bool cursor = QGuiApplication::overrideCursor() != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box->exec();
    // Override cursors form a stack, so this pops the arrow and brings the busy cursor back. The
    // flag was read before the push, which keeps push and pop paired.
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
    return ClashAnswerOfBox(*box);
}

} // namespace tamso
