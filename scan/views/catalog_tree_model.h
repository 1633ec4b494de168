// The folder tree of a catalog as an item model.
//
// One node per folder of the catalog, read from the record's folder array;
// the model keeps only the shape of the tree (parent, row, children), never
// a copy of a name.  A node carries its folder index, so catalogs with any
// number of folders show whole.
//
// Parents are found through a hash of the folder paths, built once per
// catalog, under the catalog's case rule: a POSIX catalog tells "Foo/" from
// "foo/", a Windows-style catalog does not, except that a folder whose
// parent is spelt exactly as its path says (a case-sensitive share holding
// "Foo\" and "foo\") goes below that parent.  Folders come in depth-first
// pre-order, so a parent is always known before its children; a folder whose
// parent is missing from a damaged catalog hangs below the root instead of
// ending the build.
#pragma once

#include "catalog/catalog_record.h"
#include "platform/path_style.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

namespace tamso {

// Roles shared by the tree and the file list.
enum CatalogViewRole : int {
    kFolderIndexRole = Qt::UserRole + 1, // int: the row's folder index
    kFileIndexRole,                      // int: the row's file index, -1 for a folder
    kImageRole,                          // int: the image number in the view's image list
    kKeyRole,                            // QString: node or row key (the catalogued path)
    kTagRole,                            // QString: "folder;file"
    kSortRole,                           // typed sort key of a cell
};

// Image numbers of the tree.
enum TreeImage : int {
    kTreeImageRemovable = 1,
    kTreeImageLocal = 2,
    kTreeImageNetwork = 3,
    kTreeImageCdDvd = 4,
    kTreeImageOtherDrive = 5,
    kTreeImageFolder = 6,
    kTreeImageFolderSelected = 7,
};

// The tree image of a catalog's root by its drive type.
int RootImageForDriveType(int driveType);

// The root node's text: the volume name (or the drive type's name when it
// has none) and, in brackets, the drive: "X:" for a Windows-style catalog,
// the scanned folder for a POSIX one ("Photos (/media/anna/PHOTOS)").
QString RootNodeText(const CatalogRecord &record, PathStyle style);

class CatalogTreeModel : public QAbstractItemModel {
public:
    explicit CatalogTreeModel(QObject *parent = nullptr);

    // Builds the tree of record, which must stay unchanged in size and
    // outlive the model until the next SetCatalog or Clear.  The children of
    // every node are in folder order, or sorted by name when the catalog's
    // file system is FAT or FAT32 (the order those disks were listed in).
    void SetCatalog(const CatalogRecord *record);
    void Clear();

    const CatalogRecord *Catalog() const { return m_record; }
    PathStyle Style() const { return m_style; }
    int FolderCount() const { return static_cast<int>(m_nodes.size()); }

    int ParentFolder(int folder) const;                  // -1 for the root
    const std::vector<int> &ChildFolders(int folder) const; // in tree order
    QString FolderText(int folder) const;                // the node's text
    // The folder whose path is path (with its trailing separator) under the
    // catalog's case rule; an exact match wins over a case variant; -1 when
    // none.
    int FindFolder(const QString &path) const;

    QModelIndex IndexOfFolder(int folder) const;
    static int FolderOf(const QModelIndex &index); // -1 for an invalid index

    // Pictures of the root by drive type (images 1-5) and of a folder (6, 7).
    void SetImages(const QHash<int, QIcon> &images) { m_images = images; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;

private:
    struct Node {
        int parent = -1;
        int row = 0; // position among the parent's children
        std::vector<int> children;
    };

    QString FoldKey(const QString &path) const;

    const CatalogRecord *m_record = nullptr;
    PathStyle m_style = PathStyle::Posix;
    std::vector<Node> m_nodes;
    QHash<QString, int> m_byKey; // folded path -> first folder with it
    QString m_rootText;
    int m_rootImage = kTreeImageOtherDrive;
    QHash<int, QIcon> m_images;
};

} // namespace tamso
