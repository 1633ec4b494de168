// Shows tool bars with the standard pictures (the desktop's style, the
// office style with a hot and a checked button, a wrappable bar on two
// rows) and the customisation dialog, for a look under a real X server:
// toolbar_preview [seconds [folder for grabs]].
#include "controls/toolbar.h"
#include "controls/toolbar_customise.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
