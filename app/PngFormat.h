// What the PNG format itself fixes, shared by the host's reader and writer.
#pragma once

#include <cstdlib>

namespace tempomark {

// The eight bytes every PNG file starts with.
inline constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// IHDR's colour type for 1 to 4 channels: grey, grey and alpha, RGB, RGBA.
inline unsigned char PngColourType(int channels) {
    constexpr unsigned char types[] = {0, 4, 2, 6};
    return types[channels - 1];
}

// The Paeth filter's guess from the bytes left (a), above (b) and above left
// (c); written without branches so that the loops over a row become vector code.
inline unsigned char PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return static_cast<unsigned char>(((pa <= pb) & (pa <= pc)) ? a : bOrC);
}

} // namespace tempomark
