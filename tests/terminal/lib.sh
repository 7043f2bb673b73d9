# Helpers for tests of the real programs in a tmux terminal (sourced, not run).
#
#   source "$(dirname "$0")/lib.sh"
#   term_init "$1"                       # the build dir; sets BUILD, SCRATCH
#   term_start [-s WxH] [-e VAR=VALUE]... DIR PROGRAM [ARG...]   # ends the one before
#   term_start -b DIR PROGRAM [ARG...]  # a second program beside the first, which goes on
#   term_use t                           # the helpers below act on the first (t) or second (u)
#   term_wait_for "Main Menu"            # fails with the pane dumped after a deadline
#   term_keys x                          # tmux send-keys names: Escape, Up, F1, Enter ...
#   term_wait_exit                       # the program ended; its status in TERM_STATUS
#   term_wait_settled                    # the program waits for input, all it drew shown
#   term_ask_message 921015.LNH 1207     # the finder's keyboard inquiry
#   term_keyboard_to_screen              # the finder's input from the keyboard, output on the screen
#   term_bbs_message 4415 FROM SUBJECT   # a saved message (its text on stdin) to stdout
#   term_harvst_files 921120.RVB TEXT    # a whole harvst run with compression
#   term_expect_frame 2 2 18 79          # a frame stands whole (as BOX is given it)
#   term_expect_at 9 7 "TEXT"            # TEXT whole at row 9, column 7
#   term_expect_paths_plain HOSTDIR      # no host path of HOSTDIR, no mixed separators
#
# Each program started has a tmux server of its own, on a socket in the test's
# scratch directory; the next start and the test's exit kill it. A fresh socket
# each time: a client that reaches a server still on its way out after
# kill-server or its last session's end fails ("server exited unexpectedly").
# The program runs in a pane of exactly the size asked (80x25 unless told),
# with TERM=screen-256color and LANG=C.UTF-8 unless -e says otherwise, under a
# small wrapper that records `stty -g` before and after it, its pid and exit
# status, then echoes a marker and stays, so that the pane can still be read;
# Ctrl-C (term_keys C-c) ends the program, not the wrapper. With -b the
# program starts in a second session (u) of the same server, with a wrapper
# and records of its own, and the first runs on; the helpers then act on the
# second until term_use t.

set -euo pipefail

TERM_WAIT=${TERM_WAIT:-30}  # seconds a wait may take before the test fails: ample on a
                            # busy machine of two CPUs and in the sanitizer build, and
                            # spent only when the test fails
TERM_MARKER="--terminal-given-back--"

term_init() {
    BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
    SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/termtest.XXXXXX")
    TERM_SOCKET=""
    TERM_SERVERS=0
    TERM_TARGET="t:0.0"
    TERM_STATE=$SCRATCH  # the records of the program that the helpers act on
    unset TMUX
    command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
    trap term_cleanup EXIT
}

term_cleanup() {
    term_stop
    rm -rf "$SCRATCH"
}

# Ends the tmux server of the program started last, and that program with it,
# and waits until the programs it ran and their wrappers are gone: one still on
# its way out may yet write into the scratch directory (so that removing it
# fails) or hold the lock of a directory that the next program takes.
term_stop() {
    [ -n "$TERM_SOCKET" ] || return 0
    local pids f p deadline=$((SECONDS + TERM_WAIT))
    pids=$(tm list-panes -a -F '#{pane_pid}' 2>/dev/null || true)
    for f in "$SCRATCH/pid" "$SCRATCH/beside/pid"; do
        [ ! -s "$f" ] || pids+=" $(cat "$f")"
    done
    tm kill-server 2>/dev/null || true
    for p in $pids; do
        while term_alive "$p"; do
            ((SECONDS < deadline)) || { echo "FAIL: process $p did not end with its terminal" >&2; return 1; }
            sleep 0.05
        done
    done
}

# Process PID exists and has not ended (a zombie that nobody reaped has).
term_alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# tmux on the server of the program started last; -u so that captured text
# comes out as UTF-8. The pane's command runs under /bin/sh, whatever the
# user's login shell (nologin for a system user).
tm() { LANG=C.UTF-8 LC_ALL=C.UTF-8 SHELL=/bin/sh tmux -u -S "$TERM_SOCKET" -f /dev/null "$@"; }

term_fail() {
    echo "FAIL: $*" >&2
    echo "----- pane -----" >&2
    tm capture-pane -p -t "$TERM_TARGET" >&2 2>/dev/null || echo "(no pane)" >&2
    echo "----------------" >&2
    exit 1
}

term_start() {
    local size=80x25 envs=() session=t
    while (($#)); do
        case $1 in
        -s) size=$2; shift 2 ;;
        -e) envs+=("$2"); shift 2 ;;
        -b) session=u; shift ;;
        *) break ;;
        esac
    done
    local dir=$1
    shift
    [ "$session" = u ] || term_stop
    local state=$SCRATCH
    [ "$session" = t ] || { state=$SCRATCH/beside; mkdir -p "$state"; }
    local run="$state/run.sh"
    rm -f "$state"/{pid,status,stty.before,stty.after}
    {
        echo "#!/bin/sh"
        # Ctrl-C goes to the whole foreground group; like an interactive shell,
        # the wrapper outlives it and reports how the program ended.
        echo "trap : INT"
        echo "unset LC_ALL LC_CTYPE LC_MESSAGES TMUX"
        echo "export TERM=screen-256color LANG=C.UTF-8"
        local e
        for e in ${envs[@]+"${envs[@]}"}; do printf 'export %q\n' "$e"; done
        echo "ulimit -c 0"
        printf 'cd %q || exit 1\n' "$dir"
        printf 'stty -g > %q\n' "$state/stty.before"
        # The inner shell writes its pid and becomes the program, so the pid is the program's.
        printf 'sh -c '\''echo $$ > "$0"; exec "$@"'\'' %q' "$state/pid"
        printf ' %q' "$@"
        echo
        printf 'echo $? > %q.tmp && mv %q.tmp %q\n' "$state/status" "$state/status" "$state/status"
        printf 'stty -g > %q\n' "$state/stty.after"
        printf 'echo %q\n' "$TERM_MARKER"
        echo "exec sleep 100000"
    } >"$run"
    chmod +x "$run"
    if [ "$session" = t ]; then
        TERM_SERVERS=$((TERM_SERVERS + 1))
        TERM_SOCKET="$SCRATCH/tmux.$TERM_SERVERS"
    fi
    [ "$session" = t ] || tm kill-session -t u 2>/dev/null || true  # one that ended before
    tm new-session -d -s "$session" -x "${size%x*}" -y "${size#*x}" "$run"
    term_use "$session"
}

# Points the helpers at the program of session t (the first) or u (beside it).
term_use() {
    TERM_TARGET="$1:0.0"
    TERM_STATE=$SCRATCH
    [ "$1" = t ] || TERM_STATE=$SCRATCH/beside
    term_until "the program did not start" test -s "$TERM_STATE/pid"
    TERM_PID=$(cat "$TERM_STATE/pid")
}

term_keys() { tm send-keys -t "$TERM_TARGET" "$@"; }

# The pane's text; with -e, with the escape sequences of colours and character sets.
term_text() { tm capture-pane -p "$@" -t "$TERM_TARGET"; }

# Row N (counting from 1) of the pane.
term_row() { term_text "${@:2}" | sed -n "${1}p"; }

# Polls until the command "$@" succeeds; fails with WHAT after TERM_WAIT seconds.
term_until() {
    local what=$1 deadline=$((SECONDS + TERM_WAIT))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || term_fail "$what"
        sleep 0.1
    done
}

term_on_pane() { local text; text=$(term_text); grep -qF -- "$1" <<<"$text"; }
term_off_pane() { ! term_on_pane "$1"; }

# A page is drawn one row after the other, in writes that tmux may show apart:
# text found on a row does not mean that the rows below it are there yet. So
# a check of what the program shows waits for it too, as term_expect does.
term_wait_for() { term_until "\"$1\" did not appear" term_on_pane "$1"; }
term_wait_gone() { term_until "\"$1\" did not go away" term_off_pane "$1"; }
term_expect() { term_until "\"$1\" is not on the pane" term_on_pane "$1"; }

# The program waits for input (blocked in poll, where the kernel tells) and two
# captures of the pane in a row are the same: all that it drew is shown.
term_settled() {
    local where first second
    where=$(cat "/proc/$TERM_PID/wchan" 2>/dev/null || echo 0)
    [ "$where" = 0 ] || [ "$where" = do_sys_poll ] || return 1
    first=$(term_text -e)
    second=$(term_text -e)
    [ "$first" = "$second" ]
}
term_wait_settled() { term_until "the program did not come to wait for input" term_settled; }

term_alternate_on() { tm display-message -p -t "$TERM_TARGET" '#{alternate_on}'; }

# Waits until the program has ended; TERM_STATUS is its exit status as sh saw
# it (128 + n for signal n).
term_wait_exit() {
    term_until "the program did not end" test -s "$TERM_STATE/status"
    TERM_STATUS=$(cat "$TERM_STATE/status")
    term_wait_for "$TERM_MARKER"
}

# The terminal is as it was before the program: same modes, normal screen.
term_expect_given_back() {
    local before after
    before=$(cat "$TERM_STATE/stty.before")
    after=$(cat "$TERM_STATE/stty.after")
    [ "$before" = "$after" ] || term_fail "terminal modes changed: before $before, after $after"
    [ "$(term_alternate_on)" = 0 ] || term_fail "the alternate screen is still on"
    term_expect "$TERM_MARKER"
}

# The frame that BOX draws from row TOP, column LEFT to row BOTTOM, column RIGHT
# (counting from 1; as with BOX, the right column lies one beyond the frame)
# stands whole on the pane: corners and edges in single or double line, nothing
# written over them. Counted in characters, so under a UTF-8 locale.
term_frame_whole() { # top left bottom right
    local LC_ALL=C.UTF-8 top=$1 left=$2 bottom=$3 right=$4 row cells lines
    local width=$((right - left))
    mapfile -t lines < <(term_text)
    for ((row = top; row <= bottom; row++)); do
        cells=${lines[row - 1]-}
        cells=${cells:left-1:width}
        if ((row == top)); then
            [[ $cells =~ ^(╔═*╗|┌─*┐)$ ]] || return 1
        elif ((row == bottom)); then
            [[ $cells =~ ^(╚═*╝|└─*┘)$ ]] || return 1
        else
            ((${#cells} == width)) && [[ ${cells:0:1} == [║│] && ${cells: -1} == [║│] ]] || return 1
        fi
    done
}
term_expect_frame() { term_until "the frame from row $1, column $2 to row $3, column $4 is broken" term_frame_whole "$@"; }

# TEXT stands on row ROW from column COL on, whole.
term_text_at() { # row col text
    local LC_ALL=C.UTF-8 line
    line=$(term_row "$1")
    [ "${line:$2-1:${#3}}" = "$3" ]
}
term_expect_at() { term_until "\"$3\" is not at row $1, column $2" term_text_at "$@"; }

# No word on the pane joins the two separators ("archive/\MSGS.ZIP"), and no
# host path from the directory HOSTDIR shows.
term_paths_plain() { # hostdir
    local text
    text=$(term_text)
    ! grep -qF -- "$1" <<<"$text" && ! grep -qE '[^ ]*(/[^ ]*\\|\\[^ ]*/)' <<<"$text"
}
term_expect_paths_plain() { term_until "a host path or mixed separators on the pane" term_paths_plain "$@"; }

# A work area for the finder: its directories and a postrak.set naming them.
term_finder_area() {
    local area=$1
    mkdir -p "$area"/{work,reader,db,dbdata}
    printf '%s\r\n' \
        "1,7,14,12,\"$area/\",\"$area/work\",\"/usr/bin\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
        "1,1,1,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$area/SAVED.TXT\"" \
        "\"$area/reader\",\"$area/db\",\"$area/dbdata\",\"MSGHEAD\"" >"$area/postrak.set"
}

# From the finder's main menu: input from the keyboard, output on the screen.
term_keyboard_to_screen() {
    local k
    for k in I K O S; do
        term_keys "$k"
        case $k in
        I) term_wait_for "Press K" ;;
        K) term_wait_for "from keyboard" ;;
        O) term_wait_for "Press S" ;;
        S) term_wait_for "on the screen" ;;
        esac
    done
}

# A saved message of the " BBS:" layout on the Hilltop Exchange, its text on stdin.
term_bbs_message() { # number from subject
    printf '%s\n' "------------------------------------------------------------------------------"
    printf ' BBS: %s\n' "Hilltop Exchange"
    printf 'Date: %-16s%13sNumber: %s\n' "12-20-92 19:05" "" "$1"
    printf 'From: %-25s%4s Refer: %s\n' "$2" "" 0
    printf '  To: %s\n' "All"
    printf 'Subj: %-25s%4s  Conf: %s\n' "$3" "" "Walkers"
    printf '%s\n' "------------------------------------------------------------------------------"
    cat
    printf '\n'
}

# The finder's keyboard inquiry: the unique file name and the message number.
term_ask_message() { # file number
    term_wait_for "What is unique file name to be found in zip file? "
    term_keys -l "$1"
    term_keys Enter
    term_wait_for "What is Message Number? "
    term_keys -l "$2"
    term_keys Enter
}

# A harvst run from its start: the unique file name, Y to compress, an empty
# archive comment, a key at the listing's pause; then the extraction, where
# TEXT must show, and a key at each of its two last waits.
term_harvst_files() { # name text
    term_wait_for "What file name do you wish to use? "
    term_keys -l "$1"
    term_keys Enter
    term_wait_for "Press Y to compress file; or N to bypass compression."
    term_keys y
    term_wait_for "Archive comment (Enter alone keeps it):"
    term_keys Enter
    term_wait_for "Press any key to continue . . ."
    term_keys Space
    term_wait_for "End of run. Header data extraction completed."
    term_expect "$2"
    term_keys Space
    term_wait_for "OLXINP"
    term_keys Space
}
