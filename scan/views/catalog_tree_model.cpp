/*
 * Turns a catalog's flat folder array into a tree for item views. SetCatalog works out parent, row
 * and children of the folders once; the other methods read those nodes and fetch names from the
 * record on demand. A model index carries its folder index as internal id, which is how parent and
 * data find the node again. Folder 0 is the root and the single top-level row.
 */
#include "scan/views/catalog_tree_model.h"

#include "common/path_helpers.h"
#include "scan/volumes/drive_info.h"

#include <QTextDocument>

#include <algorithm>

namespace tamso {

int RootImageForDriveType(int driveType)
{
    switch (driveType) {
    case 2: return kTreeImageRemovable;
    case 3: return kTreeImageLocal;
    case 4: return kTreeImageNetwork;
    case 5: return kTreeImageCdDvd;
    default: return kTreeImageOtherDrive;
    }
}

// With the volume name "BACKUP" and the root "D:\" the text is "BACKUP (D:)". A record without
// folders has no path to read, so its brackets stay empty.
QString RootNodeText(const CatalogRecord &record, PathStyle style)
{
    const CatalogHeader &h = record.header;
    QString name = h.volumeName.isEmpty() ? GetDriveTypeName(h.driveType) : h.volumeName;
    QString root = record.FolderCount() == 0 ? QString() : record.FolderPath(0);
    QString drive;
    if (style == PathStyle::Windows) {
        drive = root.left(2);
    } else {
        // A POSIX catalog has no drive letter: the scanned folder names the
        // disc ("/" stays "/").
        drive = root.size() > 1 ? RemoveBackslash(root, style) : root;
    }
    return name + QStringLiteral(" (") + drive + QLatin1Char(')');
}

CatalogTreeModel::CatalogTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

QString CatalogTreeModel::FoldKey(const QString &path) const
{
    return m_style == PathStyle::Windows ? path.toCaseFolded() : path;
}

void CatalogTreeModel::Clear()
{
    beginResetModel();
    m_record = nullptr;
    m_nodes.clear();
    m_byKey.clear();
    m_rootText.clear();
    endResetModel();
}

void CatalogTreeModel::SetCatalog(const CatalogRecord *record)
{
    beginResetModel();
    m_record = record;
    m_nodes.clear();
    m_byKey.clear();
    if (record && record->FolderCount() > 0) {
        const int folders = record->FolderCount();
        const QString rootPath = record->FolderPath(0);
        // FoldKey reads m_style, so the style must be set before the first key goes into m_byKey.
        m_style = DetectPathStyle(rootPath);
        m_rootText = RootNodeText(*record, m_style);
        m_rootImage = RootImageForDriveType(record->header.driveType);
        // The nodes are all created before any is linked, so the reference taken in the loop stays
        // valid while the children lists grow.
        m_nodes.resize(static_cast<std::size_t>(folders));
        m_byKey.reserve(folders);
        m_byKey.insert(FoldKey(rootPath), 0);
        // Folders of a case-sensitive share under a Windows root may differ
        // only in case: each finds its parent by its exact spelling first.
        QHash<QString, int> exact;
        if (m_style == PathStyle::Windows) {
            exact.reserve(folders);
            exact.insert(rootPath, 0);
        }
        // For the folders 0 "C:\", 1 "C:\A\", 2 "C:\A\B\" and 3 "C:\D\", folder 2 finds "C:\A\"
        // and becomes row 0 of folder 1, while folder 3 becomes row 1 of the root.
        for (int i = 1; i < folders; ++i) {
            const QString path = record->FolderPath(i);
            const QString parentPath = GetParentFolder(path, true, m_style);
            int parent = -1;
            if (m_style == PathStyle::Windows) {
                parent = exact.value(parentPath, -1);
                exact.insert(path, i);
            }
            // The default 0 puts a folder with an unknown parent below the root. Each lookup runs
            // before folder i enters the hash it searches, so a parent's index is smaller than its
            // child's and no cycle can form.
            if (parent < 0)
                parent = m_byKey.value(FoldKey(parentPath), 0);
            Node &node = m_nodes[i];
            node.parent = parent;
            // The number of children before the push is the new child's position. It must agree
            // with children[row], which index() reads.
            node.row = static_cast<int>(m_nodes[parent].children.size());
            m_nodes[parent].children.push_back(i);
            // A damaged Windows-style catalog may hold one folder twice in
            // different case; the first keeps the key.
            QString key = FoldKey(path);
            if (!m_byKey.contains(key))
                m_byKey.insert(std::move(key), i);
        }
        const QString fs = record->header.fileSystem;
        if (fs.compare(QLatin1String("FAT"), Qt::CaseInsensitive) == 0
            || fs.compare(QLatin1String("FAT32"), Qt::CaseInsensitive) == 0) {
            for (Node &node : m_nodes) {
                if (node.children.size() < 2)
                    continue;
                // Names are compared without case first; names that differ only in case are then
                // ordered by a plain comparison, and equal names keep their folder order.
                std::stable_sort(node.children.begin(), node.children.end(), [this](int a, int b) {
                    const QString na = FolderText(a), nb = FolderText(b);
                    int c = na.compare(nb, Qt::CaseInsensitive);
                    return c != 0 ? c < 0 : na < nb;
                });
                // The sort moved the children, so their rows are numbered again; otherwise
                // IndexOfFolder and parent() would give rows that disagree with index().
                for (size_t r = 0; r < node.children.size(); ++r)
                    m_nodes[node.children[r]].row = static_cast<int>(r);
            }
        }
    }
    endResetModel();
}

int CatalogTreeModel::ParentFolder(int folder) const
{
    if (folder < 0 || folder >= FolderCount())
        return -1;
    return m_nodes[folder].parent;
}

const std::vector<int> &CatalogTreeModel::ChildFolders(int folder) const
{
    // An empty static list gives a bad folder number something to refer to that outlives the call.
    static const std::vector<int> none;
    if (folder < 0 || folder >= FolderCount())
        return none;
    return m_nodes[folder].children;
}

QString CatalogTreeModel::FolderText(int folder) const
{
    if (!m_record || folder < 0 || folder >= FolderCount())
        return {};
    if (folder == 0)
        return m_rootText;
    return GetFileName(m_record->FolderPath(folder), m_style);
}

int CatalogTreeModel::FindFolder(const QString &path) const
{
    if (!m_record)
        return -1;
    // The hash holds the first folder of each folded key; in a
    // Windows-style catalog look for an exact spelling among its case
    // variants first.
    auto it = m_byKey.constFind(FoldKey(path));
    if (it == m_byKey.cend())
        return -1;
    // Say "Foo\" is folder 3 and "foo\" folder 7, both under one key that holds 3. A search for
    // "foo\" fails the exact test at 3 and the scan finds 7; a search for "FOO\" matches neither
    // spelling and falls back to 3. The scan over the folders is needed only when the spelling
    // differs.
    if (m_style == PathStyle::Windows && m_record->FolderPath(*it) != path) {
        for (int i = 0; i < FolderCount(); ++i)
            if (m_record->FolderPath(i) == path)
                return i;
    }
    return *it;
}

QModelIndex CatalogTreeModel::IndexOfFolder(int folder) const
{
    if (folder < 0 || folder >= FolderCount())
        return {};
    return createIndex(folder == 0 ? 0 : m_nodes[folder].row, 0, quintptr(folder));
}

int CatalogTreeModel::FolderOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex CatalogTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || m_nodes.empty())
        return {};
    // An invalid parent stands for the invisible item above the root, whose one child is folder 0.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const auto &children = m_nodes[FolderOf(parent)].children;
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, quintptr(children[row]));
}

QModelIndex CatalogTreeModel::parent(const QModelIndex &child) const
{
    int folder = FolderOf(child);
    // Folder 0 sits at the top level and -1 comes from an invalid index; both get an invalid
    // parent, which ends a walk upwards.
    if (folder <= 0 || folder >= FolderCount())
        return {};
    return IndexOfFolder(m_nodes[folder].parent);
}

int CatalogTreeModel::rowCount(const QModelIndex &parent) const
{
    if (m_nodes.empty())
        return 0;
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(m_nodes[FolderOf(parent)].children.size());
}

int CatalogTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool CatalogTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant CatalogTreeModel::data(const QModelIndex &index, int role) const
{
    int folder = FolderOf(index);
    if (!m_record || folder < 0 || folder >= FolderCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return FolderText(folder);
    case Qt::ToolTipRole: {
        // A tip that looks like markup is taken for markup: a folder named
        // "<b>x" is shown as it is.
        const QString path = m_record->FolderPath(folder);
        if (!Qt::mightBeRichText(path))
            return path;
        // Escaping makes the tip's markup reader show the name literally, and white-space:pre
        // keeps runs of spaces that it would otherwise fold into one.
        return QStringLiteral("<p style='white-space:pre'>") + path.toHtmlEscaped() + QStringLiteral("</p>");
    }
    case kKeyRole:
        return m_record->FolderPath(folder);
    case kFolderIndexRole:
        return folder;
    case kImageRole:
        return folder == 0 ? m_rootImage : int(kTreeImageFolder);
    case Qt::DecorationRole: {
        // A number without a picture in m_images gives an empty QVariant, so the node is shown by
        // its text alone.
        auto it = m_images.constFind(folder == 0 ? m_rootImage : int(kTreeImageFolder));
        return it == m_images.cend() ? QVariant() : QVariant(*it);
    }
    default:
        return {};
    }
}

} // namespace tamso
