#!/usr/bin/env bash
# A terminal type that is not known, or that cannot place the cursor, is
# refused at start with one plain line, and the terminal is left as it was.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
for type in no-such-terminal dumb; do
    term_start -e TERM="$type" "$area" "$BUILD/postrak"
    term_wait_exit
    [ "$TERM_STATUS" = 1 ] || term_fail "TERM=$type: exit status $TERM_STATUS"
    [ "$(term_row 1)" = "postrak: cannot use this terminal type (TERM)" ] ||
        term_fail "TERM=$type: not the refusal on row 1"
    term_on_pane "Main Menu" && term_fail "TERM=$type: the menu was drawn"
    term_expect_given_back
    tm kill-server
done
echo "ok"
