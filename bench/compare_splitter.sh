#!/bin/sh
# Splits one file into 100 MB parts with the splitter's engine and with
# split(1), side by side under hyperfine, the page cache warm.
#
#   bench/compare_splitter.sh [size in MiB, default 2048] [work folder]
#
# The work folder (default: a new folder under $TMPDIR) must have room for
# the file and two sets of parts.  Prints both times and their ratio.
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
cat "$work/big.bin" > /dev/null

# Each run starts with its own old parts gone and no write-back pending from
# the run before, so neither side pays for the other's dirty pages.
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
  --prepare "rm -f $work/ours/*; sync" \
  --prepare "rm -f $work/split/*; sync" \
  -n splitter "$tool $work/big.bin $part $work/ours" \
  -n split "split -b 100M $work/big.bin $work/split/big.bin."

# The parts must be the file's bytes, in the order the batch file joins them.
"$tool" "$work/big.bin" "$part" "$work/ours"
n=$(ls "$work"/ours | grep -c '\.[0-9]*$')
i=1
while [ "$i" -le "$n" ]; do cat "$work/ours/big.bin.$i"; i=$((i + 1)); done | cmp - "$work/big.bin"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = results["splitter"], results["split"]
print(f"splitter {ours:.3f} s, split {theirs:.3f} s, ratio {ours / theirs:.2f}x")
PY
