# What the tests of the zedrin module share: the command line they are held to, the corpus and the
# images made of it.
import os
import pathlib
import subprocess

import pytest
import zedrin

CORPUS = pathlib.Path(os.environ.get("ZEDRIN_CORPUS_DIR", "../shared/corpus"))
MAX_TILES = 255
TILE_BYTES = 16


@pytest.fixture(scope="session")
def cli():
    """Runs the zedrin command line of this build: cli(*args) -> CompletedProcess (bytes)."""
    program = os.environ.get("ZEDRIN_CLI")
    if not program:
        pytest.skip("ZEDRIN_CLI is not set (CTest sets it to the zedrin of the build)")

    def run(*args, cwd=None, check=True):
        done = subprocess.run([program, *map(str, args)], capture_output=True, cwd=cwd)
        if check and done.returncode != 0:
            raise AssertionError(f"zedrin {' '.join(map(str, args))}: {done.stderr.decode()}")
        return done

    return run


@pytest.fixture(scope="session")
def corpus():
    if not (CORPUS / "chr").is_dir():
        pytest.skip(f"the corpus is not at {CORPUS}")
    return CORPUS


@pytest.fixture(scope="session")
def rom(corpus):
    """The corpus image that the tests place their streams in."""
    return (corpus / "rom" / "nrom-template.nes").read_bytes()


@pytest.fixture(scope="module")
def readme_game(corpus, rom):
    """The image of the README's scan example: a stream of the default cut, then one of the smallest;
    with the offsets of the two."""
    tools = zedrin.compress((corpus / "chr" / "little-things-croom-tools.chr").read_bytes())
    studio = zedrin.compress((corpus / "chr" / "little-things-croom-studio.chr").read_bytes(), smallest=True)
    return rom + tools + studio, len(rom), len(rom) + len(tools)


def bank_pieces(corpus):
    """Every bank of the corpus in pieces of at most 255 tiles: (name, tiles)."""
    pieces = []
    for path in sorted((corpus / "chr").glob("*.chr")):
        data = path.read_bytes()
        step = MAX_TILES * TILE_BYTES
        for start in range(0, len(data), step):
            pieces.append((f"{path.stem}@{start // TILE_BYTES}", data[start : start + step]))
    return pieces


def cli_message(done, file_name):
    """The command line's error text as the module words it: after 'zedrin: ', the file named as
    the buffer."""
    text = done.stderr.decode().rstrip("\n")
    assert text.startswith("zedrin: "), text
    return text[len("zedrin: ") :].replace(f"'{file_name}': ", "").replace(f"'{file_name}'", "the buffer")
