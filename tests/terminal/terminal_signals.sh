#!/usr/bin/env bash
# A signal that ends the finder leaves the terminal as it was found: the same
# modes, the normal screen; the process still ends by that signal.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
for sig in TERM INT HUP QUIT SEGV ABRT; do
    term_start "$area" "$BUILD/postrak"
    term_wait_for "Press G"
    [ "$(term_alternate_on)" = 1 ] || term_fail "the program does not use the alternate screen"
    kill -s "$sig" "$TERM_PID"
    term_wait_exit
    [ "$TERM_STATUS" = $((128 + $(kill -l "$sig"))) ] || term_fail "SIG$sig: exit status $TERM_STATUS"
    term_expect_given_back
done
echo "ok"
