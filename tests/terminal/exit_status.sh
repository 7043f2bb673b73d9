#!/usr/bin/env bash
# How a run of the real programs ended, in their exit status: 1 after an
# error report (postrak without its settings file; harvst whose saved messages
# are missing; postview without a database), 0 when the user ended it
# (harvst's empty name), the terminal given back each time.
source "$(dirname "$0")/lib.sh"
term_init "$1"

expect_status() { # status what
    term_wait_exit
    [ "$TERM_STATUS" = "$1" ] || term_fail "$2: exit status $TERM_STATUS"
    term_expect_given_back
}

empty="$SCRATCH/empty"
mkdir -p "$empty"
term_start "$empty" "$BUILD/postrak"
term_wait_for "Hit any key to return to system"
term_keys Space
expect_status 1 "postrak without postrak.set"

area="$SCRATCH/area"
term_finder_area "$area"
# postview in a work area without a database: the report, a key, status 1.
term_start "$area" "$BUILD/postview" '*'
term_wait_for "it does not exist (hdrbase import makes it)"
term_keys Space
expect_status 1 "postview without a database"

term_start "$area" "$BUILD/harvst"
term_wait_for "What file name do you wish to use? "
term_keys Enter
term_wait_for "RUN TERMINATED"
expect_status 0 "harvst with an empty name"

# No saved messages in the reader's directory: the rename batch finds nothing
# to copy, and the extraction reports the missing file.
term_start -e "COMSPEC=$BUILD/batchsh" "$area" "$BUILD/harvst"
term_wait_for "What file name do you wish to use? "
term_keys -l 921015.LNH
term_keys Enter
term_wait_for "Press Y to compress file; or N to bypass compression."
term_keys n
term_wait_for "Press Esc or Enter to terminate run."
term_keys Enter
expect_status 1 "harvst without saved messages"
echo "ok"
