// The small texts people type on the command line, in step files and in
// scene files: whole numbers, numbers, on/off, font weights, colours, hex
// words, time codes, and the two words that name a few of them back. One
// whitespace rule for all: white space around the text is ignored, white
// space inside it is not.
#pragma once

#include <windows.h>

#include "host/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tempomark {

std::string Trim(const std::string& text);
// The pieces between separators; "a,,b" has an empty middle piece.
std::vector<std::string> Split(const std::string& text, char separator);

// A whole number from lo to hi, with an optional sign.
bool ParseInteger(const std::string& text, long long lo, long long hi, long long& value);
// "A-B", both ends from lo to hi; the dash after the first character
// separates them, so "-5--1" is -5 to -1.
bool ParseRange(const std::string& text, long long lo, long long hi, long long& first,
                long long& last);
// Two whole numbers around a separator: "100,50", "1920x1080".
bool ParseIntegerPair(const std::string& text, char separator, long long lo, long long hi,
                      long long& first, long long& second);
// A number as C writes one ("1.5", "-2e3", "nan", "inf"), in single precision.
bool ParseNumber(const std::string& text, float& value);
// on, yes, 1, true; off, no, 0, false.
bool ParseOnOff(const std::string& text, bool& value);
// 1 to 1000, or thin, light, normal, regular, medium, semibold, bold, black.
bool ParseWeight(const std::string& text, LONG& weight);
// "0x" and one to eight hex digits.
bool ParseHexWord(const std::string& text, uint32_t& word);
// #RRGGBB, or R,G,B with bytes 0-255, as the colour swatches give them.
bool ParseColor(const std::string& text, PackedRGB& packed, std::string& error);
// HH:MM:SS:FF, each part a whole number of 0 or more. A drop-frame time code
// (a ';' among the separators) is refused with a message that says so.
bool ParseTimecode(const std::string& text, LONG parts[4], std::string& error);
// A frame rate as people write it, as an exact ratio in lowest terms: "24",
// "24000/1001", or a decimal; a decimal within 0.01 of an NTSC rate
// (N x 1000/1001: "23.976", "23.98", "29.97", "59.94") is that rate.
bool ParseFrameRate(const std::string& text, long long& num, long long& den);
// A length on the frame: whole pixels ("40"), or percent of the frame's height ("3%", "2.5%").
bool ParseFrameLength(const std::string& text, double& amount, bool& percent);

// "0x2E3E2CEF": how scene files and reports write a 32-bit word.
std::string HexWord(uint32_t word);
// Control characters (C0, DEL, C1) and bytes that are not UTF-8 shown as
// \xNN, so that a bad block or a file name cannot play with a terminal.
std::string Printable(const std::string& text);

} // namespace tempomark
