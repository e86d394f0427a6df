// zedrin diff and zedrin patch on two 4 MiB images: an image of runs among noise, as graphics and
// code lie in a cartridge image, and the same image after an edit as a translation makes one
// (2,000 stretches of 1 to 40 bytes rewritten, a few runs painted) or with a byte put in at its
// middle, which moves the whole second half. Each case reports the patch's size.
#include <benchmark/benchmark.h>

#include <random>

#include "Patch.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::size_t ImageBytes = 4 << 20;

const TBytes& Original() {
    static const TBytes image = [] {
        std::mt19937 rng(1);
        TBytes bytes(ImageBytes);
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = std::min<std::size_t>(bytes.size() - at, 1 + rng() % 512);
            const bool run = rng() % 3 == 0;
            const auto value = static_cast<std::uint8_t>(rng());
            for (std::size_t i = 0; i < length; ++i)
                bytes[at + i] = run ? value : static_cast<std::uint8_t>(rng());
            at += length;
        }
        return bytes;
    }();
    return image;
}

const TBytes& Edited() {
    static const TBytes image = [] {
        std::mt19937 rng(2);
        TBytes bytes = Original();
        for (int edit = 0; edit < 2000; ++edit) {
            const std::size_t at = rng() % (bytes.size() - 40);
            for (std::size_t i = 0, length = 1 + rng() % 40; i < length; ++i)
                bytes[at + i] = static_cast<std::uint8_t>(rng());
        }
        for (int run = 0; run < 20; ++run)
            std::fill_n(bytes.begin() + rng() % (bytes.size() - 4096), 4096,
                        static_cast<std::uint8_t>(rng()));
        return bytes;
    }();
    return image;
}

const TBytes& Moved() {
    static const TBytes image = [] {
        TBytes bytes = Original();
        bytes.insert(bytes.begin() + ImageBytes / 2, 0x55);
        bytes.pop_back();
        return bytes;
    }();
    return image;
}

void Diff(benchmark::State& state, TPatchFormat format, const TBytes& (*changed)()) {
    std::size_t size = 0;
    for (auto _ : state) {
        const TBytes patch = MakePatch(format, Original(), changed());
        size = patch.size();
        benchmark::DoNotOptimize(patch.data());
    }
    state.counters["patch_bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes));
}

void Apply(benchmark::State& state, TPatchFormat format, const TBytes& (*changed)()) {
    const TBytes patch = MakePatch(format, Original(), changed());
    for (auto _ : state) {
        const TBytes result = ApplyPatch(Original(), patch);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["patch_bytes"] = static_cast<double>(patch.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes));
}

BENCHMARK_CAPTURE(Diff, IpsEdited, TPatchFormat::Ips, Edited)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Diff, BpsEdited, TPatchFormat::Bps, Edited)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Diff, IpsMoved, TPatchFormat::Ips, Moved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Diff, BpsMoved, TPatchFormat::Bps, Moved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Apply, IpsEdited, TPatchFormat::Ips, Edited)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Apply, BpsEdited, TPatchFormat::Bps, Edited)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Apply, BpsMoved, TPatchFormat::Bps, Moved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
