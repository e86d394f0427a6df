#!/usr/bin/env bash
# The Windows icon as icoutils read it: one square image of each size Windows asks for, 32 bits with
# alpha, transparent above the picture and opaque inside it; the largest one a PNG.
#   IconEntries.sh FILE.ico | PROGRAM.exe   (of a program, its MAINICON resource)
set -euo pipefail
given=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

icon=$given
if [[ $given == *.exe ]]; then
  icon=$work/main.ico
  wrestool -x --type=14 --name=MAINICON "$given" >"$icon" || fail "no MAINICON icon group in $given"
  [ -s "$icon" ] || fail "no MAINICON icon group in $given"
fi

expected=""
index=1
for size in 16 20 24 32 40 48 64 256; do
  expected+="--icon --index=$index --width=$size --height=$size --bit-depth=32 --palette-size=0"$'\n'
  index=$((index + 1))
done
listed=$(icotool -l "$icon")
[ "$listed"$'\n' = "$expected" ] || fail "the entries of $given are
$listed
not
$expected"

# Where each entry starts: a bitmap's header (40 bytes) below 256, a PNG's signature at 256.
/usr/bin/python3 - "$icon" <<'PYTHON' || fail "the entries' formats"
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<H", data, 4)[0]
for i in range(count):
    width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    start = data[offset : offset + 8]
    if width == 0:
        assert start == b"\x89PNG\r\n\x1a\n", f"entry {i + 1} is not a PNG"
    else:
        assert struct.unpack_from("<I", start)[0] == 40, f"entry {i + 1} is not a bitmap"
PYTHON

icotool -x -o "$work" "$icon"
/usr/bin/python3 - "$work" <<'PYTHON' || fail "the entries' transparency"
import pathlib, sys
from PIL import Image
for path in sorted(pathlib.Path(sys.argv[1]).glob("*.png")):
    image = Image.open(path).convert("RGBA")
    size = image.width
    assert image.getpixel((0, 0))[3] == 0, f"{path.name}: the corner is not transparent"
    assert image.getpixel((size // 2, size // 2))[3] == 255, f"{path.name}: the picture is not opaque"
PYTHON
echo "$(basename "$given"): 8 icon entries of 16 to 256 pixels with alpha"
