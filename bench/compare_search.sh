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

# The engine in process against plocate's whole process, round by round:
# a rare glob (10 of the million names), a word and a common substring.
# The search's own time is what the driver prints; the start-up of a
# process that searches once is left to the lines after this.  Each round
# times the first search of a fresh process (threads, buffers and rows all
# on fresh memory) and, apart, the median of five more in the same process,
# as a user's later searches in the running program.
if command -v updatedb.plocate > /dev/null; then
  [ -f "$work/plocate.db" ] || updatedb.plocate -U "$work/tree" -o "$work/plocate.db" -l 0
  python3 - "$driver" "$work" <<'PY'
import os, re, statistics, subprocess, sys, time
driver, work = sys.argv[1], sys.argv[2]
queries = [("rare glob", "*_99999?_*", "*_99999?_*"), ("word", "invoice", "invoice"), ("common substring", "ack", "ack")]
rounds = 7
env = dict(os.environ, LATER="5")
first = {q[0]: [] for q in queries}
later = {q[0]: [] for q in queries}
whole = {q[0]: [] for q in queries}
locate = {q[0]: [] for q in queries}
hits = {}
for r in range(rounds + 1):  # the first round warms the cache and is not counted
    for name, ours, theirs in queries:
        start = time.perf_counter()
        out = subprocess.run([driver, "find", work + "/catalogs", ours], capture_output=True, text=True, check=True,
                             env=env).stdout
        wall = time.perf_counter() - start
        m = re.search(r": (\d+) matches in ([0-9.]+) s; \d+ times more: median ([0-9.]+) s, ([0-9.]+) s in all", out)
        start = time.perf_counter()
        theirs_out = subprocess.run(["plocate", "-d", work + "/plocate.db", "-c", "-i", theirs], capture_output=True,
                                    text=True).stdout
        locate_wall = time.perf_counter() - start
        if r == 0:
            hits[name] = (m.group(1), theirs_out.strip())
            continue
        first[name].append(float(m.group(2)))
        later[name].append(float(m.group(3)))
        whole[name].append(wall - float(m.group(4)))  # the process as if it had searched once
        locate[name].append(locate_wall)
print("%-18s %12s %12s %9s %9s   %s" % ("query", "engine first", "engine later", "our proc.", "plocate",
                                        "engine / plocate (medians): first, later"))
for name, ours, _ in queries:
    f, a, w, l = (statistics.median(v[name]) for v in (first, later, whole, locate))
    print("%-18s %11.4fs %11.4fs %8.4fs %8.4fs   %.2fx  %.2fx   (%s: %s rows, plocate %s)"
          % (name, f, a, w, l, f / l, a / l, ours, *hits[name]))
PY
fi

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
