#!/bin/sh
# Photo rename by EXIF date: glimvane's engine against jhead on copies of the
# same 2,000 JPEGs, both naming by YYYYMMDD-hhmmss.  Prints hyperfine's
# table and the ratio glimvane / jhead (target: at most 1.5).
# Usage: bench/compare_renamers.sh [build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bench/renamers_bench
command -v jhead >/dev/null || { echo "jhead is not installed (tools/install-deps --bench)"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed"; exit 1; }
[ -x "$bench" ] || { echo "build $bench first (TAMSO_BENCH=ON)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" make-photos "$work/photos" 2000

hyperfine --warmup 1 --runs 10 --export-json "$work/result.json" \
  --prepare "rm -rf '$work/a' && cp -r '$work/photos' '$work/a'" \
  -n glimvane "'$bench' run '$work/a'" \
  -n jhead "jhead -q -n%Y%m%d-%H%M%S '$work/a'/*.jpg"

python3 - "$work/result.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print("glimvane / jhead = %.2f" % (r["glimvane"] / r["jhead"]))
PY
