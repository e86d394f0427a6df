// How many threads a parallel task of this process should start: one a processor that the
// process may run on, not one a processor of the machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The processors the process's affinity lets it run on, no more than its cgroup's CPU quota gives
// it time for (rounded up), and at least one.
unsigned UsableCpus();

// The processors whose time a cgroup's cpu.max grants ("200000 100000": 2; "150000 100000": 2;
// "max 100000": none); none for text that says nothing clear.
std::optional<unsigned> CpusOfQuota(std::string_view cpuMax);

// The least quota along the way from the process's cgroup up to the root of the cgroup tree
// mounted at root: a cgroup gets no more than its parents. membership is the text of
// /proc/self/cgroup, whose "0::" line names the cgroup; none where no level sets a quota.
std::optional<unsigned> QuotaCpus(const std::filesystem::path& root, std::string_view membership);
