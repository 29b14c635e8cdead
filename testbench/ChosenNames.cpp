#include "ChosenNames.hpp"

#include <array>
#include <cstdio>
#include <vector>

namespace vorpatest {

namespace {

constexpr std::uint32_t kChains = 64;

const std::vector<std::string>& LetterPairs()
{
    static const std::vector<std::string> pairs = [] {
        const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::vector<std::string> all;
        for (const char a : letters) {
            for (const char b : letters) {
                all.push_back({a, b});
            }
        }
        return all;
    }();
    return pairs;
}

// The low bits of the hash alone choose the chain, and the letters after a
// path carry them on as they would after any path with the same low bits:
// a short one of each chain stands for the long ones.
const std::array<std::string, kChains>& ShortPathOfEachChain()
{
    static const std::array<std::string, kChains> short_paths = [] {
        std::array<std::string, kChains> of_chain;
        for (const std::string& pair : LetterPairs()) {
            of_chain[PhysFSChainOfPath(pair)] = pair;
        }
        return of_chain;
    }();
    return short_paths;
}

} // namespace

std::uint32_t PhysFSChainOfPath(const std::string& path)
{
    std::uint32_t hash = 5381;
    for (const unsigned char byte : path) {
        hash = hash * 33 ^ byte;
    }
    return hash % kChains;
}

std::string IntoChain(const std::string& path, std::uint32_t chain)
{
    const std::string& same_bits = ShortPathOfEachChain()[PhysFSChainOfPath(path)];
    for (const std::string& pair : LetterPairs()) {
        if (PhysFSChainOfPath(same_bits + pair) == chain) {
            return path + pair;
        }
    }
    return path;
}

std::string ChosenName(std::size_t prefix, std::int64_t i, bool chained)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(i));
    return IntoChain(std::string(prefix, 'p') + digits, chained ? 0 : static_cast<std::uint32_t>(i) % kChains);
}

std::string FileInFoldersChain(const std::string& folder)
{
    return IntoChain(folder + "/", PhysFSChainOfPath(folder));
}

} // namespace vorpatest
