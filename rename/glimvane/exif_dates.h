// The EXIF date tags of a picture for the photo rename.
//
// glimvane reads EXIF with the suite's reader but is stricter about damage:
// within each IFD, until its first RATIONAL or SRATIONAL entry has been
// decoded, a structural error (a count, entry or next-IFD pointer past the
// data) fails the whole picture, which the run then treats as one without
// EXIF date.  After such an entry the rest of that IFD is read as far as it
// goes, as the suite's reader does everywhere.
#pragma once

#include "rename/glimvane/photo_rename.h"
#include "scan/readers/exif_reader.h"

class QIODevice;

namespace glimvane {

class cGlimvaneExifReader : public tamso::cExifReader {
public:
    // False when the file cannot be read or its EXIF data is damaged as
    // described above; true otherwise (loaded() tells whether EXIF data was
    // found at all).
    bool LoadPicChecked(const QString &path);
    bool LoadPicChecked(QIODevice &file);

private:
    bool WalkChecked(uint64_t position);
};

// A reader of the three date tags that keeps one EXIF reader for all the
// pictures of its run.
ExifDateReader MakeExifDateReader();

} // namespace glimvane
