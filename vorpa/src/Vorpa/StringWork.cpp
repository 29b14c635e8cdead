/*
 * Provides string helpers: printf-style formatting into std::string capped by a process-wide size,
 * splitting, offset searches, path and menu-text pieces, decimal reformatting of doubles, and an
 * indentation string. StringPrintF hands a whole format to vsnprintf unless it holds %p or %n. In
 * that case FormatEach parses each conversion with ParseConversion and formats it alone through
 * AppendConversion. FormatDouble prints with %.30lg and passes the text through ParseDecimal,
 * RemoveSurplusZeros, Normalise and MakeDoubleString in that order. Indenter rebuilds its cached
 * indent through ResetSpaces after every change.
 */
#include "Vorpa/StringWork.hpp"

#include "Vorpa/Exception.hpp"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

// Read once per StringPrintF call; output holds at most this many characters minus one, and zero
// makes StringPrintF return an empty string.
std::atomic<std::uint32_t> STRINGPRINTF_BUFFER_SIZE{1024};

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The conversions are formatted one by one by the C library, with formats
// that StringPrintF assembled from its caller's (checked) format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void AppendConversion(std::string& out, const std::string& spec, T value)
{
    // snprintf returns the length the whole result needs, so a result fitting in 128 bytes is
    // appended at once. A longer one is formatted again into exactly that size plus the
    // terminator: a 300-character %s gives n = 300 and a 301-byte buffer. A negative n appends
    // nothing.
    char small[128];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) {
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), static_cast<std::size_t>(n));
}
#pragma GCC diagnostic pop

// An address as lower-case hex digits padded to the width of an address.
std::string AddressDigits(const void* address)
{
    // Two hex digits per byte, so 16 digits with 8-byte pointers; %0* takes the width as an
    // argument and pads with zeros.
    constexpr int digits = static_cast<int>(sizeof(void*) * 2);
    char text[digits + 1];
    std::snprintf(text, sizeof text, "%0*" PRIxPTR, digits, reinterpret_cast<std::uintptr_t>(address));
    return text;
}

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };

// One conversion as written after its '%'.
struct Conversion {
    std::string flags;
    std::string width;     // digits, or "*" for a width argument
    std::string precision; // "", or "." followed by digits or "*"
    // The length letters as written, copied into the rebuilt spec so snprintf sees the size the
    // caller asked for; length is the parsed form that picks the va_arg type.
    std::string length_text;
    Length length = Length::None;
    char type = '\0';      // '\0' when the format ends inside the conversion
};

// Moves p past the one or two letters it recognises, reading 'q' as ll; any other character leaves
// p in place and gives None.
Length ParseLength(const char*& p)
{
    switch (*p) {
    case 'h':
        ++p;
        if (*p == 'h') {
            ++p;
            return Length::Char;
        }
        return Length::Short;
    case 'l':
        ++p;
        if (*p == 'l') {
            ++p;
            return Length::LongLong;
        }
        return Length::Long;
    case 'q': ++p; return Length::LongLong;
    case 'j': ++p; return Length::IntMax;
    case 'z': ++p; return Length::Size;
    case 't': ++p; return Length::PtrDiff;
    case 'L': ++p; return Length::LongDouble;
    default: return Length::None;
    }
}

std::string TakeDigitsOrStar(const char*& p)
{
    if (*p == '*') {
        ++p;
        return "*";
    }
    const char* start = p;
    while (IsDigit(*p)) {
        ++p;
    }
    return std::string(start, p);
}

// Reads the conversion that follows a '%' and leaves p after it.
Conversion ParseConversion(const char*& p)
{
    Conversion c;
    // The '\0' test is needed because strchr also finds the terminator of its set, which would
    // take the format's end as a flag.
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) {
        c.flags += *p++;
    }
    c.width = TakeDigitsOrStar(p);
    if (*p == '.') {
        ++p;
        c.precision = "." + TakeDigitsOrStar(p);
    }
    const char* length_start = p;
    c.length = ParseLength(p);
    c.length_text.assign(length_start, p);
    // At the end of the format, type is '\0' and p stays on the terminator, so callers never read
    // past it.
    c.type = *p;
    if (*p != '\0') {
        ++p;
    }
    return c;
}

// "%p" is written our way, and "%n" not at all: both need FormatEach.
bool NeedsOwnFormatting(const char* format)
{
    // %% is skipped as a pair, so "100%%p" holds no %p conversion and goes to vsnprintf.
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        const char type = ParseConversion(p).type;
        if (type == 'p' || type == 'n') {
            return true;
        }
    }
    return false;
}

// Formats conversion by conversion, so that "%p" can be written our way.
std::string FormatEach(const char* format, va_list args, std::size_t limit)
{
    std::string out;
    const char* p = format;
    // The limit is checked only between pieces, so one text run or conversion can push past it;
    // StringPrintF trims the rest.
    while (*p != '\0' && out.size() < limit) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            const std::size_t n = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Conversion c = ParseConversion(p);
        if (c.type == '\0') {
            out.append(start); // an unfinished conversion stays as written
            break;
        }
        // Arguments are taken in printf's order: a '*' width, then a '*' precision, then the
        // value. A width argument of -5 turns "%*d" into "%-5d".
        if (c.width == "*") {
            c.width = std::to_string(va_arg(args, int)); // a negative width reads as the '-' flag
        }
        if (c.precision == ".*") {
            const int precision = va_arg(args, int);
            c.precision = precision < 0 ? "" : "." + std::to_string(precision); // negative: none
        }
        // Example: "%-*.*ld" with 8 and 3 is rebuilt as "%-8.3ld" and then reads a long.
        const std::string spec = "%" + c.flags + c.width + c.precision + c.length_text + c.type;
        switch (c.type) {
        case 'd':
        case 'i':
            // Char and Short fall to the default and read an int, since narrower variadic
            // arguments arrive promoted; the kept 'hh' or 'h' makes snprintf narrow it back. Here
            // 'z' and 't' both read a ptrdiff_t.
            switch (c.length) {
            case Length::Long: AppendConversion(out, spec, va_arg(args, long)); break;
            case Length::LongLong: AppendConversion(out, spec, va_arg(args, long long)); break;
            case Length::IntMax: AppendConversion(out, spec, va_arg(args, std::intmax_t)); break;
            case Length::Size:
            case Length::PtrDiff: AppendConversion(out, spec, va_arg(args, std::ptrdiff_t)); break;
            default: AppendConversion(out, spec, va_arg(args, int)); break;
            }
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            switch (c.length) {
            case Length::Long: AppendConversion(out, spec, va_arg(args, unsigned long)); break;
            case Length::LongLong: AppendConversion(out, spec, va_arg(args, unsigned long long)); break;
            case Length::IntMax: AppendConversion(out, spec, va_arg(args, std::uintmax_t)); break;
            case Length::Size:
            case Length::PtrDiff: AppendConversion(out, spec, va_arg(args, std::size_t)); break;
            default: AppendConversion(out, spec, va_arg(args, unsigned int)); break;
            }
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (c.length == Length::LongDouble) {
                AppendConversion(out, spec, va_arg(args, long double));
            } else {
                AppendConversion(out, spec, va_arg(args, double));
            }
            break;
        case 'c':
            if (c.length == Length::Long) {
                AppendConversion(out, spec, va_arg(args, std::wint_t));
            } else {
                AppendConversion(out, spec, va_arg(args, int));
            }
            break;
        case 's':
            if (c.length == Length::Long) {
                AppendConversion(out, spec, va_arg(args, const wchar_t*));
            } else {
                AppendConversion(out, spec, va_arg(args, const char*));
            }
            break;
        case 'p':
            // Precision and length are dropped, and the digits go through %s with the caller's
            // flags and width: "%20p" becomes "%20s", right-aligning 16 digits, with no 0x prefix,
            // in 20 columns.
            AppendConversion(out, "%" + c.flags + c.width + "s", AddressDigits(va_arg(args, void*)).c_str());
            break;
        // The argument is still consumed, so each later conversion reads its own argument.
        case 'n':
            // Writing through a pointer taken from the arguments is never wanted here.
            (void)va_arg(args, void*);
            break;
        default:
            out.append(start, p);
            break;
        }
    }
    return out;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string FormatAtOnce(const char* format, va_list args, std::uint32_t buffer_size)
{
    // vsnprintf writes at most buffer_size - 1 characters and a terminator but returns the full
    // length, so the string is cut to the smaller of the two. With 1024 and a 2000-character
    // result, n = 2000 and 1023 characters remain. A negative n leaves it empty.
    std::string buffer(buffer_size, '\0');
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    buffer.resize(n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), buffer_size - 1));
    return buffer;
}
#pragma GCC diagnostic pop

} // namespace

std::string StringPrintF(const char* format, ...)
{
    // Loaded once, so both branches and the trim use one limit. The zero check also keeps
    // buffer_size - 1 from wrapping around.
    const std::uint32_t buffer_size = STRINGPRINTF_BUFFER_SIZE.load();
    if (buffer_size == 0 || format == nullptr) {
        return std::string();
    }
    va_list args;
    va_start(args, format);
    std::string out;
    if (NeedsOwnFormatting(format)) {
        out = FormatEach(format, args, buffer_size - 1);
        if (out.size() > buffer_size - 1) {
            out.resize(buffer_size - 1);
        }
    } else {
        out = FormatAtOnce(format, args, buffer_size);
    }
    va_end(args);
    return out;
}

// Counts lines, not breaks: empty text gives 1 and "a\n" gives 2; "\r\n" counts once, while a lone
// "\r" or "\n" counts once each.
int CountNewLines(const std::string& text)
{
    int count = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            ++count;
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text[i] == '\n') {
            ++count;
        }
    }
    return count;
}

std::vector<std::string> SplitByNewLines(const std::string& text)
{
    // Empty text gives one empty line. A final break adds no empty last line, but blank lines
    // inside are kept: "a\n\nb\n" gives a, an empty line, b.
    if (text.empty()) {
        return {std::string()};
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SplitByDelimiterString(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    // An empty delimiter returns the whole text. A leading delimiter gives an empty first piece,
    // but a trailing one adds no empty last piece: "a,,b," split on "," gives a, an empty piece,
    // b.
    if (text.empty()) {
        return pieces;
    }
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t found = text.find(delimiter, pos);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(pos));
            break;
        }
        pieces.push_back(text.substr(pos, found - pos));
        pos = found + delimiter.size();
    }
    return pieces;
}

// Stops at an embedded NUL. The last token is always added, so empty text gives one empty token
// and "a,b," gives a, b and an empty token.
std::list<std::string> TokenizeString(const std::string& text, char delimiter)
{
    std::list<std::string> tokens;
    std::string token;
    for (const char c : text) {
        if (c == '\0') {
            break;
        }
        if (c == delimiter) {
            tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    tokens.push_back(token);
    return tokens;
}

std::string ReadStringUntil(const std::string& text, char stop)
{
    return text.substr(0, text.find(stop));
}

// Takes the text between the first open and the first close after it, without counting nesting:
// "f(a(b))" gives "a(b". No open gives empty; no close gives everything after the open.
std::string GetArgumentList(const std::string& text, char open, char close)
{
    const std::size_t first = text.find(open);
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t begin = first + 1;
    const std::size_t end = text.find(close, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Returns the position just past the closing quote. On nullptr, a missing opening quote or an
// unterminated string it returns nullptr, and out holds whatever was read. Backslashes get no
// special meaning.
const char* CopyQuotedString(const char* quote, std::string& out)
{
    out.clear();
    if (quote == nullptr || *quote != '"') {
        return nullptr;
    }
    const char* p = quote + 1;
    while (*p != '\0' && *p != '"') {
        out += *p++;
    }
    return *p == '"' ? p + 1 : nullptr;
}

const char* SkipWhiteSpace(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    while (*text != '\0' && IsSpace(*text)) {
        ++text;
    }
    return text;
}

void TrimTrailingWhiteSpace(char* text)
{
    if (text == nullptr) {
        return;
    }
    std::size_t n = std::strlen(text);
    while (n > 0 && IsSpace(text[n - 1])) {
        text[--n] = '\0';
    }
}

// The ')' met at depth 1 closes the first '(': "(a(b)c)d" gives 6. Returns -1 when that '(' is
// never closed.
int MatchingParenthesisIndex(const char* cstr)
{
    VORPA_REQUIRE_OR(cstr, -1);
    VORPA_ASSERT(cstr[0] == '(');
    int depth = 0;
    for (int i = 0; cstr[i] != '\0'; ++i) {
        if (cstr[i] == '(') {
            ++depth;
        } else if (cstr[i] == ')') {
            if (depth == 1) {
                return i;
            }
            --depth;
        }
    }
    return -1;
}

// Returns an offset from start, not an index: in "abcabc" from start 2, 'a' is found at index 3
// and 1 is returned. Returns -1 when it is not found or start is out of range.
int StringSearch(const std::string& text, int start, char c)
{
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) {
        return -1;
    }
    const std::size_t found = text.find(c, static_cast<std::size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found) - start;
}

int StringSearch(const std::string& text, int start, const std::string& find)
{
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) {
        return -1;
    }
    const std::size_t found = text.find(find, static_cast<std::size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found) - start;
}

// Searches from start back to index 0 and returns i - start, which is zero or negative: in
// "abcabc" from start 4, 'a' gives -1. A hit is never positive, so 1 signals failure.
int ReverseStringSearch(const std::string& text, int start, char c)
{
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) {
        return 1;
    }
    for (int i = start; i >= 0; --i) {
        if (text[static_cast<std::size_t>(i)] == c) {
            return i - start;
        }
    }
    return 1;
}

// Scanning resumes after the inserted text, so a replacement containing search isn't replaced
// again: Replace("aa", "a", "aa") gives "aaaa". A null replacement deletes each match.
std::string Replace(std::string text, const char* search, const char* replacement)
{
    if (search == nullptr || *search == '\0') {
        return text;
    }
    const std::size_t search_length = std::strlen(search);
    const std::string with = replacement ? replacement : "";
    std::size_t pos = 0;
    while ((pos = text.find(search, pos, search_length)) != std::string::npos) {
        text.replace(pos, search_length, with);
        pos += with.size();
    }
    return text;
}

// The copy comes from malloc and is released with free; returns nullptr for nullptr input or a
// failed allocation.
char* CStrDup(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

namespace {

// Walks a menu text, calling shown(character, underlined) for each character
// that remains once the accelerator signs are gone.
template <typename Shown>
void WalkGuiText(const std::string& menu_text, Shown shown)
{
    // "&&" gives a plain '&' that isn't underlined, and a lone '&' at the end is dropped. For
    // example, "&File && Exit" shows "File & Exit" with only F underlined.
    for (std::size_t i = 0; i < menu_text.size(); ++i) {
        if (menu_text[i] != '&') {
            shown(menu_text[i], false);
        } else if (i + 1 < menu_text.size()) {
            ++i;
            const bool escaped = menu_text[i] == '&';
            shown(menu_text[i], !escaped);
        }
    }
}

} // namespace

std::string GetGuiText(const std::string& menu_text)
{
    std::string text;
    WalkGuiText(menu_text, [&text](char c, bool) { text += c; });
    return text;
}

// Both functions walk the same characters, so the underline is as long as the text: for "&File &&
// Exit" it is '_' followed by ten spaces.
std::string GetGuiUnderlineText(const std::string& menu_text)
{
    std::string underline;
    WalkGuiText(menu_text, [&underline](char, bool underlined) { underline += underlined ? '_' : ' '; });
    return underline;
}

// Takes everything after the last dot, even when that dot lies in a directory name: "dir.v/file"
// gives "v/file".
std::string GetFileExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    return path.substr(dot + 1);
}

std::string RemoveTrailingSlash(std::string path)
{
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

std::string FixFilenameSlashes(std::string path)
{
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// Only backslashes count as separators here, so a path with only forward slashes comes back whole.
std::string GetShortFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StripFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// %.30lg gives up to 30 significant digits, which FormatDoubleString then trims: 1500.0 prints
// "1500" and comes out "1.5e3".
std::string FormatDouble(double value)
{
    return FormatDoubleString(StringPrintF("%.30lg", value));
}

namespace {

// A number taken apart: its sign, its digits, how many of them stand before
// the decimal point, and the power of ten that scales them.
struct DecimalParts {
    bool negative = false;
    std::string digits;
    int point = 0;
    int exponent = 0;
};

// point counts the digits before '.', or all of them when there is no '.'; leading zeros are kept.
// The exponent's sign is read separately. Example: "0.05" gives digits "005", point 1.
DecimalParts ParseDecimal(const std::string& text)
{
    DecimalParts d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    bool has_point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            d.digits += c;
        } else if (c == '.') {
            has_point = true;
            d.point = static_cast<int>(d.digits.size());
        } else if (c == 'e' || c == 'E') {
            ++i;
            bool negative_exponent = false;
            if (i < text.size() && text[i] == '-') {
                negative_exponent = true;
                ++i;
            }
            if (i < text.size() && text[i] == '+') {
                ++i;
            }
            while (i < text.size() && text[i] == '0') {
                ++i;
            }
            d.exponent = std::atoi(text.c_str() + i);
            if (negative_exponent) {
                d.exponent = -d.exponent;
            }
            break;
        }
    }
    if (!has_point) {
        d.point = static_cast<int>(d.digits.size());
    }
    return d;
}

// A trailing zero before the point moves one power of ten into the exponent; a trailing zero after
// the point is simply dropped. Leading zeros go with the exponent lowered by their count. "1500"
// becomes digits "15", point 2, exponent 2; "005" becomes "5", exponent -2; "0" leaves no digits.
void RemoveSurplusZeros(DecimalParts& d)
{
    while (!d.digits.empty() && d.digits.back() == '0') {
        if (static_cast<int>(d.digits.size()) - 1 < d.point) {
            --d.point;
            ++d.exponent;
        }
        d.digits.pop_back();
    }
    std::size_t leading = 0;
    while (leading < d.digits.size() && d.digits[leading] == '0') {
        ++leading;
    }
    d.digits.erase(0, leading);
    d.exponent -= static_cast<int>(leading);
}

// Leaves one digit before the point, then writes exponents of 1, 2, -1 and -2 out in plain digits
// with zero padding. "15" at point 2, exponent 2, becomes point 1, exponent 3. "5" at exponent -2
// becomes "005", shown as 0.05. Empty digits from 0 become "0".
void Normalise(DecimalParts& d)
{
    if (d.point > 1) {
        d.exponent += d.point - 1;
        d.point = 1;
    }
    if (d.exponent == 1 || d.exponent == 2) {
        d.point += d.exponent;
        d.exponent = 0;
        if (static_cast<int>(d.digits.size()) < d.point) {
            d.digits.append(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
        }
    } else if (d.exponent == -1 || d.exponent == -2) {
        d.digits.insert(0, static_cast<std::size_t>(-d.exponent), '0');
        d.exponent = 0;
    }
}

} // namespace

std::string FormatDoubleString(const std::string& printf_text)
{
    DecimalParts d = ParseDecimal(printf_text);
    RemoveSurplusZeros(d);
    Normalise(d);
    return MakeDoubleString(d.negative, d.digits, d.point, d.exponent);
}

// A point of zero or less puts nothing before '.', so "5" at point 0 gives ".5"; a point at the
// end writes no '.'.
std::string MakeDoubleString(bool negative, const std::string& digits, int point, int exponent)
{
    std::string text = negative ? "-" : "";
    const std::size_t before = point > 0 ? static_cast<std::size_t>(point) : 0;
    text += digits.substr(0, before);
    if (digits.size() > before) {
        text += '.';
        text += digits.substr(before);
    }
    if (exponent != 0) {
        text += 'e';
        text += std::to_string(exponent);
    }
    return text;
}

// Clamps a negative level to 0 and spaces below 1 to 1; SetLevel and SetSpaces don't clamp, so
// SetSpaces(0) gives an empty indent.
Indenter::Indenter(int level, int spaces)
    : indent_level(level < 0 ? 0u : static_cast<std::uint32_t>(level)),
      num_spaces(spaces < 1 ? 1u : static_cast<std::uint32_t>(spaces))
{
    ResetSpaces();
}

void Indenter::SetLevel(std::uint32_t level)
{
    indent_level = level;
    ResetSpaces();
}

void Indenter::SetSpaces(std::uint32_t spaces)
{
    num_spaces = spaces;
    ResetSpaces();
}

Indenter& Indenter::operator++()
{
    SetLevel(indent_level + 1);
    return *this;
}

Indenter& Indenter::operator--()
{
    // The level is unsigned, so decrementing stops at 0 instead of wrapping.
    if (indent_level > 0) {
        SetLevel(indent_level - 1);
    }
    return *this;
}

Indenter Indenter::operator++(int)
{
    Indenter before = *this;
    ++*this;
    return before;
}

Indenter Indenter::operator--(int)
{
    Indenter before = *this;
    --*this;
    return before;
}

void Indenter::ResetSpaces()
{
    indent.assign(static_cast<std::size_t>(indent_level) * num_spaces, ' ');
}

std::ostream& operator<<(std::ostream& os, const Indenter& indenter)
{
    return os << indenter.indent;
}
