#!/usr/bin/env bash
# ZARN1's copy against cat and tr, measured in one run, alternating, on a
# random file that is warm in the page cache: ZARN1 as built (on the fastest
# path the CPU has), then pinned to each path the CPU has by the benchmark
# program zarn1_path, with its copy on several threads (as built) and on one;
# then ZARN1's peak memory for a small and a large file,
# and the time to build the table for a long key.
#
#   bench/cipher_bench.sh                  1 GiB file, 10 rounds
#   BENCH_MIB=64 BENCH_ROUNDS=3 bench/cipher_bench.sh
#   ZARN1=path/to/ZARN1 ZARN1_PATH=path/to/zarn1_path bench/cipher_bench.sh
#
# Scratch files live in a temporary directory that is removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
zarn1=${ZARN1:-$here/build/bin/ZARN1}
pinned=${ZARN1_PATH:-$here/build/bench/zarn1_path}
mib=${BENCH_MIB:-1024}
rounds=${BENCH_ROUNDS:-10}
[ -x "$zarn1" ] || { echo "no ZARN1 at $zarn1: build first (cmake --build build)" >&2; exit 2; }
[ -x "$pinned" ] || { echo "no zarn1_path at $pinned: build first (cmake --build build)" >&2; exit 2; }
mapfile -t paths < <("$pinned" --list)
tools=(cat tr zarn1)
for p in "${paths[@]}"; do tools+=("zarn1:$p" "zarn1:$p:one-thread"); done
[[ $mib =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] || { echo "BENCH_MIB and BENCH_ROUNDS are positive integers" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/cipher_bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C

echo "ZARN1: $zarn1"
echo "paths of this CPU: ${paths[*]}"
echo "file: $mib MiB of random bytes, $rounds rounds, medians"
head -c "$((mib * 1024 * 1024))" /dev/urandom > "$tmp/in"
cat "$tmp/in" > /dev/null  # warm the page cache

now() { echo "${EPOCHREALTIME/,/.}"; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# seconds one command takes; its output goes to $2 (removed first if a file,
# and the previous run's pages written out, so that no run pays for another's
# writeback)
timed() { # name, destination
    local dest=$2 t0 t1
    [ "$dest" = /dev/null ] || { rm -f "$dest"; sync; }
    t0=$(now)
    case $1 in
        cat) cat "$tmp/in" > "$dest" ;;
        tr) tr '\000-\377' '\001-\377\000' < "$tmp/in" > "$dest" ;;
        zarn1) "$zarn1" "$tmp/in" "$dest" k ;;
        zarn1:*:one-thread) local p=${1#zarn1:}; "$pinned" --one-thread "${p%:one-thread}" "$tmp/in" "$dest" k ;;
        zarn1:*) "$pinned" "${1#zarn1:}" "$tmp/in" "$dest" k ;;
    esac
    t1=$(now)
    calc "$t1 - $t0"
}
median() { sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

# Each round takes the tools in a new random order: a run can slow the one
# after it (a slow writer such as tr leaves the file system busy), and in a
# fixed cycle the same tool would always pay for it.
declare -A times
for ((r = 0; r < rounds; r++)); do
    for setting in null file; do
        dest=/dev/null
        [ $setting = file ] && dest=$tmp/out
        mapfile -t order < <(printf '%s\n' "${tools[@]}" | shuf)
        for tool in "${order[@]}"; do
            times[$tool.$setting]+="$(timed "$tool" "$dest") "
        done
    done
done
rm -f "$tmp/out"

# ZARN1 must produce the same bytes as tr's rotation only for its own table,
# so check the length of what it wrote, and that every path wrote the same.
"$zarn1" "$tmp/in" "$tmp/out" k
[ "$(stat -c %s "$tmp/out")" = "$(stat -c %s "$tmp/in")" ] || { echo "ZARN1 wrote a wrong length" >&2; exit 1; }
for p in "${paths[@]}"; do
    for how in "" --one-thread; do
        "$pinned" $how "$p" "$tmp/in" "$tmp/pinned" k
        cmp -s "$tmp/out" "$tmp/pinned" || { echo "ZARN1 on path $p $how wrote other bytes" >&2; exit 1; }
    done
done
rm -f "$tmp/out" "$tmp/pinned"

printf '\n%-38s %10s %10s\n' "" "median s" "MiB/s"
declare -A med
for setting in null file; do
    for tool in "${tools[@]}"; do
        m=$(tr ' ' '\n' <<< "${times[$tool.$setting]}" | grep . | median)
        med[$tool.$setting]=$m
        label="$tool > $([ $setting = null ] && echo /dev/null || echo file)"
        printf '%-38s %10.3f %10.0f\n' "$label" "$m" "$(calc "$mib / $m")"
    done
done
# Throughput ratios: above 1 means faster than the peer.
for setting in null file; do
    goal=0.8
    [ $setting = null ] && goal=0.7
    echo
    echo "writing $([ $setting = null ] && echo /dev/null || echo a file):"
    c=${med[cat.$setting]} t=${med[tr.$setting]}
    for tool in "${tools[@]:2}"; do
        z=${med[$tool.$setting]}
        printf '  %-28s /cat %.2f (goal >= %s)   /tr %.2f (goal > 1)\n' \
            "$([ "$tool" = zarn1 ] && echo "ZARN1" || echo "ZARN1 ${tool#zarn1:}" | tr : ' ')" \
            "$(calc "$c / $z")" "$goal" "$(calc "$t / $z")"
    done
done

peak() { # file -> peak resident KiB of ZARN1 copying it to a real file
    /usr/bin/time -f %M "$zarn1" "$1" "$tmp/out" k 2>&1 >/dev/null | tail -1
    rm -f "$tmp/out"
}
head -c $((1024 * 1024)) "$tmp/in" > "$tmp/small"
echo
if [ ! -x /usr/bin/time ]; then
    echo "peak memory not measured: /usr/bin/time (Debian package time) is missing"
else
    echo "peak memory of ZARN1: 1 MiB file $(peak "$tmp/small") KiB, $mib MiB file $(peak "$tmp/in") KiB"
fi

# The table is all the cipher work: an empty source leaves only that and the
# process start, which the one-character key shows.
: > "$tmp/empty"
long=$(printf 'k%.0s' $(seq 105))
build() { # key -> median seconds of ZARN1 on the empty source
    local i t0 t1 all=""
    for ((i = 0; i < rounds; i++)); do
        t0=$(now); "$zarn1" "$tmp/empty" "$tmp/out" "$1"; t1=$(now)
        all+="$(calc "$t1 - $t0") "
    done
    tr ' ' '\n' <<< "$all" | grep . | median
}
one=$(build k)
full=$(build "$long")
printf 'table for a 105-character key: %.1f ms (run with a 1-character key: %.1f ms)\n' \
    "$(calc "$full * 1000")" "$(calc "$one * 1000")"
