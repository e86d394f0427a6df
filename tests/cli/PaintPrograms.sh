#!/bin/bash
# The round trip through paint programs that no one here wrote: sheets taken out by zedrin
# decompress, painted over in GIMP (in batch mode), in Python's PIL and in ImageMagick, saved as
# indexed and as RGB PNGs (GIMP and PIL without the sheet's text chunks, ImageMagick with them),
# and put back by zedrin insert. Each must go back with its tile count and its layout, and give
# exactly the painted tiles. Besides, each program reorders the palette of an indexed sheet (GIMP's
# Rearrange Colormap, PIL's remap_palette, ImageMagick of itself as it draws) and saves a sheet in
# grey: zedrin convert reads a reordered sheet as the tiles painted, and a grey one as the tiles it
# was written from or not at all.
#
#   PaintPrograms.sh ZEDRIN
#
# Exits 77 (skipped) when gimp-console, PIL or ImageMagick is missing; tools/bootstrap installs them.
set -euo pipefail

zedrin=$(realpath "$1")
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# ImageMagick by the names its packages give it, as another program may be called convert.
magick=$(command -v magick || command -v convert-im6.q16 || command -v convert-im6 || true)
if ! command -v gimp-console >/dev/null || ! "$python" -c 'import PIL' 2>/dev/null || [ -z "$magick" ]; then
  echo "paint programs: gimp-console, PIL or ImageMagick is missing (tools/bootstrap installs them); skipped"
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
; Colors > Map > Rearrange Colormap, the colours in reverse order, then the same white square.
(define (reorder in out)
  (let* ((image (car (file-png-load RUN-NONINTERACTIVE in in)))
         (drawable (car (gimp-image-get-active-drawable image)))
         (n (/ (car (gimp-image-get-colormap image)) 3))
         (order (make-vector n 0)))
    (do ((i 0 (+ i 1))) ((= i n)) (vector-set! order i (- n 1 i)))
    (plug-in-colormap-remap RUN-NONINTERACTIVE image drawable n order)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 4 4)
    (gimp-context-set-foreground '(255 255 255))
    (gimp-drawable-edit-fill drawable FILL-FOREGROUND)
    (file-png-save-defaults RUN-NONINTERACTIVE image drawable out out)
    (gimp-image-delete image)))
; Colors > Desaturate, then Image > Mode > Grayscale.
(define (grey in out how)
  (let* ((image (car (file-png-load RUN-NONINTERACTIVE in in)))
         (drawable (car (gimp-image-get-active-drawable image))))
    (gimp-image-convert-rgb image)
    (gimp-drawable-desaturate drawable how)
    (gimp-image-convert-grayscale image)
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
  # GIMP is slow to run each step, so a few of them: a reorder in each layout, and the two grey
  # conversions that turn magenta into a tile colour.
  echo '(reorder "s13-8x8.png" "s13-8x8.reordered-gimp.png")'
  echo '(reorder "s33-8x16.png" "s33-8x16.reordered-gimp.png")'
  echo '(grey "s13-8x8.png" "s13-8x8.grey-gimp-average.png" DESATURATE-AVERAGE)'
  echo '(grey "s100-8x8.png" "s100-8x8.grey-gimp-value.png" DESATURATE-VALUE)'
  echo "(gimp-quit 0)"
} >paint.scm
timeout 800 gimp-console -i -d -f -b - <paint.scm >gimp.log 2>&1 || { cat gimp.log; exit 1; }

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
# The palette in reverse order, the same square in white wherever white went.
sheet = Image.open(name + ".png")
sheet.load()
order = list(reversed(range(len(sheet.getpalette()) // 3)))
reordered = sheet.remap_palette(order)
for x in range(4):
    for y in range(4):
        reordered.putpixel((x, y), order.index(3))
reordered.save(name + ".reordered-pil.png")
sheet.convert("L").save(name + ".grey-pil.png")
PY
  # ImageMagick keeps the text chunks, and writes the palette in an order of its own.
  "$magick" "$name.png" -fill '#FFFFFF' -draw 'rectangle 0,0 3,3' "$name.im-indexed.png"
  "$magick" "$name.png" -fill '#FFFFFF' -draw 'rectangle 0,0 3,3' -type TrueColor "$name.im-rgb.png"
  cp "$name.im-indexed.png" "$name.reordered-im.png"
  "$magick" "$name.png" -colorspace Gray "$name.grey-im.png"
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
  # Read by colour wherever a program put them: the palette's order must not matter.
  for reordered in "$name".reordered-*.png; do
    if "$python" - "$name.png" "$reordered" <<'PY'; then
import sys
from PIL import Image
written, edited = (Image.open(f).getpalette() for f in sys.argv[1:])
sys.exit(edited[:len(written)] != written)
PY
      echo "$reordered: the program left the palette in its order, so this case does not try another"
    fi
    if ! "$zedrin" convert "$reordered" "$reordered.chr" --layout "$layout" 2>"$reordered.err" ||
      ! cmp -s "$reordered.chr" "$name.painted.chr"; then
      echo "FAIL: $reordered does not give the $count painted tiles: $(cat "$reordered.err")"
      failed=1
    fi
  done
  # A grey save: the tiles as written, or a refusal, never tiles added.
  for grey in "$name".grey-*.png; do
    if "$zedrin" convert "$grey" "$grey.chr" --layout "$layout" 2>"$grey.err"; then
      if ! cmp -s "$grey.chr" "$name.chr"; then
        echo "FAIL: $grey gives $(($(stat -c %s "$grey.chr") / 16)) tiles, not the $count written"
        failed=1
      fi
      echo "$grey: read as the $count tiles written"
    elif [ ! -s "$grey.err" ]; then
      echo "FAIL: $grey was refused without a reason"
      failed=1
    else
      echo "$grey: refused: $(cut -c 1-160 "$grey.err")"
    fi
  done
  for edited in "$name".gimp-*.png "$name".pil-indexed.png "$name".pil-rgb.png "$name".im-*.png; do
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
[ $failed -eq 0 ] && echo "paint programs: $((${#cases[@]} * 5)) sheets painted in GIMP, PIL and ImageMagick went back with their tile count; $((${#cases[@]} * 2 + 2)) with their palettes reordered gave the tiles painted"
exit $failed
