#!/usr/bin/env python3
"""One decompress and one compress of a 255-tile bank from Python, beside the same through a zedrin
process and files, as a script did before the module:

    PYTHONPATH=build/release/python/module python3 bench/python_bench.py \\
        [build/release/cli/zedrin] [../shared/corpus/chr/little-things-hello-ca65.chr]

Prints the median wall-clock time of each over many runs."""
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import zedrin

TILES = 255
TILE_BYTES = 16


def median_seconds(call, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    program = str(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release/cli/zedrin").resolve())
    bank = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else "../shared/corpus/chr/little-things-hello-ca65.chr")
    tiles = bank.read_bytes()[: TILES * TILE_BYTES]
    if len(tiles) != TILES * TILE_BYTES:
        sys.exit(f"{bank} holds fewer than {TILES} tiles")
    stream = zedrin.compress(tiles)
    assert zedrin.decompress(stream).tiles == tiles
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)

        # A script that holds the bytes writes them to a file, runs zedrin and reads what it wrote.
        def through_process(data, name, command, out):
            (folder / name).write_bytes(data)
            subprocess.run([program, command, name, "-o", out, "-q"], cwd=folder, check=True)
            return (folder / out).read_bytes()

        assert through_process(stream, "in.pk", "decompress", "out.chr") == tiles
        assert through_process(tiles, "in.chr", "compress", "out.pk") == stream
        rows = [
            ("decompress", median_seconds(lambda: zedrin.decompress(stream).tiles, 2000),
             median_seconds(lambda: through_process(stream, "in.pk", "decompress", "out.chr"), 200)),
            ("compress", median_seconds(lambda: zedrin.compress(tiles), 500),
             median_seconds(lambda: through_process(tiles, "in.chr", "compress", "out.pk"), 200)),
        ]
    print(f"{TILES} tiles of {bank.name}, a stream of {len(stream)} bytes")
    print("| one call | import zedrin | a zedrin process, through files | |")
    print("|---|---|---|---|")
    for name, module, process in rows:
        print(f"| {name} | {module * 1e3:.3f} ms | {process * 1e3:.2f} ms | {process / module:.0f} times |")


if __name__ == "__main__":
    main()
