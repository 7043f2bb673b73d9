#!/usr/bin/env bash
# Random access into a large deflated member (bench_access_points): reading
# its last 4 KiB from its access points against unzip -p of the member, for a
# 100 MiB and a 1 GiB member made by pkzip; with it the cost of recording the
# points and the blob's size.
#   bench/access_points.sh BUILD_DIR [RUNS]     (medians of RUNS paired runs, default 5)
# About 2.2 GB of scratch space under ${TMPDIR:-/tmp}, removed at the end.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
need_built "$build" bench_access_points pkzip
need_installed unzip
make_scratch access_points
for mib in 100 1024; do
    "$build/bench_access_points" "$scratch" "$mib" "${2:-5}"
done
