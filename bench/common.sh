# What the benchmarks share, sourced by each: the checks of what a run needs,
# a scratch directory removed at the end, and the sums of the tables.

# need_built DIR TOOL...: stops unless every TOOL is built in DIR.
need_built() {
    local dir=$1 tool
    shift
    for tool in "$@"; do
        [ -x "$dir/$tool" ] || { echo "$dir/$tool is not built" >&2; exit 1; }
    done
}

# need_installed TOOL...: stops unless every TOOL is a command here.
need_installed() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
    done
}

# make_scratch NAME: the new directory $scratch under ${TMPDIR:-/tmp}, removed
# when the script ends.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

# records_args "DEFAULTS" BUILD_DIR [RECORDS...]: $build, the build directory
# made absolute, and $counts, the RECORDS given or else the DEFAULTS.
records_args() {
    local defaults=$1
    shift
    build=$(cd "${1:?usage: $0 BUILD_DIR [RECORDS...]}" && pwd)
    shift
    counts=("$@")
    ((${#counts[@]})) || read -ra counts <<<"$defaults"
}

# work_area DIR: a work area at DIR for hdrbase, postrak.set naming DIR/dbdata
# as the database's folder and $build as the tools' place.
work_area() {
    mkdir -p "$1/dbdata"
    printf '%s\r\n' "1,7,14,12,\"$1/\",\"$1\",\"$build\",\"MSGS.ZIP\",\"INQUIRY.TXT\"" \
        "1,1,1,\" OLX (or OLXTD) or SLMR \",\"PKZIP\",\"Alpha 4 (v. 1) \",\"$1/SAVED.TXT\"" \
        "\"$1\",\"$1\",\"$1/dbdata\",\"MSGHEAD\"" >"$1/postrak.set"
}
