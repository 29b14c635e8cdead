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

int fpeek(std::FILE* f)
{
    if (f == nullptr || std::feof(f) || std::ferror(f)) {
        return EOF;
    }
    const long pos = std::ftell(f);
    const int c = std::fgetc(f);
    if (pos < 0) {
        // A stream that cannot seek (a pipe): push the character back instead
        // of losing it.
        if (c == EOF && !std::ferror(f)) {
            std::clearerr(f);
        } else if (c != EOF) {
            std::ungetc(c, f);
        }
        return c;
    }
    std::fseek(f, pos, SEEK_SET);
    VORPA_ASSERT(pos == std::ftell(f));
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

bool ReadTextInteger(std::FILE* f, int* store)
{
    VORPA_REQUIRE_OR(f, false);
    VORPA_REQUIRE_OR(store, false);
    // Read as "%d" would, without its undefined behaviour on overflow.
    int c = std::fgetc(f);
    while (c != EOF && std::isspace(c)) {
        c = std::fgetc(f);
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        c = std::fgetc(f);
    }
    long long value = 0;
    bool any_digit = false;
    bool overflow = false;
    while (c != EOF && std::isdigit(c)) {
        any_digit = true;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            overflow = true;
            value = static_cast<long long>(INT_MAX) + 1;
        }
        c = std::fgetc(f);
    }
    if (c != EOF) {
        std::ungetc(c, f);
    }
    if (negative) {
        value = -value;
    }
    if (!any_digit || overflow || value > INT_MAX || value < INT_MIN) {
        return false;
    }
    *store = static_cast<int>(value);
    return true;
}

unsigned int SkipSeparators(const std::string& path, unsigned int start)
{
    if (start >= path.size()) {
        return start;
    }
    const std::size_t found = path.find_first_not_of("\\/", start);
    return found == std::string::npos ? static_cast<unsigned int>(path.size()) : static_cast<unsigned int>(found);
}
