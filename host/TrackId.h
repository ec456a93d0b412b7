// Names one parameter track under a filter's track view node.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

// Two words compared as a pair, with a hash consistent with that equality, so an id can key an
// unordered container.
struct TrackId {
    DWORD first = 0;
    DWORD second = 0;

    constexpr TrackId() = default;
    constexpr TrackId(DWORD a, DWORD b) : first(a), second(b) {}
    friend constexpr bool operator==(const TrackId&, const TrackId&) = default;
};

template <> struct std::hash<TrackId> {
    size_t operator()(const TrackId& id) const noexcept {
        // Widened before the shift, since shifting a 32-bit word by 32 is undefined; (1, 2) packs
        // to 0x100000002, (2, 1) to 0x200000001.
        return std::hash<uint64_t>()((uint64_t(id.first) << 32) | id.second);
    }
};
