#!/usr/bin/env bash
# Each folder includes only from the layers below it (README "Layout"), and
# only the terminal layer includes curses.
#   layers.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: $0 SOURCE_DIR}"

# folder (its own files, not its subfolders) -> the folders it may include from
declare -A allowed=(
    [screenlib/host]="screenlib/host"
    [screenlib]="screenlib screenlib/host"
    [screenlib/routines]="screenlib/routines screenlib screenlib/host"
    [screenlib/term]="screenlib/term screenlib screenlib/host"
    [screenlib/scripted]="screenlib/scripted screenlib screenlib/host"
    [messages]="messages screenlib/host"
    [archive]="archive screenlib/host"
    [routes]="routes messages screenlib screenlib/host"
    [finder]="finder routes messages screenlib/routines screenlib screenlib/host"
    [converter]="converter finder messages archive screenlib/routines screenlib screenlib/host"
    [hdrbase]="hdrbase messages archive screenlib/host"
    [postview]="postview hdrbase routes messages archive screenlib/routines screenlib screenlib/host"
    [dostools]="dostools/common archive screenlib/host"
    [dostools/batchsh]="dostools/batchsh dostools/common screenlib/host"
    [dostools/common]="dostools/common archive screenlib/host"
    [doc]="screenlib/host"
)
# The programs' main alone starts the real terminal.
mains="finder/main.cpp converter/main.cpp postview/main.cpp"

failed=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r line; do
            included=${line#*\"}
            included=${included%\"*}
            dir=$(dirname "$included")
            ok=0
            for a in ${allowed[$folder]}; do [ "$dir" = "$a" ] && ok=1; done
            [[ " $mains " == *" $file "* && $dir == screenlib/term ]] && ok=1
            if ((!ok)); then
                echo "FAIL: $file includes $included" >&2
                failed=1
            fi
        done < <(grep -E '^#include "' "$file" || true)
        if [ "$folder" != screenlib/term ] && grep -qE '^#include <(n?curses|term)\.h>' "$file"; then
            echo "FAIL: $file includes curses outside screenlib/term" >&2
            failed=1
        fi
    done
done
((failed == 0)) && echo "ok: includes follow the layers"
