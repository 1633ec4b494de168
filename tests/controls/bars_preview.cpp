// Shows the test window of the bar tests (the main window's bars) and a
// search bar, for a look under a real X server: bars_preview [seconds].
#include "bars_window.h"

#include "platform/twips.h"

#include <QApplication>
#include <QFrame>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tamso::testing::BarsWindow bars;
    // The client area below the rebar, laid out from its height.
    auto *client = new QFrame(&bars.window);
    client->setFrameShape(QFrame::StyledPanel);
    client->setStyleSheet(QStringLiteral("background: white"));
    const auto layout = [&] {
        const int top = bars.cReBar1->RebarHeight();
        client->setGeometry(0, top, bars.window.width(), bars.window.height() - top);
    };
    QObject::connect(bars.cReBar1, &tamso::cReBar::HeightChanged, client, layout);
    // Drop-downs open their menu below the button, as the main window does;
    // choices show in the title.
    QObject::connect(bars.cToolbar2, &tamso::cToolbar::DropDownPress, &bars.window, [&](int index) {
        int x = 0, y = 0;
        bars.cToolbar2->GetDropDownPosition(index, x, y);
        QMenu *menu = bars.cToolbar2->ButtonKey(index) == QLatin1String("view") ? bars.mnuView : bars.mnuSearch;
        menu->exec(bars.window.mapToGlobal(QPoint(tamso::TwipsToPixels(x), tamso::TwipsToPixels(y))));
    });
    QObject::connect(bars.cToolbar1, &tamso::cToolbar::MenubarClick, &bars.window,
                     [&](const QString &caption) { bars.window.setWindowTitle(QStringLiteral("Tamsorin - ") + caption); });
    bars.cToolbar2->SetButtonEnabled("save", false);
    bars.cToolbar2->SetButtonEnabled("properties", false);
    bars.cToolbar3->SetButtonEnabled("password", false);
    bars.txtAddress->setText(QStringLiteral("/media/anna/PHOTOS_2019/Holidays/"));
    bars.window.resize(1180, 440);
    bars.window.move(0, 0);
    bars.window.show();
    layout();
    tamso::testing::SearchBar search;
    search.window.setWindowTitle(QStringLiteral("Search"));
    search.first->setEditText(QStringLiteral("*.jpg"));
    search.window.resize(700, 120);
    search.window.move(0, 520);
    search.window.show();
    if (argc > 1)
        QTimer::singleShot(QString::fromUtf8(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
