// The small parsers every command and step file uses, and their one rule for
// white space: ignored around a word, refused inside it.
#include "app/TextParsers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tempomark;

namespace {

// Each parser as text in, its value as text out; nothing when refused.
using Parser = std::function<std::optional<std::string>(const std::string&)>;

// Turns a parser that fills a value and returns a bool into the text form the tables use. T has to
// be named by the caller because only F can be deduced. std::to_string sets the look of the
// expected values: a bool gives 1 or 0, a float six decimals.
template <typename T, typename F> Parser Of(F parse) {
    return [parse](const std::string& text) -> std::optional<std::string> {
        T v{};
        if (!parse(text, v)) {
            return std::nullopt;
        }
        return std::to_string(v);
    };
}

// The narrow bounds let the tables test both edges: -50 is accepted, 51 and -51 are refused.
const Parser kInteger =
    Of<long long>([](const std::string& t, long long& v) { return ParseInteger(t, -50, 50, v); });
const Parser kNumber = Of<float>(ParseNumber);
const Parser kOnOff = Of<bool>(ParseOnOff);
const Parser kWeight = Of<LONG>(ParseWeight);
const Parser kHexWord = Of<uint32_t>(ParseHexWord);
// The error text is dropped, since the tables ask only for the value or a refusal.
const Parser kColor = Of<PackedRGB>([](const std::string& t, PackedRGB& v) {
    std::string error;
    return ParseColor(t, v, error);
});
// Joining the four parts with slashes shows each one by itself, so "01:02: 03 :04" has to give
// 1/2/3/4.
const Parser kTimecode = [](const std::string& t) -> std::optional<std::string> {
    LONG parts[4];
    std::string error;
    if (!ParseTimecode(t, parts, error)) {
        return std::nullopt;
    }
    return std::to_string(parts[0]) + "/" + std::to_string(parts[1]) + "/" +
           std::to_string(parts[2]) + "/" + std::to_string(parts[3]);
};
// The unit is part of the result, so 40 pixels and 40 percent cannot pass for each other.
const Parser kLength = [](const std::string& t) -> std::optional<std::string> {
    double amount = 0;
    bool percent = false;
    if (!ParseFrameLength(t, amount, percent)) {
        return std::nullopt;
    }
    return std::to_string(amount) + (percent ? "%" : "px");
};
// Two dots keep the signs readable. In "-5--1" the minus after the 5 separates the ends and the
// other two are signs, which gives -5..-1.
const Parser kRange = [](const std::string& t) -> std::optional<std::string> {
    long long a, b;
    if (!ParseRange(t, -50, 50, a, b)) {
        return std::nullopt;
    }
    return std::to_string(a) + ".." + std::to_string(b);
};

} // namespace

TEST(TextParsers, TakeWhiteSpaceAroundAWordAndRefuseItInside) {
    // White space beside a comma, a colon or the minus of a range counts as around a word, so "1,
    // 2 ,3" and "1 - 5" pass. A percent sign belongs to its number, so "2.5 %" is refused.
    const struct {
        const char* name;
        Parser parse;
        const char* word;
        std::string value;
        const char* broken; // the word with white space inside
    } cases[] = {
        {"integer", kInteger, "+12", "12", "1 2"},
        {"integer", kInteger, "-50", "-50", "- 50"},
        {"number", kNumber, "-2.5e1", "-25.000000", "-2. 5"},
        {"on/off", kOnOff, "yes", "1", "y es"},
        {"on/off", kOnOff, "false", "0", "fal se"},
        {"weight", kWeight, "semibold", "600", "semi bold"},
        {"weight", kWeight, "250", "250", "2 50"},
        {"hex word", kHexWord, "0x7FC01234", "2143294004", "0x 7FC01234"},
        {"colour", kColor, "#102030", std::to_string(0x302010), "# 102030"},
        {"colour", kColor, "1, 2 ,3", std::to_string(0x030201), "1,2 2,3"},
        {"time code", kTimecode, "01:02: 03 :04", "1/2/3/4", "01:0 2:03:04"},
        {"range", kRange, "-5--1", "-5..-1", "-5--1 0"},
        {"range", kRange, "1 - 5", "1..5", "1 - 5 5"},
        {"length", kLength, "40", "40.000000px", "4 0"},
        {"length", kLength, "2.5%", "2.500000%", "2.5 %"},
    };
    for (const auto& c : cases) {
        for (const std::string& text :
             {std::string(c.word), " \t" + std::string(c.word) + " ", std::string(c.word) + "\n"}) {
            EXPECT_EQ(c.parse(text), std::optional<std::string>(c.value))
                << c.name << " \"" << text << "\"";
        }
        // A broken word must be refused whole: "1 2" may be read neither as 12 nor as 1 with the
        // rest ignored.
        EXPECT_EQ(c.parse(c.broken), std::nullopt) << c.name << " \"" << c.broken << "\"";
    }
}

TEST(TextParsers, RefuseWhatIsNotTheirWord) {
    // Many of these are near misses. "0x123456789" has more digits than 32 bits hold, "0x-1" has a
    // sign that C's strtoul would accept, and "On" and "Bold" differ only in case. A length of
    // "3.5" lacks the percent sign that would allow a fraction, and "-1" as a range has a sign but
    // no separator.
    const struct {
        const char* name;
        Parser parse;
        std::vector<const char*> words;
    } cases[] = {
        {"integer", kInteger, {"", " ", "51", "-51", "+-5", "--5", "++5", "5x", "0x10", "1.0"}},
        {"number", kNumber, {"", "1.5.2", "one", "1,5"}},
        {"on/off", kOnOff, {"", "On", "2", "maybe"}},
        {"weight", kWeight, {"0", "1001", "heavy", "Bold", ""}},
        {"hex word", kHexWord, {"0x", "12", "0x123456789", "0x-1", "0x+1", "0xG", "x12"}},
        {"colour", kColor, {"#FFF", "#-12345", "#+12345", "#12345G", "256,0,0", "1,2", "-1,0,0"}},
        {"time code",
         kTimecode,
         {"1:2:3", "1:2:3:4:5", "-1:00:00:00", "01:00:00:xx", "", "01:00:00;00", "01;00;00;00"}},
        {"length", kLength, {"", "%", "-3", "-3%", "3.5", "101%", "1e2%", "3%%", "65536"}},
        {"range", kRange, {"5", "1-", "-1", "1-51", "a-b"}},
    };
    for (const auto& c : cases) {
        for (const char* word : c.words) {
            EXPECT_EQ(c.parse(word), std::nullopt) << c.name << " \"" << word << "\"";
        }
    }
}

TEST(TextParsers, ADropFrameTimecodeIsRefusedForWhatItIs) {
    LONG parts[4];
    std::string error;
    EXPECT_FALSE(ParseTimecode("01:00:00;00", parts, error));
    // The whole text is compared because the semicolon gets a message of its own, which also tells
    // the user what to write instead.
    EXPECT_EQ(error, "\"01:00:00;00\" is a drop-frame time code (';'), and the stamp counts "
                     "non-drop time code: write HH:MM:SS:FF with colons");
}

TEST(TextParsers, NameWordsAndBytesBack) {
    EXPECT_EQ(HexWord(0x2E3E2CEF), "0x2E3E2CEF");
    // Zero is padded to eight digits like any other word.
    EXPECT_EQ(HexWord(0), "0x00000000");
    EXPECT_EQ(Printable(std::string("a\x1b[2J\x7f\nb")), "a\\x1B[2J\\x7F\\x0Ab");
}

// Well-formed UTF-8 text passes, and other bytes become \x and two capital hex digits. U+009B is
// valid UTF-8 but still escaped, byte by byte, because a terminal can take it as the start of a
// control sequence, just like 0x1B followed by a bracket.
TEST(Printable, EscapesControlsAndBytesThatAreNotText) {
    // Some literals are split because a hex escape in C++ takes in every hex digit that follows:
    // unsplit, \x9b and 31 would run together into one escape.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain v=1", "plain v=1"},
        {"a\x1b[31mb", "a\\x1B[31mb"},
        {"\x9b"
         "31m",
         "\\x9B31m"}, // C1 CSI as a lone byte
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"}, // and as UTF-8 U+009B
        {"Gr\xc3\xb6\xc3\x9f"
         "e",
         "Gr\xc3\xb6\xc3\x9f"
         "e"}, // UTF-8 text passes
        {"Gr\xf6\xdf"
         "e",
         "Gr\\xF6\\xDFe"}, // code page 1252 bytes are not UTF-8
        {"\x7f\n", "\\x7F\\x0A"},
        {"\xe2\x82", "\\xE2\\x82"}, // cut short
        {"\xc0\xaf", "\\xC0\\xAF"}, // overlong
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.in), c.out) << c.in;
    }
}
