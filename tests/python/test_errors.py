# Every refusal of the module: its exception class and its text, which is the command line's where
# the command line refuses the same thing (its file named as the buffer).
import struct
import warnings
import zlib

import pytest
import zedrin

IMAGE = bytes(range(256)) * 16  # 4096 bytes
TILES = bytes(range(256)) * 2  # 32 tiles
SUBCLASSES = [zedrin.OffsetError, zedrin.TooManyTilesError, zedrin.SheetError, zedrin.DoesNotFitError, zedrin.NotGivenBackError,
              zedrin.PatchError]


def rgb_png(width, height, pixel):
    """A truecolour PNG of one colour, as a paint program might save a sheet."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes(pixel) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def test_a_sheet_takes_the_most_tiles_and_follows_its_recorded_layout():
    most = bytes(range(256)) * 256  # 4096 tiles
    assert zedrin.sheet_from_png(zedrin.sheet_to_png(most, columns=64)) == most
    assert zedrin.sheet_from_png(zedrin.sheet_to_png(TILES, layout="8x16")) == TILES
    assert zedrin.sheet_from_png(zedrin.sheet_to_png(TILES, layout="8x16"), layout="8x16") == TILES


@pytest.mark.parametrize(
    "call, kind, message",
    [
        (lambda: zedrin.decompress(IMAGE, 4096), zedrin.OffsetError, "offset $001000 lies outside the buffer (4096 bytes)"),
        (lambda: zedrin.decompress(b"", 0), zedrin.OffsetError, "offset $000000 lies outside the buffer (0 bytes)"),
        (lambda: zedrin.decompress(b"x", 1), zedrin.OffsetError, "offset $000001 lies outside the buffer (1 byte)"),
        (lambda: zedrin.decompress(IMAGE, -1), zedrin.OffsetError, "offset -1 is negative"),
        (lambda: zedrin.info(IMAGE, 0x80000000), zedrin.OffsetError, "offset $80000000 is beyond the largest offset, $7FFFFFFF"),
        (lambda: zedrin.info(IMAGE, 5000), zedrin.OffsetError, "offset $001388 lies outside the buffer (4096 bytes)"),
        (lambda: zedrin.info(IMAGE, 0, min_tiles=0), zedrin.Error, "min_tiles is 1 to 255, not 0"),
        (lambda: zedrin.scan(IMAGE, min_tiles=256), zedrin.Error, "min_tiles is 1 to 255, not 256"),
        (lambda: zedrin.scan(IMAGE, start=4097), zedrin.OffsetError, "start $001001 lies beyond the end of the buffer (4096 bytes)"),
        (lambda: zedrin.scan(IMAGE, stop=5000), zedrin.OffsetError, "stop $001388 lies beyond the end of the buffer (4096 bytes)"),
        (lambda: zedrin.scan(IMAGE, start=-2), zedrin.OffsetError, "start -2 is negative"),
        (lambda: zedrin.scan(IMAGE, start=20, stop=10), zedrin.OffsetError, "start $000014 lies after stop $00000A"),
        (lambda: zedrin.compress(b""), zedrin.Error, "the buffer holds no whole tile; a packed stream carries at least 1 (16 bytes)"),
        (lambda: zedrin.compress(bytes(15), smallest=True), zedrin.Error,
         "the buffer holds no whole tile (15 bytes); a packed stream carries at least 1 (16 bytes)"),
        (lambda: zedrin.scan(IMAGE, threads=0), zedrin.Error, "threads is 1 to 1024, not 0"),
        (lambda: zedrin.scan(IMAGE, threads=-1), zedrin.Error, "threads is 1 to 1024, not -1"),
        (lambda: zedrin.scan(IMAGE, threads=1025), zedrin.Error, "threads is 1 to 1024, not 1025"),
        (lambda: zedrin.compress(bytes(16 * 256)), zedrin.TooManyTilesError,
         "the buffer holds 256 whole tiles (4096 bytes); a packed stream carries at most 255 (4080 bytes)"),
        (lambda: zedrin.sheet_to_png(TILES, columns=0), zedrin.SheetError, "a sheet has 1 to 4096 columns, not 0"),
        (lambda: zedrin.sheet_to_png(TILES, columns=-3), zedrin.SheetError, "a sheet has 1 to 4096 columns, not -3"),
        (lambda: zedrin.sheet_to_png(bytes(16 * 4097)), zedrin.TooManyTilesError,
         "the buffer holds 4097 whole tiles (65552 bytes); a tile sheet takes at most 4096 (65536 bytes)"),
        (lambda: zedrin.sheet_to_png(TILES, palette="000000,111111"), zedrin.SheetError,
         "invalid palette '000000,111111': give four colours as RRGGBB,RRGGBB,RRGGBB,RRGGBB"),
        (lambda: zedrin.sheet_to_png(TILES, palette=[0, 1, 2, 0x1000000]), zedrin.SheetError,
         "invalid palette '[0, 1, 2, 16777216]': give four colours as RRGGBB,RRGGBB,RRGGBB,RRGGBB"),
        (lambda: zedrin.sheet_to_png(TILES, palette=[0, -1, 2, 3]), zedrin.SheetError,
         "invalid palette '[0, -1, 2, 3]': give four colours as RRGGBB,RRGGBB,RRGGBB,RRGGBB"),
        (lambda: zedrin.sheet_from_png(b"", layout="16x8"), zedrin.SheetError, "invalid layout '16x8': give 8x8 or 8x16"),
        (lambda: zedrin.sheet_from_png(zedrin.sheet_to_png(TILES, layout="8x16"), layout="8x8"), zedrin.SheetError,
         "the sheet records that it was written in the 8 x 16 layout, and the 8 x 8 layout was asked for"),
        (lambda: zedrin.sheet_from_png(TILES), zedrin.SheetError, "not a PNG: it does not begin with the PNG signature"),
    ],
)
def test_refusals_raise_their_class_with_their_text(call, kind, message):
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value) == message
    assert isinstance(raised.value, zedrin.Error)


@pytest.mark.parametrize(
    "call, kind, message",
    [
        (lambda: zedrin.sheet_to_png(TILES, palette=[2**70, 0, 0, 0]), zedrin.SheetError,
         "invalid palette '[1180591620717411303424, 0, 0, 0]': give four colours as RRGGBB,RRGGBB,RRGGBB,RRGGBB"),
        (lambda: zedrin.sheet_from_png(b"", palette=[0, 0, -2**64, 0]), zedrin.SheetError,
         "invalid palette '[0, 0, -18446744073709551616, 0]': give four colours as RRGGBB,RRGGBB,RRGGBB,RRGGBB"),
        (lambda: zedrin.info(IMAGE, 0, -1), zedrin.Error, "min_tiles is 1 to 255, not -1"),
        (lambda: zedrin.scan(IMAGE, min_tiles=2**32 + 4), zedrin.Error, "min_tiles is 1 to 255, not 4294967300"),
        (lambda: zedrin.scan(IMAGE, stop=2**63), zedrin.OffsetError,
         "stop $8000000000000000 lies beyond $80000000, the end of the largest offset, $7FFFFFFF"),
        (lambda: zedrin.scan(IMAGE, start=2**31), zedrin.OffsetError, "start $80000000 is beyond the largest offset, $7FFFFFFF"),
        (lambda: zedrin.scan(IMAGE, start=-2**63 - 1), zedrin.OffsetError, "start -9223372036854775809 is negative"),
        (lambda: zedrin.scan(IMAGE, threads=2**64), zedrin.Error, "threads is 1 to 1024, not 18446744073709551616"),
        (lambda: zedrin.decompress(IMAGE, 2**64), zedrin.OffsetError,
         "offset $10000000000000000 is beyond the largest offset, $7FFFFFFF"),
        (lambda: zedrin.info(IMAGE, -2**64), zedrin.OffsetError, "offset -18446744073709551616 is negative"),
        (lambda: zedrin.sheet_to_png(TILES, columns=2**64), zedrin.SheetError, "a sheet has 1 to 4096 columns, not 18446744073709551616"),
        (lambda: zedrin.sheet_to_png(TILES, columns=-2**63), zedrin.SheetError, "a sheet has 1 to 4096 columns, not -9223372036854775808"),
        (lambda: zedrin.insert(IMAGE, 2**63, tiles=b""), zedrin.OffsetError, "offset $8000000000000000 is beyond the largest offset, $7FFFFFFF"),
        (lambda: zedrin.insert(IMAGE, 0, tiles=b"", fill=2**64), zedrin.Error, "fill is a byte, 0 to 255, not 18446744073709551616"),
        (lambda: zedrin.insert(IMAGE, 0, tiles=b"", room=-2**70), zedrin.Error, "room is a count of bytes, not -1180591620717411303424"),
        (lambda: zedrin.insert(IMAGE, 0, tiles=b"", room=2**70), zedrin.Error,
         "a room of 1180591620717411303424 bytes at $000000 runs past the end of the image (4096 bytes)"),
    ],
)
def test_integers_of_any_size_are_checked_by_the_module(call, kind, message):
    with pytest.raises(zedrin.Error) as raised:
        call()
    assert type(raised.value) is kind
    assert str(raised.value) == message


def test_every_class_is_a_zedrin_error_with_help():
    for kind in SUBCLASSES:
        assert issubclass(kind, zedrin.Error) and kind.__module__ == "zedrin" and kind.__doc__
    assert issubclass(zedrin.Error, Exception) and not issubclass(zedrin.Error, zedrin.OffsetError)


def command_line_refusal(cli, tmp_path, name, content, *args):
    from conftest import cli_message
    (tmp_path / name).write_bytes(content)
    done = cli(*args, check=False, cwd=tmp_path)
    assert done.returncode == 1
    assert [path.name for path in tmp_path.iterdir()] == [name]  # nothing written
    return cli_message(done, name)


@pytest.mark.parametrize(
    "content, call, args",
    [
        (IMAGE, lambda d: zedrin.info(d, 0x2000), ["info", "in.bin", "-s", "$002000"]),
        (bytes(16 * 300), lambda d: zedrin.compress(d), ["compress", "in.bin", "-o", "out.pk"]),
        (b"", lambda d: zedrin.compress(d), ["compress", "in.bin", "-o", "out.pk"]),
        (bytes(15), lambda d: zedrin.compress(d, smallest=True), ["compress", "in.bin", "-o", "out.pk", "--smallest"]),
        (rgb_png(8, 8, (1, 2, 3)), lambda d: zedrin.sheet_from_png(d), ["convert", "in.bin", "out.chr"]),
        (rgb_png(8, 8, (0x55, 0x55, 0x55))[:40], lambda d: zedrin.sheet_from_png(d), ["convert", "in.bin", "out.chr"]),
        (b"\x89PNG\r\n\x1a\n", lambda d: zedrin.sheet_from_png(d), ["convert", "in.bin", "out.chr"]),
    ],
)
def test_texts_are_those_of_the_command_line(cli, tmp_path, content, call, args):
    with pytest.raises(zedrin.Error) as raised:
        call(content)
    assert str(raised.value) == command_line_refusal(cli, tmp_path, "in.bin", content, *args)


def test_the_rest_after_the_last_whole_tile_is_left_out_with_a_warning():
    with pytest.warns(UserWarning, match="^the buffer has 5 bytes after its last whole tile, left out of the stream$"):
        stream = zedrin.compress(TILES + bytes(5))
    assert stream == zedrin.compress(TILES)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning):
            zedrin.compress(TILES + b"\1")


def test_arguments_of_the_wrong_type_are_type_errors():
    calls = [lambda: zedrin.decompress("text"), lambda: zedrin.compress(None), lambda: zedrin.scan(IMAGE, start="0"),
             lambda: zedrin.decompress(IMAGE, 1.0), lambda: zedrin.info(IMAGE, min_tiles="4"),
             lambda: zedrin.insert(IMAGE, 0, tiles=b"", room=2.5), lambda: zedrin.sheet_to_png(TILES, columns=None)]
    for call in calls:
        with pytest.raises(TypeError):
            call()


class Index:
    """An integer of a script's own kind, as numpy's are."""
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def test_integers_of_any_kind_are_taken():
    found = zedrin.scan(IMAGE, min_tiles=Index(1), start=Index(0), stop=Index(64), threads=Index(1))
    assert [f.as_dict() for f in found] == [f.as_dict() for f in zedrin.scan(IMAGE, min_tiles=1, stop=64, threads=1)]
    assert zedrin.sheet_to_png(TILES, columns=Index(8), palette=[Index(0), 1, 2, 3]) == zedrin.sheet_to_png(TILES, columns=8, palette=[0, 1, 2, 3])
    assert zedrin.decompress(IMAGE, Index(5)).tiles == zedrin.decompress(IMAGE, 5).tiles
