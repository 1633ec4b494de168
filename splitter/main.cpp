// splitter: cuts a file into parts and writes the batch file that joins
// them.  The command line, when given, is the path of the file to split.
#include "companion/companion_shell.h"
#include "platform/whole_file.h"
#include "splitter/frmmain.h"
#include "splitter/splitter_prompts.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

int main(int argc, char **argv)
{
    // A file-size limit makes writes fail with a reason, not kill the program.
    tamso::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("splitter"));
    app.setApplicationVersion(QStringLiteral(TAMSO_VERSION));
    tamso::companion::SetProgramTitle(QString::fromUtf16(tamso::splitter::kProgramTitle));

    tamso::splitter::QtSplitterPrompts prompts;
    tamso::splitter::frmMain window(prompts);
    // The whole command line is one path, with no quote handling: a path
    // with spaces may arrive as several arguments.  The arguments are taken
    // as bytes (Qt has removed its own options from argv), so that a name
    // that is not UTF-8 is never mistaken for another file.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    window.StartUp(tamso::splitter::CommandLinePath(arguments));
    return app.exec();
}
