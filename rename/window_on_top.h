// "Always on Top" of the renamers' windows.
#pragma once

class QWidget;

namespace renamers {

// Keeps the window above others, or lets it go back among them.  Only a
// change is applied: re-applying the flag would hide and show the window,
// which activates it again.
void SetFormOnTop(QWidget *window, bool onTop);

} // namespace renamers
