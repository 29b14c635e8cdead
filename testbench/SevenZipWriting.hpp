#ifndef VORPA_TESTBENCH_SEVENZIPWRITING_HPP
#define VORPA_TESTBENCH_SEVENZIPWRITING_HPP

// 7z archives written byte by byte, for the tests and the benchmark of the
// file system: one file stored as it is, or many empty files under exactly
// the names given (ASCII), their header plain or LZMA-compressed.

#include <string>
#include <vector>

namespace vorpatest {

// One file of the name, its data stored as it is, the header after it.
std::string SevenZipOf(const std::string& name, const std::string& data);

enum class HeaderPacking { Plain, Lzma };

// Empty files of the names, in the order given: a header and nothing else.
std::string SevenZipOfEmpty(const std::vector<std::string>& names, HeaderPacking packing = HeaderPacking::Plain);

} // namespace vorpatest

#endif // VORPA_TESTBENCH_SEVENZIPWRITING_HPP
