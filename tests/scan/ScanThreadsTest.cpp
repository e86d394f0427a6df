// The scan starts the threads it is asked for, and by default one a processor that the process
// may use, not one a processor of the machine; the list it gives does not depend on them.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "StreamScanner.h"

namespace {

std::size_t ThreadsOfProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

struct TScanSeen {
    std::size_t MostThreads = 0;  // while the scan ran
    std::vector<std::uint64_t> Offsets;
};

TScanSeen ScanCounting(const TBytes& image, unsigned threads) {
    TScanSeen seen;
    const std::size_t before = ThreadsOfProcess();
    const auto found = ScanImage(image, {.Threads = threads}, [&](std::uint64_t, std::uint64_t) {
        seen.MostThreads = std::max(seen.MostThreads, ThreadsOfProcess() - before + 1);
    });
    for (const TFoundStream& stream : found) seen.Offsets.push_back(stream.Offset);
    return seen;
}

TEST(ScanThreads, AsManyAsAskedOrTheProcessMayUse) {
    std::mt19937 chance(77);
    TBytes image(4 << 20);
    for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(chance());

    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    const int cpu = [&] {
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &original)) return i;
        return 0;
    }();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const TScanSeen byDefault = ScanCounting(image, 0);
    const TScanSeen three = ScanCounting(image, 3);
    ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);

    EXPECT_EQ(byDefault.MostThreads, 1u) << "on one processor";
    EXPECT_EQ(three.MostThreads, 3u);
    EXPECT_EQ(three.Offsets, byDefault.Offsets);
    EXPECT_FALSE(byDefault.Offsets.empty());
}

}  // namespace
