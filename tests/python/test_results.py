# What the results of the module say beyond the command line's output: the span that the report
# counts, the ends of scan's range, and what scan tells of overlaps and chance.
import random

import pytest
import zedrin

chance = random.Random(2323)


def test_span_is_the_whole_pairs_the_report_counts_not_the_length():
    odd = even = 0
    for count in [1, 2, 3, 5, 8, 13, 40, 255]:
        stream = zedrin.compress(chance.randbytes(16 * count))
        image = chance.randbytes(7) + stream + chance.randbytes(9)
        for found in (zedrin.decompress(image, 7), zedrin.info(image, 7)):
            assert found.length == len(stream), count
            assert found.span % 2 == 0 and found.length <= found.span <= found.length + 1, count
            assert found.report.split("\n")[0] == f"Размер архива - {found.span} байт", count
        odd += len(stream) % 2
        even += 1 - len(stream) % 2
    assert odd and even


def test_scan_takes_the_ends_of_the_data_as_its_range():
    image = chance.randbytes(3000) + zedrin.compress(chance.randbytes(16 * 30))
    whole = [f.as_dict() for f in zedrin.scan(image)]
    assert whole and [f.as_dict() for f in zedrin.scan(image, start=0, stop=len(image))] == whole
    assert zedrin.scan(image, start=len(image)) == zedrin.scan(image, start=len(image), stop=len(image)) == []
    assert zedrin.scan(b"", stop=0) == []


def test_found_streams_tell_what_overlaps_and_how_often_chance_gives_them():
    # Chance bytes just before a stream may begin a candidate that reads on into it; the stream is
    # listed all the same and names that candidate. Seeds are tried until one does.
    tiles = random.Random(5).randbytes(16 * 13)
    stream = zedrin.compress(tiles)
    for seed in range(20000):
        image = random.Random(seed).randbytes(16) + stream
        found = zedrin.scan(image, min_tiles=1)
        if any(f.offset < 16 < f.offset + f.length for f in found):
            break
    else:
        pytest.fail("no 16 chance bytes began a candidate that reads into the stream")
    before, real = found[-2], found[-1]
    assert real.offset == 16 and real.tiles == tiles and real.exact
    assert real.overlaps == before.offset and before.overlaps is None
    assert before.offset + before.length > 16
    assert real.as_dict() == {"offset": 16, "tiles": 13, "length": len(stream), "segments": real.segments,
                              "exact": True, "overlaps": before.offset, "chance_per_mib": real.chance_per_mib}
    assert list(before.as_dict())[-1] == "chance_per_mib" and "overlaps" not in before.as_dict()
    # Random bytes give an exact candidate of 13 tiles about once in 20 MiB, fewer tiles more often,
    # and one of 255 tiles never in what was measured.
    assert 0 < real.chance_per_mib < 0.1
    assert before.tile_count >= 13 or before.chance_per_mib > real.chance_per_mib
    blank = zedrin.scan(image[:16] + zedrin.compress(bytes(16 * 255)), min_tiles=1)
    assert next(f for f in blank if f.offset == 16).chance_per_mib is None
