#include "scan/volumes/window_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace tamso;

namespace {

QApplication *App()
{
    static int argc = 1;
    static char name[] = "window_helpers_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app;
}

} // namespace

TEST(WindowHelpers, SetResizableKeepsAndRestoresLimits)
{
    App();
    QWidget window;
    window.setMinimumSize(200, 100);
    window.resize(400, 300);
    SetResizable(&window, false);
    EXPECT_EQ(window.minimumSize(), QSize(400, 300));
    EXPECT_EQ(window.maximumSize(), QSize(400, 300));

    // Fixing it again must not take the fixed size for the old limits.
    window.resize(400, 300);
    SetResizable(&window, false);
    EXPECT_EQ(window.maximumSize(), QSize(400, 300));

    SetResizable(&window, true);
    EXPECT_EQ(window.minimumSize(), QSize(200, 100));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    SetResizable(&window, true);   // already resizable: nothing changes
    EXPECT_EQ(window.minimumSize(), QSize(200, 100));
}

// A maximised or full-screen window keeps its limits while it is "fixed": a
// window manager takes a fixed size as a reason to drop the state, and the
// window would stay screen-sized but no longer maximised after a search (and
// its layout would be saved that way).
TEST(WindowHelpers, SetResizableLeavesAMaximisedWindowMaximisable)
{
    App();
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        QWidget window;
        window.setMinimumSize(200, 100);
        window.resize(400, 300);
        window.setWindowState(state);
        window.show();
        SetResizable(&window, false);
        EXPECT_EQ(window.minimumSize(), QSize(200, 100)) << state;
        EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << state;
        EXPECT_TRUE(window.windowState() & state);
        SetResizable(&window, true);
        EXPECT_EQ(window.minimumSize(), QSize(200, 100)) << state;
        EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << state;
    }
}

TEST(WindowHelpers, RestoreAndActivateBringsMinimisedAndMaximisedWindowsBack)
{
    App();
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        QWidget window;
        window.resize(300, 200);
        window.show();
        window.setWindowState(state);
        RestoreAndActivate(&window);
        EXPECT_FALSE(window.isMinimized());
        EXPECT_FALSE(window.isMaximized());
        EXPECT_TRUE(window.isVisible());
    }
    RestoreAndActivate(nullptr); // nothing to do
}

// A maximised window that was minimised (the main window while the search
// window is used) comes back maximised, and its normal place is kept for the
// layout saved at exit.
TEST(WindowHelpers, RestoreAndActivateBringsAMinimisedMaximisedWindowBackMaximised)
{
    App();
    QWidget window;
    window.setGeometry(60, 70, 300, 200);
    window.show();
    window.showMaximized();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    RestoreAndActivate(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.normalGeometry().size(), QSize(300, 200));
}

TEST(WindowHelpers, SelectAllText)
{
    App();
    QLineEdit line("C:\\Photos");
    SelectAllText(&line);
    EXPECT_EQ(line.selectedText(), u"C:\\Photos");

    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("*.jpg");
    SelectAllText(&combo);
    EXPECT_EQ(combo.lineEdit()->selectedText(), u"*.jpg");

    QPlainTextEdit plain("two\nlines");
    SelectAllText(&plain);
    EXPECT_EQ(plain.textCursor().selectedText(), QString("two") + QChar(0x2029) + "lines");

    QWidget other;
    SelectAllText(&other);   // not an edit box: ignored
    SelectAllText(nullptr);
}

TEST(WindowHelpers, TreeWalksAndClearing)
{
    App();
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, {"DISC (E:)"});
    for (int i = 0; i < 3; ++i) {
        auto *folder = new QTreeWidgetItem(root, {QString("F%1").arg(i)});
        new QTreeWidgetItem(folder, {"inner"});
    }
    new QTreeWidgetItem(root, {"leaf"});
    tree.setCurrentItem(root->child(1));

    TreeWidgetFolderTree walk(&tree);
    QStringList paths;
    int count = 0;
    CollectNodePaths(walk, walk.FirstNode(), &paths, &count, kReportAllFolders);
    EXPECT_EQ(paths, (QStringList{"DISC (E:)\\F0", "DISC (E:)\\F0\\inner", "DISC (E:)\\F1", "DISC (E:)\\F1\\inner",
                                  "DISC (E:)\\F2", "DISC (E:)\\F2\\inner", "DISC (E:)\\leaf"}));
    EXPECT_EQ(walk.Text(walk.SelectedNode()), u"F1");

    ExpandAllNodes(walk, walk.FirstNode(), true);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->child(2)->isExpanded());

    ClearTreeFast(&tree);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(walk.FirstNode(), 0u);
}
