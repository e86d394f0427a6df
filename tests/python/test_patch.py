# diff and patch: round trips over generated pairs, the command line's bytes and its words.
import random
import zlib

import pytest
import zedrin


def generated_pairs():
    rng = random.Random(24)
    for _ in range(40):
        original = bytearray(rng.randbytes(rng.choice([0, 1, 100, 5000, 70000])))
        changed = bytearray(original)
        for _ in range(rng.randrange(5)):
            at = rng.randrange(len(changed) + 1)
            kind = rng.randrange(4)
            if kind == 0:
                changed[at:at + 3] = rng.randbytes(3)
            elif kind == 1:
                changed[at:at] = bytes([rng.randrange(256)]) * rng.randrange(1, 70000)
            elif kind == 2:
                del changed[at:]
            else:
                changed[at:at] = original[: rng.randrange(2000)]
        yield bytes(original), bytes(changed)


@pytest.mark.parametrize("format", ["ips", "bps"])
def test_patch_of_diff_gives_the_changed_image(format):
    for original, changed in generated_pairs():
        made = zedrin.diff(original, changed, format=format)
        assert made[:4] == (b"PATC" if format == "ips" else b"BPS1")
        # Any buffer: bytearray and memoryview as well as bytes.
        assert zedrin.patch(memoryview(original), bytearray(made)) == changed


def test_bps_is_the_default_and_records_both_crcs():
    original, changed = b"ABCDEFGH" * 10, b"ABCDxyGH" * 10
    made = zedrin.diff(original, changed)
    assert made[:4] == b"BPS1"
    assert made[-12:-4] == zlib.crc32(original).to_bytes(4, "little") + zlib.crc32(changed).to_bytes(4, "little")
    assert made[-4:] == zlib.crc32(made[:-4]).to_bytes(4, "little")


@pytest.mark.parametrize("format", ["ips", "bps"])
def test_the_same_bytes_as_the_command_line(cli, tmp_path, format):
    original, changed = next((a, b) for a, b in generated_pairs() if len(a) > 1000 and a != b)
    (tmp_path / "a.bin").write_bytes(original)
    (tmp_path / "b.bin").write_bytes(changed)
    cli("diff", "a.bin", "b.bin", "-o", f"fix.{format}", cwd=tmp_path)
    assert (tmp_path / f"fix.{format}").read_bytes() == zedrin.diff(original, changed, format)


def test_refusals_are_patch_errors_in_the_command_lines_words(cli, tmp_path):
    image = bytes(range(256)) * 16
    other = bytes(reversed(image))
    made = zedrin.diff(image, image[:4000] + b"xyz")
    cases = [
        (other, made),
        (image[:-1], made),
        (image, made[:-1]),
        (image, made + b"\0"),
        (image, made[:-1] + bytes([made[-1] ^ 1])),
        (image, b"not a patch"),
        (image, b"PATCH\x00\x00\x01\x00"),
        (image, b"BPS1\x80\x80\x80\x80\x80\x80\x80\x80\x90\x80" + bytes(12)),  # a target of 2^36 bytes
    ]
    for at, (patched, patch) in enumerate(cases):
        with pytest.raises(zedrin.PatchError) as raised:
            zedrin.patch(patched, patch)
        assert isinstance(raised.value, zedrin.Error)
        (tmp_path / "image.bin").write_bytes(patched)
        (tmp_path / "fix").write_bytes(patch)
        done = cli("patch", "image.bin", "fix", "-o", "out.bin", check=False, cwd=tmp_path)
        assert done.returncode == 1, at
        assert done.stderr.decode() == f"zedrin: cannot apply 'fix' to 'image.bin': {raised.value}\n"
        assert not (tmp_path / "out.bin").exists()


def test_ips_reaches_16_mib_and_bps_past_it():
    size = 1 << 24
    changed = bytearray(size)
    changed[-1] = 1
    assert zedrin.patch(bytes(size), zedrin.diff(bytes(size), changed, "ips")) == changed
    changed.append(2)
    with pytest.raises(zedrin.PatchError, match=r"^the changed image is 16777217 bytes, and an IPS reaches only"):
        zedrin.diff(bytes(size), changed, "ips")
    assert zedrin.patch(bytes(size), zedrin.diff(bytes(size), changed, "bps")) == changed


def test_format_is_ips_or_bps():
    with pytest.raises(zedrin.Error, match=r"^format is 'ips' or 'bps', not 'ups'$"):
        zedrin.diff(b"a", b"b", format="ups")


def test_insert_gives_the_patch_with_a_patch_format():
    tiles = bytes(range(128))
    image = bytes(64) + zedrin.compress(tiles) + bytes(200)
    edited = bytes([tiles[0] ^ 0x10]) + tiles[1:]
    new_image = zedrin.insert(image, 64, tiles=edited, room=300)
    for format in ("ips", "bps"):
        made = zedrin.insert(image, 64, tiles=edited, room=300, patch_format=format)
        assert made == zedrin.diff(image, new_image, format)
        assert zedrin.patch(image, made) == new_image
    with pytest.raises(zedrin.Error, match=r"^format is 'ips' or 'bps', not 'zip'$"):
        zedrin.insert(image, 64, tiles=edited, room=300, patch_format="zip")
