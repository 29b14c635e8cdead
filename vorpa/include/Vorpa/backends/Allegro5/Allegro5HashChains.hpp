#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5HASHCHAINS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5HASHCHAINS_HPP

// The work PhysicsFS 3.0.2 does in its hash chains for an archive's entries,
// told from their paths before it sees the file.
//
// PhysicsFS files each entry under its whole path in one of 64 chains,
// chosen by djb's xor hash of the path (h = h * 33 ^ c from 5381), and finds
// an entry by walking its chain with strcmp: the mount looks each entry up
// before it adds it, and so does every later question about it. The last
// letters of a name choose its chain, so names can be chosen to fill one,
// and each lookup then walks every entry of the archive; a long prefix the
// names share makes each of those comparisons read the whole prefix.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint32_t kPhysFSChains = 64;

// The chain of the entry with that path (from the archive's root, "/"
// between components, none in front).
std::uint32_t PhysFSChainOf(std::string_view path);

// What the mount's lookups cost: for every two entries of one chain, the
// bytes strcmp reads to tell them apart, and visit_bytes more for the step
// to the next entry of the chain, which costs as much as reading that many
// bytes would.
std::uint64_t ChainWork(std::vector<std::string> paths, std::uint64_t visit_bytes);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5HASHCHAINS_HPP
