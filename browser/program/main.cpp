#include "browser/program/program.h"
#include "platform/whole_file.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A file-size limit makes writes fail with a reason, not kill the program.
    tamso::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamso"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSO_VERSION));
    return tamso::RunTamso(app.arguments().mid(1));
}
