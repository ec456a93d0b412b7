// Font matching: which face file answers a logical font, as fontconfig finds
// it, and whether its weight or slant must be synthesised.
#pragma once

#include "gdi/font/LruCache.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tempowin::gdi {

// What fontconfig is asked.
struct FaceRequest {
    std::string family; // UTF-8
    LONG weight;
    bool italic;
    BYTE charSet;
    BYTE pitchAndFamily;
    bool operator==(const FaceRequest&) const = default;
};

struct FaceRequestHash {
    size_t operator()(const FaceRequest& r) const {
        size_t h = std::hash<std::string>()(r.family);
        h = Mix(h, size_t(r.weight));
        h = Mix(h, r.italic);
        h = Mix(h, r.charSet);
        return Mix(h, r.pitchAndFamily);
    }
};

struct FaceMatch {
    std::string file;
    int index;
    bool embolden;             // a bold request the face found cannot answer
    bool oblique;              // an italic request the face found cannot answer
    int weight;                // of the face found, OpenType scale
    std::string family, style; // of the face found, UTF-8
    // The family asked for, by one of its own names (case aside); or one that
    // the font configuration binds to it by name, as a metric twin stands in
    // for a face Linux does not ship (Arial: Liberation Sans), rather than a
    // generic fallback.
    bool requested;
    bool standIn;
};

// The face name read in the current ANSI code page, the weight 1 to 1000.
FaceRequest RequestFor(const LOGFONTA& font);

// False when fontconfig finds no scalable face at all. Answers are cached.
bool MatchFace(const FaceRequest& request, FaceMatch& match);
void ForgetMatches();

// Every scalable face installed: family and style, UTF-8, sorted.
std::vector<std::pair<std::string, std::string>> ListFaces();

} // namespace tempowin::gdi
