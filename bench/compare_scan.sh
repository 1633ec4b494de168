#!/bin/sh
# Side by side: the scan of a folder into a catalog, readers off (through
# bench/scan_tree), against find printing path, size and time of every
# entry, over the same generated tree (200,000 files in 10,000 folders, or
# FILES_PER_FOLDER=80 for 800,000, 200 for 2,000,000), hot cache, the two
# commands alternating round by round.  Prints both times, the ratio and
# the scan's peak memory, also per file above the scan of an empty folder.
# Usage: bench/compare_scan.sh [build dir] [tree dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
per=${FILES_PER_FOLDER:-20}
tree=${2:-${TMPDIR:-/tmp}/tamso-scan-bench-$per}
driver=$build/bench/scan_tree
[ -x "$driver" ] || { echo "build $driver first (TAMSO_BENCH=ON)" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  echo "making the tree in $tree ..."
  python3 - "$tree" "$per" <<'PY'
import os, sys
top, per = sys.argv[1], int(sys.argv[2])
# 100 folders of 99 subfolders each: 10,000 folders with the root's
# children, per files in each of them but the root.
for i in range(100):
    for j in range(100):
        d = os.path.join(top, "d%03d" % i) if j == 0 else os.path.join(top, "d%03d" % i, "s%03d" % j)
        os.makedirs(d, exist_ok=True)
        for k in range(per):
            with open(os.path.join(d, "file%02d.dat" % k), "wb") as f:
                f.write(b"x" * (k * 37 % 2000))
PY
fi
# Warm the cache once so both read from memory.
find "$tree" -printf '%p %s %T@\n' > /dev/null
# The scan's memory: its peak over the peak of scanning an empty folder (the
# program, its libraries and its fixed buffers), per file.
empty=$(mktemp -d)
emptyKb=$("$driver" "$empty" | sed -n 's/.*peak memory .* (\([0-9]*\) kB).*/\1/p')
rmdir "$empty"
out=$("$driver" "$tree")
echo "$out"
echo "$out" | awk -v empty="$emptyKb" '/^scan:/ { files = $4; kb = $0; sub(/.*\(/, "", kb); sub(/ kB.*/, "", kb) }
  END { printf "memory above the empty scan (%d kB): %.0f bytes per file\n", empty, (kb - empty) * 1024 / files }'
python3 "$root/bench/alternate.py" --runs "${RUNS:-5}" \
  "scan" "$driver $tree" \
  "find" "find $tree -printf '%p %s %T@\\n' > /dev/null"
