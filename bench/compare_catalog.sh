#!/bin/sh
# Side by side, whole processes, round by round: opening a realistic catalog
# of 1,000,000 files (bench/realistic_catalog.h) against inflating its body
# with zlib alone, each in a fresh process (the first read a user waits
# for).  The anchor is a bare zlib program (bench/bare_inflate: read(2) and
# uncompress, no Qt), as the fastest program that gets at the body would be.  Prints the write time, both times, their ratio, and the peak
# memory of the open beside the expanded body, and the time to write the
# catalog again as it was read.
# Usage: bench/compare_catalog.sh [build dir] [work dir] [files]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-${TMPDIR:-/tmp}/tamso-catalog-bench}
files=${3:-1000000}
driver=$build/bench/catalog_file_bench
anchor=$build/bench/bare_inflate
[ -x "$driver" ] && [ -x "$anchor" ] || { echo "build $driver and $anchor first (TAMSO_BENCH=ON)" >&2; exit 1; }
mkdir -p "$work"
catalog=$work/realistic-$files.tmc
"$driver" make "$catalog" "$files"
"$driver" rewrite "$catalog" "$work/rewritten-$files.tmc"
"$driver" inflate "$catalog"
python3 "$root/bench/alternate.py" --runs "${RUNS:-10}" --show \
  "open (first read)" "$driver open $catalog" \
  "zlib inflate alone" "$anchor $catalog"
