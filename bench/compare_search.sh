#!/bin/sh
# Side by side: searching 100 catalogs (1,000,000 file entries made from a
# generated tree) against locate over a database of the same tree, for a
# wildcard name and a plain word, and against the time zlib alone needs to
# expand the catalog bodies; then 100 realistic catalogs (varied names,
# sizes, dates, picture and music fields, comments: realistic_catalog.h)
# against the expansion.  The whole processes alternate round by round.
# Usage: bench/compare_search.sh [build dir] [work dir] [files per catalog]
# The locates (Debian plocate and locate) are left out when missing.  Every search ignores case, as ours does.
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

# In one process: the best of several runs of the expansion alone and of each
# search, with the catalogs searched side by side (as the program does) and
# one at a time.
"$driver" compare "$work/catalogs" 'holiday_12*' invoice
if [ ! -d "$work/realistic" ]; then
  "$driver" make-realistic "$work/realistic" 100 "$per"
fi
"$driver" compare "$work/realistic" holiday 'IMG_12*' 'café' zzzq

# Whole processes, start-up included, alternating round by round.
set -- --runs 10 \
  "ours: holiday_12*" "$driver find $work/catalogs 'holiday_12*'" \
  "ours: invoice" "$driver find $work/catalogs invoice"
if command -v locate.findutils > /dev/null; then
  # The findutils locate reads its whole database for every query.
  [ -f "$work/findutils.db" ] || updatedb.findutils --localpaths="$work/tree" --output="$work/findutils.db"
  set -- "$@" "locate (linear): holiday_12*" "locate.findutils -d $work/findutils.db -c -i '*holiday_12*'" \
    "locate (linear): invoice" "locate.findutils -d $work/findutils.db -c -i invoice"
fi
if command -v updatedb.plocate > /dev/null; then
  [ -f "$work/plocate.db" ] || updatedb.plocate -U "$work/tree" -o "$work/plocate.db" -l 0
  set -- "$@" "plocate (indexed): holiday_12*" "plocate -d $work/plocate.db -c -i '*holiday_12*'" \
    "plocate (indexed): invoice" "plocate -d $work/plocate.db -c -i invoice" \
    "plocate --regex (linear): invoice" "plocate -d $work/plocate.db -c -i --regex invoice"
fi
python3 "$root/bench/alternate.py" "$@"
