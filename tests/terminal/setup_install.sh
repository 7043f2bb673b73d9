#!/usr/bin/env bash
# A new user's first run from the install alone: the programs installed into
# a prefix of their own, postrak-setup lays out an empty directory, harvst
# files a saved-messages file put where the reader saves it, and postrak finds
# one of its messages by keyboard, both started with the work area's launchers
# of the installed programs and with nothing edited by hand. A second
# postrak-setup changes nothing and says why; the installed example settings
# and manual are where the reports say; the documented uninstall removes every
# installed file.
source "$(dirname "$0")/lib.sh"
term_init "$1"

# The install writes its manifest into the build directory: keep the one there.
manifest="$BUILD/install_manifest.txt"
kept=""
if [ -e "$manifest" ]; then
    kept="$SCRATCH/manifest.kept"
    cp -p "$manifest" "$kept"
fi
restore_manifest() {
    if [ -n "$kept" ]; then cp -p "$kept" "$manifest"; else rm -f "$manifest"; fi
    term_cleanup
}
trap restore_manifest EXIT

prefix="$SCRATCH/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$SCRATCH/install.log" || term_fail "install: $(cat "$SCRATCH/install.log")"
prefix=$(cd "$prefix" && pwd -P)
for f in bin/postrak bin/harvst bin/postview bin/batchsh bin/pkzip bin/pkunzip bin/postrak-setup share/postrak/postrak.doc \
    share/doc/postrak/README.md share/doc/postrak/postrak.set.example \
    share/man/man1/postrak.1 share/man/man1/harvst.1 share/man/man1/batchsh.1 share/man/man1/pkzip.1 \
    share/man/man1/pkunzip.1 share/man/man1/postrak-setup.1 share/man/man1/postview.1; do
    [ -e "$prefix/$f" ] || term_fail "not installed: $f"
done

# --- the set-up ---------------------------------------------------------------
area="$SCRATCH/area"
mkdir "$area"
"$prefix/bin/postrak-setup" "$area" >"$SCRATCH/setup.out" 2>&1 || term_fail "postrak-setup: $(cat "$SCRATCH/setup.out")"
grep -qF "$area/reader/SAVED.TXT" "$SCRATCH/setup.out" || term_fail "no word of the saved-messages file: $(cat "$SCRATCH/setup.out")"
grep -qF "cd $area && " "$SCRATCH/setup.out" || term_fail "no word of how to start: $(cat "$SCRATCH/setup.out")"
cmp -s "$area/work/postrak.doc" "$prefix/share/postrak/postrak.doc" || term_fail "the manual was not copied"
for program in postrak harvst; do
    grep -qxF "DOS_DRIVE_P='$prefix/bin'" "$area/$program" && grep -qxF "exec '$prefix/bin/$program' \"\$@\"" "$area/$program" ||
        term_fail "the launcher $program does not start the installed one: $(cat "$area/$program")"
done

# Saved messages where the reader saves them: two messages of the " BBS:" layout.
{
    term_bbs_message 4410 "Nora Vale" "Lamp oil for the hut" <<<"The lamp oil at the hut is low; bring a bottle if you go up."
    term_bbs_message 4415 "Bram Tully" "Re: Lamp oil" <<<"Two bottles are on the shelf by the door since Sunday."
} | sed 's/$/\r/' >"$area/reader/SAVED.TXT"

# --- harvst files them ---------------------------------------------------------
term_start -e COMSPEC= "$area" ./harvst
term_harvst_files 921220.HTX "4415 Bram Tully"
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "harvst ended with status $TERM_STATUS"
[ ! -e "$area/reader/SAVED.TXT" ] || term_fail "the saved-messages file was not moved"
[ "$(unzip -Z1 "$area/archive/MSGS.ZIP")" = 921220.HTX ] || term_fail "the archive holds: $(unzip -Z1 "$area/archive/MSGS.ZIP")"
[ "$(grep -c . "$area/dbdata/A4-in.txt")" = 2 ] || term_fail "A4-in.txt: $(cat "$area/dbdata/A4-in.txt")"

# --- postrak finds one by keyboard ---------------------------------------------
term_start -e COMSPEC= "$area" ./postrak
term_wait_for "Input is currently specified to be from keyboard"
term_keys G
term_ask_message 921220.HTX 4415
term_wait_for "Enter Y to find another message on this disk (or directory)."
term_expect "From: Bram Tully"
term_expect "Two bottles are on the shelf"
term_keys N
term_wait_for "End of run."
term_wait_exit
[ "$TERM_STATUS" = 0 ] || term_fail "postrak ended with status $TERM_STATUS"
term_expect_given_back

# --- a second set-up changes nothing -------------------------------------------
snapshot() { (cd "$area" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before=$(snapshot)
"$prefix/bin/postrak-setup" "$area" >"$SCRATCH/again.out" 2>&1 || term_fail "second postrak-setup: $(cat "$SCRATCH/again.out")"
[ "$(snapshot)" = "$before" ] || term_fail "the second postrak-setup changed the area"
for said in "$area/postrak.set is there already" "$area/postrak is there already" "$area/harvst is there already" \
    "$area/work/postrak.doc is there already" "Nothing was changed"; do
    grep -qF "$said" "$SCRATCH/again.out" || term_fail "the second postrak-setup does not say \"$said\": $(cat "$SCRATCH/again.out")"
done

# --- the installed files the reports name ---------------------------------------
mkdir "$SCRATCH/empty"
term_start "$SCRATCH/empty" "$prefix/bin/postrak"
term_wait_for "was not found"
term_expect "$prefix/share/doc/postrak/postrak.set.example"
term_expect "Or lay out a work area with one: postrak-setup DIR, then cd DIR."
term_keys Space
term_wait_exit

rm "$area/work/postrak.doc"
term_start "$area" "$prefix/bin/postrak"
term_wait_for "Press I"
term_keys D
term_wait_for "Documentation Menu"
term_keys S
term_wait_for "The document file cannot be read:"
term_expect "$prefix/share/postrak/postrak.doc"
term_keys Space
term_wait_for "Press I"
term_keys X
term_wait_exit

# --- the documented uninstall ----------------------------------------------------
xargs rm <"$manifest" || term_fail "xargs rm < install_manifest.txt failed"
left=$(find "$prefix" -not -type d)
[ -z "$left" ] || term_fail "left after the uninstall: $left"
echo "ok"
