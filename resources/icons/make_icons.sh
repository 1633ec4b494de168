#!/bin/sh
# Draws the fallback file-type icons (used where the desktop has no icon
# theme) with ImageMagick: a white page with a folded corner and a coloured
# band per kind, a folder and an archive box.  Run from this folder.
set -eu
page() { # name colour
  convert -size 32x32 xc:none -fill white -stroke '#6b6b6b' -strokewidth 1 \
    -draw 'polygon 6,1 21,1 27,7 27,30 6,30' \
    -fill '#d8d8d8' -draw 'polygon 21,1 21,7 27,7' \
    -stroke none -fill "$2" -draw 'rectangle 8,17 25,27' \
    "$1.png"
}
page file '#b0b0b0'
page text '#5b7fb5'
page image '#4f9a4f'
page audio '#c27c2c'
page video '#9a4f9a'
page program '#3a3a3a'
convert -size 32x32 xc:none -fill '#e8c35a' -stroke '#a8842a' -strokewidth 1 \
  -draw 'polygon 1,6 12,6 14,9 30,9 30,28 1,28' folder.png
convert -size 32x32 xc:none -fill '#c9a46b' -stroke '#7d6035' -strokewidth 1 \
  -draw 'rectangle 3,8 28,29' -fill '#7d6035' -draw 'rectangle 14,8 17,29' \
  -fill '#e0c89a' -draw 'polygon 3,8 8,3 23,3 28,8' archive.png
