#include "Vorpa/TextFile.hpp"

#include "Vorpa/Exception.hpp"

#include <cctype>
#include <climits>

std::FILE* GetLinePN(std::FILE* f, std::string& s)
{
    s.clear();
    if (f == nullptr || std::feof(f) || std::ferror(f)) {
        return nullptr;
    }
    for (;;) {
        const int c = std::fgetc(f);
        if (c == EOF || c == '\n') {
            break;
        }
        if (c == '\r') {
            if (fpeek(f) == '\n') {
                std::fgetc(f);
            }
            break;
        }
        s += static_cast<char>(c);
    }
    return f;
}

std::istream& GetLinePN(std::istream& is, std::string& s)
{
    s.clear();
    if (!is.good()) {
        // Past the last line: report it, or a read loop would never end.
        is.setstate(std::ios::failbit);
        return is;
    }
    bool extracted = false;
    char c = '\0';
    while (is.get(c)) {
        extracted = true;
        if (c == '\r') {
            if (is.peek() == '\n') {
                is.get(c);
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        s += c;
    }
    // A last line without a line end is still a line: only a read that found
    // nothing at all fails, so `while (GetLinePN(is, s))` keeps it.
    if (extracted && is.eof() && !is.bad()) {
        is.clear(std::ios::eofbit);
    }
    return is;
}

// Read and pushed back through the file's buffer: seeking back would cost a
// system call per peek (one per CR of a line reader), and a pipe cannot seek.
int fpeek(std::FILE* f)
{
    if (f == nullptr || std::feof(f) || std::ferror(f)) {
        return EOF;
    }
    const int c = std::fgetc(f);
    if (c != EOF) {
        std::ungetc(c, f);
    } else if (!std::ferror(f)) {
        std::clearerr(f);
    }
    return c;
}

void SkipWhiteSpace(std::FILE* f)
{
    if (f == nullptr) {
        return;
    }
    for (;;) {
        const int c = std::fgetc(f);
        if (c == EOF) {
            return;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') {
            std::ungetc(c, f);
            return;
        }
    }
}

namespace {

// Characters of a file, one at a time.
class FileChars {
public:
    explicit FileChars(std::FILE* file) : f(file) {}
    int Get() { return std::fgetc(f); }
    void Unget(int c)
    {
        if (c != EOF) {
            std::ungetc(c, f);
        }
    }

private:
    std::FILE* f;
};

// Characters of a text, one at a time; the text's position follows the reads.
class TextChars {
public:
    explicit TextChars(const char*& text) : p(text) {}
    int Get() { return *p != '\0' ? static_cast<unsigned char>(*p++) : EOF; }
    void Unget(int c)
    {
        if (c != EOF) {
            --p;
        }
    }

private:
    const char*& p;
};

int DigitValue(int c, int base)
{
    int value = base;
    if (std::isdigit(c)) {
        value = c - '0';
    } else if (std::isxdigit(c)) {
        value = std::tolower(c) - 'a' + 10;
    }
    return value < base ? value : -1;
}

// Reads an integer as "%d" (any_base false) or "%i" (any_base true: "0x"
// starts a hexadecimal number, "0" an octal one) would, without their
// undefined behaviour on overflow: a number no int holds is not read.
template <typename Chars>
bool ReadInteger(Chars& chars, bool any_base, int* store)
{
    int c = chars.Get();
    while (c != EOF && std::isspace(c)) {
        c = chars.Get();
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        c = chars.Get();
    }
    int base = 10;
    bool any_digit = false;
    if (any_base && c == '0') {
        any_digit = true;
        base = 8;
        c = chars.Get();
        if (c == 'x' || c == 'X') {
            base = 16;
            c = chars.Get();
        }
    }
    long long value = 0;
    bool overflow = false;
    for (int digit = DigitValue(c, base); digit >= 0; digit = DigitValue(c, base)) {
        any_digit = true;
        value = value * base + digit;
        if (value > static_cast<long long>(INT_MAX) + 1) {
            overflow = true;
            value = static_cast<long long>(INT_MAX) + 1;
        }
        c = chars.Get();
    }
    chars.Unget(c);
    if (negative) {
        value = -value;
    }
    if (!any_digit || overflow || value > INT_MAX || value < INT_MIN) {
        return false;
    }
    *store = static_cast<int>(value);
    return true;
}

} // namespace

bool ReadTextInteger(std::FILE* f, int* store)
{
    VORPA_REQUIRE_OR(f, false);
    VORPA_REQUIRE_OR(store, false);
    FileChars chars(f);
    return ReadInteger(chars, false, store);
}

bool ReadTextIntegerAnyBase(const char*& text, int* store)
{
    VORPA_REQUIRE_OR(text, false);
    VORPA_REQUIRE_OR(store, false);
    TextChars chars(text);
    return ReadInteger(chars, true, store);
}

unsigned int SkipSeparators(const std::string& path, unsigned int start)
{
    if (start >= path.size()) {
        return start;
    }
    const std::size_t found = path.find_first_not_of("\\/", start);
    return found == std::string::npos ? static_cast<unsigned int>(path.size()) : static_cast<unsigned int>(found);
}
