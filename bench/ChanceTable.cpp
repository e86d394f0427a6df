// How often random bytes keep every rule of the scan: the table behind what zedrin scan says of
// chance beside each stream (scan/ChanceTable.cpp). Random bytes are scanned in parts of 16 MiB,
// every candidate counted by its tile count whether the listing would hide it or not, and the
// first part is also scanned as zedrin scan lists it, for the figures of the README.
//
//   zedrin_chance_table [MIB] [SEED]    (default 4096 MiB, seed 1)
//
// It prints the counts of candidates of at least t tiles, t = 1 up to the largest seen, as the
// lines of the table, and a summary on standard error.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "PackedFormat.h"
#include "StreamScanner.h"

namespace {

constexpr std::uint64_t PartBytes = std::uint64_t{16} << 20;
// Half the cores of the machine it was measured on, shared with other work.
constexpr unsigned Threads = 4;

// A part of random bytes and, after it, a read window more, so that a candidate near its end reads
// on as it would in a longer image.
void FillRandom(std::mt19937_64& rng, TBytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = rng();
        for (std::size_t k = 0; k < 8 && i + k < bytes.size(); ++k)
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
}

void PrintListed(const TBytes& part, std::uint32_t minTiles) {
    const std::vector<TFoundStream> listed =
        ScanImage(part, {.MinTiles = minTiles, .To = PartBytes, .Threads = Threads});
    std::size_t exact = 0;
    for (const TFoundStream& stream : listed) exact += stream.Exact;
    std::fprintf(stderr, "listed in the first 16 MiB with --min-tiles %u: %zu, %zu of them exact\n", minTiles,
                 listed.size(), exact);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4096;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const std::uint64_t parts = (mebibytes + 15) / 16;
    std::mt19937_64 rng(seed);
    TBytes part(PartBytes + PackedFormat::ReadWindowBytes);
    std::vector<std::uint64_t> byTiles(PackedFormat::MaxTiles + 1), exactByTiles(PackedFormat::MaxTiles + 1);
    for (std::uint64_t k = 0; k < parts; ++k) {
        FillRandom(rng, part);
        if (k == 0) {
            PrintListed(part, DefaultMinTiles);
            PrintListed(part, 1);
        }
        for (const TFoundStream& stream :
             ScanImage(part, {.MinTiles = 1, .All = true, .To = PartBytes, .Threads = Threads})) {
            ++byTiles[stream.Facts.Tiles];
            exactByTiles[stream.Facts.Tiles] += stream.Exact;
        }
        std::fprintf(stderr, "\r%llu of %llu MiB", static_cast<unsigned long long>((k + 1) * 16),
                     static_cast<unsigned long long>(parts * 16));
    }
    std::fprintf(stderr, "\n");

    std::uint32_t largest = 0;
    for (std::uint32_t t = 1; t <= PackedFormat::MaxTiles; ++t)
        if (byTiles[t] != 0) largest = t;
    std::printf("// %llu bytes of random bytes (seed %llu): candidates of at least t tiles, t = 1 to %u\n",
                static_cast<unsigned long long>(parts * PartBytes), static_cast<unsigned long long>(seed),
                largest);
    std::uint64_t atLeast = 0, exactAtLeast = 0;
    std::vector<std::uint64_t> table(largest + 1), exactTable(largest + 1);
    for (std::uint32_t t = largest; t >= 1; --t) {
        atLeast += byTiles[t];
        exactAtLeast += exactByTiles[t];
        table[t] = atLeast;
        exactTable[t] = exactAtLeast;
    }
    for (const std::vector<std::uint64_t>* counts : {&table, &exactTable}) {
        std::printf("%s\n", counts == &table ? "// every candidate" : "// the exact ones");
        for (std::uint32_t t = 1; t <= largest; ++t)
            std::printf("%llu,%s", static_cast<unsigned long long>((*counts)[t]),
                        t % 10 == 0 || t == largest ? "\n" : " ");
    }
    for (std::uint32_t t = 1; t <= largest; ++t)
        std::fprintf(stderr, "at least %3u tiles: %10llu candidates, %10llu exact, one offset in %.0f\n", t,
                     static_cast<unsigned long long>(table[t]),
                     static_cast<unsigned long long>(exactTable[t]),
                     static_cast<double>(parts * PartBytes) / static_cast<double>(table[t]));
    return 0;
}
