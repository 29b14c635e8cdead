// The text readers on any file: lines hold no line ends and no more than the
// file, a read loop ends, a peek is the next read, and the integer readers
// agree with strtoll on what they accept.

#include "FuzzSupport.hpp"

#include "Vorpa/TextFile.hpp"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A file in memory: a file on disk would cost most of the run's time. The
// text must outlive the file.
FilePtr FileOf(std::string& text)
{
    FilePtr f(fmemopen(text.data(), text.size(), "r"));
    Check(f != nullptr);
    return f;
}

void CheckLine(const std::string& line, std::size_t& total, std::size_t size)
{
    Check(line.find_first_of("\r\n") == std::string::npos);
    total += line.size();
    Check(total <= size);
}

void CheckLineReaders(std::string text)
{
    FilePtr f = FileOf(text);
    std::string line;
    std::size_t total = 0;
    std::size_t reads = 0;
    while (GetLinePN(f.get(), line) != nullptr) {
        CheckLine(line, total, text.size());
        Check(++reads <= text.size() + 1);
    }
    std::istringstream is(text);
    total = 0;
    reads = 0;
    while (GetLinePN(is, line)) {
        CheckLine(line, total, text.size());
        Check(++reads <= text.size() + 1);
    }
}

void CheckPeekAndSkip(std::string text)
{
    FilePtr f = FileOf(text);
    for (;;) {
        SkipWhiteSpace(f.get());
        const bool at_end = std::feof(f.get()) != 0;
        const int peeked = fpeek(f.get());
        Check(at_end || !std::feof(f.get()));
        const int read = std::fgetc(f.get());
        Check(peeked == read);
        if (read == EOF) {
            break;
        }
    }
}

// What strtoll, which reports overflow, makes of the text in the given base.
bool StrtollReads(const char* text, int base, int& value)
{
    errno = 0;
    char* end = nullptr;
    const long long wide = std::strtoll(text, &end, base);
    value = static_cast<int>(wide);
    return end != text && errno != ERANGE && wide >= INT_MIN && wide <= INT_MAX;
}

void CheckIntegerReaders(const std::string& text)
{
    std::string c_text = text.c_str(); // up to the first NUL, as a C text
    int expected = 0;
    const bool decimal = StrtollReads(c_text.c_str(), 10, expected);
    FilePtr f = FileOf(c_text);
    int value = 0;
    const bool read = ReadTextInteger(f.get(), &value);
    Check(read == decimal && (!read || value == expected));

    const bool any_base = StrtollReads(c_text.c_str(), 0, expected);
    const char* cursor = c_text.c_str();
    value = 0;
    const bool read_any = ReadTextIntegerAnyBase(cursor, &value);
    Check(read_any == any_base && (!read_any || value == expected));
    Check(cursor >= c_text.c_str() && cursor <= c_text.c_str() + c_text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckLineReaders(text);
    CheckPeekAndSkip(text);
    CheckIntegerReaders(text);
    return 0;
}
