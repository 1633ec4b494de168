/*
 * Plays the user, the main window and the dialogs for catalog tests, so that code which asks
 * questions or reports progress runs without anyone at the screen. Calls are written down as text
 * in the order they arrive, and tests compare those entries word for word. Replies come mostly
 * from queues that a test fills beforehand; an empty queue gives a fallback, so an unexpected
 * question shows up in the log and does not block the run. Some setters also keep the last value
 * for direct checks.
 */
#include "tests/catalog/catalog_fakes.h"

#include <utility>

namespace tamso::testing {

namespace {

// Takes the queue by reference, so each reply is used up: with No and Yes queued, the first call
// gives No, the second Yes, the third the fallback. T is deduced from both arguments, so the
// fallback must have exactly the element type.
template <typename T>
T Next(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // Moved out first because pop_front destroys the element.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

QString KindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Critical:
        return QStringLiteral("critical");
    case MessageKind::Warning:
        return QStringLiteral("warning");
    case MessageKind::Question:
        return QStringLiteral("question");
    case MessageKind::Information:
        return QStringLiteral("information");
    case MessageKind::Plain:
        return QStringLiteral("plain");
    }
    // Reached only by a value outside the cases above; the log entry then has no kind word.
    return QString();
}

void FakePrompts::ShowMessage(MessageKind kind, const QString &text, const QString &title)
{
    titles << title;
    log << QStringLiteral("message %1: %2").arg(KindName(kind), text);
    messages << text;
    // Runs after the entry is made, so anything the hook logs here comes after this message.
    if (whileShowing)
        whileShowing();
}

// Yes adds nothing, so an expected entry without a note also checks that the default button was
// Yes.
static QString DefaultNote(Answer defaultButton)
{
    switch (defaultButton) {
    case Answer::Yes: return QString();
    case Answer::No: return QStringLiteral(" [default No]");
    case Answer::Cancel: return QStringLiteral(" [default Cancel]");
    }
    return QString();
}

Answer FakePrompts::AskYesNo(MessageKind kind, const QString &text, const QString &title, Answer defaultButton)
{
    titles << title;
    // The + binds tighter than <<, so text and note form one entry, such as "yesno question:
    // Delete? [default No]".
    log << QStringLiteral("yesno %1: %2").arg(KindName(kind), text) + DefaultNote(defaultButton);
    if (whileAsking)
        whileAsking();
    // Taken after the hook has run: a question asked inside the hook uses up the front answer
    // first, and the hook can still queue one for this question.
    return Next(answers, fallbackAnswer);
}

Answer FakePrompts::AskYesNoCancel(MessageKind kind, const QString &text, const QString &title,
                                   Answer defaultButton)
{
    titles << title;
    log << QStringLiteral("yesnocancel %1: %2").arg(KindName(kind), text) + DefaultNote(defaultButton);
    return Next(answers, fallbackAnswer);
}

bool FakePrompts::AskOkCancel(MessageKind kind, const QString &text, const QString &title, Answer defaultButton)
{
    titles << title;
    log << QStringLiteral("okcancel %1: %2").arg(KindName(kind), text) + DefaultNote(defaultButton);
    // Only Yes counts as OK; No and Cancel both give false. The queue is shared with the other
    // questions, so answers must be queued in the order of asking.
    return Next(answers, fallbackAnswer) == Answer::Yes;
}

QString FakePrompts::AskCatalogPassword(const QString &description)
{
    log << QStringLiteral("password: %1").arg(description);
    passwordPrompts << description;
    return Next(passwords, QString());
}

std::optional<QString> FakePrompts::InputText(const QString &prompt, const QString &caption,
                                              const QString &defaultText, bool multiLine)
{
    log << QStringLiteral("input %1: %2 [%3]%4").arg(caption, prompt, defaultText,
                                                     multiLine ? QStringLiteral(" multi") : QString());
    const QString value = Next(inputs, QString());
    // A null string, queued or from an empty queue, means the input was cancelled. An empty but
    // non-null string passes as text the user left blank.
    if (value.isNull())
        return std::nullopt;
    return value;
}

int FakePrompts::ConfirmDialog(const QString &message)
{
    log << QStringLiteral("confirm: %1").arg(message);
    return Next(confirms, 3);
}

void FakeMainWindow::SetStatusText(int panel, const QString &text)
{
    log << QStringLiteral("status %1: %2").arg(panel).arg(text);
    // Panels count from 1; a number outside 1 to 6 is logged but not stored, which keeps the index
    // in range.
    if (panel >= 1 && panel <= 6)
        status[panel] = text;
}

void FakeMainWindow::SetStatusPanelsVisible(bool v)
{
    log << QStringLiteral("panels %1").arg(int(v));
    panelsVisible = v;
}

void FakeMainWindow::ShowProgress(bool show)
{
    log << QStringLiteral("progress %1").arg(int(show));
    progressShown = show;
}

void FakeMainWindow::SetProgressMax(double max)
{
    // The default number format keeps six significant digits: 1536 logs as "1536", but 1234567 as
    // "1.23457e+06".
    log << QStringLiteral("progress max %1").arg(max);
}

void FakeMainWindow::SetProgressValue(double value)
{
    log << QStringLiteral("progress value %1").arg(value);
}

void FakeMainWindow::SetCaption(const QString &c)
{
    log << QStringLiteral("caption %1").arg(c);
    caption = c;
}

void FakeMainWindow::Show()
{
    log << QStringLiteral("show");
    visible = true;
}

void FakeMainWindow::Refresh()
{
    log << QStringLiteral("refresh");
}

void FakeMainWindow::CatalogLoaded(bool l)
{
    log << QStringLiteral("loaded %1").arg(int(l));
    loaded = l;
}

void FakeMainWindow::CatalogChanged(bool c)
{
    log << QStringLiteral("changed %1").arg(int(c));
    changed = c;
}

bool FakeMainWindow::SaveConfirmed()
{
    log << QStringLiteral("save confirmed?");
    ++saveConfirmedCalls;
    // The answer is not used up; it stays the same until a test changes it.
    return saveConfirmedAnswer;
}

void FakeMainWindow::ClearCatalogView()
{
    log << QStringLiteral("clear view");
    treeNodes = 0;
    listItems = 0;
}

void FakeMainWindow::ShowDiskStatusIdle()
{
    log << QStringLiteral("disk idle");
}

void FakeMainWindow::SetDiscTimerEnabled(bool enabled)
{
    log << QStringLiteral("timer %1").arg(int(enabled));
    discTimer = enabled;
}

void FakeSearchWindow::Show()
{
    log << QStringLiteral("show");
    shown = true;
}

void FakeSearchWindow::SetProgressMax(double max)
{
    log << QStringLiteral("progress max %1").arg(max);
}

void FakeSearchWindow::SetProgressValue(double value)
{
    log << QStringLiteral("progress value %1").arg(value);
}

void FakeSearchWindow::SetStatusText(const QString &text)
{
    log << QStringLiteral("status %1").arg(text);
}

void FakeProgressWindow::Show()
{
    log << QStringLiteral("show");
    shown = true;
}

void FakeProgressWindow::Hide()
{
    log << QStringLiteral("hide");
    shown = false;
}

void FakeProgressWindow::SetPhase(const QString &text)
{
    log << QStringLiteral("phase %1").arg(text);
}

void FakeProgressWindow::SetItem(const QString &text)
{
    log << QStringLiteral("item %1").arg(text);
}

void FakeProgressWindow::SetProgressMax(double max)
{
    log << QStringLiteral("progress max %1").arg(max);
}

void FakeProgressWindow::SetProgressValue(double value)
{
    log << QStringLiteral("progress value %1").arg(value);
}

QString FakeFileDialogs::OpenFile(const QString &title, const QString &folder, const QString &initialName,
                                  const QStringList &nameFilters, const QString &defaultSuffix)
{
    // Joined into one entry, where an empty field keeps its place: "open|Title|/tmp||*.a;*.b|a"
    // has no initial name.
    asked << QStringList{"open", title, folder, initialName, nameFilters.join(u';'), defaultSuffix}.join(u'|');
    return Next(answers, QString());
}

QString FakeFileDialogs::SaveFile(const QString &title, const QString &folder, const QString &suggestedName,
                                  const QStringList &nameFilters, const QString &defaultSuffix)
{
    asked << QStringList{"save", title, folder, suggestedName, nameFilters.join(u';'), defaultSuffix}.join(u'|');
    return Next(answers, QString());
}

QStringList FakeFileDialogs::OpenFiles(const QString &title, const QString &folder, const QStringList &nameFilters,
                                       const QString &defaultSuffix)
{
    asked << QStringList{"multi", title, folder, nameFilters.join(u';'), defaultSuffix}.join(u'|');
    // Empties the prepared selection while returning it, so a second call gets an empty list
    // unless the test sets it again.
    return std::exchange(multi, QStringList());
}

QString FakeFileDialogs::Folder(const QString &title, const QString &initialFolder)
{
    asked << QStringList{"folder", title, initialFolder}.join(u'|');
    // Draws on the same queue as OpenFile and SaveFile, so paths must be queued in call order
    // across all three.
    return Next(answers, QString());
}

} // namespace tamso::testing
