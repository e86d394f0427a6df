#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "UsableCpus.h"

namespace {

// The processors of the calling thread's affinity mask, asked in a set large enough for the
// machine's processor numbers; none where the system will not say.
std::optional<unsigned> AffinityCpus() {
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) return std::nullopt;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        const bool known = ::sched_getaffinity(0, bytes, set) == 0;
        const int count = known ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (known) return static_cast<unsigned>(count);
        if (errno != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

unsigned UsableCpus() {
    unsigned cpus = AffinityCpus().value_or(1);
    std::ifstream file("/proc/self/cgroup");
    const std::string membership{std::istreambuf_iterator<char>(file), {}};
    if (const std::optional<unsigned> quota = QuotaCpus("/sys/fs/cgroup", membership))
        cpus = std::min(cpus, *quota);
    return std::max(cpus, 1u);
}
