#!/usr/bin/env bash
# Speed and memory of the message search.
#   bench/search.sh BUILD_DIR [MEGABYTES...]     (default: 10 100)
# For each size, a saved-messages file of OLX-style messages is written and the
# last message in it is searched for:
#   1. the scan alone (bench_search: file 2 read through the machine's file layer,
#      the three-line window, the copy), beside `wc -l` on the same file, best of 3;
#   2. the whole search in the real postrak under tmux: inquiry file, the unzip
#      batch through batchsh and pkunzip, the scan, disk output; no key is needed.
#      Its peak memory (VmHWM) is read while it shows "End of run.".
source "$(dirname "$0")/../tests/terminal/lib.sh"
source "$(dirname "$0")/common.sh"
term_init "$1"
shift
sizes=("$@")
((${#sizes[@]})) || sizes=(10 100)
need_built "$BUILD" bench_search postrak batchsh pkunzip

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

printf '%-6s %10s %10s %12s %10s %14s %12s %14s\n' "MB" "lines" "wc -l s" "scan s" "scan MB/s" "scan peak KB" \
    "postrak s" "postrak KB"
for mb in "${sizes[@]}"; do
    area="$SCRATCH/area$mb"
    mkdir -p "$area"/{work,reader,db,dbdata,stage}
    file="$area/stage/BENCH.LNH"
    last=$("$BUILD/bench_search" generate "$file" "$mb")
    lines=$(wc -l <"$file")

    wc_times=() scan_times=() peak=0
    for _ in 1 2 3; do
        t0=$(now)
        wc -l "$file" >/dev/null
        wc_times+=("$(elapsed "$t0" "$(now)")")
        read -r result seconds copied peak < <("$BUILD/bench_search" scan "$file" "$last")
        [ "$result" = found ] || { echo "message $last not found in $file" >&2; exit 1; }
        scan_times+=("$seconds")
    done
    wc_s=$(best "${wc_times[@]}")
    scan_s=$(best "${scan_times[@]}")
    rate=$(awk -v b="$(stat -c %s "$file")" -v s="$scan_s" 'BEGIN { printf "%.0f", b / 1048576 / s }')

    # The whole search in the program.
    printf '%s\r\n' \
        "1,7,14,12,\"$area/\",\"$area/work\",\"$BUILD\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
        "1,2,3,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
        "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
    printf 'BENCH.LNH     %s\r\n' "$last" >"$area/dbdata/INQUIRY.TXT"
    zip -q -1 -j -X "$area/MSGS.ZIP" "$file"
    TERM_WAIT=600
    term_start -e "COMSPEC=$BUILD/batchsh" "$area" "$BUILD/postrak"
    term_wait_for "Press G"
    t0=$(now)
    term_keys G
    term_wait_for "End of run."
    run_s=$(elapsed "$t0" "$(now)")
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$TERM_PID/status")
    term_wait_exit
    tm kill-server 2>/dev/null || true
    copied_lines=$(wc -l <"$area/work/outfile.txt")
    [ "$copied_lines" = "$copied" ] || { echo "postrak wrote $copied_lines lines, the scan copied $copied" >&2; exit 1; }

    printf '%-6s %10s %10s %12s %10s %14s %12s %14s\n' "$mb" "$lines" "$wc_s" "$scan_s" "$rate" "$peak" "$run_s" "$hwm"
    rm -rf "$area"
done
echo "scan: best of 3 runs of bench_search on the last message; postrak: G to \"End of run.\" (unzip included)"
