#!/usr/bin/env bash
# Where the locale is not UTF-8 the frame is drawn with the terminal's own
# line-drawing set (double lines as single ones) and the text stays plain.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
term_start -e LANG=C "$area" "$BUILD/postrak"

term_wait_for "Press G"
term_expect "Main Menu"
# In the line-drawing set (shifted in with SO), l q k are the corners and the line.
[[ $(term_row 1 -e) == *$'\x0e'"lqqq"*"qk"* ]] || term_fail "row 1 is not drawn in line-drawing characters: $(term_row 1 -e | cat -v)"
[[ $(term_row 3 -e) == *$'\x0e'"x"* ]] || term_fail "the frame's side is not a line-drawing character"
shown=$(term_text)
grep -q '[^ -~]' <<<"$shown" && term_fail "characters beyond ASCII were sent"

term_keys x
term_wait_exit
term_expect_given_back
echo "ok"
