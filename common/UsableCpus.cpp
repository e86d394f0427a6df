/*
 * Reads cgroup CPU quotas. CpusOfQuota turns one cpu.max text into whole processors, rounded up.
 * QuotaCpus finds the process's cgroup in its membership text and keeps the least quota from that
 * level up to the mounted root.
 */
#include "UsableCpus.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ParseNumber(std::string_view text, std::uint64_t& value) {
    // from_chars takes no blanks or sign here and the whole text must be digits, so "max" fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<unsigned> CpusOfQuota(std::string_view cpuMax) {
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' ')) cpuMax.remove_suffix(1);
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::uint64_t quota = 0, period = 0;
    if (!ParseNumber(cpuMax.substr(0, space), quota) || !ParseNumber(cpuMax.substr(space + 1), period) ||
        quota == 0 || period == 0)
        return std::nullopt;
    // Rounded up: 150000 over 100000 gives 1, plus 1 for the remainder, so 2.
    const std::uint64_t cpus = quota / period + (quota % period != 0);
    return static_cast<unsigned>(std::min<std::uint64_t>(cpus, UINT32_MAX));
}

std::optional<unsigned> QuotaCpus(const std::filesystem::path& root, std::string_view membership) {
    // The unified hierarchy's line is "0::/path"; the lines of older hierarchies name controllers.
    std::string_view path;
    for (std::size_t at = 0; at < membership.size();) {
        const std::size_t end = std::min(membership.find('\n', at), membership.size());
        const std::string_view line = membership.substr(at, end - at);
        // A later "0::" line overrides an earlier one; with none, path stays empty and only root
        // is read.
        if (line.starts_with("0::")) path = line.substr(3);
        at = end + 1;
    }
    // Within a cgroup namespace the path may name nothing under root, whose own quota still holds.
    const std::filesystem::path below = std::filesystem::path(path).relative_path();
    std::filesystem::path level = below.empty() ? root : root / below;
    std::optional<unsigned> least;
    for (;;) {
        std::ifstream file(level / "cpu.max");
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        // A level with no readable file, or with "max", gives none and leaves least unchanged.
        if (const std::optional<unsigned> cpus = CpusOfQuota(text))
            least = std::min(least.value_or(*cpus), *cpus);
        // Stops at root, or once the path has climbed to a bare root that has no parent, so a path
        // outside root still ends.
        if (level == root || !level.has_relative_path() || level.parent_path() == level) break;
        level = level.parent_path();
    }
    return least;
}
