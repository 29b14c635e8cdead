#ifndef VORPA_STRINGWORK_HPP
#define VORPA_STRINGWORK_HPP

// Free functions on texts shared by the whole library, and the Indenter that
// every DescribeTo printout uses.

#include <atomic>
#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

// Size of the formatting buffer of StringPrintF, terminating zero included.
// Each call reads it, so it may change at run time.
extern std::atomic<std::uint32_t> STRINGPRINTF_BUFFER_SIZE;

// printf-style formatting, cut off after STRINGPRINTF_BUFFER_SIZE - 1
// characters. "%p" prints an address as lower-case hex digits padded with
// zeros to the width of an address, without "0x"; null is all zeros.
std::string StringPrintF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines: LF, CR and CR LF each count as one line break.
int CountNewLines(const std::string& text);
std::vector<std::string> SplitByNewLines(const std::string& text);
std::vector<std::string> SplitByDelimiterString(const std::string& text, const std::string& delimiter);
std::list<std::string> TokenizeString(const std::string& text, char delimiter);

// Reading parts of texts.
std::string ReadStringUntil(const std::string& text, char stop);
std::string GetArgumentList(const std::string& text, char open, char close);
const char* CopyQuotedString(const char* quote, std::string& out);
const char* SkipWhiteSpace(const char* text);
void TrimTrailingWhiteSpace(char* text);
int MatchingParenthesisIndex(const char* cstr);

// Searches return offsets from the start index. ReverseStringSearch counts
// backwards (0, -1, -2, ...) and returns 1 when the character is not found.
int StringSearch(const std::string& text, int start, char c);
int StringSearch(const std::string& text, int start, const std::string& find);
int ReverseStringSearch(const std::string& text, int start, char c);

// Changing texts.
std::string Replace(std::string text, const char* search, const char* replacement);
char* CStrDup(const char* text); // release with free()
std::string GetGuiText(const std::string& menu_text);
std::string GetGuiUnderlineText(const std::string& menu_text);

// Path strings; the library's paths may use either separator.
std::string GetFileExtension(const std::string& path);
std::string RemoveTrailingSlash(std::string path);
std::string FixFilenameSlashes(std::string path);
std::string GetShortFileName(const std::string& path);
std::string StripFileName(const std::string& path);

// The library's compact text form of numbers: plain decimals from 0.01 up to
// below 1000, one digit before the point and an exponent otherwise.
std::string FormatDouble(double value);
std::string FormatDoubleString(const std::string& printf_text);
std::string MakeDoubleString(bool negative, const std::string& digits, int point, int exponent);

class Indenter {
public:
    std::uint32_t indent_level = 0;
    std::uint32_t num_spaces = 3;
    std::string indent;

    Indenter() = default;
    Indenter(int level, int spaces);

    void SetLevel(std::uint32_t level);
    void SetSpaces(std::uint32_t spaces);

    Indenter& operator++();
    Indenter& operator--();
    Indenter operator++(int);
    Indenter operator--(int);

private:
    void ResetSpaces();
};

std::ostream& operator<<(std::ostream& os, const Indenter& indenter);

#endif // VORPA_STRINGWORK_HPP
