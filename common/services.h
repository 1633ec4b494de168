// What the layers below the windows ask of the program's windows.
//
// The catalog core, the scan and the shared helpers never open a window
// themselves: they talk to the main window, the
// search window, the progress window and the prompts through these small
// interfaces.  The windows implement them; tests implement them with fakes
// that record every call and answer from a script (catalog_fakes.h), so no
// test ever waits in a modal loop.
#pragma once

#include <QString>

#include <optional>

namespace tamso {

// The icon of a message box.
enum class MessageKind { Critical, Warning, Question, Information, Plain }; // Plain: no icon

// The answers of the questions (Yes also stands for OK).
enum class Answer { Yes, No, Cancel };

// Message boxes and modal prompts.  Every box carries the program title
// unless given a title, is owned by the window its implementation was
// given (never by whichever window happens to be active), presses its
// default button on Enter, and counts Esc and its close box as Cancel, or
// as No where it has no Cancel.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A box with an OK button.  An empty title means the program title.
    virtual void ShowMessage(MessageKind kind, const QString &text, const QString &title = QString()) = 0;

    // A box with Yes and No; No when the box cannot be shown.  The default
    // button is Yes unless defaultButton says No (destructive questions).
    virtual Answer AskYesNo(MessageKind kind, const QString &text, const QString &title = QString(),
                            Answer defaultButton = Answer::Yes) = 0;

    // A box with Yes, No and Cancel; Cancel when closed otherwise.
    virtual Answer AskYesNoCancel(MessageKind kind, const QString &text, const QString &title = QString(),
                                  Answer defaultButton = Answer::Yes) = 0;

    // A box with OK and Cancel; true for OK.  defaultButton: Yes for OK,
    // Cancel for Cancel.  Fakes without such a box may answer through the
    // Yes/No box.
    virtual bool AskOkCancel(MessageKind kind, const QString &text, const QString &title = QString(),
                             Answer defaultButton = Answer::Yes)
    {
        return AskYesNo(kind, text, title, defaultButton == Answer::Yes ? Answer::Yes : Answer::No) == Answer::Yes;
    }

    // The "Password Required" prompt of a catalog (masked entry).  Returns
    // the text typed, untrimmed; "" for Cancel or an empty box.
    virtual QString AskCatalogPassword(const QString &description) = 0;

    // The input window: nothing for Cancel, else the text of the box (which
    // may be unchanged or empty).
    virtual std::optional<QString> InputText(const QString &prompt, const QString &caption,
                                             const QString &defaultText, bool multiLine) = 0;

    // The confirmation window: 0 Yes, 1 Yes to all, 2 No, 3 Cancel (also
    // when closed otherwise).
    virtual int ConfirmDialog(const QString &message) = 0;
};

} // namespace tamso

namespace tamso {

// The main window as the core drives it.
class MainWindow {
public:
    virtual ~MainWindow() = default;

    // Status bar panels 1 to 6 (2 to 4: volume label, drive type, file
    // system; hidden when a catalog closes).
    virtual void SetStatusText(int panel, const QString &text) = 0;
    virtual void SetStatusPanelsVisible(bool visible) = 0; // panels 2 to 4
    // The progress bar over status panel 5.
    virtual void ShowProgress(bool show) = 0;
    virtual void SetProgressMax(double max) = 0;
    virtual void SetProgressValue(double value) = 0;

    virtual void SetCaption(const QString &caption) = 0;
    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Refresh() = 0;

    // Enables the catalog commands; stores and shows the changed state.
    virtual void CatalogLoaded(bool loaded) = 0;
    virtual void CatalogChanged(bool changed) = 0;
    // Asks whether to save a changed catalog and saves on Yes; false only
    // when the user cancelled or the save did not succeed.
    virtual bool SaveConfirmed() = 0;

    // The folder tree and the file list.
    virtual int TreeNodeCount() const = 0;
    virtual int ListItemCount() const = 0;
    // Empties tree, list, address bar and thumbnail tiles in one redraw.
    virtual void ClearCatalogView() = 0;
    virtual void ShowDiskStatusIdle() = 0;

    // The 10-second disc-status timer.
    virtual void SetDiscTimerEnabled(bool enabled) = 0;
};

// The four "Recent Files" items of the File menu.
class RecentMenu {
public:
    virtual ~RecentMenu() = default;
    virtual void SetRecentItem(int index, const QString &caption, bool visible, bool enabled) = 0;
};

// The search window as the core drives it.
class SearchWindow {
public:
    virtual ~SearchWindow() = default;
    virtual void Show() = 0;
    virtual void SetProgressMax(double max) = 0;
    virtual void SetProgressValue(double value) = 0;
    virtual void SetStatusText(const QString &text) = 0;
};

// The modeless progress window of long operations.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetPhase(const QString &text) = 0; // lblStatus
    virtual void SetItem(const QString &text) = 0;  // lblProgress
    virtual void SetProgressMax(double max) = 0;
    virtual void SetProgressValue(double value) = 0;
};

} // namespace tamso
