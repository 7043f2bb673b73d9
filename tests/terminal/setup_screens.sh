#!/usr/bin/env bash
# A work area laid out by postrak-setup at a path of 60 characters (with a
# blank in it), then every screen of harvst and postrak that shows a path of
# the settings, started with the work area's launchers: each frame whole, each
# text that follows a path whole, no host path and no word that mixes the two
# separators, also in what the batch files show. The settings hold relative
# DOS paths, which still find the archive after the compression batch's "cd\",
# and a save in the Change menu writes them back as they were.
source "$(dirname "$0")/lib.sh"
term_init "$1"

base="$SCRATCH/"
pad=$((60 - ${#base}))
((pad >= 8)) || term_fail "the scratch directory $SCRATCH is too long for a work area of 60 characters"
name="msgs of-$(printf 'saved-messages-%.0s' 1 2 3 4)"  # a blank too, which no batch line sees
area="$base${name:0:pad}"
((${#area} == 60)) || term_fail "the work area's path has ${#area} characters: $area"

"$BUILD/postrak-setup" "$area" >"$SCRATCH/setup.out" 2>&1 || term_fail "postrak-setup: $(cat "$SCRATCH/setup.out")"
! grep -q / "$area/postrak.set" || term_fail "a host path in the settings: $(cat "$area/postrak.set")"
cp -p "$area/postrak.set" "$SCRATCH/settings.first"

term_bbs_message 4415 "Bram Tully" "Re: Lamp oil" <<<"Two bottles are on the shelf by the door since Sunday." |
    sed 's/$/\r/' >"$area/reader/SAVED.TXT"

plain() { term_expect_paths_plain "$SCRATCH"; }

# --- harvst: the start screen, the compression screen, the batch -------------
term_start -e COMSPEC= "$area" ./harvst
term_wait_for "What file name do you wish to use? "
term_expect_frame 2 2 18 79
term_expect_at 8 7 "have been marked while running the  OLX (or OLXTD) or SLMR "
term_expect_at 9 7 "off-line reader, and saved under the file spec: READER\\SAVED.TXT"
plain
term_keys -l 921220.HTX
term_keys Enter

term_wait_for "Press Y to compress file; or N to bypass compression."
term_expect_frame 2 2 22 79
term_expect_at 5 10 "You may now compress the messages into  .\\ARCHIVE\\\\MSGS.ZIP.  If you"
term_expect_at 11 5 "a subsequent run if the same file-name extension, .HTX, is used "
plain
term_keys y
# The batch runs in the work area as drive M:, so its "cd\" stays there.
term_wait_for "Archive comment (Enter alone keeps it):"
term_expect 'M:\>P:\pkzip .\ARCHIVE\MSGS.ZIP WORK\*.HTX -u -z -bc:'
term_keys Enter
term_wait_for "Press any key to continue . . ."
term_expect 'M:\>dir .\ARCHIVE\'
term_expect " Directory of M:\\archive"
plain
term_keys Space
term_wait_for "have now been compressed the under file name 921220.HTX"
term_expect "The following messages saved in READER\\SAVED.TXT"
plain
term_wait_for "End of run. Header data extraction completed."
term_keys Space
term_wait_for "OLXINP"
term_keys Space
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "harvst ended with status $TERM_STATUS"
[ "$(unzip -Z1 "$area/archive/MSGS.ZIP")" = 921220.HTX ] || term_fail "the archive holds: $(unzip -Z1 "$area/archive/MSGS.ZIP")"
[ "$(grep -c . "$area/dbdata/A4-in.txt")" = 1 ] || term_fail "A4-in.txt: $(cat "$area/dbdata/A4-in.txt")"

# --- harvst with no saved messages: the report names them --------------------
term_start -e COMSPEC= "$area" ./harvst
term_wait_for "What file name do you wish to use? "
term_keys -l 921221.HTX
term_keys Enter
term_wait_for "Press Y to compress file; or N to bypass compression."
term_keys n
term_wait_for "Press Esc or Enter to terminate run."
term_expect_at 18 5 "No file READER\\SAVED.TXT was found. Probably no messages were "
term_expect_at 19 5 "saved during run of  OLX (or OLXTD) or SLMR , or they were saved "
plain
term_keys Enter
term_wait_exit

# --- postrak: the ten path screens of the Change menu ------------------------
term_start -e COMSPEC= "$area" ./postrak
term_wait_for "Press I"
term_keys C
term_wait_for "Change Menu"
term_keys P
shown=(
    "11|containing compressed messages is  .\\ARCHIVE\\"
    "10|File name of the compacted messages in .\\ARCHIVE\\"
    "12|and files is WORK"
    "11|program is  P:"
    "11|from a disk file is  INQUIRY.TXT"
    "11|system is READER"
    "11|messages is READER\\SAVED.TXT"
    "11|system program is DB"
    "11|system data files is DBDATA"
    "11|the file-management system MSGHEAD"
)
for entry in "${shown[@]}"; do
    term_expect_at "${entry%%|*}" 10 "${entry#*|}"
    term_expect_frame 8 8 15 75
    plain
    term_keys Enter
done
term_wait_for "Press A to accept, or C to toggle for another choice"
term_keys A
term_wait_for "Press I"
cmp -s "$area/postrak.set" "$SCRATCH/settings.first" ||
    term_fail "the settings save changed the paths: $(cat -A "$area/postrak.set")"

# --- postrak: the output file's questions ------------------------------------
term_keys O
term_wait_for "Press D"
term_keys D
term_wait_for "What is your choice? "
term_expect_at 15 10 "(Default is OUTFILE.TXT in the WORK directory)"
term_keys Enter
term_wait_for "deleted. Press y if OK."
term_expect_at 18 21 "Old WORK\\outfile.txt will be "
term_expect_at 21 21 "output to existing WORK\\outfile.txt"
term_expect_frame 6 8 22 73
plain
term_keys y
term_wait_for "Output is currently specified to be on the disk file"
[ -e "$area/work/outfile.txt" ] || term_fail "WORK\\outfile.txt was not made in the work directory"

# --- postrak: the inquiry file that is not there -----------------------------
term_keys I
term_wait_for "Press F"
term_keys F
term_wait_for "Warning:"
term_keys Enter
term_wait_for "Input is currently specified to be from disk file"
term_keys G
term_wait_for "The inquiry file was not found:"
term_expect_at 3 3 "DBDATA\\INQUIRY.TXT"
plain
term_keys Space
term_wait_for "Press I"

# --- postrak: a search, to the screen ----------------------------------------
term_keyboard_to_screen
term_keys G
term_ask_message 921220.HTX 4415
term_wait_for "Enter Y to find another message on this disk (or directory)."
term_expect "Two bottles are on the shelf"
plain
term_keys N
term_wait_for "End of run."
term_wait_exit
grep -qF 'P:\pkunzip .\ARCHIVE\MSGS.ZIP ptrktemp\  921220.HTX -o ' "$area/work/zipq.bat" ||
    term_fail "the unzip batch: $(cat -A "$area/work/zipq.bat")"

# --- postrak: the manual that is not in the work directory -------------------
rm "$area/work/postrak.doc"
term_start -e COMSPEC= "$area" ./postrak
term_wait_for "Press I"
term_keys D
term_wait_for "Documentation Menu"
term_keys S
term_wait_for "The document file cannot be read:"
term_expect_at 16 9 "WORK\\postrak.doc"
term_expect_frame 14 6 22 76
plain
term_keys Space
term_wait_for "Press I"
term_keys X
term_wait_exit
echo "ok"
