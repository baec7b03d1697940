#!/usr/bin/env bash
# The Windows build: cross-compiles Miralo60Updater.exe and the tests with mingw-w64, prepares
# a private X display and a throwaway Wine prefix, and runs ctest there: the same unit tests
# as on Linux, the Windows-only tests, the program's imports, the real program in English
# and in German read from outside through its own window and started a second time, and its
# build with a simulated unit driven from a second process (a second start, another process's
# claim of the unit, the session's end asked during an update).
#
#   bash scripts/test-windows.sh                 build and test
#   bash scripts/test-windows.sh --screenshots   also refresh docs/windows-en.png and -de.png
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

screenshots=0
[ "${1:-}" = "--screenshots" ] && screenshots=1

jobs=${MIRALO_JOBS:-$(nproc)}
build=$root/build/windows

echo "-- cross build"
cmake --preset windows
cmake --build --preset windows -j "$jobs"

# shellcheck source=tests/session/x_server.sh
source tests/session/x_server.sh
work=$(mktemp -d)
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi
  x_server_stop "$work"
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset LANGUAGE LC_MESSAGES LC_ALL
export LANG=C.UTF-8
# Wine's mount manager asks the system bus for disks: never the machine's.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"

echo "-- X display and Wine prefix"
x_server_start "$work" -screen 0 1024x768x24

mkdir -p "$WINEPREFIX"
timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }
# Wine's virtual desktop: without a window manager every window would otherwise cost about
# a second, and programs started in it keep their exit codes.
cat >"$work/desktop.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
timeout 60 wine regedit /S "$work/desktop.reg"
# One wineserver for the whole run: wait for the one of the set-up to go, then keep one.
timeout 60 wineserver -w || true
timeout 30 wineserver -p >/dev/null 2>&1 </dev/null

# Wine starts the desktop's process (explorer) for the first program that needs the desktop
# and ends it once none has used it for a while. Started for a test, it would inherit that
# test's output, and ctest would wait for it long after the test had ended. A program that
# holds the desktop through the tests starts it here, with output that nobody waits for.
wine notepad.exe >"$work/desktop.log" 2>&1 </dev/null &
desktop_holder=$!

# The first program after the server starts brings up Wine's services and desktop, which
# takes seconds; start one program first so that ctest's test discovery finds them running.
timeout 120 wine "$build/tests/win32/win32_tests.exe" --gtest_list_tests >/dev/null

echo "-- tests under Wine: the unit tests, the Windows tests and the real program"
# Every program runs through tests/win32/wine_run.sh, which gives one that Wine failed to
# start at all a second start and says so; a test that fails is not run again.
status=0
ctest --preset windows -j "$jobs" --timeout 120 -LE measure || status=1

echo "-- the main dialog's texts in German and English at 96 and 120 dpi"
# The system's dpi is read by each program as it starts; German needs the glibc locale.
mkdir -p "$work/locale"
[ -d "$work/locale/de_DE.UTF-8" ] || localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8"
for dpi in 120 96; do
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$dpi" >"$work/dpi.reg"
  timeout 60 wine regedit /S "$work/dpi.reg"
  for language in en de; do
    if [ "$language" = de ]; then locale=de_DE.UTF-8; else locale=C.UTF-8; fi
    LOCPATH=$work/locale LANG=$locale MIRALO_EXPECTED_DPI=$dpi MIRALO_EXPECTED_LANGUAGE=$language \
      ctest --preset windows --timeout 120 -R '^DialogTextFitWin32Test' --output-on-failure -V |
      sed -n "s/^[0-9]*: \(dialog at .*\)/   $language: \1/p; /FAILED\|Failure\|cuts/p" || status=1
  done
done
kill "$desktop_holder" 2>/dev/null || true
wait "$desktop_holder" 2>/dev/null || true
[ "$status" = 0 ] || { echo "tests under Wine: FAILED"; exit 1; }

echo "-- the program's own time over a whole update with the real pauses (measured, not judged)"
ctest --preset windows --timeout 120 -L measure --output-on-failure -V | sed -n 's/^[0-9]*: /   /p'

if [ "$screenshots" = 1 ]; then
  convert "$build/windows-en.bmp" "$root/docs/windows-en.png"
  convert "$build/windows-de.bmp" "$root/docs/windows-de.png"
  echo "-- docs/windows-en.png and docs/windows-de.png refreshed"
fi
echo "-- Windows build under Wine: all passed"
