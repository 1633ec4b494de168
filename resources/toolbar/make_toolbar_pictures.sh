#!/bin/sh
# Makes the tool bar pictures of the main and search windows: 16 x 16
# glyphs of the Adwaita icon theme (GNOME Project, https://www.gnome.org,
# CC-BY-SA 3.0 or LGPL 3; Debian package adwaita-icon-theme), each tinted
# with one colour, and a grey, lighter copy for the disabled state.  The
# files are named <set>/<index>_<key>.png and <set>/<index>_<key>_disabled.png;
# the index is the picture's place in its set.  Run from this folder.
set -eu
theme=/usr/share/icons/Adwaita/16x16
dark='#3d3846' blue='#1c71d8' green='#26a269' gold='#c88800' red='#c01c28' purple='#813d9c'
picture() { # set index key icon colour
  src=$(find "$theme" -name "$4-symbolic.symbolic.png" | head -n 1)
  [ -n "$src" ] || { echo "missing icon $4" >&2; exit 1; }
  mkdir -p "$1"
  convert "$src" -alpha on -fill "$5" -colorize 100% -strip "$1/$2_$3.png"
  convert "$src" -alpha on -fill '#8e8c89' -colorize 100% \
    -channel A -evaluate multiply 0.55 +channel -strip "$1/$2_$3_disabled.png"
}
# Standard tool bar of the main window.
picture standard 00 new document-new "$dark"
picture standard 01 open document-open "$gold"
picture standard 02 save document-save "$blue"
picture standard 03 print document-print "$dark"
picture standard 04 back go-previous "$blue"
picture standard 05 forward go-next "$blue"
picture standard 06 up go-up "$blue"
picture standard 07 search system-search "$dark"
picture standard 08 options emblem-system "$dark"
picture standard 09 view view-grid "$dark"
picture standard 10 refresh view-refresh "$green"
picture standard 11 properties document-properties "$dark"
picture standard 12 help help-browser "$blue"
# Advanced tool bar of the main window.
picture advanced 00 fave starred "$gold"
picture advanced 01 comment document-edit "$purple"
picture advanced 02 verify object-select "$green"
picture advanced 03 update emblem-synchronizing "$blue"
picture advanced 04 password dialog-password "$red"
# List tool bar of the search window.
picture searchlist 00 loadfave user-bookmarks "$gold"
picture searchlist 01 loadopened media-optical "$dark"
picture searchlist 02 loadlast document-open-recent "$dark"
picture searchlist 03 loaddefault go-home "$dark"
picture searchlist 04 setdefault emblem-default "$green"
picture searchlist 05 new document-new "$dark"
picture searchlist 06 add list-add "$green"
picture searchlist 07 remove list-remove "$red"
picture searchlist 08 loadlist document-open "$gold"
picture searchlist 09 savelist document-save "$blue"
picture searchlist 10 switchmain go-jump "$blue"
# Search bar of the search window (0 is the catalog picture of its list).
picture searchbar 00 catalog media-optical "$dark"
picture searchbar 01 searchnow system-search "$blue"
picture searchbar 02 searchweb web-browser "$blue"
