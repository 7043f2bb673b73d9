#!/usr/bin/env bash
# Lines without end: two saved-messages files of 1 GiB each and no line end,
# one of character 0 and one of a letter, are read within 256 MB of address
# space (a reader holding the whole line needs over 1 GB): `hdrbase import
# --archive` goes through both, and the finder, whose interpreter and unzip
# tool share its limit, searches each in a real terminal, says that the
# message is not there and ends cleanly.
source "$(dirname "$0")/lib.sh"
term_init "$1"

limit=(prlimit --as=$((256 * 1024 * 1024)))
# The sanitizer build reserves terabytes of address space for its shadow
# memory: there the programs run without the limit (the runs are still checked).
if grep -q '^SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then limit=(); fi
area="$SCRATCH/area"
term_finder_area "$area"
sed -i "s|\"/usr/bin\"|\"$BUILD\"|" "$area/postrak.set"
"$BUILD/long_line_zip" "$area/MSGS.ZIP" 921015.LNH 0 1024 921016.LNH 97 1024

said=$(cd "$area" && ${limit[@]+"${limit[@]}"} "$BUILD/hdrbase" import --archive 2>&1) ||
    term_fail "hdrbase import --archive failed: $said"
[ "$said" = "0 records added, 0 already present, 0 refused; 2 members indexed, 0 passed over, 0 gone." ] || term_fail "hdrbase import --archive said: $said"

term_start -e "COMSPEC=$BUILD/batchsh" "$area" ${limit[@]+"${limit[@]}"} "$BUILD/postrak"
term_wait_for "Press G"
term_keys G
for file in 921015.LNH 921016.LNH; do
    term_ask_message "$file" 1207
    term_wait_for "Press any key to search for next message."
    term_expect "Message number 1207  not found."
    term_wait_for "Enter Y to find another message on this disk (or directory)."
    [ "$file" = 921016.LNH ] && term_keys n || term_keys y
done
term_wait_for "End of run."
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
[ ! -e "$area/ptrktemp" ] || term_fail "the temporary directory was left behind"
echo "ok"
