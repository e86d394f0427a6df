#include <windows.h>

#include <bit>

#include "UsableCpus.h"

unsigned UsableCpus() {
    // The mask covers the process's processor group, which is where its threads start.
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return 1;
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}
