/*
 * Translates USB HID keyboard usage numbers into Windows virtual keys and scan codes. KeyOfUsage
 * works out letters, digits and function keys from their position in a run and looks the rest up
 * in a table. All the data is constant, so a call depends on nothing but its argument.
 */
#include "display/KeyMap.h"

#include <array>

namespace tempowin::display {

namespace {

// The last value of a key separates keys that share a scan code: Enter and keypad Enter are both
// 0x1C, with false for the first and true for the second.
struct Entry {
    int usage;
    WindowsKey key;
};

constexpr UINT kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
               kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC,
               kVkOem6 = 0xDD, kVkOem7 = 0xDE, kVkOem102 = 0xE2;

// The keys apart from letters, digits and function keys, which run in order.
constexpr Entry kKeys[] = {
    {40, {VK_RETURN, 0x1C, false}},      {41, {VK_ESCAPE, 0x01, false}},
    {42, {VK_BACK, 0x0E, false}},        {43, {VK_TAB, 0x0F, false}},
    {44, {VK_SPACE, 0x39, false}},       {45, {kVkOemMinus, 0x0C, false}},
    {46, {kVkOemPlus, 0x0D, false}},     {47, {kVkOem4, 0x1A, false}},
    {48, {kVkOem6, 0x1B, false}},        {49, {kVkOem5, 0x2B, false}},
    {50, {kVkOem5, 0x2B, false}}, // the key beside Enter on ISO keyboards
    {51, {kVkOem1, 0x27, false}},        {52, {kVkOem7, 0x28, false}},
    {53, {kVkOem3, 0x29, false}},        {54, {kVkOemComma, 0x33, false}},
    {55, {kVkOemPeriod, 0x34, false}},   {56, {kVkOem2, 0x35, false}},
    {57, {VK_CAPITAL, 0x3A, false}},     {70, {VK_SNAPSHOT, 0x37, true}},
    {71, {VK_SCROLL, 0x46, false}},      {72, {VK_PAUSE, 0x45, false}},
    {73, {VK_INSERT, 0x52, true}},       {74, {VK_HOME, 0x47, true}},
    {75, {VK_PRIOR, 0x49, true}},        {76, {VK_DELETE, 0x53, true}},
    {77, {VK_END, 0x4F, true}},          {78, {VK_NEXT, 0x51, true}},
    {79, {VK_RIGHT, 0x4D, true}},        {80, {VK_LEFT, 0x4B, true}},
    {81, {VK_DOWN, 0x50, true}},         {82, {VK_UP, 0x48, true}},
    {83, {VK_NUMLOCK, 0x45, true}},      {84, {VK_DIVIDE, 0x35, true}},
    {85, {VK_MULTIPLY, 0x37, false}},    {86, {VK_SUBTRACT, 0x4A, false}},
    {87, {VK_ADD, 0x4E, false}},         {88, {VK_RETURN, 0x1C, true}},
    {89, {VK_NUMPAD0 + 1, 0x4F, false}}, {90, {VK_NUMPAD0 + 2, 0x50, false}},
    {91, {VK_NUMPAD0 + 3, 0x51, false}}, {92, {VK_NUMPAD0 + 4, 0x4B, false}},
    {93, {VK_NUMPAD0 + 5, 0x4C, false}}, {94, {VK_NUMPAD0 + 6, 0x4D, false}},
    {95, {VK_NUMPAD0 + 7, 0x47, false}}, {96, {VK_NUMPAD0 + 8, 0x48, false}},
    {97, {VK_NUMPAD0 + 9, 0x49, false}}, {98, {VK_NUMPAD0, 0x52, false}},
    {99, {VK_DECIMAL, 0x53, false}},     {100, {kVkOem102, 0x56, false}},
    {101, {VK_APPS, 0x5D, true}},        {224, {VK_CONTROL, 0x1D, false}},
    {225, {VK_SHIFT, 0x2A, false}},      {226, {VK_MENU, 0x38, false}},
    {227, {VK_LWIN, 0x5B, true}},        {228, {VK_CONTROL, 0x1D, true}},
    {229, {VK_SHIFT, 0x36, false}},      {230, {VK_MENU, 0x38, true}},
    {231, {VK_RWIN, 0x5C, true}},
};

// Scan codes of A to Z and of 1 to 0, in the order of their usages.
constexpr std::array<BYTE, 26> kLetterScans = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// A table and not a sum, because the codes jump from 0x44 for F10 to 0x57 for F11.
constexpr std::array<BYTE, 12> kFunctionScans = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                                 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

} // namespace

WindowsKey KeyOfUsage(int usage) {
    if (usage >= 4 && usage <= 29) {
        // Virtual keys of letters equal their capital ASCII codes. Usage 29 gives i = 25, hence
        // 'Z' and scan code 0x2C.
        const int i = usage - 4;
        return {UINT('A' + i), kLetterScans[size_t(i)], false};
    }
    if (usage >= 30 && usage <= 39) {
        // Zero comes last both in the usages and on the keyboard, so only its virtual key needs a
        // special case: usage 30 gives '1' and 0x02, usage 39 gives '0' and 0x0B.
        const int i = usage - 30; // 1 .. 9, then 0
        return {UINT(i == 9 ? '0' : '1' + i), UINT(0x02 + i), false};
    }
    if (usage >= 58 && usage <= 69) {
        // Usage 68 gives i = 10, hence VK_F11 and 0x57.
        const int i = usage - 58;
        return {UINT(VK_F1 + i), kFunctionScans[size_t(i)], false};
    }
    // The table holds no usage from the ranges above and none twice, so the order of its entries
    // does not matter.
    for (const Entry& e : kKeys) {
        if (e.usage == usage) {
            return e.key;
        }
    }
    // A usage found nowhere gives a value-initialised key instead of an error.
    return {};
}

} // namespace tempowin::display
