/*
 * Turns a start value, a template and a list of entries into new names, then into source and
 * target pairs for a batch run. ComputePreview parses the start text once and gives each entry the
 * next number in list order, storing the result in newName. The two request builders only read
 * newName, so the preview has to be computed before them. NameProblem judges a single finished
 * name, and no state is kept between calls.
 */
#include "rename/plivet/numbered_template.h"

#include "common/path_helpers.h"
#include "rename/batch_rename.h"

namespace plivet {

QString GetFileName(const QString &path)
{
    return renamers::NameOf(path);
}

QString GetExtension(const QString &path)
{
    return tamso::GetExtension(path, tamso::PathStyle::Posix);
}

// Only the last dot counts, so "a.tar.gz" gives "a.tar", and ".profile" gives an empty string.
QString GetBaseName(const QString &path)
{
    QString name = path.trimmed();
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// Reads leading digits and at most one point, stopping at the first other character: "12abc" gives
// 12, while empty text or "-5" gives 0.
std::optional<qint64> StartNumber(const QString &startText)
{
    qsizetype i = 0;
    while (i < startText.size() && startText[i].isSpace())
        ++i;
    QString whole;
    QString fraction;
    bool point = false;
    for (; i < startText.size(); ++i) {
        const QChar c = startText[i];
        if (c >= u'0' && c <= u'9')
            (point ? fraction : whole).append(c);
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    // Leading zeros go first so that padding does not count towards the length limit below.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Seventeen digits fit a qint64 with ample room left for the rounding step and for counting up
    // through the list.
    if (whole.size() > 17)
        return std::nullopt;
    qint64 n = whole.isEmpty() ? 0 : whole.toLongLong();

    // Decide the rounding on the decimal digits themselves, so that 2.5 is
    // exactly a half and goes to 2, as 3.5 goes to 4.
    if (!fraction.isEmpty()) {
        const QChar first = fraction[0];
        // True when nothing but zeros follows the first decimal, so "2.50" is still an exact half
        // but "2.51" rounds up to 3.
        const bool restZero = fraction.mid(1).count(u'0') == fraction.size() - 1;
        if (first > u'5' || (first == u'5' && !restZero) || (first == u'5' && restZero && (n % 2) == 1))
            ++n;
    }
    return n;
}

QString FillNumberField(const QString &templateText, qint64 n)
{
    if (templateText.isEmpty())
        return QString::number(n);
    const qsizetype places = templateText.count(u'#');
    if (places == 0)
        return templateText;

    // With "a##b#", 7 becomes "007" and gives "a00b7"; 1234 makes next 2, so the first place takes
    // "12" and the result is "a123b4".
    const QString digits = QString::number(n).rightJustified(places, u'0');
    // More digits than places: the extra ones crowd into the first place.
    qsizetype next = digits.size() - places + 1;
    QString out;
    out.reserve(templateText.size() + digits.size());
    bool first = true;
    for (const QChar c : templateText) {
        if (c != u'#') {
            out.append(c);
        } else if (first) {
            out.append(QStringView(digits).left(next));
            first = false;
        } else {
            out.append(digits[next++]);
        }
    }
    return out;
}

QString MakeNewName(const PreviewOptions &options, qint64 n, const QString &fileName, const QString &tag)
{
    // The number goes in before the base name, so a "#" in the old file name is never taken for a
    // number place.
    const QString filled = FillNumberField(options.templateText, n);
    // One pass over the filled template: a "*" that arrives with the base
    // name is part of the name and is not replaced again, so a name holding
    // "*" cannot keep the replacement going.
    QString result;
    if (filled.contains(u'*')) {
        const QString base = GetBaseName(fileName);
        result.reserve(filled.size() + base.size());
        for (const QChar c : filled) {
            if (c == u'*')
                result.append(base);
            else
                result.append(c);
        }
    } else {
        result = filled;
    }
    if (!options.removeExtension && !tag.isEmpty()) {
        if (options.forceLowerCase)
            return result.toLower() + u'.' + tag.toLower();
        return result + u'.' + tag;
    }
    return result;
}

bool ComputePreview(std::vector<RenameEntry> &entries, const PreviewOptions &options)
{
    // An unusable start value returns before the loop, leaving earlier new names untouched.
    const std::optional<qint64> start = StartNumber(options.startText);
    if (!start)
        return false;
    qint64 n = *start;
    for (RenameEntry &entry : entries)
        entry.newName = MakeNewName(options, n++, entry.text, entry.tag);
    return true;
}

QString NameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("The new name is empty.");
    if (name == u"." || name == u"..")
        return QStringLiteral("\"%1\" cannot be a file name.").arg(name);
    // A slash would make the joined target path point into another folder.
    if (name.contains(u'/'))
        return QStringLiteral("\"%1\" cannot be a file name: it contains \"/\".").arg(renamers::ShownName(name));
    if (name.contains(QChar(0)))
        return QStringLiteral("A file name cannot contain a NUL character.");
    // An empty result means that no problem was found.
    return QString();
}


std::vector<renamers::RenameRequest> RenameRequests(const std::vector<RenameEntry> &entries)
{
    std::vector<renamers::RenameRequest> out;
    out.reserve(entries.size());
    // The folder comes from the entry's key, so each file keeps its place and the requests keep
    // the list order.
    for (const RenameEntry &entry : entries)
        out.push_back({entry.key, renamers::FolderOf(entry.key) + entry.newName});
    return out;
}

std::vector<renamers::RenameRequest> CopyRequests(const std::vector<RenameEntry> &entries, const QString &destination)
{
    QString folder = destination.trimmed();
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    std::vector<renamers::RenameRequest> out;
    out.reserve(entries.size());
    for (const RenameEntry &entry : entries)
        out.push_back({entry.key, folder + entry.newName});
    return out;
}

} // namespace plivet
