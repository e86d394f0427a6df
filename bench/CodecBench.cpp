// Compress and Decompress on the longest input a stream can carry, 255 tiles: random bytes, the
// costliest tiles for the coder, and a real bank, as the tool meets them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "PackedFormat.h"
#include "TCODEC.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t InputBytes = PackedFormat::TileBytes * PackedFormat::MaxTiles;
const char* const BankName = "little-things-hello-ca65.chr";

TBytes RandomTiles() {
    std::mt19937 rng(1);
    TBytes bytes(InputBytes);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The first 255 tiles of the bank, or nothing when the corpus is not at hand.
TBytes BankTiles() {
    std::ifstream in(fs::path(ZEDRIN_CORPUS_DIR) / "chr" / BankName, std::ios::binary);
    TBytes bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < InputBytes) return {};
    bytes.resize(InputBytes);
    return bytes;
}

std::uint32_t CompressOnce(TBytes& raw, TBytes& packed) {
    const auto codec = std::make_unique<TCODEC>();  // one fresh codec an operation, as the tool uses it
    return codec->Compress(raw, packed, static_cast<std::int32_t>(raw.size()));
}

bool HaveInput(benchmark::State& state, const TBytes& raw) {
    if (!raw.empty()) return true;
    state.SkipWithError(("no bank " + std::string(BankName) + " under " ZEDRIN_CORPUS_DIR "/chr").c_str());
    return false;
}

void Compress(benchmark::State& state, TBytes raw) {
    if (!HaveInput(state, raw)) return;
    TBytes packed(PackedFormat::MaxPackedBytes(PackedFormat::MaxTiles));
    std::uint32_t length = 0;
    for (auto _ : state) {
        length = CompressOnce(raw, packed);
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["stream_bytes"] = length;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * InputBytes);
}

void Decompress(benchmark::State& state, TBytes raw) {
    if (!HaveInput(state, raw)) return;
    TBytes packed(PackedFormat::MaxPackedBytes(PackedFormat::MaxTiles));
    packed.resize(CompressOnce(raw, packed));
    TBytes tiles(PackedFormat::ReadWindowBytes);
    for (auto _ : state) {
        const auto codec = std::make_unique<TCODEC>();
        benchmark::DoNotOptimize(codec->Decompress(packed, tiles));
    }
    state.counters["stream_bytes"] = static_cast<double>(packed.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * InputBytes);
}

}  // namespace

BENCHMARK_CAPTURE(Compress, random_255_tiles, RandomTiles())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, bank_255_tiles, BankTiles())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decompress, random_255_tiles, RandomTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decompress, bank_255_tiles, BankTiles())->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
