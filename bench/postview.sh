#!/usr/bin/env bash
# postview on a large database: its first screen and its last page beside
# hdrbase search --count, its memory from a small to a large database, and the
# processor time it uses while it waits for a key.
#   bench/postview.sh BUILD_DIR [RECORDS...]     (default: 10000 1000000)
# For each count, bench_hdrbase generates that many header records and
# hdrbase imports them. Then, best of 3 each:
#   1. hdrbase search --count '*', the whole process.
#   2. bench_postview '*' End, the whole process: postview on the scripted
#      terminal in one process, to its first screen of the query *, then End
#      to the last page; it says how long each screen took in it.
#   3. The peak resident memory of 2, beside that of 1.
# For the last count, the real postview waits at its list in an 80x25 tmux
# terminal for 5 seconds: the CPU time it used meanwhile.
set -euo pipefail
source "$(dirname "$0")/common.sh"
records_args "10000 1000000" "$@"
need_built "$build" hdrbase postview bench_hdrbase bench_postview
make_scratch postview-bench

run() { "$build/bench_hdrbase" run "$@"; }

printf '%-9s %9s %10s %7s %9s %7s %10s %10s %10s\n' records "count s" "process s" ratio "first s" "End s" "End ratio" \
    "peak KiB" "count KiB"
for n in "${counts[@]}"; do
    area="$scratch/n$n"
    work_area "$area"
    "$build/bench_hdrbase" generate "$area/dbdata/A4-in.txt" "$area/rows.tsv" "$n" >/dev/null
    (cd "$area" && "$build/hdrbase" import >/dev/null)
    [ "$(cd "$area" && "$build/hdrbase" search --count '*')" = "$n" ] || fail "the database holds other than $n records"

    count_s=() process_s=() first_s=() end_s=() kb=0 count_kb=0
    for _ in 1 2 3; do
        read -r status seconds k < <(cd "$area" && run "$build/hdrbase" search --count '*')
        ((k > count_kb)) && count_kb=$k
        [ "$status" = 0 ] || fail "hdrbase search --count ended with status $status"
        count_s+=("$seconds")
        read -r status seconds k < <(cd "$area" && run "$build/bench_postview" '*' End)
        [ "$status" = 0 ] || fail "bench_postview ended with status $status"
        process_s+=("$seconds")
        ((k > kb)) && kb=$k
        said=$(cd "$area" && "$build/bench_postview" '*' End)
        [[ $said == *"$n messages"* ]] || fail "the title does not count $n messages: $said"
        first_s+=("$(sed -n 's/^first //p' <<<"$said")")
        end_s+=("$(sed -n 's/^End //p' <<<"$said")")
    done
    c=$(best "${count_s[@]}") p=$(best "${process_s[@]}") f=$(best "${first_s[@]}") e=$(best "${end_s[@]}")
    printf '%-9s %9s %10s %7s %9s %7s %10s %10s %10s\n' "$n" "$c" "$p" "$(ratio "$p" "$c")" "$f" "$e" "$(ratio "$e" "$c")" \
        "$kb" "$count_kb"
done
echo "ratio: the whole process of the first screen and End / hdrbase search --count '*';"
echo "End ratio: End's own screen / hdrbase search --count '*' (the process's start aside);"
echo "peak KiB: postview's, beside hdrbase search --count's (both bounded by the 2 MiB page cache a reading run takes)"

# Waiting for a key at the list of the last count.
source "$(dirname "$0")/../tests/terminal/lib.sh"
term_init "$build"
trap 'term_cleanup; rm -rf "$scratch"' EXIT
cpu_seconds() {  # utime + stime of a process, in seconds
    local stat fields
    stat=$(cat "/proc/$1/stat")
    read -r -a fields <<<"${stat##*) }"
    echo "$((fields[11] + fields[12])) $(getconf CLK_TCK)" | awk '{ printf "%.3f", $1 / $2 }'
}
term_start "$area" "$build/postview" '*'
term_wait_for "$n messages"
start=$(cpu_seconds "$TERM_PID")
sleep 5
end=$(cpu_seconds "$TERM_PID")
used=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
echo "waiting at the list of $n messages for 5 s: CPU time $used s"
term_keys x
term_wait_exit
