#ifndef VORPA_TESTBENCH_PNGFILES_HPP
#define VORPA_TESTBENCH_PNGFILES_HPP

// PNG files written byte by byte, without the image library under test: the
// tile sheets of any size that a client may find, and one cut short as a
// broken download leaves it.

#include <string>

namespace vorpatest {

// The bytes of a PNG of the size, every pixel one opaque grey.
std::string PlainPng(int width, int height);

// The PNG's bytes up to a few bytes into its image data: a decoder reads
// the header, makes its bitmap and then runs out of pixels.
std::string CutInsideImageData(const std::string& png);

} // namespace vorpatest

#endif // VORPA_TESTBENCH_PNGFILES_HPP
