// Extras of our Win32 subset for hosts, tests and fuzzers: the readers of the
// compiled resource format (.res) and of dialog templates. Both are pure
// functions over bytes that may be corrupt: every field is bounds-checked and
// a bad input gives false with a message, never a read outside the span.
#pragma once

#include <windef.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tempowin {

// A resource type or name, or a dialog's menu, class or item text: an ordinal
// or a string. Strings are kept as read (UTF-16) and as ANSI text.
struct ResourceId {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string name;
    std::string text; // the name in the ANSI code page, for display and comparison

    bool operator==(const ResourceId&) const = default;
    bool IsEmpty() const { return !isOrdinal && name.empty(); }
};

// True when `id` names the resource as FindResourceA would: an ordinal from
// MAKEINTRESOURCE or a "#123" string, else a case-insensitive name.
bool ResourceIdMatches(const ResourceId& id, LPCSTR wanted);

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    DWORD dataVersion = 0;
    WORD memoryFlags = 0;
    WORD languageId = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    std::span<const BYTE> data; // inside the parsed bytes
};

// Reads a whole .res file: the entries in file order, without the leading
// empty entry. The entries point into `bytes`, which must outlive them.
bool ParseResourceFile(std::span<const BYTE> bytes, std::vector<ResourceEntry>& entries,
                       std::string* error = nullptr);

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0; // 0xFFFF for "no id" in a standard template
    ResourceId windowClass;
    ResourceId text;
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    bool extended = false; // DLGTEMPLATEEX
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    ResourceId menu;
    ResourceId windowClass;
    std::string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charSet = 0;
    std::string typeface;
    std::vector<DialogItemTemplate> items;
};

// Reads a standard DLGTEMPLATE or a DLGTEMPLATEEX with its items.
bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplate& dialog,
                         std::string* error = nullptr);

// String `index` (0-15) of a string-table block, as LoadStringA reads it;
// false when the block ends before it or the string is empty.
bool ReadStringTableEntry(std::span<const BYTE> block, unsigned index, std::u16string& text);

// A packed DIB's size, from its BITMAPINFOHEADER (or 12-byte BITMAPCOREHEADER),
// as an SS_BITMAP static sizes itself to it.
bool ReadDibSize(std::span<const BYTE> dib, int* width, int* height);

// UTF-16 to the ANSI code page (1252); what it cannot show becomes '?'.
std::string NarrowText(std::u16string_view text);

} // namespace tempowin
