#!/bin/sh
# The whole round trip of an edit to the graphics of a game image:
#
#   docs/round-trip.sh IMAGE OFFSET OUT
#
# takes the packed stream at OFFSET of IMAGE out as a tile sheet, has it edited, packs the sheet
# again, puts the new stream into a copy of IMAGE written to OUT, and checks the result: the edited
# tiles come back from OUT at OFFSET, and no byte of OUT differs from IMAGE outside the room.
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

# 3. The sheet packed again, checked as it is written.
"$zedrin" compress "$work/sheet.png" --verify -o "$work/new.pk"

# 4. Into a copy of the image; nothing is written unless it fits and decodes to the sheet's tiles.
if [ -n "${ROOM:-}" ]; then
  "$zedrin" insert "$image" -s "$offset" "$work/new.pk" --room "$ROOM" -o "$out"
else
  "$zedrin" insert "$image" -s "$offset" "$work/new.pk" -o "$out"
fi

# 5. The check: the edited tiles come back, and only bytes within the room changed.
"$zedrin" convert "$work/sheet.png" "$work/edited.chr"
"$zedrin" decompress "$out" -s "$offset" -o "$work/back.chr" -q
cmp "$work/edited.chr" "$work/back.chr"
start=$(printf '%d' "$(echo "$offset" | sed 's/^[$xX]/0x/')")
room=${ROOM:-$(stat -c %s "$work/new.pk")}
cmp -l "$image" "$out" | while read -r position _ _; do
  if [ $(( position - 1 )) -lt "$start" ] || [ $(( position - 1 )) -ge $(( start + room )) ]; then
    echo "round-trip: byte $(( position - 1 )) changed outside the room" >&2
    exit 1
  fi
done
echo "round-trip: $out holds the edited tiles at $offset; nothing else changed"
