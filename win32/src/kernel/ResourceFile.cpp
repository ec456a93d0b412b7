// The compiled resource format (.res): a run of entries, each a header
// (DataSize, HeaderSize, TYPE, NAME, DataVersion, MemoryFlags, LanguageId,
// Version, Characteristics) followed by its data, each DWORD-aligned.
#include "kernel/ByteReader.h"

#include <cstdlib>

namespace tempowin {

namespace {

// Code points 0x80-0x9F of code page 1252, which differ from Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Parses a .res image into entries, compares their ids with the names callers pass, and narrows
// UTF-16 text to code page 1252. ParseResourceFile walks the image entry by entry, checking each
// header's sizes before it takes the data, and stops at the first bad one. ResourceIdMatches then
// decides whether an id is the one asked for, by ordinal or by name. The narrowing works one
// UTF-16 unit at a time, and a unit the code page lacks becomes '?'.
char NarrowChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    // The index in the table gives the byte: 0x20AC sits at 0 and becomes 0x80, 0x2122 sits at 25
    // and becomes 0x99. The code points 0x80-0x9F themselves are not in the table and end up as
    // '?'.
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c && c != 0) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void SetError(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
}

} // namespace

std::string NarrowText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        out.push_back(NarrowChar(c));
    }
    return out;
}

bool ResourceIdMatches(const ResourceId& id, LPCSTR wanted) {
    // A small integer in the pointer is an ordinal and must not be dereferenced, so this test
    // comes before any read of wanted.
    if (IS_INTRESOURCE(wanted)) {
        return id.isOrdinal && id.ordinal == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
    }
    if (wanted[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(wanted + 1, &end, 10);
        // "#101" matches ordinal 101, while "#", "#12a" and "#70000" match nothing. There is no
        // fallback to a comparison by name.
        return *end == '\0' && end != wanted + 1 && n <= 0xFFFF && id.isOrdinal && id.ordinal == n;
    }
    if (id.isOrdinal) {
        return false;
    }
    const std::string& name = id.text;
    size_t i = 0;
    for (; wanted[i] != '\0'; ++i) {
        if (i >= name.size() || Upper(name[i]) != Upper(wanted[i])) {
            return false;
        }
    }
    // The loop ends with wanted, so a longer stored name has to be ruled out here: "ICON" must not
    // match "ICONS".
    return i == name.size();
}

// On failure the entries read before the bad one stay in the vector, so the caller has to look at
// the result before using them.
bool ParseResourceFile(std::span<const BYTE> bytes, std::vector<ResourceEntry>& entries,
                       std::string* error) {
    entries.clear();
    size_t offset = 0;
    while (offset < bytes.size()) {
        ByteReader header(bytes.subspan(offset));
        DWORD dataSize = header.Dword();
        DWORD headerSize = header.Dword();
        ResourceEntry entry;
        entry.type = header.Id();
        entry.name = header.Id();
        header.AlignTo(4);
        entry.dataVersion = header.Dword();
        entry.memoryFlags = header.Word();
        entry.languageId = header.Word();
        entry.version = header.Dword();
        entry.characteristics = header.Dword();
        // One check covers all the reads above. Since headerSize is at least what was read, each
        // pass also moves forward and the loop ends.
        if (!header.Ok() || headerSize < header.Offset()) {
            SetError(error, "resource header at offset " + std::to_string(offset) +
                                " is truncated or shorter than its fields");
            return false;
        }
        size_t left = bytes.size() - offset;
        // Subtracting avoids a sum that could wrap: with headerSize 32 and dataSize 0xFFFFFFF0, a
        // 32-bit sum would be 16 and seem to fit.
        if (headerSize > left || dataSize > left - headerSize) {
            SetError(error, "resource data at offset " + std::to_string(offset) +
                                " runs past the end of the file");
            return false;
        }
        entry.data = bytes.subspan(offset + headerSize, dataSize);
        // The leading entry of every .res (type and name 0) marks the format only.
        bool marker = entry.type.isOrdinal && entry.type.ordinal == 0 && dataSize == 0;
        if (!marker) {
            entries.push_back(std::move(entry));
        }
        size_t end = static_cast<size_t>(headerSize) + dataSize;
        // Rounds up to the next DWORD: a 32-byte header with 5 bytes of data ends at 37, and the
        // next entry starts at 40.
        size_t padded = (end + 3) & ~static_cast<size_t>(3);
        if (padded > left) {
            padded = left; // the last entry's padding may be left off
        }
        offset += padded;
    }
    return true;
}

} // namespace tempowin
