#!/bin/sh
# Side by side: dupe's search by content (through bench/dupe_find) against
# jdupes (and fdupes and rmlint where installed) on the same generated
# tree, hot cache, the tools alternating round by round (a busy moment of
# the machine weighs on all of them alike).  Prints each tool's median and
# best time and its ratio to jdupes -r.
# Usage: bench/compare_dupe.sh [build dir] [tree dir]
# Without a tree dir a mixed tree of about 71,000 files is made (once).
# Other trees are made with the tree maker's other forms and then passed
# as the tree dir, for example
#   many files of one size (the cheap first-block test matters there):
#     python3 bench/make_dupe_tree.py --sizes /tmp/onesize 1005 1M 5
#     python3 bench/make_dupe_tree.py --sizes /tmp/sizes 900 1M,2M,3M,4M,6M,8M 10
#   1,000 files of 1 MiB equal but for their last 4 KiB (every byte read):
#     python3 bench/make_dupe_tree.py --tails /tmp/tails 1000 1M 4K
# RUNS sets the number of rounds (default 5); OTHERS=0 leaves fdupes and
# rmlint out.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tree=${2:-${TMPDIR:-/tmp}/tamso-dupe-bench}
driver=$build/bench/dupe_find
[ -x "$driver" ] || { echo "build $driver first (TAMSO_BENCH=ON)" >&2; exit 1; }
command -v jdupes > /dev/null || { echo "jdupes is missing (tools/install-deps --bench)" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  echo "making the tree in $tree ..."
  python3 "$root/bench/make_dupe_tree.py" "$tree" 70600 7000
fi
# Warm the cache once so every tool reads from memory.
find "$tree" -type f -exec cat {} + > /dev/null
echo "dupe: $("$driver" "$tree")"
echo "jdupes: $(jdupes -r -q -m "$tree")"
# rmlint replaces its output file instead of writing into it, so it gets a
# file of its own: pointed at /dev/null it would turn the device into a file.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
set -- "dupe" "$driver $tree"
if [ "${OTHERS:-1}" != 0 ]; then
  command -v fdupes > /dev/null && set -- "$@" "fdupes -r" "fdupes -r -q $tree"
  command -v rmlint > /dev/null && set -- "$@" "rmlint" "rmlint -o fdupes:$out/rmlint.txt -T df $tree"
fi
# jdupes last: the ratios are to it.
python3 "$root/bench/alternate.py" --runs "${RUNS:-5}" "$@" "jdupes -r" "jdupes -r -q $tree"
