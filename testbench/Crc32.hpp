#ifndef VORPA_TESTBENCH_CRC32_HPP
#define VORPA_TESTBENCH_CRC32_HPP

// The CRC-32 that a PNG chunk and a zip entry both carry, for the files the
// tests write byte by byte.

#include <cstdint>
#include <string>

namespace vorpatest {

std::uint32_t Crc32(const std::string& bytes);

} // namespace vorpatest

#endif // VORPA_TESTBENCH_CRC32_HPP
