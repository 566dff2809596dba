#!/usr/bin/env bash
# Fuzzes the RTF reader with libFuzzer (clang, ASan, UBSan) for a bounded time.
#   bench/fuzz_rtf.sh [seconds]      (or FUZZ_SECONDS; default 60)
# Needs clang and libclang-rt-14-dev. The corpus grows in build-fuzz/corpus,
# seeded from the test corpus; crashes land in build-fuzz/crashes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-60}}
out=$here/build-fuzz
mkdir -p "$out/corpus" "$out/crashes"

cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fPIC)
qt=$(pkg-config --cflags --libs Qt6Gui)
# shellcheck disable=SC2086
"$cxx" "${flags[@]}" -I"$here/platform" \
  "$here/bench/fuzz_rtf.cpp" "$here/platform/rtf_reader.cpp" "$here/platform/rtf_writer.cpp" "$here/platform/cp1252.cpp" \
  "$here/platform/rtf_codepage.cpp" \
  $qt -o "$out/fuzz_rtf"

# Seeds: the committed corpus and a few small hand-made documents.
cp -n "$here"/tests/richtext/fixtures/*.rtf "$here"/tests/richtext/fixtures/reading/*.rtf "$out/corpus/" 2>/dev/null || true
printf '{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\qc\\f0\\fs24\\b bold\\b0\\cf1  red \\u937\\'"'"'3f\\par}' > "$out/corpus/seed-ours.rtf"
printf '{\\rtf1{\\upr{a}{\\*\\ud{b}}}\\uc2\\u-10179??\\u-8704??\\bin3 abc{\\*\\x y}\\'"'"'e9}' > "$out/corpus/seed-words.rtf"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$out/crashes"
exec "$out/fuzz_rtf" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$out/corpus"
