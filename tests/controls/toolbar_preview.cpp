// Shows tool bars with the standard pictures (the desktop's style, the
// office style with a hot and a checked button, a wrappable bar on two
// rows) and the customisation dialog, for a look under a real X server:
// toolbar_preview [seconds [folder for grabs]].  "toolbar_preview chevron"
// shows instead a narrow bar made from a menu, whose chevron (at the right
// end) offers the menu with the add-or-remove, reset and customise entries.
// "toolbar_preview mnemonics" shows a menu bar over an office-style bar
// whose captions have mnemonics: press and release Alt for keyboard menu
// mode, and the bar underlines them.
#include "controls/toolbar.h"
#include "controls/toolbar_customise.h"
#include "controls/toolbar_standard_pictures.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using tamso::cToolbar;

namespace {

cToolbar *MakeBar(QWidget *window, QVBoxLayout *layout, const QString &name, int drawStyle, bool wrappable)
{
    layout->addWidget(new QLabel(name, window));
    auto *bar = new cToolbar(window, name);
    bar->SetDrawStyle(drawStyle);
    bar->SetImageSource(cToolbar::ImageStandard);
    bar->SetImageStandardBitmapType(cToolbar::IDB_STD_SMALL_COLOR);
    bar->CreateToolbar(16, true, true, wrappable);
    const char *captions[] = {"Cut", "Copy", "Paste", "Undo", "Redo", "Delete", "New", "Open", "Save",
                              "Preview", "Properties", "Help", "Find", "Replace", "Print"};
    for (int i = 0; i < 15; ++i) {
        if (i == 3 || i == 6)
            bar->AddButton({}, -1, {}, 0, {}, cToolbar::BTNS_SEP);
        const int style = i == 7 ? cToolbar::BTNS_AUTOSIZE | cToolbar::BTNS_DROPDOWN
                                 : (i == 12 ? cToolbar::BTNS_AUTOSIZE | cToolbar::BTNS_WHOLEDROPDOWN
                                            : cToolbar::BTNS_AUTOSIZE);
        bar->AddButton(QString::fromLatin1(captions[i]), i, {}, 0, QLatin1Char('&') + QLatin1String(captions[i]),
                       style, QString::fromLatin1(captions[i]).toLower());
    }
    bar->SetButtonEnabled("delete", false);
    layout->addWidget(bar->hWnd());
    return bar;
}

// A bar made from a menu of eight commands with pictures, too narrow for
// all of them.
int MenuChevron(QApplication &app)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Chevron"));
    auto *layout = new QVBoxLayout(&window);
    QMenu menu;
    const QList<QPixmap> pictures = tamso::StandardToolbarPictures(cToolbar::IDB_STD_SMALL_COLOR);
    const char *captions[] = {"&Cut", "C&opy", "&Paste", "&Undo", "&Redo", "&Delete", "&New", "&Open"};
    for (int i = 0; i < 8; ++i) {
        QAction *item = menu.addAction(QIcon(pictures.at(i)), QString::fromLatin1(captions[i]));
        item->setObjectName(QString::fromLatin1(captions[i]).remove(QLatin1Char('&')).toLower());
        item->setStatusTip(item->text().remove(QLatin1Char('&')));
        if (i == 2)
            menu.addSeparator();
    }
    auto *bar = new cToolbar(&window, QStringLiteral("cToolbar1"));
    bar->CreateToolbar(16, true, true);
    bar->CreateFromMenu2(&menu, cToolbar::MenuDropDowns);
    for (int entry : {0, 1, 2})
        bar->SetChevronButton(entry, true);
    bar->SetButtonVisible("redo", false);
    layout->addWidget(bar->hWnd());
    layout->addStretch();
    window.resize(150, 200);
    window.move(0, 0);
    window.show();
    return app.exec();
}

// A window with a menu bar over an office-style bar of captions.
int Mnemonics(QApplication &app)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Mnemonics"));
    auto *layout = new QVBoxLayout(&window);
    QWidget form; // holds the menus
    for (const char *title : {"&File", "&Edit", "&View", "&Help"}) {
        auto *menu = new QMenu(QString::fromLatin1(title), &form);
        menu->addAction(QStringLiteral("&Open"));
        menu->addAction(QStringLiteral("&Close"));
        form.addAction(menu->menuAction());
    }
    auto *menuBar = new cToolbar(&window, QStringLiteral("cToolbar1"));
    menuBar->CreateMenubar(&form);
    layout->addWidget(menuBar->hWnd());
    MakeBar(&window, layout, QStringLiteral("Office style"), 2, false);
    layout->addStretch();
    window.resize(760, 150);
    window.move(0, 0);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && QString::fromUtf8(argv[1]) == QLatin1String("chevron"))
        return MenuChevron(app);
    if (argc > 1 && QString::fromUtf8(argv[1]) == QLatin1String("mnemonics"))
        return Mnemonics(app);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tool bars"));
    auto *layout = new QVBoxLayout(&window);
    MakeBar(&window, layout, QStringLiteral("Desktop style"), 0, false);
    cToolbar *office = MakeBar(&window, layout, QStringLiteral("Office style"), 2, false);
    office->SetButtonChecked("copy", true);
    cToolbar *wrapped = MakeBar(&window, layout, QStringLiteral("Wrappable"), 2, true);
    layout->addStretch();
    window.resize(760, 300);
    window.move(0, 0);
    window.show();
    office->SetButtonHot("save", true);
    wrapped->SetButtonHot("open", true);

    const int seconds = argc > 1 ? QString::fromUtf8(argv[1]).toInt() : 0;
    const QString folder = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    // The dialog of the wrappable bar, open beside the bars, a separator
    // already added; grabs of the bars and the dialog when asked.
    wrapped->SetCustomiseRunner([&](tamso::cToolbarCustomise &d) {
        d.move(0, 380);
        d.lstCurrent->setCurrentRow(2);
        d.cmdAdd->click();
        QTimer::singleShot(1500, &d, [&] {
            if (!folder.isEmpty()) {
                window.grab().save(QDir(folder).filePath(QStringLiteral("bars.png")));
                office->hWnd()->grab().save(QDir(folder).filePath(QStringLiteral("office.png")));
                wrapped->hWnd()->grab().save(QDir(folder).filePath(QStringLiteral("wrapped.png")));
                d.grab().save(QDir(folder).filePath(QStringLiteral("customise.png")));
            }
        });
        if (seconds > 0)
            QTimer::singleShot(seconds * 1000, &d, &QDialog::accept);
        return d.exec();
    });
    QTimer::singleShot(300, &window, [&] { wrapped->Customise(); });
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000 + 500, &app, &QApplication::quit);
    return app.exec();
}
