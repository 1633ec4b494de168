/*
 * Makes file types and context actions known to the desktop by writing desktop entries, MIME
 * packages and default-application settings, and takes them away again. File names and MIME types
 * are derived afresh from the ProgID, class and verb through Slug, so adding, finding and removing
 * agree without a list kept in memory. What is registered is read back from the X-Tamso keys of
 * the entries themselves. Applying the options and reclaiming lost registrations both walk the
 * table from IntegrationRows: the first acts on each row, the second on wanted rows that no longer
 * point to this installation.
 */
#include "catalog/shell_integration.h"

#include "catalog/settings.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace tamso {

namespace {

// Prefix of the desktop entry and MIME package names built here. Names are recomputed for lookup
// and removal, so entries written under a different prefix would no longer be found.
const QString kTamso = QStringLiteral("tamso");

// Turns each run of characters other than a-z and 0-9 into one dash and strips dashes at both
// ends: "Tamso.Catalog" gives "tamso-catalog" and ".nfo" gives "nfo". A text with nothing left,
// such as "*", gives "x", so the result is never empty.
QString Slug(const QString &text)
{
    QString out;
    for (QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += c;
        else if (!out.endsWith(u'-'))
            out += u'-';
    }
    while (out.startsWith(u'-'))
        out.remove(0, 1);
    while (out.endsWith(u'-'))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("x") : out;
}

// An Exec line: the program, then the arguments with "%1" as the file.  The
// arguments are our own fixed texts (switches and "%1"); every word is quoted
// by the desktop-entry rules, so a path with spaces stays one argument.
QString ExecLine(const QString &program, const QString &arguments)
{
    QStringList parts{DesktopExecArgument(program)};
    // Blank arguments still hand over the file. "/o %1" becomes three words: the program, "/o" and
    // the file.
    const QStringList words = arguments.trimmed().isEmpty() ? QStringList{QStringLiteral("%1")}
                                                            : arguments.trimmed().split(u' ', Qt::SkipEmptyParts);
    // The file code stays unquoted, since desktop-entry field codes are not allowed inside quotes.
    // Only a word that is exactly "%1" is replaced.
    for (const QString &word : words)
        parts << (word == QLatin1String("%1") ? QStringLiteral("%f") : DesktopExecArgument(word));
    return parts.join(u' ');
}

// The ProgID we registered for a class (an extension), or "".
QString RegisteredProgId(const QString &shellClass)
{
    // RegisterFileType writes the extension key and AddShellVerb writes X-Tamso-Class instead, so
    // a verb entry is not mistaken for a file type. The first match wins.
    for (const QString &file : OurDesktopEntries()) {
        if (ReadDesktopEntryValue(file, QStringLiteral("X-Tamso-Extension")).compare(shellClass, Qt::CaseInsensitive) == 0)
            return ReadDesktopEntryValue(file, QStringLiteral("X-Tamso-ProgId"));
    }
    return QString();
}

// The name a verb is filed under. It depends on the entries present at the time of the call, so a
// verb must be added and removed under the same file type registration to get the same file name.
QString Owner(const QString &shellClass)
{
    const QString progId = RegisteredProgId(shellClass);
    return progId.isEmpty() ? shellClass : progId;
}

// "Open" of a registered class lives in the file type's own entry, not in a verb entry. Without a
// registration the name is that of a verb entry such as tamso-tmc-verb-open.desktop, which the
// options table does not write.
QString VerbEntry(const QString &shellClass, const QString &verb)
{
    const QString progId = RegisteredProgId(shellClass);
    if (!progId.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0)
        return DesktopFileForFileType(progId);
    return DesktopFileForVerb(progId.isEmpty() ? shellClass : progId, verb);
}

} // namespace

QString MimeTypeForProgId(const QString &progId)
{
    return QStringLiteral("application/x-") + Slug(progId);
}

// The fixed classes come first, then our own registration, so that ".tmc" gives
// application/x-tamso-catalog once its type is registered, whatever the MIME database says about
// the extension.
QString MimeTypeForClass(const QString &shellClass)
{
    if (shellClass.compare(QLatin1String("folder"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("inode/directory");
    if (shellClass == QLatin1String("*"))
        return QStringLiteral("application/octet-stream");
    const QString progId = RegisteredProgId(shellClass);
    if (!progId.isEmpty())
        return MimeTypeForProgId(progId);
    if (shellClass.startsWith(u'.')) {
        // Looks up a made-up name such as "x.nfo" by extension alone, so no file has to exist. The
        // default type means the extension is unknown, and a type is then formed from it, as
        // application/x-extension-nfo.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + shellClass, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            return type.name();
        return QStringLiteral("application/x-extension-") + Slug(shellClass);
    }
    return MimeTypeForProgId(shellClass);
}

QString DesktopFileForFileType(const QString &progId)
{
    return kTamso + u'-' + Slug(progId) + QStringLiteral(".desktop");
}

// For example ".nfo" and "Open with VAV Ovovar" give tamso-nfo-verb-open-with-vav-ovovar.desktop.
QString DesktopFileForVerb(const QString &owner, const QString &verb)
{
    return kTamso + u'-' + Slug(owner) + QStringLiteral("-verb-") + Slug(verb) + QStringLiteral(".desktop");
}

// Nothing is put between folder and name, so ProgramFolder has to end with a slash.
QString ThisProgramPath()
{
    return ProgramFolder() + QStringLiteral("tamso");
}

// Writes the MIME package, then the entry that handles the type, then makes that entry the
// default. An empty progId counts as success.
bool RegisterFileType(const QString &progId, const QString &extension, const QString &description,
                      const QString &icon, const QString &arguments, const QString &program)
{
    if (progId.isEmpty())
        return true;
    const QString mime = MimeTypeForProgId(progId);
    const QString desktop = DesktopFileForFileType(progId);
    bool ok = WriteMimePackage(kTamso + u'-' + Slug(progId), mime, description, u'*' + extension, icon);
    DesktopKeys keys{{QStringLiteral("Type"), QStringLiteral("Application")},
                     {QStringLiteral("Name"), description},
                     {QStringLiteral("Exec"), ExecLine(program.isEmpty() ? ThisProgramPath() : program, arguments)},
                     {QStringLiteral("MimeType"), mime + u';'},
                     {QStringLiteral("NoDisplay"), QStringLiteral("true")},
                     {QStringLiteral("X-Tamso-ProgId"), progId},
                     {QStringLiteral("X-Tamso-Extension"), extension}};
    if (!icon.isEmpty())
        keys.append({QStringLiteral("Icon"), icon});
    // The call stands before "&& ok" so that it runs even when an earlier step failed; the result
    // is true only if all three succeeded.
    ok = WriteDesktopEntryKeys(desktop, keys) && ok;
    return SetDefaultApplication(mime, desktop) && ok;
}

// All names come from progId alone and no entry is read, so this works even when the desktop entry
// is already gone.
void UnregisterFileType(const QString &progId, const QString &extension)
{
    Q_UNUSED(extension);
    const QString desktop = DesktopFileForFileType(progId);
    RemoveDefaultApplication(MimeTypeForProgId(progId), desktop);
    RemoveDesktopEntry(desktop);
    RemoveMimePackage(kTamso + u'-' + Slug(progId));
}

// Unlike a file type, a verb does not become the default application; it is only offered for the
// class's MIME type.
bool AddShellVerb(const QString &shellClass, const QString &verb, const QString &program, const QString &arguments)
{
    const DesktopKeys keys{{QStringLiteral("Type"), QStringLiteral("Application")},
                           {QStringLiteral("Name"), verb},
                           {QStringLiteral("Exec"), ExecLine(program, arguments)},
                           {QStringLiteral("MimeType"), MimeTypeForClass(shellClass) + u';'},
                           {QStringLiteral("NoDisplay"), QStringLiteral("true")},
                           {QStringLiteral("X-Tamso-Class"), shellClass}};
    return WriteDesktopEntryKeys(DesktopFileForVerb(Owner(shellClass), verb), keys);
}

void RemoveShellVerb(const QString &shellClass, const QString &verb)
{
    RemoveDesktopEntry(DesktopFileForVerb(Owner(shellClass), verb));
}

// Tests containment because the Exec line also holds quoting and arguments. No Exec value means
// not registered.
bool IsShellVerbRegistered(const QString &shellClass, const QString &program, const QString &verb)
{
    const QString exec = ReadDesktopEntryValue(VerbEntry(shellClass, verb), QStringLiteral("Exec"));
    return !exec.isEmpty() && exec.toLower().contains(program.toLower());
}

// Class and verb name must match the folder row of IntegrationRows, so that both write the same
// entry and the options can remove it.
bool AddFolderCatalogVerb(const QString &arguments)
{
    return AddShellVerb(QStringLiteral("Folder"), QStringLiteral("Catalog with Tamsorin"), ThisProgramPath(), arguments);
}

namespace {

// One file type or verb of the options: the flag that wants it, the class
// and verb it is found by, the program it names, and how it is made and
// taken away.
struct IntegrationRow {
    SettingFlag flag;
    // For a file type this is its extension, which RegisteredProgId maps back to the ProgID.
    QString shellClass;
    QString verb;
    QString program;
    // Both actions return nothing, so the success value of the registering functions is dropped
    // here.
    std::function<void()> registration;
    std::function<void()> removal;
};

// In the order the options apply them.
std::vector<IntegrationRow> IntegrationRows(const QString &programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString tamso = folder + QStringLiteral("tamso");
    const QString splitter = folder + QStringLiteral("splitter");
    const QString brivant = folder + QStringLiteral("brivant");
    // The inner closures capture by value because the rows outlive this function and its
    // parameters.
    auto fileType = [tamso](SettingFlag flag, const QString &progId, const QString &extension, const QString &description) {
        return IntegrationRow{flag, extension, QStringLiteral("Open"), tamso,
                              [=] { RegisterFileType(progId, extension, description, QString(), QStringLiteral("/o %1"), tamso); },
                              [=] { UnregisterFileType(progId, extension); }};
    };
    auto verb = [](SettingFlag flag, const QString &shellClass, const QString &verbName, const QString &program,
                   const QString &arguments) {
        return IntegrationRow{flag, shellClass, verbName, program,
                              [=] { AddShellVerb(shellClass, verbName, program, arguments); },
                              [=] { RemoveShellVerb(shellClass, verbName); }};
    };
    return {
        verb(ShellFiles, QStringLiteral("*"), QStringLiteral("Split File"), splitter, QStringLiteral("%1")),
        verb(ShellFolders, QStringLiteral("Folder"), QStringLiteral("Catalog with Tamsorin"), tamso, QStringLiteral("/c %1")),
        verb(ShellNFO, QStringLiteral(".nfo"), QStringLiteral("Open with VAV Ovovar"), brivant, QStringLiteral("%1")),
        fileType(ShellTMC, QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"), QStringLiteral("Tamsorin Catalog File")),
        fileType(ShellTMF, QStringLiteral("Tamso.Favorites"), QStringLiteral(".tmf"), QStringLiteral("Tamsorin Favorites List")),
        fileType(ShellTMS, QStringLiteral("Tamso.Search"), QStringLiteral(".tms"), QStringLiteral("Tamsorin Search List")),
    };
}

} // namespace

// A flag of 0 runs the removal, any other value the registration. The desktop is told once, after
// the last row.
void ApplyShellIntegration(const AppSettings &settings, const QString &programFolder)
{
    for (const IntegrationRow &row : IntegrationRows(programFolder))
        (settings[row.flag] ? row.registration : row.removal)();
    NotifyAssociationsChanged();
}

int ReclaimShellIntegration(const AppSettings &settings, const QString &programFolder, bool portable)
{
    if (portable)
        return 0;
    // The file types first, then the verbs.
    std::vector<IntegrationRow> rows = IntegrationRows(programFolder);
    // The verb name alone marks a file type: "Open with VAV Ovovar" is a different text and stays
    // with the verbs. Being stable, the partition gives .tmc, .tmf, .tms, then *, Folder and .nfo.
    // File types go first because the owner of a verb depends on them.
    std::stable_partition(rows.begin(), rows.end(), [](const IntegrationRow &row) {
        return row.verb == QLatin1String("Open");
    });
    // Counts the rows whose registration was run, whether or not writing succeeded.
    int made = 0;
    for (const IntegrationRow &row : rows) {
        if (!settings[row.flag])
            continue;
        // A file type is ours only while its entry names this program and
        // is still the default for the type: another program the user or an
        // installer made the default takes it back otherwise.
        const bool fileType = row.shellClass.startsWith(u'.') && row.verb == QLatin1String("Open");
        // The row is skipped while it still points here. If another program became the default for
        // .tmc, the entry still names this program but the default differs, so the type is
        // registered again. Verbs have no default to compare.
        if (IsShellVerbRegistered(row.shellClass, row.program, row.verb)
            && (!fileType || DefaultApplication(MimeTypeForClass(row.shellClass)) == VerbEntry(row.shellClass, row.verb)))
            continue;
        row.registration();
        ++made;
    }
    if (made > 0)
        NotifyAssociationsChanged();
    return made;
}

// Meant to be called once after a batch of changes; the single registering and removing functions
// do not call it.
void NotifyAssociationsChanged()
{
    RefreshMimeDatabase();
}

} // namespace tamso
