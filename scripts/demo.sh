#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo work area and starts postrak in it.
#
#   scripts/demo.sh              everything, then postrak in ./demo
#   scripts/demo.sh --no-run     everything but starting postrak
#   scripts/demo.sh --no-build   use the programs already built in the build directory
#
# BUILD_DIR (default: build) is the build directory, DEMO_DIR (default: ./demo)
# the work area, which is made afresh at every run.
#
# The work area, laid out by postrak-setup, holds a settings file with paths
# relative to it, the launchers postrak and harvst, and the document file in
# the work directory; then an archive made by the project's own pkzip with two
# files of saved messages (one of each reader format), an inquiry file, a third
# file of saved messages waiting for harvst where the reader saves them, and
# the header database that hdrbase fills from the archive's saved messages,
# ready for postview.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

run=1 build_step=1
for arg in "$@"; do
    case $arg in
    --no-run) run=0 ;;
    --no-build) build_step=0 ;;
    -h | --help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "demo.sh: unknown option $arg (try --help)" >&2; exit 2 ;;
    esac
done

build=${BUILD_DIR:-build}
demo=${DEMO_DIR:-demo}

if ((build_step)); then
    bash scripts/install-deps.sh
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build"
    cmake --build "$build" -j"$(nproc)"
fi
build=$(cd "$build" && pwd)
for tool in postrak harvst hdrbase postview batchsh pkzip pkunzip postrak-setup; do
    [ -x "$build/$tool" ] || { echo "demo.sh: $build/$tool is not built" >&2; exit 1; }
done

# --- the work area ---------------------------------------------------------
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
case $demo in
/ | "$root" | "${HOME:-/}") echo "demo.sh: will not lay out the demo in $demo" >&2; exit 1 ;;
esac
rm -rf "${demo:?}"/{archive,work,reader,db,dbdata,ptrktemp,postrak.set,postrak,harvst}
# The directories, the settings file, the launchers and the manual in the work
# directory, as postrak-setup lays them out for real use: paths relative to the
# demo, blue background, grey text, yellow highlights, light red alarms, the
# keyboard as input and the screen as output, and the programs of the build on
# the launchers' drive P:.
"$build/postrak-setup" "$demo" >/dev/null

# Text in the PC character set with CR LF line ends: "@" stands for the
# character 196 (a horizontal line), which the BlueWave layout's marker uses.
pc_text() { sed -e 's/@/\xc4/g' -e 's/$/\r/'; }

# A message in the layout of reader format 1: a separator line, the " BBS:"
# marker line with the board in columns 7-31, the date in columns 7-22 and the
# message number from column 44 on the next line, then from, to and subject
# in columns 7-31 (the reply number and the conference from column 44), and
# the text.
olx_message() { # board date number from refer to subject conference, text on stdin
    printf '%s\n' "------------------------------------------------------------------------------"
    printf ' BBS: %s\n' "$1"
    printf 'Date: %-16s%13sNumber: %s\n' "$2" "" "$3"
    printf 'From: %-25s%4s Refer: %s\n' "$4" "" "$5"
    printf '  To: %s\n' "$6"
    printf 'Subj: %-25s%4s  Conf: %s\n' "$7" "" "$8"
    printf '%s\n' "------------------------------------------------------------------------------"
    cat
    printf '\n'
}

# A message in the layout of reader format 2: the marker line (the character
# 196 and " Area: ", the area in columns 9-33), the number in columns 9-13 and
# date and time in columns 60-75 of the next line, then from, to and subject
# in columns 9-33, a rule, and the text.
bw_message() { # area number date time from to subject, text on stdin
    printf '@ Area: %s\n' "$1"
    printf '  Msg#: %-5s%46s%-8s  %-5s \n' "$2" "" "$3" "$4"
    printf '  From: %s\n' "$5"
    printf '    To: %s\n' "$6"
    printf '  Subj: %s\n' "$7"
    printf '%s\n' "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@"
    cat
    printf '\n'
}

{
    olx_message "Lantern Hill BBS" "10-14-92 21:07" 1201 "Marta Quayle" 0 "All" \
        "Seed swap this Saturday" "Gardeners' Corner" <<'EOF'
The seed swap is on again this Saturday from ten o'clock in the back room
of the library. Bring your saved beans, squash and marigold seed in paper
envelopes with the variety written on them. Last year we had forty kinds
of tomato; let us beat that.

Marta
EOF
    olx_message "Lantern Hill BBS" "10-14-92 22:31" 1207 "Tobias Wren" 1201 "Marta Quayle" \
        "Re: Seed swap this Sat." "Gardeners' Corner" <<'EOF'
Marta,

I will bring the runner beans my grandmother kept going for fifty years,
and a jar of the small yellow pear tomatoes. Is there a table for cuttings
as well? The rosemary has done so well that I have a dozen rooted pieces
to give away.

A word for everybody: keep the seed dry and cool until the swap. A shoe
box in the cellar does better than the kitchen drawer.

Tobias
EOF
    olx_message "Lantern Hill BBS" "10-15-92 07:55" 1215 "Ina Farrow" 0 "All" \
        "Frost dates for the hill" "Gardeners' Corner" <<'EOF'
For the newcomers: the first frost on the hill comes about two weeks
earlier than in the valley. Cover the late lettuce at night from now on,
and bring the geraniums in before the end of the month.
EOF
} | pc_text >"$demo/work/921015.LNH"

{
    bw_message "CEDAR HOLLOW - RADIO" 217 "11-02-92" "19:45" "Pavel Ostrow" "All" \
        "Antenna for the attic" <<'EOF'
I finally strung a wire dipole along the rafters of the attic, about
forty feet end to end, fed in the middle. It is not as good as a wire
outdoors, but the evening net comes in clearly now. Keep it well away
from the old house wiring, and mind the nails on the way up.

73, Pavel
EOF
    bw_message "CEDAR HOLLOW - RADIO" 221 "11-02-92" "22:10" "Greta Lindqvist" "Pavel Ostrow" \
        "Re: Antenna for the attic" <<'EOF'
Pavel, what did you use for the feed line? I have a roll of twin lead
from an old television aerial and wonder whether it is good enough for
a first try.

Greta
EOF
    bw_message "CEDAR HOLLOW - BOOKS" 58 "11-03-92" "08:02" "Hollis Brand" "All" \
        "Book circle in December" <<'EOF'
The December book circle meets on the second Tuesday at the community
hall. We read the sea stories this time; copies are at the front desk
of the library, three of them in large print.
EOF
} | pc_text >"$demo/work/921102.CDR"

# The archive of saved messages, made by the project's own pkzip.
(cd "$demo/work" && "$build/pkzip" "$demo/archive/MSGS.ZIP" 921015.LNH 921102.CDR >/dev/null)

# The inquiry file, as the database would export it: the unique file name in
# columns 1-12, the message number in columns 15-19, the subject after it.
{
    printf '%-12s  %-5s %s\n' "921102.CDR" 221 "Re: Antenna for the attic"
    printf '%-12s  %-5s %s\n' "921015.LNH" 1215 "Frost dates for the hill"
} | pc_text >"$demo/dbdata/INQUIRY.TXT"

# Messages saved by the reader since, waiting for harvst.
{
    olx_message "Riverbend Exchange" "11-19-92 18:40" 3302 "Ansel Marsh" 0 "All" \
        "Bread oven in the park" "Town Square" <<'EOF'
The clay bread oven by the river path is finished. The first firing is
on Sunday at noon; bring a loaf ready to bake and a little flour for the
peel. Children welcome, but keep them back from the door of the oven.
EOF
    olx_message "Riverbend Exchange" "11-19-92 20:12" 3310 "Dora Keel" 3302 "Ansel Marsh" \
        "Re: Bread oven" "Town Square" <<'EOF'
Ansel, I will bring two rye loaves and the long wooden peel from the
bakery. Does the oven need wood from us, or is there a stack by it?

Dora
EOF
} | pc_text >"$demo/reader/SAVED.TXT"

# The header database, filled with the records of every saved-messages file in
# the archive, as harvst would have written them: postview browses it as it is.
(cd "$demo" && "$build/hdrbase" import --archive >/dev/null)

echo "Demo work area laid out in $demo (postview: cd $demo && $build/postview subject:seed)"
if ((run)); then
    cd "$demo"
    export COMSPEC="$build/batchsh"
    exec ./postrak
fi
