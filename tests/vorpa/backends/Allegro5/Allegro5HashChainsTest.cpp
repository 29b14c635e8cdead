// The chains PhysicsFS files entries in, and the work of its lookups in
// them, reckoned from the paths: held against the hash worked out by hand
// and by the test bench on its own, and against every pair of paths
// compared one by one.

#include "ChosenNames.hpp"

#include "Vorpa/backends/Allegro5/Allegro5HashChains.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(Allegro5HashChainsTest, AChainIsPhysFSsHashOfTheWholePathModulo64)
{
    const struct {
        std::string path;
        std::uint32_t chain;
    } cases[] = {
        {"", 5},
        {"a", 4},
        {"a/b", 41},
        {"d1000/f100000", 40},
        {std::string(166, 'p') + "000000", 5},
        {"\xC3\xA9t\xC3\xA9", 17},
        {"\xFF", 26},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhysFSChainOf(c.path), c.chain) << c.path;
        EXPECT_EQ(vorpatest::PhysFSChainOfPath(c.path), c.chain) << c.path;
    }
    for (std::int64_t i = 0; i < 200; ++i) {
        const std::string chosen = vorpatest::ChosenName(3, i, i % 2 == 0);
        EXPECT_EQ(PhysFSChainOf(chosen), vorpatest::PhysFSChainOfPath(chosen)) << chosen;
    }
}

// strcmp reads the prefix two paths share and the byte after it.
std::uint64_t PairByPair(const std::vector<std::string>& paths, std::uint64_t visit_bytes)
{
    std::uint64_t work = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            if (PhysFSChainOf(paths[i]) != PhysFSChainOf(paths[j])) {
                continue;
            }
            const auto ends = std::mismatch(paths[i].begin(), paths[i].end(), paths[j].begin(), paths[j].end());
            work += visit_bytes + 1 + static_cast<std::uint64_t>(ends.first - paths[i].begin());
        }
    }
    return work;
}

std::vector<std::string> Chosen(std::size_t prefix, int count, bool chained)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(vorpatest::ChosenName(prefix, i, chained));
    }
    return names;
}

// Prefixes of one another, of many lengths, in no order.
std::vector<std::string> Mixed()
{
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i) {
        const int length = (i * 37) % 23;
        paths.push_back(std::string(static_cast<std::size_t>(length), static_cast<char>('a' + i % 3)) +
                        std::to_string(i % 7 == 0 ? 0 : i));
    }
    paths.push_back("a");
    paths.push_back("ab");
    return paths;
}

TEST(Allegro5HashChainsTest, TheWorkIsThatOfComparingEveryTwoEntriesOfAChain)
{
    const std::string a = vorpatest::IntoChain("shared-prefix-x", 9);
    const std::string b = vorpatest::IntoChain("shared-prefix-y", 9);
    const struct {
        std::string shape;
        std::vector<std::string> paths;
        std::uint64_t visit_bytes;
    } cases[] = {
        {"none", {}, 128},
        {"one", {"a"}, 128},
        {"two of one chain", {a, b}, 0},
        {"two of one chain, a step weighed", {a, b}, 128},
        {"two of two chains", {"a", "b"}, 128},
        {"300 chosen for one chain", Chosen(40, 300, true), 128},
        {"300 spread over the chains", Chosen(40, 300, false), 128},
        {"folders and their files", {"d", "d/f", "d/g", "e/f", "e", "d/f/h"}, 3},
        {"prefixes of one another", Mixed(), 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChainWork(c.paths, c.visit_bytes), PairByPair(c.paths, c.visit_bytes)) << c.shape;
    }
    // "shared-prefix-" and the byte after it.
    EXPECT_EQ(ChainWork({a, b}, 0), 15u);
}

} // namespace
