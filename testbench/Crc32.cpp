/*
 * Computes the CRC-32 one bit at a time from the low end, starting from all ones and inverting the
 * result.
 */
#include "Crc32.hpp"

namespace vorpatest {

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace vorpatest
