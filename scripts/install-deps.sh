#!/usr/bin/env bash
# Installs (Debian, apt-get; with sudo when not root) the packages that the
# build, the tests, the fuzz targets and the demo need, when any is missing.
# scripts/test.sh and scripts/demo.sh start with it; README's "Dependencies"
# says why each package is there.
set -euo pipefail
packages=(build-essential cmake pkg-config libncurses-dev libzip-dev zlib1g-dev libisal-dev libdeflate-dev libgtest-dev googletest
          tmux zip unzip procps locales clang libclang-rt-dev llvm
          mandoc groff-base libsqlite3-dev libsqlitecpp-dev libcli11-dev nlohmann-json3-dev sqlite3 notmuch
          dpkg-dev file lintian bash-completion)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
