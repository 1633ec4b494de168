#!/bin/sh
# Side by side: dupe's search by content (through bench/dupe_find) against
# jdupes, fdupes and rmlint on the same generated tree, hot cache.
# Usage: bench/compare_dupe.sh [build dir] [tree dir]
# Trees of many files of one size (the cheap first-block test matters
# there) are made with the tree maker's --sizes form, for example
#   python3 bench/make_dupe_tree.py --sizes /tmp/onesize 1005 1M 5
#   python3 bench/make_dupe_tree.py --sizes /tmp/sizes 900 1M,2M,3M,4M,6M,8M 10
# and then passed as the tree dir.
# The other tools are optional (Debian packages jdupes, fdupes, rmlint);
# those that are missing are left out.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tree=${2:-${TMPDIR:-/tmp}/tamso-dupe-bench}
driver=$build/bench/dupe_find
[ -x "$driver" ] || { echo "build $driver first (TAMSO_BENCH=ON)" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  echo "making the tree in $tree ..."
  python3 "$root/bench/make_dupe_tree.py" "$tree" 50000 5000
fi
# Warm the cache once so every tool reads from memory.
find "$tree" -type f -exec cat {} + > /dev/null
echo "dupe: $("$driver" "$tree")"
set -- --warmup 1 --runs 5 --export-markdown "${TMPDIR:-/tmp}/compare_dupe.md" \
  -n dupe "$driver $tree"
command -v jdupes > /dev/null && set -- "$@" -n "jdupes -r" "jdupes -r -q $tree"
command -v fdupes > /dev/null && set -- "$@" -n "fdupes -r" "fdupes -r -q $tree"
# rmlint replaces its output file instead of writing into it, so it gets a
# file of its own: pointed at /dev/null it would turn the device into a file.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
command -v rmlint > /dev/null && set -- "$@" -n "rmlint" "rmlint -o fdupes:$out/rmlint.txt -T df $tree"
hyperfine "$@"
