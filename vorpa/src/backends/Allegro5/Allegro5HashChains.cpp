#include "Vorpa/backends/Allegro5/Allegro5HashChains.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace {

std::uint64_t SharedPrefix(const std::string& a, const std::string& b)
{
    const auto [end_a, end_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::uint64_t>(end_a - a.begin());
}

// The sum, over every two paths, of the prefix they share, from the paths
// sorted: the prefix two paths share is the least of the prefixes shared by
// the neighbours between them, summed for every end at once with a stack
// of those least values, so that a chain of any length costs one sort.
std::uint64_t SharedPrefixesOfPairs(std::vector<std::string>& chain)
{
    std::sort(chain.begin(), chain.end());
    struct Least {
        std::uint64_t shared;
        std::uint64_t pairs;
    };
    std::vector<Least> stack;
    std::uint64_t ending_here = 0;
    std::uint64_t total = 0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const std::uint64_t shared = SharedPrefix(chain[i - 1], chain[i]);
        std::uint64_t pairs = 1;
        while (!stack.empty() && stack.back().shared >= shared) {
            ending_here -= stack.back().shared * stack.back().pairs;
            pairs += stack.back().pairs;
            stack.pop_back();
        }
        stack.push_back({shared, pairs});
        ending_here += shared * pairs;
        total += ending_here;
    }
    return total;
}

} // namespace

// Only the low bits choose the chain; the sign a char is given on this
// platform does not reach them.
std::uint32_t PhysFSChainOf(std::string_view path)
{
    std::uint32_t hash = 5381;
    for (const char c : path) {
        hash = (hash * 33) ^ static_cast<std::uint32_t>(static_cast<unsigned char>(c));
    }
    return hash % kPhysFSChains;
}

std::uint64_t ChainWork(std::vector<std::string> paths, std::uint64_t visit_bytes)
{
    std::array<std::vector<std::string>, kPhysFSChains> chains;
    for (std::string& path : paths) {
        chains[PhysFSChainOf(path)].push_back(std::move(path));
    }
    std::uint64_t work = 0;
    for (std::vector<std::string>& chain : chains) {
        const std::uint64_t length = chain.size();
        const std::uint64_t pairs = length < 2 ? 0 : length * (length - 1) / 2;
        // strcmp reads the byte after the shared prefix too.
        work += pairs * (visit_bytes + 1) + SharedPrefixesOfPairs(chain);
    }
    return work;
}
