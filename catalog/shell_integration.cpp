#include "catalog/shell_integration.h"

#include "catalog/settings.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

#include <functional>

namespace tamso {

namespace {

const QString kTamso = QStringLiteral("tamso");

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
    const QStringList words = arguments.trimmed().isEmpty() ? QStringList{QStringLiteral("%1")}
                                                            : arguments.trimmed().split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words)
        parts << (word == QLatin1String("%1") ? QStringLiteral("%f") : DesktopExecArgument(word));
    return parts.join(u' ');
}

// The ProgID we registered for a class (an extension), or "".
QString RegisteredProgId(const QString &shellClass)
{
    for (const QString &file : OurDesktopEntries()) {
        if (ReadDesktopEntryValue(file, QStringLiteral("X-Tamso-Extension")).compare(shellClass, Qt::CaseInsensitive) == 0)
            return ReadDesktopEntryValue(file, QStringLiteral("X-Tamso-ProgId"));
    }
    return QString();
}

QString Owner(const QString &shellClass)
{
    const QString progId = RegisteredProgId(shellClass);
    return progId.isEmpty() ? shellClass : progId;
}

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

QString DesktopFileForVerb(const QString &owner, const QString &verb)
{
    return kTamso + u'-' + Slug(owner) + QStringLiteral("-verb-") + Slug(verb) + QStringLiteral(".desktop");
}

QString ThisProgramPath()
{
    return ProgramFolder() + QStringLiteral("tamso");
}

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
    ok = WriteDesktopEntryKeys(desktop, keys) && ok;
    return SetDefaultApplication(mime, desktop) && ok;
}

void UnregisterFileType(const QString &progId, const QString &extension)
{
    Q_UNUSED(extension);
    const QString desktop = DesktopFileForFileType(progId);
    RemoveDefaultApplication(MimeTypeForProgId(progId), desktop);
    RemoveDesktopEntry(desktop);
    RemoveMimePackage(kTamso + u'-' + Slug(progId));
}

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

bool IsShellVerbRegistered(const QString &shellClass, const QString &program, const QString &verb)
{
    const QString exec = ReadDesktopEntryValue(VerbEntry(shellClass, verb), QStringLiteral("Exec"));
    return !exec.isEmpty() && exec.toLower().contains(program.toLower());
}

bool AddFolderCatalogVerb(const QString &arguments)
{
    return AddShellVerb(QStringLiteral("Folder"), QStringLiteral("Catalog with Tamsorin"), ThisProgramPath(), arguments);
}

int ReclaimShellIntegration(const AppSettings &settings, const QString &programFolder, bool portable)
{
    if (portable)
        return 0;
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString tamso = folder + QStringLiteral("tamso");
    struct Row {
        SettingFlag flag;
        const char *shellClass;
        const char *verb;
        QString program;
        std::function<void()> registration;
    };
    const Row rows[] = {
        {ShellTMC, ".tmc", "Open", tamso,
         [tamso] { RegisterFileType(QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"), QStringLiteral("Tamsorin Catalog File"), QString(), QStringLiteral("/o %1"), tamso); }},
        {ShellTMS, ".tms", "Open", tamso,
         [tamso] { RegisterFileType(QStringLiteral("Tamso.Search"), QStringLiteral(".tms"), QStringLiteral("Tamsorin Search List"), QString(), QStringLiteral("/o %1"), tamso); }},
        {ShellTMF, ".tmf", "Open", tamso,
         [tamso] { RegisterFileType(QStringLiteral("Tamso.Favorites"), QStringLiteral(".tmf"), QStringLiteral("Tamsorin Favorites List"), QString(), QStringLiteral("/o %1"), tamso); }},
        {ShellFolders, "folder", "Catalog with Tamsorin", tamso,
         [tamso] { AddShellVerb(QStringLiteral("Folder"), QStringLiteral("Catalog with Tamsorin"), tamso, QStringLiteral("/c %1")); }},
        {ShellNFO, ".nfo", "Open with VAV Ovovar", folder + QStringLiteral("brivant"),
         [folder] { AddShellVerb(QStringLiteral(".nfo"), QStringLiteral("Open with VAV Ovovar"), folder + QStringLiteral("brivant"), QStringLiteral("%1")); }},
        {ShellFiles, "*", "Split File", folder + QStringLiteral("splitter"),
         [folder] { AddShellVerb(QStringLiteral("*"), QStringLiteral("Split File"), folder + QStringLiteral("splitter"), QStringLiteral("%1")); }},
    };
    int made = 0;
    for (const Row &row : rows) {
        if (!settings[row.flag])
            continue;
        const QString shellClass = QLatin1String(row.shellClass);
        // A file type is ours only while its entry names this program and
        // is still the default for the type: another program the user or an
        // installer made the default takes it back otherwise.
        const bool fileType = shellClass.startsWith(u'.') && QLatin1String(row.verb) == QLatin1String("Open");
        if (IsShellVerbRegistered(shellClass, row.program, QLatin1String(row.verb))
            && (!fileType || DefaultApplication(MimeTypeForClass(shellClass)) == VerbEntry(shellClass, QLatin1String(row.verb))))
            continue;
        row.registration();
        ++made;
    }
    if (made > 0)
        NotifyAssociationsChanged();
    return made;
}

void NotifyAssociationsChanged()
{
    RefreshMimeDatabase();
}

} // namespace tamso
