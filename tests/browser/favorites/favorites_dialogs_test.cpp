// The favorites folder picker and Add to Favorites: what each way of
// closing the picker answers, new folders made from either dialog, and the
// catalogs the add dialog accepts and refuses.
#include "tests/browser/browser_rig.h"

#include "browser/main/favorites_panel.h"
#include "browser/favorites/frmfavorites.h"
#include "browser/program/main_dialogs.h"
#include "catalog/favorites_model.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace tamso::testing {

namespace {

// Builds a folder in memory and appends it, so its place in the list follows the order of the
// calls. A tree model over the list does not learn of it here, so the caller rebuilds the model
// once the folders are in.
void AddFolder(FavoritesList &list, const QString &key, const QStringList &catalogs = {})
{
    FavoritesFolder f;
    f.key = key;
    for (const QString &c : catalogs)
        f.items.push_back({c, 0});
    list.folders.push_back(f);
}

// Every test starts from the same three folders, and the tests address them by list index: 0 is
// the root, 1 is Music with one catalog, 2 is Empty. Adding or reordering folders in SetUp()
// shifts those numbers everywhere below.
class FavoritesDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        FavoritesList &list = rig.window->Favorites();
        list.folders.clear();
        AddFolder(list, QStringLiteral("Favorites\\"));
        AddFolder(list, QStringLiteral("Favorites\\Music\\"), {QStringLiteral("/c/one.tmc")});
        AddFolder(list, QStringLiteral("Favorites\\Empty\\"));
        // The list was changed behind the model's back, so the tree is rebuilt before any test
        // selects a folder by index.
        rig.window->favoritesTreeModel->Rebuild();
        // A new object on each call, so a run callback set earlier is gone; set run after SetUp().
        dialogs = new MainDialogs(*rig.window);
    }

    MainRig rig;
    MainDialogs *dialogs = nullptr;
};

enum class Close { PlainClick, ShiftClick, CtrlClick, Enter, Cancel, Escape, CloseBox };

// One way of closing the picker and the answer it must give. The expected values stand in the
// order folder key, Recurse, ClearList.
struct PickCase {
    Close close;
    bool recurseTicked;
    FavoritesBrowserResult expected;
};

TEST_F(FavoritesDialogs, EveryWayOfClosingThePickerAnswers)
{
    const QString music = QStringLiteral("Favorites\\Music\\");
    // Only a plain mouse click on OK asks for the list to be cleared; Shift, Ctrl and the Enter
    // key keep it. The three ways of giving up return an empty key and false for both flags, even
    // though the recurse box was ticked.
    const PickCase cases[] = {
        {Close::PlainClick, true, {music, true, true}},
        {Close::PlainClick, false, {music, false, true}},
        {Close::ShiftClick, true, {music, true, false}},
        {Close::CtrlClick, true, {music, true, false}},
        {Close::Enter, true, {music, true, false}},
        {Close::Cancel, true, {QString(), false, false}},
        {Close::Escape, true, {QString(), false, false}},
        {Close::CloseBox, true, {QString(), false, false}},
    };
    for (const PickCase &c : cases) {
        // A failure prints the enumerator's number, so 4 means Cancel. Both PlainClick rows print
        // 0.
        SCOPED_TRACE(static_cast<int>(c.close));
        // Takes the place of the user: it is handed the dialog, works it, and returns the dialog's
        // result code as a modal run would. The dynamic_cast to a reference throws if another kind
        // of dialog arrives.
        dialogs->run = [&](QDialog &d) {
            auto &picker = dynamic_cast<frmFaveBrowse &>(d);
            // The picker has to be shown first, or the isVisible() check at the end would pass
            // without anything having closed it.
            picker.show();
            picker.SelectFolder(1);
            picker.chkRecurse->setChecked(c.recurseTicked);
            switch (c.close) {
            case Close::PlainClick: QTest::mouseClick(picker.cmdOK, Qt::LeftButton); break;
            case Close::ShiftClick: QTest::mouseClick(picker.cmdOK, Qt::LeftButton, Qt::ShiftModifier); break;
            case Close::CtrlClick: QTest::mouseClick(picker.cmdOK, Qt::LeftButton, Qt::ControlModifier); break;
            case Close::Enter: QTest::keyClick(&picker, Qt::Key_Return); break;
            case Close::Cancel: QTest::mouseClick(picker.cmdCancel, Qt::LeftButton); break;
            case Close::Escape: QTest::keyClick(&picker, Qt::Key_Escape); break;
            case Close::CloseBox: picker.close(); break;
            }
            EXPECT_FALSE(picker.isVisible());
            return picker.result();
        };
        const FavoritesBrowserResult r = dialogs->ShowFavoritesBrowser(rig.window.get(), QString(), false);
        EXPECT_EQ(r.FolderKey, c.expected.FolderKey);
        EXPECT_EQ(r.Recurse, c.expected.Recurse);
        EXPECT_EQ(r.ClearList, c.expected.ClearList);
    }
}

// The last argument decides which control is usable: true enables the New button and disables the
// recurse box, false does the opposite. An empty text brings up the default wording.
TEST_F(FavoritesDialogs, PickerShowsTheCallersTextAndTheRightButton)
{
    dialogs->run = [](QDialog &d) {
        auto &picker = dynamic_cast<frmFaveBrowse &>(d);
        EXPECT_EQ(picker.lblDesc->text(), QStringLiteral("Pick one."));
        EXPECT_TRUE(picker.cmdNew->isEnabled());
        EXPECT_FALSE(picker.chkRecurse->isEnabled());
        picker.show();
        QTest::keyClick(&picker, Qt::Key_Return); // nothing chosen: the root
        return picker.result();
    };
    EXPECT_EQ(dialogs->ShowFavoritesBrowser(nullptr, QStringLiteral("Pick one."), true).FolderKey,
              QStringLiteral("Favorites\\"));
    dialogs->run = [](QDialog &d) {
        auto &picker = dynamic_cast<frmFaveBrowse &>(d);
        EXPECT_EQ(picker.lblDesc->text(), QString::fromLatin1(kDefaultPickerText));
        EXPECT_FALSE(picker.cmdNew->isEnabled());
        EXPECT_TRUE(picker.chkRecurse->isEnabled());
        EXPECT_TRUE(picker.chkRecurse->isChecked());
        picker.reject();
        return picker.result();
    };
    dialogs->ShowFavoritesBrowser(nullptr, QString(), false);
}

// The typed " a/b " loses its outer spaces and its slash becomes an underscore, and the folder
// goes below the selected one, giving Favorites\Music\a_b\. OK is clicked with no further
// selection, so the returned key shows that the new folder was selected.
TEST_F(FavoritesDialogs, NewFolderInThePickerIsSanitisedSelectedAndInTheMainTree)
{
    rig.prompts.inputs = {QStringLiteral(" a/b ")};
    dialogs->run = [](QDialog &d) {
        auto &picker = dynamic_cast<frmFaveBrowse &>(d);
        picker.show();
        picker.SelectFolder(1);
        QTest::mouseClick(picker.cmdNew, Qt::LeftButton);
        QTest::mouseClick(picker.cmdOK, Qt::LeftButton);
        return picker.result();
    };
    const FavoritesBrowserResult r = dialogs->ShowFavoritesBrowser(nullptr, QString(), true);
    EXPECT_EQ(r.FolderKey, QStringLiteral("Favorites\\Music\\a_b\\"));
    const int made = FindFavoritesFolder(rig.window->Favorites(), r.FolderKey);
    ASSERT_GE(made, 0);
    EXPECT_TRUE(rig.window->favoritesTreeModel->IndexOfFolder(made).isValid());

    // The same name again: refused with a warning, nothing added.
    rig.prompts.inputs = {QStringLiteral("a/b")};
    // Counted after the first folder was made, so the refused second attempt must leave this
    // number unchanged.
    const std::size_t folders = rig.window->Favorites().folders.size();
    dialogs->run = [](QDialog &d) {
        auto &picker = dynamic_cast<frmFaveBrowse &>(d);
        picker.SelectFolder(1);
        picker.cmdNew_Click();
        picker.reject();
        return 0;
    };
    dialogs->ShowFavoritesBrowser(nullptr, QString(), true);
    EXPECT_EQ(rig.window->Favorites().folders.size(), folders);
    // One message over both runs: the refusal gave it, and the successful creation gave none.
    EXPECT_EQ(rig.prompts.messages.size(), 1);
}

// Add to Favorites with the open catalog's path.
struct AddCase {
    const char *name;
    QString path;         // the open catalog
    int folder;           // selected in the dialog
    bool added;           // the dialog closed with the catalog added
    // Read only when added is true. Refused rows are checked against folder 2 instead, so they
    // must select that folder.
    QStringList expected; // the catalogs of that folder afterwards
    QString message;
    int tab = 1;          // the main window's tab meanwhile
    int shownBefore = 0;  // the folder the favorites panel showed before
    QString status;       // status panel 1 afterwards ("" when not checked)
};

TEST_F(FavoritesDialogs, AddToFavoritesAcceptsAndRefuses)
{
    const QString ready = QStringLiteral("Ready");
    // The Music rows count the catalog already there: one.tmc plus three.tmc gives "2 catalogs in
    // Music". The third row adds to the folder already on show, where the panel must refresh
    // without a change of folder. The duplicate row selects Empty while one.tmc sits in Music, so
    // the refusal covers other folders than the selected one.
    const AddCase cases[] = {
        {"first entry of an empty folder", QStringLiteral("/c/two.tmc"), 2, true, {QStringLiteral("/c/two.tmc")},
         QStringLiteral("The catalog is added in: 'Favorites\\Empty\\'"), 1, 0, QStringLiteral("1 catalogs in Empty")},
        {"appended after the last", QStringLiteral("/c/three.tmc"), 1, true,
         {QStringLiteral("/c/one.tmc"), QStringLiteral("/c/three.tmc")},
         QStringLiteral("The catalog is added in: 'Favorites\\Music\\'"), 1, 0, QStringLiteral("2 catalogs in Music")},
        {"into the folder the panel shows", QStringLiteral("/c/four.tmc"), 1, true,
         {QStringLiteral("/c/one.tmc"), QStringLiteral("/c/four.tmc")},
         QStringLiteral("The catalog is added in: 'Favorites\\Music\\'"), 1, 1, QStringLiteral("2 catalogs in Music")},
        {"from the Folders tab", QStringLiteral("/c/five.tmc"), 2, true, {QStringLiteral("/c/five.tmc")},
         QStringLiteral("The catalog is added in: 'Favorites\\Empty\\'"), 0, 2, ready},
        {"already in a folder", QStringLiteral("/c/one.tmc"), 2, false, {},
         QStringLiteral("The specified catalog already exists in the Favorites."), 1, 0, QString()},
        {"untitled", QString(), 2, false, {},
         QStringLiteral("Please save the catalog first: only a catalog file can be added to the Favorites."), 1, 0,
         QString()},
    };
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp() once per test, not per row. Without this call the catalogs
        // would pile up: Music would hold three after the third row, not two.
        SetUp();
        rig.prompts.messages.clear();
        rig.window->SelectTab(c.tab);
        rig.window->favoritesPanel->SelectFolder(c.shownBefore);
        // Set after the tab and folder are selected, so that nothing those steps write can replace
        // it. The Folders tab row expects to find this text untouched.
        rig.window->SetStatusText(1, ready);
        rig.window->Catalog().currentCatalogPath = c.path;
        bool stayedOpen = false;
        dialogs->run = [&](QDialog &d) {
            auto &add = dynamic_cast<frmFaveAdd &>(d);
            EXPECT_EQ(add.Text1->text(), c.path);
            add.show();
            add.SelectFolder(c.folder);
            QTest::mouseClick(add.cmdOK, Qt::LeftButton);
            // Read before reject(), which hides the dialog in any case. After an accepted click
            // reject() also turns the result back to Rejected, so the rows that add a catalog pass
            // only if adding does not depend on the code returned here.
            stayedOpen = add.isVisible();
            add.reject();
            return add.result();
        };
        dialogs->AddToFavorites();
        EXPECT_EQ(stayedOpen, !c.added);
        // An assert, because the next line reads the first message.
        ASSERT_EQ(rig.prompts.messages.size(), 1);
        EXPECT_EQ(rig.prompts.messages[0], c.message);
        if (c.added) {
            EXPECT_EQ(FolderCatalogs(rig.window->Favorites(), c.folder), c.expected);
            // Adding also moves the main window to the target folder: the panel, the tree's
            // current item and the list's row count must all agree, whichever folder was shown
            // before.
            EXPECT_EQ(rig.window->FavoritesCmds().ShownFolder(), c.folder);
            EXPECT_EQ(rig.window->favoritesTreeModel->FolderOf(rig.window->TreeView2->currentIndex()), c.folder);
            EXPECT_EQ(rig.window->favoritesListModel->rowCount(), c.expected.size());
        } else {
            EXPECT_EQ(FolderCatalogs(rig.window->Favorites(), 2), QStringList());
        }
        // The Favorites tab says how many catalogs the folder now has; the
        // Folders tab's status is the file list's, whatever the favorites do.
        if (!c.status.isEmpty()) {
            EXPECT_EQ(rig.window->StatusText(1), c.status);
        }
    }
    rig.window->SelectTab(0);
}

// OK follows the New Folder button with no selection in between, so the catalog must land in Rock
// and not in its parent Music.
TEST_F(FavoritesDialogs, NewFolderInTheAddDialogThenAdd)
{
    rig.window->Catalog().currentCatalogPath = QStringLiteral("/c/new.tmc");
    rig.prompts.inputs = {QStringLiteral("Rock")};
    dialogs->run = [](QDialog &d) {
        auto &add = dynamic_cast<frmFaveAdd &>(d);
        add.show();
        add.SelectFolder(1);
        QTest::mouseClick(add.cmdNewFolder, Qt::LeftButton);
        QTest::mouseClick(add.cmdOK, Qt::LeftButton);
        return add.result();
    };
    dialogs->AddToFavorites();
    const int rock = FindFavoritesFolder(rig.window->Favorites(), QStringLiteral("Favorites\\Music\\Rock\\"));
    ASSERT_GE(rock, 0);
    EXPECT_EQ(FolderCatalogs(rig.window->Favorites(), rock), QStringList{QStringLiteral("/c/new.tmc")});
}

TEST_F(FavoritesDialogs, NoTextOfThePickerOrTheAddDialogIsCut)
{
    rig.window->Catalog().currentCatalogPath = QStringLiteral("/media/anna/Catalogs/a catalog with a rather long name.tmc");
    // Both dialogs are built inside the callback, so each size gets fresh ones laid out for it.
    // The long path above gives the add dialog a wide text to cope with.
    tamso::test::AtLargerFontSizes([&](const char *size) {
        frmFaveBrowse picker(rig.window->Favorites(), &rig.window->FavoritesCmds(), rig.window.get());
        frmFaveAdd add(rig.window->Favorites(), rig.window->FavoritesCmds(), rig.prompts,
                       rig.window->Catalog().currentCatalogPath, rig.window.get());
        EXPECT_EQ(tamso::test::CutTextsOfEach({&picker, &add}), QStringList()) << size;
    });
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application object is constructed, so this must come
    // first. With offscreen the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style keeps widget sizes from following the desktop's own style, which matters to
    // the cut text test.
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
