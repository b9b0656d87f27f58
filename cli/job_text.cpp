#include "cli/job_text.h"

#include <algorithm>
#include <utility>

#include "cli/job_file.h"

namespace nandgang::cli {
namespace {

using std::to_string;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kAfterBareValue = " \t\r\n,]}";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// The control characters that a basic string writes with a letter, and the letters.
constexpr std::string_view kLetteredControls = "\b\t\n\f\r";
constexpr std::string_view kControlLetters = "btnfr";
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kLastC1 = 0x9F;

// Far above any job's, and far below the depth at which freeing the parsed tree exhausts the stack.
constexpr std::size_t kDeepest = 1000;

constexpr char32_t kLastCode = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kLastFourDigitCode = 0xFFFF;

bool IsAscii(char character) {
    return static_cast<unsigned char>(character) < 0x80;
}

struct Character {
    std::size_t length = 0;  // in bytes; 0 for invalid UTF-8
    char32_t code = 0;
};

// The character that `text` starts with. UTF-8 that is cut short, overlong, a surrogate or beyond U+10FFFF is
// invalid.
Character DecodeUtf8(std::string_view text) {
    struct Form {
        unsigned char lead_mask, lead_bits;
        std::size_t length;
        char32_t least;
    };
    constexpr Form kForms[] = {
        {0x80, 0x00, 1, 0}, {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const auto lead = static_cast<unsigned char>(text.front());
    const auto form = std::ranges::find_if(kForms, [&](const Form& f) { return (lead & f.lead_mask) == f.lead_bits; });
    if (form == std::end(kForms) || text.size() < form->length) return {};
    char32_t code = lead & static_cast<unsigned char>(~form->lead_mask);
    for (std::size_t at = 1; at < form->length; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte & 0xC0) != 0x80) return {};
        code = code << 6 | (byte & 0x3F);
    }
    if (code < form->least || code > kLastCode || (code >= kFirstSurrogate && code <= kLastSurrogate)) return {};
    return {form->length, code};
}

// The escape of a character in a basic string.
std::string Escape(char32_t code) {
    const int digits = code > kLastFourDigitCode ? 8 : 4;
    std::string escape = digits == 8 ? "\\U" : "\\u";
    for (int digit = digits - 1; digit >= 0; --digit) escape += kHexDigits[code >> (4 * digit) & 0xF];
    return escape;
}

// The escape by which a message shows a character, or nothing where it shows the character as it stands.
std::string MessageEscape(char32_t code, bool quoted) {
    if (code < ' ') {
        const std::size_t letter = kLetteredControls.find(static_cast<char>(code));
        return letter != kLetteredControls.npos ? std::string{'\\', kControlLetters[letter]} : Escape(code);
    }
    if (code >= kDelete && code <= kLastC1) return Escape(code);
    if (quoted && (code == '\\' || code == '"')) return {'\\', static_cast<char>(code)};
    return {};
}

// Only a path from the file system can hold a byte that is no part of valid UTF-8. TOML has no escape for one; \xFF
// shows it plainly, where a stand-in such as '?' or U+FFFD would hide which byte it is.
std::string ByteEscape(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return {'\\', 'x', kHexDigits[value >> 4], kHexDigits[value & 0xF]};
}

}  // namespace

// Walks the text as TOML's lexer would, far enough to tell strings and comments from the rest, and writes it out in
// ASCII.
class Translation {
public:
    Translation(std::string_view text, AsciiJobText& out) : m_text(text), m_out(out) {
        if (text.starts_with(kByteOrderMark)) m_at = kByteOrderMark.size();
    }

    void Run() {
        while (!AtEnd()) {
            const char next = Next();
            if (next == '#') {
                Comment();
            } else if (m_token_may_start && (next == '"' || next == '\'')) {
                String(next);
                m_token_may_start = false;
            } else {
                if (IsAscii(next)) Follow(next);
                Pass(Place::Structure);
            }
        }
        m_out.m_columns.push_back(m_column);
    }

private:
    enum class Place { Structure, Comment, String };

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
                    EndStatement();
                }
                break;
            case '=': m_in_value = m_token_may_start = true; break;
            case '.':
                if (!m_in_value) AddKeyPart();
                m_token_may_start = !m_in_value;
                break;
            case '[':
                if (m_in_value) Open(next);
                m_token_may_start = true;
                break;
            case '{':
                if (m_in_value) Open(next);
                m_token_may_start = std::exchange(m_in_value, false);
                break;
            case ',':
                if (!m_nesting.empty() && m_nesting.back() == '{') EndKeyValue();
                m_token_may_start = !m_nesting.empty();
                m_in_value = m_token_may_start && m_nesting.back() == '[';
                break;
            case ']':
            case '}':
                Close();
                m_in_value = true;
                m_token_may_start = false;
                break;
            default:
                m_bare_value = m_in_value && m_token_may_start;
                m_token_may_start = false;
                break;
        }
    }

    // The depth of a statement: its open arrays and inline tables, and the parts of the dotted keys whose values are
    // open, each of which is a level of the parsed tree.
    void Deepen() {
        if (++m_depth > kDeepest) Refuse("lists, inline tables and dotted keys nest too deep");
    }

    void Open(char bracket) {
        m_nesting.push_back(bracket);
        if (bracket == '{') m_key_parts.push_back(0);
        Deepen();
    }

    void Close() {
        if (m_nesting.empty()) return;
        if (m_nesting.back() == '{') {
            EndKeyValue();
            m_key_parts.pop_back();
        }
        m_nesting.pop_back();
        --m_depth;
    }

    void AddKeyPart() {
        ++m_key_parts.back();
        Deepen();
    }

    void EndKeyValue() { m_depth -= std::exchange(m_key_parts.back(), 0); }

    void EndStatement() {
        m_key_parts = {0};
        m_depth = 0;
    }

    bool AtEnd() const { return m_at >= m_text.size(); }
    char Next() const { return AtEnd() ? '\0' : m_text[m_at]; }
    bool At(std::string_view text) const { return m_text.substr(m_at).starts_with(text); }

    void Step(std::size_t length) {
        const bool line_end = Next() == '\n';
        m_at += length;
        if (line_end) {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
    }

    void Put(std::string_view text) {
        m_out.m_text += text;
        m_out.m_columns.insert(m_out.m_columns.end(), text.size(), m_column);
    }

    // Hands the next character over as it stands if it is ASCII, else as its place allows.
    void Pass(Place place) {
        if (IsAscii(Next())) {
            Put(m_text.substr(m_at, 1));
            Step(1);
            return;
        }
        const Character character = DecodeUtf8(m_text.substr(m_at));
        if (character.length == 0) Refuse("invalid UTF-8");
        if (place == Place::Structure) Refuse("TOML allows no non-ASCII character outside strings and comments");
        Put(place == Place::Comment ? "?" : Escape(character.code));
        Step(character.length);
    }

    void Comment() {
        while (!AtEnd() && Next() != '\n') Pass(Place::Comment);
    }

    void String(char quote) {
        const bool multi_line = At(std::string(3, quote));
        if (quote == '\'') {
            LiteralString(multi_line ? 3 : 1);
        } else if (multi_line) {
            MultiLineBasicString();
        } else {
            BasicString();
        }
    }

    // No escape starts with a non-ASCII character, and its escape would read as one of the backslash.
    void PassBackslash() {
        Pass(Place::Structure);
        if (!AtEnd() && !IsAscii(Next())) Refuse("a backslash before a non-ASCII character; write \\uXXXX");
    }

    // A single-line string ends at the end of its line at the latest; the parser refuses one that goes on.
    void BasicString() {
        Pass(Place::Structure);
        while (!AtEnd() && Next() != '"' && Next() != '\n') {
            if (Next() == '\\') PassBackslash();
            if (!AtEnd() && Next() != '\n') Pass(Place::String);
        }
        if (Next() == '"') Pass(Place::Structure);
    }

    // A line-ending backslash, the white space after it and the characters that follow are handed over as they
    // stand, so that the parser trims the same.
    void MultiLineBasicString() {
        constexpr std::string_view kQuotes = "\"\"\"";
        for (std::size_t quote = 0; quote < kQuotes.size(); ++quote) Pass(Place::Structure);
        while (!AtEnd() && !At(kQuotes)) {
            if (Next() == '\\') PassBackslash();
            if (!AtEnd()) Pass(Place::String);
        }
        while (Next() == '"') Pass(Place::Structure);
    }

    // One that holds a non-ASCII character becomes a basic string of the same value, which escapes its
    // backslashes and double quotes, and keeps its newlines.
    void LiteralString(std::size_t quotes) {
        const std::string_view delimiter = m_text.substr(m_at, quotes);
        const std::size_t begin = m_at + quotes;
        std::size_t end = m_text.size();
        std::size_t closing = 0;
        if (quotes == 1) {
            end = std::min(m_text.find_first_of("'\n", begin), m_text.size());
            if (end < m_text.size() && m_text[end] == '\'') closing = 1;
        } else if (const std::size_t found = m_text.find(delimiter, begin); found != m_text.npos) {
            // Up to two quotes before the closing three belong to the string.
            const std::size_t run = std::min(m_text.find_first_not_of('\'', found), m_text.size()) - found;
            end = found + std::min<std::size_t>(run - quotes, 2);
            closing = quotes;
        }
        if (std::ranges::all_of(m_text.substr(begin, end - begin), IsAscii)) {
            while (m_at < end + closing) Pass(Place::Structure);
            return;
        }
        const std::string basic(quotes, '"');
        Put(basic);
        for (std::size_t quote = 0; quote < quotes; ++quote) Step(1);
        while (m_at < end) {
            if (Next() == '\\' || Next() == '"') Put("\\");
            Pass(Place::String);
        }
        if (closing == 0) return;
        Put(basic);
        for (std::size_t quote = 0; quote < closing; ++quote) Step(1);
        // TOML allows no quote straight after a string, but a multi-line basic string takes up to two double
        // quotes that follow its closing three into its value. A space keeps them out, for the parser to refuse.
        if (Next() == '"') Put(" ");
    }

    [[noreturn]] void Refuse(const std::string& reason) const {
        throw InvalidJob("line " + to_string(m_line) + ", column " + to_string(m_column) + ": " + reason);
    }

    std::string_view m_text;
    AsciiJobText& m_out;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 1;                 // in characters
    std::string m_nesting;                    // the open arrays and inline tables of a value
    std::vector<std::size_t> m_key_parts{0};  // dots of the key being read or of the one whose value is open, of the
                                              // statement and of each open inline table
    std::size_t m_depth = 0;
    bool m_in_value = false;
    bool m_token_may_start = true;
    bool m_bare_value = false;
};

AsciiJobText::AsciiJobText(std::string_view text) {
    m_text.reserve(text.size());
    m_columns.reserve(text.size() + 1);
    Translation(text, *this).Run();
}

std::size_t AsciiJobText::ColumnOf(std::size_t line, std::size_t column) const {
    std::size_t start = 0;
    for (std::size_t number = 1; number < line; ++number) {
        const std::size_t line_end = m_text.find('\n', start);
        if (line_end == m_text.npos) return m_columns.back();
        start = line_end + 1;
    }
    const std::size_t line_end = std::min(m_text.find('\n', start), m_text.size());
    return m_columns[start + std::min(std::max<std::size_t>(column, 1) - 1, line_end - start)];
}

std::string EscapedText(std::string_view text, Quoting quoting) {
    const bool quoted = quoting == Quoting::Double;
    std::string shown = quoted ? "\"" : "";
    while (!text.empty()) {
        const Character character = DecodeUtf8(text);
        if (character.length == 0) {
            shown += ByteEscape(text.front());
            text.remove_prefix(1);
            continue;
        }
        const std::string escape = MessageEscape(character.code, quoted);
        shown += escape.empty() ? text.substr(0, character.length) : escape;
        text.remove_prefix(character.length);
    }
    if (quoted) shown += '"';
    return shown;
}

std::string ShownPath(const std::filesystem::path& path) {
    return EscapedText(path.string(), Quoting::None);
}

}  // namespace nandgang::cli
