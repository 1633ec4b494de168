/*
 * Keeps a user's desktop entries, MIME packages and default programs as text files below the two
 * XDG folders. Writers build the whole text in memory and hand it to WriteFile; readers parse the
 * file afresh through ReadLines, so nothing is cached between calls. mimeapps.list also holds
 * lines of the user's own, so EditDefault reads it, changes one entry and writes it back. The
 * writers do not refresh the system's caches: RefreshDesktopDatabases is a separate call, to be
 * made after the changes.
 */
#include "platform/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace tamso {

namespace {

// Callers append names directly, so the trailing "/" must be there. A relative value counts as
// unset: XDG_DATA_HOME=data gives the folder under home, while /data gives "/data/".
QString EnvFolder(const char *variable, const QString &fallback)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + fallback;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base;
}

QString ApplicationsFolder() { return UserDataFolder() + QStringLiteral("applications/"); }
QString MimePackagesFolder() { return UserDataFolder() + QStringLiteral("mime/packages/"); }
QString MimeAppsList() { return UserConfigFolder() + QStringLiteral("mimeapps.list"); }

// Values of desktop entries are single lines; a line break in a value would
// start a new key.
QString EntryValue(QString value)
{
    // Backslashes go first: done later, this step would double the backslash that a replaced line
    // break has just brought in.
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile puts its temporary file beside the target, so the folder must exist before open.
    // For "/a/b/c.xml" the section is "/a/b". Until commit succeeds, an older file keeps its
    // content.
    QDir().mkpath(path.section(u'/', 0, -2));
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

QString XmlEscape(QString text)
{
    return text.toHtmlEscaped();
}

// Edits the [Default Applications] group of mimeapps.list, keeping every
// other line of the user's file as it was.
bool EditDefault(const QString &mimeType, const QString &desktopFile, bool set)
{
    QStringList lines = ReadLines(MimeAppsList());
    // Text ending in a line break splits into one empty item too many; left in, it would add a
    // blank line with each write.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString group = QStringLiteral("[Default Applications]");
    qsizetype groupAt = lines.indexOf(group);
    if (groupAt < 0) {
        if (!set)
            return true;
        lines << group;
        groupAt = lines.size() - 1;
    }
    // end is the index of the next group, or the size of the list. If the group stands at 0, one
    // entry at 1 and "[Other]" at 2, end is 2, and a line inserted there still belongs to this
    // group.
    qsizetype end = groupAt + 1;
    while (end < lines.size() && !lines[end].startsWith(u'['))
        ++end;
    qsizetype found = -1;
    for (qsizetype i = groupAt + 1; i < end; ++i)
        if (lines[i].section(u'=', 0, 0).trimmed() == mimeType)
            found = i;
    if (set) {
        const QString line = mimeType + u'=' + desktopFile + u';';
        if (found >= 0)
            lines[found] = line;
        else
            lines.insert(end, line);
    } else if (found >= 0) {
        if (!lines[found].section(u'=', 1).split(u';', Qt::SkipEmptyParts).contains(desktopFile))
            return true; // the user chose another program: leave it
        lines.removeAt(found);
    } else {
        return true;
    }
    return WriteFile(MimeAppsList(), (lines.join(u'\n') + u'\n').toUtf8());
}

} // namespace

QString UserDataFolder() { return EnvFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")); }
QString UserConfigFolder() { return EnvFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString DesktopExecArgument(const QString &argument)
{
    // An empty argument is quoted too, or it would vanish from the line. The argument a b$ first
    // becomes "a b\$", and EntryValue then doubles the backslash: "a b\\$".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(u'%', QStringLiteral("%%"));
    bool needsQuotes = escaped.isEmpty();
    for (QChar c : escaped)
        if (reserved.contains(c))
            needsQuotes = true;
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (QChar c : escaped) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Inside a value every backslash is itself escaped once more.
    return EntryValue(u'"' + quoted + u'"');
}

bool WriteDesktopEntry(const QString &fileName, const DesktopKeys &keys)
{
    QString text = QStringLiteral("[Desktop Entry]\n");
    // Exec must arrive with its arguments already passed through DesktopExecArgument; escaping it
    // again here would double its backslashes. Other values are expected plain.
    for (const auto &[key, value] : keys)
        text += key + u'=' + (key == QLatin1String("Exec") ? value : EntryValue(value)) + u'\n';
    return WriteFile(ApplicationsFolder() + fileName, text.toUtf8());
}

// The first match wins, and its value comes back raw, with escapes still in it. A missing file
// looks the same as a missing key.
QString ReadDesktopEntryValue(const QString &fileName, const QString &key)
{
    bool inGroup = false;
    for (const QString &line : ReadLines(ApplicationsFolder() + fileName)) {
        if (line.startsWith(u'[')) {
            inGroup = line.trimmed() == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inGroup && line.section(u'=', 0, 0).trimmed() == key)
            return line.section(u'=', 1);
    }
    return QString();
}

bool RemoveDesktopEntry(const QString &fileName)
{
    // An entry that is already gone counts as removed, so a repeated call succeeds.
    return QFile::remove(ApplicationsFolder() + fileName) || !QFile::exists(ApplicationsFolder() + fileName);
}

QStringList OurDesktopEntries()
{
    return QDir(ApplicationsFolder()).entryList({QStringLiteral("tamso-*.desktop")}, QDir::Files, QDir::Name);
}

bool WriteMimePackage(const QString &name, const QString &mimeType, const QString &comment, const QString &glob,
                      const QString &iconName)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    // Each value fills a small template of its own, so a "%1" inside a comment is not taken for a
    // placeholder by a later arg.
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(XmlEscape(mimeType));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscape(comment));
    if (!iconName.isEmpty())
        xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(XmlEscape(iconName));
    xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(XmlEscape(glob));
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return WriteFile(MimePackagesFolder() + name + QStringLiteral(".xml"), xml.toUtf8());
}

bool RemoveMimePackage(const QString &name)
{
    const QString path = MimePackagesFolder() + name + QStringLiteral(".xml");
    return QFile::remove(path) || !QFile::exists(path);
}

bool SetDefaultApplication(const QString &mimeType, const QString &desktopFile)
{
    return EditDefault(mimeType, desktopFile, true);
}

bool RemoveDefaultApplication(const QString &mimeType, const QString &desktopFile)
{
    // Also true when the type has no entry or its line does not name desktopFile; the file is then
    // left unwritten.
    return EditDefault(mimeType, desktopFile, false);
}

// Reads only the user's own mimeapps.list, so a system-wide default is not seen. Of
// "text/x=a.desktop;b.desktop;" it returns a.desktop, the first in the list.
QString DefaultApplication(const QString &mimeType)
{
    bool inGroup = false;
    for (const QString &line : ReadLines(MimeAppsList())) {
        if (line.startsWith(u'[')) {
            inGroup = line.trimmed() == QLatin1String("[Default Applications]");
            continue;
        }
        if (inGroup && line.section(u'=', 0, 0).trimmed() == mimeType)
            return line.section(u'=', 1).section(u';', 0, 0).trimmed();
    }
    return QString();
}

void RefreshDesktopDatabases()
{
    // execute blocks until the tool ends, and its result is ignored, so callers do not learn of a
    // failed rebuild. The MIME tool is given the mime folder, one level above the packages.
    const QString mimeTool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mimeTool.isEmpty() && QDir(UserDataFolder() + QStringLiteral("mime/packages")).exists())
        QProcess::execute(mimeTool, {UserDataFolder() + QStringLiteral("mime")});
    const QString desktopTool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktopTool.isEmpty() && QDir(ApplicationsFolder()).exists())
        QProcess::execute(desktopTool, {ApplicationsFolder()});
}

} // namespace tamso
