/*
 * Loads one tool bar's pictures from the program's resources, either the normal or the disabled
 * ones; a folder without matches gives an empty list.
 */
#include "controls/toolbar_pictures.h"

#include <QDir>

namespace tamso {

QList<QPixmap> ToolbarPictures(ToolbarSet set, bool disabled)
{
    const char *folder = "standard";
    switch (set) {
    case ToolbarSet::Standard: folder = "standard"; break;
    case ToolbarSet::Advanced: folder = "advanced"; break;
    case ToolbarSet::SearchList: folder = "searchlist"; break;
    case ToolbarSet::SearchBar: folder = "searchbar"; break;
    }
    // Files are <index>_<key>.png and <index>_<key>_disabled.png.
    const QDir dir(QStringLiteral(":/toolbar/") + QLatin1String(folder));
    QList<QPixmap> pictures;
    // Names sort as text, so index prefixes need equal widths to keep image order: "10_" comes
    // before "2_".
    for (const QString &name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String("_disabled.png")) == disabled)
            pictures << QPixmap(dir.filePath(name));
    }
    return pictures;
}

} // namespace tamso
