// The image lists of the file list: FileIcons keeps a large and a small
// icon per file type met so far; FileThumbs keeps the 96 x 96 tiles of the
// thumbnail view, one per stored thumbnail and one icon tile per type.
//
// Images are addressed by a 1-based index, as the lists' users count them.
// The views turn them into icons when they paint, so these lists need no
// window code.
#pragma once

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace tamso {

// Images with optional keys compared without regard to case.
class ImageList {
public:
    // Returns the new image's index.
    int Add(const QImage &image, const QString &key = QString());
    // 0 when no image has the key.
    int Find(const QString &key) const;
    const QImage &Image(int index) const;
    void Replace(int index, const QImage &image);
    int Count() const { return static_cast<int>(m_images.size()); }
    void Clear();

private:
    std::vector<QImage> m_images;
    QHash<QString, int> m_keys; // lower-cased key -> index
};

// The text after the last "." of path when that dot lies after the last
// folder separator ("/" or "\") and is not the last character; else "".
QString GetIconExtension(const QString &path);

// Archives have their own image (index 2) in both lists.
bool IsArchiveExtension(const QString &dottedExtension);

class FileIcons {
public:
    FileIcons();

    const ImageList &Icons() const { return m_large; }
    const ImageList &SmallIcons() const { return m_small; }

    // The index of the icon of path's type; added on first use.
    int GetIconIndex(const QString &path);
    double ImageCount() const { return m_count; }

private:
    ImageList m_large;
    ImageList m_small;
    double m_count = 3;
};

class FileThumbs {
public:
    explicit FileThumbs(QColor windowColour = QColor(255, 255, 255));

    // The tiles; a thumbnail tile is decoded from the data file the first
    // time its image is asked for, so a listing decodes only what is shown.
    const QImage &Tile(int index);
    int IconCount() const { return m_tiles.Count(); }

    // Opens the thumbnail data file for the listing that follows; tiles are
    // read from it until EndListing or ClearIcons.
    void BeginListing(const QString &thumbnailDataPath);
    void EndListing();

    // The tile of a file: its thumbnail when length is not 0, else the icon
    // tile of its type; 0 on failure.
    int GetIconIndex(const QString &path, double position, double length);

    // Back to the folder and archive tiles.
    void ClearIcons();

    int MakeIconTile(const QString &key, const QString &dottedExtension);
    int MakeThumbnailTile(const QString &key, double position, double length);

private:
    struct Pending {
        double position = 0;
        double length = 0;
        bool done = true;
    };
    QImage FramedTile(const QImage &picture, int x, int y) const;
    QImage DecodeTile(double position, double length);

    QColor m_window;
    ImageList m_tiles;
    std::vector<Pending> m_pending; // per tile, by index - 1
    std::unique_ptr<QFile> m_data;
};

} // namespace tamso
