// Thumbnails made during a scan and the thumbnail data file they go to.
//
// A picture or a video gets a JPEG of at most 96 x 96 pixels, an icon file
// or a program a 96 x 96 tile with its icon; the JPEG is appended to the
// open catalog's thumbnail data file followed by one zero byte, and the
// file's entry records where (1-based) and how long.  The data file is
// made with the first thumbnail of a scan and appended to, never
// rewritten.  A thumbnail that cannot be drawn, encoded or appended is
// dropped; the file is still catalogued and the scan goes on.
//
// One ThumbnailMaker serves one scan.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

namespace tamso {

class MessageSink;
struct FileEntry;
struct OpenCatalogState;

inline constexpr int kThumbnailSize = 96;
// The data file's total is a signed 32-bit count in the catalog.
inline constexpr int64_t kLargestThumbnailData = 2147483647;

// The JPEG quality of a ThumbQuality setting: 0 to 4 give 25, 50, 75, 92
// and 100; anything else the encoder's default, 75.
int ThumbnailJpegQuality(int thumbQuality);

struct ThumbnailSettings {
    int thumbQuality = 2;  // the ThumbQuality option
    int driveType = 0;     // of the catalog being made
    QColor windowColour = QColor(255, 255, 255); // background of icon tiles
};

class ThumbnailMaker {
public:
    // messages gets "Unable to create temporary file." once per scan when
    // no data file can be made.
    ThumbnailMaker(OpenCatalogState &state, const ThumbnailSettings &settings, MessageSink *messages);

    // Makes the thumbnail of path (an icon tile unless pictureMode) and
    // stores it for the current file of the open catalog.  True when stored.
    bool MakeThumbnail(const QString &path, bool pictureMode);

    // The picture MakeThumbnail would encode; null when there is none.  On a
    // CD or DVD catalog only pictures get one, fitted on white into 96 x 96;
    // elsewhere pictures and videos get one that fits inside 96 x 96.
    QImage DrawThumbnail(const QString &path, bool pictureMode) const;

    // The JPEG bytes of a drawn thumbnail; empty when it cannot be encoded.
    QByteArray EncodeThumbnail(const QImage &picture) const;

    // Appends jpeg and its zero byte to the data file (made on first use)
    // and records position and length in entry.  Position and total advance
    // only once the bytes are on disk; a failed append leaves the file as it
    // was, so later thumbnails still land where they are recorded.
    bool StoreThumbnail(const QByteArray &jpeg, FileEntry &entry);

    // Where new data files come from (NewTempFile by default); tests make
    // it fail.  The sink is null once the failure has been reported.
    using TempFileSource = std::function<QString(MessageSink *)>;
    void SetTempFileSource(TempFileSource source) { m_newTempFile = std::move(source); }

private:
    FileEntry *CurrentEntry() const;
    bool OpenDataFile();

    OpenCatalogState &m_state;
    ThumbnailSettings m_settings;
    MessageSink *m_messages;
    TempFileSource m_newTempFile;
    bool m_reported = false;
};

// Closes the data file at the end of a scan; it stays on disk with the
// catalog.
void CloseThumbnailData(OpenCatalogState &state);

} // namespace tamso
