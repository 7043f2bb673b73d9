#!/usr/bin/env bash
# Time of the converter's header extraction of a 100 MB saved-messages file,
# against `wc -l` on the same file in the same run.
#   bench/extract.sh BUILD_DIR [MEGABYTES] [RUNS]
# Writes a file of OLX-format messages (a header block and twenty lines of text
# each, CR LF line ends), warms the page cache, then runs `wc -l` and
# bench_extract (the extraction with its screens, pauses on a virtual clock)
# RUNS times each (3) and prints the best wall time of each, their ratio, and
# the largest resident set size of one more extraction.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [MEGABYTES] [RUNS]}" && pwd)
megabytes=${2:-100}
runs=${3:-3}
bench="$build/bench_extract"
[ -x "$bench" ] || { echo "bench_extract is not built in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/extract-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
saved="$work/SAVED.TXT"

LC_ALL=C awk -v target=$((megabytes * 1024 * 1024)) 'BEGIN {
    ORS = "\r\n"
    body = "This is a line of message text, about as long as the lines people write."
    for (n = 1; bytes < target; n++) {
        lines[1] = " BBS: Lantern Hill BBS " (n % 97)
        lines[2] = sprintf("%-35s%s", " Date: 10-15-92 21:14", "Number: " (n % 100000))
        lines[3] = sprintf("%-35s%s", " From: SOMEONE " n, "Refer: " (n % 5000))
        lines[4] = " To:   ALL"
        lines[5] = sprintf("%-35s%s", " Subj: Subject of message " n, "Conf: General Chatter")
        for (i = 1; i <= 5; i++) { print lines[i]; bytes += length(lines[i]) + 2 }
        for (i = 1; i <= 20; i++) { print body; bytes += length(body) + 2 }
    }
}' >"$saved"
size=$(stat -c %s "$saved")
lines=$(wc -l <"$saved")
cat "$saved" >/dev/null  # both runs read from the page cache

best() {  # the smallest of the numbers on stdin
    sort -g | head -n 1
}
seconds() {  # wall time of a command, in seconds with three decimals
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

wc_times=() ex_times=()
for ((i = 0; i < runs; i++)); do
    wc_times+=("$(seconds wc -l "$saved")")
    ex_times+=("$(seconds "$bench" "$saved" "$work")")
done
# The helper reports its own peak (getrusage), so no time(1) is needed.
rss=$("$bench" "$saved" "$work" | awk '{ print $(NF - 1) }')
records=$(wc -l <"$work/A4-in.txt")
wc_best=$(printf '%s\n' "${wc_times[@]}" | best)
ex_best=$(printf '%s\n' "${ex_times[@]}" | best)

echo "saved-messages file: $size bytes, $lines lines, $records header records"
echo "wc -l:       best of $runs ${wc_best} s"
echo "extraction:  best of $runs ${ex_best} s, largest resident set ${rss} KiB"
awk -v a="$ex_best" -v b="$wc_best" 'BEGIN {
    if (b > 0) printf "extraction / wc -l: %.1f\n", a / b; else print "extraction / wc -l: wc -l took no measurable time"
}'
