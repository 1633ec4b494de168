#!/bin/sh
# Makes 96-pixel thumbnails of generated 4000 x 3000 JPEG photos with our
# thumbnail maker and with vipsthumbnail (Debian libvips-tools), side by
# side, the two alternating round by round, the page cache warm.
#
#   bench/compare_thumbnails.sh [number of photos, default 50] [work folder]
#
# Prints the median and best time of each and the ratio of the medians
# (target: at most 0.8x vipsthumbnail).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${BUILD_DIR:-$root/build}/bench/thumbnail_tool
count=${1:-50}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/thumbnails-bench.XXXXXX")}

[ -x "$tool" ] || { echo "build first: $tool missing" >&2; exit 1; }
command -v vipsthumbnail > /dev/null || { echo "vipsthumbnail missing (apt-get install libvips-tools)" >&2; exit 1; }
mkdir -p "$work/photos" "$work/ours" "$work/vips"
trap 'rm -rf "$work"' EXIT

# Photos with detail everywhere (noise over gradients), each different, so
# that the decoder cannot coast over flat areas; quality 90 as cameras save.
i=1
while [ "$i" -le "$count" ]; do
  convert -size 4000x3000 "plasma:fractal" -seed "$i" -attenuate 0.4 +noise Gaussian \
    -quality 90 "$work/photos/photo$i.jpg"
  i=$((i + 1))
done
cat "$work"/photos/*.jpg > /dev/null

python3 "$root/bench/alternate.py" --runs "${RUNS:-5}" \
  --prepare "rm -f $work/ours/* $work/vips/*" \
  "ours" "$tool $work/ours $work/photos/*.jpg" \
  "vipsthumbnail" "vipsthumbnail -s 96 -o $work/vips/%s.jpg $work/photos/*.jpg"
echo "target: ours at most 0.8x vipsthumbnail"
