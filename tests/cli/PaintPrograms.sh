#!/bin/bash
# The round trip through paint programs that no one here wrote: sheets taken out by zedrin
# decompress, painted over in GIMP (in batch mode) and in Python's PIL, saved as indexed and as RGB
# PNGs without the sheet's text chunks, and put back by zedrin insert. Each must go back with its
# tile count and its layout, and give exactly the painted tiles.
#
#   PaintPrograms.sh ZEDRIN
#
# Exits 77 (skipped) when gimp-console or PIL is missing; tools/bootstrap installs both.
set -euo pipefail

zedrin=$(realpath "$1")
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if ! command -v gimp-console >/dev/null || ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "paint programs: gimp-console or PIL is missing (tools/bootstrap installs them); skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work/home"  # GIMP writes its settings there

# Counts that fill no whole row, and a sheet of tile pairs; each stream sits in an image of its own.
cases=("13 8x8" "100 8x8" "255 8x8" "33 8x16")
for sheetCase in "${cases[@]}"; do
  read -r count layout <<<"$sheetCase"
  name=s$count-$layout
  "$python" - "$count" "$name.chr" <<'PY'
import random, sys
count, out = int(sys.argv[1]), sys.argv[2]
# Tiles of runs of colour rather than noise, as real graphics are, so that an edit changes little.
rng = random.Random(count)
tiles = bytearray()
for _ in range(count):
    tiles += bytes(rng.choice([0x00, 0xFF, 0x0F, 0xF0, 0x3C]) for _ in range(16))
open(out, "wb").write(tiles)
PY
  "$zedrin" compress "$name.chr" -o "$name.pk" -q
  { head -c 64 /dev/zero | tr '\0' '\377'; cat "$name.pk"; head -c 600 /dev/zero | tr '\0' '\377'; } >"$name.img"
  "$zedrin" decompress "$name.img" -s 64 -o "$name.taken.chr" --png "$name.png" --layout "$layout" -q
  cmp "$name.chr" "$name.taken.chr"
done

# GIMP: a white square over the top left 4 x 4 pixels, saved as it was loaded (indexed) or as RGB,
# the two taken in turn, as each run of GIMP takes long.
{
  cat <<'SCM'
(define (paint in out rgb)
  (let* ((image (car (file-png-load RUN-NONINTERACTIVE in in)))
         (drawable (car (gimp-image-get-active-drawable image))))
    (if rgb (gimp-image-convert-rgb image))
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 4 4)
    (gimp-context-set-foreground '(255 255 255))
    (gimp-drawable-edit-fill drawable FILL-FOREGROUND)
    (file-png-save-defaults RUN-NONINTERACTIVE image drawable out out)
    (gimp-image-delete image)))
SCM
  rgb=0
  for sheetCase in "${cases[@]}"; do
    read -r count layout <<<"$sheetCase"
    name=s$count-$layout
    if [ $rgb -eq 1 ]; then echo "(paint \"$name.png\" \"$name.gimp-rgb.png\" #t)"; else
      echo "(paint \"$name.png\" \"$name.gimp-indexed.png\" #f)"; fi
    rgb=$((1 - rgb))
  done
  echo "(gimp-quit 0)"
} >paint.scm
timeout 300 gimp-console -i -d -f -b - <paint.scm >gimp.log 2>&1 || { cat gimp.log; exit 1; }

# PIL: the same square, saved indexed and as RGB; PIL keeps no text chunk it was not told to.
for sheetCase in "${cases[@]}"; do
  read -r count layout <<<"$sheetCase"
  name=s$count-$layout
  "$python" - "$name" <<'PY'
import sys
from PIL import Image
name = sys.argv[1]
indexed = Image.open(name + ".png")
indexed.load()
rgb = indexed.convert("RGB")
for x in range(4):
    for y in range(4):
        indexed.putpixel((x, y), 3)
        rgb.putpixel((x, y), (255, 255, 255))
indexed.save(name + ".pil-indexed.png")
rgb.save(name + ".pil-rgb.png")
PY
done

failed=0
for sheetCase in "${cases[@]}"; do
  read -r count layout <<<"$sheetCase"
  name=s$count-$layout
  # The tiles as painted: colour 3 in rows 0-3, columns 0-3 of tile 0.
  "$python" - "$name.chr" "$name.painted.chr" <<'PY'
import sys
tiles = bytearray(open(sys.argv[1], "rb").read())
for row in range(4):
    tiles[row] |= 0xF0
    tiles[8 + row] |= 0xF0
open(sys.argv[2], "wb").write(tiles)
PY
  for edited in "$name".gimp-*.png "$name".pil-indexed.png "$name".pil-rgb.png; do
    chunkless=1
    if "$python" -c "import sys; sys.exit(b'tEXtTiles' in open('$edited','rb').read())"; then :; else
      echo "$edited: the program kept the sheet's text chunk, so this case does not try the pixels alone"
      chunkless=0
    fi
    room=$(($(stat -c %s "$name.img") - 64))
    layoutOption=()
    # Without its text chunks a sheet cannot say its layout: insert sees it in the tiles it
    # replaces and asks for it, and the user gives it again.
    if [ "$layout" = 8x16 ]; then
      layoutOption=(--layout 8x16)
      if [ $chunkless = 1 ]; then
        if "$zedrin" insert "$name.img" -s 64 "$edited" --room "$room" -o "$edited.img" -q 2>"$edited.err" ||
          ! grep -q "give --layout 8x16" "$edited.err"; then
          echo "FAIL: $edited went in without its layout, or not with the reason: $(cat "$edited.err")"
          failed=1
        fi
      fi
    fi
    if ! "$zedrin" insert "$name.img" -s 64 "$edited" "${layoutOption[@]}" --room "$room" -o "$edited.img" -q; then
      echo "FAIL: $edited did not go back in"
      failed=1
      continue
    fi
    "$zedrin" decompress "$edited.img" -s 64 -o "$edited.back.chr" -q
    if ! cmp -s "$edited.back.chr" "$name.painted.chr"; then
      echo "FAIL: $edited gives $(($(stat -c %s "$edited.back.chr") / 16)) tiles, not the $count painted ones"
      failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "paint programs: $((${#cases[@]} * 3)) sheets painted in GIMP and PIL went back with their tile count"
exit $failed
