// The scan over 1 MiB: random bytes, where nearly every offset must be turned down within a few
// bits, and an image of corpus banks with their packed streams placed in it, on one thread and on
// every core (threads 0), each with the scan's quick judge of offsets and with CheckStream at every
// offset, the plain reading it replaced. The time of every core is wall-clock time; the CPU time of
// the benchmark's own thread would leave the helpers' out. Each case reports how many streams it
// listed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "Codec.h"
#include "PackedFormat.h"
#include "StreamScanner.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ImageBytes = 1 << 20;

TBytes RandomImage() {
    std::mt19937 rng(1);
    TBytes bytes(ImageBytes);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The corpus banks one after another until 1 MiB is full, with a packed stream of the first 64
// tiles of each bank after the bank's tiles, at odd and even offsets alike; empty when the corpus
// is not at hand.
TBytes CorpusImage() {
    std::vector<TBytes> banks;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(ZEDRIN_CORPUS_DIR) / "chr", error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        TBytes bank(std::istreambuf_iterator<char>(in), {});
        if (bank.size() >= 64 * PackedFormat::TileBytes) banks.push_back(std::move(bank));
    }
    TBytes image;
    for (std::size_t k = 0; !banks.empty() && image.size() < ImageBytes; ++k) {
        const TBytes& bank = banks[k % banks.size()];
        image.insert(image.end(), bank.begin(), bank.end());
        const TBytes packed =
            PackAlone(std::span(bank).first(64 * PackedFormat::TileBytes), TPacking::Default).Stream;
        image.insert(image.end(), packed.begin(), packed.end());
        if (k % 2 == 0) image.push_back(0xEA);
    }
    if (!banks.empty()) image.resize(ImageBytes);
    return image;
}

void Scan(benchmark::State& state, const TBytes& image) {
    if (image.empty()) {
        state.SkipWithError("no corpus banks in " ZEDRIN_CORPUS_DIR);
        return;
    }
    const TScanOptions options{.MinTiles = static_cast<std::uint32_t>(state.range(0)),
                               .Threads = static_cast<unsigned>(state.range(1)),
                               .Reading = static_cast<TOffsetReading>(state.range(2))};
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<TFoundStream> streams = ScanImage(image, options);
        found = streams.size();
        benchmark::DoNotOptimize(streams.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.counters["streams"] = static_cast<double>(found);
}

void BM_ScanRandomBytes(benchmark::State& state) {
    static const TBytes image = RandomImage();
    Scan(state, image);
}

void BM_ScanCorpusImage(benchmark::State& state) {
    static const TBytes image = CorpusImage();
    Scan(state, image);
}

}  // namespace

// Arguments: least tiles, threads (0: one a core), and how offsets are read: 0 the scan's quick
// judge, 1 CheckStream at every offset, the plain way it replaced, side by side in one run.
BENCHMARK(BM_ScanRandomBytes)
    ->ArgNames({"min", "threads", "plain"})
    ->ArgsProduct({{4}, {1}, {0, 1}})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanRandomBytes)
    ->ArgNames({"min", "threads", "plain"})
    ->ArgsProduct({{4}, {0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScanCorpusImage)
    ->ArgNames({"min", "threads", "plain"})
    ->ArgsProduct({{4}, {1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCorpusImage)
    ->ArgNames({"min", "threads", "plain"})
    ->ArgsProduct({{4}, {0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
