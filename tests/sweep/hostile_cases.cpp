/*
 * Collects what a test needs to feed a program spoilt input, without running anything itself. One
 * part turns a job and the log of a run that went well into named cases, each with a function that
 * spoils a job handed to it later or with the number of a host allocation to fail. The other part
 * makes job-file texts in TOML, some built by hand around awkward characters, some drawn at
 * random. The random texts come from two generators that share one source of choices, so a seed
 * gives the same texts on each run of a build.
 */
#include "hostile_cases.h"

#include <array>
#include <cstdio>
#include <random>

#include "support/SchemeRig.h"
#include "support/non_ascii.h"

namespace nandgang::test {
namespace {

using std::to_string;

// Goes by the settings that were asked for in the logged run, not by those the job holds. A
// setting that was asked for but is not in the job gets no case for its absence, yet still gets
// the odd values.
void AddSettings(std::vector<HostileCase>& cases, const sim::Job& job, const sim::HostLog& log) {
    for (const std::string& name : log.settings_asked) {
        if (job.settings.contains(name)) {
            cases.push_back({'"' + name + "\" absent", [name](sim::Job& spoilt) { spoilt.settings.erase(name); }});
        }
        // Another scheme has an example of its own.
        if (name == sim::kSchemeSetting) continue;
        // The block count is the first number past the device: with 1024 blocks the last one is
        // 1023. The two large values are the highest positive signed 32-bit number and the one
        // that wraps to 0 when 1 is added.
        for (u32 value : {0U, 1U, job.DeviceGeometry().blocks, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
            // The name and value are captured by copy, as the function runs long after the loop
            // has ended.
            cases.push_back({'"' + name + "\" = " + to_string(value),
                             [name, value](sim::Job& spoilt) { spoilt.settings[name] = value; }});
        }
    }
}

// Fills the first blocks, where headers lie, and those at the ends of the selected ranges.
void ReplaceImage(sim::Job& job, bool noise) {
    constexpr u32 kFirstBlocks = 32;
    const Geometry geometry = job.DeviceGeometry();
    // The size has to be taken here, before the image is emptied below. A last block that is only
    // partly filled counts as a whole one, and an empty image gives 0, so that nothing is filled.
    const u32 image_blocks = DivideRoundingUp(sim::Image(job.image, geometry).Size(), geometry.BlockBytes());
    std::vector<u32> blocks = BlockRun(0, std::min(image_blocks, kFirstBlocks));
    for (const sim::BlockRange& range : job.program_blocks.value_or(std::vector<sim::BlockRange>{})) {
        // Only the two ends of a range are added, not what lies between. A block can be listed
        // twice, when a range has one block or begins among the first ones, and is then patched
        // twice from the same arguments.
        blocks.insert(blocks.end(), {range.first, range.last});
    }

    job.image = {};
    for (u32 block : blocks) {
        // A selected range may reach past the image. With an image of 40 blocks and a range of 35
        // to 100, block 35 is filled and block 100 is left out.
        if (block >= image_blocks) continue;
        // The buffer is longer than a block by the 8 bytes that are cut off its front below, so
        // the patch covers the block exactly.
        ByteVector bytes(geometry.BlockBytes() + sizeof(u64));
        if (noise) sim::FillWithPattern(bytes, block, 0);
        // The pattern opens with its own address, which is no noise.
        job.image.patches.push_back({block * geometry.BlockBytes(), {bytes.begin() + sizeof(u64), bytes.end()}});
    }
    // Such an image is full of bad-block marks, and the scheme is to get further than its first page.
    job.settings["Check BB Marker In DataFile"] = 0U;
}

void AddImages(std::vector<HostileCase>& cases) {
    cases.push_back({"an empty image", [](sim::Job& job) { job.image = {}; }});
    cases.push_back({"an image of zeros", [](sim::Job& job) { ReplaceImage(job, false); }});
    cases.push_back({"an image of noise", [](sim::Job& job) { ReplaceImage(job, true); }});
}

// Puts the job on other devices but leaves its image, settings and selected blocks as they were,
// so these may no longer fit. Only the bad blocks are adapted: those past the new device's end are
// dropped, so that the sockets name none that it lacks.
void AddDevices(std::vector<HostileCase>& cases) {
    for (const Geometry& geometry : {kSmallPage8, kSmallPage16, kDefaultDevice, kLargePage16}) {
        const auto spoil = [geometry](sim::Job& job) {
            job.device = geometry;
            for (sim::JobSocket& socket : job.sockets) {
                std::erase_if(socket.bad_blocks, [&](u32 block) { return block >= geometry.blocks; });
            }
        };
        cases.push_back({"pages of " + to_string(geometry.main_bytes) + " bytes on " + to_string(geometry.bus_bits) +
                             " bits, " + to_string(geometry.blocks) + " blocks",
                         spoil});
    }
}

}  // namespace

// Puts each awkward piece in front of the sound text, or into its first list, so that a parser
// meets the piece with valid content still to come.
std::vector<HostileText> HostileJobTexts(const std::string& text) {
    std::vector<HostileText> texts;
    for (const char32_t code : kUnclassedRangeEnds) {
        const std::string character = Utf8(code);
        std::array<char, 8> name{};
        std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(code));
        const std::string of = " " + std::string(name.data());

        std::string in_list = "x = [1," + character + "2]\n" + text;
        // The offset of 3 steps over the three characters searched for, to just behind the
        // bracket. In "b = [1]" the match is at 2 and the character goes in at 5, before the 1. A
        // text without such a list keeps the small list put in front of it above.
        if (const std::size_t list = text.find("= ["); list != text.npos)
            in_list.assign(text).insert(list + 3, character);
        texts.push_back({"a key of" + of, character + " = 1\n" + text});
        texts.push_back({"a list with" + of, in_list});
        texts.push_back({"an inline table with" + of, "x = {a=1," + character + "}\n" + text});
        // In TOML a backslash at the end of a line swallows the white space up to the next other
        // character, so this character is the first thing that the parser looks at after skipping.
        texts.push_back(
            {"a line-ending backslash before" + of, "x = \"\"\"\\\n" + character + "\"\"\"\n" + text, false});
        // TOML allows a space between date and time, so the lone 0 reads as the start of an hour.
        // Each tail then opens another context for the character, and the text behind it brings
        // the quotes and brackets to close it. The last tail completes the time to 07:32:00 and
        // opens a list and a string right behind it.
        for (const std::string tail : {"#", "\n\"", "[\"", "=\"", "{\"", "7:32:00[\"\"\""}) {
            texts.push_back({"a date-time cut short before" + of + " in " + tail,
                             "a = 1979-05-27 0" + tail + character + "\"\"\" = 1]}\n" + text});
        }
    }
    // Each part of a dotted key is a table within the one before. The brackets nest only 41 deep,
    // but the 20 lines with keys of 1000 parts stand for 20000 tables inside each other.
    std::string keys = "k";
    for (int key = 1; key < 1000; ++key) keys += ".k";
    std::string deep = "x = [\n";
    for (int line = 0; line < 20; ++line) deep += "{" + keys + " = [\n";
    for (int line = 0; line < 20; ++line) deep += "]}";
    texts.push_back({"a list of 20 lines, each with 1000 keys in an inline table", deep + "]\n" + text});
    return texts;
}

namespace {

// The random choices of a generator of texts, from its seed.
class SeededPicks {
public:
    explicit SeededPicks(u32 seed) : m_random(seed) {}

protected:
    // Gives 0 to bound - 1, so the bound must be at least 1. Each call moves the generator on, so
    // a call added or removed anywhere changes what a seed gives from there on.
    u32 Below(std::size_t bound) { return static_cast<u32>(m_random() % bound); }

    // The array's size comes from its type, so items can be added without other changes. The
    // result refers into the array and must not outlive it.
    template <typename T, std::size_t N>
    const T& OneOf(const T (&items)[N]) {
        return items[Below(N)];
    }

private:
    std::mt19937 m_random;
};

// Mostly sound TOML, with non-ASCII text in its strings and comments, and then a few pieces put in or cut out at
// random places.
class TextGenerator : SeededPicks {
public:
    using SeededPicks::SeededPicks;

    std::string Text() {
        std::string text;
        for (u32 statement = Below(8) + 1; statement > 0; --statement) text += Statement();
        static const std::string kInvalidUtf8[] = {"\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                                   "\xFF", "\xE3\x81"};
        // The product is 0 in five cases out of eight, so that more than half of the texts stay as
        // their statements made them; the others get one to three changes.
        for (u32 mutation = Below(2) * Below(4); mutation > 0; --mutation) {
            // The position may be the very end of the text. The loop below moves it back from the
            // middle of a UTF-8 character to its first byte, so that an insertion does not split
            // one.
            std::size_t at = Below(text.size() + 1);
            while (at > 0 && at < text.size() && (text[at] & 0xC0) == 0x80) --at;
            switch (Below(8)) {
                // Counts bytes, not characters, so the cut can end inside a character and leave
                // broken UTF-8. At the end of the text it removes nothing.
                case 0: text.erase(at, Below(8)); break;
                case 1: text.insert(at, OneOf(kInvalidUtf8)); break;
                default: text.insert(at, Piece()); break;
            }
        }
        return text;
    }

private:
    // Code points of the ranges that the parser cannot class, next to them, and beyond.
    char32_t Code() {
        // The array holds the first and last code point of each range in turn, hence the half. One
        // more choice than there are ranges is drawn below, and it stands for the other code
        // points.
        constexpr std::size_t kRanges = std::size(kUnclassedRangeEnds) / 2;
        constexpr char32_t kOthers[] = {0x80, 0x85, 0xA0, 0x3000, 0xFEFF, 0xFFFD, 0x1F600, 0x10FFFF};
        const u32 range = Below(kRanges + 1);
        if (range == kRanges) return OneOf(kOthers);
        const char32_t first = kUnclassedRangeEnds[2 * range];
        // Both ends can come up: for a range of 0x100 to 0x103 the bound is 4, and the offset 0 to
        // 3.
        return first + Below(kUnclassedRangeEnds[2 * range + 1] - first + 1);
    }

    std::string Piece() {
        static const std::string kTokens[] = {
            "1979-05-27",
            "1979-05-27 0",
            "07:32:00",
            "1979-05-27T07:32:00Z",
            "1979-05-27 07:32:00.5+01:00",
            "-0x1F",
            "1.5e3",
            "inf",
            "true",
            "\"",
            "'",
            "\"\"\"",
            "'''",
            "\\",
            "\\u",
            "\\U0001F600",
            "\\\n",
            "\\ \n ",
            "[",
            "]",
            "[[",
            "]]",
            "{",
            "}",
            "=",
            ",",
            ".",
            "#",
            " ",
            "\t",
            "\n",
            "\r\n",
            "k",
            "k.k",
            "\"k\"",
            "'k'",
        };
        switch (Below(8)) {
            case 0:
            case 1:
            case 2: return Utf8(Code());
            case 3:
            case 4: return std::string(1, static_cast<char>(' ' + Below(95)));
            default: return OneOf(kTokens);
        }
    }

    std::string Content(bool multi_line) {
        std::string content;
        for (u32 piece = Below(6); piece > 0; --piece) {
            const std::string next = Below(3) == 0 ? Piece() : Utf8(Code());
            // A piece with a line break is dropped, not drawn again, where it would end a comment
            // or a one-line string. Quotes and backslashes stay, so a string can still end early.
            if (multi_line || next.find('\n') == next.npos) content += next;
        }
        return content;
    }

    std::string String(bool multi_line) {
        const std::string quotes = std::string(multi_line ? 3 : 1, Below(2) == 0 ? '"' : '\'');
        return quotes + Content(multi_line) + quotes;
    }

    std::string Value(u32 depth) {
        static const std::string kBare[] = {
            "1", "0x1F", "1.5e3", "true", "1979-05-27", "1979-05-27 07:32:00Z", "07:32:00", "1979-05-27 0"};
        // From depth 3 on only bare values and strings are drawn, which ends the recursion; lists
        // and tables thus nest three deep at most.
        switch (depth < 3 ? Below(5) : Below(3)) {
            case 0: return OneOf(kBare);
            case 1:
            case 2: return String(Below(3) == 0);
            case 3: {
                std::string list = "[";
                for (u32 item = Below(4); item > 0; --item) list += Value(depth + 1) + (Below(2) == 0 ? ",\n" : ", ");
                return list + "]";
            }
            default: {
                std::string table = "{";
                for (u32 item = Below(3); item > 0; --item) table += Key() + " = " + Value(depth + 1) + ", ";
                // Each pair above ends in a comma, which TOML 1.0 allows at the end of a list but
                // not of an inline table, so a fixed last pair follows.
                return table + "k = 1}";
            }
        }
    }

    // There are only four bare names, so keys repeat often and a text may define one twice.
    std::string Key() {
        std::string key;
        for (u32 part = Below(3) + 1; part > 0; --part) {
            if (!key.empty()) key += '.';
            key += Below(2) == 0 ? "k" + to_string(Below(4)) : String(false);
        }
        return key;
    }

    std::string Statement() {
        switch (Below(6)) {
            case 0: return "#" + Content(false) + "\n";
            case 1: return (Below(2) == 0 ? "[" + Key() + "]" : "[[" + Key() + "]]") + "\n";
            default: return Key() + " = " + Value(0) + (Below(3) == 0 ? " #" + Content(false) : "") + "\n";
        }
    }
};

}  // namespace

// One generator runs through all the texts, so each depends on those before it. To get text 7 of a
// seed again, ask for at least 8.
std::vector<HostileText> GeneratedJobTexts(u32 seed, std::size_t count) {
    TextGenerator generator(seed);
    std::vector<HostileText> texts;
    for (std::size_t nth = 0; nth < count; ++nth) {
        texts.push_back({"text " + to_string(nth) + " of seed " + to_string(seed), generator.Text(), false});
    }
    return texts;
}

namespace {

// Makes texts whose non-ASCII characters all come from the table of twin letters and are put into
// strings and comments, next to quotes, backslashes and brackets. Swapping each for its letter
// then gives a text of the same shape.
class TwinGenerator : SeededPicks {
public:
    using SeededPicks::SeededPicks;

    std::string Text() {
        std::string text;
        for (u32 statement = Below(4) + 1; statement > 0; --statement) text += Statement();
        return text;
    }

private:
    std::string NonAscii() { return Utf8(OneOf(kTwinLetters).first); }

    // What may end a string, escape a character, or be misread after a string.
    std::string Follower() {
        static const std::string kFollowers[] = {
            "'", "''", "'''", "''''", "\"", "\"\"", "\"\"\"", "\"\"\"\"", "\\",   "\\\\", "\\\"", "\\'",
            "[", "]",  ",",   "{",    "}",  "#",    " # a",   "\n",       "\\\n", "=",    ".",    " ",
        };
        return OneOf(kFollowers);
    }

    std::string Content() {
        static const std::string kFiller[] = {"a", "b c", "d", "\\u0041"};
        std::string content;
        for (u32 piece = Below(5); piece > 0; --piece) {
            switch (Below(4)) {
                case 0: content += OneOf(kFiller); break;
                case 1: content += Follower(); break;
                default: content += NonAscii() + (Below(2) == 0 ? Follower() : ""); break;
            }
        }
        // Right before the closing delimiter.
        if (Below(2) == 0) content += NonAscii();
        return content;
    }

    std::string String(bool key) {
        const char quote = Below(2) == 0 ? '"' : '\'';
        // A key gets single quotes or double quotes but never three of them, as TOML has no
        // multi-line keys.
        const std::string delimiter(key || Below(2) == 0 ? 1 : 3, quote);
        std::string after;
        // One string in three is followed directly by more. After a closing delimiter of three
        // quotes this tests where the string ends: TOML 1.0 reads """a""" with two more quotes
        // behind it as a string that ends in two quotes.
        if (Below(3) == 0) after = Below(2) == 0 ? std::string(Below(3) + 1, Below(2) == 0 ? '"' : '\'') : Follower();
        return delimiter + Content() + delimiter + after;
    }

    std::string Key() {
        static const std::string kBare[] = {"a", "b", "c", "d"};
        std::string key;
        for (u32 part = Below(2) + 1; part > 0; --part) {
            if (!key.empty()) key += '.';
            key += Below(2) == 0 ? OneOf(kBare) : String(true);
        }
        return key;
    }

    std::string Value(u32 depth) {
        static const std::string kBare[] = {"1", "true", "1.5"};
        // Depth 2 leaves out the last two choices, the list and the table, so that the recursion
        // ends.
        switch (depth < 2 ? Below(6) : Below(4)) {
            case 0: return OneOf(kBare);
            case 1:
            case 2:
            case 3: return String(false);
            case 4: {
                std::string list = "[";
                for (u32 item = Below(3) + 1; item > 0; --item) list += Value(depth + 1) + ", ";
                return list + "]";
            }
            default: {
                std::string table = "{";
                for (u32 item = Below(2) + 1; item > 0; --item)
                    table += (item == 1 ? "" : ", ") + Key() + " = " + Value(depth + 1);
                return table + "}";
            }
        }
    }

    std::string Comment() { return "#" + NonAscii() + (Below(2) == 0 ? Follower() : NonAscii()); }

    std::string Statement() {
        switch (Below(8)) {
            case 0: return Comment() + "\n";
            case 1: return "[" + Key() + "]\n";
            case 2: return "[[" + Key() + "]]\n";
            default: return Key() + " = " + Value(0) + (Below(3) == 0 ? " " + Comment() : "") + "\n";
        }
    }
};

std::string AsciiTwin(std::string text) {
    for (const auto& [code, letter] : kTwinLetters) {
        const std::string character = Utf8(code);
        // The search goes on from the letter just put in, which cannot match a character of
        // several bytes, so the loop ends. The text shrinks as it goes: twins agree in their
        // characters, not in their byte offsets.
        for (std::size_t at = 0; (at = text.find(character, at)) != text.npos;)
            text.replace(at, character.size(), 1, letter);
    }
    return text;
}

}  // namespace

std::vector<TwinTexts> NonAsciiStringTwins(u32 seed, std::size_t count) {
    TwinGenerator generator(seed);
    std::vector<TwinTexts> twins;
    for (std::size_t nth = 0; nth < count; ++nth) {
        std::string text = generator.Text();
        twins.push_back({"twin " + to_string(nth) + " of seed " + to_string(seed), text, AsciiTwin(text)});
    }
    return twins;
}

// The host must already have run the unspoilt job, as its log gives the settings to spoil and its
// memory the number of allocations to fail.
std::vector<HostileCase> HostileCases(const sim::Job& job, sim::Host& host_of_sound_run) {
    std::vector<HostileCase> cases;
    AddSettings(cases, job, host_of_sound_run.Log());
    AddImages(cases);
    AddDevices(cases);
    // Requests count from 1. A run that made three gives three cases, which fail the first, the
    // second and the third; the job itself stays as it is.
    for (u32 nth = 1; nth <= host_of_sound_run.Memory().Requests(); ++nth) {
        cases.push_back({.name = "host allocation " + to_string(nth) + " fails", .failing_allocation = nth});
    }
    return cases;
}

}  // namespace nandgang::test
