/*
 * Renders small widgets that stay off the screen and counts pixels to learn which picture a button
 * really paints, then reads background flags to see what a tab pane changes and puts back. Solid
 * makes the one-colour pictures, and Count looks for their exact colour in a grabbed image. A
 * table covers the bare choice of picture first; the rendered test then takes one button through
 * its states. The tab test follows one page through Init, Terminate and destruction of the pane.
 */
#include "controls/tab_strip_pane.h"
#include "controls/theme_support.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace tamso {
namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "theme_support_test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

QPixmap Solid(QColor color, QColor border = QColor())
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    if (border.isValid())
        for (int i = 0; i < 16; ++i)
            for (QPoint p : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)})
                image.setPixelColor(p, border);
    return QPixmap::fromImage(image);
}

// Matches are exact: the alpha byte is forced to 0xFF, as in color.rgb(), so only red, green and
// blue decide. A blended or greyed pixel does not count.
int Count(const QImage &shot, QColor color)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (shot.pixel(x, y) | 0xFF000000u) == color.rgb();
    return n;
}

TEST(ThemeSupport, ButtonPictureByState)
{
    using P = ButtonPicture;
    // Being disabled outranks pushed and value, as the fifth row shows. A state whose own picture
    // is missing falls back to the plain one: pushed and on without a down picture still gives
    // Picture.
    struct Case {
        bool enabled, pushed, value, hasDown, hasDisabled;
        P expected;
    } cases[] = {
        {true, false, false, true, true, P::Picture},
        {true, true, false, true, true, P::DownPicture},
        {true, false, true, true, true, P::DownPicture},
        {true, true, true, false, true, P::Picture},
        {false, true, true, true, true, P::DisabledPicture},
        {false, false, false, true, false, P::Picture},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseButtonPicture(c.enabled, c.pushed, c.value, c.hasDown, c.hasDisabled), c.expected);
}

TEST(ThemeSupport, GraphicalButtonsShowTheirPicturesByState)
{
    App();
    EXPECT_FALSE(ThemedControlsInitialised());
    InitThemedControls();
    InitThemedControls();
    EXPECT_TRUE(ThemedControlsInitialised());
    EXPECT_TRUE(IsThemingActive());

    QWidget window;
    auto *check = new cGraphicalButton(&window);
    check->setCheckable(true);
    check->setCaption(QStringLiteral("Case"));
    check->setPicture(Solid(Qt::red));
    check->setDownPicture(Solid(Qt::blue));
    check->resize(check->sizeHint());
    EXPECT_TRUE(FixThemeSupport(&window));
    EXPECT_TRUE(check->testAttribute(Qt::WA_Hover));

    struct Step {
        const char *what;
        bool on, enabled, pushed;
        QPixmap disabled;
        QColor shown;
    } steps[] = {
        {"off", false, true, false, {}, Qt::red},
        {"on: the down picture", true, true, false, {}, Qt::blue},
        {"pushed", false, true, true, {}, Qt::blue},
        {"disabled with its own picture", true, false, false, Solid(Qt::green), Qt::green},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Each step sets all four properties, so nothing carries over from the step before.
        check->setValue(s.on);
        check->setEnabled(s.enabled);
        check->setDown(s.pushed);
        check->setDisabledPicture(s.disabled);
        const QImage shot = check->grab().toImage();
        // A full picture has 16 x 16 = 256 pixels; 200 allows for some being lost, while the other
        // two colours must be wholly absent.
        EXPECT_GE(Count(shot, s.shown), 200);
        for (QColor other : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)})
            if (other != s.shown) {
                EXPECT_EQ(Count(shot, other), 0);
            }
    }
    // The button is still disabled and on from the last step. With the disabled picture gone it
    // falls back to the plain picture, not the down one.
    check->setDisabledPicture({});
    const QImage greyed = check->grab().toImage();
    EXPECT_EQ(check->CurrentPicture(), ButtonPicture::Picture);
    EXPECT_LT(Count(greyed, Qt::red), 10) << "disabled without its own picture: greyed";

    check->setEnabled(true);
    check->setValue(false);
    // The border takes 256 - 14 * 14 = 60 pixels. Masking has to drop those and leave all 196 red
    // ones.
    check->setPicture(Solid(Qt::red, Qt::magenta));
    check->setUseMaskColor(true);
    check->setMaskColor(Qt::magenta);
    EXPECT_EQ(Count(check->grab().toImage(), Qt::magenta), 0);
    EXPECT_GE(Count(check->grab().toImage(), Qt::red), 14 * 14);
}

TEST(ThemeSupport, TabPanesLetTheTabBodyShowThrough)
{
    App();
    QTabWidget tabs;
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *frame = new QFrame(page);
    frame->setAutoFillBackground(true);
    auto *edit = new QLineEdit(frame);
    edit->setAutoFillBackground(true);
    tabs.addTab(page, QStringLiteral("General"));

    {
        cTabStripPane pane;
        EXPECT_TRUE(pane.Init(&tabs, page));
        EXPECT_EQ(pane.hWndTab(), &tabs);
        EXPECT_EQ(pane.hWndContainer(), page);
        EXPECT_FALSE(page->autoFillBackground());
        EXPECT_FALSE(frame->autoFillBackground());
        EXPECT_TRUE(edit->autoFillBackground()) << "text boxes keep their own background";
        pane.Terminate();
        EXPECT_TRUE(page->autoFillBackground());
        EXPECT_TRUE(frame->autoFillBackground());
        EXPECT_EQ(pane.hWndTab(), nullptr);
        // Cleared by hand so that a second Terminate which restored the flag again would show.
        page->setAutoFillBackground(false);
        pane.Terminate(); // twice: nothing
        EXPECT_FALSE(page->autoFillBackground());
        // The flag must be on before Init, or there would be nothing for the pane's destruction to
        // put back.
        page->setAutoFillBackground(true);
        pane.Init(&tabs, page);
    }
    EXPECT_TRUE(page->autoFillBackground()) << "the pane undoes itself when it goes";
}

} // namespace
} // namespace tamso
