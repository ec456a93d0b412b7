// `tempomark fonts`: the families --font takes, as the installed command finds them.
#include "e2e/Workspace.h"

#include <gtest/gtest.h>

// Runs the listing whole, then narrowed by --match, then with a pattern that fits nothing. The
// expected faces must be installed on the machine that runs the test.
TEST(FontsCommand, ListsTheFamiliesWithTheirStylesAndTheMetricTwins) {
    e2e::Workspace w;
    const CommandResult all = Tempomark(w.dir, "fonts");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    // The newlines at both ends tie each text to a whole line, so an extra or missing style fails
    // the search.
    for (const char* line : {"\nLiberation Sans: Bold, Bold Italic, Italic, Regular\n",
                             "\nDejaVu Sans Mono: Bold, Bold Oblique, Book, Oblique\n",
                             "\nArial: drawn with Liberation Sans, its metric twin\n"}) {
        EXPECT_NE(all.out.find(line), std::string::npos) << line << "\n" << all.out;
    }
    const CommandResult mono = Tempomark(w.dir, "fonts --match mono");
    ASSERT_EQ(mono.exitCode, 0) << mono.err;
    EXPECT_NE(mono.out.find("Liberation Mono: "), std::string::npos) << mono.out;
    EXPECT_EQ(mono.out.find("Liberation Sans: "), std::string::npos) << mono.out;
    const CommandResult none = Tempomark(w.dir, "fonts --match 'no such family'");
    // A pattern without a match exits with 1, not with the 2 that usage errors give elsewhere in
    // these tests.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no installed face's family holds \"no such family\""),
              std::string::npos)
        << none.err;
}
