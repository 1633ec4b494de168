// A window built the way the main window builds its bars: a menu form
// whose menus become the menu bar, the Standard and Advanced tool bars (a
// split drop-down, a whole drop-down, separators) and an address box, all
// in rebar bands, plus a search bar with a stretched combo box.  Used by
// the bar tests and by the preview program that takes the screenshot.
#pragma once

#include "controls/rebar.h"
#include "controls/toolbar.h"
#include "controls/toolbar_pictures.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace tamso::testing {

// Construction does all the work: menus first, then the three bars, then the rebar bands that hold
// them. The two widgets are plain members and the menus and address box are their children, so Qt
// deletes those with the struct. QWidget can't be copied, so neither can this struct, which also
// keeps the captured this in the constructor's lambda pointing at the right object. As with any
// QWidget, a QApplication must exist first.
struct BarsWindow {
    QWidget window;
    QWidget frmMenu; // never shown: it only holds the menus
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuSearch = nullptr;
    QMenu *mnuView = nullptr;
    QMenu *mnuHelp = nullptr;
    // These three actions are kept because they can't be picked out by menu pointer alone; the
    // other entries are reached through their menu's action list.
    QAction *mnuOpen = nullptr;
    QAction *mnuRecent = nullptr;
    QAction *mnuSearchDialog = nullptr;
    // The raw path with a single "&", as opposed to the caption of mnuRecent. Dispatch logs this
    // form after "open:".
    QString recentPath;
    cToolbar *cToolbar1 = nullptr; // menu bar
    cToolbar *cToolbar2 = nullptr; // Standard
    cToolbar *cToolbar3 = nullptr; // Advanced
    QLineEdit *txtAddress = nullptr;
    cReBar *cReBar1 = nullptr;

    // What the window's own dispatcher did with menu-bar choices.
    QStringList dispatched;

    BarsWindow()
    {
        window.setObjectName(QStringLiteral("frmMain"));
        window.setWindowTitle(QStringLiteral("Tamsorin"));
        // Must come before CreateMenubar, so that frmMenu already carries its five menu actions
        // when it is handed over, and before any click, since Dispatch compares against mnuRecent.
        BuildMenus();

        cToolbar1 = new cToolbar(&window, QStringLiteral("cToolbar1"));
        cToolbar1->CreateMenubar(&frmMenu);
        // With window as the context object, Qt drops the connection when window is destroyed, so
        // the lambda can't run after that.
        QObject::connect(cToolbar1, &cToolbar::MenubarClick, &window,
                         [this](const QString &caption, QAction *item) { Dispatch(caption, item); });

        cToolbar2 = new cToolbar(&window, QStringLiteral("cToolbar2"));
        cToolbar2->SetImageSource(cToolbar::ImageLists);
        cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::Standard), cToolbar::TB_SETIMAGELIST);
        cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::Standard, true), cToolbar::TB_SETDISABLEDIMAGELIST);
        cToolbar2->CreateToolbar(16, true, true, true);
        // Image numbers run from 0 to 12 in row order, skipping the four blank rows, which carry
        // -1 and empty strings. A picture inserted in the middle of the set shifts the number of
        // each later row. Tips are filled in even where the text is empty, so icon-only buttons
        // still have a name.
        const struct {
            const char *key;
            int image;
            const char *text;
            const char *tip;
            int style;
        } standard[] = {
            {"new", 0, "", "New", 0x10},          {"open", 1, "", "Open", 0x10},
            {"save", 2, "", "Save", 0x10},        {"print", 3, "", "Print", 0x10},
            {"", -1, "", "", 1},                  {"back", 4, " Back", "Back", 0x10},
            {"forward", 5, "", "Forward", 0x10},  {"up", 6, "", "Up One Level", 0x10},
            {"", -1, "", "", 1},                  {"search", 7, " Search", "Search", 0x18},
            {"options", 8, " Options", "Options", 0x18}, {"", -1, "", "", 1},
            {"view", 9, "", "View", 0x90},        {"refresh", 10, "", "Refresh", 0x10},
            {"properties", 11, "", "Properties", 0x10}, {"", -1, "", "", 1},
            {"help", 12, "", "Help Contents", 0x10},
        };
        // The argument order differs from the table's: the tip goes first and the key last.
        for (const auto &b : standard)
            cToolbar2->AddButton(QString::fromUtf8(b.tip), b.image, {}, 0, QString::fromUtf8(b.text), b.style,
                                 QString::fromUtf8(b.key));
        cToolbar2->SetAutosizeButtonPadding(10);

        cToolbar3 = new cToolbar(&window, QStringLiteral("cToolbar3"));
        cToolbar3->SetImageSource(cToolbar::ImageLists);
        cToolbar3->SetImageList(ToolbarPictures(ToolbarSet::Advanced), cToolbar::TB_SETIMAGELIST);
        cToolbar3->SetImageList(ToolbarPictures(ToolbarSet::Advanced, true), cToolbar::TB_SETDISABLEDIMAGELIST);
        cToolbar3->CreateToolbar(16, true, true, true);
        cToolbar3->AddButton("Add to Favorites", 0, {}, 0, " Add to Favorites", 0x10, "fave");
        cToolbar3->AddButton("Add/Remove Comments", 1, {}, 0, " Comments", 0x18, "comment");
        cToolbar3->AddButton("", -1, {}, 0, "", 1, "");
        cToolbar3->AddButton("Verify Catalog", 2, {}, 0, " Verify", 0x10, "verify");
        cToolbar3->AddButton("Update Catalog", 3, {}, 0, " Update", 0x10, "update");
        cToolbar3->AddButton("", -1, {}, 0, "", 1, "");
        cToolbar3->AddButton("Change Password", 4, {}, 0, " Password", 0x10, "password");

        txtAddress = new QLineEdit(&window);
        txtAddress->setObjectName(QStringLiteral("txtAddress"));

        cReBar1 = new cReBar(&window);
        cReBar1->setObjectName(QStringLiteral("cReBar1"));
        cReBar1->CreateRebar(&window);
        // Bands are numbered from 0 in the order they are added: menubar 0, standard 1, advanced
        // 2, address 3. Reordering these calls changes which band the index below refers to.
        cReBar1->AddBandByHwnd(cToolbar1->hWnd(), QString(), true, false, QStringLiteral("menubar"));
        cReBar1->AddBandByHwnd(cToolbar2->hWnd(), QString(), true, false, QStringLiteral("standard"));
        cReBar1->AddBandByHwnd(cToolbar3->hWnd(), QString(), false, false, QStringLiteral("advanced"));
        cReBar1->AddBandByHwnd(txtAddress, QStringLiteral("Address"), true, false, QStringLiteral("address"));
        // Index 1 is the Standard band, so its child gets the 530 minimum, a little over half of
        // the 980 window width set next.
        cReBar1->SetBandChildMinWidth(1, 530);
        window.resize(980, 420);
    }

    void BuildMenus()
    {
        frmMenu.setObjectName(QStringLiteral("frmMenu"));
        mnuFile = new QMenu(QStringLiteral("&File"), &frmMenu);
        // Qt menus show the part after the tab in the shortcut column. It is text only: no key
        // sequence is set on the action, so pressing Ctrl+N doesn't trigger it.
        mnuFile->addAction(QStringLiteral("&New ..\tCtrl+N"));
        mnuOpen = mnuFile->addAction(QStringLiteral("&Open ..\tCtrl+O"));
        mnuFile->addAction(QStringLiteral("&Save\tCtrl+S"));
        mnuFile->addSeparator();
        // A recent catalog whose path holds "&" and is longer than 200
        // characters; its caption shows the path, with "&" doubled.
        recentPath = QStringLiteral("/x/R&D/") + QString(210, QLatin1Char('d')) + QStringLiteral("/a.b.tmc");
        // The path is 7 + 210 + 8 = 225 characters long. Its one "&" makes the caption 226, with
        // "/x/R&D/" turned into "/x/R&&D/". Left single, Qt would read the "&" as a mnemonic
        // marker and not display it.
        QString caption = recentPath;
        caption.replace(QLatin1String("&"), QLatin1String("&&"));
        mnuRecent = mnuFile->addAction(caption);
        // The unescaped path travels with the action, so nobody has to undo the doubling in the
        // caption to get it back.
        mnuRecent->setData(recentPath);
        mnuFile->addSeparator();
        mnuFile->addAction(QStringLiteral("E&xit"));
        mnuEdit = new QMenu(QStringLiteral("&Edit"), &frmMenu);
        mnuEdit->addAction(QStringLiteral("&Copy"));
        mnuEdit->addAction(QStringLiteral("&Rename"));
        mnuSearch = new QMenu(QStringLiteral("&Search"), &frmMenu);
        mnuSearchDialog = mnuSearch->addAction(QStringLiteral("Open Search &Window ..\tF3"));
        mnuSearch->addAction(QStringLiteral("Find in &Opened Catalog .."));
        mnuView = new QMenu(QStringLiteral("&View"), &frmMenu);
        mnuView->addAction(QStringLiteral("&Icons"));
        mnuView->addAction(QStringLiteral("&Details"));
        mnuHelp = new QMenu(QStringLiteral("&Help"), &frmMenu);
        mnuHelp->addAction(QStringLiteral("&Contents\tF1"));
        mnuHelp->addAction(QStringLiteral("&About Tamsorin"));
        // Giving a QMenu a parent doesn't add it to the parent's action list, so that is done
        // here. The order of this list is the order of frmMenu's actions: File, Edit, Search,
        // View, Help.
        for (QMenu *menu : {mnuFile, mnuEdit, mnuSearch, mnuView, mnuHelp})
            frmMenu.addAction(menu->menuAction());
    }

    // Dispatch by the item chosen: the recent entry by its own path.
    void Dispatch(const QString &caption, QAction *item)
    {
        // The test is on the action's identity, not on its caption, because the caption holds the
        // doubled "&" and isn't a usable path. The recent entry logs "open:/x/R&D/..."; any other
        // item, a null one included, logs the caption just as the signal delivered it.
        if (item == mnuRecent)
            dispatched << QStringLiteral("open:") + item->data().toString();
        else
            dispatched << caption;
    }
};

// A search bar: a stretched combo box, a button, and another combo.
struct SearchBar {
    // Owns the two combo boxes as their Qt parent, so the pointers below are valid only as long as
    // this struct.
    QWidget window;
    cToolbar *bar = nullptr;
    QComboBox *first = nullptr;
    QComboBox *second = nullptr;
    cReBar *rebar = nullptr;

    // The first combo box stretches in either case; passing false leaves the second one
    // unstretched, which gives the layout with a single stretching control.
    explicit SearchBar(bool stretchBoth = true)
    {
        bar = new cToolbar(&window, QStringLiteral("cToolbar3"));
        bar->SetImageSource(cToolbar::ImageLists);
        bar->SetImageList(ToolbarPictures(ToolbarSet::SearchBar), cToolbar::TB_SETIMAGELIST);
        bar->SetImageList(ToolbarPictures(ToolbarSet::SearchBar, true), cToolbar::TB_SETDISABLEDIMAGELIST);
        bar->CreateToolbar(16, true, true);
        first = new QComboBox(&window);
        first->setEditable(true);
        first->setObjectName(QStringLiteral("cbSearch"));
        second = new QComboBox(&window);
        // A combo box takes its size hint from its entries, so this long one gives the second box
        // a large natural width next to the empty first box.
        second->addItem(QStringLiteral("A rather long entry that makes this box wide"));
        bar->AddControl(first, {}, QStringLiteral("combosearch"));
        bar->AddButton(QString(), -1, {}, 0, QString(), 1);
        bar->AddButton(QStringLiteral("Search Now"), 1, {}, 0, QStringLiteral(" Search Now"), 0x10,
                       QStringLiteral("searchnow"));
        bar->AddControl(second, {}, QStringLiteral("other"));
        // Controls are looked up by the key given to AddControl, so both stretch calls come after
        // the controls are added and must use the same strings.
        bar->SetControlStretch(QStringLiteral("combosearch"), true);
        bar->SetControlStretch(QStringLiteral("other"), stretchBoth);
        rebar = new cReBar(&window);
        rebar->CreateRebar(&window);
        rebar->AddBandByHwnd(bar->hWnd(), QStringLiteral("Search"), true, false, QStringLiteral("searchbar"));
        // The search bar is the only band, hence index 0. The low minimum of 100 leaves room to
        // narrow the window far below its initial 900 and see how the stretched boxes share the
        // space.
        rebar->SetBandChildMinWidth(0, 100);
        window.resize(900, 200);
    }
};

} // namespace tamso::testing
