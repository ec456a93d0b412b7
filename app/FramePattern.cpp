/*
 * Splits a file pattern into the text before and after its frame field, and expands written frame
 * lists into numbers. Parse looks for both field styles, refuses mixed, repeated or too wide ones,
 * and leaves a width that Path uses to rebuild each name. ParseFrameList first checks every part
 * and adds up the counts, and only then builds the list, so a bad or oversized list fails before
 * its frames are stored.
 */
#include "app/FramePattern.h"

#include "app/FrameTime.h"
#include "app/TextParsers.h"

#include <climits>
#include <cstdio>
#include <set>

namespace tempomark {

namespace {

// A 32-bit frame number has at most 10 digits; a wider field cannot tell frames apart.
constexpr int kWidestField = 10;

} // namespace

std::optional<FramePattern> FramePattern::Parse(const std::string& text, std::string& error) {
    FramePattern p;
    p.text = text;
    if (text.empty()) {
        error = "the file pattern is empty";
        return std::nullopt;
    }
    const size_t hash = text.find('#');
    size_t percent = std::string::npos;
    size_t percentEnd = 0;
    int percentWidth = -1;
    for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
        size_t j = i + 1;
        int w = 0;
        bool zero = false;
        if (j < text.size() && text[j] == '0') {
            zero = true;
            ++j;
        }
        // Stopping once w reaches 100 keeps it at 999 or less, so a long run of digits cannot
        // overflow it.
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && w < 100) {
            w = w * 10 + (text[j] - '0');
            ++j;
        }
        if (j < text.size() && text[j] == 'd') {
            if (percent != std::string::npos) {
                error = "the file pattern \"" + text + "\" has more than one frame field";
                return std::nullopt;
            }
            percent = i;
            percentEnd = j + 1;
            // "%04d" gives 4 and "%d" gives 0, meaning no padding. "%4d" gives -2, which is
            // refused just below; -1 is left to mean that no field was found.
            percentWidth = zero ? w : (w > 0 ? -2 : 0);
            if (percentWidth == -2) {
                error = "the file pattern \"" + text +
                        "\" pads its frame field with spaces; write %0" + std::to_string(w) + "d";
                return std::nullopt;
            }
        }
    }
    if (hash != std::string::npos && percent != std::string::npos) {
        error = "the file pattern \"" + text + "\" mixes # and % frame fields";
        return std::nullopt;
    }
    const auto tooWide = [&](size_t digits) {
        error = "the file pattern \"" + text + "\" has a frame field of " + std::to_string(digits) +
                " digits; a frame number has at most " + std::to_string(kWidestField);
        return std::nullopt;
    };
    if (hash != std::string::npos) {
        size_t end = hash;
        while (end < text.size() && text[end] == '#') {
            ++end;
        }
        // Looks only past the first run, so "a.##.#" is refused while "a.####" passes.
        if (text.find('#', end) != std::string::npos) {
            error = "the file pattern \"" + text + "\" has more than one frame field";
            return std::nullopt;
        }
        if (end - hash > size_t(kWidestField)) {
            return tooWide(end - hash);
        }
        p.head = text.substr(0, hash);
        p.tail = text.substr(end);
        p.width = int(end - hash);
    } else if (percent != std::string::npos) {
        if (percentWidth > kWidestField) {
            return tooWide(size_t(percentWidth));
        }
        p.head = text.substr(0, percent);
        p.tail = text.substr(percentEnd);
        p.width = percentWidth;
    } else {
        // width stays -1, so Path returns this text unchanged for every frame.
        p.head = text;
    }
    return p;
}

std::string FramePattern::Path(int frame) const {
    if (width < 0) {
        return head;
    }
    char digits[32];
    // The star takes the width from the argument. It is a minimum: at width 4, frame 7 gives 0007,
    // 12345 keeps all five digits, and -5 gives -005, as the sign counts. Parse allows at most 10,
    // so the buffer is large enough.
    std::snprintf(digits, sizeof digits, "%0*d", width, frame);
    return head + digits + tail;
}

std::optional<std::vector<int>> ParseFrameList(const std::string& text, std::string& error) {
    struct Run {
        long long first, step, count;
    };
    std::vector<Run> runs;
    long long total = 0;
    const auto bad = [&](const std::string& part, const std::string& why) {
        error = "cannot read the frame list \"" + text + "\" at \"" + part + "\": " + why;
        return std::nullopt;
    };
    if (text.empty()) {
        error = "the frame list is empty";
        return std::nullopt;
    }
    size_t start = 0;
    // Equality is let through so that a trailing comma yields one last, empty part for the parsers
    // to judge instead of being skipped silently. The break below ends the loop after the last
    // part.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        const std::string part = Trim(text.substr(start, comma - start));
        start = comma + 1;
        std::string range = part;
        long long step = 1;
        // The step is cut off before the range is read: "1-99x2" leaves step 2 and "1-99".
        if (const size_t x = range.find('x'); x != std::string::npos) {
            if (!ParseInteger(range.substr(x + 1), 1, LLONG_MAX, step)) {
                return bad(part, "the step after x must be a whole number of at least 1");
            }
            range.resize(x);
        }
        long long first = 0, last = 0;
        // A range is tried first; a lone number is then treated as a range of one frame.
        if (!ParseRange(range, LLONG_MIN, LLONG_MAX, first, last)) {
            if (!ParseInteger(range, LLONG_MIN, LLONG_MAX, first)) {
                return bad(part, "expected a frame number or a range such as 1001-1100");
            }
            last = first;
        }
        if (first > last) {
            return bad(part, "the range ends before it starts");
        }
        if (first < -kFrameNumberLimit || last > kFrameNumberLimit) {
            return bad(part,
                       "frame numbers must lie within +-" + std::to_string(kFrameNumberLimit));
        }
        // Both ends lie within the limit, so neither the count nor a step past
        // the last frame can overflow.
        const long long count = (last - first) / step + 1;
        // "1-99x2" counts (99 - 1) / 2 + 1 = 50 frames. Testing the total after each part keeps it
        // from overflowing and bounds the memory reserved below.
        total += count;
        if (total > 10'000'000) {
            return bad(part, "too many frames");
        }
        runs.push_back({first, step, count});
        if (comma == text.size()) {
            break;
        }
    }
    std::vector<int> frames;
    // Repeats are still counted in total, so this may reserve more than is used but never less.
    frames.reserve(size_t(total));
    std::set<int> seen; // repeats can only come from a second run
    for (const Run& r : runs) {
        for (long long k = 0; k < r.count; ++k) {
            const int f = int(r.first + k * r.step);
            // A single run climbs by at least 1 and cannot repeat itself, so it skips the set.
            // With "1-5,3-7" the second run adds only 6 and 7.
            if (runs.size() == 1 || seen.insert(f).second) {
                frames.push_back(f);
            }
        }
    }
    return frames;
}

} // namespace tempomark
