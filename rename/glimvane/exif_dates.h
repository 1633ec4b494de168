// The EXIF date tags of a picture, read with the suite's EXIF reader.
#pragma once

#include "rename/glimvane/photo_rename.h"

namespace glimvane {

// A reader of the three date tags that keeps one EXIF reader for all the
// pictures of its run.  When the build has no EXIF reader, every picture
// reads as one without EXIF date (HasExifReader() tells).
ExifDateReader MakeExifDateReader();
bool HasExifReader();

} // namespace glimvane
