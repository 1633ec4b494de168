// What the file list's icon views and the file and folder dialogs show must
// be readable: names that differ only at their end stay apart under their
// pictures, and the dialogs' columns and titles are not cut.
#include "common/widgets/qt_file_dialogs.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_model.h"
#include "scan/views/file_list_view.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <memory>

#include <gtest/gtest.h>

namespace tamso {
namespace {

class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "window_looks_test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    void TearDown() override { delete app; }
    QApplication *app = nullptr;
};
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new App);

QStringList Lines(const QString &text)
{
    return text.split(QChar::LineSeparator);
}

TEST(IconViewNames, NamesAlikeButForTheirEndStayApart)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int width = metrics.averageCharWidth() * 14;
    // Four photos named alike but for their end, too long for two lines.
    QStringList alike;
    for (const char *end : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        alike << QStringLiteral("IMG_0001_2023-07-14_Holiday_at_the_seaside_with_everyone_") + QLatin1String(end);
    QStringList shown;
    for (const QString &name : alike) {
        SCOPED_TRACE(name.toStdString());
        const QString text = NameUnderPicture(name, font, width);
        const QStringList lines = Lines(text);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(name.startsWith(lines[0])) << "the start on the first line";
        EXPECT_TRUE(lines[1].endsWith(name.right(5))) << "the end on the second";
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        shown << text;
    }
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), alike.size()) << "four names, four texts";

    struct Case {
        const char *name;
        QString text;
        QStringList lines; // as shown
    } cases[] = {
        {"fits", QStringLiteral("IMG_1.jpg"), {QStringLiteral("IMG_1.jpg")}},
        {"broken between words", QStringLiteral("Summer beach.jpg"), {}},
        {"one word over two lines", QStringLiteral("IMG_0001_2023.jpg"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = Lines(NameUnderPicture(c.text, font, width));
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
        }
        // Nothing is left out of a name that takes two lines.
        EXPECT_EQ(lines.join(QString()).remove(u' '), QString(c.text).remove(u' '));
        EXPECT_LE(lines.size(), 2);
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
}

TEST(IconViewNames, TheTipHoldsTheWholeName)
{
    CatalogRecord record;
    FolderEntry root;
    root.path = QStringLiteral("/r/");
    FileEntry file;
    file.name = QStringLiteral("IMG_0001_2023-07-14_Holiday_at_the_seaside_with_everyone_a.jpg");
    root.files.push_back(file);
    record.folders.push_back(root);
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel model;
    model.SetFolder(tree, 0);
    FileListView view(&model);
    view.resize(400, 300);
    view.show();
    for (const ListViewMode mode : {ListViewMode::Icons, ListViewMode::Thumbnails}) {
        SCOPED_TRACE(static_cast<int>(mode));
        view.SetViewMode(mode);
        QToolTip::hideText();
        const QRect item = view.iconView->visualRect(model.index(0, 0));
        ASSERT_TRUE(item.isValid());
        QHelpEvent tip(QEvent::ToolTip, item.center(), view.iconView->viewport()->mapToGlobal(item.center()));
        QApplication::sendEvent(view.iconView->viewport(), &tip);
        EXPECT_EQ(QToolTip::text(), file.name);
    }
    QToolTip::hideText();
}

// A folder with a file of a few bytes: its size ("305 bytes") is wider
// than the column the dialog gives sizes by default.
TEST(FileDialogLooks, SizeTypeAndDateColumnsAreNotCut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile small(dir.filePath(QStringLiteral("a picture with a long name.png")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(QByteArray(305, 'x'));
    small.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Photos")));

    struct Case {
        const char *name;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
    } cases[] = {
        {"Open", QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
        {"Add Catalogs", QFileDialog::AcceptOpen, QFileDialog::ExistingFiles},
        {"Save As", QFileDialog::AcceptSave, QFileDialog::AnyFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = MakeFileDialog(nullptr, c.accept, c.mode, QString::fromLatin1(c.name), dir.path(),
                                           QString(), {QStringLiteral("All Files (*)")}, QString());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setViewMode(QFileDialog::Detail);
        auto *model = dialog->findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->show();
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(10000));
        }
        QApplication::processEvents();
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->isVisible());
        QHeaderView *header = tree->header();
        for (int column = 1; column <= 3; ++column) {
            SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(column)) << "a cell is cut";
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "the header is cut";
        }
        // The columns fit beside the names without scrolling sideways.
        EXPECT_LE(header->length(), tree->viewport()->width());
        dialog->hide();
    }
}

TEST(FileDialogLooks, TheFolderDialogsTitleIsNotCut)
{
    QTemporaryDir dir;
    const QString title = QStringLiteral("Select the folder where you want to copy the "
                                         "'Holiday photographs of the summer of 2023' folder to.");
    const auto dialog = MakeFileDialog(nullptr, QFileDialog::AcceptOpen, QFileDialog::Directory, title, dir.path(),
                                       QString(), {}, QString());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    QApplication::processEvents();
    QFont bold = dialog->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(title);
    ASSERT_LT(needed, dialog->screen()->availableGeometry().width());
    EXPECT_GT(dialog->width(), needed) << "the title bar shows the whole title";
}

// A report list's cells look as the style draws them, whether their text
// fits (drawn by the delegate from one layout) or is cut short (left to the
// style): text, picture, alignment, font, selection, the mouse over the
// cell, a background of its own and an alternate row, at widths from wider
// than the text needs to too narrow for it, in Fusion and in a style the
// delegate knows nothing of.  One delegate draws them all, as a column
// draws the same text on row after row.
TEST(ReportCells, LookAsTheStyleDrawsThem)
{
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(400, 200);
    ReportItemDelegate report(&view);
    QStyledItemDelegate plain(&view);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    const struct {
        const char *what;
        QString text;
        Qt::Alignment alignment;
        bool withPicture;
        bool selected;
        bool bold = false;
        QStyle::State more = QStyle::State_None;
        QBrush background = QBrush();
        bool alternate = false;
    } cases[] = {
        {"name with its picture", QStringLiteral("photo_12_3.jpg"), Qt::AlignLeft | Qt::AlignVCenter, true, false},
        {"selected name", QStringLiteral("photo_12_3.jpg"), Qt::AlignLeft | Qt::AlignVCenter, true, true},
        {"name without a picture", QStringLiteral("photo_12_3.jpg"), Qt::AlignLeft | Qt::AlignVCenter, false, false},
        {"name in bold", QStringLiteral("photo_12_3.jpg"), Qt::AlignLeft | Qt::AlignVCenter, false, false, true},
        {"size on the right", QStringLiteral("1,326 KB"), Qt::AlignRight | Qt::AlignVCenter, false, false},
        {"selected size", QStringLiteral("1,326 KB"), Qt::AlignRight | Qt::AlignVCenter, false, true},
        {"size on the left", QStringLiteral("1,326 KB"), Qt::AlignLeft | Qt::AlignVCenter, false, false},
        {"path", QStringLiteral("/media/cdrom/album100/"), Qt::AlignLeft | Qt::AlignVCenter, false, false},
        {"size under the mouse", QStringLiteral("1,326 KB"), Qt::AlignRight | Qt::AlignVCenter, false, false, false,
         QStyle::State_MouseOver},
        {"selected size under the mouse", QStringLiteral("1,326 KB"), Qt::AlignRight | Qt::AlignVCenter, false, true,
         false, QStyle::State_MouseOver},
        {"path on a background of its own", QStringLiteral("/media/cdrom/album100/"), Qt::AlignLeft | Qt::AlignVCenter,
         false, false, false, QStyle::State_None, QBrush(Qt::yellow)},
        {"path on an alternate row", QStringLiteral("/media/cdrom/album100/"), Qt::AlignLeft | Qt::AlignVCenter, false,
         false, false, QStyle::State_None, QBrush(), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        auto *item = new QStandardItem(c.text);
        item->setData(QVariant::fromValue(static_cast<int>(c.alignment)), Qt::TextAlignmentRole);
        if (c.withPicture)
            item->setIcon(QIcon(picture));
        if (c.background != QBrush())
            item->setBackground(c.background);
        model.setItem(static_cast<int>(i), 0, item);
    }
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    const auto drawsAsTheStyle = [&](QStyle *style, std::size_t i, int width) {
        const auto &c = cases[i];
        const QModelIndex index = model.index(static_cast<int>(i), 0);
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(width) + " pixels, " + style->name().toStdString());
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.widget = &view;
        option.font = view.font();
        option.font.setBold(c.bold);
        option.fontMetrics = QFontMetrics(option.font);
        option.showDecorationSelected = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, &view);
        option.decorationSize = QSize(16, 16);
        option.textElideMode = Qt::ElideRight;
        // Each cell in a row of its own, some further right.
        option.rect = QRect(5 * static_cast<int>(i % 3), 20 * static_cast<int>(i), width, 20);
        option.state |= c.more;
        if (c.selected)
            option.state |= QStyle::State_Selected;
        if (c.alternate)
            option.features |= QStyleOptionViewItem::Alternate;
        QImage drawn(option.rect.right() + 1, option.rect.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        QImage expected = drawn;
        for (QImage *image : {&drawn, &expected})
            image->fill(Qt::white);
        {
            QPainter painter(&drawn);
            report.paint(&painter, option, index);
        }
        {
            QPainter painter(&expected);
            plain.paint(&painter, option, index);
        }
        EXPECT_TRUE(drawn == expected);
    };
    for (QStyle *style : {QApplication::style(), windows.get()}) {
        view.setStyle(style);
        // One cell narrower and narrower, as a column being made narrower.
        for (std::size_t i = 0; i < std::size(cases); ++i)
            for (int width = 220; width >= 10; width -= 3)
                drawsAsTheStyle(style, i, width);
        // Every cell at one width, then the next width: cells alike but for
        // one thing follow each other, as the cells of a row do.
        for (int width = 220; width >= 10; width -= 3)
            for (std::size_t i = 0; i < std::size(cases); ++i)
                drawsAsTheStyle(style, i, width);
    }
    view.setStyle(nullptr);
}

} // namespace
} // namespace tamso
