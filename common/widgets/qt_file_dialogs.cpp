#include "common/widgets/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tamso {

QString NearestExistingFolder(const QString &folder)
{
    // The default catalogs folder is not made until a catalog is saved
    // there; a dialog given a missing folder would start in the working
    // folder with the missing folder's name typed in as a file name.
    QString path = QDir::cleanPath(folder);
    if (folder.isEmpty() || QDir::isRelativePath(path))
        return QDir::homePath();
    if (QFileInfo(path).isFile())
        return path; // the dialog starts beside it with it chosen
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return QDir::homePath();
        path = parent;
    }
    return path;
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget *owner, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                                            const QString &title, const QString &folder, const QString &name,
                                            const QStringList &nameFilters, const QString &defaultSuffix)
{
    auto dialog = std::make_unique<QFileDialog>(owner, title, NearestExistingFolder(folder));
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    if (!defaultSuffix.isEmpty()) {
        dialog->setDefaultSuffix(defaultSuffix);
        // A name typed without extension gets the extension of the filter
        // chosen ("Text Document (*.txt)" gives ".txt"); a filter without
        // one ("*.*") leaves the first filter's.
        QFileDialog *raw = dialog.get();
        QObject::connect(raw, &QFileDialog::filterSelected, raw, [raw, defaultSuffix](const QString &filter) {
            const QString extension = GetDefaultExtension(filter);
            raw->setDefaultSuffix(extension.isEmpty() ? defaultSuffix : extension);
        });
    }
    if (!name.isEmpty())
        dialog->selectFile(name);
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

static QStringList Run(QWidget *owner, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                       const QString &title, const QString &folder, const QString &name,
                       const QStringList &nameFilters, const QString &defaultSuffix)
{
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(owner, accept, mode, title, folder, name, nameFilters, defaultSuffix);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

QString QtFileDialogs::OpenFile(const QString &title, const QString &folder, const QString &initialName,
                                const QStringList &nameFilters, const QString &defaultSuffix)
{
    QStringList files = Run(m_owner, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, title, folder, initialName,
                            nameFilters, defaultSuffix);
    return files.value(0);
}

QString QtFileDialogs::SaveFile(const QString &title, const QString &folder, const QString &suggestedName,
                                const QStringList &nameFilters, const QString &defaultSuffix)
{
    // QFileDialog asks before an existing file is replaced.
    QStringList files = Run(m_owner, QFileDialog::AcceptSave, QFileDialog::AnyFile, title, folder, suggestedName,
                            nameFilters, defaultSuffix);
    return files.value(0);
}

QStringList QtFileDialogs::OpenFiles(const QString &title, const QString &folder, const QStringList &nameFilters,
                                     const QString &defaultSuffix)
{
    return Run(m_owner, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, title, folder, QString(), nameFilters,
               defaultSuffix);
}

QString QtFileDialogs::Folder(const QString &title, const QString &initialFolder)
{
    QStringList folders = Run(m_owner, QFileDialog::AcceptOpen, QFileDialog::Directory, title, initialFolder,
                              QString(), {}, QString());
    return folders.value(0);
}

} // namespace tamso
