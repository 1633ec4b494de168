// plivet: renames a list of files after a numbered template.
#include "companion/companion_shell.h"
#include "platform/app_paths.h"
#include "platform/whole_file.h"
#include "rename/plivet/frmmain.h"
#include "rename/rename_prompts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A file-size limit makes writes fail with a reason, not kill the program.
    tamso::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    const QString title = QStringLiteral("Zandrel Advanced Rename");
    renamers::SetProgramTitle(title);
    tamso::companion::SetProgramTitle(title);

    const QString program = tamso::ProgramFolder();
    const QString ini = tamso::SettingsFolder(program, tamso::IsPortableInstall(program)) + QStringLiteral("plivet.ini");
    plivet::frmMain window(ini);
    window.LoadSettings();
    window.show();
    return app.exec();
}
