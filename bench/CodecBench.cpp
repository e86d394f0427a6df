// Compress and Decompress on the longest input a stream can carry, 255 tiles: random bytes, the
// costliest tiles for the coder, and a real bank, as the tool meets them. Compress runs with the
// planner of the programs and, in the same run, with the plain relaxation it is held against;
// each reports the most heap memory it held at once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "PackedFormat.h"
#include "ReferencePlanner.h"
#include "TCODEC.h"

// Heap use, counted for the peak_heap_bytes of each benchmark: every allocation carries its size.
namespace {

std::size_t HeapBytes = 0;
std::size_t PeakHeapBytes = 0;
constexpr std::size_t HeapHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + HeapHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    HeapBytes += size;
    PeakHeapBytes = std::max(PeakHeapBytes, HeapBytes);
    return block + HeapHeader;
}

void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - HeapHeader;
    HeapBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t InputBytes = PackedFormat::TileBytes * PackedFormat::MaxTiles;
// Four real banks of 255 tiles and more: a font, a level's tiles, a game's sprites and tiles, and
// the bank whose stream has the most segments (92), so the most headers to write and to read.
const char* const BankName = "little-things-hello-ca65.chr";
const char* const LevelBankName = "nes-scribbles-composite-level.chr";
const char* const GameBankName = "jeznes-graphics.chr";
const char* const ManySegmentsBankName = "8bitworkshop-road.chr";

TBytes RandomTiles() {
    std::mt19937 rng(1);
    TBytes bytes(InputBytes);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The first 255 tiles of a bank, or nothing when the corpus is not at hand.
TBytes BankTiles(const char* name = BankName) {
    std::ifstream in(fs::path(ZEDRIN_CORPUS_DIR) / "chr" / name, std::ios::binary);
    TBytes bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < InputBytes) return {};
    bytes.resize(InputBytes);
    return bytes;
}

enum class TPlanner { Fast, Relaxation, Smallest };

// The row state of the benchmarks' run; no measure depends on what it holds.
TRowState RowState = TRowState::NoColorRow();

std::uint32_t CompressOnce(TBytes& raw, TBytes& packed, TPlanner planner = TPlanner::Fast) {
    const auto codec =
        std::make_unique<TCODEC>(RowState);  // one fresh codec an operation, as the tool uses it
    const auto size = static_cast<std::int32_t>(raw.size());
    switch (planner) {
        case TPlanner::Relaxation:
            return CompressByRelaxation(*codec, raw, packed, size);
        case TPlanner::Smallest:
            return codec->CompressSmallest(raw, packed, size);
        case TPlanner::Fast:
            break;
    }
    return codec->Compress(raw, packed, size);
}

bool HaveInput(benchmark::State& state, const TBytes& raw) {
    if (!raw.empty()) return true;
    state.SkipWithError("a corpus bank is missing under " ZEDRIN_CORPUS_DIR "/chr");
    return false;
}

void CompressWith(benchmark::State& state, TBytes raw, TPlanner planner) {
    if (!HaveInput(state, raw)) return;
    TBytes packed(PackedFormat::MaxPackedBytes(PackedFormat::MaxTiles));
    std::uint32_t length = 0;
    const std::size_t heapBefore = HeapBytes;
    PeakHeapBytes = HeapBytes;
    for (auto _ : state) {
        length = CompressOnce(raw, packed, planner);
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["stream_bytes"] = length;
    state.counters["peak_heap_bytes"] = static_cast<double>(PeakHeapBytes - heapBefore);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * InputBytes);
}

void Compress(benchmark::State& state, TBytes raw) { CompressWith(state, std::move(raw), TPlanner::Fast); }
void CompressByRelaxation(benchmark::State& state, TBytes raw) {
    CompressWith(state, std::move(raw), TPlanner::Relaxation);
}
void CompressSmallest(benchmark::State& state, TBytes raw) {
    CompressWith(state, std::move(raw), TPlanner::Smallest);
}

// Planning alone, on tiles already in the codec: the planner of the programs against the plain one.
void PlanWith(benchmark::State& state, TBytes raw, bool byRelaxation) {
    if (!HaveInput(state, raw)) return;
    TBytes packed(PackedFormat::MaxPackedBytes(PackedFormat::MaxTiles));
    const auto codec = std::make_unique<TCODEC>(RowState);
    codec->Compress(raw, packed, static_cast<std::int32_t>(raw.size()));
    const std::size_t heapBefore = HeapBytes;
    PeakHeapBytes = HeapBytes;
    for (auto _ : state) {
        if (byRelaxation)
            PlanSegmentsByRelaxation(*codec);
        else
            codec->PlanSegments();
        benchmark::DoNotOptimize(codec->SegLen);
    }
    state.counters["peak_heap_bytes"] = static_cast<double>(PeakHeapBytes - heapBefore);
}

void PlanSegments(benchmark::State& state, TBytes raw) { PlanWith(state, std::move(raw), false); }
void PlanSegmentsByRelaxation(benchmark::State& state, TBytes raw) { PlanWith(state, std::move(raw), true); }

void Decompress(benchmark::State& state, TBytes raw) {
    if (!HaveInput(state, raw)) return;
    TBytes packed(PackedFormat::MaxPackedBytes(PackedFormat::MaxTiles));
    packed.resize(CompressOnce(raw, packed));
    TBytes tiles(PackedFormat::ReadWindowBytes);
    for (auto _ : state) {
        const auto codec = std::make_unique<TCODEC>(RowState);
        benchmark::DoNotOptimize(codec->Decompress(packed, tiles));
    }
    state.counters["stream_bytes"] = static_cast<double>(packed.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * InputBytes);
}

}  // namespace

BENCHMARK_CAPTURE(Compress, random_255_tiles, RandomTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compress, bank_255_tiles, BankTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compress, level_bank_255_tiles, BankTiles(LevelBankName))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compress, game_bank_255_tiles, BankTiles(GameBankName))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compress, many_segments_bank_255_tiles, BankTiles(ManySegmentsBankName))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CompressByRelaxation, random_255_tiles, RandomTiles())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompressByRelaxation, bank_255_tiles, BankTiles())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompressByRelaxation, level_bank_255_tiles, BankTiles(LevelBankName))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompressByRelaxation, game_bank_255_tiles, BankTiles(GameBankName))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompressSmallest, random_255_tiles, RandomTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CompressSmallest, bank_255_tiles, BankTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlanSegments, random_255_tiles, RandomTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlanSegments, bank_255_tiles, BankTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlanSegmentsByRelaxation, random_255_tiles, RandomTiles())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanSegmentsByRelaxation, bank_255_tiles, BankTiles())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decompress, random_255_tiles, RandomTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decompress, bank_255_tiles, BankTiles())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decompress, level_bank_255_tiles, BankTiles(LevelBankName))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decompress, game_bank_255_tiles, BankTiles(GameBankName))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decompress, many_segments_bank_255_tiles, BankTiles(ManySegmentsBankName))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
