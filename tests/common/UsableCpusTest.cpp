// The processors a process may use: its affinity mask, bounded by the CPU quota of its cgroup and
// of every cgroup above it.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDirTest.h"
#include "TestFiles.h"
#include "UsableCpus.h"

namespace {

namespace fs = std::filesystem;

// The count is the quota divided by the period, rounded up: 150000/100000 is 1.5, which gives 2,
// and 50000/100000 gives 1. max, a missing field, zero, a negative value or stray characters give
// no count.
TEST(UsableCpus, QuotaTextGivesTheProcessorsItGrantsTimeFor) {
    const struct {
        const char* Text;
        std::optional<unsigned> Cpus;
    } cases[] = {
        {"200000 100000\n", 2u},     {"150000 100000\n", 2u},        {"50000 100000", 1u},
        {"100000 100000", 1u},       {"max 100000\n", std::nullopt}, {"", std::nullopt},
        {"100000", std::nullopt},    {"0 100000", std::nullopt},     {"100000 0", std::nullopt},
        {"-5 100000", std::nullopt}, {"12x 100000", std::nullopt},
    };
    for (const auto& test : cases) EXPECT_EQ(CpusOfQuota(test.Text), test.Cpus) << '"' << test.Text << '"';
}

// Builds a two-level cgroup tree under Dir, with Dir standing as the hierarchy's root.
class CgroupTree : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(Dir / "jobs.slice/job.scope");
    }
    // Writes cpu.max in a folder relative to Dir. An empty folder name writes the root's own file.
    void Quota(const fs::path& folder, const char* text) { WriteText(Dir / folder / "cpu.max", text); }
};

TEST_F(CgroupTree, TheLeastQuotaFromTheProcessCgroupUpHolds) {
    // Read like /proc/self/cgroup: only the line with hierarchy 0 and no controllers names the
    // process's cgroup.
    const char* membership = "2:cpuset:/\n1:name=systemd:/jobs.slice\n0::/jobs.slice/job.scope\n";
    EXPECT_EQ(QuotaCpus(Dir, membership), std::nullopt) << "no level sets a quota";
    Quota("jobs.slice/job.scope", "max 100000\n");
    EXPECT_EQ(QuotaCpus(Dir, membership), std::nullopt);
    Quota("jobs.slice", "300000 100000\n");
    EXPECT_EQ(QuotaCpus(Dir, membership), 3u) << "a parent's quota bounds its children";
    Quota("jobs.slice/job.scope", "150000 100000\n");
    // The scope's 150000 rounds up to 2, which is below the parent's 3, so the lesser count holds.
    EXPECT_EQ(QuotaCpus(Dir, membership), 2u);
    Quota("", "100000 100000\n");
    EXPECT_EQ(QuotaCpus(Dir, membership), 1u) << "the root's quota too";
    // In a cgroup namespace the process's own cgroup is the root, whatever its path says.
    EXPECT_EQ(QuotaCpus(Dir / "jobs.slice", "0::/\n"), 3u);
    // The cgroup path is not found under the given root, so the count comes out as the given
    // root's own quota.
    EXPECT_EQ(QuotaCpus(Dir / "jobs.slice", "0::/elsewhere/gone\n"), 3u);
    // Without a hierarchy-0 line the count also comes from the given root alone.
    EXPECT_EQ(QuotaCpus(Dir / "jobs.slice", "3:cpu:/jobs.slice\n"), 3u) << "only the unified hierarchy";
}

TEST(UsableCpus, FollowsTheAffinityMask) {
    // The mask is saved first and restored before the last check, so later tests run with the full
    // mask.
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    const auto runOn = [](const std::vector<int>& cpus) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int cpu : cpus) CPU_SET(cpu, &set);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
    };
    // Where this machine's own cgroup sets a quota, it bounds the count as well.
    const std::string membership = ReadText("/proc/self/cgroup");
    // No quota becomes UINT_MAX, so taking the minimum leaves the affinity count.
    const unsigned quota = QuotaCpus("/sys/fs/cgroup", membership).value_or(UINT_MAX);
    // With a single CPU the count is 1 whatever the quota, since a valid quota gives at least 1.
    runOn({allowed.back()});
    EXPECT_EQ(UsableCpus(), 1u);
    if (allowed.size() >= 2) {
        runOn({allowed[0], allowed.back()});
        EXPECT_EQ(UsableCpus(), std::min(2u, quota));
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(UsableCpus(), std::min<unsigned>(static_cast<unsigned>(allowed.size()), quota));
}

}  // namespace
