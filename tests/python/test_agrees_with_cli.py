# The module gives, byte for byte, what the zedrin command line gives on the corpus: streams,
# tiles, reports, info, scan lists and sheets.
import json
import random

import pytest
import zedrin
from conftest import bank_pieces


@pytest.fixture(scope="module")
def pieces(corpus):
    return bank_pieces(corpus)


@pytest.fixture(scope="module")
def image(corpus, rom, tmp_path_factory, cli):
    """An image of the corpus with packed streams placed in it: the default and the smallest
    packing of several banks, chance bytes between them, and a stream cut by the image's end."""
    folder = tmp_path_factory.mktemp("image")
    parts = [rom[:0x6000]]
    chance = random.Random(19)
    for name in ["little-things-croom-tools", "little-things-croom-studio", "nes-homebrew-clock"]:
        tiles = (corpus / "chr" / f"{name}.chr").read_bytes()
        for smallest in (False, True):
            parts.append(zedrin.compress(tiles, smallest=smallest))
            parts.append(bytes(chance.randrange(256) for _ in range(37)))
    parts.append(zedrin.compress((corpus / "chr" / "nes-homebrew-clock.chr").read_bytes())[:100])
    path = folder / "game.nes"
    path.write_bytes(b"".join(parts))
    return path


def test_compress_gives_the_stream_of_the_command_line(pieces, cli, tmp_path):
    for name, tiles in pieces:
        (tmp_path / "t.chr").write_bytes(tiles)
        for smallest in (False, True):
            cli("compress", tmp_path / "t.chr", "-o", tmp_path / "s.pk", "-q", *(["--smallest"] if smallest else []))
            assert zedrin.compress(tiles, smallest=smallest) == (tmp_path / "s.pk").read_bytes(), (name, smallest)


def test_decompress_gives_the_tiles_and_report_of_the_command_line(image, cli, tmp_path):
    data = image.read_bytes()
    offsets = [f.offset for f in zedrin.scan(data, min_tiles=1, all=True)] + [0, 0x4400, 0x6003, len(data) - 1]
    args = [a for offset in offsets for a in ("-s", offset)]
    done = cli("decompress", image, *args, "-o", tmp_path, "--png", tmp_path)
    reports = done.stdout.decode().splitlines()
    for i, offset in enumerate(offsets):
        stream = zedrin.decompress(data, offset)
        assert stream.tiles == (tmp_path / f"{offset:06X}.chr").read_bytes(), offset
        assert stream.report.split("\n") == reports[2 * i : 2 * i + 2], offset
        assert zedrin.sheet_to_png(stream.tiles) == (tmp_path / f"{offset:06X}.png").read_bytes(), offset
        assert stream.tile_count * 16 == len(stream.tiles)
    end = zedrin.decompress(data, len(data) - 1)
    assert end.past_end and end.bytes_past_end > 0
    assert f"runs {end.bytes_past_end} bytes past the end" in done.stderr.decode()


@pytest.mark.parametrize("min_tiles", [4, 1, 8])
def test_info_gives_the_json_of_the_command_line(image, cli, min_tiles):
    data = image.read_bytes()
    offsets = sorted({f.offset for f in zedrin.scan(data, min_tiles=1, all=True)} | set(range(0x4400, 0x4420)))
    offsets.append(len(data) - 1)
    args = [a for offset in offsets for a in ("-s", offset)]
    lines = cli("info", image, "--json", "--min-tiles", min_tiles, *args).stdout.decode().splitlines()
    # A reason of rule 1 names the least tile count as each asks for it.
    lines = [line.replace("(--min-tiles)", "(min_tiles=)") for line in lines]
    mine = [zedrin.info(data, offset, min_tiles=min_tiles) for offset in offsets]
    assert [json.loads(line) for line in lines] == [info.as_dict() for info in mine]
    # The keys in the order the command line prints them, as a script that dumps them would see.
    assert [json.dumps(info.as_dict(), ensure_ascii=False, separators=(",", ":")) for info in mine] == lines
    assert {info.rule for info in mine} >= {0, 1, 6, 8}


@pytest.mark.parametrize(
    "options, args",
    [
        ({}, []),
        ({"all": True}, ["--all"]),
        ({"min_tiles": 1}, ["--min-tiles", "1"]),
        ({"start": 0x6040, "stop": 0x6300}, ["--from", "0x6040", "--to", "0x6300"]),
    ],
)
def test_scan_gives_the_list_and_tiles_of_the_command_line(image, cli, tmp_path, options, args):
    listed = json.loads(cli("scan", image, "--json", "--extract", tmp_path, *args).stdout)
    found = zedrin.scan(image.read_bytes(), **options)
    assert [stream.as_dict() for stream in found] == listed
    assert listed
    for stream in found:
        assert stream.tiles == (tmp_path / f"{stream.offset:06X}.chr").read_bytes(), stream


# (columns, layout, palette as the command line takes it, palette as given to the module)
SHEET_CASES = [
    (16, "8x8", None, None),
    (7, "8x16", None, None),
    (16, "8x8", "0F0F0F,#2838ec,7BC8FF,ffffff", "0F0F0F,#2838ec,7BC8FF,ffffff"),
    (1, "8x16", "0F0F0F,2838EC,7BC8FF,FFFFFF", [0x0F0F0F, 0x2838EC, 0x7BC8FF, 0xFFFFFF]),
]


@pytest.mark.parametrize("columns, layout, palette_text, palette", SHEET_CASES)
def test_sheets_are_those_of_the_command_line(corpus, cli, tmp_path, columns, layout, palette_text, palette):
    sheet_args = ["--layout", layout] + (["--palette", palette_text] if palette_text else [])
    for name in ["little-things-beakers-8x16.chr", "nes-homebrew-clock.chr", "little-things-768.chr"]:
        tiles = (corpus / "chr" / name).read_bytes()
        cli("convert", corpus / "chr" / name, tmp_path / "s.png", "--columns", columns, *sheet_args)
        sheet = (tmp_path / "s.png").read_bytes()
        assert zedrin.sheet_to_png(tiles, columns=columns, palette=palette, layout=layout) == sheet, name
        cli("convert", tmp_path / "s.png", tmp_path / "back.chr", *sheet_args)
        back = zedrin.sheet_from_png(sheet, palette=palette, layout=layout)
        assert back == (tmp_path / "back.chr").read_bytes() == tiles, name
