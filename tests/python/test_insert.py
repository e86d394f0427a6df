# insert gives the image that zedrin insert writes, refuses what it refuses with its words, and
# never changes the image it is given.
import contextlib
import random

import pytest
import zedrin
from conftest import cli_message


@pytest.fixture(scope="module")
def game(corpus, rom):
    """An image with two streams placed in it, and their offsets and banks."""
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
    # Tiles that chance made: no form of them fits the room of the stream they would replace.
    longer = random.Random(1).randbytes(len(banks[1]))
    cases = [
        (zedrin.DoesNotFitError, {"tiles": longer}, ["new.chr", "--tiles"], longer),
        (zedrin.TileCountError, {"tiles": banks[0][:320], "room": 400}, ["new.chr", "--tiles", "--room", "400"], banks[0][:320]),
        (zedrin.TooManyTilesError, {"tiles": bytes(16 * 256)}, ["new.chr", "--tiles"], bytes(16 * 256)),
        (zedrin.CutShortError, {"stream": zedrin.compress(banks[1])[:50]}, ["new.chr"], zedrin.compress(banks[1])[:50]),
        (zedrin.Error, {"tiles": banks[1], "room": 5000}, ["new.chr", "--tiles", "--room", "5000"], banks[1]),
    ]
    for kind, options, args, content in cases:
        with pytest.raises(zedrin.Error) as raised:
            zedrin.insert(image, offsets[1], **options)
        assert type(raised.value) is kind, args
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
        (lambda image: zedrin.insert(image, 0, tiles=b"", fill=-1), zedrin.Error, "fill is a byte, 0 to 255, not -1"),
        (lambda image: zedrin.insert(image, len(image) - 1, tiles=b"", room=2), zedrin.Error, "a room of 2 bytes at ${last:06X} runs past the end of the image ({size} bytes)"),
        (lambda image: zedrin.insert(image, 0, sheet=b"", layout="16x8"), zedrin.SheetError, "invalid layout '16x8': give 8x8 or 8x16"),
        (lambda image: zedrin.insert(image, 0, tiles=b"", room=-1), zedrin.Error, "room is a count of bytes, not -1"),
        (lambda image: zedrin.insert(image, 0, sheet=b"no"), zedrin.SheetError, "not a PNG: it does not begin with the PNG signature"),
    ],
)
def test_insert_refuses_its_arguments(game, call, kind, message):
    image = game[0]
    with pytest.raises(zedrin.Error) as raised:
        call(image)
    assert type(raised.value) is kind
    assert str(raised.value) == message.format(size=len(image), last=len(image) - 1)


def test_insert_warns_of_what_it_leaves_out(game):
    image, offsets, banks = game
    notes = [
        ({"tiles": edited(banks[1]) + b"abc"}, "the buffer has 3 bytes after its last whole tile, left out of the stream"),
        ({"stream": zedrin.compress(edited(banks[1])) + b"abc", "room": 400}, None),
    ]
    for options, note in notes:
        with pytest.warns(UserWarning) as warned:
            zedrin.insert(image, offsets[1], **options)
        if note:
            assert [str(w.message) for w in warned] == [note]
    # No stream at the offset: the count was compared with nothing.
    with pytest.warns(UserWarning, match=r"^the bytes at \$000000 of the image are no packed stream by the rules of zedrin scan"):
        zedrin.insert(image, 0, tiles=bytes(16), room=8)


def without_text_chunks(png):
    """The sheet as a paint program that keeps only pixels saves it."""
    kept, at = bytearray(png[:8]), 8
    while at + 12 <= len(png):
        end = at + 12 + int.from_bytes(png[at : at + 4], "big")
        if png[at + 4 : at + 8] != b"tEXt":
            kept += png[at:end]
        at = end
    return bytes(kept)


def module_words(text):
    """The command line's options in a refusal as the module's keywords."""
    for option, keyword in [("--layout 8x16", "layout='8x16'"), ("--layout 8x8", "layout='8x8'"),
                            ("--new-count", "new_count=True"), ("--over-streams", "over_streams=True"),
                            ("--smallest", "smallest=True")]:
        text = text.replace(option, keyword)
    return text


def test_insert_ends_each_round_trip_as_the_command_line_does(readme_game, cli, tmp_path):
    image, tools_at, studio_at = readme_game
    (tmp_path / "game.nes").write_bytes(image)
    tools = zedrin.decompress(image, tools_at).tiles
    studio = zedrin.decompress(image, studio_at).tiles
    room = zedrin.decompress(image, studio_at).length

    def edit(tiles, at):
        tiles = bytearray(tiles)
        tiles[at] ^= 0x80
        return bytes(tiles)

    # An edit of the stream of the smallest form whose default cut is too long for its room.
    grown = next(edit(studio, at) for at in range(len(studio))
                 if len(zedrin.compress(edit(studio, at))) > room >= len(zedrin.compress(edit(studio, at), smallest=True)))
    tools_room = zedrin.decompress(image, tools_at).length
    fitting = next(edit(tools, at) for at in range(len(tools)) if len(zedrin.compress(edit(tools, at))) <= tools_room)
    inverted = bytes(byte ^ 0xFF for byte in tools)
    tall = zedrin.sheet_to_png(tools, layout="8x16")
    damaged = tall[:4] + tall[5:]  # line ends CR LF made LF by a text-mode transfer
    # (the outcome, what is given, as the sheet, the offset, the module's keywords and the command line's options)
    cases = [
        ("unchanged", "an unedited sheet of the smallest form", zedrin.sheet_to_png(studio), studio_at, {}, []),
        ("written", "an edit that goes in in the smallest form", zedrin.sheet_to_png(grown), studio_at, {}, []),
        ("written", "an edit asked in the smallest form", zedrin.sheet_to_png(edit(tools, 5)), tools_at,
         {"smallest": True, "room": 100, "over_streams": True}, ["--smallest", "--room", "100", "--over-streams"]),
        ("refused", "a chunkless 8 x 16 sheet that ties", without_text_chunks(zedrin.sheet_to_png(inverted, layout="8x16")), tools_at, {}, []),
        ("refused", "a chunkless 8 x 16 sheet of one edit", without_text_chunks(zedrin.sheet_to_png(fitting, layout="8x16")), tools_at, {}, []),
        ("written", "the same, its layout given", without_text_chunks(zedrin.sheet_to_png(fitting, layout="8x16")), tools_at,
         {"layout": "8x16"}, ["--layout", "8x16"]),
        ("refused", "a layout that the sheet's record contradicts", zedrin.sheet_to_png(fitting, layout="8x16"), tools_at,
         {"layout": "8x8"}, ["--layout", "8x8"]),
        ("refused", "a room into the next stream", zedrin.sheet_to_png(fitting), tools_at, {"room": 100}, ["--room", "100"]),
        ("written", "the same on purpose", zedrin.sheet_to_png(fitting), tools_at, {"room": 100, "over_streams": True},
         ["--room", "100", "--over-streams"]),
        ("refused", "a sheet damaged in transfer", damaged, tools_at, {"room": 100}, ["--room", "100"]),
    ]
    for expected, name, sheet, offset, options, args in cases:
        (tmp_path / "e.png").write_bytes(sheet)
        done = cli("insert", "game.nes", "-s", offset, "e.png", *args, "-o", "out.nes", "-q", check=False, cwd=tmp_path)
        try:
            made = zedrin.insert(image, offset, sheet=sheet, **options)
        except zedrin.Error as error:
            assert done.returncode == 1, (name, done.stderr)
            assert str(error) == module_words(cli_message(done, "e.png").replace("'game.nes'", "the image")), name
            assert expected == "refused", (name, str(error))
            continue
        assert done.returncode == 0, (name, done.stderr)
        assert made == (tmp_path / "out.nes").read_bytes(), name
        assert expected == ("unchanged" if made == image else "written"), name
        if expected == "written":
            assert zedrin.decompress(made, offset).tiles == zedrin.sheet_from_png(sheet, layout=options.get("layout")), name
    # The record of a layout holds against a layout given, in sheet_from_png as in convert.
    (tmp_path / "tall.png").write_bytes(tall)
    done = cli("convert", "tall.png", "back.chr", "--layout", "8x8", check=False, cwd=tmp_path)
    with pytest.raises(zedrin.SheetError) as raised:
        zedrin.sheet_from_png(tall, layout="8x8")
    assert done.returncode == 1 and str(raised.value) == cli_message(done, "tall.png")
    assert zedrin.sheet_from_png(tall) == tools
