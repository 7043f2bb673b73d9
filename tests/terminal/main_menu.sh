#!/usr/bin/env bash
# The finder in a real 80x25 terminal: its main menu drawn in colour with the
# PC's frame glyphs, Esc, a cursor key, Ctrl-\ and Ctrl-Z read as keys, X giving the terminal back.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
term_start "$area" "$BUILD/postrak"

term_wait_for "Press G"
term_expect "Main Menu"
row1=$(term_row 1)
[[ $row1 == *"╔═══"*"╗"* ]] || term_fail "row 1 is not the double frame's top: $row1"
frame_bottom() { [[ $(term_row 23) == *"╚═══"*"╝"* ]]; }
term_until "row 23 is not the double frame's bottom" frame_bottom

# Colours by meaning: the frame in ALARMCOLOR on BGCOLOR, the key letters in HICOLOR.
IFS=, read -r bg fg hi alarm _ <"$area/postrak.set"
ansi=(0 4 2 6 1 5 3 7)
sgr_fg() { local c=$1; ((c >= 8)) && echo $((90 + ${ansi[c - 8]})) || echo $((30 + ${ansi[c]})); }
frame_sgr=$'\e['"$(sgr_fg "$alarm")m"$'\e['"$((40 + ${ansi[bg & 7]}))m╔"
[[ $(term_row 1 -e) == *"$frame_sgr"* ]] || term_fail "the frame is not in colours $alarm on $bg: $(term_row 1 -e | cat -v)"
[[ $(term_row 21 -e) == *$'\e['"$(sgr_fg "$hi")mPress G "* ]] || term_fail "\"Press G\" is not in colour $hi"

# Esc alone is a key, at once: the refusal comes without any key after it.
refusal="Must press I,O,D,C, X or G. Try again."
term_keys Escape
term_wait_for "$refusal"
term_wait_gone "$refusal"
# A cursor key arrives as a key of its own, and so do the quit and suspend
# keys, which the terminal would make signals: all refused.
for key in Up 'C-\' C-z; do
    term_keys "$key"
    term_wait_for "$refusal"
    term_wait_gone "$refusal"
done
kill -0 "$TERM_PID" || term_fail "a key ended the program"

term_keys x
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
term_expect_given_back
# The shell's screen is back, without the menu.
term_on_pane "Main Menu" && term_fail "the menu is still on the screen"
echo "ok"
