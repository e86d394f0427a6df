# The round-trip script that docs/ ships and the README's Python section shows, run as a user runs
# it: once to write the sheets, once more after one of them was edited.
import os
import pathlib
import re
import subprocess
import sys

import zedrin


README = pathlib.Path(os.environ.get("ZEDRIN_README", "../../README.md")).resolve()
SCRIPT = README.parent / "docs" / "round_trip.py"


def readme_script():
    readme = README.read_text(encoding="utf-8")
    section = readme[readme.index("\n## Python\n") :]
    section = section[: section.index("\n## ", 1)]
    blocks = re.findall(r"(?:^(?:    .*)?\n)+", section, flags=re.M)
    script = next(block for block in blocks if "import zedrin" in block and "sys.argv" in block)
    return "\n".join(line[4:] for line in script.splitlines())


def test_the_readme_shows_the_shipped_script_whole():
    assert readme_script().strip("\n") + "\n" in SCRIPT.read_text(encoding="utf-8")


def test_the_shipped_round_trip_puts_an_edited_sheet_back(corpus, tmp_path):
    rom = (corpus / "rom" / "nrom-template.nes").read_bytes()
    banks = [(corpus / "chr" / name).read_bytes() for name in ("little-things-croom-tools.chr", "nes-homebrew-clock.chr")]
    streams = [zedrin.compress(tiles) for tiles in banks]
    image = rom + streams[0] + streams[1]
    (tmp_path / "game.nes").write_bytes(image)
    offsets = [len(rom), len(rom) + len(streams[0])]

    def run(check=True):
        return subprocess.run([sys.executable, SCRIPT, "game.nes", "edited.nes"], cwd=tmp_path,
                              check=check, capture_output=True, text=True)

    run()
    assert sorted(p.name for p in tmp_path.glob("*.png")) == [f"{offset:06X}.png" for offset in offsets]
    assert (tmp_path / "edited.nes").read_bytes() == image

    # Edits as a paint program makes them: one pixel of the second stream, which may make the
    # stream longer than its room, or not.
    sheet = tmp_path / f"{offsets[1]:06X}.png"
    original = zedrin.sheet_from_png(sheet.read_bytes())
    room = len(streams[1])

    def edited_tiles(at):
        tiles = bytearray(original)
        tiles[at] ^= 0x80
        return tiles

    longer = next(edited_tiles(at) for at in range(len(original)) if len(zedrin.compress(edited_tiles(at))) > room)
    sheet.write_bytes(zedrin.sheet_to_png(longer))
    refused = run(check=False)
    assert refused.returncode == 1
    excess = len(zedrin.compress(longer)) - room
    assert refused.stderr == (
        f"{sheet.name}: the new stream is {excess} byte{'s' * (excess != 1)} too long for the room of "
        f"{room} bytes at ${offsets[1]:06X}; nothing was written\n"
    )
    assert (tmp_path / "edited.nes").read_bytes() == image

    tiles = next(edited_tiles(at) for at in range(len(original)) if len(zedrin.compress(edited_tiles(at))) <= room)
    sheet.write_bytes(zedrin.sheet_to_png(tiles))
    run()
    edited = (tmp_path / "edited.nes").read_bytes()
    assert zedrin.decompress(edited, offsets[1]).tiles == tiles
    assert zedrin.decompress(edited, offsets[0]).tiles == banks[0]
    new_length = len(zedrin.compress(tiles))
    assert edited[: offsets[1]] == image[: offsets[1]]
    assert edited[offsets[1] + new_length :] == image[offsets[1] + new_length :]
