# insert gives the image that zedrin insert writes, refuses what it refuses with its words, and
# never changes the image it is given.
import contextlib

import pytest
import zedrin
from conftest import cli_message


@pytest.fixture(scope="module")
def game(corpus):
    """An image with two streams placed in it, and their offsets and banks."""
    rom = (corpus / "rom" / "nrom-template.nes").read_bytes()
    banks = [(corpus / "chr" / name).read_bytes() for name in ("little-things-croom-tools.chr", "nes-homebrew-clock.chr")]
    streams = [zedrin.compress(tiles) for tiles in banks]
    return rom + streams[0] + streams[1] + bytes(300), [len(rom), len(rom) + len(streams[0])], banks


def edited(tiles, at=0):
    tiles = bytearray(tiles)
    tiles[at] ^= 0x80
    return bytes(tiles)


def test_insert_gives_the_image_of_the_command_line(game, cli, tmp_path):
    image, offsets, banks = game
    (tmp_path / "game.nes").write_bytes(image)
    new_tiles = edited(banks[1], 3)
    (tmp_path / "new.chr").write_bytes(new_tiles)
    (tmp_path / "new.pk").write_bytes(zedrin.compress(new_tiles, smallest=True) + b"rest")
    (tmp_path / "new.png").write_bytes(zedrin.sheet_to_png(new_tiles, layout="8x16", palette="000000,FF0000,00FF00,0000FF"))
    (tmp_path / "other.chr").write_bytes(banks[0][:320])
    # (the module's arguments, the command line's)
    cases = [
        ({"tiles": new_tiles, "room": 400}, ["new.chr", "--tiles", "--room", "400"]),
        ({"stream": (tmp_path / "new.pk").read_bytes(), "room": 300, "fill": 0xFF}, ["new.pk", "--room", "300", "--fill", "$FF"]),
        ({"sheet": (tmp_path / "new.png").read_bytes(), "layout": "8x16", "palette": [0, 0xFF0000, 0x00FF00, 0x0000FF], "room": 350},
         ["new.png", "--layout", "8x16", "--palette", "000000,FF0000,00FF00,0000FF", "--room", "350"]),
        ({"tiles": banks[0][:320], "new_count": True, "room": 400}, ["other.chr", "--tiles", "--new-count", "--room", "400"]),
    ]
    for options, args in cases:
        given = bytes(image)
        with pytest.warns(UserWarning) if "stream" in options else contextlib.nullcontext():
            made = zedrin.insert(given, offsets[1], **options)
        assert given == image
        cli("insert", "game.nes", "-s", offsets[1], *args, "-o", "out.nes", "-q", cwd=tmp_path)
        assert made == (tmp_path / "out.nes").read_bytes(), args


def test_insert_refuses_as_the_command_line_does(game, cli, tmp_path):
    image, offsets, banks = game
    (tmp_path / "game.nes").write_bytes(image)
    longer = next(edited(banks[1], at) for at in range(len(banks[1])) if len(zedrin.compress(edited(banks[1], at))) > len(zedrin.compress(banks[1])))
    cases = [
        (zedrin.DoesNotFitError, {"tiles": longer}, ["new.chr", "--tiles"], longer),
        (zedrin.TileCountError, {"tiles": banks[0][:320], "room": 400}, ["new.chr", "--tiles", "--room", "400"], banks[0][:320]),
        (zedrin.TooManyTilesError, {"tiles": bytes(16 * 256)}, ["new.chr", "--tiles"], bytes(16 * 256)),
        (zedrin.CutShortError, {"stream": zedrin.compress(banks[1])[:50]}, ["new.chr"], zedrin.compress(banks[1])[:50]),
        (zedrin.Error, {"tiles": banks[1], "room": 5000}, ["new.chr", "--tiles", "--room", "5000"], banks[1]),
    ]
    for kind, options, args, content in cases:
        with pytest.raises(kind) as raised:
            zedrin.insert(image, offsets[1], **options)
        (tmp_path / "new.chr").write_bytes(content)
        done = cli("insert", "game.nes", "-s", f"${offsets[1]:06X}", *args, "-o", "out.nes", check=False, cwd=tmp_path)
        expected = cli_message(done, "new.chr").replace("the buffer", "BUFFER").replace("'game.nes'", "the image")
        assert str(raised.value).replace("the buffer", "BUFFER") == expected.replace("--new-count", "new_count=True"), args


@pytest.mark.parametrize(
    "call, kind, message",
    [
        (lambda image: zedrin.insert(image, len(image), tiles=b""), zedrin.OffsetError, "offset ${size:06X} lies outside the image ({size} bytes)"),
        (lambda image: zedrin.insert(image, -1, tiles=b""), zedrin.OffsetError, "offset -1 is negative"),
        (lambda image: zedrin.insert(image, 0), zedrin.Error, "give exactly one of stream, tiles and sheet"),
        (lambda image: zedrin.insert(image, 0, tiles=b"", stream=b""), zedrin.Error, "give exactly one of stream, tiles and sheet"),
        (lambda image: zedrin.insert(image, 0, tiles=b"", fill=256), zedrin.Error, "fill is a byte, 0 to 255, not 256"),
        (lambda image: zedrin.insert(image, 0, tiles=b"", room=-1), zedrin.Error, "room is a count of bytes, not -1"),
        (lambda image: zedrin.insert(image, 0, sheet=b"no"), zedrin.SheetError, "not a PNG: it does not begin with the PNG signature"),
    ],
)
def test_insert_refuses_its_arguments(game, call, kind, message):
    image = game[0]
    with pytest.raises(kind) as raised:
        call(image)
    assert str(raised.value) == message.format(size=len(image))
