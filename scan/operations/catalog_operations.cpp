#include "scan/operations/catalog_operations.h"
#include "common/date_time_text.h"

#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/report_log.h"
#include "common/services.h"
#include "common/shell_ops.h"
#include "catalog/settings.h"
#include "catalog/text_wrap.h"
#include "common/path_helpers.h"
#include "common/size_text.h"
#include "platform/desktop.h"
#include "platform/dir_listing.h"
#include "platform/path_style.h"
#include "platform/rebase_path.h"
#include "platform/whole_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tamso {

namespace {

constexpr int kValueColumn = 35;
constexpr int kProgressIntervalMs = 30;

void Line(QFile &file, const QString &text)
{
    file.write((text + QStringLiteral("\r\n")).toUtf8());
}

// A "Path:" line with the path broken at its separators, the further lines
// under the value column.
QStringList PathLineTexts(const QString &path, QChar separator)
{
    QStringList lines;
    if (!WrapText(path, separator, 45, lines) || lines.isEmpty())
        lines = QStringList{path};
    lines[0] = LogLabelLine(QStringLiteral("Path:"), lines[0]);
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = QString(kValueColumn - 1, QLatin1Char(' ')) + lines[i];
    return lines;
}

void PathLines(QFile &file, const QString &path, QChar separator)
{
    for (const QString &line : PathLineTexts(path, separator))
        Line(file, line);
}

// The key of a comment: its path below the catalog's root, so that a disc
// scanned again where it is mounted now (another mount point or drive
// letter) keeps its comments.  Separators are compared as one; paths of a
// catalog made here differ in letter case, those of a Windows catalog do
// not (style is the style of the catalog before the update).
QString CommentKey(const QString &path, const QString &root, PathStyle style)
{
    const Qt::CaseSensitivity cs = style == PathStyle::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString key = path.startsWith(root, cs) ? path.mid(root.size()) : path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return style == PathStyle::Windows ? key.toLower() : key;
}

// Comments kept across an update, by their key.  A key that the update no
// longer finds as it was may have changed only in letter case (a file or
// folder renamed so on a disc where names differ in case): its comment goes
// to the one entry that now has that name in another case, as long as no
// other kept comment has that same name in another case and the entry of the
// original name is not there any more.  Folder and file comments are kept
// apart.
class KeptComments {
public:
    bool IsEmpty() const { return m_byKey.isEmpty(); }

    // The first comment under a key wins.
    void Add(const QString &key, const QString &comment)
    {
        if (m_byKey.contains(key))
            return;
        m_byKey.insert(key, comment);
        const QString folded = key.toCaseFolded();
        const auto other = m_byFolded.constFind(folded);
        if (other == m_byFolded.cend())
            m_byFolded.insert(folded, key);
        else
            m_byFolded[folded] = QString(); // two names: neither is taken by case alone
    }

    // The comment kept under key exactly; the key is then taken.
    const QString *Exact(const QString &key)
    {
        const auto found = m_byKey.constFind(key);
        if (found == m_byKey.cend())
            return nullptr;
        m_taken.insert(key);
        return &*found;
    }

    // The key folded to no case when a kept comment may belong to it under
    // another case ("" otherwise); the key itself had no exact match.
    QString FoldedCandidate(const QString &key) const
    {
        if (m_byFolded.isEmpty())
            return QString();
        QString folded = key.toCaseFolded();
        const auto found = m_byFolded.constFind(folded);
        return found != m_byFolded.cend() && !found->isEmpty() ? folded : QString();
    }

    // The comment of the one kept key that folds to folded, when no entry of
    // the update took it under its own name; the key is then taken.
    const QString *OtherCase(const QString &folded)
    {
        const auto found = m_byFolded.constFind(folded);
        if (found == m_byFolded.cend() || found->isEmpty() || m_taken.contains(*found))
            return nullptr;
        m_taken.insert(*found);
        return &*m_byKey.constFind(*found);
    }

private:
    QHash<QString, QString> m_byKey;
    QHash<QString, QString> m_byFolded; // folded key -> the key; "" when two keys fold alike
    QSet<QString> m_taken;
};

bool ExistsOnDisk(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Why a catalogued file is not found where its disc is now: 0 when it is
// there, ENOENT when it is gone (also when a folder on its path is no
// folder any more), else the reason it could not be looked at, such as a
// folder on its path that may not be entered: such a file is not known to
// be gone.  The entry itself is looked for, not what it links to: the scan
// catalogued a link whose target is missing as the link it is.
int LookupError(const QString &path)
{
    if (path.isEmpty())
        return ENOENT;
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return 0;
    const int error = errno;
    // A name that was no UTF-8 on disk is there under its own bytes.
    if ((error == ENOENT || error == ENOTDIR) && ::lstat(RecordedPathOnDisk(path).constData(), &info) == 0)
        return 0;
    return error == ENOTDIR ? ENOENT : error;
}

// Opens a file as the desktop does: its default program, or the chooser
// when it has none.  A desktop that could start neither says so.
void OpenOnDesktop(Desktop &desktop, const QString &path, bool openDirectly, Prompts *prompts)
{
    bool started = false;
    if (!openDirectly) {
        started = desktop.OpenWith(path);
    } else {
        switch (desktop.Open(path)) {
        case OpenResult::Opened: started = true; break;
        case OpenResult::NoAssociation: started = desktop.OpenWith(path); break;
        case OpenResult::Failed: break;
        }
    }
    if (!started && prompts)
        prompts->ShowMessage(MessageKind::Critical, NothingStartedText(path));
}

} // namespace

QDateTime CatalogOperations::Now() const
{
    return m_env.now ? m_env.now() : QDateTime::currentDateTime();
}

LogHeaderContext CatalogOperations::ReportContext(PathStyle style) const
{
    LogHeaderContext context;
    context.versionText = m_env.versionText;
    context.catalogPath = m_env.catalog->currentCatalogPath;
    context.volumeLabel = m_env.catalog->record.header.volumeLabel;
    context.pathSeparator = Separator(style);
    context.now = Now();
    context.locale = m_env.locale;
    return context;
}

// The size of a report line: the bytes with the locale's grouping; no
// digits at all for 0.
QString CatalogOperations::SizeReportText(const QString &sizeText) const
{
    const uint64_t bytes = ParseSizeText(sizeText);
    QLocale locale = m_env.locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return (bytes == 0 ? QString() : locale.toString(qulonglong(bytes))) + QStringLiteral(" bytes");
}

QString CatalogOperations::SuggestedCatalogName(const CatalogRecord &record)
{
    const QString root = record.FolderCount() == 0 ? QString() : record.FolderPath(0);
    const QString &label = record.header.volumeLabel;
    if (root.size() < 4)
        return label;
    return label + QLatin1Char('_') + GetFileName(root, DetectPathStyle(root));
}

bool CatalogOperations::OpenCatalog(QString &path)
{
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        const QString folder = m_env.settings ? m_env.settings->openPath : QString();
        path = m_env.showOpenDialog
            ? m_env.showOpenDialog(QStringLiteral("Open Catalog"), QStringLiteral("Tamsorin Catalog Files (*.tmc)|*.tmc"),
                                   folder, GetFileName(path, PathStyle::Posix))
            : QString();
        if (!path.isEmpty() && m_env.settings)
            m_env.settings->openPath = GetParentFolder(path, false, PathStyle::Posix);
    }
    if (path.isEmpty())
        return false;
    // Catalog files live on this system, where names differ in case.
    if (path == catalog.currentCatalogPath) {
        if (m_env.view)
            m_env.view->SelectFoldersTab();
        return false;
    }
    if (main) {
        main->SetStatusText(1, QStringLiteral("Initializing..."));
        main->Refresh();
    }
    if (!CheckCatalogFile(path, true, false, *m_env.prompts,
                          m_env.settings ? m_env.settings->cipherKey : QByteArray()))
        return false;

    m_env.busy->SetBusy(true);
    CloseCatalog(catalog, main, m_env.appTitle, &m_env.busy->TotalSize);
    catalog.folderCount = -1;
    if (main) {
        main->SetStatusText(1, QStringLiteral("Loading..."));
        main->SetCaption(MainWindowCaption(m_env.appTitle, true, path));
        main->Refresh();
    }
    CatalogFileStatus status;
    if (ReadCatalogFile(path, catalog.record, catalog.thumbnailDataPath, false, &status)) {
        // The reader checked that the header's counts match the folder
        // array, so every loop over folderCount stays inside it.
        catalog.folderCount = catalog.record.header.lastFolderIndex;
        catalog.fileCount = catalog.record.header.fileCount;
        // Saves of this catalog killed half-way may have left temporaries.
        RemoveLeftoverTemporaries(path);
    }
    if (main) {
        main->ShowProgress(false);
        const CatalogHeader &h = catalog.record.header;
        main->SetStatusText(2, QStringLiteral("  ") + h.volumeLabel + QStringLiteral("  "));
        main->SetStatusText(3, QStringLiteral("  ") + GetDriveTypeName(h.driveType) + QStringLiteral("  "));
        main->SetStatusText(4, QStringLiteral("  ") + h.fileSystem + QStringLiteral("  "));
        main->Refresh();
    }
    catalog.currentCatalogPath = path;

    const auto damaged = [&] {
        m_env.prompts->ShowMessage(MessageKind::Critical, CatalogDamagedMessage(path));
        CloseCatalog(catalog, main, m_env.appTitle, &m_env.busy->TotalSize);
        m_env.busy->SetBusy(false);
        return false;
    };
    if (catalog.folderCount < 0 || catalog.record.FolderCount() == 0)
        return damaged();
    if (m_env.view)
        m_env.view->RetrieveDataTree();
    if (main && main->TreeNodeCount() == 0)
        return damaged();
    if (main) {
        main->CatalogLoaded(true);
        main->CatalogChanged(false);
    }
    m_env.busy->SetBusy(false);
    return true;
}

bool CatalogOperations::SaveCatalog(QString &path)
{
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    if (main && main->TreeNodeCount() == 0)
        return false;
    if (catalog.fileCount == 0
        && m_env.prompts->AskYesNo(MessageKind::Warning,
                                   QStringLiteral("This catalog contains no files. Do you want to save it anyway?"))
            != Answer::Yes)
        return false;
    if (main)
        main->Refresh();

    if (path.isEmpty()) {
        const QString folder = m_env.settings ? m_env.settings->savePath : QString();
        path = m_env.showSaveDialog
            ? m_env.showSaveDialog(QStringLiteral("Save Catalog As"), QStringLiteral("Tamsorin Catalog File (*.tmc)|*.tmc"),
                                   folder, SuggestedCatalogName(catalog.record))
            : QString();
        if (!path.isEmpty() && m_env.settings)
            m_env.settings->savePath = GetParentFolder(path, false, PathStyle::Posix);
    }

    bool result = false;
    if (!path.isEmpty()) {
        m_env.busy->SetBusy(true);
        if (main) {
            main->SetStatusText(1, QStringLiteral("Saving... Please wait"));
            main->Refresh();
        }
        if (!path.toLower().endsWith(QStringLiteral(".tmc")))
            path += QStringLiteral(".tmc");
        CatalogFileStatus status;
        if (WriteCatalogFile(path, catalog.record, catalog.thumbnailDataPath, false, &status)) {
            if (main)
                main->SetCaption(MainWindowCaption(m_env.appTitle, true, path));
            if (m_env.view)
                m_env.view->ViewRefresh();
            catalog.currentCatalogPath = path;
            result = true;
        } else {
            // The old file is untouched; the catalog stays as unsaved as it was.
            // The system's reason alone ("No such file or directory.") would
            // not say that the catalog was not saved, nor where it was going.
            QString text = QStringLiteral("Unable to save the catalog to ") + path;
            if (!status.message.isEmpty())
                text += QStringLiteral(": ") + status.message;
            if (!text.endsWith(QLatin1Char('.')))
                text += QLatin1Char('.');
            m_env.prompts->ShowMessage(MessageKind::Critical, text);
        }
    }
    m_env.busy->SetBusy(false);
    return result;
}

bool CatalogOperations::UpdateCatalog(const QString &catalogPath, const QString &sourcePath, bool *complete)
{
    if (complete)
        *complete = true;
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    m_env.busy->SetBusy(true);
    if (main) {
        main->SetStatusText(1, QStringLiteral("Initializing..."));
        main->Refresh();
    }
    const QString description = catalog.record.header.description.trimmed();
    const QString name = catalog.record.header.volumeName;
    const QByteArray password = catalog.record.header.password;

    // The comments, keyed by folder path and by folder path + file name; the
    // first comment under a key wins.  The loops run over the folders the
    // catalog really holds.
    const CatalogRecord &old = catalog.record;
    const QString oldRoot = old.FolderCount() == 0 ? QString() : old.FolderPath(0);
    const PathStyle oldStyle = DetectPathStyle(oldRoot);
    KeptComments folderComments, fileComments;
    for (int n = 0; n < old.FolderCount(); ++n) {
        const QString comment = old.FolderComment(n).trimmed();
        const QString path = old.FolderPath(n);
        if (!comment.isEmpty())
            folderComments.Add(CommentKey(path, oldRoot, oldStyle), comment);
        for (int i = 0, files = old.FileCount(n); i < files; ++i) {
            const QString fileComment = old.FileField(n, i, FileText::Comment).trimmed();
            if (!fileComment.isEmpty())
                fileComments.Add(CommentKey(path + old.FileName(n, i), oldRoot, oldStyle), fileComment);
        }
    }
    bool keepComments = false;
    if (!folderComments.IsEmpty() || !fileComments.IsEmpty()) {
        const Answer answer = m_env.prompts->AskYesNoCancel(
            MessageKind::Question,
            QStringLiteral("This catalog contains file/folder comments.\r\n\r\nDo you want to keep the comments?"));
        if (answer == Answer::Cancel) {
            m_env.busy->SetBusy(false);
            return false;
        }
        keepComments = answer == Answer::Yes;
    }

    QString source = sourcePath;
    const PathStyle sourceStyle = DetectPathStyle(source);
    const QChar separator = Separator(sourceStyle);
    if (source.size() > 3) {
        if (source.endsWith(separator))
            source.chop(1);
    } else if (!source.endsWith(separator)) {
        source += separator;
    }
    bool lacking = false;
    const bool scanned = m_env.getSource && m_env.getSource(source, &lacking);
    if (complete)
        *complete = !lacking;
    if (!scanned || (main && main->TreeNodeCount() == 0))
        return false;

    CatalogHeader &header = catalog.record.header;
    header.description = description;
    header.volumeName = name;
    header.password = password;
    if (m_env.view)
        m_env.view->RootNameChanged();

    if (keepComments) {
        m_env.busy->SetBusy(true);
        if (main) {
            main->SetStatusText(1, QStringLiteral("Updating comments..."));
            main->Refresh();
        }
        CatalogRecord &record = catalog.record;
        const QString newRoot = record.FolderPath(0);
        // Entries under their own names first, so that a name changed only
        // in case never takes the comment of an entry that is still there;
        // then the entries left, each the only one of its name in any case.
        struct Unmatched {
            int folder;
            int file; // -1: the folder itself
            QString folded;
        };
        std::vector<Unmatched> unmatched;
        // The keys of a Windows catalog are compared without case already.
        const bool byCase = oldStyle != PathStyle::Windows;
        for (int n = 0; n < record.FolderCount(); ++n) {
            m_env.busy->PumpMessages();
            const QString path = record.FolderPath(n);
            const QString key = CommentKey(path, newRoot, oldStyle);
            if (const QString *comment = folderComments.Exact(key))
                record.SetFolderComment(n, *comment);
            else if (QString folded = byCase ? folderComments.FoldedCandidate(key) : QString(); !folded.isEmpty())
                unmatched.push_back({n, -1, std::move(folded)});
            for (int i = 0, files = record.FileCount(n); i < files; ++i) {
                const QString fileKey = CommentKey(path + record.FileName(n, i), newRoot, oldStyle);
                if (const QString *comment = fileComments.Exact(fileKey))
                    record.SetFileComment(n, i, *comment);
                else if (QString folded = byCase ? fileComments.FoldedCandidate(fileKey) : QString(); !folded.isEmpty())
                    unmatched.push_back({n, i, std::move(folded)});
            }
        }
        QHash<QString, int> namesakes; // entries left per folded key, folders and files apart
        for (const Unmatched &entry : unmatched)
            ++namesakes[(entry.file < 0 ? QStringLiteral("d:") : QStringLiteral("f:")) + entry.folded];
        for (const Unmatched &entry : unmatched) {
            if (namesakes.value((entry.file < 0 ? QStringLiteral("d:") : QStringLiteral("f:")) + entry.folded) != 1)
                continue;
            if (entry.file < 0) {
                if (const QString *comment = folderComments.OtherCase(entry.folded))
                    record.SetFolderComment(entry.folder, *comment);
            } else if (const QString *comment = fileComments.OtherCase(entry.folded)) {
                record.SetFileComment(entry.folder, entry.file, *comment);
            }
        }
        if (m_env.view)
            m_env.view->RetrieveRootList();
        m_env.busy->SetBusy(false);
    }

    if (main)
        main->Refresh();
    // The scan closed the old catalog; the new one is now the open catalog,
    // saved or (when the save failed) still to be saved.
    QString target = catalogPath;
    const bool saved = SaveCatalog(target);
    if (main) {
        main->CatalogLoaded(true);
        main->CatalogChanged(!saved);
    }
    if (!saved)
        return false;
    if (main)
        main->SetStatusText(1, QStringLiteral("Done"));
    m_env.prompts->ShowMessage(MessageKind::Information,
                               QStringLiteral("The ") + catalogPath + QStringLiteral(" catalog is successfully updated."));
    return true;
}

bool CatalogOperations::VerifyCatalog(const SourceDrive &drive)
{
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    ProgressWindow *progress = m_env.progress;
    const CatalogRecord &record = catalog.record;
    const int folders = record.FolderCount();
    const QString root = folders == 0 ? QString() : record.FolderPath(0);
    const PathStyle style = DetectPathStyle(root);
    const QString rootText = m_env.view ? m_env.view->RootNodeText() : root;

    if (progress) {
        progress->SetProgressMax(double(folders));
        progress->SetProgressValue(0);
        progress->SetPhase(QStringLiteral("Verifying..."));
        progress->Show();
    }
    m_env.busy->SetBusy(true);
    if (main) {
        main->SetStatusText(1, QStringLiteral("Working..."));
        main->Refresh();
    }

    QFile log(m_env.logPath);
    log.open(QIODevice::WriteOnly | QIODevice::Truncate); // a log that cannot be written costs only the report
    const LogHeaderContext context = ReportContext(style);
    WriteLogHeader(log, QStringLiteral("Verify Catalog Report"), true, context);
    Line(log, QStringLiteral("    [ No longer exist on ") + rootText + QStringLiteral(" ]"));
    Line(log, QString());

    const auto end = [&] {
        WriteLogFooter(log);
        log.close();
        if (main)
            main->ShowProgress(false);
        if (progress)
            progress->Hide();
        m_env.busy->SetBusy(false);
    };

    QElapsedTimer sinceUpdate;
    int64_t missing = 0;
    // Files that could not be looked at; listed after the missing ones.
    int64_t unchecked = 0;
    QStringList uncheckedLines;
    for (int n = 0; n < folders; ++n) {
        const QString folderPath = record.FolderPath(n);
        const QString shownFolder = RebasePath(folderPath, drive.volumeRoot, drive.mountPoint, style);
        const bool update = !sinceUpdate.isValid() || sinceUpdate.elapsed() >= kProgressIntervalMs;
        if (update) {
            m_env.busy->PumpMessagesNow();
            sinceUpdate.start();
        }
        if (m_env.busy->IdleFlag()) {
            WriteLogAborted(log);
            end();
            return false;
        }
        if (update && progress) {
            progress->SetProgressValue(double(n));
            progress->SetItem(shownFolder);
        }
        for (int i = 0, files = record.FileCount(n); i < files; ++i) {
            m_env.busy->PumpMessages();
            if (m_env.busy->IdleFlag()) {
                WriteLogAborted(log);
                end();
                return false;
            }
            const QString name = record.FileName(n, i);
            const QString onDisk = RebasePath(folderPath + name, drive.volumeRoot, drive.mountPoint, style);
            const int error = LookupError(onDisk);
            if (error == 0)
                continue;
            if (error != ENOENT) {
                ++unchecked;
                uncheckedLines << QStringLiteral("  < ") + name + QStringLiteral(" >")
                               << PathLineTexts(shownFolder.isEmpty() ? folderPath : shownFolder, QLatin1Char('/'))
                               << LogLabelLine(QStringLiteral("Reason:"), QString::fromLocal8Bit(std::strerror(error)))
                               << QString();
                continue;
            }
            ++missing;
            Line(log, QStringLiteral("  < ") + name + QStringLiteral(" >"));
            PathLines(log, shownFolder.isEmpty() ? folderPath : shownFolder, QLatin1Char('/'));
            Line(log, LogLabelLine(QStringLiteral("Size:"), SizeReportText(record.FileField(n, i, FileText::Size))));
            Line(log, QString());
        }
    }
    if (missing == 0 && unchecked == 0) {
        Line(log, QStringLiteral("    All files are verified."));
        Line(log, QString());
    }
    if (unchecked > 0) {
        Line(log, QStringLiteral("    [ Not checked on ") + rootText + QStringLiteral(" ]"));
        Line(log, QString());
        for (const QString &line : std::as_const(uncheckedLines))
            Line(log, line);
    }
    end();
    if (main)
        main->SetStatusText(1, QStringLiteral("Done"));

    // A file that could not be looked at is neither verified nor gone.
    const QString uncheckedText = unchecked == 0 ? QString()
                                                 : QString::number(unchecked) + QStringLiteral(" files on ") + rootText
                                                       + QStringLiteral(" could not be checked.");
    if (missing > 0 || unchecked > 0) {
        QString text = missing == 0 ? uncheckedText
                                    : QStringLiteral("There ") + QString::number(missing)
                                          + QStringLiteral(" files are no longer exist on ") + rootText;
        if (missing > 0 && unchecked > 0)
            text += QStringLiteral("\r\n") + uncheckedText;
        if (m_env.prompts->AskYesNo(MessageKind::Warning, text + QStringLiteral("\r\n\r\nDo you want to see the log file?"))
                == Answer::Yes
            && m_env.desktop)
            m_env.desktop->Open(m_env.logPath);
    } else {
        const QFileInfo info(catalog.currentCatalogPath);
        const QDateTime modified = info.lastModified();
        m_env.prompts->ShowMessage(
            MessageKind::Information,
            QStringLiteral("Verifying is complete for\r\n\r\nCatalog\t\t: ") + info.fileName()
                + QStringLiteral("\r\nLocation\t\t: ") + RemoveBackslash(info.absolutePath(), PathStyle::Posix)
                + QStringLiteral("\r\nLast Modified\t: ") + m_env.locale.toString(modified.date(), QLocale::LongFormat)
                + QStringLiteral("  ") + m_env.locale.toString(modified.time(), LongTimeFormatWithoutZone(m_env.locale))
                + QStringLiteral("\r\n\r\nYou do not need to update this catalog."));
    }
    return true;
}

void CatalogOperations::PopulateComments()
{
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    const CatalogRecord &record = catalog.record;
    const PathStyle style = DetectPathStyle(record.FolderCount() == 0 ? QString() : record.FolderPath(0));
    m_env.busy->SetBusy(true);
    if (main) {
        main->SetStatusText(1, QStringLiteral("Populating comments...  Please wait"));
        main->Refresh();
    }
    QFile log(m_env.logPath);
    log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const LogHeaderContext context = ReportContext(style);
    WriteLogHeader(log, QStringLiteral("Populate Comments Report"), true, context);

    int64_t count = 0;
    for (int n = 0; n < record.FolderCount(); ++n) {
        const QString comment = record.FolderComment(n).trimmed();
        const QString folderPath = record.FolderPath(n);
        if (!comment.isEmpty()) {
            Line(log, QStringLiteral("  < ") + folderPath + QStringLiteral(" >"));
            Line(log, LogLabelLine(QStringLiteral("Path:"), GetParentFolder(folderPath, true, style)));
            Line(log, LogLabelLine(QStringLiteral("Size:"), QStringLiteral("n/a")));
            Line(log, LogLabelLine(QStringLiteral("Comment:"), comment));
            Line(log, QString());
            ++count;
        }
        for (int i = 0, files = record.FileCount(n); i < files; ++i) {
            const QString fileComment = record.FileField(n, i, FileText::Comment);
            if (fileComment.isEmpty())
                continue;
            Line(log, QStringLiteral("  < ") + record.FileName(n, i) + QStringLiteral(" >"));
            Line(log, LogLabelLine(QStringLiteral("Path:"), folderPath));
            Line(log, LogLabelLine(QStringLiteral("Size:"), SizeReportText(record.FileField(n, i, FileText::Size))));
            Line(log, LogLabelLine(QStringLiteral("Comment:"), fileComment));
            Line(log, QString());
            ++count;
        }
    }
    if (count == 0) {
        Line(log, QStringLiteral("    No comment found."));
        Line(log, QString());
    }
    WriteLogFooter(log);
    log.close();
    if (main)
        main->SetStatusText(1, QStringLiteral("Done"));

    if (count > 0) {
        const QString found = count == 1
            ? QStringLiteral("There is only one comment found in this catalog.")
            : QStringLiteral("There are ") + QString::number(count) + QStringLiteral(" comments found in this catalog.");
        if (m_env.prompts->AskYesNo(MessageKind::Information,
                                    found + QStringLiteral("\r\n\r\nDo you want to see the log file?"))
                == Answer::Yes
            && m_env.desktop)
            m_env.desktop->Open(m_env.logPath);
    } else {
        m_env.prompts->ShowMessage(MessageKind::Information, QStringLiteral("There is no comment found in this catalog."));
    }
    m_env.busy->SetBusy(false);
}

void CatalogOperations::OpenListedFile(const QString &path, bool openDirectly)
{
    if (!m_env.desktop)
        return;
    if (ExistsOnDisk(path)) {
        OpenOnDesktop(*m_env.desktop, path, openDirectly, m_env.prompts);
        return;
    }
    SourceDrive drive;
    if (!m_env.findSourceDrive || !m_env.findSourceDrive(&drive))
        return;
    const CatalogRecord &record = m_env.catalog->record;
    const PathStyle style = DetectPathStyle(record.FolderCount() == 0 ? QString() : record.FolderPath(0));
    const QString moved = RebasePath(path, drive.volumeRoot, drive.mountPoint, style);
    if (ExistsOnDisk(moved))
        OpenOnDesktop(*m_env.desktop, moved, openDirectly, m_env.prompts);
}

} // namespace tamso
