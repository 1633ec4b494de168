#!/bin/sh
# Photo rename by EXIF date: glimvane's engine against jhead on copies of the
# same camera-sized JPEGs (4000 x 3000, a full EXIF block with a thumbnail,
# a distinct date in each), both naming by YYYYMMDD-hhmmss, the two
# alternating round by round, each round on a fresh copy of the photos.
# The copy is of hard links: a rename touches only the folder, and all the
# photos written again before every round would still be on their way to
# the disc while the next one is timed.
# Prints the median and best time of each and the ratio of the medians
# (target: at most 0.8x jhead -n).
# Usage: bench/compare_renamers.sh [build dir] [number of photos, default 300]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
count=${2:-300}
bench=$build/bench/renamers_bench
command -v jhead >/dev/null || { echo "jhead is not installed (tools/install-deps --bench)"; exit 1; }
command -v exiftool >/dev/null || { echo "exiftool is not installed"; exit 1; }
command -v convert >/dev/null || { echo "convert (ImageMagick) is not installed"; exit 1; }
[ -x "$bench" ] || { echo "build $bench first (TAMSO_BENCH=ON)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"
# One photo as a camera saves it: 12 megapixels at quality 90, the usual
# EXIF tags of a camera, a GPS position and a 160 x 120 thumbnail.
convert -size 4000x3000 "plasma:fractal" -seed 7 -quality 90 "$work/base.jpg"
convert "$work/base.jpg" -resize 160x120 "$work/thumb.jpg"
exiftool -q -overwrite_original \
  -Make=Camera -Model="Model 100" -Software="Firmware 1.0" -Orientation#=1 \
  -XResolution=72 -YResolution=72 -ResolutionUnit=inches -YCbCrPositioning=co-sited \
  -DateTimeOriginal="2000:01:01 00:00:00" -CreateDate="2000:01:01 00:00:00" \
  -ModifyDate="2000:01:01 00:00:00" -ExposureTime=1/125 -FNumber=5.6 -ISO=200 \
  -ExposureProgram="Program AE" -MeteringMode=Multi-segment -Flash="No Flash" \
  -FocalLength=35 -FocalLengthIn35mmFormat=52 -ExposureCompensation=0 -WhiteBalance=Auto \
  -ColorSpace=sRGB -ExifImageWidth=4000 -ExifImageHeight=3000 -LensModel="Lens 18-55mm" \
  -GPSLatitude=48.8584 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E \
  -GPSAltitude=35 -Artist="Photographer" -Copyright="Photographer" \
  "-ThumbnailImage<=$work/thumb.jpg" "$work/base.jpg"
# Copies a week apart each: every date of the block is patched in place.
python3 - "$work/base.jpg" "$work/photos" "$count" <<'PY'
import datetime, sys
data = open(sys.argv[1], "rb").read()
marker = b"2000:01:01 00:00:00"
start = datetime.datetime(2008, 2, 23, 10, 0, 0)
for i in range(int(sys.argv[3])):
    when = (start + datetime.timedelta(days=7 * i, seconds=i)).strftime("%Y:%m:%d %H:%M:%S").encode()
    with open("%s/IMG_%05d.jpg" % (sys.argv[2], i), "wb") as out:
        out.write(data.replace(marker, when))
PY
cat "$work"/photos/*.jpg > /dev/null
python3 "$root/bench/alternate.py" --runs "${RUNS:-5}" \
  --prepare "rm -rf '$work/a' && cp -rl '$work/photos' '$work/a'" \
  "glimvane" "'$bench' run '$work/a'" \
  "jhead -n" "jhead -q -n%Y%m%d-%H%M%S '$work/a'/*.jpg"
echo "target: glimvane at most 0.8x jhead -n"
