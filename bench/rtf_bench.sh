#!/usr/bin/env bash
# RTF load/save benchmark: a generated 10 MiB RTF document is loaded into the
# rich-text control and saved again; the same file is converted by
# `unrtf --text` and `pandoc -f rtf -t plain` in the same run, and the ratios
# are printed (peer time / our load time: above 1 means we load faster).
#   bench/rtf_bench.sh [size-in-bytes]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/bench/out
mkdir -p "$out"
size=${1:-10485760}

cmake -S "$here" -B "$here/build" >/dev/null
cmake --build "$here/build" --target quindle_platform -j "$(nproc)" >/dev/null
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC -I"$here/platform" "$here/bench/rtf_bench.cpp" "$here/build/platform/libquindle_platform.a" \
  $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport) -o "$out/rtf_bench"

doc=$out/bench.rtf
/usr/bin/python3 "$here/bench/make_rtf.py" "$doc" "$size"
echo "document: $doc ($(stat -c %s "$doc") bytes)"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

export QT_QPA_PLATFORM=offscreen
ours=$("$out/rtf_bench" "$doc" "$out/bench-saved.rtf")
echo "quindle: $ours (saved $(stat -c %s "$out/bench-saved.rtf") bytes)"
load=$(sed -E 's/.*load_s=([0-9.]+).*/\1/' <<<"$ours")

ratio() { awk -v n="$1" -v t="$2" -v l="$load" 'BEGIN { printf "%s: %.3f s, ratio to our load %.2f\n", n, t, t / l }'; }
if command -v unrtf >/dev/null; then
  t0=$(now); unrtf --text "$doc" >/dev/null 2>&1; t1=$(now)
  ratio "unrtf --text" "$(elapsed "$t0" "$t1")"
else
  echo "unrtf: not installed"
fi
if command -v pandoc >/dev/null; then
  t0=$(now); pandoc -f rtf -t plain "$doc" -o /dev/null; t1=$(now)
  ratio "pandoc -f rtf -t plain" "$(elapsed "$t0" "$t1")"
else
  echo "pandoc: not installed"
fi
