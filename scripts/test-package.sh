#!/usr/bin/env bash
# The Debian package: builds it with CPack from the install rules, checks it with lintian (no
# error, no warning), validates the desktop entry and the AppStream metadata, then installs it
# into this machine with apt, checks what it put where, purges it (nothing may remain) and
# installs and purges it a second time. The install part needs root, as CI has it.
set -euo pipefail
cd "$(dirname "$0")/.."
# apt asks logind to hold off shutdown while dpkg runs and tells PackageKit of the change, both
# on the system bus: a test run asks nothing of the machine's, so apt here meets no bus.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$PWD/build/package/no-system-bus"

echo "-- package build"
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build/package/miralo60-updater_*.deb
(cd build/package && cpack -G DEB >/dev/null)
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$PWD/build/package/miralo60-updater_${version}_amd64.deb
[ -f "$deb" ] || { echo "no package at $deb"; ls build/package; exit 1; }
echo "   $(basename "$deb")"

echo "-- lintian"
# Informational tags are shown but do not fail; errors and warnings do.
lintian_ok=1
lintian --display-info --fail-on error,warning "$deb" >build/package/lintian.log 2>&1 || lintian_ok=0
grep -v 'running with root privileges' build/package/lintian.log | sed 's/^/   /' || true
[ "$lintian_ok" = 1 ] || { echo "lintian found errors or warnings"; exit 1; }

echo "-- desktop entry and AppStream metadata"
desktop-file-validate packaging/linux/de.zelmarin.miralo60updater.desktop
appstreamcli validate --no-net build/package/packaging/linux/de.zelmarin.miralo60updater.metainfo.xml

if [ "$(id -u)" -ne 0 ]; then
  echo "-- install and purge: skipped (needs root)"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
check_installed() {
  command -v miralo60-probe >/dev/null || { echo "miralo60-probe is not on PATH"; exit 1; }
  [ "$(miralo60-probe --version)" = "miralo60-probe $version" ] || { echo "wrong version output"; exit 1; }
  man -w miralo60-probe >/dev/null || { echo "man finds no page for miralo60-probe"; exit 1; }
  man -w miralo60-updater >/dev/null || { echo "man finds no page for miralo60-updater"; exit 1; }
  man -w miralo60-flash >/dev/null || { echo "man finds no page for miralo60-flash"; exit 1; }
  [ "$(miralo60-flash --version | head -n 1)" = "miralo60-flash $version" ] || { echo "wrong miralo60-flash version output"; exit 1; }
  [ -f /usr/lib/udev/rules.d/70-miralo60-updater.rules ] || { echo "the udev rule is not in /usr/lib/udev/rules.d"; exit 1; }
  grep -q 'GROUP="plugdev", MODE="0660"' /usr/lib/udev/rules.d/70-miralo60-updater.rules ||
    { echo "the udev rule does not open the unit to the plugdev group"; exit 1; }
  [ -x /usr/bin/miralo60-updater ] || { echo "miralo60-updater is not in /usr/bin"; exit 1; }
}

for round in 1 2; do
  echo "-- install ($round)"
  apt-get install -y -qq "$deb" >/dev/null
  check_installed
  dpkg -L miralo60-updater >"build/package/installed-files"
  if [ "$round" = 1 ]; then sed 's/^/   /' build/package/installed-files; fi
  echo "-- purge ($round)"
  apt-get purge -y -qq miralo60-updater >/dev/null
  if dpkg -s miralo60-updater >/dev/null 2>&1; then echo "the package is still known to dpkg"; exit 1; fi
  left=0
  while read -r path; do
    # Folders shared with other packages stay; every file of ours must be gone.
    if [ -e "$path" ] && [ ! -d "$path" ]; then echo "left behind: $path"; left=1; fi
  done <"build/package/installed-files"
  [ "$left" = 0 ] || exit 1
done
echo "-- package: all passed"
