#include "cli/job_text.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cli/job_file.h"

namespace nandgang::cli {
namespace {

using std::to_string;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kAfterBareValue = " \t\r\n,]}";

bool IsAscii(char character) {
    return static_cast<unsigned char>(character) < 0x80;
}

bool IsAsciiSpace(char character) {
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// The parser recurses once for each part of a dotted key, and sets itself no limit.
void RefuseDeepKeys(std::string_view text) {
    constexpr std::ptrdiff_t kMostDots = 1000;
    std::size_t number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (std::ranges::count(text.substr(start, end - start), '.') > kMostDots) {
            throw InvalidJob("line " + to_string(number) + ": too many dots");
        }
        start = end + 1;
    }
}

// Walks the text as TOML's lexer would, far enough to tell strings and comments from the rest.
class NonAsciiScan {
public:
    explicit NonAsciiScan(std::string_view text) : m_text(text) {
        if (text.starts_with(kByteOrderMark)) m_at = m_line_start = kByteOrderMark.size();
    }

    void Run() {
        while (!AtEnd()) {
            const char next = Next();
            if (next == '#') {
                SkipTo('\n');
            } else if (m_token_may_start && (next == '"' || next == '\'')) {
                String(next);
                m_token_may_start = false;
            } else if (!IsAscii(next)) {
                Refuse("TOML allows no non-ASCII character outside strings and comments");
            } else {
                Follow(next);
                Step();
            }
        }
    }

private:
    // Follows keys, values, arrays and inline tables far enough to know where a key or a value may begin, and so a
    // string. The parser reads a number, a date or a boolean up to white space, a comma, a closing bracket or a
    // comment, so that a quote in it is no string.
    void Follow(char next) {
        if (m_bare_value && kAfterBareValue.find(next) == kAfterBareValue.npos) return;
        m_bare_value = false;
        switch (next) {
            case ' ':
            case '\t':
            case '\r': break;
            case '\n':
                if (m_nesting.empty()) {
                    m_in_value = false;
                    m_token_may_start = true;
                }
                break;
            case '=': m_in_value = m_token_may_start = true; break;
            case '.': m_token_may_start = !m_in_value; break;
            case '[':
                if (m_in_value) m_nesting.push_back(next);
                m_token_may_start = true;
                break;
            case '{':
                if (m_in_value) m_nesting.push_back(next);
                m_token_may_start = std::exchange(m_in_value, false);
                break;
            case ',':
                m_token_may_start = !m_nesting.empty();
                m_in_value = m_token_may_start && m_nesting.back() == '[';
                break;
            case ']':
            case '}':
                if (!m_nesting.empty()) m_nesting.pop_back();
                m_in_value = true;
                m_token_may_start = false;
                break;
            default:
                m_bare_value = m_in_value && m_token_may_start;
                m_token_may_start = false;
                break;
        }
    }

    bool AtEnd() const { return m_at >= m_text.size(); }
    char Next() const { return AtEnd() ? '\0' : m_text[m_at]; }

    void Step() {
        if (AtEnd()) return;
        if (m_text[m_at++] == '\n') {
            ++m_line;
            m_line_start = m_at;
        }
    }

    void String(char quote) {
        if (Opens(std::string(3, quote))) {
            quote == '"' ? MultiLineBasicString() : SkipPastQuotes(quote);
        } else if (Opens(std::string(1, quote))) {
            quote == '"' ? BasicString() : LiteralString();
        }
    }

    bool Opens(std::string_view quotes) {
        if (!m_text.substr(m_at).starts_with(quotes)) return false;
        m_at += quotes.size();
        return true;
    }

    // A single-line string ends at the end of its line at the latest; the parser refuses one that goes on.
    void SkipTo(char end) {
        while (!AtEnd() && Next() != end && Next() != '\n') Step();
    }

    void LiteralString() {
        SkipTo('\'');
        Step();
    }

    void BasicString() {
        while (!AtEnd() && Next() != '"' && Next() != '\n') {
            if (Next() == '\\') Step();
            if (Next() != '\n') Step();
        }
        Step();
    }

    // Up to two quotes before the closing three belong to the string.
    void SkipPastQuotes(char quote) {
        const std::string closing(3, quote);
        while (!AtEnd() && !Opens(closing)) Step();
        while (Next() == quote) Step();
    }

    void MultiLineBasicString() {
        while (!AtEnd() && !Opens("\"\"\"")) {
            if (Next() != '\\') {
                Step();
                continue;
            }
            Step();
            const bool line_ending = IsAsciiSpace(Next());
            while (IsAsciiSpace(Next())) Step();
            if (!IsAscii(Next()))
                Refuse("a non-ASCII character after a backslash in a multi-line string; write \\uXXXX");
            if (!line_ending) Step();
        }
        while (Next() == '"') Step();
    }

    [[noreturn]] void Refuse(const std::string& reason) const {
        const auto line = m_text.substr(m_line_start, m_at - m_line_start);
        const auto continuations = std::ranges::count_if(line, [](char byte) { return (byte & 0xC0) == 0x80; });
        const std::size_t column = line.size() - continuations + 1;
        throw InvalidJob("line " + to_string(m_line) + ", column " + to_string(column) + ": " + reason);
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    std::size_t m_line_start = 0;
    std::string m_nesting;  // the open arrays and inline tables of a value
    bool m_in_value = false;
    bool m_token_may_start = true;
    bool m_bare_value = false;
};

}  // namespace

void CheckJobText(std::string_view text) {
    RefuseDeepKeys(text);
    NonAsciiScan(text).Run();
}

}  // namespace nandgang::cli
