// Shows the tool bar host in MDI mode over a maximised document, and a
// scrolling panel with both bars, for a look under a real X server:
// host_preview [seconds] [hide] ("hide" sets MDIToolbarHideButtons).
#include "mdi_window.h"

#include "controls/sb_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tamso::testing::MdiWindow mdi;
    if (argc > 2 && QString::fromUtf8(argv[2]) == QLatin1String("hide"))
        mdi.host->setMDIToolbarHideButtons(true);
    mdi.window.move(0, 0);
    mdi.window.show();
    mdi.docs[0]->show();
    mdi.docs[1]->show();
    mdi.docs[1]->showMaximized();

    QWidget form;
    form.setWindowTitle(QStringLiteral("Search options"));
    auto *panel = new tamso::cSBPanel(&form);
    panel->setObjectName(QStringLiteral("panOptions"));
    const char *labels[] = {"Name:", "Size at least:", "Size at most:", "Date from:", "Date to:", "Comment:"};
    int y = 8;
    for (const char *label : labels) {
        auto *caption = new QLabel(QString::fromLatin1(label), panel->Contents());
        caption->move(8, y + 3);
        auto *edit = new QLineEdit(panel->Contents());
        edit->setGeometry(120, y, 160, edit->sizeHint().height());
        y += 34;
    }
    auto *check = new QCheckBox(QStringLiteral("Search inside archives"), panel->Contents());
    check->move(8, y);
    panel->setScrollBars(3);
    panel->setGeometry(10, 10, 320, 200);
    form.resize(340, 220);
    form.move(660, 0);
    form.show();
    if (argc > 1)
        QTimer::singleShot(QString::fromUtf8(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
