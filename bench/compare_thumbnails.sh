#!/bin/sh
# Makes 96-pixel thumbnails of generated 4000 x 3000 JPEG photos with our
# thumbnail maker and with vipsthumbnail (Debian libvips-tools), side by
# side, the two alternating round by round, the page cache warm.
#
#   bench/compare_thumbnails.sh [number of photos, default 50] [work folder]
#
# A work folder given is kept, with its photos, for the next run (making the
# photos takes far longer than the comparison); a folder made here is
# removed at the end.
# Prints the median and best time of each and the ratio of the medians
# (target: at most 0.8x vipsthumbnail).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${BUILD_DIR:-$root/build}/bench/thumbnail_tool
count=${1:-50}
if [ -n "${2:-}" ]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/thumbnails-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

[ -x "$tool" ] || { echo "build first: $tool missing" >&2; exit 1; }
command -v vipsthumbnail > /dev/null || { echo "vipsthumbnail missing (apt-get install libvips-tools)" >&2; exit 1; }
mkdir -p "$work/photos" "$work/ours" "$work/vips"

# Photos with detail everywhere (noise over gradients), each different, so
# that the decoder cannot coast over flat areas; quality 90 as cameras save.
i=1
while [ "$i" -le "$count" ]; do
  [ -s "$work/photos/photo$i.jpg" ] || convert -size 4000x3000 "plasma:fractal" -seed "$i" -attenuate 0.4 +noise Gaussian \
    -quality 90 "$work/photos/photo$i.jpg"
  i=$((i + 1))
done
photos=$(i=1; while [ "$i" -le "$count" ]; do printf '%s ' "$work/photos/photo$i.jpg"; i=$((i + 1)); done)
cat $photos > /dev/null

python3 "$root/bench/alternate.py" --runs "${RUNS:-5}" \
  --prepare "rm -f $work/ours/* $work/vips/*" \
  "ours" "$tool $work/ours $photos" \
  "vipsthumbnail" "vipsthumbnail -s 96 -o $work/vips/%s.jpg $photos"
echo "target: ours at most 0.8x vipsthumbnail"
