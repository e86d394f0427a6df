#!/bin/sh
# The whole round trip of an edit to the graphics of a game image:
#
#   docs/round-trip.sh IMAGE OFFSET OUT
#
# takes the packed stream at OFFSET of IMAGE out as a tile sheet, has it edited, puts it back packed
# into a copy of IMAGE written to OUT, and checks the result: the edited tiles come back from OUT at
# OFFSET, and no byte of OUT differs from IMAGE outside the new stream there.
#
#   EDIT=gimp    the program that edits the sheet (it must return once the sheet is saved);
#                without it, the script flips the top left pixel of the first tile itself
#   ROOM=BYTES   the room at OFFSET, where the new stream is longer than the old one
#   ZEDRIN=path  the zedrin program, by default the one on the PATH
set -eu

[ $# -eq 3 ] || { echo "usage: docs/round-trip.sh IMAGE OFFSET OUT" >&2; exit 2; }
image=$1 offset=$2 out=$3
zedrin=${ZEDRIN:-zedrin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. The stream's tiles, as a sheet that a paint program opens.
"$zedrin" decompress "$image" -s "$offset" -o "$work/old.chr" --png "$work/sheet.png"

# 2. The edit.
if [ -n "${EDIT:-}" ]; then
  $EDIT "$work/sheet.png"
else
  "$zedrin" convert "$work/sheet.png" "$work/edit.chr"
  first=$(od -An -tu1 -N1 "$work/edit.chr")
  printf "\\$(printf %03o $(( (first + 128) % 256 )))" >"$work/byte"
  dd if="$work/byte" of="$work/edit.chr" conv=notrunc status=none
  "$zedrin" convert "$work/edit.chr" "$work/sheet.png"
fi

# 3. Into a copy of the image, packed as zedrin compress packs it (in the smallest form where the
#    default one does not fit); nothing is written unless it fits, reaches into no other stream that
#    zedrin scan lists, and decodes to the sheet's tiles.
if [ -n "${ROOM:-}" ]; then
  "$zedrin" insert "$image" -s "$offset" "$work/sheet.png" --room "$ROOM" -o "$out"
else
  "$zedrin" insert "$image" -s "$offset" "$work/sheet.png" -o "$out"
fi

# 4. The check: the edited tiles come back, and no byte changed outside the stream now at OFFSET.
"$zedrin" convert "$work/sheet.png" "$work/edited.chr"
"$zedrin" decompress "$out" -s "$offset" -o "$work/back.chr" -q
cmp "$work/edited.chr" "$work/back.chr"
start=$(printf '%d' "$(echo "$offset" | sed 's/^[$xX]/0x/')")
length=$("$zedrin" info "$out" -s "$offset" --json | sed 's/.*"length":\([0-9]*\).*/\1/')
cmp -l "$image" "$out" | while read -r position _ _; do
  if [ $(( position - 1 )) -lt "$start" ] || [ $(( position - 1 )) -ge $(( start + length )) ]; then
    echo "round-trip: byte $(( position - 1 )) changed outside the stream of $length bytes at $offset" >&2
    exit 1
  fi
done
echo "round-trip: $out holds the edited tiles at $offset; nothing else changed"
