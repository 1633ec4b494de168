// The file list's pictures from the icon lists and thumbnail tiles: joins
// the list model to FileIcons and FileThumbs.  Tiles are read from the open
// catalog's thumbnail data file, named with SetThumbnailData before a
// listing.
#pragma once

#include "scan/thumbnails/tile_lists.h"
#include "scan/views/file_list_model.h"

#include <QString>

namespace tamso {

class TileListImages : public ListImageSource {
public:
    TileListImages(FileIcons &icons, FileThumbs &thumbs) : m_icons(icons), m_thumbs(thumbs) {}

    // The data file the tiles of the following listings come from ("" for
    // a catalog without thumbnails).
    void SetThumbnailData(const QString &path);

    int IconIndex(const QString &fileName) override;
    int ThumbIndex(const QString &path, double thumbnailPosition, double thumbnailLength) override;
    QIcon Image(int index, ListViewMode mode) override;
    void ClearThumbs() override;

private:
    FileIcons &m_icons;
    FileThumbs &m_thumbs;
    QString m_dataPath;
};

} // namespace tamso
