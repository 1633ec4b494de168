/*
 * Turns requests made of path lists and flags into FileOps calls, and passes files, folders and
 * programs to the desktop. FileOperation settles the targets first, then reduces the results of
 * the items to one bool. ShellOpen and ShellOpenOrChoose share Open, which either starts a program
 * or asks the desktop for the default one, and reports failures through the MessageSink. No state
 * is kept between calls, and CurrentDesktop() is fetched anew for each request.
 */
#include "common/shell_ops.h"

#include "common/message_sink.h"
#include "common/path_helpers.h"
#include "platform/chunk_copy.h"
#include "platform/desktop.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <cerrno>

namespace tamso {

bool FileOperation(ShellOperation operation, const QStringList &sources, const QStringList &targets,
                   unsigned flags, FileOpsPrompt *prompt)
{
    FileOps ops(prompt);
    FileOpsResult result;
    switch (operation) {
    case ShellOperation::Delete:
        // Without kShellAllowUndo the files are deleted for good, so a caller that wants the trash
        // has to pass the flag.
        result = ops.Delete(sources, (flags & kShellAllowUndo) ? DeleteMode::ToTrash : DeleteMode::Permanently);
        break;
    case ShellOperation::Rename:
        // A rename is carried out as a move of one path to one path; other counts are refused
        // before FileOps is called.
        if (sources.size() != 1 || targets.size() != 1)
            return false;
        result = ops.Move(sources, targets);
        break;
    case ShellOperation::Copy:
    case ShellOperation::Move: {
        QStringList paired;
        if (flags & kShellMultiDestFiles) {
            // Sources and targets pair by index, so lists of unequal length are refused as a whole
            // instead of being copied in part.
            if (targets.size() != sources.size())
                return false;
            paired = targets;
        } else {
            if (targets.size() != 1)
                return false;
            // Builds one target per source from its last component: "/a/sub/" into "/b" becomes
            // "/b/sub". Sources with the same last component, such as "/a/x" and "/c/x", get the
            // same target.
            for (const QString &source : sources)
                paired << CombinePath(targets.front(), GetFileName(RemoveBackslash(source, kNativePathStyle),
                                                                   kNativePathStyle),
                                      kNativePathStyle);
        }
        result = operation == ShellOperation::Copy ? ops.Copy(sources, paired) : ops.Move(sources, paired);
        break;
    }
    }
    // A result without items counts as failure, whatever AllDone() says of it.
    return !result.items.empty() && result.AllDone();
}

bool CopyFiles(const QStringList &sources, const QStringList &targets, FileOpsPrompt *prompt)
{
    return FileOperation(ShellOperation::Copy, sources, targets, kShellMultiDestFiles, prompt);
}

void ShowFileProperties(const QString &path)
{
    CurrentDesktop().ShowProperties(path);
}

QString GetSystemErrorText(int code)
{
    if (code <= 0)
        return QStringLiteral("Unknown error.");
    QString text = SystemErrorText(code);
    // Drops what follows the prefix, so "Unknown error 9999" is shown without its number.
    if (text.startsWith(QLatin1String("Unknown error")))
        return QStringLiteral("Unknown error.");
    return text;
}

static void ShowOpenFailure(const QString &path, const QString &reason, MessageSink *messages)
{
    // Without a sink the failure stays silent, as the opening functions return nothing.
    if (messages)
        messages->ShowError(QStringLiteral("Unable to open ") + path + QStringLiteral("\n\n") + reason);
}

// What a failed open most likely met: the file is gone, or it may not be
// read or run.
static int OpenFailureCode(const QString &path)
{
    // StartProgram and Open hand back no error number, so the reason is worked out afterwards from
    // the file itself. exists() follows links, so a dangling link gives ENOENT.
    QFileInfo info(path);
    if (!info.exists())
        return ENOENT;
    return EACCES;
}

static constexpr char kNoAssociationText[] = "No program is set up to open this type of file.";

bool IsProgramFile(const QString &path)
{
    const QFileInfo info(path);
    // Folders usually carry the execute bit too, hence the test for a regular file.
    if (!info.isFile() || !info.isExecutable())
        return false;
    // Only compiled programs: files on FAT and NTFS volumes are often all
    // marked executable, and a script or a picture is opened, not run.
    static const QStringList kProgramTypes{QStringLiteral("application/x-executable"),
                                           QStringLiteral("application/x-pie-executable"),
                                           QStringLiteral("application/x-sharedlib")};
    // Matching by content keeps a misleading extension from deciding. Position-independent
    // programs can be recognised as shared libraries, which is why that type is in the list.
    const QString type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent).name();
    return kProgramTypes.contains(type);
}

static void Open(const QString &file, const QStringList &arguments, const QString &folder, bool offerChoice,
                 MessageSink *messages)
{
    // The two parts are joined as text, so file has to be relative when a folder is given; with an
    // empty folder it is used as it stands.
    const QString path = folder.isEmpty() ? file : CombinePath(folder, file, kNativePathStyle);
    // Arguments force a program start even when IsProgramFile would say no.
    if (!arguments.isEmpty() || IsProgramFile(path)) {
        if (!CurrentDesktop().StartProgram(path, arguments, folder))
            ShowOpenFailure(path, GetSystemErrorText(OpenFailureCode(path)), messages);
        return;
    }
    switch (CurrentDesktop().Open(path)) {
    case OpenResult::Opened:
        return;
    case OpenResult::NoAssociation:
        // The choice replaces the error only for a missing association; OpenResult::Failed shows
        // the error in either mode.
        if (offerChoice) {
            CurrentDesktop().OpenWith(path);
            return;
        }
        ShowOpenFailure(path, QString::fromLatin1(kNoAssociationText), messages);
        return;
    case OpenResult::Failed:
        ShowOpenFailure(path, GetSystemErrorText(OpenFailureCode(path)), messages);
        return;
    }
}

void ShellOpen(const QString &file, const QStringList &arguments, const QString &folder, MessageSink *messages)
{
    Open(file, arguments, folder, false, messages);
}

void ShellOpenOrChoose(const QString &file, const QStringList &arguments, const QString &folder,
                       MessageSink *messages)
{
    Open(file, arguments, folder, true, messages);
}

void OpenWith(const QString &file)
{
    CurrentDesktop().OpenWith(file);
}

QString NothingStartedText(const QString &path)
{
    return QStringLiteral("Unable to open ") + path
           + QStringLiteral("\r\n\r\nNo program of the desktop could be started for it.");
}

QString DiscNeededText(const QString &cataloguedPath, const QString &volumeLabel)
{
    // A label of spaces counts as none, but a real label is quoted untrimmed.
    const QString disc = volumeLabel.trimmed().isEmpty() ? QStringLiteral("the disc it was catalogued from")
                                                         : QStringLiteral("the disc \"") + volumeLabel
                                                               + QStringLiteral("\"");
    return QStringLiteral("The properties of ") + cataloguedPath + QStringLiteral(" can only be shown from ") + disc
           + QStringLiteral(", which is not in a drive.\r\n\r\nInsert the disc and try again.");
}

void OpenExplorer(const QString &folder)
{
    CurrentDesktop().ShowFolder(folder);
}

} // namespace tamso
