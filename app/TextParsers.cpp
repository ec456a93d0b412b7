/*
 * Turns text settings into checked values, and formats words and untrusted text for display. The
 * parsers return false for text they can't use up completely, apart from white space at the ends
 * where they trim it. Whole numbers go through ParseInteger with inclusive bounds, hex digits
 * through ParseHexDigits, and decimals through ParseNumber, which callers guard with a character
 * check when they want plain digits and a point.
 */
#include "app/TextParsers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace tempomark {

namespace {

const std::pair<const char*, LONG> kWeightNames[] = {
    {"thin", 100},   {"light", 300},    {"normal", 400}, {"regular", 400},
    {"medium", 500}, {"semibold", 600}, {"bold", 700},   {"black", 900}};

bool IsSpace(char c) {
    // The cast matters because isspace is undefined for negative values, which a plain char can
    // hold for bytes above 0x7F.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Hex digits only: no sign, no prefix, no white space.
bool ParseHexDigits(const std::string& digits, uint32_t& value) {
    // Eight digits are the most that 32 bits can hold.
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return ec == std::errc() && p == digits.data() + digits.size();
}

} // namespace

std::string Trim(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first])) {
        ++first;
    }
    while (last > first && IsSpace(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Empty fields are kept: "a,,b" gives three parts and an empty text gives one, so a caller can
// check the count to catch a missing or extra separator.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t i = text.find(separator, start);
        parts.push_back(text.substr(start, i == std::string::npos ? std::string::npos : i - start));
        if (i == std::string::npos) {
            return parts;
        }
        start = i + 1;
    }
}

bool ParseInteger(const std::string& text, long long lo, long long hi, long long& value) {
    std::string t = Trim(text);
    // from_chars takes a minus sign but no plus, so the plus is dropped here. The second check
    // refuses "+-5", which would otherwise pass as -5.
    if (!t.empty() && t[0] == '+') {
        t.erase(0, 1);
        if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
            return false;
        }
    }
    long long v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing characters and values too big for long long fail here as well as those out of
    // bounds, and value keeps what it held.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || v < lo || v > hi) {
        return false;
    }
    value = v;
    return true;
}

bool ParseRange(const std::string& text, long long lo, long long hi, long long& first,
                long long& last) {
    const std::string t = Trim(text);
    // The search starts at the second character so that a leading minus stays with the first
    // number: "-5-10" gives -5 and 10, "-5--2" gives -5 and -2. The order of the two ends is not
    // checked.
    const size_t dash = t.find('-', 1);
    return dash != std::string::npos && ParseInteger(t.substr(0, dash), lo, hi, first) &&
           ParseInteger(t.substr(dash + 1), lo, hi, last);
}

bool ParseIntegerPair(const std::string& text, char separator, long long lo, long long hi,
                      long long& first, long long& second) {
    const size_t at = text.find(separator);
    return at != std::string::npos && ParseInteger(text.substr(0, at), lo, hi, first) &&
           ParseInteger(text.substr(at + 1), lo, hi, second);
}

// strtod also takes signs, exponents, hex, "inf" and "nan", which is why ParseFrameRate and
// ParseFrameLength check the characters themselves before calling this.
bool ParseNumber(const std::string& text, float& value) {
    const std::string t = Trim(text);
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) {
        return false;
    }
    value = float(d);
    return true;
}

bool ParseOnOff(const std::string& text, bool& value) {
    const std::string t = Trim(text);
    if (t == "on" || t == "yes" || t == "1" || t == "true") {
        value = true;
        return true;
    }
    if (t == "off" || t == "no" || t == "0" || t == "false") {
        value = false;
        return true;
    }
    return false;
}

// Names match in lower case only; other text has to be a whole number from 1 to 1000.
bool ParseWeight(const std::string& text, LONG& weight) {
    const std::string t = Trim(text);
    for (const auto& [name, w] : kWeightNames) {
        if (t == name) {
            weight = w;
            return true;
        }
    }
    long long v = 0;
    if (!ParseInteger(t, 1, 1000, v)) {
        return false;
    }
    weight = LONG(v);
    return true;
}

bool ParseHexWord(const std::string& text, uint32_t& word) {
    const std::string t = Trim(text);
    // Three characters at least, so a bare "0x" is refused.
    return t.size() >= 3 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') &&
           ParseHexDigits(t.substr(2), word);
}

bool ParseColor(const std::string& text, PackedRGB& packed, std::string& error) {
    const std::string t = Trim(text);
    uint32_t rgb = 0;
    if (t.size() == 7 && t[0] == '#' && ParseHexDigits(t.substr(1), rgb)) {
        // Red moves to the lowest byte and blue to the third: #FF8000 becomes 0x0080FF. The R,G,B
        // form below packs the same way.
        packed = PackedRGB(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        return true;
    }
    const std::vector<std::string> parts = Split(t, ',');
    long long bytes[3];
    if (parts.size() == 3 && ParseInteger(parts[0], 0, 255, bytes[0]) &&
        ParseInteger(parts[1], 0, 255, bytes[1]) && ParseInteger(parts[2], 0, 255, bytes[2])) {
        packed = PackedRGB(bytes[0] | bytes[1] << 8 | bytes[2] << 16);
        return true;
    }
    error = "\"" + text + "\" is not a colour; write #RRGGBB or R,G,B with bytes 0-255";
    return false;
}

bool ParseTimecode(const std::string& text, LONG parts[4], std::string& error) {
    if (text.find(';') != std::string::npos) {
        error = "\"" + text +
                "\" is a drop-frame time code (';'), and the stamp counts non-drop time code: "
                "write HH:MM:SS:FF with colons";
        return false;
    }
    const std::vector<std::string> fields = Split(text, ':');
    // Fields are collected here first, so parts stays unchanged unless all four are good.
    LONG read[4];
    bool ok = fields.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
        long long v = 0;
        ok = ParseInteger(fields[i], 0, INT32_MAX, v);
        read[i] = LONG(v);
    }
    if (!ok) {
        error = "\"" + text + "\" is not a time code; write HH:MM:SS:FF, such as 01:00:00:00";
        return false;
    }
    std::copy(read, read + 4, parts);
    return true;
}

// Takes a fraction, a whole number or a decimal, and gives the rate in lowest terms.
bool ParseFrameRate(const std::string& text, long long& num, long long& den) {
    constexpr long long kLimit = 10'000'000;
    const std::string t = Trim(text);
    long long a = 0, b = 1;
    // ParseInteger would trim around the slash and let "24 / 1" through, so inner white space is
    // refused first.
    if (std::any_of(t.begin(), t.end(), IsSpace)) {
        return false;
    }
    if (const size_t slash = t.find('/'); slash != std::string::npos) {
        if (!ParseInteger(t.substr(0, slash), 1, kLimit, a) ||
            !ParseInteger(t.substr(slash + 1), 1, kLimit, b)) {
            return false;
        }
    } else if (!ParseInteger(t, 1, kLimit, a)) {
        float f = 0;
        // ParseNumber still has to refuse what the character check lets by, such as "1.2.3" or a
        // lone point. Its float is dropped; the rate is read again as a double.
        if (t.find_first_not_of("0123456789.") != std::string::npos || !ParseNumber(t, f)) {
            return false;
        }
        const double d = std::strtod(t.c_str(), nullptr);
        const double whole = std::round(d);
        const size_t point = t.find('.');
        const size_t places = point == std::string::npos ? 0 : t.size() - point - 1;
        // Six places at most keep b within 1,000,000, so kLimit * b below fits easily in a long
        // long.
        if (!(d > 0) || whole > double(kLimit) || places > 6) {
            return false;
        }
        // A decimal near N * 1000/1001 is taken as that fraction: "29.97" rounds to 30, lies
        // within 0.01 of 29.97003 and becomes 30000/1001. "12.5" rounds to 13, is far from 12.987
        // and goes to the exact branch.
        if (d != whole && whole >= 1 && std::fabs(d - whole * 1000.0 / 1001.0) < 0.01) {
            a = (long long)whole * 1000;
            b = 1001;
        } else {
            // The decimal exactly: "12.5" is 125/10.
            std::string digits = t;
            // There is a point to erase here: digits without one reach this far only if zero or
            // above kLimit, and the check above has refused both.
            digits.erase(point, 1);
            b = 1;
            for (size_t i = 0; i < places; ++i) {
                b *= 10;
            }
            if (!ParseInteger(digits, 1, kLimit * b, a)) {
                return false;
            }
        }
    }
    // 125/10 is reduced to 25/2.
    const long long g = std::gcd(a, b);
    num = a / g;
    den = b / g;
    return true;
}

// Pixels are whole numbers from 0 to 65535, percentages decimals up to 100. percent is set before
// the checks, so it changes even when the result is false.
bool ParseFrameLength(const std::string& text, double& amount, bool& percent) {
    std::string t = Trim(text);
    percent = !t.empty() && t.back() == '%';
    if (!percent) {
        long long px = 0;
        if (!ParseInteger(t, 0, 65535, px)) {
            return false;
        }
        amount = double(px);
        return true;
    }
    t.pop_back();
    float f = 0;
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos ||
        !ParseNumber(t, f) || !(f <= 100.0f)) {
        return false;
    }
    // Read again as a double so that "12.3%" does not carry the rounding of a float.
    amount = std::strtod(t.c_str(), nullptr);
    return true;
}

std::string HexWord(uint32_t word) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", word);
    return buf;
}

// A bad or control byte is escaped alone and decoding resumes at the very next byte, so good text
// after it is kept.
std::string Printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        // One UTF-8 character passes when it is well formed and not a control:
        // C0, DEL and C1 (0x9B alone, or as U+009B, starts a terminal sequence).
        const size_t n = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
        uint32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1Fu : n == 3 ? lead & 0x0Fu : lead & 0x07u;
        // A sequence cut off by the end of the text is invalid, and the loop below then reads
        // nothing past it.
        bool valid = n > 0 && i + n <= text.size();
        for (size_t k = 1; valid && k < n; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            cp = cp << 6 | (byte(i + k) & 0x3Fu);
        }
        // The least code point for each length, which refuses overlong forms: C0 AF decodes to
        // 0x2F in two bytes, below 0x80. Surrogates and values above 0x10FFFF fail too.
        static const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= shortest[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
        if (valid && !control) {
            out.append(text, i, n);
            i += n;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", lead);
            out += buf;
            ++i;
        }
    }
    return out;
}

} // namespace tempomark
