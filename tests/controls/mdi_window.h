// A window with documents in a QMdiArea and a tool bar host in MDI mode
// above them holding its menu bar.  Used by the host tests and by the
// preview program that takes the screenshot.
#pragma once

#include "controls/toolbar.h"
#include "controls/toolbar_host.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace tamso::testing {

// A document icon of one colour with a white mark, so a test can tell which
// document's icon shows.
inline QIcon DocumentIcon(const QColor &color)
{
    QPixmap picture(16, 16);
    picture.fill(color);
    QPainter painter(&picture);
    painter.fillRect(QRect(4, 4, 8, 8), Qt::white);
    return QIcon(picture);
}

struct MdiWindow {
    QWidget window;
    QWidget frmMenu; // never shown: it only holds the menus
    cToolbar *menuBar = nullptr;
    cToolbarHost *host = nullptr;
    QMdiArea *area = nullptr;
    QMdiSubWindow *docs[2] = {};

    MdiWindow()
    {
        window.setObjectName(QStringLiteral("frmDocuments"));
        window.setWindowTitle(QStringLiteral("Tamsorin"));
        for (const char *title : {"&File", "&Edit", "&Window", "&Help"}) {
            auto *menu = new QMenu(QString::fromLatin1(title), &frmMenu);
            menu->addAction(QStringLiteral("&Close"));
            frmMenu.addAction(menu->menuAction());
        }
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        host = new cToolbarHost(&window);
        host->setObjectName(QStringLiteral("cToolbarHost1"));
        host->setBorderStyle(0);
        layout->addWidget(host);
        area = new QMdiArea(&window);
        area->setObjectName(QStringLiteral("mdiClient"));
        layout->addWidget(area, 1);
        const struct {
            const char *title;
            QColor color;
        } documents[] = {{"Holidays 2019.tmc", QColor(0, 90, 200)}, {"Music.tmc", QColor(200, 40, 40)}};
        for (int i = 0; i < 2; ++i) {
            auto *text = new QTextEdit;
            text->setPlainText(QStringLiteral("Folder tree and file list of ") + QString::fromLatin1(documents[i].title));
            docs[i] = area->addSubWindow(text);
            docs[i]->setObjectName(QStringLiteral("doc%1").arg(i + 1));
            docs[i]->setWindowTitle(QString::fromLatin1(documents[i].title));
            docs[i]->setWindowIcon(DocumentIcon(documents[i].color));
            docs[i]->setGeometry(20 + 60 * i, 20 + 40 * i, 320, 200);
        }
        menuBar = new cToolbar(&window, QStringLiteral("cToolbar1"));
        menuBar->CreateMenubar(&frmMenu);
        host->Capture(menuBar);
        host->setMDIToolbar(true);
        window.resize(640, 420);
    }
};

} // namespace tamso::testing
