#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the updater needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  # Linux transport and hot-plug; sd-bus for the terminal's logind inhibitor
  libudev-dev libsystemd-dev
  # logind and the session bus served by a mock in the tests of the inhibitor and of one window
  # per session
  python3-dbusmock dbus-daemon
  # hidraw node served through FUSE in the backend test
  libfuse3-dev fuse3
  # the Qt window
  qt6-base-dev libgl-dev fonts-dejavu-core
  # the fonts desktops bring as their sans-serif, each of which the dialog must fit its texts in
  fonts-noto-core fonts-cantarell
  # screenshots under a virtual X server
  xvfb xauth x11-apps imagemagick
  # the desktop tests and screenshots under real window managers: openbox, mutter (with its
  # session bus), window lookup and hints from outside (xdotool, xprop, xwininfo), the ping
  # probe's Xlib
  openbox mutter zenity dbus-daemon xdotool x11-utils libx11-dev
  # the program read through the accessibility bus as a screen reader reads it
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  # the Debian package and its checks
  lintian appstream desktop-file-utils man-db
  # the Windows build and its tests under Wine
  g++-mingw-w64-x86-64-posix wine wine64 fonts-wine locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
