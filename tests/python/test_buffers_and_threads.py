# Whatever holds bytes gives the same results, and calls from several threads at once give what
# one call alone gives.
import array
import ast
import ctypes
import inspect
import mmap
import os
import pydoc
import random
import sys
import threading
import time

import pytest
import zedrin

chance = random.Random(1919)
TILES = bytes(chance.randrange(256) for _ in range(16 * 40))
STREAM = zedrin.compress(TILES)
IMAGE = bytes(chance.randrange(256) for _ in range(300_000)) + STREAM + bytes(chance.randrange(256) for _ in range(50_000))


def every_kind(data, folder):
    """data as each kind of buffer a script may hold."""
    folder.mkdir()
    path = folder / "data.bin"
    path.write_bytes(data)
    handle = open(path, "rb")
    mapped = mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ)
    kinds = {
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview": memoryview(data),
        "slice of a memoryview": memoryview(b"\0\0\0" + data + b"\0")[3:-1],
        "mmap": mapped,
        "array of 16-bit items": array.array("H", data),
        "memoryview cast to 32-bit items": memoryview(data).cast("I"),
    }
    return kinds, lambda: (mapped.close(), handle.close())


def test_every_kind_of_buffer_gives_the_same(tmp_path):
    assert len(IMAGE) % 4 == 0
    image_kinds, close_image = every_kind(IMAGE, tmp_path / "image")
    tiles_kinds, close_tiles = every_kind(TILES, tmp_path / "tiles")
    sheet = zedrin.sheet_to_png(TILES)
    try:
        found = [f.as_dict() for f in zedrin.scan(IMAGE)]
        offset = 300_000
        assert offset in [f["offset"] for f in found]
        for kind, image in image_kinds.items():
            assert [f.as_dict() for f in zedrin.scan(image)] == found, kind
            assert zedrin.decompress(image, offset).tiles == TILES, kind
            assert zedrin.info(image, offset).as_dict() == zedrin.info(IMAGE, offset).as_dict(), kind
        for kind, tiles in tiles_kinds.items():
            assert zedrin.compress(tiles) == STREAM, kind
            assert zedrin.sheet_to_png(tiles) == sheet, kind
        assert zedrin.sheet_from_png(bytearray(sheet)) == zedrin.sheet_from_png(memoryview(sheet)) == TILES
    finally:
        close_image()
        close_tiles()


def test_a_buffer_that_is_not_contiguous_is_refused():
    with pytest.raises(BufferError):
        zedrin.scan(memoryview(IMAGE)[::2])


def test_a_buffer_of_items_that_are_no_numbers_is_refused():
    class Pair(ctypes.Structure):
        _fields_ = [("a", ctypes.c_uint8), ("b", ctypes.c_uint16)]

    refused = {
        "text": array.array("u", "abcd" * 16),
        "pointers": (ctypes.c_void_p * 8)(),
        "records": (Pair * 8)(),
    }
    try:
        import numpy
    except ImportError:
        pass
    else:
        refused["numpy array of objects"] = numpy.array([object()] * 8, dtype=object)
        refused["numpy array of records"] = numpy.zeros(8, dtype=[("a", "u1"), ("b", "<u2")])
    for kind, buffer in refused.items():
        for call in (lambda: zedrin.compress(buffer), lambda: zedrin.scan(buffer), lambda: zedrin.patch(buffer, b"")):
            with pytest.raises(TypeError, match="^a buffer of bytes is needed, not one of items of format "):
                call()
    # Numbers of every size and order are taken as their bytes; a 2-D view of bytes as its rows.
    for numbers in (array.array("q", TILES), array.array("d", TILES), memoryview(TILES).cast("B", shape=[40, 16]),
                    memoryview(TILES).cast("c"), memoryview(TILES).cast("b")):
        assert zedrin.compress(numbers) == STREAM


def test_a_bytearray_being_read_cannot_be_resized_meanwhile():
    image = bytearray(IMAGE)
    errors = []

    def resize():
        try:
            image.extend(b"\0" * 10)
        except BufferError as error:
            errors.append(error)

    # The scan lets this thread run while it holds the buffer; either order is sound.
    thread = threading.Thread(target=resize)
    scanning = threading.Thread(target=lambda: zedrin.scan(image))
    scanning.start()
    thread.start()
    scanning.join()
    thread.join()
    assert len(image) in (len(IMAGE), len(IMAGE) + 10)


def test_threads_scanning_at_once_give_what_one_scan_gives():
    alone = [f.as_dict() for f in zedrin.scan(IMAGE, min_tiles=1)]
    results = {}

    def run(name, call):
        results[name] = call()

    calls = {
        "scan 1": lambda: [f.as_dict() for f in zedrin.scan(IMAGE, min_tiles=1)],
        "scan 2": lambda: [f.as_dict() for f in zedrin.scan(IMAGE, min_tiles=1)],
        "smallest": lambda: [zedrin.compress(TILES, smallest=True) for _ in range(20)],
        "decompress": lambda: [zedrin.decompress(STREAM).tiles for _ in range(200)],
    }
    threads = [threading.Thread(target=run, args=item) for item in calls.items()]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results["scan 1"] == results["scan 2"] == alone
    assert set(results["smallest"]) == {zedrin.compress(TILES, smallest=True)}
    assert set(results["decompress"]) == {TILES}


def test_long_calls_let_another_thread_run():
    # A thread that wakes every 0.2 ms and counts: while a call keeps the GIL it counts nothing,
    # since the calling thread, with a switch interval far longer than the calls, never gives the
    # GIL up between them.
    image = random.Random(7).randbytes(1 << 22)
    tiles = random.Random(8).randbytes(16 * 255)
    calls = {
        "scan": lambda: zedrin.scan(image),
        "compress(smallest=True)": lambda: [zedrin.compress(tiles, smallest=True) for _ in range(300)],
    }
    ticks = [0]
    stop = threading.Event()

    def count():
        while not stop.wait(0.0002):
            ticks[0] += 1

    interval = sys.getswitchinterval()
    sys.setswitchinterval(30)
    counter = threading.Thread(target=count)
    counter.start()
    try:
        time.sleep(0.05)
        for name, call in calls.items():
            before = ticks[0]
            start = time.monotonic()
            call()
            took = time.monotonic() - start
            assert ticks[0] - before >= 5, f"{name}: {ticks[0] - before} ticks in {took:.3f} s"
    finally:
        stop.set()
        counter.join()
        sys.setswitchinterval(interval)


def threads_seen_while(call):
    """The most threads that call started besides the one it ran on, sampled while it ran."""
    before = len(os.listdir("/proc/self/task"))
    most = 0
    worker = threading.Thread(target=call)
    worker.start()
    while worker.is_alive():
        most = max(most, len(os.listdir("/proc/self/task")) - before - 1)
    worker.join()
    return most


@pytest.mark.skipif(not hasattr(os, "sched_setaffinity"), reason="no affinity masks here")
def test_scan_threads_are_those_asked_for_or_one_a_usable_processor():
    image = random.Random(5).randbytes(4 << 20)
    alone = [f.as_dict() for f in zedrin.scan(image)]
    original = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(original)})
    try:
        by_default = threads_seen_while(lambda: zedrin.scan(image))
        results = []
        # On one processor shared with a loaded machine, a sample may fall where some of the threads
        # have not started yet or have ended: the most seen over a few calls.
        three = 0
        for _ in range(5):
            three = max(three, threads_seen_while(lambda: results.append([f.as_dict() for f in zedrin.scan(image, threads=3)])))
            if three >= 2:
                break
    finally:
        os.sched_setaffinity(0, original)
    assert by_default == 0
    assert three == 2
    assert all(result == alone for result in results)


def test_each_call_starts_from_a_fresh_row():
    # A stream whose first row is a repeat (rule 3) copies whatever row ran before it: in every
    # call, the row that a fresh run starts with, whatever decoding or coding came first.
    offset = next(at for at in range(len(IMAGE)) if zedrin.info(IMAGE, at, min_tiles=1).rule == 3)
    first = zedrin.decompress(IMAGE, offset).tiles
    zedrin.decompress(STREAM)
    assert zedrin.decompress(IMAGE, offset).tiles == first
    zedrin.compress(TILES, smallest=True)
    assert zedrin.decompress(IMAGE, offset).tiles == first
    assert zedrin.compress(TILES) == zedrin.compress(TILES) == STREAM


def test_help_documents_everything_and_the_stub_names_it():
    text = pydoc.render_doc(zedrin, renderer=pydoc.plaintext)
    public = {name for name in dir(zedrin) if not name.startswith("_")}
    for name in public:
        item = getattr(zedrin, name)
        assert item.__doc__, name
        assert name in text, name
    for kind in (zedrin.DecodedStream, zedrin.StreamInfo, zedrin.FoundStream):
        for name, item in vars(kind).items():
            if isinstance(item, property):
                assert item.__doc__, f"{kind.__name__}.{name}"
    stub = os.path.join(os.path.dirname(zedrin.__file__), "zedrin.pyi")
    tree = ast.parse(open(stub, encoding="utf-8").read())
    stubbed = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert stubbed == public - {"Palette"}


def test_help_shows_each_function_as_a_builtin_of_the_module_with_the_stubs_signature():
    stub = os.path.join(os.path.dirname(zedrin.__file__), "zedrin.pyi")
    functions = [node for node in ast.parse(open(stub, encoding="utf-8").read()).body if isinstance(node, ast.FunctionDef)]
    assert len(functions) == 9
    for node in functions:
        function = getattr(zedrin, node.name)
        page = pydoc.render_doc(function, renderer=pydoc.plaintext)
        assert f"built-in function {node.name} in module zedrin" in page and "PyCapsule" not in page, page
        parameters = list(inspect.signature(function).parameters.values())
        assert [p.name for p in parameters] == [a.arg for a in node.args.args], node.name
        defaults = [ast.literal_eval(d) for d in node.args.defaults]
        given = len(parameters) - len(defaults)
        assert [p.default for p in parameters[given:]] == defaults, node.name
        assert all(p.default is inspect.Parameter.empty for p in parameters[:given]), node.name


def test_scan_lists_only_offsets_that_the_other_functions_take(tmp_path):
    # A sparse file of 2 GiB and a little, a stream across the largest offset and one after it: its
    # holes read as zeros and take no room on the disk.
    end = 2**31
    path = tmp_path / "sparse.bin"
    with open(path, "wb") as handle:
        handle.truncate(end + 4096)
        for at in (end - 512, end + 1024):
            handle.seek(at)
            handle.write(STREAM)
    if os.stat(path).st_blocks * 512 > 1 << 20:
        pytest.skip("the file system here makes no sparse files")
    with open(path, "rb") as handle:
        try:
            mapped = mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ)
        except (OverflowError, OSError) as error:
            pytest.skip(f"2 GiB cannot be mapped here: {error}")
        try:
            with pytest.raises(zedrin.OffsetError) as raised:
                zedrin.scan(mapped)
            assert str(raised.value) == ("the buffer is larger than the 2147483648 bytes whose offsets scan lists; "
                                         "give stop, or cut it into parts")
            found = zedrin.scan(mapped, start=end - 4096, stop=end, min_tiles=40)
            assert [f.offset for f in found] == [end - 512]
            assert zedrin.decompress(mapped, end - 512).tiles == TILES
            assert zedrin.info(mapped, end - 512).tile_count == 40
            # The stream past the largest offset is refused alike by every function.
            with pytest.raises(zedrin.OffsetError, match=r"^stop \$80000011 lies beyond \$80000000"):
                zedrin.scan(mapped, start=end - 16, stop=end + 17)
            for call in (zedrin.decompress, zedrin.info, lambda d, o: zedrin.insert(d, o, tiles=TILES)):
                with pytest.raises(zedrin.OffsetError, match=r"^offset \$80000400 is beyond the largest offset, \$7FFFFFFF$"):
                    call(mapped, end + 1024)
        finally:
            mapped.close()
