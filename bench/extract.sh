#!/usr/bin/env bash
# Time and memory of the header-record extraction, against `wc -l` and
# `unzip -p | wc -l` on the same data in the same run.
#   bench/extract.sh BUILD_DIR [MEGABYTES] [RUNS] [ARCHIVE_MEGABYTES]
# 1. Writes a saved-messages file of MEGABYTES (100) of OLX-format messages (a
#    header block and twenty lines of text each, CR LF line ends), warms the
#    page cache, then runs `wc -l` and bench_extract (the converter's
#    extraction with its screens, pauses on a virtual clock) RUNS times each (3),
#    each extraction into a fresh import file, and prints the best wall time of
#    each and their ratio.
# 2. The largest resident set size of the extraction of 1 MB and of
#    ARCHIVE_MEGABYTES (1000) of the same messages, and their difference.
# 3. hdrbase import --archive of an archive of ARCHIVE_MEGABYTES / MEGABYTES
#    members, each the saved-messages file under its own unique file name
#    (zip -6), into a new database, against unzip -p of the whole archive into
#    wc -l: the best of RUNS each, and the ratio.
# Parts 2 and 3 need about ARCHIVE_MEGABYTES / 4 of scratch space beside the
# file of part 1 (hard links, a database of about 230 MB a GB), removed at the end.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [MEGABYTES] [RUNS] [ARCHIVE_MEGABYTES]}" && pwd)
megabytes=${2:-100}
runs=${3:-3}
archive_megabytes=${4:-1000}
bench="$build/bench_extract"
[ -x "$bench" ] || { echo "bench_extract is not built in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/extract-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
saved="$work/SAVED.TXT"

# messages FILE MEGABYTES: the saved-messages file.
messages() {
    LC_ALL=C awk -v target=$(($2 * 1024 * 1024)) 'BEGIN {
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
    }' >"$1"
}
messages "$saved" "$megabytes"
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "(no measurable time)" }'; }
# Each extraction writes a new import file: emptying the last run's would make
# the run free its blocks first.
fresh() { rm -f "$work/A4-in.txt"; }
peak() {  # FILE: the extraction's own getrusage, in KiB
    fresh
    "$bench" "$1" "$work" | awk '{ print $(NF - 1) }'
}

wc_times=() ex_times=()
for ((i = 0; i < runs; i++)); do
    wc_times+=("$(seconds wc -l "$saved")")
    fresh
    ex_times+=("$(seconds "$bench" "$saved" "$work")")
done
records=$(wc -l <"$work/A4-in.txt")
wc_best=$(printf '%s\n' "${wc_times[@]}" | best)
ex_best=$(printf '%s\n' "${ex_times[@]}" | best)

echo "saved-messages file: $size bytes, $lines lines, $records header records"
echo "wc -l:       best of $runs ${wc_best} s"
echo "extraction:  best of $runs ${ex_best} s, largest resident set $(peak "$saved") KiB"
echo "extraction / wc -l: $(ratio "$ex_best" "$wc_best")"
((archive_megabytes > 0)) || exit 0

# ---- 2: memory from 1 MB to ARCHIVE_MEGABYTES ----

messages "$work/SMALL.TXT" 1
copies=$(((archive_megabytes + megabytes - 1) / megabytes))
for ((i = 0; i < copies; i++)); do cat "$saved"; done >"$work/LARGE.TXT"
small=$(peak "$work/SMALL.TXT")
large=$(peak "$work/LARGE.TXT")
rm -f "$work/SMALL.TXT" "$work/LARGE.TXT" "$work/A4-in.txt"
echo "largest resident set: ${small} KiB for 1 MB, ${large} KiB for $((copies * megabytes)) MB," \
    "difference $((large - small)) KiB (at most 1024)"

# ---- 3: hdrbase import --archive ----

hdrbase="$build/hdrbase"
[ -x "$hdrbase" ] || { echo "hdrbase is not built in $build: no archive import measured"; exit 0; }
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "zip and unzip are needed for the archive import" >&2; exit 1; }
area="$work/area"
mkdir -p "$area"/{stage,work,reader,db,dbdata}
for ((i = 1; i <= copies; i++)); do ln "$saved" "$area/stage/$(printf '92%04d.LNH' "$i")"; done
(cd "$area/stage" && zip -q -6 -X ../MSGS.ZIP ./*.LNH)
rm -rf "$area/stage"
printf '%s\r\n' \
    "1,7,14,12,\"$area/\",\"$area/work\",\"$build\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
    "1,2,3,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
    "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
import() { (cd "$area" && "$hdrbase" import --archive); }
peer() { unzip -p "$area/MSGS.ZIP" | wc -l; }
imp_times=() peer_times=()
for ((i = 0; i < runs; i++)); do
    rm -f "$area"/dbdata/*.db
    imp_times+=("$(seconds import)")
    peer_times+=("$(seconds peer)")
done
imp_best=$(printf '%s\n' "${imp_times[@]}" | best)
peer_best=$(printf '%s\n' "${peer_times[@]}" | best)
echo "archive: $copies members, $((copies * size)) bytes unpacked, $(stat -c %s "$area/MSGS.ZIP") bytes," \
    "$((copies * records)) header records"
echo "hdrbase import --archive:   best of $runs ${imp_best} s"
echo "unzip -p | wc -l:           best of $runs ${peer_best} s"
echo "hdrbase import --archive / unzip -p | wc -l: $(ratio "$imp_best" "$peer_best")"
