// Reads a fuzzer's bytes as typed fields. Past the end every field reads as
// zero, so a short input is still a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : bytes(data), length(data ? size : 0) {}

    size_t Remaining() const { return length - at; }

    // Copies up to count bytes into `into`; the rest of it is zero-filled.
    void Bytes(void* into, size_t count) {
        if (count == 0) {
            return; // `into` may be null then
        }
        const size_t taken = count < Remaining() ? count : Remaining();
        if (taken > 0) {
            std::memcpy(into, bytes + at, taken);
        }
        std::memset(static_cast<unsigned char*>(into) + taken, 0, count - taken);
        at += taken;
    }
    // Whatever is left, not consumed.
    std::span<const uint8_t> Rest() const { return {bytes + at, Remaining()}; }
    void Skip(size_t count) { at += count < Remaining() ? count : Remaining(); }

    template <typename T> T Take() {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }
    uint8_t Byte() { return Take<uint8_t>(); }
    uint16_t Word16() { return Take<uint16_t>(); }
    uint32_t Word32() { return Take<uint32_t>(); }
    int32_t Int32() { return Take<int32_t>(); }
    // One of count choices (count > 0).
    size_t Pick(size_t count) { return Byte() % count; }

private:
    const uint8_t* bytes;
    size_t length;
    size_t at = 0;
};

// Ends the process the way a sanitizer would, naming the broken promise, so
// the fuzzer keeps the input and the replay test fails on it.
[[noreturn]] void Fail(const char* what);

} // namespace fuzz
