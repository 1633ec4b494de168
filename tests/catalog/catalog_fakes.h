// Recording fakes of the window services for tests: every call is logged
// as one line of text, and questions are answered from scripted queues
// (with a fixed fallback when the script runs out), so a test never waits
// in a modal loop and can assert exactly what the user would have seen.
#pragma once

#include "common/services.h"
#include "common/file_dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace tamso::testing {

class FakePrompts : public Prompts {
public:
    // Scripted answers, used front first.
    std::deque<QString> passwords;             // fallback ""
    std::deque<Answer> answers;                // fallback: fallbackAnswer
    std::deque<QString> inputs;                // a null QString (and the fallback) is Cancel
    std::deque<int> confirms;                  // fallback 3 (Cancel)
    Answer fallbackAnswer = Answer::No;
    // Runs inside each Yes/No question before it is answered (what happens
    // while a real box waits).
    std::function<void()> whileAsking;
    // The same inside each message box, once its text is noted.
    std::function<void()> whileShowing;

    // What was shown, in order.
    QStringList log;
    QStringList messages;        // texts of ShowMessage boxes
    QStringList passwordPrompts; // descriptions of the password prompts

    QStringList titles; // titles given to ShowMessage and the questions ("" = program title)

    void ShowMessage(MessageKind kind, const QString &text, const QString &title = QString()) override;
    // A default button other than the first is logged as " [default No]".
    Answer AskYesNo(MessageKind kind, const QString &text, const QString &title = QString(),
                    Answer defaultButton = Answer::Yes) override;
    Answer AskYesNoCancel(MessageKind kind, const QString &text, const QString &title = QString(),
                          Answer defaultButton = Answer::Yes) override;
    // Logged as "okcancel"; answered from `answers` (Yes is OK).
    bool AskOkCancel(MessageKind kind, const QString &text, const QString &title = QString(),
                     Answer defaultButton = Answer::Yes) override;
    QString AskCatalogPassword(const QString &description) override;
    std::optional<QString> InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                                     bool multiLine) override;
    int ConfirmDialog(const QString &message) override;
};

// A main window that logs every call ("status 1: Ready", "loaded 0", ...)
// and keeps the state a test asks about.
class FakeMainWindow : public MainWindow {
public:
    QStringList log;
    QString status[7];
    QString caption;
    bool panelsVisible = true;
    bool progressShown = false;
    bool visible = false;
    bool loaded = false;
    bool changed = false;
    bool discTimer = true;
    int treeNodes = 0;
    int listItems = 0;
    int saveConfirmedCalls = 0;
    bool saveConfirmedAnswer = true;

    void SetStatusText(int panel, const QString &text) override;
    void SetStatusPanelsVisible(bool visible) override;
    void ShowProgress(bool show) override;
    void SetProgressMax(double max) override;
    void SetProgressValue(double value) override;
    void SetCaption(const QString &caption) override;
    void Show() override;
    bool IsVisible() const override { return visible; }
    void Refresh() override;
    void CatalogLoaded(bool loaded) override;
    void CatalogChanged(bool changed) override;
    bool SaveConfirmed() override;
    int TreeNodeCount() const override { return treeNodes; }
    int ListItemCount() const override { return listItems; }
    void ClearCatalogView() override;
    void ShowDiskStatusIdle() override;
    void SetDiscTimerEnabled(bool enabled) override;
};

// File dialogs answered from a script; each question is logged as
// "kind|title|folder|name|filters|suffix" (fields a kind has not left out).
class FakeFileDialogs : public FileDialogProvider {
public:
    std::deque<QString> answers; // OpenFile, SaveFile and Folder; "" (Cancel) when none is left
    QStringList multi;           // the answer of the next OpenFiles
    QStringList asked;

    QString OpenFile(const QString &title, const QString &folder, const QString &initialName,
                     const QStringList &nameFilters, const QString &defaultSuffix) override;
    QString SaveFile(const QString &title, const QString &folder, const QString &suggestedName,
                     const QStringList &nameFilters, const QString &defaultSuffix) override;
    QStringList OpenFiles(const QString &title, const QString &folder, const QStringList &nameFilters,
                          const QString &defaultSuffix) override;
    QString Folder(const QString &title, const QString &initialFolder) override;
};

class FakeSearchWindow : public SearchWindow {
public:
    QStringList log;
    bool shown = false;
    void Show() override;
    void SetProgressMax(double max) override;
    void SetProgressValue(double value) override;
    void SetStatusText(const QString &text) override;
};

class FakeProgressWindow : public ProgressWindow {
public:
    QStringList log;
    bool shown = false;
    void Show() override;
    void Hide() override;
    void SetPhase(const QString &text) override;
    void SetItem(const QString &text) override;
    void SetProgressMax(double max) override;
    void SetProgressValue(double value) override;
};

QString KindName(MessageKind kind);

} // namespace tamso::testing
