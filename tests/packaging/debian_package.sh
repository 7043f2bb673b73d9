#!/usr/bin/env bash
# The Debian package that scripts/package.sh makes of this build: lintian finds
# no error and no warning in it; it holds the programs, man pages, manual (both
# copies), completion, README, copyright and changelog and nothing else, with
# the library dependencies worked out; it installs into a scratch root, the
# programs run from there, and it is removed again leaving nothing behind.
#   debian_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR BUILD_DIR}
build_dir=${2:?usage: $0 SOURCE_DIR BUILD_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/debpackage.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build_dir/CMakeCache.txt"
deb=$(PACKAGE_DIR="$scratch/out" bash "$source_dir/scripts/package.sh" --no-build "$build_dir" 2>"$scratch/package.log") ||
    { tail -30 "$scratch/package.log" >&2; fail "scripts/package.sh"; }
[ "$deb" = "$scratch/out/postrak_${version}_$(dpkg --print-architecture).deb" ] || fail "package.sh printed '$deb'"
[ -f "$deb" ] || fail "no file $deb"

# --- lintian ----------------------------------------------------------------------
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
    fail "lintian:"$'\n'"$(grep -v 'root privileges' "$scratch/lintian.log")"

# --- what it holds ------------------------------------------------------------------
programs="postrak harvst hdrbase postview postrak-setup batchsh pkzip pkunzip"
{
    for p in $programs; do echo "usr/bin/$p"; done
    for page in "$source_dir"/doc/*.1; do echo "usr/share/man/man1/$(basename "$page").gz"; done
    echo usr/share/postrak/postrak.doc
    echo usr/share/postrak/postrak.txt
    echo usr/share/bash-completion/completions/hdrbase
    echo usr/share/bash-completion/completions/postview
    for f in README.md postrak.set.example copyright changelog.gz; do echo "usr/share/doc/postrak/$f"; done
} | sort >"$scratch/want"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$scratch/got"
diff "$scratch/want" "$scratch/got" >"$scratch/contents.diff" ||
    fail "contents (< missing, > not expected):"$'\n'"$(cat "$scratch/contents.diff")"

[ "$(dpkg-deb -f "$deb" Package)" = postrak ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw6 libzip4 libsqlite3-0 libisal2 libdeflate0; do
    [[ ", $depends," == *", $lib "* ]] || fail "Depends has no $lib: $depends"
done
dpkg-deb -x "$deb" "$scratch/tree"
changelog=$(gzip -dc "$scratch/tree/usr/share/doc/postrak/changelog.gz")
[[ $(head -1 <<<"$changelog") == "postrak ($version) "* ]] ||
    fail "the changelog's latest entry is not of version $version: $(head -1 <<<"$changelog")"
cmp -s "$scratch/tree/usr/share/postrak/postrak.txt" "$build_dir/postrak.txt" || fail "postrak.txt is not the build's UTF-8 copy"
for page in "$source_dir"/doc/*.1; do
    gzip -dc "$scratch/tree/usr/share/man/man1/$(basename "$page").gz" | cmp -s - "$page" || fail "$(basename "$page") differs"
done

# --- installed into a scratch root, and removed -------------------------------------
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
# The scratch root's database knows none of the libraries, which are the host's.
dpkg_root() {
    local force=--force-depends
    [ "$(id -u)" = 0 ] || force+=",not-root"
    dpkg --root="$root" --log="$scratch/dpkg.log" "$force" "$@"
}
dpkg_root -i "$deb" >"$scratch/install.log" 2>&1 || fail "dpkg -i:"$'\n'"$(cat "$scratch/install.log")"
dpkg_root -s postrak 2>/dev/null | grep -q '^Status: install ok installed$' || fail "not installed: $(dpkg_root -s postrak 2>&1)"
for p in $programs; do
    said=$("$root/usr/bin/$p" --version 2>&1) || fail "the installed $p --version: $said"
    [ "$said" = "$p $version" ] || fail "the installed $p --version says '$said'"
done
dpkg_root --purge postrak >"$scratch/remove.log" 2>&1 || fail "dpkg --purge:"$'\n'"$(cat "$scratch/remove.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left behind after the removal:"$'\n'"$left"
echo "ok: $(basename "$deb"), $(wc -l <"$scratch/got") files"
