#ifndef VORPA_TESTBENCH_CHOSENNAMES_HPP
#define VORPA_TESTBENCH_CHOSENNAMES_HPP

// Names chosen for one of PhysicsFS 3.0.2's 64 hash chains, with a long
// prefix they share, and their twins spread over the chains: PhysicsFS
// chooses an entry's chain by djb's xor hash of its whole path
// (h = h * 33 ^ c from 5381) modulo 64. Worked out here on its own, so that
// the file system's reckoning of the chains is held against it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorpatest {

std::uint32_t PhysFSChainOfPath(const std::string& path);

// The path with two letters more, in the chain wanted.
std::string IntoChain(const std::string& path, std::uint32_t chain);

// The i-th name: the prefix of that many letters, six digits, then two
// letters for its chain: the first chain for every name, or each name in
// the chain after the last one's.
std::string ChosenName(std::size_t prefix, std::int64_t i, bool chained);

// The file of the i-th folder of that name, in the folder's own chain.
std::string FileInFoldersChain(const std::string& folder);

} // namespace vorpatest

#endif // VORPA_TESTBENCH_CHOSENNAMES_HPP
