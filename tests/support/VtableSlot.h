// Where a virtual operation sits in its class's virtual table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace testsupport {

// With the Itanium C++ ABI a pointer to a virtual member holds 1 + its byte
// offset in the virtual table.
template <typename F> ptrdiff_t VtableSlot(F f) {
    struct {
        uintptr_t ptr;
        ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(f) == sizeof(raw));
    std::memcpy(&raw, &f, sizeof raw);
    return ptrdiff_t((raw.ptr - 1) / sizeof(void*));
}

} // namespace testsupport
