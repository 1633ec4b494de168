/*
 * Hands out 1-based indexes for file icons and thumbnail tiles, with 0 meaning none. Both
 * GetIconIndex methods send archives to the fixed index 2 and look up other types by a key made of
 * a space and the dotted extension, adding an image on the first miss. FileThumbs also queues
 * stored thumbnails as empty images with their position and length; Tile decodes one when it is
 * first asked for. That needs the data file from BeginListing still open, and m_pending must keep
 * one slot for each image in m_tiles.
 */
#include "scan/thumbnails/tile_lists.h"

#include "scan/thumbnails/file_icon.h"
#include "scan/thumbnails/picture_fit.h"
#include "scan/thumbnails/thumbnail_maker.h"

#include <QPainter>

#include <cmath>

namespace tamso {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kIconAt = 32;
const QColor kFrameColour(239, 235, 222);

QString KeyOf(const QString &key) { return key.toLower(); }

} // namespace

// ---------------------------------------------------------------------------
// ImageList

int ImageList::Add(const QImage &image, const QString &key)
{
    m_images.push_back(image);
    const int index = Count();
    // The first image added under a key keeps it; a later one with the same key is stored and gets
    // its own index, but Find goes on returning the first.
    if (!key.isEmpty() && !m_keys.contains(KeyOf(key)))
        m_keys.insert(KeyOf(key), index);
    return index;
}

// 0 can stand for "not found" because indexes start at 1.
int ImageList::Find(const QString &key) const { return m_keys.value(KeyOf(key), 0); }

// The reference points into the vector, so it holds only until the next Add or Clear. An index out
// of range gets a shared null image instead.
const QImage &ImageList::Image(int index) const
{
    static const QImage none;
    if (index < 1 || index > Count())
        return none;
    return m_images[static_cast<std::size_t>(index - 1)];
}

void ImageList::Replace(int index, const QImage &image)
{
    if (index >= 1 && index <= Count())
        m_images[static_cast<std::size_t>(index - 1)] = image;
}

void ImageList::Clear()
{
    m_images.clear();
    m_keys.clear();
}

QString GetIconExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // "disc/photo.JPG" gives "JPG" with its case kept. "a.b/readme" gives nothing, since its last
    // dot is at 1 and the separator at 3. ".profile" gives "profile".
    if (dot < 0 || dot < separator || dot == path.size() - 1)
        return {};
    return path.mid(dot + 1);
}

bool IsArchiveExtension(const QString &dotted)
{
    for (const char *e : {".zip", ".rar", ".cab", ".7z", ".ace"})
        if (dotted.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// FileIcons

FileIcons::FileIcons()
{
    // The order fixes the indexes: folder is 1 and archive is 2, the number GetIconIndex returns
    // for archives. Each image goes into both lists at the same step, so one index serves the
    // large and the small icon.
    m_large.Add(FallbackIconImage(FallbackIcon::Folder, kLargeIcon));
    m_small.Add(FallbackIconImage(FallbackIcon::Folder, kSmallIcon));
    m_large.Add(FallbackIconImage(FallbackIcon::Archive, kLargeIcon));
    m_small.Add(FallbackIconImage(FallbackIcon::Archive, kSmallIcon));
    m_large.Add(TypeIconImage(QStringLiteral(".nfo"), kLargeIcon), QStringLiteral("_.nfo"));
    m_small.Add(TypeIconImage(QStringLiteral(".nfo"), kSmallIcon), QStringLiteral("_.nfo"));
}

int FileIcons::GetIconIndex(const QString &path)
{
    // A path without an extension gives just ".", so all such files share one entry.
    const QString dotted = QLatin1Char('.') + GetIconExtension(path);
    const QString key = QLatin1Char(' ') + dotted;
    if (IsArchiveExtension(dotted))
        return 2;
    if (const int found = m_large.Find(key))
        return found;
    const QImage large = TypeIconImage(dotted, kLargeIcon);
    // Nothing is added on failure, so the lists stay in step and the next file of this type tries
    // again.
    if (large.isNull())
        return 0;
    m_large.Add(large, key);
    m_small.Add(TypeIconImage(dotted, kSmallIcon), key);
    m_count += 1;
    return m_large.Count();
}

// ---------------------------------------------------------------------------
// FileThumbs

FileThumbs::FileThumbs(QColor windowColour) : m_window(windowColour) { ClearIcons(); }

QImage FileThumbs::FramedTile(const QImage &picture, int x, int y) const
{
    QImage tile(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
    tile.fill(m_window);
    QPainter painter(&tile);
    if (!picture.isNull())
        painter.drawImage(x, y, picture);
    // Drawn after the picture, so the frame lies over the edges of a picture that fills the tile.
    painter.setPen(QPen(kFrameColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, kThumbnailSize, kThumbnailSize));
    return tile;
}

// Indexes handed out earlier mean nothing after this, except 1 and 2, which are made again at
// once.
void FileThumbs::ClearIcons()
{
    m_tiles.Clear();
    m_pending.clear();
    m_tiles.Add(FramedTile(FallbackIconImage(FallbackIcon::Folder, kLargeIcon), kIconAt, kIconAt));
    m_tiles.Add(FramedTile(FallbackIconImage(FallbackIcon::Archive, kLargeIcon), kIconAt, kIconAt));
    // Default slots count as done, so Tile never tries to decode the two fixed tiles.
    m_pending.resize(2);
}

void FileThumbs::BeginListing(const QString &thumbnailDataPath)
{
    EndListing();
    if (thumbnailDataPath.isEmpty())
        return;
    auto file = std::make_unique<QFile>(thumbnailDataPath);
    if (file->open(QIODevice::ReadOnly))
        m_data = std::move(file);
}

void FileThumbs::EndListing() { m_data.reset(); }

int FileThumbs::GetIconIndex(const QString &path, double position, double length)
{
    const QString dotted = QLatin1Char('.') + GetIconExtension(path);
    if (IsArchiveExtension(dotted))
        return 2;
    // Only an exact 0 means no thumbnail. A negative or NaN length from a damaged catalog goes on
    // to a thumbnail tile, where DecodeTile turns it down.
    if (length == 0) {
        const QString key = QLatin1Char(' ') + dotted;
        if (const int found = m_tiles.Find(key))
            return found;
        return MakeIconTile(key, dotted);
    }
    return MakeThumbnailTile(QLatin1Char(' ') + path, position, length);
}

int FileThumbs::MakeIconTile(const QString &key, const QString &dottedExtension)
{
    const QImage icon = TypeIconImage(dottedExtension, kLargeIcon);
    if (icon.isNull())
        return 0;
    const int index = m_tiles.Add(FramedTile(icon, kIconAt, kIconAt), key);
    m_pending.resize(static_cast<std::size_t>(index));
    return index;
}

int FileThumbs::MakeThumbnailTile(const QString &, double position, double length)
{
    // Thumbnail tiles have no key: each listing makes them anew.
    const int index = m_tiles.Add(QImage());
    m_pending.resize(static_cast<std::size_t>(index));
    // After the resize the last slot belongs to the tile just added, and done = false makes Tile
    // decode it on first use.
    m_pending.back() = Pending{position, length, false};
    return index;
}

const QImage &FileThumbs::Tile(int index)
{
    if (index >= 1 && index <= IconCount()) {
        Pending &pending = m_pending[static_cast<std::size_t>(index - 1)];
        if (!pending.done) {
            // Set before decoding, so each tile is tried once; one that fails, or is first asked
            // for after EndListing, keeps the plain file icon.
            pending.done = true;
            m_tiles.Replace(index, DecodeTile(pending.position, pending.length));
        }
    }
    return m_tiles.Image(index);
}

QImage FileThumbs::DecodeTile(double position, double length)
{
    // Position and length come from the catalog file: only a whole-number
    // range inside the data file is read, so a damaged catalog costs the
    // tile, never a wild read or a huge buffer.
    QImage picture;
    // Position 1001 with length 500 needs a file of at least 1501 bytes, which includes the
    // trailing zero; the read then starts at offset 1000 and takes 500 bytes.
    if (m_data && std::isfinite(position) && std::isfinite(length) && position == std::floor(position) &&
        length == std::floor(length) && position >= 1 && length >= 1 &&
        position + length <= static_cast<double>(m_data->size()) && m_data->seek(static_cast<qint64>(position) - 1)) {
        picture = LoadPictureFromBytes(m_data->read(static_cast<qint64>(length)));
    }
    if (picture.isNull())
        return FramedTile(FallbackIconImage(FallbackIcon::File, kLargeIcon), kIconAt, kIconAt);
    // Centres the picture, with halves going to the even number: a width of 64 gives x = 16, 95
    // gives 0 and 93 gives 2.
    const int x = static_cast<int>(std::nearbyint((kThumbnailSize - picture.width()) / 2.0));
    const int y = static_cast<int>(std::nearbyint((kThumbnailSize - picture.height()) / 2.0));
    return FramedTile(picture, x, y);
}

} // namespace tamso
