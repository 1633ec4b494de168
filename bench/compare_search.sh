#!/bin/sh
# Side by side: searching 100 catalogs (1,000,000 file entries made from a
# generated tree) against locate over a database of the same tree, for a
# wildcard name and a plain word; plus the time to inflate the catalog
# bodies alone.
# Usage: bench/compare_search.sh [build dir] [work dir] [files per catalog]
# Needs hyperfine and plocate (Debian packages); locate is left out when
# missing.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-${TMPDIR:-/tmp}/tamso-search-bench}
per=${3:-10000}
driver=$build/bench/search_bench
[ -x "$driver" ] || { echo "build $driver first (TAMSO_BENCH=ON)" >&2; exit 1; }
if [ ! -d "$work/tree" ]; then
  echo "making the tree in $work/tree ..."
  python3 - "$work/tree" "$per" <<'PY'
import os, sys
root, per = sys.argv[1], int(sys.argv[2])
words = ["holiday", "beach", "report", "invoice", "track", "photo", "notes", "backup", "scan", "movie"]
for c in range(100):
    for d in range(per // 100):
        folder = os.path.join(root, "disc%03d" % c, "folder%03d" % d)
        os.makedirs(folder, exist_ok=True)
        for f in range(100):
            n = (c * per + d * 100 + f)
            name = "%s_%d_%s.%s" % (words[n % 10], n, words[(n // 10) % 10], ("jpg", "mp3", "txt", "doc")[n % 4])
            open(os.path.join(folder, name), "w").close()
PY
fi
if [ ! -d "$work/catalogs" ]; then
  "$driver" make "$work/tree" "$work/catalogs"
fi
"$driver" inflate "$work/catalogs"
set -- --warmup 1 --runs 5 --export-markdown "${TMPDIR:-/tmp}/compare_search.md"
set -- "$@" -n "ours: holiday_12*" "$driver find $work/catalogs 'holiday_12*'" -n "ours: invoice" "$driver find $work/catalogs invoice"
if command -v updatedb.plocate > /dev/null; then
  [ -f "$work/locate.db" ] || updatedb.plocate -U "$work/tree" -o "$work/locate.db" -l 0
  set -- "$@" -n "plocate: holiday_12*" "plocate -d $work/locate.db -c 'holiday_12*'" \
    -n "plocate: invoice" "plocate -d $work/locate.db -c invoice"
fi
# A linear scan of the same names (what an unindexed locate does).
find "$work/tree" > "$work/names.txt"
set -- "$@" -n "grep: holiday_12" "grep -c holiday_12 $work/names.txt" -n "grep: invoice" "grep -ci invoice $work/names.txt"
hyperfine "$@"
