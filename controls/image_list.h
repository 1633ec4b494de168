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

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QPainter;

namespace tamso {

inline constexpr int kImageListBadKey = 9;
inline constexpr int kImageListKeyInUse = 457;

class cImageList {
public:
    enum ImageType { Bitmap = 0, Icon = 1, Cursor = 2 };

    int IconSizeX() const { return m_cx; }
    int IconSizeY() const { return m_cy; }
    // Take effect at the next Create.
    void setIconSizeX(int pixels) { m_cx = pixels; }
    void setIconSizeY(int pixels) { m_cy = pixels; }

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
    bool AddFromFile(const QString &sFileName, ImageType iType, const QString &vKey = {},
                     std::optional<QColor> lBackColor = std::nullopt, const QVariant &vKeyAfter = {});
    // At most one icon size cut at (LeftPixels, TopPixels) from a picture,
    // less at its right and bottom edges, on the back colour.
    bool AddFromPictureBox(const QImage &picture, const QString &vKey, int LeftPixels, int TopPixels,
                           std::optional<QColor> lBackColor = std::nullopt);
    bool RemoveImage(const QVariant &vKey);
    // eSwap 1 exchanges the two images, 0 copies vKeyDst's image over
    // vKeySrc's; the two keys are exchanged either way.
    bool SwapOrCopyImage(const QVariant &vKeySrc, const QVariant &vKeyDst, int eSwap);

    // Draws an image: half blended with the highlight when selected, half
    // blended with the cut colour when cut, greyed when disabled.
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

private:
    bool Fail(int error)
    {
        m_error = error;
        return false;
    }
    QImage Masked(const QImage &image, std::optional<QColor> back) const;
    void MoveBlock(int from, int count, int to);

    int m_cx = 16;
    int m_cy = 16;
    bool m_created = false;
    std::vector<QImage> m_images;
    QStringList m_keys;
    int m_error = 0;
};

class cSysImageList {
public:
    int IconSizeX() const { return m_size; }
    void setIconSizeX(int pixels) { m_size = pixels; }
    int IconSizeY() const { return m_size; }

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

private:
    QImage ImageOf(const QVariant &vKey);

    int m_size = 16;
    bool m_created = false;
    std::vector<QImage> m_images;
    QHash<QString, int> m_byType;
};

} // namespace tamso
