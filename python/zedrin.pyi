"""The packed tile streams of cartridge-era game images, for scripts: decode, code, scan, sheets, patches."""

from typing import Optional, Sequence, Union

from typing_extensions import Buffer

__version__: str

Palette = Union[None, str, Sequence[int]]

class Error(Exception):
    """The base class of every refusal of the module, with the text the command line prints."""

class OffsetError(Error):
    """An offset outside the data, negative, or beyond the largest offset ($7FFFFFFF)."""

class TooManyTilesError(Error):
    """More tiles than a packed stream (255) or a tile sheet (4096) carries."""

class SheetError(Error):
    """A tile sheet that cannot be read or written, or a palette, layout or column count that is none."""

class DoesNotFitError(Error):
    """A new stream longer than the room it is to go into."""

class NotGivenBackError(Error):
    """A new image whose stream does not decode to the tiles it was to hold."""

class TileCountError(Error):
    """A new stream of another tile count than the stream it would replace."""

class CutShortError(Error):
    """A packed stream given that ends before its own end."""

class PatchError(Error):
    """An IPS or BPS patch that cannot be applied or made."""

class DecodedStream:
    """The stream that decompress() decoded: its tiles and what zedrin info tells of its size."""

    @property
    def tiles(self) -> bytes:
        """The planar tiles, 16 bytes a tile."""
    @property
    def tile_count(self) -> int: ...
    @property
    def offset(self) -> int: ...
    @property
    def length(self) -> int:
        """The exact length in bytes: the bits the decoder reads, rounded up to a byte."""
    @property
    def span(self) -> int:
        """The bytes fetched, in whole pairs, as the report counts them."""
    @property
    def segments(self) -> int: ...
    @property
    def past_end(self) -> bool: ...
    @property
    def bytes_past_end(self) -> int: ...
    @property
    def report(self) -> str:
        """The two lines of the report, as zedrin decompress prints them."""

class StreamInfo:
    """What info() tells of a stream: what zedrin info --json gives, and its report."""

    @property
    def offset(self) -> int: ...
    @property
    def tile_count(self) -> int: ...
    @property
    def segments(self) -> int: ...
    @property
    def length(self) -> int: ...
    @property
    def span(self) -> int: ...
    @property
    def past_end(self) -> bool: ...
    @property
    def bytes_past_end(self) -> int: ...
    @property
    def exact(self) -> bool:
        """Whether compress() of its tiles gives back exactly its bytes."""
    @property
    def rule(self) -> int:
        """The first rule of scan() that the stream breaks, 1 to 8; 0 when it keeps every one."""
    @property
    def reason(self) -> str:
        """Why it breaks that rule, in words; empty when it keeps every rule. Where rule 1 is
        broken, it names min_tiles=, where zedrin info names --min-tiles."""
    @property
    def report(self) -> str: ...
    def as_dict(self) -> dict[str, Union[int, bool, str]]:
        """The object that zedrin info --json prints, with the same keys in the same order (its
        reason naming min_tiles= for --min-tiles)."""

class FoundStream:
    """A stream that scan() found: a line of zedrin scan, an object of its --json."""

    @property
    def offset(self) -> int: ...
    @property
    def tiles(self) -> bytes:
        """The planar tiles, 16 bytes a tile."""
    @property
    def tile_count(self) -> int: ...
    @property
    def length(self) -> int: ...
    @property
    def segments(self) -> int: ...
    @property
    def exact(self) -> bool: ...
    @property
    def overlaps(self) -> Optional[int]:
        """The offset of the listed stream that it begins inside, or None."""
    @property
    def chance_per_mib(self) -> Optional[float]:
        """Candidates of at least as many tiles (exact ones, where exact) per MiB of random bytes."""
    def as_dict(self) -> dict[str, Union[int, bool, float, None]]:
        """The object that zedrin scan --json lists, with the same keys in the same order."""

def decompress(data: Buffer, offset: int = 0) -> DecodedStream:
    """Decodes the packed stream at offset of data, as zedrin decompress does."""

def compress(tiles: Buffer, smallest: bool = False) -> bytes:
    """The packed stream of planar tiles (at most 255), as zedrin compress writes it."""

def info(data: Buffer, offset: int = 0, min_tiles: int = 4) -> StreamInfo:
    """What zedrin info --json tells of the stream at offset of data."""

def scan(
    data: Buffer,
    min_tiles: int = 4,
    all: bool = False,
    start: int = 0,
    stop: Optional[int] = None,
    threads: Optional[int] = None,
) -> list[FoundStream]:
    """The packed streams of data from start up to stop, as zedrin scan --json lists them.

    threads: how many threads scan (1 to 1024); by default one a processor that the process may
    use, as its affinity mask and CPU quota allow. Offsets end at $7FFFFFFF: data of more than
    2 GiB needs a stop of at most $80000000."""

def insert(
    image: Buffer,
    offset: int,
    stream: Optional[Buffer] = None,
    tiles: Optional[Buffer] = None,
    sheet: Optional[Buffer] = None,
    room: Optional[int] = None,
    fill: Optional[int] = None,
    new_count: bool = False,
    palette: Palette = None,
    layout: Optional[str] = None,
    smallest: bool = False,
    over_streams: bool = False,
    patch_format: Optional[str] = None,
) -> bytes:
    """The new image with a new stream at offset, checked as zedrin insert checks it; with
    patch_format ('ips' or 'bps'), the patch that turns image into it."""

def diff(original: Buffer, changed: Buffer, format: str = "bps") -> bytes:
    """The IPS or BPS patch that turns original into changed, as zedrin diff writes it."""

def patch(image: Buffer, patch: Buffer) -> bytes:
    """image with an IPS or BPS patch applied, as zedrin patch applies it."""

def sheet_to_png(tiles: Buffer, columns: int = 16, palette: Palette = None, layout: str = "8x8") -> bytes:
    """The PNG tile sheet of planar tiles, as zedrin convert writes it."""

def sheet_from_png(png: Buffer, palette: Palette = None, layout: Optional[str] = None) -> bytes:
    """The planar tiles of a PNG tile sheet, as zedrin convert reads it."""
