#!/usr/bin/env bash
# Drives the real zedrin-codec under Xvfb as a person would: types an offset, clicks Decompress,
# picks the files, reads the report back from the clipboard while the program still runs, and
# closes the box; then compresses the saved tiles back into a stream with Compress.
# Usage: EndToEnd.sh ZEDRIN_CODEC GRAB_WINDOW OUT_DIR
set -euo pipefail
program=$1
grab=$2
outDir=$3

label=end-to-end
shot="$outDir/end-to-end-failure.png"
# shellcheck source=../support/xvfb-session.sh
. "$(dirname "$0")/../support/xvfb-session.sh"
export QT_QPA_PLATFORM=xcb

# A window by its exact title, given a moment to take the keyboard. The wait is long: saving
# flushes the file to disk, which can take many seconds while other programs write a lot.
waitFor() {
  local id
  id=$(timeout 90 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
  [ -n "$id" ] && sleep 0.5
  echo "$id"
}
typeName() {  # into a file dialog's name field, replacing the name it proposes
  xdotool key ctrl+a
  xdotool type --delay 60 "$1"
  sleep 0.3
  xdotool key Return
}

# A file with the one-tile stream of 16 zero bytes at $1A2B.
{ head -c 6699 /dev/zero; printf '\001\000\017\340'; head -c 100 /dev/zero; } >"$work/image.bin"

# Started in the work folder, so that its dialogs open there and the files are picked by their bare
# names: typing a path makes the dialog's completer pop up at each slash, and a slow run (under the
# sanitizers) can lose keys to it.
(cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
programPid=$!
window=$(waitFor "BELMORIANTS CODEC")
[ -n "$window" ] || fail "the window did not appear"
geometry=$(xdotool getwindowgeometry "$window")
grep -q "Position: 1089,167" <<<"$geometry" || fail "window not at 1089,167: $geometry"
grep -q "Geometry: 260x285" <<<"$geometry" || fail "window not 260x285: $geometry"

left=1089
top=167
xdotool mousemove $((left + 150)) $((top + 42)) click 1
sleep 0.3
xdotool key End BackSpace BackSpace
xdotool type --delay 40 'g$1A2B'  # the g is dropped by the key filter
sleep 0.3
"$grab" $left $top 260 285 "$outDir/window.png" || fail "cannot grab the window"

xdotool mousemove $((left + 30 + 40 + 56)) $((top + 79 + 48 + 12)) click 1
[ -n "$(waitFor Open)" ] || fail "no open dialog"
typeName image.bin
[ -n "$(waitFor 'Save As')" ] || fail "no save dialog"
typeName tiles.chr
box=$(waitFor Information)
[ -n "$box" ] || fail "no report box"

expected=$(printf 'Размер архива - 4 байт\r\nАрхив находятся в интервале - $001A2B - $001A2E')
report=$(xclip -o -selection clipboard -t UTF8_STRING)
[ "$report" = "$expected" ] || fail "clipboard holds '$report'"
cmp -s "$work/tiles.chr" <(head -c 16 /dev/zero) || fail "the saved tiles differ"

xdotool key Return
for _ in $(seq 50); do [ -z "$(xdotool search --onlyvisible --name '^Information$' 2>/dev/null)" ] && break; sleep 0.1; done
[ -z "$(xdotool search --onlyvisible --name '^Information$' 2>/dev/null)" ] || fail "the report box stayed open"
kill -0 "$programPid" || fail "the program ended: $(cat "$work/program.log")"

# Compress: each dialog proposes the name last chosen in it, so the typed name replaces it.
xdotool mousemove $((left + 30 + 40 + 56)) $((top + 79 + 16 + 12)) click 1
[ -n "$(waitFor Open)" ] || fail "no open dialog for Compress"
typeName tiles.chr
[ -n "$(waitFor 'Save As')" ] || fail "no save dialog for Compress"
typeName packed.bin
for _ in $(seq 50); do [ -s "$work/packed.bin" ] && break; sleep 0.1; done
cmp -s "$work/packed.bin" <(printf '\001\000\017\340') || fail "the packed stream differs"
sleep 0.3
for title in Warning Error Information "ZEDRIN RLE CODEC "; do
  [ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] || fail "Compress showed a box: $title"
done
kill -0 "$programPid" || fail "the program ended: $(cat "$work/program.log")"
echo "end-to-end: ok"
