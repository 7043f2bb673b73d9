#!/usr/bin/env bash
# The road through postview as a person takes it: postview subject:... (in a
# terminal enlarged to 80x25 after it started), read one message, two
# messages marked, W, P with DOS_LPT1 set, A to a file, X; then postrak with
# input from the inquiry file and disk output writes exactly those two
# messages, the bytes that A appended, and with printer output the bytes
# that P printed.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
# postrak's unzip batch runs the project's own pkunzip; input from the
# inquiry file, output to the disk file.
sed -i -e "1s|\"/usr/bin\"|\"$BUILD\"|" -e '2s|^1,1,1,|1,2,3,|' "$area/postrak.set"

# Three messages of the " BBS:" layout, two of them about seed.
message() { # number subject text
    printf '%s\r\n' "------------------------------------------------------------------------------" \
        " BBS: Lantern Hill BBS" "Date: 10-14-92 21:07               Number: $1" \
        "From: Marta Quayle                  Refer: 0" "  To: All" \
        "Subj: $(printf '%-25s' "$2")      Conf: Gardeners' Corner" \
        "------------------------------------------------------------------------------" "$3" ""
}
mkdir -p "$area/stage"
{
    message 1201 "Seed swap" "The seed swap is on again this Saturday."
    message 1202 "Frost dates" "The first frost came early."
    message 1203 "Re: Seed swap" "I will bring runner bean seed."
} >"$area/stage/921015.LNH"
zip -q -j -X "$area/MSGS.ZIP" "$area/stage/921015.LNH"
(cd "$area" && "$BUILD/hdrbase" import --archive >/dev/null)

# Started in a terminal too small, it waits for the window to grow.
term_start -s 60x20 -e "DOS_LPT1=$area/lpt1" "$area" "$BUILD/postview" subject:seed
term_wait_for "Please enlarge the terminal"
tm resize-window -t t -x 80 -y 25
term_wait_for "2 messages, by date"
term_keys Enter
term_wait_for "line 1 of"
term_expect "The seed swap is on again this Saturday."
term_keys Escape
term_wait_for "2 messages, by date"
term_keys Space Space
term_wait_for "2 marked"
term_keys w
term_wait_for "2 entries written to"
term_keys p
term_wait_for "2 messages printed."
term_keys a
term_wait_for "Append to the output file? "
for _ in $(seq 1 100); do term_keys BSpace; done
term_keys -l "$area/viewed.txt"
term_keys Enter
term_wait_for "2 messages appended to"
term_keys x
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postview ended with status $TERM_STATUS"
term_expect_given_back

expected=$'921015.LNH    1201 \r\n921015.LNH    1203 \r\n'
[ "$(cat -A "$area/dbdata/INQUIRY.TXT")" = "$(printf %s "$expected" | cat -A)" ] ||
    term_fail "the inquiry file is $(cat -A "$area/dbdata/INQUIRY.TXT")"

term_start -e "COMSPEC=$BUILD/batchsh" "$area" "$BUILD/postrak"
term_wait_for "Input is currently specified to be from disk file"
term_keys G
term_wait_for "End of run."
term_keys x
term_wait_exit
cmp "$area/work/outfile.txt" "$area/viewed.txt" || term_fail "postrak's disk route wrote other bytes than A appended"
# And with printer output: the bytes that P printed.
sed -i '2s|^1,2,3,|1,2,2,|' "$area/postrak.set"
term_start -e "COMSPEC=$BUILD/batchsh" -e "DOS_LPT1=$area/lpt2" "$area" "$BUILD/postrak"
term_wait_for "Output is currently specified to be on the printer"
term_keys G
term_wait_for "End of run."
term_keys x
term_wait_exit
cmp "$area/lpt1" "$area/lpt2" || term_fail "P printed other bytes than postrak's printer route"
grep -q "I will bring runner bean seed." "$area/viewed.txt" || term_fail "the second message is not in the file"
! grep -q "frost" "$area/viewed.txt" || term_fail "a message not marked was written"
echo "ok"
