// Frames with a known pattern, and 1-bit masks kept as plain PBM files, for the
// canvas tests.
#pragma once

#include "host/Bitmap.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace canvastest {

// A pixel value that no drawing colour of the tests takes (alpha below 0x8000),
// different at every position of the plane, so a pixel moved by one shows.
inline BMM_Color_64 Pattern(int x, int y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return BMM_Color_64{WORD(h), WORD(h >> 16), WORD(h >> 8), WORD((h >> 3) & 0x7FFF)};
}

// A 16-bit RGBA frame whose pixel (x, y) is Pattern(x + ox, y + oy).
inline Bitmap PatternFrame(int width, int height, int ox = 0, int oy = 0) {
    Bitmap bitmap(BitmapStorage::Create(PixelType::UInt16, WORD(width), WORD(height), 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BMM_Color_64 p = Pattern(x + ox, y + oy);
            bitmap.Storage()->PutPixels(x, y, 1, &p);
        }
    }
    return bitmap;
}

inline std::vector<BMM_Color_64> ReadPixels(const Bitmap& bitmap) {
    const BitmapStorage* s = bitmap.Storage();
    std::vector<BMM_Color_64> pixels(size_t(s->Width()) * s->Height());
    for (int y = 0; y < s->Height(); ++y) {
        s->GetPixels(0, y, s->Width(), pixels.data() + size_t(y) * s->Width());
    }
    return pixels;
}

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits; // 1 a drawn pixel, row-major
    bool operator==(const Mask&) const = default;
};

inline std::string ToPbm(const Mask& m, const std::string& comment) {
    std::ostringstream out;
    out << "P1\n# " << comment << "\n" << m.width << " " << m.height << "\n";
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            out << (m.bits[size_t(y) * m.width + x] ? '1' : '0');
        }
        out << "\n";
    }
    return out.str();
}

inline bool ReadPbm(const std::string& path, Mask& m) {
    std::ifstream in(path);
    std::string magic;
    in >> magic;
    if (magic != "P1") {
        return false;
    }
    auto skipComments = [&] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string line;
            std::getline(in, line);
            in >> std::ws;
        }
    };
    skipComments();
    in >> m.width;
    skipComments();
    in >> m.height;
    if (!in || m.width <= 0 || m.height <= 0) {
        return false;
    }
    m.bits.clear();
    char c;
    while (m.bits.size() < size_t(m.width) * m.height && in.get(c)) {
        if (c == '0' || c == '1') {
            m.bits.push_back(c == '1');
        }
    }
    return m.bits.size() == size_t(m.width) * m.height;
}

// Rows as text, for a failure message a person can read.
inline std::string Picture(const Mask& m) {
    std::string s;
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            s += m.bits[size_t(y) * m.width + x] ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

inline LOGFONTA Font(LONG height, const char* face = "Arial", BYTE charSet = ANSI_CHARSET) {
    LOGFONTA f;
    std::memset(&f, 0, sizeof f);
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = charSet;
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

} // namespace canvastest
