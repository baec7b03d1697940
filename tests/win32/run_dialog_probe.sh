#!/bin/sh
# Starts the real program under Wine in one language and reads its dialog from a second
# process (dialog_probe.exe), which ends it the way a user would. Wine takes its interface
# language from the locale, but only when glibc has that locale: a German run makes it first.
#   run_dialog_probe.sh <wine_run.sh> <dialog_probe.exe> <updater.exe> <english|german> <action> <work dir> [picture.bmp]
set -eu
wine_run=$1 probe=$2 updater=$3 language=$4 action=$5 work=$6
picture=${7:-}
mkdir -p "$work"
set -- "$(winepath -w "$updater")" "$language" "$action"
[ -n "$picture" ] && set -- "$@" "$(winepath -w "$picture")"
if [ "$language" = german ]; then
  mkdir -p "$work/locale"
  [ -d "$work/locale/de_DE.UTF-8" ] || localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8"
  LOCPATH=$work/locale LANG=de_DE.UTF-8 sh "$wine_run" "$probe" "$@" >"$work/probe-$language-$action.log" 2>&1 ||
    { cat "$work/probe-$language-$action.log"; exit 1; }
else
  sh "$wine_run" "$probe" "$@" >"$work/probe-$language-$action.log" 2>&1 ||
    { cat "$work/probe-$language-$action.log"; exit 1; }
fi
cat "$work/probe-$language-$action.log"
echo "checks passed: $(grep -c '^ok' "$work/probe-$language-$action.log")"
