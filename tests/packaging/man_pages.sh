#!/usr/bin/env bash
# Every man page in doc/ passes groff's checks (every warning on) and mandoc's
# lint without a word.
#   man_pages.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR BUILD_DIR}

shopt -s nullglob
pages=("$source_dir"/doc/*.1)
((${#pages[@]})) || { echo "FAIL: no man pages in $source_dir/doc" >&2; exit 1; }
failed=0
for page in "${pages[@]}"; do
    said=$( { groff -ww -man -z "$page" && mandoc -Tlint "$page"; } 2>&1) || said+=$'\n'"(status $?)"
    if [ -n "$said" ]; then
        echo "FAIL: $page:"$'\n'"$said" >&2
        failed=1
    fi
done
((failed == 0)) && echo "ok: ${#pages[@]} pages"
