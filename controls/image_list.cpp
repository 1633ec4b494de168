/*
 * Keeps pictures of one size in memory and hands them out by position or key text, as icons,
 * copies, strips or drawn onto a painter. In cImageList, m_images and m_keys run in parallel, so
 * whatever adds, moves or removes an entry must do so in both. Create comes before adding and
 * fixes the colour depth; the add methods all end in AddFromHandle, and lookups go through
 * ItemIndex, which leaves its outcome in m_error. cSysImageList instead loads file icons the first
 * time they are asked for and remembers them in m_byType. Both classes paint through Draw.
 */
#include "controls/image_list.h"

#include "scan/thumbnails/file_icon.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace tamso {

namespace {

// A number (or a text of digits) is a position; anything else a key text.
bool IsPosition(const QVariant &vKey, int &number)
{
    // The text "12" gives position 12, so a key made only of digits cannot be found as a key. An
    // unset QVariant does not convert and is no position.
    bool ok = false;
    const QMetaType::Type type = QMetaType::Type(vKey.typeId());
    if (type == QMetaType::QString) {
        number = vKey.toString().trimmed().toInt(&ok);
        return ok;
    }
    number = vKey.toInt(&ok);
    return ok;
}

// Mixes colour half and half into the picture: white under pure blue becomes about (128, 128,
// 255). SourceAtop keeps the picture's own alpha, so transparent parts stay clear. The image comes
// by value, so the caller's picture is not changed.
QImage Blend(QImage image, const QColor &colour)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(0.5);
    painter.fillRect(image.rect(), colour);
    return image;
}

void Draw(QPainter &painter, const QImage &image, int x, int y, bool selected, bool cut, bool disabled,
          const QColor &cutColour)
{
    // The states do not add up: cut wins over disabled, and disabled over selected. Without a
    // valid cutColour the palette's base colour is used.
    if (cut) {
        painter.drawImage(x, y, Blend(image, cutColour.isValid() ? cutColour : QGuiApplication::palette().base().color()));
    } else if (disabled) {
        const QPixmap pixmap = QPixmap::fromImage(image);
        painter.drawPixmap(x, y, QIcon(pixmap).pixmap(pixmap.size(), QIcon::Disabled));
    } else if (selected) {
        painter.drawImage(x, y, Blend(image, QGuiApplication::palette().highlight().color()));
    } else {
        painter.drawImage(x, y, image);
    }
}

// The sixteen colours of a 4-bit list.
const QList<QRgb> &StandardColours()
{
    static const QList<QRgb> colours = {
        qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),     qRgb(128, 128, 0),
        qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128),   qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),     qRgb(255, 255, 0),
        qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255),   qRgb(255, 255, 255),
    };
    return colours;
}

// The greys of a classic bitmap in the desktop's colours.
QImage MapSysColors(const QImage &image)
{
    const QPalette palette = QGuiApplication::palette();
    const QRgb shadow = palette.color(QPalette::Active, QPalette::Dark).rgb();
    const QRgb face = palette.color(QPalette::Active, QPalette::Button).rgb();
    const QRgb light = palette.color(QPalette::Active, QPalette::Midlight).rgb();
    // ARGB32 gives one QRgb per pixel, which the row cast below depends on.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Changes only fully opaque pixels that match a grey exactly: 0xFFC0C0C0 becomes the
            // button colour, while 0xFFC0C0C1 or a half-transparent grey stays as it is.
            if (qAlpha(row[x]) != 255)
                continue;
            switch (row[x] & 0xFFFFFFu) {
            case 0x808080u: row[x] = shadow; break;
            case 0xC0C0C0u: row[x] = face; break;
            case 0xDFDFDFu: row[x] = light; break;
            default: break;
            }
        }
    }
    return out;
}

} // namespace

int SystemColourDepth()
{
    // Without a GUI application there is no screen to ask, and 32 bits is assumed.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    return screen ? screen->depth() : 32;
}

QIcon IconToPicture(const QImage &hIcon)
{
    return hIcon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(hIcon));
}

QPixmap BitmapToPicture(const QImage &hBmp)
{
    return hBmp.isNull() ? QPixmap() : QPixmap::fromImage(hBmp);
}

int32_t TranslateColor(OleColor colour, const QPalette &palette)
{
    const QColor translated = TranslateOleColor(colour, palette);
    if (!translated.isValid())
        return -1;
    // Red goes in the lowest byte: (255, 128, 0) gives 255 + 128 * 256 = 33023. Valid colours are
    // never negative, so -1 can stand for no colour.
    return int32_t(translated.red() | translated.green() << 8 | translated.blue() << 16);
}

bool cImageList::Create()
{
    // Emptying comes first, so a call refused for its size still drops the old pictures and leaves
    // the list not created.
    Destroy();
    m_error = 0;
    if (m_cx <= 0 || m_cy <= 0)
        return false;
    // A depth of 0 means the screen's depth, settled here once so that AtDepth treats later
    // pictures alike.
    m_keptDepth = m_depth == 0 ? SystemColourDepth() : m_depth;
    m_created = true;
    return true;
}

// Brings a picture to the list's colour depth, returning ARGB32 at every depth so the other
// methods handle one format. At a depth that is neither 4, 8 nor 16 but below 32, the colours stay
// and only the alpha is reduced.
QImage cImageList::AtDepth(QImage image) const
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (m_keptDepth >= 32 || m_keptDepth <= 0)
        return image;
    // Below 32 bits the mask alone says what is transparent.
    QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    // Without dithering, flat areas stay flat instead of turning into a pattern of dots.
    constexpr auto kNoDither = Qt::ThresholdDither | Qt::AvoidDither;
    switch (m_keptDepth) {
    case 4:
        image = image.convertToFormat(QImage::Format_RGB32)
                    .convertToFormat(QImage::Format_Indexed8, StandardColours(), kNoDither)
                    .convertToFormat(QImage::Format_ARGB32);
        break;
    case 8:
        image = image.convertToFormat(QImage::Format_RGB32)
                    .convertToFormat(QImage::Format_Indexed8, kNoDither)
                    .convertToFormat(QImage::Format_ARGB32);
        break;
    case 16:
        image = image.convertToFormat(QImage::Format_RGB555, kNoDither).convertToFormat(QImage::Format_ARGB32);
        break;
    default:
        break;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *mask = alpha.constScanLine(y);
        // Alpha becomes all or nothing: a mask of 0 clears the pixel, and any other value, even 1,
        // makes it fully opaque.
        for (int x = 0; x < image.width(); ++x)
            row[x] = mask[x] == 0 ? 0u : (row[x] | 0xFF000000u);
    }
    return image;
}

// Drops the pictures and keys but keeps the size and depth settings, so Create can be called
// again.
void cImageList::Destroy()
{
    m_images.clear();
    m_keys.clear();
    m_created = false;
}

// Turns a key into an index from 0, or -1 with m_error set to kImageListBadKey. Positions count
// from 1, so 3 gives index 2. A position out of range is not tried again as a key text.
int cImageList::ItemIndex(const QVariant &vKey)
{
    m_error = 0;
    int number = 0;
    if (IsPosition(vKey, number)) {
        if (number >= 1 && number <= ImageCount())
            return number - 1;
    } else {
        const QString key = vKey.toString().trimmed();
        if (!key.isEmpty()) {
            const qsizetype at = m_keys.indexOf(key);
            if (at >= 0)
                return int(at);
        }
    }
    m_error = kImageListBadKey;
    return -1;
}

// The index counts from 1 here, unlike the result of ItemIndex. An empty text with m_error at 0
// means the picture has no key.
QString cImageList::ItemKey(int index)
{
    m_error = 0;
    if (index < 1 || index > ImageCount()) {
        m_error = kImageListBadKey;
        return {};
    }
    return m_keys[index - 1];
}

bool cImageList::SetItemKey(int index, const QString &key)
{
    m_error = 0;
    if (index < 1 || index > ImageCount())
        return Fail(kImageListBadKey);
    const QString trimmed = key.trimmed();
    // Any number of pictures may have an empty key; other keys must differ after trimming. The
    // picture's own entry is passed over, so setting its present key again succeeds.
    if (!trimmed.isEmpty()) {
        for (int i = 0; i < ImageCount(); ++i)
            if (i != index - 1 && m_keys[i].trimmed() == trimmed)
                return Fail(kImageListKeyInUse);
    }
    m_keys[index - 1] = key;
    return true;
}

bool cImageList::KeyExists(const QString &sKey) const { return !sKey.isEmpty() && m_keys.contains(sKey); }

// Makes every pixel of the key colour transparent, taking the top-left pixel's colour when back is
// not given. The image must not be null, since that pixel is read.
QImage cImageList::Masked(const QImage &image, std::optional<QColor> back) const
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to full on both sides of the comparison, so pixels match by colour alone.
    const QRgb key = (back ? back->rgb() : out.pixel(0, 0)) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    return out;
}

// Expects to <= from, with the block ending at from + count. For a b c X Y with from 3, count 2
// and to 1, both lists become a X Y b c.
void cImageList::MoveBlock(int from, int count, int to)
{
    // The block at the end moves down to `to`, the images there move up.
    std::rotate(m_images.begin() + to, m_images.begin() + from, m_images.begin() + from + count);
    for (int i = 0; i < count; ++i)
        m_keys.move(from + i, to + i);
}

// Adds one picture, or one per cell of a bitmap strip, at the end of the list and then moves them
// if vKeyAfter asks for it. Fails before changing anything when the list is not created, the image
// is null or the key is taken.
bool cImageList::AddFromHandle(const QImage &hImage, ImageType iType, const QString &vKey,
                               std::optional<QColor> lBackColor, const QVariant &vKeyAfter)
{
    m_error = 0;
    if (!m_created || hImage.isNull())
        return false;
    if (!vKey.trimmed().isEmpty() && KeyExists(vKey.trimmed()))
        return Fail(kImageListKeyInUse);
    const int first = ImageCount();
    if (iType == Bitmap) {
        const QImage masked = Masked(hImage, lBackColor);
        // Whole cells only: a strip 50 wide with cells of 16 gives 3 pictures and drops the last 2
        // columns. One narrower than a cell still gives one picture, padded with transparency.
        const int count = std::max(1, masked.width() / m_cx);
        for (int i = 0; i < count; ++i) {
            QImage slice(m_cx, m_cy, QImage::Format_ARGB32);
            slice.fill(Qt::transparent);
            QPainter painter(&slice);
            painter.drawImage(0, 0, masked, i * m_cx, 0, m_cx, m_cy);
            painter.end();
            m_images.push_back(AtDepth(slice));
            m_keys.append(QString());
        }
    } else {
        // An icon is stretched to the cell whatever its proportions, and keeps its own alpha
        // instead of being masked by colour.
        m_images.push_back(AtDepth(hImage.convertToFormat(QImage::Format_ARGB32)
                                       .scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        m_keys.append(QString());
    }
    // Only the first new picture gets the key; the others of a strip are reached by position.
    m_keys[first] = vKey;
    const int added = ImageCount() - first;
    // An empty text or 0 leaves the new pictures at the end. Otherwise they take the place of the
    // named picture, which moves up behind them: with 3 pictures, 2 new ones and position 2, the
    // new ones land at positions 2 and 3.
    if (vKeyAfter.isValid() && !(vKeyAfter.toString().isEmpty() || vKeyAfter.toString() == u"0") && first > 0) {
        const int target = ItemIndex(vKeyAfter);
        if (target >= 0 && target < first)
            MoveBlock(first, added, target);
        // An unknown vKeyAfter does not fail the call, as the pictures are already in, so the
        // error left by the lookup is cleared.
        m_error = 0;
    }
    return true;
}

bool cImageList::AddPicture(const QString &path, ImageType iType, const QString &vKey, bool bMapSysColors,
                            std::optional<QColor> lBackColor, const QVariant &vKeyAfter)
{
    m_error = 0;
    if (!m_created)
        return false;
    QImage image;
    if (!QImageReader(path).canRead())
        return false;
    if (iType == Bitmap)
        image = QImageReader(path).read();
    else // an icon file may hold several sizes: the one nearest the list's
        image = QIcon(path).pixmap(QSize(m_cx, m_cy)).toImage();
    if (image.isNull())
        return false;
    // The greys are replaced before AddFromHandle masks the picture, so lBackColor, or the
    // top-left pixel, is compared with the colours after mapping.
    if (bMapSysColors)
        image = MapSysColors(image);
    return AddFromHandle(image, iType, vKey, lBackColor, vKeyAfter);
}

bool cImageList::AddFromFile(const QString &sFileName, ImageType iType, const QString &vKey, bool bMapSysColors,
                             std::optional<QColor> lBackColor, const QVariant &vKeyAfter)
{
    return AddPicture(sFileName, iType, vKey, bMapSysColors, lBackColor, vKeyAfter);
}

bool cImageList::AddFromResourceID(const QString &resourcePath, ImageType iType, const QString &vKey,
                                   bool bMapSysColors, std::optional<QColor> lBackColor, const QVariant &vKeyAfter)
{
    // Only pictures built into the program: a resource path starts with ":".
    if (!resourcePath.startsWith(QLatin1Char(':')))
        return false;
    return AddPicture(resourcePath, iType, vKey, bMapSysColors, lBackColor, vKeyAfter);
}

bool cImageList::AddFromPictureBox(const QImage &picture, const QString &vKey, int LeftPixels, int TopPixels,
                                   std::optional<QColor> lBackColor)
{
    if (!m_created || picture.isNull())
        return false;
    // No colour: the picture's top-left pixel; one that names no colour:
    // light grey.
    QColor back = lBackColor ? *lBackColor : QColor(picture.pixel(0, 0));
    if (!back.isValid())
        back = QColor(192, 192, 192);
    QImage cell(m_cx, m_cy, QImage::Format_ARGB32);
    // Where the picture does not cover the cell, the fill shows, and since back is also passed on
    // as the mask colour, those parts become transparent.
    cell.fill(back);
    QPainter painter(&cell);
    const QRect part = QRect(LeftPixels, TopPixels, m_cx, m_cy).intersected(picture.rect());
    painter.drawImage(QPoint(0, 0), picture, part);
    painter.end();
    // The cell is exactly m_cx wide, so the strip code in AddFromHandle makes one picture of it.
    return AddFromHandle(cell, Bitmap, vKey, back);
}

bool cImageList::RemoveImage(const QVariant &vKey)
{
    const int index = ItemIndex(vKey);
    if (index < 0)
        return false;
    // Later pictures move down by one, so positions a caller has kept for them no longer fit.
    m_images.erase(m_images.begin() + index);
    m_keys.removeAt(index);
    return true;
}

bool cImageList::SwapOrCopyImage(const QVariant &vKeySrc, const QVariant &vKeyDst, int eSwap)
{
    const int dst = ItemIndex(vKeySrc); // the call's destination is the first key's image
    if (dst < 0)
        return false;
    const int src = ItemIndex(vKeyDst);
    if (src < 0)
        return false;
    // In a swap the keys change places along with the pictures, so each key still finds the same
    // picture.
    if (eSwap == 1)
        std::swap(m_images[std::size_t(dst)], m_images[std::size_t(src)]);
    else
        m_images[std::size_t(dst)] = m_images[std::size_t(src)];
    m_keys.swapItemsAt(dst, src);
    return true;
}

void cImageList::DrawImage(const QVariant &vKey, QPainter &painter, int xPixels, int yPixels, bool bSelected,
                           bool bCut, bool bDisabled, const QColor &oCutDitherColour)
{
    const int index = ItemIndex(vKey);
    // An unknown key draws nothing; m_error tells the caller.
    if (index >= 0)
        Draw(painter, m_images[std::size_t(index)], xPixels, yPixels, bSelected, bCut, bDisabled, oCutDitherColour);
}

QIcon cImageList::ItemPicture(const QVariant &vKey)
{
    const int index = ItemIndex(vKey);
    return index < 0 ? QIcon() : QIcon(QPixmap::fromImage(m_images[std::size_t(index)]));
}

QImage cImageList::ItemCopyOfIcon(const QVariant &vKey)
{
    const int index = ItemIndex(vKey);
    // A deep copy, so changes to it do not reach the list.
    return index < 0 ? QImage() : m_images[std::size_t(index)].copy();
}

QImage cImageList::ImagePictureStrip(const QVariant &vStartKey, const QVariant &vEndKey, const QColor &oBackColor)
{
    m_error = 0;
    if (ImageCount() == 0)
        return {};
    // A bound that is not given means the first or the last picture.
    const int start = vStartKey.isValid() ? ItemIndex(vStartKey) : 0;
    const int end = vEndKey.isValid() ? ItemIndex(vEndKey) : ImageCount() - 1;
    if (start < 0 || end < 0 || start > end)
        return {};
    // The strip is as wide as the whole list, and each picture keeps its own place. Pictures 2 to
    // 3 of 5 at 16 pixels are drawn at 16 and 32 in a strip of 80, the rest showing oBackColor.
    QImage strip(ImageCount() * m_cx, m_cy, QImage::Format_ARGB32);
    strip.fill(oBackColor);
    QPainter painter(&strip);
    for (int i = start; i <= end; ++i)
        painter.drawImage(i * m_cx, 0, m_images[std::size_t(i)]);
    return strip;
}

// --- cSysImageList ------------------------------------------------------------

int cSysImageList::ListSize() const
{
    // The desktop's small icons below 32 pixels across, its large ones
    // from 32.
    const bool small = m_sizeX < 32;
    // A style exists only under a QApplication; otherwise 16 and 32 pixels stand in.
    if (QStyle *style = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style() : nullptr)
        return style->pixelMetric(small ? QStyle::PM_SmallIconSize : QStyle::PM_LargeIconSize);
    return small ? 16 : 32;
}

bool cSysImageList::Create()
{
    Destroy();
    // Must be set before the first lookup below, which loads its icon at this size.
    m_listSize = ListSize();
    m_created = true;
    ItemIndex(QStringLiteral(".txt")); // the list always knows the plain file
    return true;
}

void cSysImageList::Destroy()
{
    m_images.clear();
    m_byType.clear();
    m_created = false;
}

// Gives an index from 0, loading the icon on first use. A number is returned unchecked, so callers
// must test the range. A text of digits counts as a file name here, not as a position. An empty
// name gives 0, the entry Create loads first.
int cSysImageList::ItemIndex(const QVariant &vKey, bool bForceLoadFromDisk)
{
    int number = 0;
    if (vKey.typeId() != QMetaType::QString && IsPosition(vKey, number))
        return number;
    const QString name = vKey.toString().trimmed();
    if (name.isEmpty())
        return 0;
    const QString suffix = name.startsWith(QLatin1Char('.')) ? name : QLatin1Char('.') + QFileInfo(name).suffix();
    // By default files share an icon per type: "Report.PDF" and "b.pdf" both look up ".pdf". With
    // bForceLoadFromDisk the full path is the key, so each file has its own entry, and asking
    // again returns the stored icon without a new load.
    const QString type = bForceLoadFromDisk ? QFileInfo(name).absoluteFilePath() : suffix.toLower();
    if (const auto it = m_byType.constFind(type); it != m_byType.cend())
        return *it;
    const QImage icon =
        bForceLoadFromDisk ? FileIconImage(name, m_listSize) : TypeIconImage(suffix, m_listSize);
    m_images.push_back(icon);
    const int index = ImageCount() - 1;
    m_byType.insert(type, index);
    return index;
}

QImage cSysImageList::ImageOf(const QVariant &vKey)
{
    const int index = ItemIndex(vKey);
    // The range test covers the numbers ItemIndex passes through unchecked; those outside the list
    // give a null image.
    return index >= 0 && index < ImageCount() ? m_images[std::size_t(index)] : QImage();
}

QIcon cSysImageList::ItemPicture(const QVariant &vKey)
{
    const QImage image = ImageOf(vKey);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QImage cSysImageList::ItemCopyOfIcon(const QVariant &vKey) { return ImageOf(vKey).copy(); }

void cSysImageList::DrawImage(const QVariant &vKey, QPainter &painter, int xPixels, int yPixels, bool bSelected,
                              bool bCut, bool bDisabled)
{
    const QImage image = ImageOf(vKey);
    if (!image.isNull())
        Draw(painter, image, xPixels, yPixels, bSelected, bCut, bDisabled, QColor());
}

QImage cSysImageList::ImagePictureStrip(const QList<QVariant> &vKeys, const QColor &oBackColor,
                                        bool bForceLoadFromDisk)
{
    if (vKeys.isEmpty())
        return {};
    // One cell per key in the order given, repeats included: 3 keys at 16 pixels make a strip 48
    // wide. A number outside the list leaves its cell in oBackColor.
    QImage strip(int(vKeys.size()) * m_listSize, m_listSize, QImage::Format_ARGB32);
    strip.fill(oBackColor);
    QPainter painter(&strip);
    for (qsizetype i = 0; i < vKeys.size(); ++i) {
        const int index = ItemIndex(vKeys[i], bForceLoadFromDisk);
        if (index >= 0 && index < ImageCount())
            painter.drawImage(int(i) * m_listSize, 0, m_images[std::size_t(index)]);
    }
    return strip;
}

} // namespace tamso
