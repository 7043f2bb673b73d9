#!/usr/bin/env bash
# Every program answers --help, -h and --version on standard output with status 0
# and touches neither the terminal nor any file: each runs here without a
# controlling terminal, with no TERM, in an empty directory that must stay
# empty. The version is the project's, the same for all.
source "$(dirname "$0")/lib.sh"
term_init "$1"

fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $BUILD/CMakeCache.txt"
empty="$SCRATCH/empty"
mkdir "$empty"

# Runs PROGRAM ARGS... in the empty directory; sets status, out and err.
answer() {
    local program=$1
    shift
    status=0
    (cd "$empty" && env -u TERM setsid -w "$BUILD/$program" "$@" </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err") ||
        status=$?
    out=$(cat "$SCRATCH/out")
    err=$(cat "$SCRATCH/err")
    [ -z "$(ls -A "$empty")" ] || fail "$program $*: left $(ls -A "$empty")"
}

for program in postrak harvst hdrbase postview batchsh pkzip pkunzip postrak-setup; do
    answer "$program" --version
    [ "$status" = 0 ] && [ -z "$err" ] || fail "$program --version: status $status, $err"
    [ "$out" = "$program $version" ] || fail "$program --version says: $out"

    for help in --help -h; do
        answer "$program" $help
        [ "$status" = 0 ] && [ -z "$err" ] || fail "$program $help: status $status, $err"
        [[ $out == "usage: $program "* ]] || fail "$program $help says: $out"
        [[ $out == *--version* ]] || fail "$program $help does not name --version: $out"
        [[ $out == *"-h,"* ]] || fail "$program $help does not name -h: $out"
    done
done

# The first of the two counts; other arguments are ignored by the two programs.
for program in postrak harvst; do
    answer "$program" extra --version --help
    [ "$status" = 0 ] && [ "$out" = "$program $version" ] || fail "$program extra --version --help: $status $out"
done

# postview takes its query from the command line: an option it does not know
# is refused before the terminal is taken; after -- a word is the query's.
answer postview --no-such-option
[ "$status" = 2 ] && [ "$err" = "postview: unknown option --no-such-option (postview --help tells the usage)" ] ||
    fail "postview --no-such-option: $status $err"
answer postview -- --help
[ "$status" = 2 ] && [ "$err" = "postview: needs a terminal" ] || fail "postview -- --help: $status $err"
# -C goes to its directory before the terminal is taken; one it cannot enter
# is named with the directory it was looked for from.
answer postview -C "$SCRATCH" -C no-such-dir
[ "$status" = 2 ] && [[ $err == "postview: cannot change to the directory no-such-dir (from $SCRATCH): No such file or directory" ]] ||
    fail "postview -C no-such-dir: $status $err"
answer postview -C
[ "$status" = 2 ] && [[ $err == "postview: -C needs a directory"* ]] || fail "postview -C: $status $err"

# After /C they are batchsh's command line: a program of that name is looked for.
answer batchsh /C --version
[ "$status" = 1 ] && [ "$err" = "Bad command or file name" ] || fail "batchsh /C --version: $status $out $err"

# An answer that cannot be written is no success.
status=0
"$BUILD/postrak" --version >/dev/full 2>"$SCRATCH/err" || status=$?
[ "$status" = 1 ] || fail "postrak --version >/dev/full: status $status"
grep -q "postrak: cannot write to standard output" "$SCRATCH/err" || fail "no message: $(cat "$SCRATCH/err")"
echo "ok"
