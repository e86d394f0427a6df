#!/usr/bin/env python3
# The whole round trip of an edit to the graphics of a game image, in Python:
#
#   docs/round_trip.py IMAGE OUT
#
# The first run writes a tile sheet of each stream that the scan finds in IMAGE, named by its
# offset (004400.png), into the current folder. Edit them; the next run puts each sheet back in
# place of its stream and writes the new image to OUT, or says why a sheet does not go back (a
# stream that no longer fits, another tile count) and writes nothing.
import pathlib, sys
import zedrin

image_path, out_path = sys.argv[1:3]
image = pathlib.Path(image_path).read_bytes()
for found in zedrin.scan(image):
    sheet = pathlib.Path(f"{found.offset:06X}.png")
    if not sheet.exists():  # the first run: the sheets to edit
        sheet.write_bytes(zedrin.sheet_to_png(found.tiles))
        continue
    try:
        image = zedrin.insert(image, found.offset, sheet=sheet.read_bytes())
    except zedrin.Error as error:
        sys.exit(f"{sheet}: {error}")
pathlib.Path(out_path).write_bytes(image)
