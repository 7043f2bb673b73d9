#!/usr/bin/env bash
# The README's walk-through on a work area laid out by scripts/demo.sh: a
# keyboard search to the screen in both reader layouts, the inquiry file into
# the output file, harvst filing the waiting saved messages, hdrbase importing
# their records and writing the inquiry file that postrak then works through,
# and a search in the file harvst made.
source "$(dirname "$0")/lib.sh"
term_init "$1"

demo="$SCRATCH/demo"
BUILD_DIR="$BUILD" DEMO_DIR="$demo" bash "$SOURCE_DIR/scripts/demo.sh" --no-build --no-run >/dev/null ||
    term_fail "scripts/demo.sh --no-build --no-run failed"
for f in postrak.set postrak harvst work/postrak.doc work/921015.LNH work/921102.CDR dbdata/INQUIRY.TXT dbdata/MSGHEAD.db \
    reader/SAVED.TXT; do
    [ -s "$demo/$f" ] || term_fail "demo/$f was not laid out"
done
cmp -s "$demo/work/postrak.doc" "$SOURCE_DIR/doc/postrak.doc" || term_fail "the document file differs"
members=$(unzip -Z1 "$demo/archive/MSGS.ZIP" | sort | tr '\n' ' ')
[ "$members" = "921015.LNH 921102.CDR " ] || term_fail "the archive holds: $members"
[ "$(head -c 2 "$demo/postrak.set")" = "1," ] || term_fail "postrak.set: $(cat -A "$demo/postrak.set")"

# 1. A message by keyboard, on the screen, and one of the other layout.
term_start -e "COMSPEC=$BUILD/batchsh" "$demo" ./postrak
term_wait_for "Input is currently specified to be from keyboard"
term_expect "Output is currently specified to be on the screen"
term_keys G
term_ask_message 921015.LNH 1207
term_wait_for "Enter Y to find another message on this disk (or directory)."
term_expect "From: Tobias Wren"
term_expect "Press any key to continue."
term_keys Y
term_ask_message 921102.CDR 217
term_wait_for "Enter Y to find another message on this disk (or directory)."
term_expect "─ Area: CEDAR HOLLOW - RADIO"
term_expect "Subj: Antenna for the attic"
term_keys N
term_wait_for "End of run."
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"

# 2. The inquiry file into the output file, with the interpreter found beside postrak.
term_start "$demo" ./postrak
term_wait_for "Press I"
term_keys I
term_wait_for "Press F"
term_keys F
term_wait_for "Warning:"
term_expect "find1_21 script"
term_keys Enter
term_wait_for "Input is currently specified to be from disk file"
term_keys O
term_wait_for "Press D"
term_keys D
term_wait_for "What is your choice? "
term_keys Enter
term_wait_for "deleted. Press y if OK."
term_keys y
term_wait_for "Output is currently specified to be on the disk file"
term_keys G
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
out=$(iconv -f CP437 -t UTF-8 "$demo/work/outfile.txt" | tr -d '\r')
[[ $out == 'ptrktemp\921102.CDR  '$'\n''─ Area: CEDAR HOLLOW - RADIO'$'\n''  Msg#: 221 '* ]] ||
    term_fail "outfile.txt does not start with message 221: $out"
[[ $out == *$'\n''ptrktemp\921015.LNH  '$'\n''-----'*'Number: 1215'* ]] ||
    term_fail "outfile.txt lacks message 1215: $out"

# 3. harvst files the waiting messages.
term_start "$demo" ./harvst
term_harvst_files 921120.RVB "3310 Dora Keel"
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "harvst ended with status $TERM_STATUS"
[ ! -e "$demo/reader/SAVED.TXT" ] || term_fail "the saved-messages file was not moved"
members=$(unzip -Z1 "$demo/archive/MSGS.ZIP" | sort | tr '\n' ' ')
[ "$members" = "921015.LNH 921102.CDR 921120.RVB " ] || term_fail "the archive holds: $members"
mapfile -t records < <(tr -d '\r' <"$demo/dbdata/A4-in.txt")
((${#records[@]} == 2)) || term_fail "A4-in.txt has ${#records[@]} records"
for r in "${records[@]}"; do
    ((${#r} == 164)) || term_fail "a record of ${#r} characters: $r"
done
[ "${records[1]:0:12}" = "921120.RVB  " ] && [ "${records[1]:53:5}" = "3310 " ] ||
    term_fail "the second record: ${records[1]}"

# 4. The new records into the database, an inquiry by a word of their subject,
# and postrak through the inquiry file onto the disk.
hdrbase() { (cd "$demo" && "$BUILD/hdrbase" "$@"); }
said=$(hdrbase import) || term_fail "hdrbase import failed: $said"
[ "$said" = "2 records added, 0 already present, 0 refused." ] || term_fail "hdrbase import said: $said"
[ "$(hdrbase search --count date:1992-11)" = 5 ] || term_fail "November holds: $(hdrbase search date:1992-11)"
hdrbase inquiry subject:oven >/dev/null || term_fail "hdrbase inquiry failed"
[ "$(cat "$demo/dbdata/INQUIRY.TXT")" = $'921120.RVB    3302 \r\n921120.RVB    3310 \r' ] ||
    term_fail "INQUIRY.TXT: $(cat -A "$demo/dbdata/INQUIRY.TXT")"
term_start "$demo" ./postrak
term_wait_for "Input is currently specified to be from disk file"
term_expect "Output is currently specified to be on the disk file"
term_keys G
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
out=$(iconv -f CP437 -t UTF-8 "$demo/work/outfile.txt" | tr -d '\r')
[[ $out == 'ptrktemp\921102.CDR  '*'Number: 1215'*$'\n''ptrktemp\921120.RVB  '$'\n'*'Number: 3302'*$'\n''ptrktemp\921120.RVB  '$'\n'*'Number: 3310'* ]] ||
    term_fail "outfile.txt lacks messages 3302 and 3310 after the first two: $out"

# 5. A message of the new file, by keyboard, on the screen.
term_start "$demo" ./postrak
term_wait_for "Press I"
term_keyboard_to_screen
term_keys G
term_ask_message 921120.RVB 3310
term_wait_for "Enter Y to find another message on this disk (or directory)."
term_expect "From: Dora Keel"
term_keys N
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
term_expect_given_back
echo "ok"
