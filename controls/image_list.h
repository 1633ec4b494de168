// Image lists of the control library: cImageList keeps images of one size
// with a text key each; cSysImageList gives the desktop's file-type icons
// by file name or extension.
//
// A key (vKey) is a number, the 1-based position of an image, or a key
// text.  A key no image has, or a position out of range, fails with error
// 9; giving an image a key another image already has fails with error 457
// and changes no key.  LastError() tells the error of the last call (0
// when it went well).
#pragma once

#include "controls/bar_helpers.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QPainter;

namespace tamso {

inline constexpr int kImageListBadKey = 9;
inline constexpr int kImageListKeyInUse = 457;

// Bits per pixel of the desktop (24 or 32 on a full-colour screen); 32
// when there is no screen to ask.
int SystemColourDepth();

// A picture as the icon or the plain picture a control shows; null for a
// null picture.
QIcon IconToPicture(const QImage &hIcon);
QPixmap BitmapToPicture(const QImage &hBmp);

// An OLE colour (system colours from palette) as a red, green, blue value
// with red in the low byte; -1 when it cannot be translated.
int32_t TranslateColor(OleColor colour, const QPalette &palette);

class cImageList {
public:
    enum ImageType { Bitmap = 0, Icon = 1, Cursor = 2 };

    int IconSizeX() const { return m_cx; }
    int IconSizeY() const { return m_cy; }
    // Take effect at the next Create.
    void setIconSizeX(int pixels) { m_cx = pixels; }
    void setIconSizeY(int pixels) { m_cy = pixels; }
    // Bits per pixel the images are kept in: 4 and 8 keep at most 16 (the
    // standard colours) or 256 colours, 16 keeps 5 bits a channel, 24 and
    // 32 full colour; below 32 a pixel is either transparent or opaque, at
    // 32 it keeps its own alpha.  0 is the desktop's depth.  Takes effect
    // at the next Create.
    int ColourDepth() const { return m_depth; }
    void setColourDepth(int bits) { m_depth = bits; }
    static int SystemColourDepth() { return tamso::SystemColourDepth(); }

    // An empty list of the icon size; false for a size that is no size.
    bool Create();
    void Destroy();
    bool Clear() { return Create(); }
    bool IsCreated() const { return m_created; }
    int ImageCount() const { return int(m_images.size()); }
    int LastError() const { return m_error; }

    // 0-based position of the image the key names; -1 (error 9) for none.
    int ItemIndex(const QVariant &vKey);
    // The key at a 1-based position.
    QString ItemKey(int index);
    bool SetItemKey(int index, const QString &key);
    bool KeyExists(const QString &sKey) const;

    // Adds an image: a bitmap is masked by lBackColor (none: the colour of
    // its top-left pixel) and, when wider than the icon size, is a strip
    // cut into as many images as fit across it (at least one); an icon is
    // added as it is, at the icon size.  vKey goes on the (first) new
    // image.  With vKeyAfter the new images move to that image's position
    // and it moves up.  False without a list or a picture.
    bool AddFromHandle(const QImage &hImage, ImageType iType, const QString &vKey = {},
                       std::optional<QColor> lBackColor = std::nullopt, const QVariant &vKeyAfter = {});
    // A picture file, or a picture built into the program (a resource path
    // such as ":/toolbar/standard/00_new.png"), added as AddFromHandle adds
    // it; icons and cursors are read at the icon size, bitmaps at their own.
    // bMapSysColors gives the three greys of a classic bitmap the desktop's
    // colours: 128 the button shadow, 192 the button face, 223 the light
    // edge.  False without a list or when the picture cannot be read.
    bool AddFromFile(const QString &sFileName, ImageType iType, const QString &vKey = {}, bool bMapSysColors = false,
                     std::optional<QColor> lBackColor = std::nullopt, const QVariant &vKeyAfter = {});
    bool AddFromResourceID(const QString &resourcePath, ImageType iType, const QString &vKey = {},
                           bool bMapSysColors = false, std::optional<QColor> lBackColor = std::nullopt,
                           const QVariant &vKeyAfter = {});
    // At most one icon size cut at (LeftPixels, TopPixels) from a picture,
    // less at its right and bottom edges, on the back colour (none: the
    // picture's top-left pixel; an invalid colour: light grey), which is
    // then the image's transparent colour.
    bool AddFromPictureBox(const QImage &picture, const QString &vKey, int LeftPixels, int TopPixels,
                           std::optional<QColor> lBackColor = std::nullopt);
    bool RemoveImage(const QVariant &vKey);
    // eSwap 1 exchanges the two images, 0 copies vKeyDst's image over
    // vKeySrc's; the two keys are exchanged either way.
    bool SwapOrCopyImage(const QVariant &vKeySrc, const QVariant &vKeyDst, int eSwap);

    // Draws an image: half blended with the highlight when selected, half
    // blended with the cut colour (an invalid one: the window colour) when
    // cut, greyed when disabled.
    void DrawImage(const QVariant &vKey, QPainter &painter, int xPixels, int yPixels, bool bSelected = false,
                   bool bCut = false, bool bDisabled = false, const QColor &oCutDitherColour = QColor());
    QIcon ItemPicture(const QVariant &vKey);
    QImage ItemCopyOfIcon(const QVariant &vKey);
    // One picture of ImageCount icons across on the back colour, with the
    // images from the start key to the end key (inclusive; the first and
    // the last when not given) in their places; null when the start lies
    // after the end.
    QImage ImagePictureStrip(const QVariant &vStartKey = {}, const QVariant &vEndKey = {},
                             const QColor &oBackColor = Qt::white);

    const QImage &Image(int index) const { return m_images[std::size_t(index)]; }

    static QIcon IconToPicture(const QImage &hIcon) { return tamso::IconToPicture(hIcon); }
    static QPixmap BitmapToPicture(const QImage &hBmp) { return tamso::BitmapToPicture(hBmp); }
    static int32_t TranslateColor(OleColor colour, const QPalette &palette)
    {
        return tamso::TranslateColor(colour, palette);
    }

private:
    bool Fail(int error)
    {
        m_error = error;
        return false;
    }
    QImage Masked(const QImage &image, std::optional<QColor> back) const;
    QImage AtDepth(QImage image) const;
    bool AddPicture(const QString &path, ImageType iType, const QString &vKey, bool bMapSysColors,
                    std::optional<QColor> lBackColor, const QVariant &vKeyAfter);
    void MoveBlock(int from, int count, int to);

    int m_cx = 16;
    int m_cy = 16;
    int m_depth = 0;
    int m_keptDepth = 32; // the depth of the list made by Create
    bool m_created = false;
    std::vector<QImage> m_images;
    QStringList m_keys;
    int m_error = 0;
};

class cSysImageList {
public:
    // Settings that take effect at the next Create: an IconSizeX below 32
    // gives the desktop's small icons, from 32 its large ones, whatever
    // IconSizeY says.
    int IconSizeX() const { return m_sizeX; }
    void setIconSizeX(int pixels) { m_sizeX = pixels; }
    int IconSizeY() const { return m_sizeY; }
    void setIconSizeY(int pixels) { m_sizeY = pixels; }
    // The size of the icons of the list made by Create.
    int ListIconSize() const { return m_listSize; }

    bool Create();
    void Destroy();
    bool Clear() { return Create(); }

    // A number is returned as it is; a file name or extension gives the
    // position of its type's icon (with bForceLoadFromDisk the file itself
    // is asked for its icon); 0 for an empty name.
    int ItemIndex(const QVariant &vKey, bool bForceLoadFromDisk = false);
    QIcon ItemPicture(const QVariant &vKey);
    QImage ItemCopyOfIcon(const QVariant &vKey);
    void DrawImage(const QVariant &vKey, QPainter &painter, int xPixels, int yPixels, bool bSelected = false,
                   bool bCut = false, bool bDisabled = false);
    // One picture of the keys' icons side by side; null without keys.
    QImage ImagePictureStrip(const QList<QVariant> &vKeys, const QColor &oBackColor = Qt::white,
                             bool bForceLoadFromDisk = false);
    int ImageCount() const { return int(m_images.size()); }

    static int SystemColourDepth() { return tamso::SystemColourDepth(); }
    static QIcon IconToPicture(const QImage &hIcon) { return tamso::IconToPicture(hIcon); }
    static QPixmap BitmapToPicture(const QImage &hBmp) { return tamso::BitmapToPicture(hBmp); }
    static int32_t TranslateColor(OleColor colour, const QPalette &palette)
    {
        return tamso::TranslateColor(colour, palette);
    }

private:
    QImage ImageOf(const QVariant &vKey);

    int ListSize() const;

    int m_sizeX = 16;
    int m_sizeY = 16;
    int m_listSize = 16;
    bool m_created = false;
    std::vector<QImage> m_images;
    QHash<QString, int> m_byType;
};

} // namespace tamso
