/*
 * Parses metric listings into maps, lists where two of them differ and attaches reasons to the
 * differences that are accounted for. ParseListing comes first, CompareListings then collects the
 * disagreements, and the two Mark functions go over that list and set listedReason in place. They
 * remove nothing, so an entry whose reason is still null is an unexplained difference. Values are
 * compared as text, not as numbers.
 */
#include "winhost/compare/ListingComparison.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace stamphost {

const char* const kMetricsAgainstBitmapReason =
    "Wine answers GGO_METRICS for this glyph differently from GGO_BITMAP; ours gives the glyph "
    "one set of metrics, those its bitmap is drawn with";
const char* const kExtentAgainstAdvancesReason =
    "Wine's extent adds up advances other than those its GGO_BITMAP answers move the pen by; "
    "ours is the sum of the advances the glyphs are drawn with";

const char* const kOnePixelFixedPitchReason =
    "at 1 pixel an em Wine advances every glyph of a fixed-pitch face by 2 pixels, its hinted "
    "advance being 1; ours keeps the hinted advance (no stamp is legible at that size)";

// The first word of a line is the key and the rest are its fields, each split at its first equals
// sign. Blank lines are skipped, a word without the sign gets an empty value, and a key seen again
// adds to the same entry, the later value winning.
Listing ParseListing(std::istream& in) {
    Listing listing;
    std::string line;
    while (std::getline(in, line)) {
        // A listing written with Windows line ends leaves a carriage return here when it is read
        // elsewhere, and it would otherwise stick to the last value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string key, field;
        if (!(words >> key)) {
            continue;
        }
        // Creates the entry even if no field follows, so a bare key still counts as present.
        auto& fields = listing[key];
        while (words >> field) {
            const size_t eq = field.find('=');
            fields[field.substr(0, eq)] = eq == std::string::npos ? "" : field.substr(eq + 1);
        }
    }
    return listing;
}

namespace {

// An empty suffix matches nothing, so an empty reportedOnly leaves no key out of the comparison.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return !suffix.empty() && s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The pointer refers to text inside the listing and holds as long as that entry is left alone.
// Null stands for a missing key as well as a missing field.
const std::string* Field(const Listing& listing, const std::string& key, const std::string& field) {
    const auto k = listing.find(key);
    if (k == listing.end()) {
        return nullptr;
    }
    const auto f = k->second.find(field);
    return f == k->second.end() ? nullptr : &f->second;
}

// The sum of Wine's GGO_BITMAP advances over the extent's character codes
// (two hex digits each); false when a glyph is missing from the listing.
bool BitmapAdvanceSum(const Listing& windows, const std::string& font, const std::string& codes,
                      long& sum) {
    sum = 0;
    // Codes "4142" look up the glyph keys ending in /g41 and /g42; advances of 10 and 7 would give
    // 17.
    for (size_t i = 0; i + 1 < codes.size(); i += 2) {
        const std::string* advance = Field(windows, font + "/g" + codes.substr(i, 2), "b.incx");
        if (advance == nullptr) {
            return false;
        }
        sum += std::strtol(advance->c_str(), nullptr, 10);
    }
    return true;
}

} // namespace

// The first pass follows the Linux keys and compares their fields, the second adds keys that only
// Windows has. Keys ending in reportedOnly are left out of both.
std::vector<Disagreement> CompareListings(const Listing& linux, const Listing& windows,
                                          const std::string& reportedOnly) {
    std::vector<Disagreement> found;
    for (const auto& [key, fields] : linux) {
        if (EndsWith(key, reportedOnly)) {
            continue;
        }
        const auto other = windows.find(key);
        if (other == windows.end()) {
            found.push_back({key, "(key)", "present", "absent"});
            continue;
        }
        for (const auto& [field, value] : fields) {
            const auto v = other->second.find(field);
            const std::string theirs = v == other->second.end() ? "(none)" : v->second;
            if (theirs != value) {
                found.push_back({key, field, value, theirs});
            }
        }
    }
    for (const auto& entry : windows) {
        if (!EndsWith(entry.first, reportedOnly) && !linux.count(entry.first)) {
            found.push_back({entry.first, "(key)", "absent", "present"});
        }
    }
    return found;
}

// A reason is given only if Wine contradicts itself and our value matches its bitmap side. With
// m.incx 4 and b.incx 3 from Wine, our 3 is explained, while a 5 stays unexplained.
void MarkWineSelfDisagreements(const Listing& windows, std::vector<Disagreement>& found) {
    for (Disagreement& d : found) {
        if (d.field.rfind("m.", 0) == 0) {
            const std::string* bitmap = Field(windows, d.key, "b." + d.field.substr(2));
            if (bitmap != nullptr && *bitmap != d.windows && *bitmap == d.linux) {
                d.listedReason = kMetricsAgainstBitmapReason;
            }
        } else if (d.field == "cx") {
            // The part of the key before its last slash names the font, and the glyph keys of that
            // font begin with it.
            const size_t slash = d.key.rfind('/');
            const std::string* codes = Field(windows, d.key, "codes");
            long sum = 0;
            // The same double test for extents: the summed bitmap advances must differ from Wine's
            // extent and equal ours. A glyph missing from the listing leaves the entry without a
            // reason.
            if (slash != std::string::npos && codes != nullptr &&
                BitmapAdvanceSum(windows, d.key.substr(0, slash), *codes, sum) &&
                std::to_string(sum) != d.windows && std::to_string(sum) == d.linux) {
                d.listedReason = kExtentAgainstAdvancesReason;
            }
        }
    }
}

// Keeps a reason that is already set. The pattern must match the whole key, so
// Liberation_Mono/400/0/-1/g41 qualifies, but the same key with -10 does not, as only a slash or
// the end may follow the 1.
void MarkOnePixelFixedPitchAdvances(std::vector<Disagreement>& found) {
    static const std::regex onePixelMono("Liberation_Mono/[0-9]+/[01]/-?1(/.*)?");
    for (Disagreement& d : found) {
        if (d.listedReason == nullptr &&
            (d.field == "b.incx" || d.field == "m.incx" || d.field == "cx") &&
            std::regex_match(d.key, onePixelMono)) {
            d.listedReason = kOnePixelFixedPitchReason;
        }
    }
}

} // namespace stamphost
