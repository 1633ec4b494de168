// cRegion: the outline of a shaped window.  It is made from region data
// (controls/region_data.h) out of the program's resources, a byte array or
// a file, or from a picture and a mask colour, and applied to a window as
// its mask; from then on the window keeps the shape.
//
// A loader given data that is not region data (too short, a wrong header, a
// count the bytes cannot hold) keeps the region there was.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>

#include <functional>

class QWidget;

namespace tamso {

class cRegion {
public:
    // Each gives true when it made a new region.
    bool RegionFromResource(int ResID, const QString &ResType);
    bool RegionFromArray(const QByteArray &bytes);
    // A missing or unreadable file keeps the region and gives false, with
    // the reason in error when given.
    bool RegionFromFile(const QString &FileName, QString *error = nullptr);
    // Nothing without a picture.  Progress hears the share of rows done.
    bool RegionFromPicture(const QImage &picture, const QColor &MaskColor);
    std::function<void(int percent)> Progress;

    // The region data; empty when there is no region.
    QByteArray RegionToArray() const;
    // Replaces the file with the region data; false when there is no region
    // or the file cannot be written.
    bool RegionToFile(const QString &FileName, QString *error = nullptr) const;
    cRegion Clone() const;

    // Sets the region as the window's mask; the object is empty afterwards.
    void Apply(QWidget *hWnd);

    bool HasRegion() const { return m_has; }
    const QRegion &hRgn() const { return m_region; }
    void setHRgn(const QRegion &region);

private:
    QRegion m_region;
    bool m_has = false;
};

} // namespace tamso
