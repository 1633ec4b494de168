/*
 * Gives the archive tests their surroundings: it runs outside programs, lays out file trees, lists
 * them back and turns calendar times into OLE dates. MakeTree and FilesBelow both use paths
 * relative to a root with "/" between folders, so the names given to one can be compared with the
 * names returned by the other.
 */
#include "archive_test_support.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

#include <cstdlib>
#include <ctime>

namespace tamso::testing {

bool HaveTool(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

bool RunTool(const QString &folder, const QString &tool, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    // A program that cannot be started also makes this wait return false, just like one still
    // running after 60 seconds.
    if (!p.waitForFinished(60000))
        return false;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), p.readAll().constData());
        return false;
    }
    return true;
}

void MakeTree(const QString &root, const std::vector<std::pair<QString, QByteArray>> &files)
{
    for (const auto &[path, content] : files) {
        const QString full = root + u'/' + path;
        // A trailing "/" asks for an empty folder; the content of such a pair is ignored.
        if (path.endsWith(u'/')) {
            QDir().mkpath(full);
            continue;
        }
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
}

void UseUtc()
{
    setenv("TZ", "UTC", 1);
    tzset();
}

double Ole(int year, int month, int day, int hour, int minute, int second)
{
    // Day 0 is 30 December 1899, and the time is a fraction of a day: 1 January 1900 at noon gives
    // 2 + 0.5 = 2.5.
    return QDate(1899, 12, 30).daysTo(QDate(year, month, day)) + QTime(hour, minute, second).msecsSinceStartOfDay() / 86400000.0;
}

QStringList FilesBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so sorting is what makes comparison with a fixed list
    // possible.
    out.sort();
    return out;
}

} // namespace tamso::testing
