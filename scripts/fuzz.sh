#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS]   (default 60)
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for SECONDS, at most
# 8 at a time. Each starts from its stored inputs (fuzz/corpus/<target>/);
# inputs it finds new go to build-fuzz/corpus/<target>/, never into the
# repository. Fails when any target crashes or a sanitizer reports; the input
# that did it is kept as build-fuzz/findings/<target>/crash-* (or leak-*,
# timeout-*), and the target's log is build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS]" >&2; exit 2; }
jobs="${FUZZ_JOBS:-8}"
build="$PWD/${FUZZ_BUILD_DIR:-build-fuzz}"  # absolute: the targets change directory

cmake -S . -B "$build" -DFUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs"

# The targets as fuzz/CMakeLists.txt lists them, one a line.
mapfile -t targets < "$build/fuzz/targets.txt"
rm -rf "$build/logs" "$build/findings" "$build/tmp"
mkdir -p "$build/logs" "$build/tmp"
export TMPDIR="$build/tmp"  # the targets' scratch directories
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_one() {
    local name="$1" corpus="$build/corpus/$1" findings="$build/findings/$1"
    mkdir -p "$corpus" "$findings"
    # The first corpus directory receives the new inputs.
    if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$PWD/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1; then
        echo "$name: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" |
            grep -o '[0-9]*$') runs, corpus $(find "$corpus" -type f | wc -l) new inputs"
    else
        echo "$name: FAILED (log $build/logs/$name.log, input in $findings/)"
        grep -m3 -E 'ERROR|runtime error|check failed|fuzz guard' "$build/logs/$name.log" | sed 's/^/    /'
        return 1
    fi
}
export -f run_one
export build seconds

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
if printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}; then
    echo "fuzz: every target clean"
else
    echo "fuzz: findings (see above)" >&2
    exit 1
fi
