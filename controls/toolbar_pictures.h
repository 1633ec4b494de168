// The pictures of the windows' tool bars, built into the program (a
// desktop without an icon theme still shows them): one list per tool bar,
// in the order of its image indexes, with a grey copy of each for the
// disabled state.
//
//     cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::Standard), cToolbar::TB_SETIMAGELIST);
//     cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::Standard, true), cToolbar::TB_SETDISABLEDIMAGELIST);
#pragma once

#include <QList>
#include <QPixmap>

namespace tamso {

enum class ToolbarSet {
    Standard,   // main window: new, open, save, print, back, forward, up, search,
                // options, view, refresh, properties, help
    Advanced,   // main window: fave, comment, verify, update, password
    SearchList, // search window's list: loadfave, loadopened, loadlast, loaddefault,
                // setdefault, new, add, remove, loadlist, savelist, switchmain
    SearchBar,  // search window's search bar: catalog, searchnow, searchweb
};

QList<QPixmap> ToolbarPictures(ToolbarSet set, bool disabled = false);

} // namespace tamso
