// The archive view: the entries of one archive as the file list's second
// model (icon, name, size, type, date).
//
// The model is the archive view's ArchiveEntrySink: a reader listing an
// archive on the disc fills it through the archive front (ListArchive),
// and a catalog's stored listing through ListStoredArchive.  Rows added
// between BeginArchiveView and EndArchiveView reach the views in one reset
// at the end, so a listing of 100,000 entries costs no per-row update; a
// listing that stops early shows the rows it had.  Texts are made when a
// view asks for a cell; type names and icons are looked up once per
// extension.  Sorting compares typed keys (sizes and dates as numbers).
#pragma once

#include "common/ordered_rows.h"
#include "scan/archives/archive_front.h"
#include "scan/views/file_list_model.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tamso {

class ArchiveEntryModel : public OrderedRowsModel, public ArchiveEntrySink {
public:
    enum Column { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn };

    explicit ArchiveEntryModel(QObject *parent = nullptr);

    void SetImageSource(ListImageSource *source) { m_images = source; }
    void SetLocale(const QLocale &locale) { m_locale = locale; }
    void SetViewMode(ListViewMode mode);
    ListViewMode ViewMode() const { return m_mode; }

    // The archive the rows come from (the address bar's text while the
    // archive view lasts); set by EndArchiveView.
    const QString &ArchivePath() const { return m_archivePath; }
    void Clear();

    // The entry path of a row: the row's text, what Open and Extract to take.
    QString EntryPath(int row) const;
    int64_t EntrySize(int row) const;
    double EntryDate(int row) const;
    QString CellText(int row, int column) const;

    // ArchiveEntrySink: the archive view.
    bool IntoCatalog() const override { return false; }
    void BeginArchiveView() override;
    void AddArchiveEntry(const QString &path, int64_t size, double date) override;
    void EndArchiveView(const QString &archivePath) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        QString path;
        int64_t size = 0;
        double date = 0;
    };
    struct ExtensionInfo {
        int icon = -1;
        int tile = -1;
        QString typeText;
    };
    ExtensionInfo &InfoFor(const QString &path) const;

    std::vector<Row> m_rows;
    std::vector<Row> m_pending; // rows of a listing still running
    bool m_listing = false;
    QString m_archivePath;
    ListImageSource *m_images = nullptr;
    ListViewMode m_mode = ListViewMode::Details;
    QLocale m_locale;
    mutable QHash<QString, ExtensionInfo> m_byExtension; // lower-case extension
};

// Shows a catalog's stored listing of an archive in the archive view:
// BeginArchiveView, one AddArchiveEntry per entry, EndArchiveView
// (archivePath).  stopRequested, when given, is asked before each entry
// (it may let pending events run); true ends the listing with the rows
// added so far.  Returns the number of entries added.
int ListStoredArchive(const std::vector<ArchiveEntry> &entries, const QString &archivePath, ArchiveEntrySink &sink,
                      const std::function<bool()> &stopRequested = {});

} // namespace tamso
