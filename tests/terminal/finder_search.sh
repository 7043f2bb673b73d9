#!/usr/bin/env bash
# The finder in a real 80x25 terminal: a keyboard search unpacks a saved-messages
# file from the archive with the real interpreter and unzip tool and shows the
# found message on the screen; a key other than Y ends the run.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
mkdir -p "$area"/{work,reader,db,dbdata,stage}
printf '%s\r\n' \
    "1,7,14,12,\"$area/\",\"$area/work\",\"$BUILD\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
    "1,1,1,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
    "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"

# Two messages of the OLX layout: the number stands in columns 44-48 of the
# line after the " BBS:" marker line.
header() { printf ' Date: 10-15-92 21:07  From: ANN%11s%s  To: ALL' '' "$1"; }
{
    printf '%s\r\n' "----------" " BBS: THE BOARD" "$(header 00011)" "first message, line 4" "first message, line 5"
    printf '%s\r\n' "----------" " BBS: THE BOARD" "$(header 00012)" "Subject: the wanted one" "second message, last line"
} >"$area/stage/921015.LNH"
zip -q -j -X "$area/MSGS.ZIP" "$area/stage/921015.LNH"

term_start -e "COMSPEC=$BUILD/batchsh" "$area" "$BUILD/postrak"
term_wait_for "Press G"
term_keys G
term_wait_for "What is unique file name to be found in zip file? "
term_keys -l "921015.LNH"
term_keys Enter
term_wait_for "What is Message Number? "
term_keys -l "00012"
term_keys Enter

term_wait_for "Enter Y to find another message on this disk (or directory)."
term_expect 'ptrktemp\921015.LNH'
term_expect "Subject: the wanted one"
term_expect "second message, last line"
term_expect "Press any key to continue."
term_off_pane "first message, line 5" || term_fail "the message before the wanted one is shown"
# The found message starts at the top of the screen with its path line.
[[ $(term_row 1) == 'ptrktemp\921015.LNH' ]] || term_fail "row 1 is not the path line: $(term_row 1)"
[[ $(term_row 2) == "----------" ]] || term_fail "row 2 is not the message's first line: $(term_row 2)"
[ ! -e "$area/ptrktemp" ] || term_fail "the temporary directory was left behind"
expected="$BUILD\\pkunzip $area/MSGS.ZIP ptrktemp\\  921015.LNH -o "$'\r'
[[ $(cat "$area/work/zipq.bat") == "$expected" ]] || term_fail "zipq.bat is $(cat -A "$area/work/zipq.bat")"

term_keys n
term_wait_for "End of run."
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
term_expect_given_back
echo "ok"
