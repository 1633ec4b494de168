/*
 * Checks two things about a rebar: that a handler of BandChildResize can change the place a band's
 * child is given, and that the background picture is loaded from the source that is chosen. The
 * first test lets the window's resizing drive the layout and compares the child's geometry with
 * what the handler was offered. The second sets source and picture in different orders and asks
 * HasBitmap for the outcome.
 */
#include "controls/rebar.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamso {
namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "rebar_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the test pointer devices outlive a static one.
    static QApplication *app = [] {
        auto *made = new QApplication(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        return made;
    }();
    return *app;
}

TEST(RebarChildResize, TheHandlerPlacesTheChildWithinItsBand)
{
    App();
    QWidget window;
    window.resize(400, 120);
    cReBar rebar;
    rebar.CreateRebar(&window);
    QLineEdit address(&window), other(&window);
    const int addressId = rebar.AddBandByHwnd(&address, QStringLiteral("Address"), true, false, QStringLiteral("address"));
    rebar.AddBandByHwnd(&other, {}, true, false, QStringLiteral("other"));
    window.show();

    // The search window's way: the box keeps 40 pixels free at its right.
    int offered = 0;
    QRect lastBand, lastOffered;
    // child is a reference the handler edits, and the rebar uses what is left in it. The copy is
    // taken before the edit, so an offer 300 wide is recorded as 300 while the box is placed at
    // 260.
    QObject::connect(&rebar, &cReBar::BandChildResize, &rebar, [&](int wID, const QRect &band, QRect &child) {
        if (wID != addressId)
            return;
        ++offered;
        lastBand = band;
        lastOffered = child;
        child.setRight(child.right() - 40);
    });
    window.resize(500, 120);
    QApplication::processEvents();
    ASSERT_GE(offered, 1);
    EXPECT_EQ(address.geometry(), lastOffered.adjusted(0, 0, -40, 0)) << "placed where the handler said";
    EXPECT_TRUE(lastBand.contains(lastOffered));
    int l = 0, t = 0, r = 0, b = 0;
    rebar.GetBandRectangle(0, l, t, r, b);
    // GetBandRectangle gives right and bottom exclusive while QRect's corner points are inclusive,
    // hence the 1 taken off: 0 to 100 becomes a QRect of width 100.
    EXPECT_EQ(lastBand, QRect(QPoint(l, t), QPoint(r - 1, b - 1)));

    // Relaid out for something else, the band is not offered again...
    const int before = offered;
    rebar.SetBandChildMinHeight(1, other.height() + 10);
    EXPECT_EQ(offered, before);
    EXPECT_EQ(address.width(), lastOffered.width() - 40);
    // ...until its child's place changes.
    window.resize(600, 120);
    QApplication::processEvents();
    EXPECT_GT(offered, before);
    EXPECT_EQ(address.width(), lastOffered.width() - 40);
}

TEST(RebarPicture, EachSourceLoadsItsOwnPicture)
{
    App();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bands.png"));
    QPixmap picture(6, 6);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(file));
    const QString resource = QStringLiteral(":/toolbar/advanced/00_fave.png");
    // Checked first so that a failure below is the rebar's and not that of a resource missing from
    // the test program.
    ASSERT_TRUE(QFile::exists(resource));

    struct Case {
        const char *what;
        int source;
        // A plain function pointer, so the lambdas capture nothing and get the test's file,
        // resource and picture as arguments.
        void (*set)(cReBar &, const QString &file, const QString &resource, const QPixmap &picture);
        bool loaded;
    } cases[] = {
        {"resource by its path", cReBar::ImageResource,
         [](cReBar &r, const QString &, const QString &res, const QPixmap &) { r.SetImageResourceID(res); }, true},
        {"file", cReBar::ImageFromFile,
         [](cReBar &r, const QString &f, const QString &, const QPixmap &) { r.SetImageFile(f); }, true},
        {"picture", cReBar::ImageFromPicture,
         [](cReBar &r, const QString &, const QString &, const QPixmap &p) { r.SetImagePicture(p); }, true},
        {"a resource while the source says file", cReBar::ImageFromFile,
         [](cReBar &r, const QString &, const QString &res, const QPixmap &) { r.SetImageResourceID(res); }, false},
        {"a file while the source says resource", cReBar::ImageResource,
         [](cReBar &r, const QString &f, const QString &, const QPixmap &) { r.SetImageFile(f); }, false},
        {"a missing resource", cReBar::ImageResource,
         [](cReBar &r, const QString &, const QString &, const QPixmap &) { r.SetImageResourceID(QStringLiteral(":/none.png")); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new rebar for each case, so no picture from the case before can count as loaded.
        cReBar rebar;
        rebar.SetImageSource(c.source);
        c.set(rebar, file, resource, picture);
        EXPECT_EQ(rebar.HasBitmap(), c.loaded);
    }

    // Setting one source forgets the others and the picture loaded.
    cReBar rebar;
    rebar.SetImageSource(cReBar::ImageFromPicture);
    // This call also switches the source, here from picture to file, whereas SetImageResourceID
    // below leaves the source alone.
    rebar.SetBackgroundBitmap(file);
    EXPECT_EQ(rebar.ImageSource(), cReBar::ImageFromFile);
    EXPECT_EQ(rebar.BackgroundBitmap(), file);
    EXPECT_TRUE(rebar.HasBitmap());
    rebar.SetImageResourceID(resource);
    EXPECT_EQ(rebar.BackgroundBitmap(), QString());
    EXPECT_EQ(rebar.ImageResourceID(), resource);
    EXPECT_FALSE(rebar.HasBitmap()) << "the file's picture is gone, and the source still says file";
    // The resource path was kept while the source said file, so choosing its source is enough to
    // load it.
    rebar.SetImageSource(cReBar::ImageResource);
    EXPECT_TRUE(rebar.HasBitmap());
}

} // namespace
} // namespace tamso
