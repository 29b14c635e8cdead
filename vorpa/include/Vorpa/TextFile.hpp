#ifndef VORPA_TEXTFILE_HPP
#define VORPA_TEXTFILE_HPP

// Small readers for text files. None of them opens or closes a file: the
// caller owns the file and its position.

#include <cstdio>
#include <istream>
#include <memory>
#include <string>

// An open file that closes itself: how a caller owns the file it reads.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads one line ending in LF, CR or CR LF into s, line end not included.
// Returns f, also for the empty line read at the end of the file; returns null
// with s empty when f is null, at end of file or in error.
std::FILE* GetLinePN(std::FILE* f, std::string& s);

// The same on an input stream. The stream fails once nothing is left to read,
// so `while (GetLinePN(is, s))` ends.
std::istream& GetLinePN(std::istream& is, std::string& s);

// The next character without consuming it; EOF when f is null, at end of file
// or in error. The end-of-file indicator stays clear. Works on files that
// cannot seek (pipes) too, and costs no system call beyond the buffer's.
int fpeek(std::FILE* f);

// Consumes blanks, tabs, line feeds, form feeds and carriage returns.
void SkipWhiteSpace(std::FILE* f);

// Reads a decimal integer ("%d", leading white space skipped).
bool ReadTextInteger(std::FILE* f, int* store);

// Reads an integer from text as "%i" would: leading white space skipped, a
// sign, then hexadecimal after "0x", octal after "0", decimal otherwise. text
// moves past what was read. A number no int holds is not read (false), and
// nor is text without a number.
bool ReadTextIntegerAnyBase(const char*& text, int* store);

// The index of the first character at or after start that is no separator.
unsigned int SkipSeparators(const std::string& path, unsigned int start);

#endif // VORPA_TEXTFILE_HPP
