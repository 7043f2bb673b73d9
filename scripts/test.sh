#!/usr/bin/env bash
# Installs what the build and the tests need (Debian), builds, and runs every test.
# With --sanitize: the same with AddressSanitizer and UndefinedBehaviorSanitizer,
# in build-san/; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
jobs="${JOBS:-$(nproc)}"
if [ "${1:-}" = "--sanitize" ]; then
    sanitize=1
elif [ $# -gt 0 ]; then
    echo "usage: $0 [--sanitize]" >&2
    exit 2
fi

bash scripts/install-deps.sh

if ((sanitize == 0)); then
    build="${BUILD_DIR:-build}"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build "$build" -j"$jobs"
    cd "$build"
    ctest --output-on-failure -j"$jobs"
    exit 0
fi

# Reports go to files, since the programs under test in a terminal have no
# standard error that anybody reads; every report stops the program at once.
build="$PWD/${BUILD_DIR:-build-san}"
# clang: its runtimes write every report to log_path.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" -j"$jobs"
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:halt_on_error=1:print_stacktrace=1"
status=0
(cd "$build" && ctest --output-on-failure -j"$jobs") || status=1
if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do
        echo "==== $f"
        cat "$f"
    done
    echo "sanitizer reports: $(ls "$reports" | wc -l)" >&2
    status=1
fi
exit "$status"
