#!/usr/bin/env bash
# The document file through the Documentation menu of the real finder: on the
# screen every page of 23 lines as the file has them (form-feed lines left
# out), a key for each page, the last wait's key taken by the main menu; on
# the printer every line of the file as it stands.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
mkdir -p "$area"/{work,reader,db,dbdata}
printf '%s\r\n' \
    "1,7,14,12,\"$area/\",\"$area/work\",\"$BUILD\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
    "1,1,1,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
    "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
doc="$SOURCE_DIR/doc/postrak.doc"
cp "$doc" "$area/work/postrak.doc"

# The lines as the screen shows them: PC characters as their Unicode
# equivalents, no trailing blanks, without the form-feed lines.
mapfile -t lines < <(iconv -f CP437 -t UTF-8 "$doc" | tr -d '\r' | grep -v $'^\f$' | sed 's/ *$//')
((${#lines[@]} > 23)) || term_fail "the document file has only ${#lines[@]} lines"

# The 23 lines from line FIRST of the document on rows TOP to TOP+22 of the
# pane (a full page has scrolled up to row 1), and nothing else on rows 1-24.
page_shown() {
    local first=$1 top=$2 r text want
    text=$(term_text)
    for ((r = 1; r <= 24; r++)); do
        want=""
        local i=$((first + r - top))
        ((r >= top && r < top + 23 && i < ${#lines[@]})) && want=${lines[i]}
        [[ $(sed -n "${r}p" <<<"$text" | sed 's/ *$//') == "$want" ]] || return 1
    done
}

term_start "$area" "$BUILD/postrak"
term_wait_for "Press D"
term_keys D
term_wait_for "Documentation Menu"
term_keys s
pages=$(((${#lines[@]} + 22) / 23))
for ((p = 0; p < pages; p++)); do
    top=1
    (((p + 1) * 23 > ${#lines[@]})) && top=2  # a part page has not scrolled
    term_until "page $((p + 1)) of $pages is not shown as the file has it" page_shown $((p * 23)) $top
    ((p < pages - 1)) && term_keys Space
done
term_expect "- end -"
# The key that ends the last wait is the main menu's first key: D opens the
# Documentation menu again.
term_keys d
term_wait_for "Documentation Menu"
term_expect "Main Menu"
term_keys Escape
term_wait_gone "Documentation Menu"
term_keys x
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"

# On the printer: each line with CR LF, the form feeds too: the file itself.
lpt="$SCRATCH/lpt1"
term_start -e "DOS_LPT1=$lpt" "$area" "$BUILD/postrak"
term_wait_for "Press D"
term_keys D
term_wait_for "Documentation Menu"
term_keys P
term_until "the printer did not receive the whole file" cmp -s "$lpt" "$doc"
term_wait_gone "Documentation Menu"
term_keys x
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
term_expect_given_back
echo "ok"
