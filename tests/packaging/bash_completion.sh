#!/usr/bin/env bash
# hdrbase's and postview's bash completion: bash-completion's loader finds them in a prefix's
# share/bash-completion/completions, and it completes subcommands, options, an
# option's choices, files and the query's field names.
#   bash_completion.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: $0 SOURCE_DIR BUILD_DIR}" && pwd)
build_dir=$(cd "${2:?usage: $0 SOURCE_DIR BUILD_DIR}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Laid out as an install lays it out (the package test checks the install's
# own place): PREFIX/bin/hdrbase and PREFIX/share/bash-completion/completions.
mkdir -p "$scratch/prefix/bin" "$scratch/prefix/share/bash-completion/completions"
for program in hdrbase postview; do
    ln -s "$build_dir/$program" "$scratch/prefix/bin/$program"
    ln -s "$source_dir/completion/$program" "$scratch/prefix/share/bash-completion/completions/$program"
done
loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] || fail "bash-completion is not installed ($loader)"
mkdir "$scratch/work"
: >"$scratch/work/A4-in.txt"
mkdir "$scratch/work/msgs"

# Each case: the words as bash splits them (a colon is a word of its own),
# the cursor in the last one; then the completions, sorted ("*" before a word:
# that word among them, others allowed).
cases=$(cat <<'CASES'
hdrbase |*import *search *inquiry
hdrbase se|search
hdrbase --ver|--version
hdrbase search sub|subject:
hdrbase search f|file: flags: from:
hdrbase search NOT da|date:
hdrbase inquiry --limit 5 are|area:
hdrbase search from : sub|
hdrbase search --so|--sort
hdrbase search --sort su|subject
hdrbase search --sort |*area *date *file *from *number *subject
hdrbase search --output = r|records
hdrbase search --output =|*json *records *table
hdrbase search --output=j|json
hdrbase search --sni|--snippets
hdrbase inquiry --app|--append
hdrbase import --arc|--archive
hdrbase import A4|A4-in.txt
postview sub|subject:
postview NOT f|file: flags: from:
postview --v|--version
postview -|-- --help --version -C -h
postview -C m|msgs
postview -- -|
postview from : ma|
CASES
)

export HOME=$scratch/work
# bash-completion looks in XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
out=$(cd "$scratch/work" && PATH="$scratch/prefix/bin:$PATH" XDG_DATA_DIRS="$scratch/prefix/share" CASES="$cases" bash --norc --noprofile -c '
    source '"$loader"'
    __load_completion hdrbase || { echo "LOADER: nothing found for hdrbase"; exit 0; }
    __load_completion postview || { echo "LOADER: nothing found for postview"; exit 0; }
    complete -p hdrbase postview | sed "s/^/LOADED: /"
    while IFS="|" read -r line want; do
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        COMPREPLY=()
        function=$(complete -p "${COMP_WORDS[0]}" | sed -E "s/.*-F ([^ ]+) .*/\1/")
        "$function" 2>/dev/null
        got=$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
        echo "CASE $line|$want|${got% }"
    done <<<"$CASES"
')
grep -q '^LOADED: complete -F _postrak_complete_cli hdrbase$' <<<"$out" &&
    grep -q '^LOADED: complete -F _postrak_complete_postview postview$' <<<"$out" ||
    fail "bash-completion's loader did not load the installed completion: $(grep -v '^CASE' <<<"$out")"
failed=0
while IFS='|' read -r line want got; do
    line=${line#CASE }
    ok=1
    if [[ $want == \** ]]; then
        read -ra wanted <<<"$want"  # no glob: the words begin with "*"
        for w in "${wanted[@]}"; do [[ " $got " == *" ${w#\*} "* ]] || ok=0; done
    else
        [ "$got" = "$want" ] || ok=0
    fi
    ((ok)) || { echo "FAIL: '$line<Tab>': wanted '$want', got '$got'" >&2; failed=1; }
done < <(grep '^CASE ' <<<"$out")
[ "$(grep -c '^CASE ' <<<"$out")" = "$(wc -l <<<"$cases")" ] || fail "not every case ran"
((failed == 0)) && echo "ok: $(wc -l <<<"$cases") completions"
