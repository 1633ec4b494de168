/*
 * Draws a file's thumbnail, encodes it as JPEG and appends it to a data file that grows through
 * the scan. MakeThumbnail finds the catalog entry first, then passes the picture from
 * DrawThumbnail through EncodeThumbnail to StoreThumbnail; a null image or an empty byte array
 * means no thumbnail and ends in false. The open file, its path, its size and the write buffer
 * live in the shared OpenCatalogState, not in the maker. CloseThumbnailData releases the file but
 * leaves the path, so a later store would append to the same file.
 */
#include "scan/thumbnails/thumbnail_maker.h"

#include "catalog/open_catalog.h"
#include "common/system_info.h"
#include "platform/drive_table.h"
#include "scan/readers/jpeg_encoder.h"
#include "scan/thumbnails/file_icon.h"
#include "scan/thumbnails/picture_fit.h"
#include "scan/thumbnails/video_frame.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace tamso {

namespace {

constexpr std::array<int, 5> kQualities = {25, 50, 75, 92, 100};
constexpr int kDefaultQuality = 75;
constexpr int kIconAt = 32;

// Goes by the suffix alone, in either case; whether the bytes really are a picture shows only when
// LoadPictureFitted reads them.
bool IsCdPicture(const QString &path)
{
    static const std::array<QLatin1String, 8> extensions = {
        QLatin1String("bmp"), QLatin1String("gif"), QLatin1String("jpg"), QLatin1String("jpeg"),
        QLatin1String("jpe"), QLatin1String("tif"), QLatin1String("tiff"), QLatin1String("png")};
    const QString ext = QFileInfo(path).suffix().toLower();
    for (const QLatin1String &e : extensions)
        if (ext == e)
            return true;
    return false;
}

// An index kept as a double in the catalog state, checked before use.
bool ToIndex(double value, std::size_t size, std::size_t &index)
{
    // The cast below is defined only for values in range, so NaN, infinities, negatives and
    // fractions are turned away first. With size 5, 4.0 gives index 4, while 5.0 and 2.5 are
    // refused and index is left unchanged.
    if (!std::isfinite(value) || value < 0 || value != std::floor(value) || value >= static_cast<double>(size))
        return false;
    index = static_cast<std::size_t>(value);
    return true;
}

} // namespace

int ThumbnailJpegQuality(int thumbQuality)
{
    if (thumbQuality >= 0 && thumbQuality < static_cast<int>(kQualities.size()))
        return kQualities[static_cast<std::size_t>(thumbQuality)];
    return kDefaultQuality;
}

// state is held by reference and messages as a plain pointer, so both must outlive the maker;
// settings are copied, and later changes to the caller's struct have no effect.
ThumbnailMaker::ThumbnailMaker(OpenCatalogState &state, const ThumbnailSettings &settings, MessageSink *messages)
    : m_state(state), m_settings(settings), m_messages(messages),
      m_newTempFile([](MessageSink *sink) { return NewTempFile(sink); })
{
}

QImage ThumbnailMaker::DrawThumbnail(const QString &path, bool pictureMode) const
{
    const QSize box(kThumbnailSize, kThumbnailSize);
    if (!pictureMode) {
        QImage tile(box, QImage::Format_RGB32);
        tile.fill(m_settings.windowColour);
        QPainter painter(&tile);
        DrawFileIcon(path, painter, kIconAt, kIconAt);
        return tile;
    }
    if (m_settings.driveType == drive_types::kCdrom) {
        // Discs are read straight from the file; videos get nothing there.
        if (!IsCdPicture(path))
            return {};
        return LoadPictureFitted(path, kThumbnailSize, kThumbnailSize, Qt::white, true);
    }
    // Pictures are tried first, whatever the file's name; only a file the picture reader gives up
    // on is opened as a video.
    QImage picture = LoadPictureScaled(path, box);
    if (picture.isNull())
        picture = GrabVideoFrame(path, box);
    return picture;
}

QByteArray ThumbnailMaker::EncodeThumbnail(const QImage &picture) const
{
    if (picture.isNull())
        return {};
    // A JPEG has no transparency: the see-through parts of a picture (PNG,
    // GIF) would come out black, so the picture is laid on white.
    QImage opaque = picture;
    if (picture.hasAlphaChannel()) {
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // The painter ends with this block, before the encoder reads the pixels.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    cJPG encoder;
    encoder.SetQuality(ThumbnailJpegQuality(m_settings.thumbQuality));
    if (encoder.SampleImage(opaque, opaque.width(), opaque.height(), 0, 0) != 0)
        return {};
    return encoder.Encode();
}

FileEntry *ThumbnailMaker::CurrentEntry() const
{
    std::size_t folder = 0;
    std::size_t file = 0;
    CatalogRecord &record = m_state.record;
    // The order matters: the folder index is proven valid before FileCount is asked about that
    // folder. Both indexes count from 0 here, unlike thumbnail positions.
    if (!ToIndex(m_state.folderCount, record.folders.size(), folder) ||
        !ToIndex(m_state.currentFileIndex, static_cast<std::size_t>(record.FileCount(static_cast<int>(folder))), file))
        return nullptr;
    // The scan's file being filled, without expanding the catalog.
    return record.EditableFile(static_cast<int>(folder), static_cast<int>(file));
}

bool ThumbnailMaker::MakeThumbnail(const QString &path, bool pictureMode)
{
    // Looked up before drawing, so nothing is decoded when there is no entry to record the result
    // in.
    FileEntry *entry = CurrentEntry();
    if (!entry)
        return false;
    const QByteArray jpeg = EncodeThumbnail(DrawThumbnail(path, pictureMode));
    return StoreThumbnail(jpeg, *entry);
}

// Leaves an open, appendable file in m_state.thumbnailFile when it returns true. It reuses the
// open file, else reopens the known path, else asks m_newTempFile for a new one.
bool ThumbnailMaker::OpenDataFile()
{
    if (m_state.thumbnailFile && m_state.thumbnailFile->isOpen())
        return true;
    if (m_state.thumbnailDataPath.isEmpty()) {
        const QString path = m_newTempFile(m_reported ? nullptr : m_messages);
        if (path.isEmpty()) {
            // Told once; every later thumbnail of the scan tries again quietly.
            m_reported = true;
            return false;
        }
        m_state.thumbnailDataPath = path;
    }
    // Append keeps what earlier thumbnails wrote when the path is opened again.
    auto file = std::make_unique<QFile>(m_state.thumbnailDataPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        // Nothing was stored in a file made just now: forget it, so the next
        // thumbnail makes another.
        if (m_state.thumbnailDataSize == 0 && file->size() == 0) {
            QFile::remove(m_state.thumbnailDataPath);
            m_state.thumbnailDataPath.clear();
        }
        return false;
    }
    m_state.thumbnailFile = std::move(file);
    return true;
}

bool ThumbnailMaker::StoreThumbnail(const QByteArray &jpeg, FileEntry &entry)
{
    if (jpeg.isEmpty() || !OpenDataFile())
        return false;
    QFile &file = *m_state.thumbnailFile;
    // The thumbnail goes where the file really ends, so a position always
    // points at its own bytes.
    const qint64 end = file.size();
    const qint64 length = jpeg.size();
    // The extra 1 is the trailing zero byte, which counts towards the limit too.
    if (end + length + 1 > kLargestThumbnailData)
        return false;
    QByteArray &record = m_state.thumbnailBuffer;
    record.resize(length + 1);
    std::memcpy(record.data(), jpeg.constData(), static_cast<std::size_t>(length));
    record[length] = '\0';
    // The flush brings a failure of the buffered write to light here, before the entry or the
    // totals are changed.
    if (file.write(record) != record.size() || !file.flush()) {
        file.resize(end); // take back a partial record
        return false;
    }
    // Positions count from 1. With 1000 bytes in the file and a JPEG of 500, the entry gets
    // position 1001 and length 500, the total becomes 1501, and the next thumbnail starts at 1502.
    // The length leaves out the zero byte.
    const double position = static_cast<double>(end) + 1;
    entry.thumbnailPosition = position;
    entry.thumbnailLength = static_cast<double>(length);
    m_state.lastThumbnailPosition = position;
    m_state.thumbnailDataSize = end + length + 1;
    return true;
}

void CloseThumbnailData(OpenCatalogState &state)
{
    if (state.thumbnailFile) {
        state.thumbnailFile->close();
        state.thumbnailFile.reset();
    }
}

} // namespace tamso
