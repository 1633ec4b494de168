/*
 * Creates the Qt application and hands RunTamso the arguments after the program's own name.
 */
#include "browser/program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamso"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSO_VERSION));
    return tamso::RunTamso(app.arguments().mid(1));
}
