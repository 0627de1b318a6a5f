#!/usr/bin/env bash
# Installs the Debian packages the build needs: the host tools, the i386 multiarch
# libraries of the PC simulation target, and the cross toolchain, armhf libraries and
# user-mode emulator of the ARM target (libc6-dbg:i386 lets the 32-bit valgrind of the race
# check follow the C library). Idempotent: does nothing when everything is
# present. Called by scripts/test.sh and scripts/demo.sh.
# --browser also installs Debian's chromium, which the browser check of the alarm page
# (tests/runtime/browser_check.py) drives; without it that check is skipped.
#
# The 32-bit x86 compilers come from gcc-12-multilib/g++-12-multilib rather than the
# gcc-multilib metapackages, which Debian declares in conflict with every cross compiler.
set -euo pipefail

PKGS_NATIVE=(cmake ninja-build g++-12-multilib gcc-12-multilib llvm-14-dev clang-14
             libclang-rt-14-dev libutfcpp-dev libboost-dev valgrind python3
             libtomlplusplus-dev openssl nlohmann-json3-dev python3-matplotlib)
PKGS_I386=(libllvm14:i386 libmbedtls-dev:i386 libgtest-dev:i386
           libbenchmark-dev:i386 zlib1g-dev:i386 libpugixml-dev:i386 linux-libc-dev:i386
           libsqlite3-dev:i386 libcpp-httplib-dev:i386 libc6-dbg:i386
           liblapack-dev:i386 libblas-dev:i386)
PKGS_ARMHF=(g++-arm-linux-gnueabihf gcc-arm-linux-gnueabihf qemu-user qemu-user-binfmt
            libllvm14:armhf libmbedtls-dev:armhf libgtest-dev:armhf zlib1g-dev:armhf
            libpugixml-dev:armhf)

PKGS_BROWSER=()
for arg in "$@"; do
  case "$arg" in
    --browser) PKGS_BROWSER=(chromium) ;;
    *) echo "usage: $0 [--browser]" >&2; exit 2 ;;
  esac
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
for p in "${PKGS_NATIVE[@]}" "${PKGS_I386[@]}" "${PKGS_ARMHF[@]}" "${PKGS_BROWSER[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  for arch in i386 armhf; do
    dpkg --print-foreign-architectures | grep -qx "$arch" || $SUDO dpkg --add-architecture "$arch"
  done
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ARM programs started by other programs (the test framework's death tests re-execute
# their own binary) need the kernel to hand ARM executables to the emulator. Without a
# service manager nothing registers it, so do it here.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-arm" ]; then
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  $SUDO sh -c "cat /usr/lib/binfmt.d/qemu-arm.conf > $binfmt/register"
fi
