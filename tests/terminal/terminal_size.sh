#!/usr/bin/env bash
# A terminal smaller than 80x25 gets the size message; once enlarged the menu
# is drawn whole, and shrinking and enlarging again loses nothing.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
term_start -s 60x20 "$area" "$BUILD/postrak"

# The message, word-wrapped to the width there is.
message() { term_text | tr -s ' \n' '  '; }
term_wait_for "Please enlarge"
[[ $(message) == "Please enlarge the terminal to 80 columns by 25 rows (now 60x20). " ]] ||
    term_fail "not the size message: $(message)"
term_on_pane "Main Menu" && term_fail "the menu is drawn in a terminal too small for it"

tm resize-window -t t -x 80 -y 25
term_wait_for "Press G"
[[ $(term_row 1) == *"╔═══"*"╗"* ]] || term_fail "row 1 is not the frame's top after enlarging"
term_on_pane "Please enlarge" && term_fail "the size message stayed"
expected=$(term_text)

# Too narrow only, then back: the same screen as before.
tm resize-window -t t -x 79 -y 30
term_wait_for "Please enlarge"
[[ $(message) == *"(now 79x30). " ]] || term_fail "not the size message: $(message)"
tm resize-window -t t -x 80 -y 25
term_wait_for "Press G"
[ "$(term_text)" = "$expected" ] || term_fail "the screen differs after the resize"

term_keys x
term_wait_exit
term_expect_given_back
echo "ok"
