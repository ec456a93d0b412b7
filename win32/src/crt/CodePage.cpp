/*
 * Answers lead-byte questions about a handful of ANSI code pages and converts their text to
 * Unicode through iconv. IconvName decides which pages are known, and the other functions build on
 * it or on IsLeadByte. The active page is one atomic value, set by TempoSetACP and read by GetACP
 * and isleadbyte; the conversion functions take their page as an argument instead. Both
 * conversions go through WithConverter, which shares its open converters under one mutex.
 */
#include "crt/CodePage.h"

#include <ctype.h>
#include <tempowin/codepage.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace tempowin {
namespace {

std::atomic<UINT> currentCodePage{1252};

// A double-byte page added here also needs its ranges in IsLeadByte, since IsDoubleByteCodePage
// counts every known page but 1252 as double-byte.
const char* IconvName(UINT codePage) {
    switch (codePage) {
    case 1252:
        return "CP1252";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    }
    return nullptr;
}

// One converter a code page, opened on first use. iconv_t is not safe to share
// between threads, so conversions are serialised; they run only on cache misses.
std::mutex converterMutex;

// Runs fn on the converter from the page to `to`, and returns fn's result, or false when the page
// is unknown or iconv cannot open the pair. The mutex is held while fn runs, so fn must not call
// WithConverter again or it would deadlock.
template <typename Fn> bool WithConverter(UINT codePage, const char* to, Fn fn) {
    static std::unordered_map<std::string, iconv_t>* converters =
        new std::unordered_map<std::string, iconv_t>(); // lives as long as the process
    const char* from = IconvName(codePage);
    if (from == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(converterMutex);
    // The target is part of the key, as in "CP932>UTF-8", because one page is converted to both
    // UTF-8 and UTF-32LE.
    const std::string key = std::string(from) + ">" + to;
    auto it = converters->find(key);
    if (it == converters->end()) {
        iconv_t cd = iconv_open(to, from);
        // A failed open is not remembered, so the next call tries again.
        if (cd == iconv_t(-1)) {
            return false;
        }
        it = converters->emplace(key, cd).first;
    }
    // Puts the converter back in its initial state, as an earlier conversion may have stopped
    // midway.
    iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return fn(it->second);
}

} // namespace

bool IsKnownCodePage(UINT codePage) {
    return IconvName(codePage) != nullptr;
}

bool IsDoubleByteCodePage(UINT codePage) {
    return codePage != 1252 && IsKnownCodePage(codePage);
}

bool IsLeadByte(UINT codePage, unsigned byte) {
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    }
    return false;
}

std::vector<UINT> CharacterCodes(UINT codePage, const char* text, int count) {
    std::vector<UINT> codes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < count;) {
        UINT code = bytes[i];
        // The bound is tested before the next byte is read. In page 932 the bytes 41 82 A0 give
        // the codes 0x41 and 0x82A0.
        if (IsLeadByte(codePage, code) && i + 1 < count) {
            code = code << 8 | bytes[i + 1];
            i += 2;
        } else {
            i += 1;
        }
        codes.push_back(code);
    }
    return codes;
}

char32_t CodeToUnicode(UINT codePage, UINT code) {
    char in[2];
    size_t inLength;
    if (code <= 0xFF) {
        if (code < 0x80) {
            return char32_t(code); // every page we know is ASCII below 0x80
        }
        // A lead byte alone is half a character, so it never reaches iconv.
        if (IsLeadByte(codePage, code)) {
            return kNoCharacter;
        }
        in[0] = char(code);
        inLength = 1;
    } else if (code <= 0xFFFF && IsLeadByte(codePage, code >> 8)) {
        in[0] = char(code >> 8);
        in[1] = char(code & 0xFF);
        inLength = 2;
    } else {
        return kNoCharacter;
    }
    char32_t out = kNoCharacter;
    const bool converted = WithConverter(codePage, "UTF-32LE", [&](iconv_t cd) {
        char* inPtr = in;
        size_t inLeft = inLength;
        unsigned char buffer[8];
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        // Exactly four bytes out means exactly one character. The buffer holds two, so a code that
        // converts to a pair is noticed and refused. Naming the byte order in "UTF-32LE" keeps a
        // byte order mark out of the output.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 ||
            outLeft != 4) {
            return false;
        }
        out = char32_t(buffer[0]) | char32_t(buffer[1]) << 8 | char32_t(buffer[2]) << 16 |
              char32_t(buffer[3]) << 24;
        return true;
    });
    if (!converted && codePage == 1252 && inLength == 1) {
        // The five bytes 1252 leaves undefined map to the C1 controls, as on Windows.
        return char32_t(code);
    }
    return converted ? out : kNoCharacter;
}

std::string CodePageToUtf8(UINT codePage, const char* text, size_t length) {
    std::string ascii;
    bool allAscii = true;
    for (size_t i = 0; i < length; ++i) {
        allAscii = allAscii && (static_cast<unsigned char>(text[i]) < 0x80);
    }
    // ASCII text takes no lock and works even for an unknown page; other text in an unknown page
    // comes back empty.
    if (allAscii) {
        return std::string(text, length);
    }
    std::string result;
    WithConverter(codePage, "UTF-8", [&](iconv_t cd) {
        char* inPtr = const_cast<char*>(text);
        size_t inLeft = length;
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            result.append(buffer, size_t(outPtr - buffer));
            // E2BIG only means the buffer is full: its contents are already appended, and the loop
            // goes on from where iconv stopped.
            if (r == size_t(-1) && errno != E2BIG) {
                ++inPtr; // drop a byte that does not convert and go on
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return true;
    });
    return result;
}

} // namespace tempowin

extern "C" UINT WINAPI GetACP(void) {
    return tempowin::currentCodePage.load();
}

extern "C" BOOL TempoSetACP(UINT codePage) {
    // An unknown page is refused and the current one stays, so the stored page always has a
    // converter name.
    if (!tempowin::IsKnownCodePage(codePage)) {
        return FALSE;
    }
    tempowin::currentCodePage.store(codePage);
    return TRUE;
}

// Like the Microsoft runtime, only 0-255 are characters; anything else (EOF
// included) is not a lead byte.
extern "C" int isleadbyte(int c) {
    if (c < 0 || c > 0xFF) {
        return 0;
    }
    return tempowin::IsLeadByte(GetACP(), unsigned(c)) ? 1 : 0;
}
