#!/usr/bin/env bash
# The converter in a real 80x25 terminal through a whole run: a wrong name and
# the key that starts the next answer, the rename batch, a refused key and Y at
# the compression offer, the archiver's comment question and the batch's pause,
# seven header records over two pages, the closing screen, the terminal given back.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
mkdir -p "$area"/{work,reader,db,dbdata,archive,c}
printf '%s\r\n' \
    "1,7,14,12,\"$area/archive/\",\"$area/work\",\"$BUILD\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
    "1,1,1,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/reader/SAVED.TXT\"" \
    "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
{
    echo "Saved by the reader"
    for i in 1 2 3 4 5 6 7; do
        echo " BBS: BBS number $i"
        printf '%-35s%s\n' " Date: 10-15-92 21:1$i" "Number: 10$i"
        echo " From: JOHN DOE"
        echo " To:   ALL"
        echo " Subj: Message $i"
        echo "text of message $i"
    done
    echo "the end"
} | sed 's/$/\r/' >"$area/reader/SAVED.TXT"
saved_copy="$SCRATCH/saved.copy"
cp "$area/reader/SAVED.TXT" "$saved_copy"

term_start -e "DOS_DRIVE_C=$area/c" "$area" "$BUILD/harvst"
question="What file name do you wish to use? "
term_wait_for "$question"
[[ $(term_row 2) == " ╔═══"*"╗"* ]] || term_fail "row 2 is not the start frame's top: $(term_row 2)"
[[ $(term_row 4) == *"---------------------HARVST-------------Vers. 2.04"* ]] || term_fail "no title on row 4"
[[ $(term_row 5) == *"February 27, 1992"* ]] || term_fail "no release date on row 5"
[[ $(term_row 15) == " ║    $question"* ]] || term_fail "the question is not at row 15, column 7"

# A wrong name; the key pressed during the pause begins the next answer.
term_keys NOTES Enter
term_wait_for "Error was made in entry of file name. Try entry again."
term_keys 9
term_wait_gone "Error was made in entry of file name."
term_wait_for "$question"9
term_keys 21015.LNH Enter

term_wait_for "Press Y to compress file; or N to bypass compression."
term_expect "You may now compress the messages into  ${area:0:25}"
[ -f "$area/work/921015.LNH" ] || term_fail "the rename batch did not file the messages"
[ -e "$area/reader/SAVED.TXT" ] && term_fail "the saved-messages file is still at its old place"
term_keys x
term_wait_for "You must press Y or N. Try again."
term_keys y

# The archiver asks for the archive comment, the batch pauses at its end.
term_wait_for "Archive comment"
term_keys "filed by harvst" Enter
term_wait_for "Press any key to continue . . ."
term_keys Space
term_wait_for "have now been compressed the under file name 921015.LNH"

# Page one: six records on rows 5 to 22, three rows each.
term_wait_for "BBS number 6"
for i in 1 2 3 4 5 6; do
    [[ $(term_row $((5 + 3 * (i - 1)))) == "921015.LNH  BBS number $i "* ]] || term_fail "record $i is not where it belongs"
done
# The seventh on page two, after the five-second pause.
term_wait_for "End of run. Header data extraction completed."
[[ $(term_row 5) == "921015.LNH  BBS number 7 "* ]] || term_fail "record 7 is not on row 5 of page two"
[[ $(term_row 8) == "End of run. Header data extraction completed." ]] || term_fail "no end text on row 8"
term_keys k
term_wait_for "Press any key when ready."
[[ $(term_row 5) == *"Now execute Alpha 4 with script command, OLXINP, to import"* ]] || term_fail "no script command"
term_keys Enter
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "harvst ended with status $TERM_STATUS"
term_expect_given_back

# The files the run leaves: the messages filed and packed, seven import records.
cmp -s "$area/work/921015.LNH" "$saved_copy" || term_fail "the filed messages differ from the saved ones"
tested=$(unzip -t "$area/archive/MSGS.ZIP") || term_fail "the archive does not pass unzip -t"
grep -q "921015.LNH" <<<"$tested" || term_fail "the archive does not hold 921015.LNH"
import="$area/dbdata/A4-in.txt"
[ "$(wc -l <"$import")" = 7 ] || term_fail "the import file does not hold seven records"
[ "$(wc -c <"$import")" = $((7 * 166)) ] || term_fail "the import records are not 164 characters and CR LF"
first=$(head -c 166 "$import")
grep -q $'^921015.LNH  BBS number 1 .*\r$' <<<"$first" || term_fail "the first record is wrong"
echo "ok"
