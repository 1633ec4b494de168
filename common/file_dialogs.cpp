/*
 * Turns the callers' "|" filter text into what a dialog provider takes, and carries the chosen
 * folder back. The open, save and open-several functions derive both the name filters and the
 * default suffix from the same filter text. An empty answer means Cancel and leaves the caller's
 * start folder or list as it was. Nothing is kept between calls, so a remembered start folder
 * lives with the caller.
 */
#include "common/file_dialogs.h"

#include "common/path_helpers.h"

namespace tamso {

QStringList BuildFilter(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // The bound i + 1 < size drops a last description that has no pattern after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        // "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
        patterns.replace(u';', u' ');
        const QString bracketed = QStringLiteral("(") + patterns + QLatin1Char(')');
        if (description.endsWith(bracketed))
            out << description;
        else
            out << description + QLatin1Char(' ') + bracketed;
    }
    return out;
}

QString GetDefaultExtension(const QString &filter)
{
    qsizetype dot = filter.indexOf(u'.');
    if (dot < 0)
        return {};
    QString ext;
    // Stops at three characters, so "*.html" gives "htm"; in "*.*" the second "*" ends the loop at
    // once.
    for (qsizetype i = dot + 1; i < filter.size() && ext.size() < 3; ++i) {
        QChar c = filter[i];
        if (!c.isLetterOrNumber())
            break;
        ext += c;
    }
    return ext;
}

QString ShowOpenDialog(FileDialogProvider &dialogs, const QString &filter, QString &startFolder,
                       const QString &title, const QString &initialName)
{
    QString path = dialogs.OpenFile(title, startFolder, initialName, BuildFilter(filter), GetDefaultExtension(filter));
    if (!path.isEmpty())
        startFolder = GetParentFolder(path, false, kNativePathStyle);
    return path;
}

QString ShowSaveDialog(FileDialogProvider &dialogs, const QString &filter, const QString &suggestedName,
                       QString &startFolder, const QString &title)
{
    QString path = dialogs.SaveFile(title, startFolder, SanitizeFileName(suggestedName), BuildFilter(filter),
                                    GetDefaultExtension(filter));
    if (!path.isEmpty())
        startFolder = GetParentFolder(path, false, kNativePathStyle);
    return path;
}

bool ShowOpenMultiDialog(FileDialogProvider &dialogs, QStringList &paths, const QString &filter,
                         const QString &title, const QString &startFolder)
{
    QStringList chosen = dialogs.OpenFiles(title, startFolder, BuildFilter(filter), GetDefaultExtension(filter));
    if (chosen.isEmpty())
        return false;
    paths = chosen;
    return true;
}

QString BrowseForFolder(FileDialogProvider &dialogs, const QString &title, const QString &initialFolder)
{
    QString folder = dialogs.Folder(title, initialFolder);
    // A lone "/" must skip the removal: it would become "", which means Cancel.
    if (folder.size() > 1)
        folder = RemoveBackslash(folder, kNativePathStyle);
    return folder;
}

} // namespace tamso
