#!/usr/bin/env bash
# One postrak and one harvst at a time in a directory: a second run of the
# same program there is refused before it takes the terminal (one line on
# standard error, status 2, the terminal as it was) and the first goes on as
# if nothing had happened; postrak and harvst side by side both run.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"

# A second PROGRAM beside the first, refused; then back to the first, whose
# screen is as it was.
expect_refused() { # program
    local before
    term_wait_settled
    before=$(term_text -e)
    term_start -b "$area" "$BUILD/$1"
    term_wait_exit
    [ "$TERM_STATUS" = 2 ] || term_fail "a second $1: exit status $TERM_STATUS"
    term_expect_given_back
    local shown
    shown=$(term_text | sed '/^$/d')
    [ "$shown" = "$1 is already running in this directory."$'\n'"$TERM_MARKER" ] ||
        term_fail "a second $1 showed more than its one line"
    term_use t
    kill -0 "$TERM_PID" || term_fail "the first $1 ended"
    [ "$(term_text -e)" = "$before" ] || term_fail "the first $1's screen changed"
}

term_start "$area" "$BUILD/harvst"
term_wait_for "What file name do you wish to use? "
expect_refused harvst
term_keys Enter
term_wait_for "RUN TERMINATED"
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "the first harvst: exit status $TERM_STATUS"
term_expect_given_back

term_start "$area" "$BUILD/postrak"
term_wait_for "Main Menu"
expect_refused postrak
[ -e "$area/ptrktemp" ] && term_fail "ptrktemp was made"

# harvst beside postrak starts, and each ends as it would alone.
term_start -b "$area" "$BUILD/harvst"
term_wait_for "What file name do you wish to use? "
term_use t
term_keys x
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak beside harvst: exit status $TERM_STATUS"
term_expect_given_back
term_use u
term_keys Enter
term_wait_for "RUN TERMINATED"
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "harvst beside postrak: exit status $TERM_STATUS"
term_expect_given_back

# A program run without a terminal, in a directory with a run going on, is
# refused in the same words: it never came to look for a terminal.
term_start "$area" "$BUILD/postrak"
term_wait_for "Main Menu"
status=0
(cd "$area" && exec "$BUILD/postrak") </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
[ "$status" = 2 ] || term_fail "postrak without a terminal: status $status"
[ "$(cat "$SCRATCH/err")" = "postrak is already running in this directory." ] ||
    term_fail "postrak without a terminal said: $(cat "$SCRATCH/err")"
[ -s "$SCRATCH/out" ] && term_fail "postrak without a terminal wrote on standard output"
echo "ok"
