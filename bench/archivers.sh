#!/usr/bin/env bash
# Times pkunzip against `unzip -o` and pkzip against `zip -6` on one 100 MB
# text member made of message-like lines; best of three runs each.
# Usage: bench/archivers.sh BUILD_DIR
set -euo pipefail

build="${1:?usage: $0 BUILD_DIR}"
build="$(cd "$build" && pwd)"
for tool in pkzip pkunzip; do
    [ -x "$build/$tool" ] || { echo "$build/$tool is not built" >&2; exit 1; }
done
for tool in zip unzip awk; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/archivers-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir src out-ours out-theirs

# Headers and body lines with varying numbers, CR LF line ends, 100 MB.
awk 'BEGIN {
    srand(7); total = 0; limit = 100 * 1024 * 1024
    while (total < limit) {
        m = int(rand() * 90000) + 10000
        block = sprintf(" BBS: BOARD%03d  Msg #%05d  Date: %02d-%02d-92 %02d:%02d\r\n" \
                        " From: USER %d   To: ALL\r\n Subj: Re: topic %d about the things\r\n" \
                        "This is line %d of a message that says something about number %d.\r\n\r\n",
                        m % 500, m, m % 12 + 1, m % 28 + 1, m % 24, m % 60, m * 7 % 1000, m % 333,
                        m % 97, m * 13)
        printf "%s", block
        total += length(block)
    }
}' > src/MESSAGES.TXT
size=$(stat -c %s src/MESSAGES.TXT)

# Seconds of the fastest of three runs of "$@"; `prepare` runs before each, untimed.
best_of_three() {
    local prepare="$1"; shift
    local best="" t0 t1 t
    for _ in 1 2 3; do
        eval "$prepare"
        t0=$(date +%s.%N)
        "$@" >/dev/null
        t1=$(date +%s.%N)
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best="$t"; fi
    done
    echo "$best"
}

zip_pack=$(best_of_three 'rm -f theirs.zip' zip -q -6 -j theirs.zip src/MESSAGES.TXT)
our_pack=$(best_of_three 'rm -f ours.zip' "$build/pkzip" ours.zip src/MESSAGES.TXT)
unzip -tq ours.zip >/dev/null || { echo "pkzip's archive fails unzip -t" >&2; exit 1; }

zip_unpack=$(best_of_three 'rm -f out-theirs/MESSAGES.TXT' unzip -q -o theirs.zip -d out-theirs)
our_unpack=$(best_of_three 'rm -f out-ours/MESSAGES.TXT' "$build/pkunzip" theirs.zip out-ours/ -o)
cmp -s src/MESSAGES.TXT out-ours/MESSAGES.TXT || { echo "pkunzip's output differs" >&2; exit 1; }

ours_size=$(stat -c %s ours.zip)
theirs_size=$(stat -c %s theirs.zip)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

printf 'member: %d bytes of message-like text\n' "$size"
printf 'unpack: pkunzip %6.3f s   unzip -o %6.3f s   ratio %s (limit 1.2)\n' \
    "$our_unpack" "$zip_unpack" "$(ratio "$our_unpack" "$zip_unpack")"
printf 'pack:   pkzip   %6.3f s   zip -6   %6.3f s   ratio %s (limit 1.2)\n' \
    "$our_pack" "$zip_pack" "$(ratio "$our_pack" "$zip_pack")"
printf 'size:   pkzip %d bytes   zip -6 %d bytes   ratio %s (limit 1.02)\n' \
    "$ours_size" "$theirs_size" "$(ratio "$ours_size" "$theirs_size")"
