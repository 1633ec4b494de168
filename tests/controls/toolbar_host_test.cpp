/*
 * Drives a document window whose menu row takes over the icon and the minimise, restore and close
 * buttons of a maximised document. Shown builds and activates the window; the tests then change a
 * document's state or click a button, call Settle so that posted work runs, and compare
 * visibility, geometry and window flags. Other tests call the row layout directly with fixed
 * sizes, use a host on a form without a document area, or grab a pixel to see which background
 * picture is painted.
 */
#include "mdi_window.h"

#include <QApplication>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using testing::MdiWindow;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "toolbar_host_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the test pointer devices outlive a static one.
    static QApplication *app = [] {
        auto *made = new QApplication(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        return made;
    }();
    return *app;
}

// The window shown with both documents, none maximised.
struct Shown {
    // Members are initialised in this order: the application has to exist before the widgets of
    // mdi, and mdi before the searches in its host. A name that is not found leaves a null
    // pointer.
    QApplication &app = App();
    MdiWindow mdi;
    QWidget *icon = mdi.host->findChild<QWidget *>(QStringLiteral("picIcon"));
    QToolButton *minimize = mdi.host->findChild<QToolButton *>(QStringLiteral("cmdMinimize"));
    QToolButton *restore = mdi.host->findChild<QToolButton *>(QStringLiteral("cmdRestore"));
    QToolButton *close = mdi.host->findChild<QToolButton *>(QStringLiteral("cmdClose"));
    Shown()
    {
        mdi.window.show();
        mdi.docs[0]->show();
        mdi.docs[1]->show();
        QApplication::setActiveWindow(&mdi.window);
        // EXPECT and not ASSERT, because a failing ASSERT returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mdi.window));
        QApplication::processEvents();
    }
    ~Shown()
    {
        // Tests may leave the system menu open. Popups can be stacked, so closing goes on until
        // none is active, before the members are destroyed.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    // This and NoneShown are not opposites: with only some of the four widgets visible both are
    // false, so a half-built row passes neither check.
    bool CaptionShown() const { return icon->isVisible() && minimize->isVisible() && restore->isVisible() && close->isVisible(); }
    bool NoneShown() const { return !icon->isVisible() && !minimize->isVisible() && !restore->isVisible() && !close->isVisible(); }
    // Samples one pixel just inside the corner; the tests tell the documents apart by the colour
    // found there, (200, 40, 40) for docs[1] and (0, 90, 200) for docs[0].
    QColor IconColour() { return icon->grab().toImage().pixelColor(1, 1); }
    void Settle()
    {
        // Several rounds, so that work posted while one round is handled gets its turn too. The
        // host posts its actions, so checks made before this would still see the old state.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST(ToolbarHostMdi, AMaximisedDocumentPutsItsIconAndButtonsOnTheRow)
{
    Shown s;
    ASSERT_TRUE(s.icon && s.minimize && s.restore && s.close);
    ASSERT_NE(s.mdi.host->Watcher(), nullptr);
    EXPECT_EQ(s.mdi.host->Watcher()->MdiClient(), s.mdi.area);
    EXPECT_TRUE(s.NoneShown());
    QWidget *bar = s.mdi.menuBar->hWnd();
    EXPECT_EQ(bar->x(), 2);
    // Kept for the end of the test: the area loses its frame while a document is maximised and
    // must get this same shape back.
    const QFrame::Shape frame = s.mdi.area->frameShape();

    s.mdi.docs[1]->showMaximized();
    s.Settle();
    EXPECT_TRUE(s.mdi.host->ChildMaximised());
    EXPECT_EQ(s.mdi.host->MaximisedChild(), s.mdi.docs[1]);
    ASSERT_TRUE(s.CaptionShown());
    const int small = s.mdi.host->style()->pixelMetric(QStyle::PM_SmallIconSize);
    EXPECT_EQ(s.icon->geometry().topLeft().x(), 2) << "the icon first";
    EXPECT_EQ(s.icon->size(), QSize(small, small));
    EXPECT_EQ(bar->x(), 2 + small + 2) << "the menu bar after it";
    // Minimise, restore, close at the right end, a pixel apart.
    const int w = s.mdi.host->width();
    // Three buttons and two one-pixel gaps end at the right edge. With a width of 300 and small at
    // 16 they start at 300 - 48 - 2 = 250, 267 and 284, and the last one ends at 299, which is w -
    // 1.
    EXPECT_EQ(s.minimize->geometry(), QRect(w - 3 * small - 2, (s.mdi.host->height() - small) / 2, small, small));
    EXPECT_EQ(s.restore->x(), s.minimize->x() + small + 1);
    EXPECT_EQ(s.close->x(), s.restore->x() + small + 1);
    EXPECT_EQ(s.close->geometry().right(), w - 1);
    EXPECT_LE(bar->geometry().right(), s.minimize->x()) << "the bar ends where the buttons begin";
    EXPECT_EQ(s.IconColour(), QColor(200, 40, 40)) << "the maximised document's icon";
    EXPECT_TRUE(s.mdi.docs[1]->windowFlags() & Qt::FramelessWindowHint) << "its caption is the host's row";
    EXPECT_EQ(s.mdi.area->frameShape(), QFrame::NoFrame);

    // Another document comes up maximised: its icon, its caption gone.
    s.mdi.area->setActiveSubWindow(s.mdi.docs[0]);
    s.Settle();
    EXPECT_EQ(s.mdi.host->MaximisedChild(), s.mdi.docs[0]);
    EXPECT_TRUE(s.CaptionShown());
    EXPECT_EQ(s.IconColour(), QColor(0, 90, 200));
    EXPECT_TRUE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(s.mdi.docs[1]->windowFlags() & Qt::FramelessWindowHint);

    QTest::mouseClick(s.restore, Qt::LeftButton);
    s.Settle();
    EXPECT_FALSE(s.mdi.docs[0]->isMaximized());
    EXPECT_FALSE(s.mdi.host->ChildMaximised());
    EXPECT_TRUE(s.NoneShown());
    EXPECT_FALSE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint) << "the caption is back";
    EXPECT_EQ(s.mdi.area->frameShape(), frame);
    EXPECT_EQ(bar->x(), 2);
}

TEST(ToolbarHostMdi, MinimiseAndCloseActOnTheMaximisedDocument)
{
    Shown s;
    s.mdi.docs[0]->showMaximized();
    s.Settle();
    ASSERT_TRUE(s.CaptionShown());
    QTest::mouseClick(s.minimize, Qt::LeftButton);
    EXPECT_FALSE(s.mdi.docs[0]->isMinimized()) << "posted, not done on the spot";
    s.Settle();
    EXPECT_TRUE(s.mdi.docs[0]->isMinimized());
    EXPECT_TRUE(s.mdi.docs[0]->isVisible()) << "shown minimised, with its caption";
    EXPECT_TRUE(s.mdi.area->viewport()->rect().contains(s.mdi.docs[0]->geometry())) << "along the area's bottom";
    EXPECT_FALSE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(s.NoneShown());

    s.mdi.docs[1]->showMaximized();
    // docs[0] is still there, minimised, so docs[1] is made active explicitly before the host is
    // asked for its maximised child.
    s.mdi.area->setActiveSubWindow(s.mdi.docs[1]);
    s.Settle();
    ASSERT_EQ(s.mdi.host->MaximisedChild(), s.mdi.docs[1]);
    // A QPointer turns null when its object is destroyed, and WA_DeleteOnClose makes closing
    // destroy the document. Together they prove that it was really closed and not just hidden.
    QPointer<QMdiSubWindow> closing = s.mdi.docs[1];
    closing->setAttribute(Qt::WA_DeleteOnClose);
    QTest::mouseClick(s.close, Qt::LeftButton);
    s.Settle();
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(s.mdi.area->subWindowList().size(), 1);
    // closing is null by now, so this line demands that the host still reports a maximised
    // document.
    EXPECT_NE(s.mdi.host->MaximisedChild(), closing.data());
}

TEST(ToolbarHostMdi, TheIconOpensTheDocumentsSystemMenuBelowIt)
{
    Shown s;
    s.mdi.docs[0]->showMaximized();
    s.Settle();
    ASSERT_TRUE(s.icon->isVisible());
    QTest::mouseClick(s.icon, Qt::LeftButton, {}, QPoint(3, 3));
    QMenu *menu = s.mdi.host->SystemMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    EXPECT_GT(menu->y(), s.icon->mapToGlobal(QPoint(0, s.icon->height())).y()) << "below the icon";
    // Choosing one acts on the document.
    QAction *restoreItem = nullptr;
    // The mnemonic mark may stand before any letter of the text, so it is taken out before the
    // comparison.
    for (QAction *action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("Restore"))
            restoreItem = action;
    ASSERT_NE(restoreItem, nullptr);
    // The menu is closed first and the item triggered from code, which tests the item's link to
    // the document without depending on where it is drawn.
    menu->close();
    restoreItem->trigger();
    s.Settle();
    EXPECT_FALSE(s.mdi.docs[0]->isMaximized());
    EXPECT_TRUE(s.NoneShown());
    s.mdi.docs[0]->showMaximized();
    s.Settle();
    QTest::mouseDClick(s.icon, Qt::LeftButton, {}, QPoint(3, 3));
    s.Settle();
    EXPECT_TRUE(s.mdi.docs[0]->isMaximized()) << "a double click does nothing more";
}

TEST(ToolbarHostMdi, HiddenButtonsAndTheModeSwitchedOff)
{
    Shown s;
    s.mdi.host->setMDIToolbarHideButtons(true);
    s.mdi.docs[0]->showMaximized();
    s.Settle();
    // What shows of a maximised document: its contents from the area's top
    // left corner (no caption above them), and whether the row carries its
    // icon and buttons.
    auto contentsAtTheTop = [&] {
        QWidget *contents = s.mdi.docs[0]->widget();
        return contents->mapTo(s.mdi.area->viewport(), QPoint(0, 0)) == QPoint(0, 0);
    };
    // The first round repeats the value set before the document was maximised; the next two change
    // it each way while it is maximised.
    for (bool hide : {true, false, true}) {
        SCOPED_TRACE(hide ? "buttons hidden" : "buttons shown");
        s.mdi.host->setMDIToolbarHideButtons(hide);
        s.Settle();
        EXPECT_TRUE(s.mdi.host->ChildMaximised());
        EXPECT_EQ(s.mdi.host->MDIToolbarHideButtons(), hide);
        EXPECT_EQ(s.NoneShown(), hide);
        EXPECT_EQ(s.CaptionShown(), !hide);
        EXPECT_TRUE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint) << "no caption of its own either way";
        EXPECT_TRUE(contentsAtTheTop());
        // The bar moves over only when the icon is there: with a 16 pixel icon, x is 20 with the
        // buttons shown and 2 with them hidden.
        EXPECT_EQ(s.mdi.menuBar->hWnd()->x(), hide ? 2 : 2 + s.icon->width() + 2);
    }
    // Another document maximised in its place, buttons still hidden: it
    // loses its caption and the first gets its own back.
    s.mdi.area->setActiveSubWindow(s.mdi.docs[1]);
    s.Settle();
    EXPECT_EQ(s.mdi.host->MaximisedChild(), s.mdi.docs[1]);
    EXPECT_TRUE(s.mdi.docs[1]->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(s.NoneShown());
    // Goes back to the first document, so that showNormal acts on the one that is maximised.
    s.mdi.area->setActiveSubWindow(s.mdi.docs[0]);
    s.Settle();
    s.mdi.docs[0]->showNormal();
    s.Settle();
    EXPECT_FALSE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint) << "restored with its caption";
    EXPECT_FALSE(contentsAtTheTop());
    s.mdi.host->setMDIToolbarHideButtons(false);
    s.mdi.docs[0]->showMaximized();
    s.Settle();
    EXPECT_TRUE(s.CaptionShown());

    // Switched off while docs[0] is still maximised: the host has to give the document its caption
    // back at once, and not wait for it to be restored.
    s.mdi.host->setMDIToolbar(false);
    s.Settle();
    EXPECT_EQ(s.mdi.host->Watcher(), nullptr);
    EXPECT_TRUE(s.NoneShown());
    EXPECT_FALSE(s.mdi.docs[0]->windowFlags() & Qt::FramelessWindowHint);
    s.mdi.docs[0]->showNormal();
    s.mdi.docs[1]->showMaximized();
    s.Settle();
    EXPECT_TRUE(s.NoneShown()) << "no longer watched";
}

TEST(ToolbarHostMdi, MinimumWidthAndRowHeight)
{
    Shown s;
    // A menu bar with a single entry gives the height of one row in the current font, so no pixel
    // height is fixed here.
    QMenuBar probe;
    probe.addAction(QStringLiteral("M"));
    const int row = probe.sizeHint().height();
    const int small = s.mdi.host->style()->pixelMetric(QStyle::PM_SmallIconSize);
    EXPECT_EQ(s.mdi.host->sizeHint().height(), row + 2) << "one menu row";
    // Room for the bar, the icon, three buttons counted as wide as a row is high, and 5 pixels
    // over. With a bar of 200, an icon of 16 and a row of 20 that is 200 + 16 + 60 + 5 = 281.
    EXPECT_EQ(s.mdi.host->MDIToolbarMinWidth(), s.mdi.menuBar->ToolbarWidth() + small + 3 * row + 5);
}

TEST(ToolbarHostMdi, RowsOfTheMenuRow)
{
    // The first flag is set for the bars and clear for the icon, the second is set for a bar that
    // can wrap, and the size is the one the item asks for.
    const HostItem icon{false, false, QSize(16, 16)};
    const HostItem menu{true, false, QSize(200, 12)};
    const HostItem wideMenu{true, false, QSize(320, 12)};
    const HostItem wrapping{true, true, QSize(400, 22)};
    struct Case {
        const char *what;
        std::vector<HostItem> items;
        bool mdi;
        // Where the caption buttons begin, or -1 when there are none to keep clear of.
        int captionLeft;
        std::vector<QRect> places;
    } cases[] = {
        {"a short bar is centred on the icon's row", {icon, menu}, false, -1,
         {QRect(2, 1, 16, 16), QRect(20, 2, 200, 12)}},
        {"in MDI mode the bar stays at the row's top", {icon, menu}, true, -1,
         {QRect(2, 1, 16, 16), QRect(20, 0, 200, 12)}},
        {"a maximised document: the bar ends where the buttons begin", {icon, menu}, true, 150,
         {QRect(2, 1, 16, 16), QRect(20, 0, 130, 12)}},
        {"a wrapping bar that does not fit takes the row", {wrapping}, false, -1, {QRect(2, 0, 298, 22)}},
        {"but keeps its width in MDI mode", {wrapping}, true, -1, {QRect(2, 0, 400, 22)}},
        {"a narrow window: the menu bar stays beside the icon", {icon, wideMenu}, true, 100,
         {QRect(2, 1, 16, 16), QRect(20, 0, 80, 12)}},
        {"a wrapping bar stays beside the icon too", {icon, wrapping}, true, 100,
         {QRect(2, 4, 16, 16), QRect(20, 0, 80, 22)}},
        {"the first bar that cannot wrap stays on its row, past the edge", {icon, wideMenu}, false, -1,
         {QRect(2, 1, 16, 16), QRect(20, 2, 320, 12)}},
        {"a second one that does not fit opens a row", {icon, menu, menu}, false, -1,
         {QRect(2, 1, 16, 16), QRect(20, 2, 200, 12), QRect(2, 16, 200, 12)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The row is 300 wide and starts at x = 2 with gaps of 2, so a bar beside the 16 pixel
        // icon starts at 20. Buttons at 150 leave it 150 - 20 = 130. A second 200 pixel bar would
        // end at 422, so outside MDI mode it opens a row at y = 16.
        EXPECT_EQ(LayoutHostItems(c.items, 300, 0, 0, c.mdi, c.captionLeft).places, c.places);
    }
}

TEST(ToolbarHostMdi, ActiveWhileItsWindowOrAToolWindowOfItIs)
{
    Shown s;
    cMDIToolbarMenu *watcher = s.mdi.host->Watcher();
    EXPECT_TRUE(watcher->IsActive());
    // A tool window with the main window as its parent counts as part of it; the plain window
    // below has no parent and takes the activity away.
    QWidget tool(&s.mdi.window, Qt::Tool);
    tool.show();
    QApplication::setActiveWindow(&tool);
    EXPECT_TRUE(watcher->IsActive());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(watcher->IsActive());
}

TEST(ToolbarHostMdi, AWindowWithoutDocumentAreaLeavesTheWatcherIdle)
{
    App();
    QWidget form;
    // Declared after form so that it is destroyed first: Qt deletes a widget's children along with
    // it, which must not happen to an object on the stack.
    cToolbarHost host(&form);
    host.setMDIToolbar(true);
    ASSERT_NE(host.Watcher(), nullptr);
    EXPECT_EQ(host.Watcher()->MdiClient(), nullptr);
    EXPECT_FALSE(host.Watcher()->IsActive());
    host.MdiChildMaximiseChanged(nullptr, true); // nothing to show, nothing breaks
}

TEST(ToolbarHostPicture, SourcesAndClearing)
{
    App();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("host.png"));
    QPixmap tile(4, 4);
    tile.fill(Qt::green);
    ASSERT_TRUE(tile.save(file));
    QWidget form;
    cToolbarHost host(&form);
    host.setBorderStyle(0);
    host.setBackColor(Qt::yellow);
    host.resize(50, 20);
    // The pixel lies well outside a single 4 x 4 tile at the corner, so it is green only if the
    // picture covers the whole host.
    auto colour = [&] { return host.grab().toImage().pixelColor(10, 10); };

    host.setBackgroundBitmap(QStringLiteral("  ") + file + QStringLiteral(" "));
    EXPECT_EQ(host.BackgroundBitmap(), file) << "blanks around the name go";
    EXPECT_TRUE(host.HasBitmap());
    EXPECT_EQ(colour(), QColor(Qt::green));

    // Naming a resource drops the file name but leaves the source as it was. The picture shows
    // only after the source is switched as well.
    host.SetImageResourceID(QStringLiteral(":/toolbar/advanced/00_fave.png"));
    EXPECT_TRUE(host.BackgroundBitmap().isEmpty());
    EXPECT_FALSE(host.HasBitmap()) << "the source still says file";
    host.SetImageSource(cToolbarHost::ImageResource);
    EXPECT_TRUE(host.HasBitmap());

    host.ClearPicture();
    EXPECT_FALSE(host.HasBitmap());
    EXPECT_TRUE(host.ImageResourceID().isEmpty());
    EXPECT_EQ(colour(), QColor(Qt::yellow)) << "BackColor without a picture";

    host.SetImageSource(cToolbarHost::ImageFromPicture);
    host.setImagePicture(tile);
    EXPECT_EQ(colour(), QColor(Qt::green));
}

} // namespace
} // namespace tamso
