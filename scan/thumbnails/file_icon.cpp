/*
 * Turns a path or an extension into a square-bounded picture by trying sources in turn.
 * FileIconImage first decodes the picture held by an .ico, .exe or .dll file; other files, and
 * those whose picture cannot be read, go on to TypeIconImage. That maps the extension to a MIME
 * type and asks the desktop theme, then the built-in resource pictures through FallbackFor.
 * Results per type are kept in a cache that lives as long as the process and has no lock, so calls
 * must not overlap between threads.
 */
#include "scan/thumbnails/file_icon.h"

#include "scan/thumbnails/pe_icons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

#include <array>
#include <cstdlib>
#include <utility>

namespace tamso {

namespace {

// Indexed by the numeric value of FallbackIcon, so the order here must match the enum: Program is
// 5 and picks "program". A new enumerator needs its name at the same position.
constexpr std::array<const char *, 8> kFallbackNames = {"file",  "text",    "image",  "audio",
                                                        "video", "program", "folder", "archive"};

bool OneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// The first match wins, so order matters. A shell script also inherits text/plain, yet shows as a
// program because the name lists are tried before the inheritance test.
FallbackIcon FallbackFor(const QMimeType &mime)
{
    const QString name = mime.name();
    if (name == QLatin1String("inode/directory"))
        return FallbackIcon::Folder;
    if (name.startsWith(QLatin1String("text/")))
        return FallbackIcon::Text;
    if (name.startsWith(QLatin1String("image/")))
        return FallbackIcon::Image;
    if (name.startsWith(QLatin1String("audio/")))
        return FallbackIcon::Audio;
    if (name.startsWith(QLatin1String("video/")))
        return FallbackIcon::Video;
    if (OneOf(name, {"application/x-ms-dos-executable", "application/x-msdownload", "application/x-executable",
                     "application/x-sharedlib", "application/x-ms-ne-executable",
                     "application/vnd.microsoft.portable-executable", "application/x-msi",
                     "application/x-ms-shortcut", "application/x-shellscript"}))
        return FallbackIcon::Program;
    if (OneOf(name, {"application/zip", "application/x-7z-compressed", "application/vnd.rar", "application/x-rar",
                     "application/vnd.ms-cab-compressed", "application/x-ace", "application/x-tar",
                     "application/gzip", "application/x-bzip", "application/x-xz", "application/x-compressed-tar",
                     "application/x-arj", "application/x-lha", "application/x-cd-image"}))
        return FallbackIcon::Archive;
    if (mime.inherits(QStringLiteral("text/plain")))
        return FallbackIcon::Text;
    return FallbackIcon::File;
}

QImage ThemeIcon(const QMimeType &mime, int size)
{
    // Theme icons need the GUI application's platform theme.
    if (!qGuiApp)
        return {};
    QIcon icon = QIcon::fromTheme(mime.iconName());
    // The specific name, such as image-png, may be absent from a theme that has the generic
    // image-x-generic.
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        return {};
    return icon.pixmap(size, size).toImage();
}

bool Extension(const QString &path, const char *ext)
{
    return QFileInfo(path).suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

} // namespace

QImage FallbackIconImage(FallbackIcon kind, int size)
{
    const auto index = static_cast<std::size_t>(kind);
    QImage icon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(kFallbackNames[index])));
    if (icon.isNull())
        return icon;
    icon = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (icon.width() != size)
        icon = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return icon;
}

QImage TypeIconImage(const QString &dottedExtension, int size)
{
    // The theme and the MIME database are asked once per type and size: a
    // listing asks for every row.
    static QHash<QString, QImage> cache;
    static QMimeDatabase database;
    // Only the name is matched, so no file has to exist: ".txt" is looked up as "x.txt", and "."
    // as "x.", which has no suffix.
    const QMimeType mime =
        database.mimeTypeForFile(QStringLiteral("x") + dottedExtension, QMimeDatabase::MatchExtension);
    // Extensions of one MIME type share an entry, for example "text/plain@32"; each size gets its
    // own.
    const QString key = mime.name() + QLatin1Char('@') + QString::number(size);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QImage icon = ThemeIcon(mime, size);
    if (icon.isNull())
        icon = FallbackIconImage(FallbackFor(mime), size);
    // A null result is stored too, so a type without a picture is not looked up again.
    cache.insert(key, icon);
    return icon;
}

QImage FileIconImage(const QString &path, int size)
{
    QImage icon;
    if (Extension(path, "ico")) {
        QImageReader reader(path, "ico");
        // An icon file holds several sizes; take the one nearest the size
        // wanted (the deeper one of two as near, which Qt reads first).
        int best = -1;
        int bestDistance = 0;
        for (int i = 0; i < reader.imageCount(); ++i) {
            if (!reader.jumpToImage(i))
                break;
            const int distance = std::abs(reader.size().width() - size);
            // With 40 wanted and widths 16, 32 and 48, the distances are 24, 8 and 8; the strict
            // comparison keeps the earlier 32.
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        // The loop leaves the reader at the last image it visited, so it must jump back before
        // reading.
        if (best >= 0 && reader.jumpToImage(best))
            icon = reader.read();
        if (!icon.isNull() && (icon.width() != size || icon.height() != size))
            icon = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (Extension(path, "exe") || Extension(path, "dll")) {
        icon = ReadProgramIcon(path, size);
    }
    if (!icon.isNull())
        return icon;
    // Only the part after the last dot counts: "a.tar.gz" is looked up as ".gz".
    const QString suffix = QFileInfo(path).suffix();
    return TypeIconImage(QLatin1Char('.') + suffix, size);
}

void DrawFileIcon(const QString &path, QPainter &painter, int x, int y)
{
    const QImage icon = FileIconImage(path, 32);
    if (!icon.isNull())
        painter.drawImage(x, y, icon);
}

} // namespace tamso
