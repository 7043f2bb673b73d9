#!/usr/bin/env bash
# Builds the Debian package of the programs (cpack -G DEB) and prints its path.
#   scripts/package.sh               # configures and builds the programs in build-package/
#   scripts/package.sh BUILD_DIR     # in BUILD_DIR (configured there first when it is not yet)
#   scripts/package.sh --no-build BUILD_DIR   # packs BUILD_DIR's programs as they are built
# PACKAGE_DIR (default BUILD_DIR/package) is where the .deb is written; JOBS
# (default: every core) how many compile at once. The library dependencies
# are worked out by dpkg-shlibdeps (dpkg-dev); scripts/install-deps.sh
# installs it. Progress goes to standard error, the path alone to standard out.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=1
if [ "${1:-}" = "--no-build" ]; then
    build=0
    shift
fi
if [ $# -gt 1 ] || [[ ${1:-} == -* ]] || { ((build == 0)) && [ $# -ne 1 ]; }; then
    echo "usage: $0 [[--no-build] BUILD_DIR]" >&2
    exit 2
fi
build_dir=$(realpath -m "${1:-$source_dir/build-package}")
package_dir=$(realpath -m "${PACKAGE_DIR:-$build_dir/package}")

if ((build)); then
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >&2
    fi
    cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" >&2
fi
[ -f "$build_dir/CPackConfig.cmake" ] || { echo "$0: $build_dir is no configured build" >&2; exit 1; }
mkdir -p "$package_dir"
# A package of the earlier run, or of another version, is not left to be taken for this one.
rm -f "$package_dir"/postrak_*.deb
(cd "$build_dir" && cpack -G DEB --config CPackConfig.cmake -B "$package_dir") >&2
shopt -s nullglob
debs=("$package_dir"/postrak_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "$0: cpack made ${#debs[@]} packages in $package_dir" >&2; exit 1; }
echo "${debs[0]}"
