// The white band across the top of dialogs and of the small programs'
// windows: a bold title, a line that says what the window does, and a
// picture at the right, over the etched edge of the band.  Laid out by its contents, so a
// wider font widens the band instead of cutting its texts.
#pragma once

#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace tamso {

struct HeaderBand {
    QWidget *band = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    QLabel *picture = nullptr;
};

// titlePoints: the title's size at the 8.25-point form font, scaled to the
// application's font.
HeaderBand MakeHeaderBand(const QString &title, const QString &subtitle, const QPixmap &picture,
                          double titlePoints = 9.75);

// Sets a window's minimum size from its layout and fixes it there, for the
// windows that are not resized: the contents decide the size at every font.
void FixSizeToContents(QWidget *window);

} // namespace tamso
