# The round-trip script that docs/ ships and the README's Python section shows, run as a user runs
# it: once to write the sheets, once more after one of them was edited.
import os
import pathlib
import inspect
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


def test_the_shipped_round_trip_puts_an_edited_sheet_back(readme_game, tmp_path):
    image, *offsets = readme_game
    (tmp_path / "game.nes").write_bytes(image)

    def run(check=True):
        return subprocess.run([sys.executable, SCRIPT, "game.nes", "edited.nes"], cwd=tmp_path,
                              check=check, capture_output=True, text=True)

    run()
    assert sorted(p.name for p in tmp_path.glob("*.png")) == [f"{offset:06X}.png" for offset in offsets]
    assert (tmp_path / "edited.nes").read_bytes() == image
    # Nothing edited: every sheet goes back, and the image is as it was.
    run()
    assert (tmp_path / "edited.nes").read_bytes() == image

    # Edits as a paint program makes them: one pixel of the second stream, whose room is the length
    # of its smallest form; most edits make the default cut longer than that.
    sheet = tmp_path / f"{offsets[1]:06X}.png"
    original = zedrin.sheet_from_png(sheet.read_bytes())
    room = len(image) - offsets[1]

    def edited_tiles(at):
        tiles = bytearray(original)
        tiles[at] ^= 0x80
        return bytes(tiles)

    def lengths(tiles):
        return len(zedrin.compress(tiles)), len(zedrin.compress(tiles, smallest=True))

    longer = next(edited_tiles(at) for at in range(len(original)) if lengths(edited_tiles(at))[1] > room)
    sheet.write_bytes(zedrin.sheet_to_png(longer))
    (tmp_path / "edited.nes").unlink()
    refused = run(check=False)
    assert refused.returncode == 1
    default, smallest = (length - room for length in lengths(longer))
    assert refused.stderr == (
        f"{sheet.name}: the new stream is {default} byte{'s' * (default != 1)} too long for the room of "
        f"{room} bytes at ${offsets[1]:06X}, and {smallest} in the smallest form; nothing was written\n"
    )
    assert not (tmp_path / "edited.nes").exists()

    for fits in (lambda d, s: d <= room, lambda d, s: d > room >= s):
        tiles = next(edited_tiles(at) for at in range(len(original)) if fits(*lengths(edited_tiles(at))))
        sheet.write_bytes(zedrin.sheet_to_png(tiles))
        run()
        edited = (tmp_path / "edited.nes").read_bytes()
        assert zedrin.decompress(edited, offsets[1]).tiles == tiles
        assert zedrin.decompress(edited, offsets[0]).tiles == zedrin.decompress(image, offsets[0]).tiles
        new_length = zedrin.decompress(edited, offsets[1]).length
        assert new_length <= room
        assert edited[: offsets[1]] == image[: offsets[1]]
        assert edited[offsets[1] + new_length :] == image[offsets[1] + new_length :]


def test_the_readme_table_gives_every_keyword_of_every_function():
    readme = README.read_text(encoding="utf-8")
    section = readme[readme.index("\n## Python\n") :]
    rows = dict(re.findall(r"^\| `(\w+)(\(.*?\))` \|", section, flags=re.M))
    functions = {name for name in dir(zedrin) if inspect.isbuiltin(getattr(zedrin, name))}
    assert set(rows) == functions
    for name, arguments in rows.items():
        assert arguments.replace('"', "'") == str(inspect.signature(getattr(zedrin, name))), name
