// Listings of "KEY field=value ..." lines (the metric sweep, the dialog
// layouts), compared field by field between the two builds.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace stamphost {

using Listing = std::map<std::string, std::map<std::string, std::string>>;

// Lines of "KEY field=value ..."; a Windows program's line ends lose their \r.
Listing ParseListing(std::istream& in);

struct Disagreement {
    std::string key, field, linux, windows;
    // Set where Wine disagrees with itself and ours follows the documented
    // behaviour: why the two differ. Such a disagreement is reported, not failed.
    const char* listedReason = nullptr;
};

// Every field of every key that differs, a key on one side only included
// (with the field "(key)"). Keys ending in `reportedOnly` are skipped.
std::vector<Disagreement> CompareListings(const Listing& linux, const Listing& windows,
                                          const std::string& reportedOnly = "");

// The metric sweep's listed cases, marked in place:
// - a GGO_METRICS field ("m.*") where Wine's GGO_METRICS and GGO_BITMAP
//   answers for the same glyph differ and ours is Wine's GGO_BITMAP answer;
// - a text extent ("cx") where Wine's extent is not the sum of the advances
//   its GGO_BITMAP answers give the text's characters, and ours is that sum.
void MarkWineSelfDisagreements(const Listing& windows, std::vector<Disagreement>& found);

// The sweep's one other listed difference, where ours keeps FreeType's hinted
// answer rather than Wine's: at 1 pixel an em Wine advances every glyph of a
// fixed-pitch face by 2 pixels (the extents follow), the hinted advance being 1.
void MarkOnePixelFixedPitchAdvances(std::vector<Disagreement>& found);

extern const char* const kMetricsAgainstBitmapReason;
extern const char* const kExtentAgainstAdvancesReason;
extern const char* const kOnePixelFixedPitchReason;

} // namespace stamphost
