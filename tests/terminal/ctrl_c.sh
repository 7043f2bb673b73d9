#!/usr/bin/env bash
# Ctrl-C ends the finder at once, with status 130 and the terminal given back:
# at the main menu, and while the command interpreter runs the unzip tool on
# its own terminal, where the keys go to the child; the interpreter and all
# that it started are gone when the program has ended.
source "$(dirname "$0")/lib.sh"
term_init "$1"

area="$SCRATCH/area"
term_finder_area "$area"
# An unzip tool that never ends: it notes its pid and that of the process it
# starts, then waits for that one.
tools="$area/slowtools"
mkdir -p "$tools"
cat >"$tools/pkunzip" <<SCRIPT
#!/bin/sh
sleep 600 &
echo "\$\$ \$!" > "$SCRATCH/unzip.pids"
wait
SCRIPT
chmod +x "$tools/pkunzip"
sed -i "1s|\"/usr/bin\"|\"$tools\"|" "$area/postrak.set"

expect_interrupted() { # what
    term_wait_exit
    [ "$TERM_STATUS" = 130 ] || term_fail "Ctrl-C $1: exit status $TERM_STATUS"
    term_expect_given_back
}

term_start "$area" "$BUILD/postrak"
term_wait_for "Press G"
term_keys C-c
expect_interrupted "at the main menu"

term_start "$area" "$BUILD/postview"
term_wait_for "Press any key to end."
term_keys C-c
expect_interrupted "in postview"

term_start -e "COMSPEC=$BUILD/batchsh" "$area" "$BUILD/postrak"
term_wait_for "Press G"
term_keys G
term_ask_message 921015.LNH 00012
term_until "the unzip tool did not start" test -s "$SCRATCH/unzip.pids"
read -r -a children <"$SCRATCH/unzip.pids"
children+=("$(ps -o pid= --ppid "$TERM_PID" | tr -d ' ')")  # the interpreter
[ "${#children[@]}" = 3 ] && [ -n "${children[2]}" ] || term_fail "not the children expected: ${children[*]}"
term_keys C-c
expect_interrupted "while the unzip tool runs"
for pid in "${children[@]}"; do
    ! kill -0 "$pid" 2>/dev/null || term_fail "process $pid is left: $(ps -o pid=,stat=,args= -p "$pid")"
done
echo "ok"
