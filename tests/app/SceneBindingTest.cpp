/*
 * Runs the tracks held by a scene's filter entry against those the filter declares, through
 * CheckTracks, and compares both the verdict and the whole error text. A fresh SceneFilter is
 * filled with nothing but tracks for each case, so the outcome rests on names, number pairs and
 * kinds.
 */
#include "app/SceneBinding.h"

#include <gtest/gtest.h>

using namespace tempomark;

TEST(SceneBinding, EveryTrackMustBeOneTheFilterDeclaresUnderItsNameAndKind) {
    // The number pair identifies a track before its name does: (6, 96) called "Size" is recognised
    // as "Value" and refused for the name, while (2, 32) matches nothing and brings the full list.
    const std::vector<SceneTrack> declared = {{"X", 1, 16, "float", {0}, {}},
                                              {"Text Color", 3, 48, "color", {0, 0, 0}, {}},
                                              {"Value", 6, 96, "float", {0}, {}}};
    const struct {
        std::vector<SceneTrack> tracks;
        std::string error; // empty: bound
    } cases[] = {
        {{}, ""},
        {{{"Value", 6, 96, "float", {1}, {}}, {"X", 1, 16, "float", {2}, {}}}, ""},
        {{{"Text Color", 3, 48, "float", {1}, {}}},
         "the track \"Text Color\" (3, 48) is a color track of the filter, not a float track"},
        {{{"Value", 6, 96, "color", {1, 2, 3}, {}}},
         "the track \"Value\" (6, 96) is a float track of the filter, not a color track"},
        {{{"Size", 6, 96, "float", {1}, {}}},
         "the track \"Size\" (6, 96) is the filter's track \"Value\"; its name must be that"},
        {{{"Y", 2, 32, "float", {1}, {}}},
         "the track \"Y\" (2, 32) is not one of the filter's tracks (\"X\" (1, 16), \"Text "
         "Color\" (3, 48), \"Value\" (6, 96))"},
        {{{"X", 1, 16, "float", {1}, {}}, {"X", 1, 16, "float", {2}, {}}},
         "the track \"X\" (1, 16) appears twice"},
    };
    for (const auto& c : cases) {
        SceneFilter entry;
        entry.tracks = c.tracks;
        std::string error;
        EXPECT_EQ(CheckTracks(entry, declared, error), c.error.empty()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
