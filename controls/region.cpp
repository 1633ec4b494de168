#include "controls/region.h"

#include "controls/region_data.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QWidget>

namespace tamso {

bool cRegion::RegionFromResource(int ResID, const QString &ResType)
{
    return RegionFromArray(RegionResourceBytes(ResID, ResType));
}

bool cRegion::RegionFromArray(const QByteArray &bytes)
{
    if (bytes.size() <= 1)
        return false;
    const std::optional<QRegion> region = RegionFromRgnData(bytes);
    if (!region)
        return false;
    setHRgn(*region);
    return true;
}

bool cRegion::RegionFromFile(const QString &FileName, QString *error)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return RegionFromArray(file.readAll());
}

bool cRegion::RegionFromPicture(const QImage &picture, const QColor &MaskColor)
{
    if (picture.isNull())
        return false;
    setHRgn(RegionFromMaskedImage(picture, MaskColor.rgb(), Progress));
    return true;
}

QByteArray cRegion::RegionToArray() const
{
    return m_has ? RgnDataFromRegion(m_region) : QByteArray();
}

bool cRegion::RegionToFile(const QString &FileName, QString *error) const
{
    const QByteArray data = RegionToArray();
    if (data.isEmpty())
        return false;
    return WriteWholeFile(FileName, {data}, error);
}

cRegion cRegion::Clone() const
{
    cRegion copy;
    copy.RegionFromArray(RegionToArray());
    return copy;
}

void cRegion::Apply(QWidget *hWnd)
{
    if (!hWnd || !m_has)
        return;
    hWnd->setMask(m_region);
    hWnd->update();
    m_region = QRegion();
    m_has = false;
}

void cRegion::setHRgn(const QRegion &region)
{
    m_region = region;
    m_has = true;
}

} // namespace tamso
