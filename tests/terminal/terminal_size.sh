#!/usr/bin/env bash
# A terminal smaller than 80x25 gets the size message; once enlarged the menu
# is drawn whole, and shrinking and enlarging again loses nothing.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
term_start -s 60x20 "$area" "$BUILD/postrak"

# The message, word-wrapped to the width there is; its rows may show one by one.
message() { term_text | tr -s ' \n' '  '; }
message_is() { [[ $(message) == "$1" ]]; }
message_ends() { [[ $(message) == *"$1" ]]; }
term_until "not the size message for 60x20" message_is "Please enlarge the terminal to 80 columns by 25 rows (now 60x20). "
term_on_pane "Main Menu" && term_fail "the menu is drawn in a terminal too small for it"

# The menu's last row drawn is the frame's bottom, on row 23.
drawn_whole() { [[ $(term_row 23) == *"╚═══"*"╝"* ]]; }
tm resize-window -t t -x 80 -y 25
term_wait_for "Press G"
term_until "the menu is not drawn whole after enlarging" drawn_whole
[[ $(term_row 1) == *"╔═══"*"╗"* ]] || term_fail "row 1 is not the frame's top after enlarging"
term_on_pane "Please enlarge" && term_fail "the size message stayed"
expected=$(term_text)

# Too narrow only, then back: the same screen as before.
tm resize-window -t t -x 79 -y 30
term_until "not the size message for 79x30" message_ends "(now 79x30). "
tm resize-window -t t -x 80 -y 25
screen_is() { [ "$(term_text)" = "$1" ]; }
term_until "the screen differs after the resize" screen_is "$expected"

term_keys x
term_wait_exit
term_expect_given_back
echo "ok"
