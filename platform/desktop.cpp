/*
 * Turns requests about files, folders and links into detached processes or blocking calls on the
 * session bus. Callers go through CurrentDesktop, which hands out one SystemDesktop unless
 * g_override points elsewhere. The longest path is the text editor's: DefaultApplication names a
 * desktop entry, DesktopEntryExec reads its Exec line, ExpandDesktopExec makes arguments of it and
 * StartDetached runs them. Success means that a process started or a service replied, not that a
 * window appeared.
 */
#include "platform/desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace tamso {

namespace {

// Limits the wait for xdg-mime as well as for a bus reply, so a hanging helper holds the caller
// for about three seconds per step.
constexpr int kBusTimeoutMs = 3000;

// The result starts with "/", so a file named "-x" reaches xdg-open as "/folder/-x" and cannot be
// read as an option. Symbolic links are not resolved.
QString AbsoluteOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The desktop-file id that xdg-mime names as the default program for a MIME
// type; "" when there is none or xdg-mime is missing.
QString DefaultApplication(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(kBusTimeoutMs))
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// "Exec=edit %U" gives "edit %U", with the field code left for ExpandDesktopExec. Other groups,
// such as "[Desktop Action new]", may have Exec lines of their own, so only the main group is
// searched.
QString DesktopEntryExec(const QString &id)
{
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (file.isEmpty())
        return {};
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inMain = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(u'['))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

// A link with a scheme of its own ("https:", "mailto:"): never a file name,
// never a text xdg-open could take for an option.
bool IsLink(const QString &url)
{
    // The length test turns away drive letters: "C:/notes" parses with the one-letter scheme "c".
    // "file:" URLs are refused too.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().size() > 1 && !parsed.isLocalFile() && !url.startsWith(u'-');
}

bool StartDetached(const QStringList &argv)
{
    if (argv.isEmpty() || argv.front().isEmpty())
        return false;
    return QProcess::startDetached(argv.front(), argv.mid(1));
}

bool CallFileManager(const QString &method, const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{QUrl::fromLocalFile(AbsoluteOf(path)).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kBusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

class SystemDesktop final : public Desktop {
public:
    OpenResult Open(const QString &path) override
    {
        const QString file = AbsoluteOf(path);
        const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
        // Without xdg-mime there is no telling whether a program is registered, so the check is
        // skipped and xdg-open is tried anyway. Folders skip it as well.
        const bool canAsk = !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty();
        if (canAsk && !QFileInfo(file).isDir() && DefaultApplication(mime).isEmpty())
            return OpenResult::NoAssociation;
        return StartDetached({QStringLiteral("xdg-open"), file}) ? OpenResult::Opened : OpenResult::Failed;
    }

    bool OpenWith(const QString &path) override
    {
        // The desktop portal's chooser; it is handed an open descriptor, so
        // the name never passes through a command line.
        const QByteArray native = QFile::encodeName(AbsoluteOf(path));
        // O_PATH gives a descriptor that only refers to the file, so no read permission on the
        // file itself is needed.
        const int fd = ::open(native.constData(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
        QVariantMap options;
        options.insert(QStringLiteral("ask"), true);
        call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << options;
        ::close(fd); // QDBusUnixFileDescriptor keeps its own duplicate
        // The reply confirms only that the portal took the request; the user's choice is not
        // waited for.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kBusTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    bool OpenInTextEditor(const QString &path) override
    {
        const QString file = AbsoluteOf(path);
        // No default editor, an entry without Exec or a failed start all end in Open, which goes
        // by the file's own type instead of text/plain.
        const QString exec = DesktopEntryExec(DefaultApplication(QStringLiteral("text/plain")));
        if (!exec.isEmpty() && StartDetached(ExpandDesktopExec(exec, file)))
            return true;
        return Open(file) == OpenResult::Opened;
    }

    bool ShowFolder(const QString &folder) override
    {
        if (CallFileManager(QStringLiteral("ShowFolders"), folder))
            return true;
        // xdg-open starts, and so "succeeds", even when no program takes
        // folders; it shows nothing then, so the caller is told.
        const bool canAsk = !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty();
        if (canAsk && DefaultApplication(QStringLiteral("inode/directory")).isEmpty())
            return false;
        return StartDetached({QStringLiteral("xdg-open"), AbsoluteOf(folder)});
    }

    bool ShowProperties(const QString &path) override
    {
        return CallFileManager(QStringLiteral("ShowItemProperties"), path);
    }

    bool StartProgram(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        if (program.isEmpty())
            return false;
        return QProcess::startDetached(program, arguments, folder);
    }

    bool OpenUrl(const QString &url) override
    {
        if (!IsLink(url))
            return false;
        return StartDetached({QStringLiteral("xdg-open"), url});
    }
};

// Borrowed and never deleted here: a replacement must stay alive until SetDesktop takes it out
// again.
Desktop *g_override = nullptr;

} // namespace

Desktop &CurrentDesktop()
{
    static SystemDesktop system;
    return g_override ? *g_override : system;
}

void SetDesktop(Desktop *desktop)
{
    g_override = desktop;
}

QStringList ExpandDesktopExec(const QString &exec, const QString &file)
{
    // Desktop-entry quoting: arguments split at blanks; double quotes group,
    // and inside them a backslash escapes ", `, $ and \.
    QStringList args;
    QString current;
    // inArg tells that an argument has begun, quoted that blanks are ordinary text, placed that
    // the file has been put in. With the file "/a b", the line "my app" -n %f gives three
    // arguments: my app, -n and /a b. The file name is added after the split, so its blank cannot
    // divide it.
    bool inArg = false, quoted = false, placed = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = inArg = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArg && !current.isEmpty())
                args << current;
            current.clear();
            inArg = false;
        } else if (c == u'%' && i + 1 < exec.size()) {
            // Consumes the code letter along with the sign. A lone %i adds no text, so current
            // stays empty and no argument results. A % at the very end is kept as plain text.
            const QChar code = exec[++i];
            inArg = true;
            if (code == u'%') {
                current += u'%';
            } else if (code == u'f' || code == u'F') {
                current += file;
                placed = true;
            } else if (code == u'u' || code == u'U') {
                current += QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
                placed = true;
            }
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg && !current.isEmpty())
        args << current;
    if (!placed)
        args << file;
    return args;
}

} // namespace tamso
