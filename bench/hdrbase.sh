#!/usr/bin/env bash
# Speed and memory of the header database.
#   bench/hdrbase.sh BUILD_DIR [RECORDS...]     (default: 100000 1000000)
# For each count, bench_hdrbase writes an import file of that many generated
# header records (files of 1 to 40 messages filed over 25 years, one record in
# 100,000 with the rare word "zeppelin" in its subject) and the same rows as
# tab-separated text. Then, from a work area whose postrak.set points there:
#   1. hdrbase import into a new database, beside the sqlite3 shell importing
#      the same rows into a table with the same full-text index (the same
#      columns and tokenizer) in one transaction: .import, then one
#      INSERT ... SELECT into the index. Best of 3 each, and the ratio.
#   2. hdrbase search subject:zeppelin (a rare word in one entry), the whole
#      process, beside grep -c zeppelin over the import file. Best of 5 each.
#   3. The peak resident memory of each import.
set -euo pipefail
source "$(dirname "$0")/common.sh"
records_args "100000 1000000" "$@"
need_built "$build" hdrbase bench_hdrbase
need_installed sqlite3
make_scratch hdrbase-bench

# run COMMAND...: "status seconds peak-KiB" of one run, its output read and dropped.
run() { "$build/bench_hdrbase" run "$@"; }

# The reference import: a table of the same rows and the same full-text index.
cat >"$scratch/reference.sql" <<'EOF'
CREATE TABLE header(id INTEGER PRIMARY KEY, file, bbs, date, sender, recipient, subject, flags, area);
CREATE VIRTUAL TABLE header_text USING fts5(file, bbs, date, sender, recipient, subject, flags, area,
    content='', columnsize=0, tokenize='unicode61 remove_diacritics 2');
BEGIN;
.mode tabs
.import rows.tsv header
INSERT INTO header_text(rowid, file, bbs, date, sender, recipient, subject, flags, area)
    SELECT id, file, bbs, date, sender, recipient, subject, flags, area FROM header;
COMMIT;
EOF

printf '%-9s %9s %9s %6s %11s %11s %9s %8s %8s\n' records "import s" "sqlite3 s" ratio "import KiB" "sqlite3 KiB" \
    "search s" "grep s" "ratio"
for n in "${counts[@]}"; do
    area="$scratch/n$n"
    work_area "$area"
    rare=$("$build/bench_hdrbase" generate "$area/dbdata/A4-in.txt" "$area/rows.tsv" "$n")

    import_s=() reference_s=() import_kb=0 reference_kb=0
    for _ in 1 2 3; do
        rm -f "$area/dbdata/MSGHEAD.db"
        read -r status seconds kb < <(cd "$area" && run "$build/hdrbase" import)
        [ "$status" = 0 ] || fail "hdrbase import ended with status $status"
        import_s+=("$seconds")
        ((kb > import_kb)) && import_kb=$kb
        rm -f "$area/reference.db"
        read -r status seconds kb < <(cd "$area" && run sqlite3 reference.db ".read $scratch/reference.sql")
        [ "$status" = 0 ] || fail "the sqlite3 shell ended with status $status"
        reference_s+=("$seconds")
        ((kb > reference_kb)) && reference_kb=$kb
    done
    stored=$(cd "$area" && "$build/hdrbase" search --count '*')
    [ "$stored" = "$n" ] || fail "hdrbase holds $stored records of $n"
    [ "$(sqlite3 "$area/reference.db" 'SELECT count(*) FROM header')" = "$n" ] || fail "the reference holds too few rows"

    found=$(cd "$area" && "$build/hdrbase" search --count subject:zeppelin)
    counted=$(grep -c zeppelin "$area/dbdata/A4-in.txt")
    [ "$found" = "$rare" ] && [ "$counted" = "$rare" ] || fail "zeppelin: $rare made, hdrbase finds $found, grep $counted"
    search_s=() grep_s=()
    for _ in 1 2 3 4 5; do
        read -r status seconds _ < <(cd "$area" && run "$build/hdrbase" search subject:zeppelin)
        [ "$status" = 0 ] || fail "hdrbase search ended with status $status"
        search_s+=("$seconds")
        read -r status seconds _ < <(run grep -c zeppelin "$area/dbdata/A4-in.txt")
        grep_s+=("$seconds")
    done
    imp=$(printf '%s\n' "${import_s[@]}" | sort -n | head -1)
    ref=$(printf '%s\n' "${reference_s[@]}" | sort -n | head -1)
    sea=$(printf '%s\n' "${search_s[@]}" | sort -n | head -1)
    gre=$(printf '%s\n' "${grep_s[@]}" | sort -n | head -1)
    printf '%-9s %9s %9s %6s %11s %11s %9s %8s %8s\n' "$n" "$imp" "$ref" "$(ratio "$imp" "$ref")" "$import_kb" \
        "$reference_kb" "$sea" "$gre" "$(ratio "$sea" "$gre")"
    rm -rf "$area"
done
echo "import and sqlite3: best of 3 into a new database; search and grep: best of 5, whole processes;"
echo "KiB: the largest peak resident set size of the runs"
