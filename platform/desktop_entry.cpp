/*
 * Writes, reads and removes small text files under the user's data and config folders: desktop
 * entries, MIME packages and the default-application lines of mimeapps.list. Paths are worked out
 * afresh from the environment on each call, so nothing but the files themselves is kept between
 * calls. Writing or removing a desktop entry refreshes the desktop database as part of the call,
 * while the MIME package functions leave that to the caller, who runs RefreshMimeDatabase once the
 * packages are in place. Failed writes and removals come back as return values; the outcome of the
 * refresh tools is not reported.
 */
#include "platform/desktop_entry.h"

#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace tamso {

namespace {

QString ApplicationsFolder() { return UserDataHome() + QStringLiteral("/applications/"); }
QString MimePackagesFolder() { return UserDataHome() + QStringLiteral("/mime/packages/"); }
QString MimeAppsList() { return UserConfigHome() + QStringLiteral("/mimeapps.list"); }

// Values of desktop entries are single lines; a line break in a value would
// start a new key.
QString EntryValue(QString value)
{
    // Backslashes go first. Done after the line breaks, this would double the backslash of a
    // freshly made "\n" as well, and the value would read back as a backslash and an "n".
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // Everything before the last slash: "/a/b/c.xml" gives "/a/b".
    QDir().mkpath(path.section(u'/', 0, -2));
    return WriteWholeFile(path, {bytes});
}

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that ends in a line break yields an empty last element, and an empty file yields one
    // empty string; only a file that cannot be opened yields an empty list.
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
    // Drops the empty piece after the final line break. The save below adds that break again, so
    // without this each edit would leave one more blank line at the end.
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
    // The group runs up to the next line that starts with "[" or to the end of the file. A new key
    // is inserted at end, so it still falls inside this group.
    qsizetype end = groupAt + 1;
    while (end < lines.size() && !lines[end].startsWith(u'['))
        ++end;
    qsizetype found = -1;
    for (qsizetype i = groupAt + 1; i < end; ++i)
        if (lines[i].section(u'=', 0, 0).trimmed() == mimeType)
            found = i;
    // A type's defaults are a list in order of preference: ours goes first
    // and leaves again alone, so that the programs the user had chosen stay
    // (and are the defaults again once ours is gone).
    QStringList others;
    if (found >= 0) {
        for (const QString &entry : lines[found].section(u'=', 1).split(u';', Qt::SkipEmptyParts))
            if (entry.trimmed() != desktopFile)
                others << entry.trimmed();
    }
    if (set) {
        // With "a.desktop;b.desktop;" on the line and ours being "c.desktop", the list becomes
        // "c.desktop;a.desktop;b.desktop;". As others never holds ours, setting it again gives the
        // same list rather than a duplicate.
        const QString line = mimeType + u'=' + (QStringList{desktopFile} + others).join(u';') + u';';
        if (found >= 0)
            lines[found] = line;
        else
            lines.insert(end, line);
    } else if (found >= 0) {
        if (!lines[found].section(u'=', 1).split(u';', Qt::SkipEmptyParts).contains(desktopFile))
            return true; // not ours: leave it as it is
        // Ours was the only entry, so the whole key goes instead of staying behind with an empty
        // list.
        if (others.isEmpty())
            lines.removeAt(found);
        else
            lines[found] = mimeType + u'=' + others.join(u';') + u';';
    } else {
        return true;
    }
    return WriteFile(MimeAppsList(), (lines.join(u'\n') + u'\n').toUtf8());
}

// The desktop database caches which entries handle which MIME types; an
// entry written or removed without a refresh leaves the cache naming a
// handler that no longer is one.
void RefreshDesktopDatabase(const QString &folder)
{
    // The refresh is optional: without the tool the entry is still written or removed, and the
    // caller sees no error.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    QProcess refresh;
    refresh.setProgram(tool);
    refresh.setArguments({folder});
    refresh.setStandardOutputFile(QProcess::nullDevice());
    refresh.setStandardErrorFile(QProcess::nullDevice());
    refresh.start();
    // Waits five seconds at most, so a hanging tool cannot block the caller for good; QProcess
    // kills a process that is still running when it is destroyed.
    refresh.waitForFinished(5000);
}

} // namespace

QString UserDataHome()
{
    // A relative value is ignored like an unset one. cleanPath also drops a trailing slash, as
    // callers append parts that begin with "/".
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString UserConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// Works in two passes because the value is unescaped twice when read, first as a string and then
// as a quoted argument. The argument a$b becomes "a\$b" after the first pass and "a\\$b" after the
// second; a single backslash in the argument ends up as four.
QString DesktopExecArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    // The quotes are added even when nothing needs them, so an empty argument still counts as one.
    quoted.append(u'"');
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case u'"':
        case u'`':
        case u'$':
        case u'\\':
            quoted.append(u'\\');
            quoted.append(c);
            break;
        case u'%':
            quoted.append(QStringLiteral("%%"));
            break;
        default:
            quoted.append(c);
        }
    }
    quoted.append(u'"');

    // The Exec value is a string value as well: its own escapes come last.
    QString value;
    value.reserve(quoted.size() + 4);
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case u'\\':
            value.append(QStringLiteral("\\\\"));
            break;
        case u'\n':
            value.append(QStringLiteral("\\n"));
            break;
        case u'\t':
            value.append(QStringLiteral("\\t"));
            break;
        case u'\r':
            value.append(QStringLiteral("\\r"));
            break;
        default:
            value.append(c);
        }
    }
    return value;
}

DesktopEntryWrite WriteDesktopEntry(const QString &fileName, const QString &text, const QString &dataHome)
{
    const QString folder = dataHome + QStringLiteral("/applications");
    const QString path = folder + u'/' + fileName;
    const QByteArray bytes = text.toUtf8();
    {
        QFile existing(path);
        // A match skips the refresh as well as the write. A file that cannot be opened counts as
        // different, and the enclosing scope closes it before it is replaced.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return DesktopEntryWrite::Unchanged;
    }
    if (!QDir().mkpath(folder))
        return DesktopEntryWrite::Failed;
    if (!WriteWholeFile(path, {bytes}))
        return DesktopEntryWrite::Failed;

    // Comes after the write because the tool reads the folder and has to find the new text there.
    RefreshDesktopDatabase(folder);
    return DesktopEntryWrite::Written;
}

bool WriteDesktopEntryKeys(const QString &fileName, const DesktopKeys &keys)
{
    QString text = QStringLiteral("[Desktop Entry]\n");
    // Exec arrives already escaped; passing it through EntryValue would double its backslashes
    // once more. Keys are written as given, so they must not contain "=" or line breaks.
    for (const auto &[key, value] : keys)
        text += key + u'=' + (key == QLatin1String("Exec") ? value : EntryValue(value)) + u'\n';
    return WriteDesktopEntry(fileName, text) != DesktopEntryWrite::Failed;
}

QString ReadDesktopEntryValue(const QString &fileName, const QString &key)
{
    bool inGroup = false;
    for (const QString &line : ReadLines(ApplicationsFolder() + fileName)) {
        // Any other header ends the group, so a key of the same name in a later group, such as an
        // action's Name, is not taken for the entry's own.
        if (line.startsWith(u'[')) {
            inGroup = line.trimmed() == QLatin1String("[Desktop Entry]");
            continue;
        }
        // The first match wins. Only the first "=" separates key and value, so "Exec=a --x=1"
        // gives "a --x=1"; escapes are left in place.
        if (inGroup && line.section(u'=', 0, 0).trimmed() == key)
            return line.section(u'=', 1);
    }
    return QString();
}

bool RemoveDesktopEntry(const QString &fileName)
{
    if (QFile::remove(ApplicationsFolder() + fileName)) {
        RefreshDesktopDatabase(UserDataHome() + QStringLiteral("/applications"));
        return true;
    }
    // remove also fails when there is no such file. That counts as success, since the entry is
    // gone either way, and needs no refresh.
    return !QFile::exists(ApplicationsFolder() + fileName);
}

QStringList OurDesktopEntries()
{
    // Bare file names sorted by name, in the form RemoveDesktopEntry and ReadDesktopEntryValue
    // take; an absent folder gives an empty list.
    return QDir(ApplicationsFolder()).entryList({QStringLiteral("tamso-*.desktop")}, QDir::Files, QDir::Name);
}

bool WriteMimePackage(const QString &name, const QString &mimeType, const QString &comment, const QString &glob,
                      const QString &iconName)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    // Each value is filled into a string of its own, so a "%1" inside one value is never replaced
    // by the next. The escaping covers double quotes too, which keeps attribute values closed.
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
    return EditDefault(mimeType, desktopFile, false);
}

QString DefaultApplication(const QString &mimeType)
{
    bool inGroup = false;
    for (const QString &line : ReadLines(MimeAppsList())) {
        if (line.startsWith(u'[')) {
            inGroup = line.trimmed() == QLatin1String("[Default Applications]");
            continue;
        }
        // Only the first program of the list is the default: "a.desktop;b.desktop;" gives
        // "a.desktop".
        if (inGroup && line.section(u'=', 0, 0).trimmed() == mimeType)
            return line.section(u'=', 1).section(u';', 0, 0).trimmed();
    }
    return QString();
}

void RefreshMimeDatabase()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // The tool is given the mime folder, the parent of packages, and is run only if packages
    // exists. execute returns when the tool has ended.
    if (!tool.isEmpty() && QDir(MimePackagesFolder()).exists())
        QProcess::execute(tool, {UserDataHome() + QStringLiteral("/mime")});
}

} // namespace tamso
