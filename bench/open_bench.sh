#!/usr/bin/env bash
# Opening files in the editor's real windows (offscreen): six shapes at
# 1, 2 and 4 MiB, the largest that opens (BENCH_SIZES to change), each in a
# fresh process:
#   encrypted  ZARN1's output of an RTF document (bench/make_rtf.py), shown
#              in a result window as Encrypt opens it
#   random     random bytes, through File, Open
#   line       plain text with no line break, through File, Open
#   word       plain text with no place for a line to break, through File, Open
#   paras      an RTF document of one-word paragraphs, through File, Open
#   formats    an RTF document of one paragraph whose format changes at every
#              word, through File, Open
# For each: seconds until the window is shown and painted, seconds per MiB,
# the longest time the event loop was kept from running, peak RSS and its
# ratio to the file size; a file over the editor's limit is refused, and its
# row gives the time until the refusal. Then per shape the cost per MiB at the
# largest size that opened over that at the smallest (1.00 is linear).
# LibreOffice loads the largest encrypted file that opened, and the largest
# of all (soffice --headless --convert-to odt), in the same run.
#   bench/open_bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/bench/out/open
mkdir -p "$out"
sizes=${BENCH_SIZES:-"1 2 4"}

cmake -S "$here" -B "$here/build" >/dev/null
cmake --build "$here/build" --target open_bench ZARN1 -j 8 >/dev/null
bench=$here/build/bin/open_bench
export QT_QPA_PLATFORM=offscreen

make_file() { # shape MiB path
  local bytes=$(($2 << 20))
  case $1 in
    encrypted)
      /usr/bin/python3 "$here/bench/make_rtf.py" "$out/plain.rtf" $((bytes - 8192))
      (cd "$out" && "$here/build/bin/ZARN1" plain.rtf "$(basename "$3")" bench >/dev/null)
      rm -f "$out/plain.rtf" ;;
    *) /usr/bin/python3 "$here/bench/make_shapes.py" "$1" "$bytes" "$3" ;;
  esac
}

field() { sed -E "s/.*$1=([0-9.]+).*/\1/" <<<"$2"; }

printf '%-10s %5s %10s %9s %9s %10s %8s %8s\n' shape MiB shown_s s/MiB longest_s peak_MiB rss/file ""
declare -A first last lastmib
for shape in encrypted random line word paras formats; do
  for mib in $sizes; do
    f=$out/$shape-$mib
    [ -f "$f" ] || make_file "$shape" "$mib" "$f"
    road=open
    [ "$shape" = encrypted ] && road=result
    r=$("$bench" "$road" "$f" 2>/dev/null)
    bytes=$(stat -c %s "$f")
    shown=$(field shown_s "$r"); longest=$(field longest_s "$r"); rss=$(field peak_rss_kib "$r"); ok=$(field ok "$r")
    if [ "$ok" = 1 ]; then
      awk -v s="$shape" -v m="$mib" -v t="$shown" -v l="$longest" -v r="$rss" -v b="$bytes" 'BEGIN {
        printf "%-10s %5d %10.3f %9.3f %9.3f %10.1f %8.1f\n", s, m, t, t * 1048576 / b, l, r / 1024, r * 1024 / b }'
      per=$(awk -v t="$shown" -v b="$bytes" 'BEGIN { printf "%.6f", t * 1048576 / b }')
      [ -n "${first[$shape]:-}" ] || first[$shape]=$per
      last[$shape]=$per
      lastmib[$shape]=$mib
      [ "$shape" = encrypted ] && ours=$shown
    else
      awk -v s="$shape" -v m="$mib" -v t="$shown" -v r="$rss" 'BEGIN {
        printf "%-10s %5d %10.3f %9s %9s %10.1f %8s %8s\n", s, m, t, "-", "-", r / 1024, "-", "refused" }'
    fi
  done
done
echo
for shape in encrypted random line word paras formats; do
  if [ -z "${first[$shape]:-}" ]; then
    echo "$shape: no size opened"
    continue
  fi
  awk -v s="$shape" -v a="${first[$shape]}" -v z="${last[$shape]}" -v m="${lastmib[$shape]}" 'BEGIN {
    printf "%-10s cost per MiB, %d MiB (the largest that opened) over the smallest: %.2f\n", s, m, z / a }'
done

lo() { # file -> seconds LibreOffice takes to load and convert it
  rm -rf "$out/lo"
  local t0 t1
  t0=$(date +%s.%N)
  soffice --headless --convert-to odt --outdir "$out/lo" "$1" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
largest=$(tr ' ' '\n' <<<"$sizes" | sort -n | tail -1)
if ! command -v soffice >/dev/null; then
  echo "soffice: not installed"
elif [ -n "${lastmib[encrypted]:-}" ]; then
  m=${lastmib[encrypted]}
  theirs=$(lo "$out/encrypted-$m")
  awk -v t="$theirs" -v o="$ours" -v m="$m" 'BEGIN {
    printf "encrypted %d MiB: Quindle shows it in %.3f s, LibreOffice loads it in %.3f s: ratio %.2f (above 1: Quindle is faster)\n", m, o, t, t / o }'
  if [ "$m" != "$largest" ]; then
    echo "encrypted $largest MiB: refused by Quindle; LibreOffice loads it in $(lo "$out/encrypted-$largest") s"
  fi
fi
