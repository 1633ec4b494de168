// Small JPEG pictures with EXIF dates, made in the test: Qt writes the
// picture, exiftool writes the tags, so our reader is checked against an
// independent writer.
#pragma once

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace renamers_test {

inline bool HaveExiftool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

// Writes an 8 x 8 JPEG at path and sets the given exiftool tags on it, e.g.
// {"ModifyDate=2008:02:23 16:55:04"} (tag 306), "CreateDate=..." (36868),
// "DateTimeOriginal=..." (36867).  No tags: a JPEG without EXIF.
inline bool MakeJpeg(const QString &path, const QStringList &tags)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    if (!image.save(path, "JPEG"))
        return false;
    if (tags.isEmpty())
        return true;
    QStringList args{QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    for (const QString &tag : tags)
        args << u'-' + tag;
    args << path;
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), args);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace renamers_test
