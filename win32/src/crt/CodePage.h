// The ANSI code page behind isleadbyte and the GDI's "A" text calls.
#pragma once

#include <windef.h>

#include <string>
#include <vector>

namespace tempowin {

// Marks a code that names no character in its code page.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

bool IsKnownCodePage(UINT codePage);
bool IsLeadByte(UINT codePage, unsigned byte);
bool IsDoubleByteCodePage(UINT codePage);

// The Unicode character of a GDI character code: a single byte, or a lead byte
// times 256 plus its trail byte in a double-byte page.
char32_t CodeToUnicode(UINT codePage, UINT code);

// The character codes of count bytes of text: a lead byte and its trail byte
// make one code; a lead byte without its trail byte stands alone.
std::vector<UINT> CharacterCodes(UINT codePage, const char* text, int count);

// Text in the code page, converted to UTF-8 for fontconfig; bytes that do not
// convert are dropped.
std::string CodePageToUtf8(UINT codePage, const char* text, size_t length);

} // namespace tempowin
