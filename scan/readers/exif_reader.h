// EXIF tags of JPEG pictures.
//
// cExifReader finds the APP1 "Exif" segment by walking the JPEG segments at
// the head of the file and keeps only that segment (at most 64 KiB) in
// memory, never the picture.  It reads IFD0, the IFDs chained behind it and
// then the Exif IFD, and answers questions about single tags.  One reader is
// reused for many files; each load replaces everything about the previous one.
//
// The rename tool builds on this class (its own load and IFD walk), so the
// walk's steps are protected rather than private.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class QIODevice;

namespace tamso {

class cExifReader {
public:
    // One tag as read.  value is invalid (empty) for types without a decoded
    // value, an int for numbers, a QString for texts, bytes and rationals.
    struct Entry {
        int32_t tag = 0;
        bool makerNote = false;
        int32_t type = 0;
        uint32_t count = 0;
        uint32_t offset = 0; // set only when the value lies outside the entry
        QVariant value;
    };

    virtual ~cExifReader() = default;

    // Reads the EXIF block of the file at path; loaded() tells whether one
    // was found.  A file that is not a JPEG or has no EXIF block leaves the
    // reader empty.
    virtual void LoadPic(const QString &path);
    // The same over an open device (tests and fuzzing).
    void LoadPic(QIODevice &file);

    // Value of the first entry with that tag number in walk order (IFD0, then
    // IFD1, ..., then the Exif IFD); empty when there is none or nothing is
    // loaded.  Tag 0 gives the number of entries read (empty when none).
    QVariant Tag(int number) const;
    // Value of the first maker-note entry with that number.
    QVariant MakerNoteTag(int number) const;

    bool loaded() const { return m_loaded; }
    const QString &path() const { return m_path; }
    const std::vector<Entry> &entries() const { return m_entries; }

protected:
    void Clear();
    // Walks the JPEG segments and keeps the APP1 "Exif" segment, from its
    // marker on, in m_bytes.
    bool ReadExifSegment(QIODevice &file);
    bool FindExifSegment() const;
    bool IsIntelByteOrder() const;
    // position: offset in m_bytes of IFD0.
    void WalkExifIfds(uint64_t position);
    // Reads one IFD at an absolute position in m_bytes, entries flagged as
    // maker-note entries; no next pointer is followed.
    void WalkMakerNoteIfd(uint64_t position);
    static QString PadLeftText(const QString &text, int width, QChar fill);

    // Bounds-checked reads in the block's byte order; false past the end.
    bool Read16(uint64_t position, uint16_t &value) const;
    bool Read32(uint64_t position, uint32_t &value) const;
    // Reads the 12-byte entry at position and appends it; false when the
    // entry does not lie inside the block.
    bool ReadEntry(uint64_t position, bool makerNote);
    QVariant DecodeValue(uint16_t type, uint32_t count, uint64_t valueField, uint32_t &offset) const;

    QByteArray m_bytes;        // the APP1 segment from its marker on
    QString m_path;
    bool m_loaded = false;
    uint64_t m_app1Position = 0; // offset of the APP1 marker in the file
    uint64_t m_tiffBase = 0;     // offset of the TIFF header in m_bytes
    uint16_t m_app1Length = 0;
    bool m_intel = false;
    uint32_t m_exifIfdOffset = 0;
    std::vector<Entry> m_entries;
};

} // namespace tamso
