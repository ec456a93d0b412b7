// Little-endian reads from an untrusted byte span. Every read checks the
// bounds; after the first failure the reader stays failed and yields zeros.
#pragma once

#include <windef.h>

#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include <tempowin/resources.h>

namespace tempowin {

// Walks a byte span with one cursor, offset_, that moves only when a read, seek or alignment fits.
// Failure is sticky, so a caller can read a whole record and test Ok() once at the end. The reader
// does not own the bytes, which must outlive it and the spans it returns.
class ByteReader {
public:
    explicit ByteReader(std::span<const BYTE> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }

    WORD Word() {
        BYTE b[2] = {};
        Copy(b, 2);
        // After a failed Copy the array is still zero, so the result is 0.
        return static_cast<WORD>(b[0] | (b[1] << 8));
    }
    DWORD Dword() {
        BYTE b[4] = {};
        Copy(b, 4);
        return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) |
               (static_cast<DWORD>(b[2]) << 16) | (static_cast<DWORD>(b[3]) << 24);
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() {
        BYTE b = 0;
        Copy(&b, 1);
        return b;
    }

    // A NUL-terminated UTF-16 string.
    std::u16string String() {
        std::u16string s;
        for (;;) {
            WORD c = Word();
            // A string cut off before its NUL returns the characters read so far, with Ok() false.
            if (!ok_ || c == 0) {
                return s;
            }
            s.push_back(static_cast<char16_t>(c));
        }
    }

    // An ordinal (0xFFFF then the number) or a string; a lone 0 is empty.
    ResourceId Id() {
        ResourceId id;
        size_t start = offset_;
        WORD first = Word();
        if (first == 0xFFFF) {
            id.isOrdinal = true;
            id.ordinal = Word();
            return id;
        }
        // The word was no ordinal mark, so it is the string's first character or its terminator
        // and must be read again.
        offset_ = start;
        id.name = String();
        id.text = NarrowText(id.name);
        return id;
    }

    std::span<const BYTE> Bytes(size_t count) {
        // offset_ never exceeds the size, so the subtraction cannot wrap, whereas offset_ + count
        // could for a huge count.
        if (!ok_ || count > bytes_.size() - offset_) {
            Fail();
            return {};
        }
        auto out = bytes_.subspan(offset_, count);
        offset_ += count;
        return out;
    }

    void AlignTo(size_t alignment) {
        // Counted from the span's start, not from a memory address. With alignment 4, offset 6
        // gives a pad of 2; offset 8 gives 4 % 4 = 0. The alignment must not be 0.
        size_t pad = (alignment - offset_ % alignment) % alignment;
        if (pad > Remaining()) {
            Fail();
            return;
        }
        offset_ += pad;
    }

    void Seek(size_t offset) {
        // Seeking exactly to the end is allowed, and seeking never clears an earlier failure.
        if (!ok_ || offset > bytes_.size()) {
            Fail();
            return;
        }
        offset_ = offset;
    }

private:
    void Copy(BYTE* out, size_t count) {
        if (!ok_ || count > bytes_.size() - offset_) {
            Fail();
            return;
        }
        std::memcpy(out, bytes_.data() + offset_, count);
        offset_ += count;
    }
    void Fail() { ok_ = false; }

    std::span<const BYTE> bytes_;
    size_t offset_ = 0;
    bool ok_ = true;
};

} // namespace tempowin
