/*
 * Serves the pictures of the file list from two stores, icons by file name and thumbnail tiles by
 * path, position and length. Image reads the store that the view mode calls for, so an index is
 * good only in the mode it was obtained for.
 */
#include "scan/views/tile_images.h"

#include <QIcon>
#include <QPixmap>

namespace tamso {

void TileListImages::SetThumbnailData(const QString &path)
{
    m_dataPath = path;
    m_thumbs.ClearIcons();
    // With an empty path the old tiles are still dropped, but no listing is begun.
    if (!m_dataPath.isEmpty())
        m_thumbs.BeginListing(m_dataPath);
}

int TileListImages::IconIndex(const QString &fileName)
{
    return m_icons.GetIconIndex(fileName);
}

int TileListImages::ThumbIndex(const QString &path, double thumbnailPosition, double thumbnailLength)
{
    return m_thumbs.GetIconIndex(path, thumbnailPosition, thumbnailLength);
}

QIcon TileListImages::Image(int index, ListViewMode mode)
{
    const QImage *image = nullptr;
    switch (mode) {
    case ListViewMode::Thumbnails: image = &m_thumbs.Tile(index); break;
    case ListViewMode::Icons: image = &m_icons.Icons().Image(index); break;
    default: image = &m_icons.SmallIcons().Image(index); break;
    }
    return image->isNull() ? QIcon() : QIcon(QPixmap::fromImage(*image));
}

void TileListImages::ClearThumbs()
{
    // Each listing starts again from the folder and archive tiles, reading
    // from the same data file.
    SetThumbnailData(m_dataPath);
}

} // namespace tamso
