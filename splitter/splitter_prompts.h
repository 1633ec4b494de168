// The splitter's message boxes and its Open dialog, behind one interface so
// that tests answer them from a script and never wait in a dialog.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>

class QWidget;

namespace tamso::splitter {

class SplitterPrompts {
public:
    virtual ~SplitterPrompts() = default;
    virtual void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text) = 0;
    // A Yes/No question with Yes as default; true on Yes.
    virtual bool AskYesNo(QWidget *owner, QMessageBox::Icon icon, const QString &text) = 0;
    // The file chosen in the Open dialog, "" on Cancel.  filter: display
    // text and pattern joined by "|" ("All Files (*.*)|*.*").
    virtual QString ChooseOpenFile(QWidget *owner, const QString &filter, const QString &folder,
                                   const QString &title, const QString &name) = 0;
};

// Qt's message boxes (captioned with the program title) and file dialog.
class QtSplitterPrompts : public SplitterPrompts {
public:
    void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
    bool AskYesNo(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
    QString ChooseOpenFile(QWidget *owner, const QString &filter, const QString &folder,
                           const QString &title, const QString &name) override;
};

// Answers from queues (an empty queue answers No / Cancel) and records every
// message and question as "<icon> <text>", icon one of information,
// warning, critical, question.
class ScriptedSplitterPrompts : public SplitterPrompts {
public:
    void ShowMessage(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
    bool AskYesNo(QWidget *owner, QMessageBox::Icon icon, const QString &text) override;
    QString ChooseOpenFile(QWidget *owner, const QString &filter, const QString &folder,
                           const QString &title, const QString &name) override;

    std::deque<bool> answers;
    std::deque<QString> files;
    QStringList messages;
    QStringList questions;
    QStringList fileDialogs;  // "<title> <filter>"
};

// A filter in "display|pattern|display|pattern" form as Qt name filters.
QStringList NameFiltersFromBars(const QString &filter);

// A message whose lines line up their values with a tab ("Caption\t: value")
// as rich text: a table of two columns, captions and values, so that the
// values line up at any font (a tab stop is a fixed distance, which a wider
// caption passes).  Other lines span both columns; everything is escaped.
// A value wider than the box (a long path) wraps within its column, at its
// blanks and slashes, instead of running past the box's edge.
QString TabLinesAsTable(const QString &text);

} // namespace tamso::splitter
