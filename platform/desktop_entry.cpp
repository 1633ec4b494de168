#include "platform/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace tamso {

QString UserDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString DesktopExecArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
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
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return DesktopEntryWrite::Unchanged;
    }
    if (!QDir().mkpath(folder))
        return DesktopEntryWrite::Failed;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return DesktopEntryWrite::Failed;

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!tool.isEmpty()) {
        QProcess refresh;
        refresh.setProgram(tool);
        refresh.setArguments({folder});
        refresh.setStandardOutputFile(QProcess::nullDevice());
        refresh.setStandardErrorFile(QProcess::nullDevice());
        refresh.start();
        refresh.waitForFinished(5000);
    }
    return DesktopEntryWrite::Written;
}

} // namespace tamso
