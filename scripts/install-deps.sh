#!/usr/bin/env bash
# Installs the Debian packages the build needs (i386 multiarch for libraries).
# Idempotent: does nothing when everything is present. Called by scripts/test.sh and
# scripts/demo.sh.
set -euo pipefail

PKGS_NATIVE=(cmake ninja-build g++-multilib gcc-multilib llvm-14-dev clang-14
             libclang-rt-14-dev libutfcpp-dev libboost-dev valgrind python3
             libtomlplusplus-dev)
PKGS_I386=(libllvm14:i386 libmbedtls-dev:i386 libgtest-dev:i386
           libbenchmark-dev:i386 zlib1g-dev:i386 libpugixml-dev:i386
           libsqlite3-dev:i386)

missing=()
for p in "${PKGS_NATIVE[@]}" "${PKGS_I386[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
