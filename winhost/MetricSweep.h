// The text metrics the stamp depends on, over many fonts, one line a fact:
// "KEY field=value ...". Both builds print the same keys, so two listings
// compare line by line.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace stamphost {

struct SweepFont {
    std::string face;
    LONG height;
    LONG weight;
    BYTE italic;
};

// Heights -100 to 120 in Arial, Liberation Serif and Liberation Mono, at
// weights 400 and 700, upright and italic.
std::vector<SweepFont> DefaultSweep();

// For each font: its text metrics, the extents of a few texts, and for each
// printable ASCII character the glyph metrics that GGO_METRICS and GGO_BITMAP
// report, the bitmap's size and a hash of its bytes. `glyphs` false leaves
// out the characters. Returns the number of failed GDI calls (also listed).
int PrintSweep(FILE* out, const std::vector<SweepFont>& fonts, bool glyphs);

} // namespace stamphost
