#!/bin/sh
# Splits one file into 100 MB parts with the splitter's engine and with
# split(1) followed by a sync of its parts (the splitter's parts are on the
# disc when it reports success, so the anchor waits for its parts too),
# round by round, the page cache warm.
#
#   bench/compare_splitter.sh [size in MiB, default 2048] [work folder]
#
# The work folder (default: a new folder under $TMPDIR) must have room for
# the file and two sets of parts; it is removed at the end.  Prints the
# median and best time of each and the ratio of the medians.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${BUILD_DIR:-$root/build}/bench/split_tool
size_mib=${1:-2048}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/splitter-bench.XXXXXX")}
part=$((100 * 1024 * 1024))

[ -x "$tool" ] || { echo "build first: $tool missing" >&2; exit 1; }
mkdir -p "$work/ours" "$work/split"
trap 'rm -rf "$work"' EXIT

# Incompressible data, so no file system shortcut flatters either side.
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/big.bin"
sync
cat "$work/big.bin" > /dev/null

# Each run starts with the old parts of both sides gone and no write-back
# pending from the run before, so neither side pays for the other's dirty
# pages.
python3 "$root/bench/alternate.py" --runs "${RUNS:-5}" \
  --prepare "rm -f $work/ours/* $work/split/*; sync" \
  "splitter" "$tool $work/big.bin $part $work/ours" \
  "split + sync" "split -b 100M $work/big.bin $work/split/big.bin. && sync $work/split/*"

# The parts must be the file's bytes, in the order the batch file joins them.
rm -f "$work"/split/*
"$tool" "$work/big.bin" "$part" "$work/ours"
n=$(ls "$work"/ours | grep -c '\.[0-9]*$')
i=1
while [ "$i" -le "$n" ]; do cat "$work/ours/big.bin.$i"; i=$((i + 1)); done | cmp - "$work/big.bin"
echo "parts joined equal the file"
