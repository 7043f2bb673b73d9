#!/usr/bin/env bash
# A build of the programs alone: with BUILD_TESTING off and GoogleTest hidden
# from CMake it configures and builds every program, and no test or benchmark.
#   build_without_tests.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR BUILD_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/notests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$scratch" --no-warn-unused-cli -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; fail "configure"; }
cmake --build "$scratch" -j4 >"$scratch/build.log" 2>&1 || { tail -40 "$scratch/build.log" >&2; fail "build"; }
for program in postrak harvst hdrbase postview batchsh pkzip pkunzip postrak-setup; do
    [ -x "$scratch/$program" ] || fail "$program was not built"
done
extra=$(cd "$scratch" && ls -d test_* bench_* 2>/dev/null || true)
[ -z "$extra" ] || fail "built with the tests off: $extra"
tests=$(cd "$scratch" && ctest -N | sed -n 's/^Total Tests: //p')
[ "${tests:-0}" = 0 ] || fail "$tests tests defined with the tests off"
echo "ok"
