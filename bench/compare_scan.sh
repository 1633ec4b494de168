#!/bin/sh
# Side by side: the scan of a folder into a catalog, readers off (through
# bench/scan_tree), against find printing path, size and time of every
# entry, over the same generated tree of 200,000 files in 10,000 folders,
# hot cache.  Prints both times, the ratio and the scan's peak memory.
# Usage: bench/compare_scan.sh [build dir] [tree dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tree=${2:-${TMPDIR:-/tmp}/tamso-scan-bench}
driver=$build/bench/scan_tree
[ -x "$driver" ] || { echo "build $driver first (TAMSO_BENCH=ON)" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  echo "making the tree in $tree ..."
  python3 - "$tree" <<'PY'
import os, sys
top = sys.argv[1]
# 100 folders of 99 subfolders each: 10,000 folders with the root's
# children, 20 files in each of them but the root.
for i in range(100):
    for j in range(100):
        d = os.path.join(top, "d%03d" % i) if j == 0 else os.path.join(top, "d%03d" % i, "s%03d" % j)
        os.makedirs(d, exist_ok=True)
        for k in range(20):
            with open(os.path.join(d, "file%02d.dat" % k), "wb") as f:
                f.write(b"x" * (k * 37))
PY
fi
# Warm the cache once so both read from memory.
find "$tree" -printf '%p %s %T@\n' > /dev/null
"$driver" "$tree"
out=${TMPDIR:-/tmp}/compare_scan.json
hyperfine --warmup 1 --runs 5 --export-json "$out" \
  -n scan "$driver $tree" \
  -n find "find $tree -printf '%p %s %T@\n' > /dev/null"
python3 - "$out" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print("scan %.3f s, find %.3f s, ratio %.2f" % (r["scan"], r["find"], r["scan"] / r["find"]))
PY
