// glimvane: renames photographs after the date they were taken.
#include "companion/companion_shell.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"
#include "platform/whole_file.h"
#include "rename/glimvane/exif_dates.h"
#include "rename/glimvane/frmmain.h"
#include "rename/glimvane/shell_verb.h"
#include "rename/rename_prompts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A file-size limit makes writes fail with a reason, not kill the program.
    tamso::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(TAMSO_VERSION));
    const QString title = QStringLiteral("Zandrel Photo Rename");
    renamers::SetProgramTitle(title);
    tamso::companion::SetProgramTitle(title);

    // The verb for JPEG pictures follows the program wherever it is now.
    glimvane::RegisterShellVerb(QCoreApplication::applicationFilePath(), tamso::UserDataHome());

    const QString program = tamso::ProgramFolder();
    const QString ini = tamso::SettingsFolder(program, tamso::IsPortableInstall(program)) + QStringLiteral("gmv.ini");
    glimvane::frmMain window(ini, glimvane::MakeExifDateReader());

    // The whole command line is one path.
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    window.TakeCommandLine(words.join(u' '));
    window.show();
    return app.exec();
}
