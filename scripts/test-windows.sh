#!/usr/bin/env bash
# The Windows build: cross-compiles Miralo60Updater.exe and the tests with mingw-w64, then
# runs under Wine, on a private X display and a throwaway Wine prefix, the same unit tests as
# on Linux, the Windows-only tests, and the real program in English and in German, read
# from outside through its own window.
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

echo "-- the program imports only system DLLs"
# Statically linked: no compiler runtime (libgcc, libstdc++, libwinpthread) may be needed
# beside the one .exe.
system_dlls=" advapi32.dll comctl32.dll gdi32.dll hid.dll kernel32.dll msimg32.dll msvcrt.dll setupapi.dll user32.dll"
system_dlls+=" winmm.dll "
imports=$(x86_64-w64-mingw32-objdump -p "$build/ui/win32/Miralo60Updater.exe" | sed -n 's/^\s*DLL Name: //p' |
  tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table found"; exit 1; }
for dll in $imports; do
  case "$system_dlls" in
    *" $dll "*) ;;
    *) echo "Miralo60Updater.exe needs $dll, which is not part of Windows"; exit 1 ;;
  esac
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset LANGUAGE LC_MESSAGES LC_ALL
export LANG=C.UTF-8

echo "-- X display and Wine prefix"
# Xvfb picks a free display and tells its number through a pipe once it is ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display_number <"$work/display" || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display_number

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

echo "-- unit tests under Wine"
# A test program that Wine fails to start now and then gets a second run; the tests
# themselves are the Linux ones, which run without retries.
ctest --preset windows -j "$jobs" --timeout 120 --repeat until-pass:2
kill "$desktop_holder" 2>/dev/null || true
wait "$desktop_holder" 2>/dev/null || true

echo "-- the program's own time over a whole update with the real pauses (measured, not judged)"
timeout 120 wine "$build/tests/win32/update_timing_win32.exe" >"$work/timing.log" 2>&1 || {
  cat "$work/timing.log"; echo "the measured update did not succeed"; exit 1; }
sed 's/^/   /' "$work/timing.log"

echo "-- the program, read through its window"
# Wine takes its interface language from the locale, but only when glibc has that locale.
mkdir -p "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8"
probe=$build/tests/win32/dialog_probe.exe
updater=$build/ui/win32/Miralo60Updater.exe
failed=0
run_probe() {  # language action [picture]
  local language=$1 action=$2 picture=${3:-}
  local args=("$(timeout 30 winepath -w "$updater")" "$language" "$action")
  [ -n "$picture" ] && args+=("$(timeout 30 winepath -w "$picture")")
  echo "   $language, ended by $action"
  if [ "$language" = german ]; then
    LOCPATH=$work/locale LANG=de_DE.UTF-8 timeout 120 wine "$probe" "${args[@]}" >"$work/probe.log" 2>&1 || {
      cat "$work/probe.log"; failed=1; return; }
  else
    timeout 120 wine "$probe" "${args[@]}" >"$work/probe.log" 2>&1 || { cat "$work/probe.log"; failed=1; return; }
  fi
  grep -c '^ok' "$work/probe.log" | sed 's/^/     checks passed: /'
}
run_probe english escape "$build/windows-en.bmp"
run_probe english close
run_probe german syscommand "$build/windows-de.bmp"
run_probe german escape
[ "$failed" = 0 ] || { echo "the program under Wine: FAILED"; exit 1; }

if [ "$screenshots" = 1 ]; then
  convert "$build/windows-en.bmp" "$root/docs/windows-en.png"
  convert "$build/windows-de.bmp" "$root/docs/windows-de.png"
  echo "-- docs/windows-en.png and docs/windows-de.png refreshed"
fi
echo "-- Windows build under Wine: all passed"
