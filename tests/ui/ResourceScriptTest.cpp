// The compiled resource script read back from the module that carries it:
// both dialog templates control by control, the logo's format and the
// string table.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <tempowin/resources.h>

#include "filter/MakerText.h"
#include "win32/ModuleHandles.h"

namespace {

// Reads resources back through the module handle of the running program and compares them with
// tables written out here. Resource finds a resource and returns its bytes in place; the dialog
// test parses such a block and walks its items beside the expected rows by index, so row order is
// part of what is checked. The logo test picks header fields from fixed offsets with Field, and
// the string test goes through LoadStringA. The dialog comparisons are exact, so an edit to a
// dialog in the script needs the same edit here.
constexpr WORD kButton = 0x0080;
// A dialog template can name the system's own classes by ordinal instead of by text; 0x0080 is the
// button and 0x0082 the static.
constexpr WORD kStatic = 0x0082;

// One row describes a class in one of two ways and a text in one of two ways: a class ordinal of 0
// makes className count, and a null text makes textOrdinal count. The field not in use is ignored
// by the comparison.
struct ExpectedControl {
    WORD classOrdinal; // 0 when the class is named
    const char* className;
    int id;
    const char* text; // null: the text is resource ordinal `textOrdinal`
    WORD textOrdinal;
    // Dialog units, not pixels: the logo's row says 90 by 23, while the picture itself is 130 by
    // 32 pixels.
    short x, y, cx, cy;
    DWORD styleBits; // besides WS_CHILD | WS_VISIBLE
};

struct ExpectedDialog {
    int id;
    DWORD style;
    short cx, cy;
    const char* caption;
    std::vector<ExpectedControl> controls;
};

// The rows follow the template's order, which is also the order in which the dialog manager
// creates the controls and tabs through them. The id -1 is shared by the controls that have no id
// of their own.
const ExpectedDialog kAbout{
    101,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    189,
    115,
    "About Tempomark",
    {
        {kButton, nullptr, -1, "", 0, 14, 2, 160, 90, BS_GROUPBOX},
        {kStatic, nullptr, -1, "Tempomark", 0, 16, 36, 156, 8, SS_CENTER | WS_GROUP},
        {kStatic, nullptr, -1, "Version 2.5", 0, 16, 47, 156, 8, SS_CENTER | WS_GROUP},
        {kStatic, nullptr, -1, TEMPOMARK_AUTHOR, 0, 16, 58, 156, 8, SS_CENTER | WS_GROUP},
        {kStatic, nullptr, -1, TEMPOMARK_COPYRIGHT, 0, 16, 69, 156, 8, SS_CENTER | WS_GROUP},
        {kButton, nullptr, 1, "OK", 0, 69, 96, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {kStatic, nullptr, -1, nullptr, 201, 51, 12, 90, 23, SS_BITMAP},
        {kStatic, nullptr, -1, TEMPOMARK_WEB, 0, 16, 80, 156, 8, SS_CENTER | WS_GROUP},
    }};

const ExpectedDialog kSetup{
    102,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    191,
    200,
    "Tempomark Control",
    {
        {kButton, nullptr, -1, "", 0, 3, 0, 184, 32, BS_GROUPBOX},
        {kStatic, nullptr, -1, "Tempomark, Version 2.5", 0, 5, 8, 180, 8, SS_CENTER | WS_GROUP},
        {kStatic, nullptr, -1, TEMPOMARK_COPYRIGHT, 0, 5, 19, 180, 8, SS_CENTER | WS_GROUP},
        {kStatic, nullptr, -1, "Hour", 0, 10, 35, 20, 8, SS_LEFT | WS_GROUP},
        {kStatic, nullptr, -1, "Min", 0, 41, 35, 20, 8, SS_LEFT | WS_GROUP},
        {kStatic, nullptr, -1, "Sec", 0, 72, 35, 20, 8, SS_LEFT | WS_GROUP},
        {kStatic, nullptr, -1, "Frame", 0, 103, 35, 20, 8, SS_LEFT | WS_GROUP},
        {kStatic, nullptr, -1, "FPS", 0, 153, 35, 20, 8, SS_LEFT | WS_GROUP},
        {0, "CustEdit", 1001, "", 0, 10, 47, 20, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1006, "", 0, 30, 47, 7, 10, 0},
        {0, "CustEdit", 1002, "", 0, 41, 47, 20, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1007, "", 0, 61, 47, 7, 10, 0},
        {0, "CustEdit", 1003, "", 0, 72, 47, 20, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1008, "", 0, 92, 47, 7, 10, 0},
        {0, "CustEdit", 1004, "", 0, 103, 47, 20, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1009, "", 0, 123, 47, 7, 10, 0},
        {0, "CustEdit", 1005, "", 0, 153, 46, 20, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1010, "", 0, 173, 46, 7, 10, 0},
        {kStatic, nullptr, -1, "Position :", 0, 35, 87, 30, 8, SS_LEFT | WS_GROUP},
        {0, "CustEdit", 1011, "", 0, 70, 86, 25, 10, WS_TABSTOP},
        {kStatic, nullptr, -1, ",", 0, 105, 87, 8, 8, SS_LEFT | WS_GROUP},
        {0, "CustEdit", 1012, "", 0, 120, 86, 25, 10, WS_TABSTOP},
        {kButton, nullptr, 1, "OK", 0, 34, 180, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {kButton, nullptr, 2, "Cancel", 0, 104, 180, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {kButton, nullptr, 1016, "Choose Font...", 0, 83, 156, 75, 15, BS_PUSHBUTTON | WS_TABSTOP},
        {kStatic, nullptr, -1, "Size:", 0, 24, 159, 20, 8, SS_RIGHT | WS_GROUP},
        {0, "CustEdit", 1017, "", 0, 45, 158, 25, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1018, "", 0, 70, 158, 7, 10, 0},
        {kStatic, nullptr, -1, "Text color", 0, 29, 104, 60, 8, SS_CENTER | WS_GROUP},
        {kStatic, nullptr, -1, "Background color", 0, 99, 104, 60, 8, SS_CENTER | WS_GROUP},
        {0, "ColorSwatch", 1013, "Color", 0, 29, 116, 60, 14, WS_TABSTOP},
        {0, "ColorSwatch", 1014, "Color", 0, 99, 116, 60, 14, WS_TABSTOP},
        {kButton, nullptr, 1015, "use background color", 0, 50, 134, 85, 15,
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {0, "CustEdit", 1020, "", 0, 153, 65, 20, 10, WS_TABSTOP},
        {0, "SpinnerControl", 1021, "", 0, 173, 65, 7, 10, 0},
        {kButton, nullptr, 1022, "Value", 0, 10, 66, 35, 8, BS_AUTOCHECKBOX | WS_TABSTOP},
        {0, "SpinnerControl", 1023, "", 0, 95, 86, 7, 10, 0},
        {0, "SpinnerControl", 1024, "", 0, 145, 86, 7, 10, 0},
        {0, "CustEdit", 1025, "", 0, 50, 65, 95, 10, WS_TABSTOP},
    }};

// Returns a view into the module's own resource data, so nothing is to be freed and the span holds
// as long as the module is loaded. A missing resource gives an empty span and leaves language
// untouched.
std::span<const BYTE> Resource(LPCSTR name, LPCSTR type, WORD* language = nullptr) {
    HMODULE module = testing_support::MainProgramHandle();
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) {
        return {};
    }
    // In this window library a resource handle points at its directory entry, which is where the
    // language is read from.
    if (language) {
        *language = reinterpret_cast<const tempowin::ResourceEntry*>(found)->languageId;
    }
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return {data, SizeofResource(module, found)};
}

class DialogTemplateTest : public testing::TestWithParam<int> {};

TEST_P(DialogTemplateTest, MatchesItsTableControlByControl) {
    // An id other than 101 falls to the setup table, so a third dialog would need a choice of its
    // own here.
    const ExpectedDialog& want = GetParam() == kAbout.id ? kAbout : kSetup;
    WORD language = 0;
    auto bytes = Resource(MAKEINTRESOURCEA(want.id), RT_DIALOG, &language);
    ASSERT_FALSE(bytes.empty());
    // 1033 is 0x0409, US English.
    EXPECT_EQ(language, 1033);

    tempowin::DialogTemplate got;
    std::string error;
    ASSERT_TRUE(tempowin::ParseDialogTemplate(bytes, got, &error)) << error;
    EXPECT_FALSE(got.extended);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.exStyle, 0u);
    EXPECT_EQ(got.x, 0);
    EXPECT_EQ(got.y, 0);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_TRUE(got.menu.IsEmpty());
    EXPECT_TRUE(got.windowClass.IsEmpty());
    EXPECT_EQ(got.title, want.caption);
    EXPECT_TRUE(got.hasFont);
    EXPECT_EQ(got.pointSize, 8);
    EXPECT_EQ(got.typeface, "MS Sans Serif");

    // Stops the test on a wrong count, because the loop indexes the parsed items by the table's
    // size.
    ASSERT_EQ(got.items.size(), want.controls.size());
    for (size_t i = 0; i < want.controls.size(); ++i) {
        const ExpectedControl& c = want.controls[i];
        const tempowin::DialogItemTemplate& item = got.items[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        if (c.classOrdinal) {
            EXPECT_TRUE(item.windowClass.isOrdinal);
            EXPECT_EQ(item.windowClass.ordinal, c.classOrdinal);
        } else {
            EXPECT_FALSE(item.windowClass.isOrdinal);
            EXPECT_EQ(item.windowClass.text, c.className);
        }
        // Ids are 16 bits wide in this template form, so -1 is stored as 65535.
        EXPECT_EQ(item.id, static_cast<WORD>(c.id));
        if (c.text) {
            EXPECT_FALSE(item.text.isOrdinal);
            EXPECT_EQ(item.text.text, c.text);
        } else {
            EXPECT_TRUE(item.text.isOrdinal);
            EXPECT_EQ(item.text.ordinal, c.textOrdinal);
        }
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.cx, c.cx);
        EXPECT_EQ(item.cy, c.cy);
        EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | c.styleBits);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_TRUE(item.creationData.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, DialogTemplateTest, testing::Values(101, 102));

// Copies the bytes out, so the offset needs no alignment. The bounds are not checked here: offset
// plus the size of T has to lie within the span, which the logo test ensures by asserting the size
// first.
template <typename T> T Field(std::span<const BYTE> bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(LogoBitmap, Is130By32At8BitsWithAFullColourTableIn5290Bytes) {
    WORD language = 0;
    auto dib = Resource(MAKEINTRESOURCEA(201), RT_BITMAP, &language);
    ASSERT_EQ(dib.size(), 5290u);
    EXPECT_EQ(language, 1033);
    EXPECT_EQ(Field<DWORD>(dib, 0), 40u);  // biSize
    EXPECT_EQ(Field<LONG>(dib, 4), 130);   // biWidth
    EXPECT_EQ(Field<LONG>(dib, 8), 32);    // biHeight: bottom-up
    EXPECT_EQ(Field<WORD>(dib, 12), 1);    // biPlanes
    EXPECT_EQ(Field<WORD>(dib, 14), 8);    // biBitCount
    EXPECT_EQ(Field<DWORD>(dib, 16), 0u);  // biCompression: BI_RGB
    EXPECT_EQ(Field<DWORD>(dib, 20), 0u);  // biSizeImage
    // 2834 pixels a metre are about 72 an inch.
    EXPECT_EQ(Field<LONG>(dib, 24), 2834); // biXPelsPerMeter
    EXPECT_EQ(Field<LONG>(dib, 28), 2834); // biYPelsPerMeter
    EXPECT_EQ(Field<DWORD>(dib, 32), 0u);  // biClrUsed: all 256
    EXPECT_EQ(Field<DWORD>(dib, 36), 0u);  // biClrImportant
    // 40 for the header, 1024 for the colours and 4224 for 32 rows of 132 bytes make 5288; two
    // more bytes follow the rows.
    EXPECT_EQ(40u + 256 * 4 + 32 * 132 + 2, dib.size());
    // The picture is not blank: the rows hold more than one colour.
    auto bits = dib.subspan(40 + 1024, 32 * 132);
    int distinct = 0;
    bool seen[256] = {};
    for (BYTE b : bits) {
        distinct += !seen[b];
        seen[b] = true;
    }
    EXPECT_GT(distinct, 3);
}

TEST(StringTable, HoldsTheCategoryAndTheName) {
    HMODULE module = testing_support::MainProgramHandle();
    char text[64];
    // The result is the length without the closing zero: 12 for the category, 9 for the name, and
    // 0 with an emptied buffer for an id that does not exist.
    EXPECT_EQ(LoadStringA(module, 1, text, sizeof text), 12);
    EXPECT_STREQ(text, "Image Filter");
    EXPECT_EQ(LoadStringA(module, 2, text, sizeof text), 9);
    EXPECT_STREQ(text, "Tempomark");
    EXPECT_EQ(LoadStringA(module, 3, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    WORD language = 0;
    // String resources are stored in blocks of 16, numbered id / 16 + 1, so ids 1 to 3 lie in
    // block 1.
    auto block = Resource(MAKEINTRESOURCEA(1), RT_STRING, &language);
    EXPECT_FALSE(block.empty());
    EXPECT_EQ(language, 1033);
}

} // namespace
