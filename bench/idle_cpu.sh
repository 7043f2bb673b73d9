#!/usr/bin/env bash
# Processor time the finder uses while it waits at its main menu.
#   bench/idle_cpu.sh BUILD_DIR [SECONDS]
# Starts the built postrak at its main menu in an 80x25 tmux terminal, leaves
# it there for SECONDS (10), prints the CPU time it used meanwhile and whether
# that is under 0.1 s, then presses X.
source "$(dirname "$0")/../tests/terminal/lib.sh"
term_init "$1"
idle=${2:-10}

cpu_seconds() {  # utime + stime of a process, in seconds
    local stat fields
    stat=$(cat "/proc/$1/stat")
    read -r -a fields <<<"${stat##*) }"  # the fields after the command name
    echo "$(( fields[11] + fields[12] )) $(getconf CLK_TCK)" | awk '{ printf "%.3f", $1 / $2 }'
}

area="$SCRATCH/area"
term_finder_area "$area"
term_start "$area" "$BUILD/postrak"
term_wait_for "Press G"

start=$(cpu_seconds "$TERM_PID")
sleep "$idle"
end=$(cpu_seconds "$TERM_PID")
used=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
verdict=$(awk -v u="$used" 'BEGIN { print (u < 0.1 ? "under 0.1 s: yes" : "under 0.1 s: NO") }')
echo "idle at the main menu for ${idle} s: CPU time ${used} s (${verdict})"
echo "CPU time since start, drawing the menu included: ${end} s"

term_keys x
term_wait_exit
