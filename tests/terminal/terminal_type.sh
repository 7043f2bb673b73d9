#!/usr/bin/env bash
# A start that cannot begin ends with status 2 and one plain line: a terminal
# type that is not known or cannot place the cursor (the terminal is left as
# it was), and standard input or output that is no terminal at all.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
for type in no-such-terminal dumb; do
    term_start -e TERM="$type" "$area" "$BUILD/postrak"
    term_wait_exit
    [ "$TERM_STATUS" = 2 ] || term_fail "TERM=$type: exit status $TERM_STATUS"
    [ "$(term_row 1)" = "postrak: cannot use this terminal type (TERM)" ] ||
        term_fail "TERM=$type: not the refusal on row 1"
    term_on_pane "Main Menu" && term_fail "TERM=$type: the menu was drawn"
    term_expect_given_back
done
term_start -e TERM=dumb "$area" "$BUILD/postview" '*'
term_wait_exit
[ "$TERM_STATUS" = 2 ] && [ "$(term_row 1)" = "postview: cannot use this terminal type (TERM)" ] ||
    term_fail "postview with TERM=dumb: status $TERM_STATUS, row 1 $(term_row 1)"
term_expect_given_back

# Standard input, then standard output, away from the terminal.
without_terminal() { # side program
    if [ "$1" = input ]; then "$BUILD/$2" </dev/null; else "$BUILD/$2" >"$SCRATCH/out"; fi
}
for program in postrak harvst postview; do
    for side in input output; do
        status=0
        (cd "$area" && without_terminal "$side" "$program" 2>"$SCRATCH/err") || status=$?
        [ "$status" = 2 ] || term_fail "$program, $side not a terminal: exit status $status"
        [ "$(cat "$SCRATCH/err")" = "$program: needs a terminal" ] ||
            term_fail "$program, $side not a terminal: $(cat "$SCRATCH/err")"
    done
done
echo "ok"
