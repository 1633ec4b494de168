#include "rename/glimvane/shell_verb.h"

#include "platform/desktop_entry.h"

namespace glimvane {

QString ShellVerbEntry(const QString &executablePath)
{
    // NoDisplay keeps it out of the application menus; MimeType puts it in
    // the JPEG pictures' "Open With" list.  %f hands over one local path.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Rename with Photo Rename\n"
                          "Exec=%1 %f\n"
                          "MimeType=image/jpeg;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(tamso::DesktopExecArgument(executablePath));
}

void RegisterShellVerb(const QString &executablePath, const QString &dataHome)
{
    tamso::WriteDesktopEntry(QString::fromLatin1(kShellVerbFile), ShellVerbEntry(executablePath), dataHome);
}

} // namespace glimvane
