#!/usr/bin/env bash
# Each speed ratio of the tools against Info-ZIP's zip and unzip, measured in
# one run on data made here (whole processes, medians of paired runs):
#   bench/speed.sh BUILD_DIR [RUNS]        (RUNS paired runs a ratio, default 5)
#   1. pkunzip of a 100 MB member against unzip -o;
#   2. pkunzip of one member out of 10,001 against unzip -o;
#   3. pkzip of a 100 MB member against zip -6, and the two archives' sizes;
#   4. pkzip -u of one 10 KB file into a 1 GB archive of 10,000 members against
#      zip -u followed by an fsync of its new archive (pkzip forces its new
#      archive to disk before the rename, zip does not);
#   5. the finder's whole search of the last message in a 100 MB and in a 1 GB
#      member (G to "End of run.", the unzip batch included) against unzip -o;
#   6. an inquiry-file run of 1,000 entries with disk output against one
#      unzip -p per entry;
#   7. the converter's record extraction of 100 MB against wc -l (bench/extract.sh),
#      and hdrbase import --archive of the 1 GB archive against unzip -p | wc -l;
#   8. the finder's processor time while it waits at its main menu (bench/idle_cpu.sh).
# About 6 GB of scratch space under ${TMPDIR:-/tmp}, removed at the end.
source "$(dirname "$0")/../tests/terminal/lib.sh"
source "$(dirname "$0")/common.sh"
term_init "$1"
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
need_built "$BUILD" pkzip pkunzip batchsh postrak
need_installed zip unzip awk sync
free_kb=$(df -Pk "$SCRATCH" | awk 'NR == 2 { print $4 }')
((free_kb > 7 * 1024 * 1024)) || { echo "less than 7 GB free under $SCRATCH" >&2; exit 1; }
cd "$SCRATCH"

# ---- measuring ----

seconds() {  # wall time of "$@" (output dropped), in seconds
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
verdict() { awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l ? "holds" : "DOES NOT HOLD") }'; }
report() {  # what, ours, theirs, limit
    local ratio
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
    printf '%-62s %9.4f %9.4f %6s  (at most %s: %s)\n' "$1" "$2" "$3" "$ratio" "$4" "$(verdict "$ratio" "$4")"
}
# Paired runs: prepare, time ours, prepare, time theirs, RUNS times; medians.
# paired WHAT LIMIT PREPARE_OURS OURS PREPARE_THEIRS THEIRS (shell words for eval).
paired() {
    local what=$1 limit=$2 prepOurs=$3 ours=$4 prepTheirs=$5 theirs=$6 a=() b=()
    for ((i = 0; i < runs; i++)); do
        eval "$prepOurs"
        a+=("$(eval "seconds $ours")")
        eval "$prepTheirs"
        b+=("$(eval "seconds $theirs")")
    done
    report "$what" "$(median "${a[@]}")" "$(median "${b[@]}")" "$limit"
}

printf '%-62s %9s %9s %6s\n' "work (seconds: medians of $runs paired runs)" "ours" "peer" "ratio"

# ---- 1 and 3: one 100 MB member of message-like text ----

mkdir -p src out-ours out-theirs
LC_ALL=C awk 'BEGIN {
    srand(7); total = 0; limit = 100 * 1024 * 1024
    while (total < limit) {
        m = int(rand() * 90000) + 10000
        block = sprintf(" BBS: BOARD%03d  Msg #%05d  Date: %02d-%02d-92 %02d:%02d\r\n" \
                        " From: USER %d   To: ALL\r\n Subj: Re: topic %d about the things\r\n" \
                        "This is line %d of a message that says something about number %d.\r\n\r\n",
                        m % 500, m, m % 12 + 1, m % 28 + 1, m % 24, m % 60, m * 7 % 1000, m % 333,
                        m % 97, m * 13)
        printf "%s", block
        total += length(block)
    }
}' >src/MESSAGES.TXT
zip -q -6 -j theirs.zip src/MESSAGES.TXT
paired "pkunzip of a 100 MB member / unzip -o" 0.5 'rm -f out-ours/*' \
    '"$BUILD/pkunzip" theirs.zip out-ours/ -o' 'rm -f out-theirs/*' 'unzip -q -o theirs.zip -d out-theirs'
cmp -s src/MESSAGES.TXT out-ours/MESSAGES.TXT || { echo "pkunzip's output differs" >&2; exit 1; }
paired "pkzip of a 100 MB member / zip -6" 0.5 'rm -f ours.zip' \
    '"$BUILD/pkzip" ours.zip src/MESSAGES.TXT' 'rm -f theirs.zip' 'zip -q -6 -j theirs.zip src/MESSAGES.TXT'
unzip -tq ours.zip >/dev/null || { echo "pkzip's archive fails unzip -t" >&2; exit 1; }
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.4f\n", b / 1048576 }'; }
report "pkzip's archive size / zip -6's (MB, not seconds)" "$(mb ours.zip)" "$(mb theirs.zip)" 1.0
rm -rf src out-ours out-theirs ours.zip theirs.zip

# ---- 2: one member out of 10,001 ----

mkdir -p many out-ours out-theirs
LC_ALL=C awk 'BEGIN { for (i = 1; i <= 10000; i++) printf "message file %d\r\n", i > sprintf("many/M%05d.TXT", i) }'
(cd many && zip -q -X ../many.zip ./*.TXT)
echo "the one member asked for" >ONE.TXT
zip -q -j -X many.zip ONE.TXT
paired "pkunzip of one member out of 10,001 / unzip -o" 2 'rm -f out-ours/*' \
    '"$BUILD/pkunzip" many.zip out-ours/ ONE.TXT -o' 'rm -f out-theirs/*' 'unzip -q -o many.zip ONE.TXT -d out-theirs'
cmp -s ONE.TXT out-ours/ONE.TXT || { echo "pkunzip's one member differs" >&2; exit 1; }
rm -rf many many.zip out-ours out-theirs ONE.TXT

# ---- 4: one 10 KB file into a 1 GB archive of 10,000 members ----

mkdir -p big
head -c $((10000 * 100 * 1024)) /dev/urandom | (cd big && split -b 100k -a 5 -d - P)
(cd big && zip -q -0 -X ../base.zip P*)
rm -rf big
head -c 10240 /dev/urandom >NEW.DAT
update_ours() { "$BUILD/pkzip" -u upd.zip NEW.DAT; }
update_theirs() { zip -q -u upd.zip NEW.DAT && sync upd.zip; }
# A fresh copy of the archive each time, already on disk, so that the update's
# own writing is all that the fsync waits for.
fresh='cp base.zip upd.zip && sync upd.zip'
paired "pkzip -u into a 1 GB archive / zip -u and an fsync" 0.8 "$fresh" update_ours "$fresh" update_theirs
eval "$fresh" && update_ours >/dev/null
unzip -tq upd.zip >/dev/null || { echo "pkzip -u's archive fails unzip -t" >&2; exit 1; }
rm -f base.zip upd.zip NEW.DAT

# ---- 5: the finder's whole search of the last message ----

# messages FILE MEGABYTES: writes saved messages of the " BBS:" layout (a header
# block and 300 lines of text each, so that 1 GB still numbers every message
# apart) and prints the last message's number.
messages() {
    LC_ALL=C awk -v file="$1" -v target=$(($2 * 1024 * 1024)) 'BEGIN {
        ORS = "\r\n"
        body = "This is a line of message text, about as long as the lines people write."
        for (n = 1; bytes < target; n++) {
            print " BBS: Lantern Hill BBS" > file
            print sprintf("%-35s%s", " Date: 10-15-92 21:14", "Number: " n) > file
            print sprintf("%-35s%s", " From: SOMEONE " n, "Refer: 0") > file
            print " To:   ALL" > file
            print sprintf("%-35s%s", " Subj: Subject of message " n, "Conf: General Chatter") > file
            for (i = 1; i <= 300; i++) print body > file
            bytes += 5 * 40 + 300 * 75
        }
        print n - 1
    }'
}

# finder_area DIR MEGABYTES: a work area whose MSGS.ZIP holds BENCH.LNH of that
# size, an inquiry file that asks for its last message, disk output.
finder_area() {
    local area=$1 last
    mkdir -p "$area"/{work,reader,db,dbdata,stage}
    last=$(messages "$area/stage/BENCH.LNH" "$2")
    printf '%s\r\n' \
        "1,7,14,12,\"$area/\",\"$area/work\",\"$BUILD\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
        "1,2,3,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
        "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
    printf 'BENCH.LNH     %s\r\n' "$last" >"$area/dbdata/INQUIRY.TXT"
    zip -q -1 -j -X "$area/MSGS.ZIP" "$area/stage/BENCH.LNH"
    rm -rf "$area/stage"
}
# The finder from G to "End of run." in the work area $1 (seconds).
finder_run() {
    local area=$1 t0
    rm -f "$area"/work/outfile.txt
    TERM_WAIT=900
    term_start -e "COMSPEC=$BUILD/batchsh" "$area" "$BUILD/postrak"
    term_wait_for "Press G"
    t0=$EPOCHREALTIME
    term_keys G
    # Polled every 10 ms rather than term_wait_for's 100, which would blur a short run.
    until term_on_pane "End of run."; do sleep 0.01; done
    awk -v s="$t0" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", e - s }'
    term_wait_exit
    tm kill-server 2>/dev/null || true
}
finder_pair() {  # what, area, runs
    local a=() b=()
    for ((i = 0; i < $3; i++)); do
        a+=("$(finder_run "$2")")
        rm -rf "$2/unzipped"
        b+=("$(seconds unzip -q -o "$2/MSGS.ZIP" -d "$2/unzipped")")
        rm -rf "$2/unzipped"
    done
    report "$1" "$(median "${a[@]}")" "$(median "${b[@]}")" 0.7
}
finder_area "$SCRATCH/f100" 100
finder_pair "finder's search of the last message, 100 MB / unzip -o" "$SCRATCH/f100" "$runs"
rm -rf "$SCRATCH/f100"
finder_area "$SCRATCH/f1000" 1000
finder_pair "finder's search of the last message, 1 GB / unzip -o" "$SCRATCH/f1000" 3

# ---- 7b: hdrbase import --archive of the 1 GB archive ----

if [ -x "$BUILD/hdrbase" ]; then
    a=() b=()
    for ((i = 0; i < 3; i++)); do
        rm -rf "$SCRATCH/f1000/db"/* "$SCRATCH/f1000/dbdata"/*.db
        a+=("$(cd "$SCRATCH/f1000" && seconds "$BUILD/hdrbase" import --archive)")
        b+=("$(seconds sh -c "unzip -p '$SCRATCH/f1000/MSGS.ZIP' | wc -l")")
    done
    report "hdrbase import --archive of 1 GB / unzip -p | wc -l" "$(median "${a[@]}")" "$(median "${b[@]}")" 2
fi
rm -rf "$SCRATCH/f1000"

# ---- 6: an inquiry-file run of 1,000 entries, disk output ----

area="$SCRATCH/inq"
mkdir -p "$area"/{work,reader,db,dbdata,stage}
LC_ALL=C awk -v dir="$area" 'BEGIN {
    ORS = "\r\n"
    body = "This is a line of message text, about as long as the lines people write."
    for (f = 1; f <= 1000; f++) {
        name = sprintf("%06d.LNH", 920000 + f)
        file = dir "/stage/" name
        for (n = 1; n <= 10; n++) {
            print " BBS: Lantern Hill BBS" > file
            print sprintf("%-35s%s", " Date: 10-15-92 21:14", "Number: " (f * 10 + n)) > file
            print sprintf("%-35s%s", " From: SOMEONE " n, "Refer: 0") > file
            print " To:   ALL" > file
            print sprintf("%-35s%s", " Subj: Subject of message " n, "Conf: General Chatter") > file
            for (i = 1; i <= 8; i++) print body > file
        }
        close(file)
        printf "%-14s%d\r\n", name, f * 10 + 10 > (dir "/dbdata/INQUIRY.TXT")
    }
}'
(cd "$area/stage" && zip -q -X ../MSGS.ZIP ./*.LNH)
rm -rf "$area/stage"
printf '%s\r\n' \
    "1,7,14,12,\"$area/\",\"$area/work\",\"$BUILD\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
    "1,2,3,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
    "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
unzip_each() {
    local name
    while read -r name _; do unzip -p "$area/MSGS.ZIP" "$name" >"$area/peer.out"; done <"$area/dbdata/INQUIRY.TXT"
}
a=() b=()
for ((i = 0; i < 3; i++)); do
    a+=("$(finder_run "$area")")
    b+=("$(seconds unzip_each)")
done
[ "$(grep -c 'Number: ' "$area/work/outfile.txt")" = 1000 ] || { echo "the inquiry run did not find 1,000 messages" >&2; exit 1; }
report "inquiry-file run of 1,000 entries / one unzip -p each" "$(median "${a[@]}")" "$(median "${b[@]}")" 3
rm -rf "$area"

# ---- 7a and 8: the converter's extraction, the finder's idle time ----

extract=$(bash "$here/extract.sh" "$BUILD" 100 3 0 | grep 'extraction / wc -l' || true)
echo "record extraction of 100 MB (bench/extract.sh, at most 4): ${extract:-not measured}"
idle=$(bash "$here/idle_cpu.sh" "$BUILD" 5 | grep 'idle at the main menu' || true)
echo "finder waiting at its main menu (bench/idle_cpu.sh): ${idle:-not measured}"
