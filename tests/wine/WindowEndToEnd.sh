#!/usr/bin/env bash
# Drives the real zedrin-codec.exe under wine on Xvfb as a person would: types an offset, clicks
# Decompress, answers wine's own Open and Save As dialogs, reads the report back from the X
# clipboard while the program still runs and closes the box; tries an offset that is refused;
# compresses the saved tiles back with Compress; and decompresses again, now from the row that
# Compress left. The files lie in a folder named in Cyrillic, CJK and accented letters.
# Usage: WindowEndToEnd.sh WINE WINESERVER ZEDRIN_CODEC_EXE GRAB_WINDOW OUT_DIR
set -euo pipefail
wine=$1
wineserver=$2
program=$3
grab=$4
outDir=$5

label="end-to-end under wine"
shot="$outDir/wine-end-to-end-failure.png"
beforeDisplayEnds() { WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true; }
# shellcheck source=../support/xvfb-session.sh
. "$(dirname "$0")/../support/xvfb-session.sh"
# A prefix of its own, made under the display, so that wine's clipboard speaks to X.
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot.exe --init >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(cat "$work/wineboot.log")"
"$wineserver" -w

# xdotool gives up a whole search when a window closes while it reads it (BadWindow), so each
# search is repeated rather than trusted once.
find() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true; }
waitFor() {  # a window by its exact title, given a moment to take the keyboard
  local id=""
  for _ in $(seq 900); do
    id=$(find "$1")
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] && sleep 0.7
  echo "$id"
}
gone() {  # waits until no window has the title, twice in a row
  local empty=0
  for _ in $(seq 200); do
    if [ -z "$(find "$1")" ]; then empty=$((empty + 1)); else empty=0; fi
    [ $empty -ge 2 ] && return 0
    sleep 0.1
  done
  return 1
}
# Answers a file dialog: the name typed over the one it proposes. A dialog that wine is still
# drawing can miss the keys, so they are typed again while the dialog stays open.
answer() {
  local title=$1 name=$2
  [ -n "$(waitFor "$title")" ] || fail "no $title dialog for $name"
  for _ in 1 2 3; do
    sleep 1
    xdotool key ctrl+a
    xdotool type --delay 60 "$name"
    sleep 0.3
    xdotool key Return
    gone "$title" && return 0
  done
  fail "the $title dialog did not take $name"
}

# The folder of the files and of the program in three scripts; the files are typed by ASCII names,
# as xdotool can lose a key that it maps to a letter of another script while wine reads it.
folder="$work/Игры 日本 é"
mkdir -p "$folder"
cp "$program" "$folder/zedrin-codec.exe"
# A file with the one-tile stream of 16 zero bytes at $1A2B.
{ head -c 6699 /dev/zero; printf '\001\000\017\340'; head -c 100 /dev/zero; } >"$folder/image.bin"
printf '\x55\xaa\x55\xaa\x55\xaa\x55\xaa\0\0\0\0\0\0\0\0' >"$folder/checker.chr"
printf '\001\377\200' >"$folder/repeat.bin"  # one tile, each of its rows the previous one

# Started in the folder, so that the dialogs open there and the files are picked by bare names.
(cd "$folder" && exec "$wine" zedrin-codec.exe) >"$work/program.log" 2>&1 &
programPid=$!
window=$(waitFor "BELMORIANTS CODEC")
[ -n "$window" ] || fail "the window did not appear"
# Without a window manager wine draws no frame: the X window is the client area, which lies inside
# the outer 260 x 285 at 1089,167 by the frame of wine's theme.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X" -gt 1089 ] && [ "$X" -lt 1100 ] && [ "$Y" -gt 167 ] && [ "$Y" -lt 200 ] || fail "client area at $X,$Y"
[ $((X - 1089)) -eq $((1089 + 260 - X - WIDTH)) ] || fail "client area $WIDTH wide at $X: not 260 with its frame"
[ $((Y + HEIGHT)) -eq $((167 + 285 - (X - 1089))) ] || fail "client area $HEIGHT high at $Y: not 285 with its frame"
left=$X
top=$Y
compress() { xdotool mousemove $((left + 30 + 40 + 56)) $((top + 79 + 16 + 12)) click 1; }
decompress() { xdotool mousemove $((left + 30 + 40 + 56)) $((top + 79 + 48 + 12)) click 1; }
# The offset field: everything in it selected and typed over; the key filter drops the g.
typeOffset() {
  xdotool mousemove $((left + 72 + 60)) $((top + 32 + 10)) click 1
  sleep 0.3
  xdotool key End shift+Home BackSpace
  xdotool type --delay 40 "$1"
  sleep 0.3
}
# Wine's clipboard is handed to X with the line break that X texts use.
report() { printf 'Размер архива - %s байт\nАрхив находятся в интервале - $%s - $%s' "$@"; }
clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
closeBox() {
  xdotool key Return
  gone "$1" || fail "the $1 box stayed open"
  kill -0 "$programPid" || fail "the program ended: $(cat "$work/program.log")"
}

# Decompress at $1A2B.
typeOffset 'g$1A2B'
"$grab" "$left" "$top" "$WIDTH" "$HEIGHT" "$outDir/wine-window.png" || fail "cannot grab the window"
decompress
answer Open image.bin
answer 'Save As' tiles.chr
[ -n "$(waitFor Information)" ] || fail "no report box"
[ "$(clipboard)" = "$(report 4 001A2B 001A2E)" ] || fail "clipboard holds '$(clipboard)'"
cmp -s "$folder/tiles.chr" <(head -c 16 /dev/zero) || fail "the saved tiles differ"
closeBox Information

# An offset that the key filter lets through but the conversion refuses: nothing is saved.
typeOffset '$123456789'
decompress
answer Open image.bin
[ -n "$(waitFor Error)" ] || fail "no error box for the offset \$123456789"
gone 'Save As' || fail "a save dialog after a refused offset"
closeBox Error

# Compress of the saved tiles: each dialog proposes the name last chosen in it, typed over here.
compress
answer Open tiles.chr
answer 'Save As' 'packed.bin'
for _ in $(seq 100); do [ -s "$folder/packed.bin" ] && break; sleep 0.1; done
cmp -s "$folder/packed.bin" <(printf '\001\000\017\340') || fail "the packed stream differs"
sleep 0.5
for title in Warning Error Information "ZEDRIN RLE CODEC "; do
  gone "$title" || fail "Compress showed a box: $title"
done

# The row is carried from command to command. A Compress of a checkerboard tile leaves its last
# row, and a stream of one tile that repeats the previous row then decodes to that row eight times;
# from a fresh row it would give sixteen bytes of $FF.
compress
answer Open 'checker.chr'
answer 'Save As' 'checker.bin'
for _ in $(seq 100); do [ -s "$folder/checker.bin" ] && break; sleep 0.1; done
[ -s "$folder/checker.bin" ] || fail "the second Compress saved nothing"
sleep 0.5
typeOffset '$0'
decompress
answer Open 'repeat.bin'
answer 'Save As' 'again.chr'
[ -n "$(waitFor Information)" ] || fail "no report box for the Decompress after Compress"
[ "$(clipboard)" = "$(report 4 000000 000003)" ] || fail "clipboard holds '$(clipboard)'"
cmp -s "$folder/again.chr" <(printf '\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\0\0\0\0\0\0\0\0') ||
  fail "the Decompress after Compress did not start from its row: $(od -An -tx1 "$folder/again.chr")"
closeBox Information

kill -0 "$programPid" || fail "the program ended: $(cat "$work/program.log")"
echo "wine-window: 1 passed, 0 failed"
