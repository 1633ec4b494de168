/*
 * Renames photographs by date: it gathers the paths, turns a date into a new base name for each
 * and leaves the rename itself to renamers::RenameToFreeName. RunPhotoRename drives the run:
 * FindFiles fills the list, then each path goes to RenameByExifDate if it is a JPEG, and to
 * RenameByFileDate if that gave nothing and forceRename is set. An empty optional means "no usable
 * date", which is kept apart from a rename that was tried and failed. The counts and failure lines
 * gather in a RunResult, which MessageFor turns into the closing text.
 */
#include "rename/glimvane/photo_rename.h"

#include "common/path_helpers.h"
#include "platform/dir_listing.h"
#include "rename/batch_rename.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace glimvane {

namespace {

using renamers::FolderOf;
using renamers::NameOf;

QString ExtensionOf(const QString &path)
{
    return tamso::GetExtension(path, tamso::PathStyle::Posix);
}

QString Two(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Only a star at the start works as a wildcard; what follows it is compared as an ending, case
// ignored. "*.jpg" takes "IMG.JPG" but not "a.jpeg". "*.*" is handled first because as an ending
// it would ask for a literal ".*", and names without a dot must match too.
bool MatchesPattern(const QString &name, const QString &pattern)
{
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    if (pattern.startsWith(u'*'))
        return name.endsWith(QStringView(pattern).mid(1), Qt::CaseInsensitive);
    return name.compare(pattern, Qt::CaseInsensitive) == 0;
}

} // namespace

// Scans from left to right and takes a token wherever one starts. Case matters: MM is the month,
// mm the minute. 2008-02-23 16:55:04 with "YYMMDD-hhmmss" gives "080223-165504".
QString FormatTemplateDate(const QString &templateText, const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    QString out;
    out.reserve(templateText.size() + 4);
    const QStringView t(templateText);
    for (qsizetype i = 0; i < t.size();) {
        const QStringView rest = t.mid(i);
        // YYYY has to be tested before YY; otherwise 2008 would come out as "0808", the short year
        // twice.
        if (rest.startsWith(u"YYYY")) {
            out += QString::number(date.year()).rightJustified(4, u'0');
            i += 4;
        } else if (rest.startsWith(u"YY")) {
            out += Two(date.year() % 100);
            i += 2;
        } else if (rest.startsWith(u"MM")) {
            out += Two(date.month());
            i += 2;
        } else if (rest.startsWith(u"DD")) {
            out += Two(date.day());
            i += 2;
        } else if (rest.startsWith(u"hh")) {
            out += Two(time.hour());
            i += 2;
        } else if (rest.startsWith(u"mm")) {
            out += Two(time.minute());
            i += 2;
        } else if (rest.startsWith(u"ss")) {
            out += Two(time.second());
            i += 2;
        } else {
            out += t[i];
            ++i;
        }
    }
    return out;
}

std::optional<QDateTime> ParseExifDate(const QString &text)
{
    // Date and time stand on either side of the first blank; the date's ":"
    // separate year, month and day just as the time's separate its parts.
    const QStringList parts = text.split(u' ');
    if (parts.size() < 2)
        return std::nullopt;
    const QStringList d = parts[0].split(u':');
    const QStringList t = parts[1].split(u':');
    // The seconds may be missing: "16:55" splits into two parts, and v[5] keeps its initial 0.
    if (d.size() != 3 || t.size() < 2 || t.size() > 3)
        return std::nullopt;
    int v[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = d[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        bool ok = false;
        v[3 + i] = t[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QDate date(v[0], v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    // toInt takes "0000" and "00" as numbers, so dates that do not exist are caught only here, by
    // the validity of QDate and QTime.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QString p = path;
    // The length test keeps "/" itself from becoming an empty path.
    if (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const QFileInfo info(p);
    // exists() follows a symlink and is false when its target is gone; isSymLink() makes such a
    // dangling link count as an existing name.
    return info.exists() || info.isSymLink();
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The recursion hands the same found and unreachable lists down, so results are only ever appended
// and a caller's earlier entries stay.
void FindFiles(const QString &folder, const QString &pattern, bool includeSubFolders, QStringList &found,
               const std::function<void()> &pump, QList<UnreachableEntry> *unreachable)
{
    QString base = folder;
    if (!base.endsWith(u'/'))
        base.append(u'/');
    // Our own listing (sorted by name) also tells of names whose bytes are
    // not UTF-8, which no QString path reaches.
    QList<tamso::DirEntry> entries;
    tamso::ListDirectory(base, &entries);

    QStringList subfolders;
    for (const tamso::DirEntry &entry : std::as_const(entries)) {
        const QString &name = entry.name;
        if (!entry.nativeName.isEmpty()) {
            if (!unreachable)
                continue;
            // A folder matters here only if the recursion would have entered it, and a file only
            // if it passes the same hidden and pattern rules as a reachable one.
            if (entry.kind == tamso::DirEntry::Kind::Folder && includeSubFolders)
                unreachable->append({base + name, true});
            else if (entry.kind == tamso::DirEntry::Kind::File && !entry.hidden && MatchesPattern(name, pattern))
                unreachable->append({base + name, false});
            continue;
        }
        const QFileInfo info(base + name);
        // lstat-like view: a symlink is neither entered nor renamed.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            subfolders.append(name);
            continue;
        }
        // Called before the pattern test, so pump also gets its turns in a folder where nothing
        // matches.
        if (pump)
            pump();
        if (!info.isFile() || name.startsWith(u'.') || !MatchesPattern(name, pattern))
            continue;
        found.append(base + name);
    }
    // Subfolders wait until the loop is over, which puts the files of a folder ahead of those
    // below it.
    if (includeSubFolders) {
        for (const QString &sub : subfolders)
            FindFiles(base + sub + u'/', pattern, true, found, pump, unreachable);
    }
}

std::optional<renamers::ItemResult> RenameByExifDate(const QString &path, const QString &templateText,
                                                  const ExifDateReader &reader)
{
    ExifDateTags tags;
    // An empty std::function throws when called, so a missing reader is tested first and counts as
    // a picture without a date.
    if (!reader || !reader(path, tags))
        return std::nullopt;
    // The next tag is looked at only when the one before is empty. A filled tag that ParseExifDate
    // rejects ends the search with nullopt.
    QString d = tags.dateTime;
    if (d.isEmpty())
        d = tags.digitized;
    if (d.isEmpty())
        d = tags.original;
    if (d.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> when = ParseExifDate(d);
    if (!when)
        return std::nullopt;
    // The extension is always written as ".jpg", so "IMG_1.JPG" may become "080223-165504.jpg".
    return renamers::RenameToFreeName(path, FolderOf(path), FormatTemplateDate(templateText, *when),
                                   QStringLiteral(".jpg"));
}

renamers::ItemResult RenameByFileDate(const QString &path, const QString &templateText)
{
    const QFileInfo info(path);
    // Only the name is passed on, so a dot in a folder's name cannot be taken for the start of an
    // extension.
    const QString ext = ExtensionOf(NameOf(path));
    // A name without extension ends at the date: Linux would keep a dot.
    return renamers::RenameToFreeName(path, FolderOf(path),
                                   FormatTemplateDate(templateText, info.lastModified().toLocalTime()),
                                   ext.isEmpty() ? QString() : u'.' + ext);
}

RunResult RunPhotoRename(const QString &folder, const RunOptions &options, const ExifDateReader &reader,
                         const std::function<void()> &pump)
{
    RunResult result;
    // An index outside the table is pulled to its nearest end: -1 gives item 0, and 12 gives item
    // 9 of the ten templates.
    const int index = std::clamp(options.templateIndex, 0, static_cast<int>(kDateTemplates.size()) - 1);
    const QString templateText = QString::fromLatin1(kDateTemplates[static_cast<std::size_t>(index)]);
    const QString pattern = options.type == FileType::AllFiles ? QStringLiteral("*.*") : QStringLiteral("*.jpg");

    QStringList found;
    QList<UnreachableEntry> unreachable;
    FindFiles(folder, pattern, options.includeSubFolder, found, pump, &unreachable);
    result.found = static_cast<int>(found.size());

    // What cannot be reached by name is said, not passed over: a photo the
    // run would have renamed, a folder it would have searched.
    for (const UnreachableEntry &entry : std::as_const(unreachable)) {
        if (entry.folder) {
            result.failures.append(renamers::ShownName(NameOf(entry.path))
                                   + QStringLiteral(": the folder name is not valid UTF-8; its files were not looked at."));
            continue;
        }
        // The same choice as in the rename loop below: a file that is not a JPEG would only be
        // renamed by force, so without forceRename its unreachable name is no failure.
        const bool jpeg = options.type == FileType::Jpeg || ExtensionOf(NameOf(entry.path)).toLower() == u"jpg";
        if (!jpeg && !options.forceRename)
            continue;
        ++result.found;
        result.failures.append(renamers::ShownName(NameOf(entry.path))
                               + QStringLiteral(": the name is not valid UTF-8; the file was left as it is."));
    }

    for (const QString &path : std::as_const(found)) {
        std::optional<renamers::ItemResult> item;
        const bool jpeg = options.type == FileType::Jpeg || ExtensionOf(NameOf(path)).toLower() == u"jpg";
        if (jpeg)
            item = RenameByExifDate(path, templateText, reader);
        // An item that holds a failed EXIF rename is not empty, so that file is not tried a second
        // time under its file date.
        if (!item && options.forceRename)
            item = RenameByFileDate(path, templateText);
        if (!item) {
            ++result.skipped;
            continue;
        }
        // Each path in found ends in exactly one place: renamed, unchanged, skipped or a line in
        // failures.
        switch (item->outcome) {
        case renamers::ItemOutcome::Done:
            ++result.renamed;
            break;
        case renamers::ItemOutcome::Unchanged:
            ++result.unchanged;
            break;
        default:
            result.failures.append(renamers::ShownName(NameOf(path)) + QStringLiteral(": ") + item->message);
            break;
        }
    }
    return result;
}

RunMessage MessageFor(const RunResult &result)
{
    if (result.found == 0)
        return {QStringLiteral("There are no files to rename."), true};
    RunMessage message;
    if (result.renamed > 0) {
        message.text = QStringLiteral("The rename process is completed.");
    } else {
        message.text = QStringLiteral("No file was renamed.");
        message.warning = true;
    }
    // A run can be completed and still be a warning: three renamed and one failed give the
    // "completed" text, the failure line and the warning flag. With 12 failures, ten lines and
    // "..." are shown, while the count still says 12.
    if (!result.failures.isEmpty()) {
        message.warning = true;
        message.text += QStringLiteral("\n\n%1 file(s) could not be renamed:").arg(result.failures.size());
        constexpr qsizetype kShown = 10;
        for (qsizetype i = 0; i < result.failures.size() && i < kShown; ++i)
            message.text += u'\n' + result.failures[i];
        if (result.failures.size() > kShown)
            message.text += QStringLiteral("\n...");
    }
    return message;
}

} // namespace glimvane
