#!/bin/sh
# The program is linked statically: beside the one .exe no compiler runtime (libgcc,
# libstdc++, libwinpthread) may be needed, only DLLs that are part of Windows.
#   check_imports.sh <objdump> <program.exe> <allowed dll>...
set -eu
objdump=$1 program=$2
shift 2
allowed=" $(echo "$*" | tr 'A-Z' 'a-z') "
imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table found in $program"; exit 1; }
status=0
for dll in $imports; do
  case "$allowed" in
    *" $dll "*) echo "ok $dll" ;;
    *) echo "$program needs $dll, which is not part of Windows"; status=1 ;;
  esac
done
exit "$status"
