#include "common/widgets/qt_file_dialogs.h"

#include <QDateTime>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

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

namespace {

// What the detail columns of a folder listing may hold, measured before the
// folder has been read: a size in bytes, a large size, a date of two-digit
// day and month at the end of the day.
int SampleWidth(const QFontMetrics &metrics, int column)
{
    const QLocale locale;
    QStringList samples;
    if (column == 1)
        samples << locale.formattedDataSize(1023) << locale.formattedDataSize(Q_INT64_C(999) * 1024 * 1024 * 1024);
    else if (column == 3)
        samples << locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    int widest = 0;
    for (const QString &text : std::as_const(samples))
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Sizes the widget dialog from its contents each time it is shown and each
// time a folder has been read: the Size, Type and Date columns as wide as
// what they show and their headers, and the dialog wide enough for them
// beside the names and for its whole title.  A native dialog has no such
// widgets and is left alone.
class FileDialogFitter : public QObject {
public:
    explicit FileDialogFitter(QFileDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        if (auto *model = m_dialog->findChild<QFileSystemModel *>(); model && !m_connected) {
            m_connected = true;
            connect(model, &QFileSystemModel::directoryLoaded, this, [this] { Fit(); });
        }
        int wanted = m_dialog->width();
        if (auto *tree = m_dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            QHeaderView *header = tree->header();
            const QFontMetrics metrics(tree->font());
            // Cells have margins the bare text does not.
            const int pad = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 4;
            for (int column = 1; column < header->count() && column <= 3; ++column) {
                const int width = std::max({header->sectionSizeHint(column), static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(column),
                                            SampleWidth(metrics, column) + pad});
                if (header->sectionSize(column) < width)
                    header->resizeSection(column, width);
            }
            // The columns beside the name, and the room the name column
            // keeps, inside the view.
            const int missing = header->length() - tree->viewport()->width();
            if (missing > 0)
                wanted += missing;
        }
        // The title bar's font is often bold; its buttons and icon take
        // room as well.
        QFont titleFont = m_dialog->font();
        titleFont.setBold(true);
        wanted = std::max(wanted, QFontMetrics(titleFont).horizontalAdvance(m_dialog->windowTitle()) + 160);
        if (const QScreen *screen = m_dialog->screen())
            wanted = std::min(wanted, screen->availableGeometry().width());
        if (wanted > m_dialog->width())
            m_dialog->resize(wanted, m_dialog->height());
    }

    QFileDialog *m_dialog;
    bool m_connected = false;
};

} // namespace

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
    new FileDialogFitter(dialog.get());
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
