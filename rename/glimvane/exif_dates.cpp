#include "rename/glimvane/exif_dates.h"

#if TAMSO_HAVE_EXIF_READER
#include "scan/readers/exif_reader.h"
#endif

#include <memory>

namespace glimvane {

#if TAMSO_HAVE_EXIF_READER

namespace {

QString TagText(const tamso::cExifReader &reader, int number)
{
    // The stored ASCII value ends at its NUL.
    return reader.Tag(number).toString().section(QChar(0), 0, 0);
}

} // namespace

ExifDateReader MakeExifDateReader()
{
    auto reader = std::make_shared<tamso::cExifReader>();
    return [reader](const QString &path, ExifDateTags &tags) {
        reader->LoadPic(path);
        if (!reader->loaded())
            return false;
        tags.dateTime = TagText(*reader, 306);
        tags.digitized = TagText(*reader, 36868);
        tags.original = TagText(*reader, 36867);
        return true;
    };
}

bool HasExifReader()
{
    return true;
}

#else

ExifDateReader MakeExifDateReader()
{
    return [](const QString &, ExifDateTags &) { return false; };
}

bool HasExifReader()
{
    return false;
}

#endif

} // namespace glimvane
