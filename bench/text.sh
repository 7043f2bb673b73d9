#!/usr/bin/env bash
# hdrbase with the messages' text, against the tools that read the same text
# once: every ratio in one run, on data made here (whole processes, medians of
# RUNS paired runs, default 3).
#   bench/text.sh BUILD_DIR [RUNS]
# For each kind of messages (bench_text make: "own", the benchmark's usual long
# messages, and "dense", short replies at some 1,400 a MB in both layouts), of
# 1 GB (BENCH_SCALE=0.1: a tenth of the text and of MANY's members, for a
# quick run; BENCH_KINDS=dense: one kind alone):
#   MANY.ZIP 10,000 members of 100 KB, TEN.ZIP ten members of 100 MB (both by
#   pkzip, as harvst files them), BIG.ZIP one member of 1 GB (zip -1: pkzip
#   streams a member that large through zlib, no faster than zip), ONE.ZIP the
#   first 100 MB member of TEN alone, and the same 100 KB of new messages alone
#   (NEW.ZIP) and added to MANY (MANYNEW.ZIP). Rows:
#   1. hdrbase import --archive from an empty database / unzip -p | wc -l, on
#      MANY and on TEN (at most 5);
#   2. / notmuch new of ONE's messages as a maildir, with a fresh database and
#      configuration of its own (reported; the aim: a tenth). NOTMUCH_RUNS (1)
#      paired runs: notmuch takes some 100 s for the dense 100 MB;
#   3. hdrbase search --count body:zeppelin (25 messages hold the word) over
#      MANY / unzip -p | grep -c zeppelin (at most 0.01);
#   4. the second import after one new 100 KB member (MANYNEW in MANY's place,
#      over MANY's database) / importing NEW alone (at most 2);
#   5. hdrbase show of the last message of BIG's member / unzip -p of the member
#      (at most 0.005), and of TEN's last member (reported);
#   6. the database's size per message and as a share of the text (TEN; the
#      aim: at most half), and import's largest resident set for ONE, TEN and
#      BIG (flat).
# Rows whose command this hdrbase does not have yet say so instead of a number.
# About 5 GB of scratch space under ${TMPDIR:-/tmp} at the most, removed at the end.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-3}
notmuch_runs=${NOTMUCH_RUNS:-1}
scale=${BENCH_SCALE:-1}
kinds=${BENCH_KINDS:-own dense}
need_built "$build" hdrbase pkzip bench_text bench_hdrbase
need_installed zip unzip notmuch awk
make_scratch text-bench
work=$scratch
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
need_kb=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 6 * 1024 * 1024 }')
((free_kb > need_kb)) || { echo "less than $((need_kb / 1024 / 1024)) GB free under $work" >&2; exit 1; }
hdrbase=$build/hdrbase
mib=1048576
total=$(awk -v s="$scale" -v m=$mib 'BEGIN { printf "%d", s * 1000 * m }')
many=$(awk -v s="$scale" 'BEGIN { n = int(s * 10000 + 0.5); print (n < 10 ? 10 : n) }')
megabytes() { awk -v b="$1" -v m=$mib 'BEGIN { printf "%.1f MB", b / m }'; }

# ---- measuring ----

# run COMMAND...: "seconds peak-KiB" of one run, its output read from a pipe and
# dropped (grep -c into /dev/null would stop at the first match); fails when
# the command does.
run() {
    local status seconds kb
    read -r status seconds kb < <("$build/bench_hdrbase" run "$@")
    [ "$status" = 0 ] || fail "$* ended with status $status"
    echo "$seconds $kb"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -n 1; }
# report WHAT OURS PEER LIMIT [aim]: the ratio against the limit, or an aim that
# is only reported.
report() {
    awk -v w="$1" -v a="$2" -v b="$3" -v l="$4" -v aim="${5:-}" 'BEGIN {
        r = b > 0 ? a / b : 0
        v = aim != "" ? "aim " l ": " (r <= l ? "met" : "not met") : "at most " l ": " (r <= l ? "holds" : "DOES NOT HOLD")
        printf "%-66s %9.4f %9.4f %7.4g  (%s)\n", w, a, b, r, v
    }'
}
not_measured() { printf '%-66s not measured: %s\n' "$1" "$2"; }
# Paired runs: prepare, time ours, prepare, time the peer, RUNS times; the
# medians. paired WHAT LIMIT AIM RUNS PREPARE_OURS OURS PREPARE_PEER PEER (words for eval).
# Leaves the largest resident set of our runs in $peak_kb. The words see the
# caller's variables, but not those of the names local here.
paired() {
    local what=$1 limit=$2 aim=$3 n=$4 prepOurs=$5 ours=$6 prepPeer=$7 peer=$8 a=() b=() kb=() s k
    for ((i = 0; i < n; i++)); do
        eval "$prepOurs"
        read -r s k < <(eval "run $ours")
        a+=("$s") kb+=("$k")
        eval "$prepPeer"
        read -r s k < <(eval "run $peer")
        b+=("$s")
    done
    peak_kb=$(largest "${kb[@]}")
    report "$what" "$(median "${a[@]}")" "$(median "${b[@]}")" "$limit" "$aim"
}

# area NAME ARCHIVE: a work area whose postrak.set names the archive, with an
# empty database directory; prints its path.
area() {
    local dir=$work/$kind/$1
    mkdir -p "$dir"/{work,reader,db,dbdata}
    printf '%s\r\n' \
        "1,7,14,12,\"$(dirname "$2")/\",\"$dir/work\",\"$build\",\"$(basename "$2")\",\"INQUIRY.TXT\"" \
        "1,2,3,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$dir/SAVED.TXT\"" \
        "\"$dir/reader\",\"$dir/db\",\"$dir/dbdata\",\"MSGHEAD\"" >"$dir/postrak.set"
    echo "$dir"
}
empty() { rm -f "$1"/dbdata/MSGHEAD.db*; }
in_area() { local dir=$1; shift; (cd "$dir" && "$@"); }
# The commands run timed are whole programs (env -C for the work area), not shell functions.
records() { in_area "$1" "$hdrbase" search --count '*'; }

# What this hdrbase has: the show command, and text that body: finds.
has_show() { "$hdrbase" --help 2>/dev/null | grep -qE '^ +show( |$)'; }

# ---- the data ----

# messages KIND DIR PIECES [FIRST SEED [BYTES]]: the saved messages as files of DIR;
# prints bench_text's line (messages, bytes, rare, last piece).
messages() { mkdir -p "$2" && "$build/bench_text" make "$1" "${6:-$total}" "$3" "$2" "${4:-1}" "${5:-1992}"; }
# pkzip ARCHIVE DIR: every file of DIR into the archive, by our pkzip.
pack() { (cd "$2" && find . -maxdepth 1 -type f -printf '%f\n' | sort | xargs "$build/pkzip" "$1" >/dev/null); }

printf '%-66s %9s %9s %7s\n' "work (seconds: medians of $runs paired runs)" "hdrbase" "peer" "ratio"
for kind in $kinds; do
    dir=$work/$kind
    mkdir -p "$dir"
    t0=$EPOCHREALTIME
    read -r ten_messages text_bytes rare last_ten < <(messages "$kind" "$dir/ten" 10)
    pack "$dir/TEN.ZIP" "$dir/ten"
    (cd "$dir/ten" && "$build/pkzip" "$dir/ONE.ZIP" 910001.LNH >/dev/null)
    maildir_messages=$("$build/bench_text" maildir "$dir/ten/910001.LNH" "$dir/mail")
    rm -rf "$dir/ten"
    read -r many_messages _ _ _ < <(messages "$kind" "$dir/many" "$many")
    pack "$dir/MANY.ZIP" "$dir/many"
    rm -rf "$dir/many"
    read -r _ _ _ last_big < <(messages "$kind" "$dir/big" 1)
    (cd "$dir/big" && zip -q -1 -X "$dir/BIG.ZIP" "$last_big")
    rm -rf "$dir/big"
    read -r new_messages _ _ new_name < <(messages "$kind" "$dir/new" 1 89999 7 102400)
    (cd "$dir/new" && "$build/pkzip" "$dir/NEW.ZIP" "$new_name" >/dev/null)
    cp "$dir/MANY.ZIP" "$dir/MANYNEW.ZIP"
    (cd "$dir/new" && "$build/pkzip" "$dir/MANYNEW.ZIP" "$new_name" >/dev/null)
    rm -rf "$dir/new"
    echo "-- $kind messages: $(megabytes "$text_bytes") of text, $ten_messages messages ($many_messages in MANY)," \
        "$rare with the rare word; archives: MANY $(megabytes "$(stat -c %s "$dir/MANY.ZIP")")," \
        "TEN $(megabytes "$(stat -c %s "$dir/TEN.ZIP")"), BIG $(megabytes "$(stat -c %s "$dir/BIG.ZIP")")" \
        "(made in $(awk -v s="$t0" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.0f", e - s }') s)"

    # 1: import from an empty database, and the memory of each.
    a_many=$(area many "$dir/MANY.ZIP") a_ten=$(area ten "$dir/TEN.ZIP") a_one=$(area one "$dir/ONE.ZIP")
    a_big=$(area big "$dir/BIG.ZIP") a_new=$(area new "$dir/NEW.ZIP")
    paired "import --archive, MANY ($many members) / unzip -p | wc -l" 5 "" "$runs" \
        'empty "$a_many"' 'env -C "$a_many" "$hdrbase" import --archive' : 'sh -c "unzip -p \"$dir/MANY.ZIP\" | wc -l"'
    [ "$(records "$a_many")" = "$many_messages" ] || fail "MANY: $(records "$a_many") records of $many_messages"
    paired "import --archive, TEN (10 members) / unzip -p | wc -l" 5 "" "$runs" \
        'empty "$a_ten"' 'env -C "$a_ten" "$hdrbase" import --archive' : 'sh -c "unzip -p \"$dir/TEN.ZIP\" | wc -l"'
    ten_kb=$peak_kb
    [ "$(records "$a_ten")" = "$ten_messages" ] || fail "TEN: $(records "$a_ten") records of $ten_messages"

    # 2: notmuch new on ONE's messages as a maildir.
    mkdir -p "$dir/home"
    printf '%s\n' "[database]" "path=$dir/mail" "[user]" "name=Bench" "primary_email=bench@bench.invalid" \
        "[new]" "tags=unread;" "ignore=" "[maildir]" "synchronize_flags=false" >"$dir/notmuch-config"
    notmuch_env=(env HOME="$dir/home" XDG_CONFIG_HOME="$dir/home" XDG_DATA_HOME="$dir/home" NOTMUCH_CONFIG="$dir/notmuch-config")
    paired "import --archive, ONE ($maildir_messages messages) / notmuch new (maildir)" 0.1 aim "$notmuch_runs" \
        'empty "$a_one"' 'env -C "$a_one" "$hdrbase" import --archive' 'rm -rf "$dir/mail/.notmuch"' '"${notmuch_env[@]}" notmuch new --quiet'
    [ "$("${notmuch_env[@]}" notmuch count '*')" = "$maildir_messages" ] || fail "notmuch holds too few messages"
    one_kb=$peak_kb
    rm -rf "$dir/mail" "$a_one"

    # 3: a rare word of the text.
    what="search --count body:zeppelin, MANY / unzip -p | grep -c zeppelin"
    counted=$(unzip -p "$dir/MANY.ZIP" | grep -c zeppelin || true)
    [ "$counted" = "$rare" ] || fail "zeppelin: $rare made, grep counts $counted"
    found=$(in_area "$a_many" "$hdrbase" search --count body:zeppelin 2>/dev/null || true)
    if [ "$found" = "$rare" ]; then
        paired "$what" 0.01 "" "$runs" : 'env -C "$a_many" "$hdrbase" search --count body:zeppelin' \
            : 'sh -c "unzip -p \"$dir/MANY.ZIP\" | grep -c zeppelin"'
    elif [ "${found:-0}" = 0 ]; then
        not_measured "$what" "hdrbase has no body: search yet (it finds none of $rare)"
    else
        fail "body:zeppelin: $rare made, hdrbase finds '$found'"
    fi

    # 4: the second import after one new member: the archive that MANY's
    # database was made from, now with the member added (as harvst adds one).
    cp "$a_many/dbdata/MSGHEAD.db" "$dir/MANY.db"
    mv "$dir/MANYNEW.ZIP" "$dir/MANY.ZIP"
    # The copy is written out before the run: else the import's commit, which
    # syncs the database, would write out the whole of cp's copy (seconds for
    # a GB) and the row would time the disk, not the import.
    paired "second import after one new 100 KB member / import of it alone" 2 "" "$runs" \
        'cp "$dir/MANY.db" "$a_many/dbdata/MSGHEAD.db" && sync "$a_many/dbdata/MSGHEAD.db"' \
        'env -C "$a_many" "$hdrbase" import --archive' \
        'empty "$a_new"' 'env -C "$a_new" "$hdrbase" import --archive'
    [ "$(records "$a_many")" = "$((many_messages + new_messages))" ] || fail "MANY and NEW: $(records "$a_many") records"
    rm -rf "$a_many" "$a_new" "$dir/MANY.db" "$dir/MANY.ZIP" "$dir/NEW.ZIP"

    # 5: show the last message of a 1 GB and of a 100 MB member.
    for member in big ten; do
        if [ $member = big ]; then at=$a_big archive=$dir/BIG.ZIP name=$last_big
        else at=$a_ten archive=$dir/TEN.ZIP name=$last_ten; fi
        what="show of the last message of $([ $member = big ] && echo "BIG's member" || echo "TEN's last member") / unzip -p MEMBER"
        [ $member = big ] && { empty "$a_big"; read -r _ big_kb < <(run env -C "$a_big" "$hdrbase" import --archive); }
        if ! has_show; then
            not_measured "$what" "hdrbase has no show yet"
            continue
        fi
        # The last message is the only one of its member numbered 99999.
        query=("file:$name" number:99999)
        shown=$(in_area "$at" "$hdrbase" show "${query[@]}" | grep -c 'Number: 99999\|Msg#: 99999' || true)
        [ "$shown" = 1 ] || fail "show ${query[*]}: $shown messages numbered 99999 shown, not 1"
        aim=""
        [ $member = ten ] && aim=aim
        paired "$what" 0.005 "$aim" "$runs" : 'env -C "$at" "$hdrbase" show "${query[@]}"' \
            : 'sh -c "unzip -p \"$archive\" \"$name\" >/dev/null"'
    done

    # 6: the database's size, import's memory.
    db_bytes=$(stat -c %s "$a_ten/dbdata/MSGHEAD.db")
    awk -v d="$db_bytes" -v n="$ten_messages" -v t="$text_bytes" 'BEGIN {
        printf "%-66s %9.0f bytes a message, %.3f of the text  (aim at most 0.5: %s)\n",
            "database of TEN (" n " messages)", d / n, d / t, (d / t <= 0.5 ? "met" : "not met") }'
    printf '%-66s %s KiB, %s KiB, %s KiB  (flat: %s)\n' "import's largest resident set: ONE, TEN, BIG" \
        "$one_kb" "$ten_kb" "$big_kb" \
        "$(awk -v a="$one_kb" -v b="$ten_kb" -v c="$big_kb" 'BEGIN { m = b > c ? b : c; print (m - a <= 8192 ? "holds, within 8 MiB" : "DOES NOT HOLD: " m - a " KiB more") }')"
    unset big_kb
    rm -rf "$dir"
done
