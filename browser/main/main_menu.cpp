/*
 * Builds the whole menu tree once, in the constructor, and then serves it by name. The constructor
 * makes a menu with TopMenu or PopupMenu, then fills it with Add, Separator and SubMenu, so the
 * sequence of those calls fixes both what the user sees and the order of the lists handed out. The
 * same helpers file what they create in two hashes, one for actions and one for menus, which Item
 * and Menu read later. No action is connected to a slot here: the code that uses the menus fetches
 * the actions and reacts to them. CleanCaption stands apart and works on text alone.
 */
#include "browser/main/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace tamso {

// The form gets no parent, so the unique_ptr is its sole owner. It has to exist before the first
// TopMenu call, which uses it as the parent of the new menu. The owner widget is the parent of the
// popup menus only, so the two groups have different lifetimes.
MainMenus::MainMenus(QWidget *owner) : m_owner(owner), m_form(std::make_unique<QWidget>())
{
    m_form->setObjectName(QStringLiteral("frmMenu"));
    m_form->setWindowTitle(QStringLiteral("Menu"));
    // File
    QMenu *file = TopMenu("mnuFile", QStringLiteral("&File"));
    // The last argument is display text, not a key binding: Add joins it to the caption. Changing
    // it here changes what the menu shows and nothing else.
    Add(file, "mnuFileNew", QStringLiteral("New .."), QStringLiteral("Ctrl+N"));
    Add(file, "mnuFileOpen", QStringLiteral("Open .."), QStringLiteral("Ctrl+O"));
    Add(file, "mnuFileClose", QStringLiteral("Close"), QStringLiteral("Ctrl+W"));
    Separator(file, "sepFile");
    Add(file, "mnuFileSave", QStringLiteral("Save"), QStringLiteral("Ctrl+S"));
    Add(file, "mnuFileSaveAs", QStringLiteral("Save As .."));
    Add(file, "mnuFileSaveTree", QStringLiteral("Save Tree .."));
    Separator(file, "sepFile1");
    Add(file, "mnuFileImport", QStringLiteral("Import .."));
    Add(file, "mnuFileExport", QStringLiteral("Export .."));
    Separator(file, "sepFile2");
    Add(file, "mnuFilePrint", QStringLiteral("Print .."), QStringLiteral("Ctrl+P"));
    Separator(file, "sepFile3");
    Add(file, "mnuFileMove", QStringLiteral("Move .."));
    Add(file, "mnuFileCopy", QStringLiteral("Copy .."));
    Add(file, "mnuFileRename", QStringLiteral("Rename .."));
    Add(file, "mnuFileDelete", QStringLiteral("Delete .."));
    Separator(file, "sepFile4");
    Add(file, "mnuFileProperties", QStringLiteral("Properties .."));
    Separator(file, "sepFile5");
    QMenu *recent = SubMenu(file, "mnuRecent", QStringLiteral("Recent Files"));
    // Four slots are created up front as mnuRecentFiles0 to mnuRecentFiles3 and kept in m_recent,
    // so later code can reuse them instead of adding actions. RecentItem does not check its index,
    // so callers must stay within 0 to 3. They go through Add and therefore also appear in
    // CommandItems, hidden ones included, between mnuFileProperties and mnuFileExit.
    for (int i = 0; i < 4; ++i) {
        // The byte array must outlive the Add call, which receives a bare pointer into it. Add
        // turns the characters into a QString, so nothing refers to the array after the loop step
        // ends.
        const QByteArray name = "mnuRecentFiles" + QByteArray::number(i);
        m_recent[i] = Add(recent, name.constData(), i == 0 ? QStringLiteral("(Empty)") : QString());
        // Slot 0 starts as a visible but greyed "(Empty)" line, while slots 1 to 3 are enabled but
        // hidden. Code that fills the list must therefore enable slot 0 and show the others,
        // besides setting their texts.
        m_recent[i]->setEnabled(i != 0);
        m_recent[i]->setVisible(i == 0);
    }
    Separator(file, "sepFile6");
    Add(file, "mnuFileExit", QStringLiteral("Exit"));

    // View
    QMenu *view = TopMenu("mnuView", QStringLiteral("&View"));
    QMenu *toolbars = SubMenu(view, "mnuViewToolbars", QStringLiteral("Toolbars"));
    for (const char *name : {"mnuViewTBStandard", "mnuViewTBAdvance", "mnuViewTBAddress"}) {
        // The names are wrapped in QLatin1String so that == compares characters; on two plain
        // const char pointers it would compare addresses. A name matching neither test gets the
        // last caption, so "mnuViewTBAddress" becomes "Address Bar", and so would a fourth name
        // added to the list without its own test.
        const QString caption = QLatin1String(name) == QLatin1String("mnuViewTBStandard") ? QStringLiteral("Standard Buttons")
                                : QLatin1String(name) == QLatin1String("mnuViewTBAdvance") ? QStringLiteral("Advance Buttons")
                                                                                           : QStringLiteral("Address Bar");
        QAction *item = Add(toolbars, name, caption);
        // Only a checkable action can show a check mark, so this precedes setting the state. All
        // three tool bar items start checked.
        item->setCheckable(true);
        item->setChecked(true);
    }
    QAction *statusBar = Add(view, "mnuViewStatusBar", QStringLiteral("StatusBar"));
    statusBar->setCheckable(true);
    statusBar->setChecked(true);
    Separator(view, "sepView");
    Add(view, "mnuViewTreeExpand", QStringLiteral("Expand"));
    Add(view, "mnuViewTreeCollapse", QStringLiteral("Collapse"));
    Separator(view, "sepView1");
    // std::pair deduces const char pointers from the literals, so texts of different lengths still
    // give one pair type, which the braced list needs.
    for (const auto &[name, caption] : {std::pair{"mnuViewLvIcons", "Icons"}, std::pair{"mnuViewLvSmallIcons", "Small Icons"},
                                        std::pair{"mnuViewLvList", "List"}, std::pair{"mnuViewLvDetail", "Details"},
                                        std::pair{"mnuViewLvThumbnails", "Thumbnails"}}) {
        QAction *item = Add(view, name, QLatin1String(caption));
        // The five view modes start unchecked, and no QActionGroup ties them together. Checking
        // one leaves the others as they are, so code that switches the mode has to clear the old
        // mark as well.
        item->setCheckable(true);
    }
    Separator(view, "sepView2");
    Add(view, "mnuViewLvChooseDetail", QStringLiteral("Choose Column Details .."));
    Separator(view, "sepView3");
    Add(view, "mnuViewRefresh", QStringLiteral("Refresh"), QStringLiteral("F5"));

    // Search
    QMenu *search = TopMenu("mnuSearch", QStringLiteral("&Search"));
    Add(search, "mnuSearchDialog", QStringLiteral("Open Search Window .."));
    Separator(search, "sepSearch");
    Add(search, "mnuSearchCatalog", QStringLiteral("Find in Opened Catalog .."), QStringLiteral("Ctrl+F"));
    Add(search, "mnuSearchDefault", QStringLiteral("Find in Default Search List .."), QStringLiteral("Ctrl+Shift+F"));

    // Comments
    QMenu *comments = TopMenu("mnuComments", QStringLiteral("&Comments"));
    Add(comments, "mnuCommentsAdd", QStringLiteral("Add/Remove Comment .."), QStringLiteral("F2"));
    Separator(comments, "sepComments");
    Add(comments, "mnuCommentsPopulate", QStringLiteral("Get All Comments .."));
    Add(comments, "mnuCommentsClear", QStringLiteral("Delete All Comments .."));
    Separator(comments, "sepComments1");
    Add(comments, "mnuCommentsCatDesc", QStringLiteral("Catalog Description .."), QStringLiteral("Ctrl+F2"));

    // Favorites
    QMenu *fave = TopMenu("mnuFavorite", QStringLiteral("F&avorites"));
    Add(fave, "mnuFaveAdd", QStringLiteral("Add to Favorites .."));
    Separator(fave, "sepFave1");
    Add(fave, "mnuFaveLoad", QStringLiteral("Open Favorites .."));
    Add(fave, "mnuFaveSave", QStringLiteral("Save Favorites As .."));
    Separator(fave, "sepFave2");
    Add(fave, "mnuFaveUpdate", QStringLiteral("Update Favorites .."));
    Add(fave, "mnuFaveExport", QStringLiteral("Export Favorites .."));
    Separator(fave, "sepFave3");
    Add(fave, "mnuFaveFind", QStringLiteral("Find Favorites .."), QStringLiteral("F3"));

    // Tools
    QMenu *tools = TopMenu("mnuTools", QStringLiteral("&Tools"));
    Add(tools, "mnuToolsClearRecent", QStringLiteral("Clear Recent Files List"));
    Add(tools, "mnuToolsViewLog", QStringLiteral("View Log .."));
    Separator(tools, "sepTools");
    Add(tools, "mnuToolsChangeVolume", QStringLiteral("Rename Volume Label .."));
    Add(tools, "mnuToolsChangePass", QStringLiteral("Change Password .."));
    Separator(tools, "sepTools1");
    Add(tools, "mnuToolsVerifyCatalog", QStringLiteral("Verify Catalog .."));
    Add(tools, "mnuToolsUpdateCatalog", QStringLiteral("Update Catalog .."));
    Separator(tools, "sepTools2");
    Add(tools, "mnuToolsPlaylist", QStringLiteral("MP3 Playlist Generator .."));
    Add(tools, "mnuToolsThumbs", QStringLiteral("Extract Thumbnails .."));
    Separator(tools, "sepTools3");
    Add(tools, "mnuToolsBatchExport", QStringLiteral("Batch Export Wizard .."));
    Add(tools, "mnuToolsDriveLetter", QStringLiteral("Change Drive Letter Wizard .."));
    Add(tools, "mnuToolsMigration", QStringLiteral("Catalog Migration Wizard .."));
    Separator(tools, "sepTools4");
    Add(tools, "mnuToolsPortable", QStringLiteral("Build Tamsorin Portable .."));

    // Options
    QMenu *options = TopMenu("mnuOptions", QStringLiteral("&Options"));
    Add(options, "mnuOptionsConfig", QStringLiteral("Configuration .."));
    Separator(options, "sepOptions");
    Add(options, "mnuOptionsGeneral", QStringLiteral("General Settings .."));
    Add(options, "mnuOptionsCatalog", QStringLiteral("Catalog Settings .."));
    Add(options, "mnuOptionsShell", QStringLiteral("Shell Integration .."));
    Add(options, "mnuOptionsPaths", QStringLiteral("Common Paths .."));
    Separator(options, "sepOptions1");
    Add(options, "mnuOptionsSetDefaults", QStringLiteral("Set Installation Defaults .."));

    // Extras
    QMenu *extras = TopMenu("mnuExtras", QStringLiteral("&Extras"));
    Add(extras, "mnuExtrasRename", QStringLiteral("Advanced Rename .."));
    Add(extras, "mnuExtrasDupe", QStringLiteral("Duplicated Files Finder .."));
    Add(extras, "mnuExtrasSplitter", QStringLiteral("File Splitter .."));
    Add(extras, "mnuExtrasNFO", QStringLiteral("VAV Ovovar .."));
    Add(extras, "mnuExtrasPhoto", QStringLiteral("Photo Rename .."));
    Add(extras, "mnuExtrasThumbnail", QStringLiteral("Thumbnail Maker .."));

    // Help
    QMenu *help = TopMenu("mnuHelp", QStringLiteral("&Help"));
    Add(help, "mnuHelpContents", QStringLiteral("Contents"), QStringLiteral("F1"));
    Add(help, "mnuHelpSearch", QStringLiteral("Search"));
    Add(help, "mnuHelpOnline", QStringLiteral("Online Help"));
    Separator(help, "sepHelp");
    Add(help, "mnuHelpSupport", QStringLiteral("Support and Questions"));
    Add(help, "mnuHelpFeedback", QStringLiteral("Send Feedback"));
    Separator(help, "sepHelp1");
    Add(help, "mnuHelpLicense", QStringLiteral("License Agreement"));
    Add(help, "mnuHelpDonate", QStringLiteral("Donate .."));
    Separator(help, "sepHelp2");
    Add(help, "mnuHelpAcknowledgments", QStringLiteral("Acknowledgments"));
    Add(help, "mnuHelpAbout", QStringLiteral("About Tamsorin"));

    // The folder tree's popup.
    QMenu *popTree = PopupMenu("mnuPopTree");
    Add(popTree, "mnuPopTreeExplorer", QStringLiteral("Explore"));
    Separator(popTree, "sepPopTree");
    // Captions repeat across menus: "Expand" is also in the View menu and in the file list's
    // popup. The object name tells them apart, which is why lookups go by name and not by text.
    Add(popTree, "mnuPopTreeExpand", QStringLiteral("Expand"));
    Add(popTree, "mnuPopTreeCollapse", QStringLiteral("Collapse"));
    Separator(popTree, "sepPopTree1");
    Add(popTree, "mnuPopTreeSave", QStringLiteral("Save Tree .."));
    Separator(popTree, "sepPopTree2");
    Add(popTree, "mnuPopTreeCopyTo", QStringLiteral("Copy to Folder .."));
    Add(popTree, "mnuPopTreeCopyPath", QStringLiteral("Copy Path"));
    Separator(popTree, "sepPopTree3");
    Add(popTree, "mnuPopTreeProperties", QStringLiteral("Properties"));

    // The file list's popup.
    QMenu *popList = PopupMenu("mnuPopList");
    Add(popList, "mnuPopListExpand", QStringLiteral("Expand"));
    Add(popList, "mnuPopListOpen", QStringLiteral("Open"));
    Add(popList, "mnuPopListExplorer", QStringLiteral("Explore"));
    Separator(popList, "sepPopList1");
    QMenu *openWith = SubMenu(popList, "mnuPopListOpenWith", QStringLiteral("Open With"));
    Add(openWith, "mnuPopListNotepad", QStringLiteral("Notepad"));
    Add(openWith, "mnuPopListWordpad", QStringLiteral("Wordpad"));
    // Separator names share one numbering across this popup and its submenu: sepPopList2 and
    // sepPopList3 sit inside Open With, and sepPopList4 is back in the popup itself.
    Separator(openWith, "sepPopList2");
    Add(openWith, "mnuPopListNFO", QStringLiteral("VAV Ovovar"));
    Separator(openWith, "sepPopList3");
    Add(openWith, "mnuPopListChoose", QStringLiteral("Choose Program .."));
    Separator(popList, "sepPopList4");
    Add(popList, "mnuPopListSplitFile", QStringLiteral("Split File .."));
    Separator(popList, "sepPopList5");
    Add(popList, "mnuPopListExtractTo", QStringLiteral("Extract to .."));
    Add(popList, "mnuPopListCopyTo", QStringLiteral("Copy to Folder .."));
    Add(popList, "mnuPopListCopyShortcut", QStringLiteral("Copy Shortcut"));
    Separator(popList, "sepPopList6");
    Add(popList, "mnuPopListCommentAdd", QStringLiteral("Add/Remove Comment .."));
    Separator(popList, "sepPopList7");
    Add(popList, "mnuPopListProperties", QStringLiteral("Properties"));

    // The favorites tree's popup.
    QMenu *popFaveTree = PopupMenu("mnuPopFaveTree");
    Add(popFaveTree, "mnuPopFaveTreeNewFolder", QStringLiteral("New Folder .."));
    Add(popFaveTree, "mnuPopFaveTreeAddCatalogs", QStringLiteral("Add Catalogs .."));
    Separator(popFaveTree, "sepPopFaveTree");
    Add(popFaveTree, "mnuPopFaveTreeRenameFolder", QStringLiteral("Rename Folder .."));
    Add(popFaveTree, "mnuPopFaveTreeResortFolder", QStringLiteral("Resort Folders"));
    Add(popFaveTree, "mnuPopFaveTreeMoveFolder", QStringLiteral("Move Folder .."));
    Add(popFaveTree, "mnuPopFaveTreeDeleteFolder", QStringLiteral("Delete Folder .."));
    Separator(popFaveTree, "sepPopFaveTree1");
    Add(popFaveTree, "mnuPopFaveTreeExpand", QStringLiteral("Expand Tree"));
    Add(popFaveTree, "mnuPopFaveTreeCollapse", QStringLiteral("Collapse Tree"));

    // The favorites list's popup.
    QMenu *popFaveList = PopupMenu("mnuPopFaveList");
    Add(popFaveList, "mnuPopFaveListAddCatalogs", QStringLiteral("Add Catalogs .."), QStringLiteral("Ctrl+Ins"));
    Add(popFaveList, "mnuPopFaveListRemoveCatalogs", QStringLiteral("Remove Catalogs"), QStringLiteral("Del"));
    Separator(popFaveList, "sepPopFaveList");
    // F2 is also shown for mnuCommentsAdd in the Comments menu. As both are plain text, Qt sees no
    // ambiguous shortcut between them.
    Add(popFaveList, "mnuPopFaveListRenameCatalog", QStringLiteral("Rename Catalog .."), QStringLiteral("F2"));
    Separator(popFaveList, "sepPopFaveList1");
    Add(popFaveList, "mnuPopFaveListProperties", QStringLiteral("Properties"));

    // The archive view's popup.
    QMenu *popArc = PopupMenu("mnuPopArc");
    Add(popArc, "mnuPopArcOpen", QStringLiteral("Open"));
    Add(popArc, "mnuPopArcExtractTo", QStringLiteral("Extract to .."));
}

// Deleting the form deletes the nine bar menus, their submenus and their actions with it. The
// popup menus are children of the owner widget and stay until that is destroyed. Pointers obtained
// from Item, Menu or BarMenus must not be used after their menu is gone.
MainMenus::~MainMenus() = default;

// Finds commands, separators and the actions of submenus. Bar menus and popups are not filed in
// this hash, so "mnuRecent" gives an action but "mnuFile" gives nullptr. The match is case
// sensitive.
QAction *MainMenus::Item(const QString &name) const
{
    return m_items.value(name);
}

// Covers all three kinds of menu: "mnuFile", "mnuRecent" and "mnuPopTree" are all found here.
QMenu *MainMenus::Menu(const QString &name) const
{
    return m_menus.value(name);
}

// For example, "New ..\tCtrl+N" is cut to "New ..", loses its dots to become "New " and is trimmed
// to "New"; "F&avorites" becomes "Favorites". The result is lossy, since "a.b" and "ab" come out
// the same, so it cannot identify an item.
QString MainMenus::CleanCaption(const QString &text)
{
    QString caption = text;
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    // Without a Tab indexOf gives -1, and truncate treats a negative position as zero, so an
    // unguarded call would empty every caption that has no shortcut.
    if (tab >= 0)
        caption.truncate(tab);
    caption.remove(QLatin1Char('&'));
    caption.remove(QLatin1Char('.'));
    // Trimming comes last because removing the dots of " .." leaves a space at the end.
    return caption.trimmed();
}

// Creates a command owned by its menu. Names must be unique across all menus, because a second
// insert under the same name replaces the first in the hash, while both would stay in m_commands.
QAction *MainMenus::Add(QMenu *menu, const char *name, const QString &caption, const QString &shortcut)
{
    // QMenu draws the part after a Tab in its shortcut column. An empty shortcut adds no Tab, so
    // the text is then exactly the caption.
    QAction *item = menu->addAction(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut);
    item->setObjectName(QLatin1String(name));
    m_items.insert(item->objectName(), item);
    m_commands.append(item);
    return item;
}

// A separator is filed by name, so it can be fetched and hidden along with its neighbours, but it
// is kept out of m_commands, which holds only items a user can choose.
QAction *MainMenus::Separator(QMenu *menu, const char *name)
{
    QAction *item = menu->addSeparator();
    item->setObjectName(QLatin1String(name));
    m_items.insert(item->objectName(), item);
    return item;
}

// The menu and its action share one name: Item(name) gives the entry in the parent, for enabling
// or hiding, and Menu(name) gives the menu to fill or pop up. The parent menu owns the new one.
QMenu *MainMenus::SubMenu(QMenu *parent, const char *name, const QString &caption)
{
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    m_items.insert(menu->objectName(), menu->menuAction());
    m_menus.insert(menu->objectName(), menu);
    m_allMenus.append(menu);
    return menu;
}

QMenu *MainMenus::TopMenu(const char *name, const QString &caption)
{
    auto *menu = new QMenu(caption, m_form.get());
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    // Adding the action to the form does not transfer ownership; it only extends the form's
    // actions(). This and the append to m_barMenus happen in the same call, which keeps the two in
    // the same order.
    m_form->addAction(menu->menuAction());
    m_menus.insert(menu->objectName(), menu);
    m_barMenus.append(menu);
    m_allMenus.append(menu);
    return menu;
}

// A popup has no caption and joins neither the form nor m_barMenus, so it never shows up in the
// menu bar. It is reached through Menu(name), and the pointer is good only while the owner widget
// lives.
QMenu *MainMenus::PopupMenu(const char *name)
{
    auto *menu = new QMenu(m_owner);
    menu->setObjectName(QLatin1String(name));
    m_menus.insert(menu->objectName(), menu);
    m_allMenus.append(menu);
    return menu;
}

} // namespace tamso
