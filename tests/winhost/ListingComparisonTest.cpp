// The metric sweep's comparison lists only where Wine disagrees with itself
// and ours is what Wine's own glyph drawing does; everything else fails.
#include "winhost/compare/ListingComparison.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace stamphost;

namespace {

Listing Parse(const char* text) {
    std::istringstream in(text);
    return ParseListing(in);
}

// The reference disagrees with itself on g3A: m.incx is 4 and b.incx is 3. Its extent for 30, 3A,
// 30 follows the first, 9 + 4 + 9 = 22, while the b.incx values add up to 9 + 3 + 9 = 21. Lines
// end in CR LF here and in LF in the cases, so parsing has to take both.
const char* const kWine = "F tmAscent=15\r\n"
                          "F/g30 m.incx=9 b.incx=9\r\n"
                          "F/g3A m.incx=4 b.incx=3\r\n"
                          "F/extent0 cx=22 cy=20 codes=303A30\r\n";

TEST(ListingComparison, OnlyWinesOwnDisagreementsAreListed) {
    // Each listing departs from kWine in a single field, so exactly one disagreement is expected.
    // The first two take the other of Wine's own two answers, 3 and 21, and get a reason; the rest
    // match neither answer or differ where Wine has only one.
    struct Case {
        const char* what;
        const char* ours;
        const char* field;  // the one field that differs
        const char* reason; // null: a failure
    } cases[] = {
        {"our colon advances as Wine draws it",
         "F tmAscent=15\nF/g30 m.incx=9 b.incx=9\nF/g3A m.incx=3 b.incx=3\n"
         "F/extent0 cx=22 cy=20 codes=303A30\n",
         "m.incx", kMetricsAgainstBitmapReason},
        {"our extent is the sum of the drawn advances",
         "F tmAscent=15\nF/g30 m.incx=9 b.incx=9\nF/g3A m.incx=4 b.incx=3\n"
         "F/extent0 cx=21 cy=20 codes=303A30\n",
         "cx", kExtentAgainstAdvancesReason},
        {"an ascent one pixel off",
         "F tmAscent=14\nF/g30 m.incx=9 b.incx=9\nF/g3A m.incx=4 b.incx=3\n"
         "F/extent0 cx=22 cy=20 codes=303A30\n",
         "tmAscent", nullptr},
        {"an advance off where Wine agrees with itself",
         "F tmAscent=15\nF/g30 m.incx=9 b.incx=10\nF/g3A m.incx=4 b.incx=3\n"
         "F/extent0 cx=22 cy=20 codes=303A30\n",
         "b.incx", nullptr},
        {"a metrics field that matches neither of Wine's answers",
         "F tmAscent=15\nF/g30 m.incx=9 b.incx=9\nF/g3A m.incx=5 b.incx=3\n"
         "F/extent0 cx=22 cy=20 codes=303A30\n",
         "m.incx", nullptr},
        {"an extent that is not the drawn advances' sum either",
         "F tmAscent=15\nF/g30 m.incx=9 b.incx=9\nF/g3A m.incx=4 b.incx=3\n"
         "F/extent0 cx=20 cy=20 codes=303A30\n",
         "cx", nullptr},
    };
    const Listing windows = Parse(kWine);
    for (const Case& c : cases) {
        std::vector<Disagreement> found = CompareListings(Parse(c.ours), windows);
        // The comparison finds the differences; this second step adds reasons, judging by Wine's
        // listing.
        MarkWineSelfDisagreements(windows, found);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].field, c.field) << c.what;
        EXPECT_EQ(found[0].listedReason, c.reason) << c.what;
    }
}

TEST(ListingComparison, KeysOnOneSideOnlyFailAndReportedKeysAreSkipped) {
    const Listing windows = Parse("about/base x=6 y=12\nabout/0 id=1 x=14\nabout/1 id=2 x=3\n");
    const Listing ours = Parse("about/base x=6 y=13\nabout/0 id=1 x=14\n");
    // The y values of about/base differ, 12 against 13, but the last argument leaves that key out.
    // about/1 is missing from ours, so it is reported with "(key)" in place of a field name.
    const std::vector<Disagreement> found = CompareListings(ours, windows, "/base");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "about/1");
    EXPECT_EQ(found[0].field, "(key)");
}

} // namespace
