// The open, save, open-several and folder dialogs with the program's fixed
// settings.
//
// Callers write a filter as description and pattern pairs joined by "|"
// ("Catalog Files (*.tmc)|*.tmc|All Files|*.*").  The dialogs themselves are
// behind FileDialogProvider: the programs use the Qt one
// (common/widgets/qt_file_dialogs.h), tests script the answers.
#pragma once

#include <QString>
#include <QStringList>

namespace tamso {

class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    // Every call returns "" (or an empty list) on Cancel.  nameFilters are in
    // Qt's form ("Catalog Files (*.tmc)"); defaultSuffix is added to a typed
    // name without extension.
    virtual QString OpenFile(const QString &title, const QString &folder, const QString &initialName,
                             const QStringList &nameFilters, const QString &defaultSuffix) = 0;
    // Asks before an existing file is replaced.
    virtual QString SaveFile(const QString &title, const QString &folder, const QString &suggestedName,
                             const QStringList &nameFilters, const QString &defaultSuffix) = 0;
    virtual QStringList OpenFiles(const QString &title, const QString &folder, const QStringList &nameFilters,
                                  const QString &defaultSuffix) = 0;
    virtual QString Folder(const QString &title, const QString &initialFolder) = 0;
};

// The "|" filter as Qt's name filters, one per pair: "description
// (patterns)", the patterns separated by blanks; a description that already
// ends with its patterns in brackets is kept as it is.
QStringList BuildFilter(const QString &filter);

// The default extension: up to three letters or digits after the first "."
// of the filter ("tmc" for "Catalog Files (*.tmc)|*.tmc"); "" when none
// follows it ("*.*") or the filter has no dot.
QString GetDefaultExtension(const QString &filter);

// One file to open; on a choice startFolder becomes the file's folder.
QString ShowOpenDialog(FileDialogProvider &dialogs, const QString &filter, QString &startFolder,
                       const QString &title, const QString &initialName);

// One file to save; the suggested name is offered with the characters a
// name cannot hold replaced by "_".  On a choice startFolder becomes the
// file's folder.
QString ShowSaveDialog(FileDialogProvider &dialogs, const QString &filter, const QString &suggestedName,
                       QString &startFolder, const QString &title);

// Several files to open, as full paths in the dialog's order; false (and
// paths untouched) on Cancel.  The start folder is not changed.
bool ShowOpenMultiDialog(FileDialogProvider &dialogs, QStringList &paths, const QString &filter,
                         const QString &title, const QString &startFolder);

// A folder, without trailing separator except for "/"; "" on Cancel.
QString BrowseForFolder(FileDialogProvider &dialogs, const QString &title, const QString &initialFolder);

} // namespace tamso
