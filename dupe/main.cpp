/*
 * Creates QApplication before the main window, as widgets need it, and returns the event loop's
 * result.
 */
#include "dupe/frmmain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dupe"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSO_VERSION));
    tamso::dupe::frmMain window;
    window.show();
    return app.exec();
}
