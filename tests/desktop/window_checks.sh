# What a user's desktop sees of the program's windows, read from outside through the X server:
# window ids by title, the hints the window manager reads and publishes, the outer rectangle,
# and how far the progress bar is filled on screen. Sourced by run_desktop_tests.sh; every
# check prints "FAIL: ..." and returns non-zero when it fails.

client_windows() {
  # The windows the window manager manages, as it lists them on the root window: one read of
  # one property, whatever other windows come and go meanwhile.
  xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*window id # //p' | tr ',' '\n' | sed 's/^ *//; /^$/d'
}

window_title() {
  # The window's title as the window manager shows it: _NET_WM_NAME, else WM_NAME. Nothing for
  # a window that has gone.
  xprop -id "$1" _NET_WM_NAME WM_NAME 2>/dev/null | sed -n 's/^[A-Z_]*NAME([A-Z_]*) = "\(.*\)"$/\1/p' | head -n1
}

windows_titled_ids() {
  # The managed windows whose whole title is this one. A window that goes while they are read
  # is left out; a search that reads every window of the server (xdotool's) ends altogether
  # at the first such window.
  local title=$1 id
  for id in $(client_windows); do
    [ "$(window_title "$id")" = "$title" ] && echo "$id"
  done
  return 0
}

window_by_title() { windows_titled_ids "$1" | head -n1; }

window_shown() { [ -n "$(window_by_title "$1")" ]; }

# Mapped, with every ancestor mapped: on screen unless covered.
window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

window_atoms() {
  # window_atoms ID PROPERTY: the atoms of an ATOM-list property, one a line.
  xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p' | tr ',' '\n' | sed 's/^ *//; /^$/d'
}

window_numbers() {
  # window_numbers ID PROPERTY: the numbers of a CARDINAL/hint property, one a line.
  xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p' | tr ',' '\n' | sed 's/^ *//; /^$/d'
}

check_atoms_absent() {
  # check_atoms_absent NAME ID PROPERTY ATOM...: none of the atoms is in the property.
  local name=$1 id=$2 property=$3 atom failed=0
  shift 3
  local present
  present=$(window_atoms "$id" "$property")
  if [ -z "$present" ]; then
    echo "FAIL: $name has no $property"
    return 1
  fi
  for atom in "$@"; do
    if grep -qx "$atom" <<<"$present"; then
      echo "FAIL: $name $property offers $atom"
      failed=1
    fi
  done
  return "$failed"
}

check_atoms_present() {
  local name=$1 id=$2 property=$3 atom failed=0
  shift 3
  local present
  present=$(window_atoms "$id" "$property")
  for atom in "$@"; do
    if ! grep -qx "$atom" <<<"$present"; then
      echo "FAIL: $name $property lacks $atom"
      failed=1
    fi
  done
  return "$failed"
}

check_transient_for() {
  # check_transient_for NAME ID OWNER: WM_TRANSIENT_FOR names the owner window.
  local name=$1 id=$2 owner=$3 value
  value=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
  if [ -z "$value" ] || [ $((value)) -ne $((owner)) ]; then
    echo "FAIL: $name is transient for '${value:-nothing}', not for $(printf '0x%x' "$owner")"
    return 1
  fi
}

# Motif window-manager hints: flags bit 1 says the functions field is set; function bits.
readonly motif_functions_set=0x1
readonly motif_function_minimise=0x8
readonly motif_function_maximise=0x10
readonly motif_function_close=0x20

check_motif_functions_lack() {
  # check_motif_functions_lack NAME ID MASK: the hints set the functions and leave out every
  # function of the mask.
  local name=$1 id=$2 mask=$3 numbers flags functions
  numbers=$(window_numbers "$id" _MOTIF_WM_HINTS)
  flags=$(sed -n 1p <<<"$numbers")
  functions=$(sed -n 2p <<<"$numbers")
  if [ -z "$flags" ] || [ $((flags & motif_functions_set)) -eq 0 ]; then
    echo "FAIL: $name sets no Motif functions (_MOTIF_WM_HINTS: $(tr '\n' ' ' <<<"$numbers"))"
    return 1
  fi
  if [ $((functions & mask)) -ne 0 ]; then
    echo "FAIL: $name Motif functions $functions include $(printf '0x%x' $((functions & mask)))"
    return 1
  fi
}

check_fixed_size() {
  # The size hints say minimum = maximum.
  local name=$1 id=$2 hints minimum maximum
  hints=$(xprop -id "$id" WM_NORMAL_HINTS 2>/dev/null)
  minimum=$(sed -n 's/.*minimum size: //p' <<<"$hints")
  maximum=$(sed -n 's/.*maximum size: //p' <<<"$hints")
  if [ -z "$minimum" ] || [ "$minimum" != "$maximum" ]; then
    echo "FAIL: $name is not of fixed size (minimum '${minimum}', maximum '${maximum}')"
    return 1
  fi
}

outer_rect() {
  # outer_rect ID: "X Y WIDTH HEIGHT" of the window with the frame the window manager gives it
  # (_NET_FRAME_EXTENTS: left, right, top, bottom).
  local id=$1 info x y width height extents left right top bottom
  info=$(xwininfo -id "$id" 2>/dev/null)
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/^ *Width: *//p' <<<"$info")
  height=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(window_numbers "$id" _NET_FRAME_EXTENTS | tr '\n' ' ')
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

client_rect() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null)
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
    "$(sed -n 's/^ *Width: *//p' <<<"$info") $(sed -n 's/^ *Height: *//p' <<<"$info")"
}

check_centred_outer() {
  # check_centred_outer NAME ID OWNER WIDTH HEIGHT: the outer rectangle has that size and is
  # centred on the owner's outer rectangle (halves rounded down, as the program places it).
  local name=$1 id=$2 owner=$3 width=$4 height=$5 ox oy ow oh expected actual
  read -r ox oy ow oh <<<"$(outer_rect "$owner")"
  expected="$((ox + ow / 2 - width / 2)) $((oy + oh / 2 - height / 2)) $width $height"
  actual=$(outer_rect "$id")
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: $name outer rectangle is ($actual), expected ($expected) on its owner ($ox $oy $ow $oh)"
    return 1
  fi
}

bar_fill() {
  # bar_fill PNG ID: the share of the progress window's middle row, on that screenshot, that
  # shows the bar's fill colour (blue: blue well above red).
  local png=$1 id=$2 x y width height
  read -r x y width height <<<"$(client_rect "$id")"
  [ -n "$height" ] || return 1
  convert "$png" -crop "${width}x1+${x}+$((y + height / 2))" +repage -depth 8 txt:- 2>/dev/null |
    awk -v width="$width" '
      /^[0-9]/ {
        sub(/^[^(]*\(/, "")
        split($0, c, /[,)]/)
        if (c[3] + 0 > c[1] + 60) filled++
      }
      END { printf "%.3f\n", filled / width }'
}
