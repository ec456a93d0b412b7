// The .res reader and the dialog template reader over good and corrupt bytes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <tempowin/resources.h>

namespace {

using tempowin::DialogTemplate;
using tempowin::ParseDialogTemplate;
using tempowin::ParseResourceFile;
using tempowin::ResourceEntry;

// Feeds a compiled .res file and handmade bytes to the resource and dialog template readers. Entry
// lays out one .res record with the help of PutWord and PutDword, and Concat joins several into a
// file. DialogBytes goes the other way and takes one dialog template out of the real file for the
// template tests. Damaged input is made by overwriting fields or cutting the bytes short; a
// refusal must come with a message, and accepted data must stay inside the input.
std::vector<BYTE> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first, as the format wants: 1033, which is 0x0409, becomes 09 04. PutDword keeps the
// same order by writing the low word first.
void PutWord(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void PutDword(std::vector<BYTE>& out, DWORD v) {
    PutWord(out, static_cast<WORD>(v));
    PutWord(out, static_cast<WORD>(v >> 16));
}

// One .res entry with ordinal type and name, or a named one.
std::vector<BYTE> Entry(WORD type, const char16_t* name, WORD ordinal,
                        const std::vector<BYTE>& data, DWORD headerSizeOverride = 0) {
    // Collects all that follows the two leading size fields. Those take 8 bytes, which is why 8 is
    // added wherever the header's size or alignment matters.
    std::vector<BYTE> header;
    // 0xFFFF announces an ordinal; any other first word would begin a zero-terminated name.
    PutWord(header, 0xFFFF);
    PutWord(header, type);
    if (name) {
        for (const char16_t* p = name; *p; ++p) {
            PutWord(header, *p);
        }
        PutWord(header, 0);
    } else {
        PutWord(header, 0xFFFF);
        PutWord(header, ordinal);
    }
    // The fixed fields must start on a 4-byte boundary. With the name "Logo" there are 4 + 10
    // bytes here, 22 with the sizes, so two zeros are added; an ordinal name gives 16 and needs
    // none.
    while ((header.size() + 8) % 4) {
        header.push_back(0);
    }
    PutDword(header, 0);     // DataVersion
    PutWord(header, 0x1030); // MemoryFlags
    PutWord(header, 1033);   // LanguageId
    PutDword(header, 0);     // Version
    PutDword(header, 0);     // Characteristics
    std::vector<BYTE> out;
    PutDword(out, static_cast<DWORD>(data.size()));
    // Zero means the true size, which is 32 for an ordinal type and name. Other values let a test
    // lie about it.
    PutDword(out, headerSizeOverride ? headerSizeOverride : static_cast<DWORD>(header.size() + 8));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
    // The padding is not part of DataSize, so a reader has to round up by itself to find the next
    // entry.
    while (out.size() % 4) {
        out.push_back(0);
    }
    return out;
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(ResourceFile, ThePluginsResFileHoldsItsFourResourcesInEnglish) {
    auto bytes = ReadFile(TEMPOMARK_RES_FILE);
    ASSERT_FALSE(bytes.empty());
    std::vector<ResourceEntry> entries;
    std::string error;
    ASSERT_TRUE(ParseResourceFile(bytes, entries, &error)) << error;
    struct Want {
        WORD type, name;
    };
    // Dialogs 101 and 102, bitmap 201 and string table block 1, in file order.
    const Want want[] = {{5, 101}, {5, 102}, {2, 201}, {6, 1}};
    // Must be fatal, since the loop indexes want by the number of entries read.
    ASSERT_EQ(entries.size(), std::size(want));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i].type.isOrdinal && entries[i].name.isOrdinal);
        EXPECT_EQ(entries[i].type.ordinal, want[i].type);
        EXPECT_EQ(entries[i].name.ordinal, want[i].name);
        EXPECT_EQ(entries[i].languageId, 1033);
    }
}

TEST(ResourceFile, TheLogoIsTheCommittedBitmapWithoutItsFileHeader) {
    auto res = ReadFile(TEMPOMARK_RES_FILE);
    auto bmp = ReadFile(TEMPOMARK_LOGO_FILE);
    // A .bmp file begins with a 14-byte file header that the resource leaves out, so the resource
    // is 5290 bytes long.
    ASSERT_EQ(bmp.size(), 14u + 5290u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    DWORD fileSize, bitsOffset;
    // The field sits at offset 2, which is not aligned for a DWORD, so it is copied out.
    std::memcpy(&fileSize, &bmp[2], 4);
    std::memcpy(&bitsOffset, &bmp[10], 4);
    EXPECT_EQ(fileSize, bmp.size());
    // File header, 40-byte info header, then 256 palette entries of 4 bytes.
    EXPECT_EQ(bitsOffset, 14u + 40u + 1024u);
    std::vector<ResourceEntry> entries;
    ASSERT_TRUE(ParseResourceFile(res, entries));
    auto logo = std::find_if(entries.begin(), entries.end(),
                             [](const ResourceEntry& e) { return e.type.ordinal == 2; });
    ASSERT_NE(logo, entries.end());
    // Giving both ends of both ranges makes a difference in length fail as well.
    EXPECT_TRUE(std::equal(logo->data.begin(), logo->data.end(), bmp.begin() + 14, bmp.end()));
}

TEST(ResourceFile, ReadsNamedResourcesAndSkipsTheLeadingMarker) {
    // The empty entry of type 0 is the marker that opens a 32-bit .res file: three entries go in
    // and two come out. The 3 data bytes are padded to 4, so the last entry is found only if that
    // padding is skipped.
    auto bytes = Concat(
        {Entry(0, nullptr, 0, {}), Entry(10, u"Logo", 0, {1, 2, 3}), Entry(5, nullptr, 7, {9})});
    std::vector<ResourceEntry> entries;
    ASSERT_TRUE(ParseResourceFile(bytes, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name.text, "Logo");
    EXPECT_EQ(entries[0].data.size(), 3u);
    EXPECT_EQ(entries[0].data[2], 3);
    // Names match without regard to case but in full, and "#7" is another way to write ordinal 7.
    EXPECT_TRUE(tempowin::ResourceIdMatches(entries[0].name, "LOGO"));
    EXPECT_TRUE(tempowin::ResourceIdMatches(entries[0].name, "logo"));
    EXPECT_FALSE(tempowin::ResourceIdMatches(entries[0].name, "Log"));
    EXPECT_FALSE(tempowin::ResourceIdMatches(entries[0].name, MAKEINTRESOURCEA(7)));
    EXPECT_TRUE(tempowin::ResourceIdMatches(entries[1].name, MAKEINTRESOURCEA(7)));
    EXPECT_TRUE(tempowin::ResourceIdMatches(entries[1].name, "#7"));
    EXPECT_FALSE(tempowin::ResourceIdMatches(entries[1].name, "#7x"));
    EXPECT_FALSE(tempowin::ResourceIdMatches(entries[1].name, "#"));
}

TEST(ResourceFile, RejectsCorruptHeadersWithAMessage) {
    auto good = Entry(5, nullptr, 7, {1, 2, 3, 4});
    auto hugeData = good;
    // Added to an offset in 32 bits, such a size would wrap round and look small.
    hugeData[0] = hugeData[1] = hugeData[2] = hugeData[3] = 0xFF; // DataSize 0xFFFFFFFF
    auto hugeHeader = good;
    hugeHeader[4] = hugeHeader[5] = hugeHeader[6] = hugeHeader[7] = 0xFF;
    // Twelve bytes cover the two sizes and the type, but not the name or the fixed fields.
    auto shortHeader = Entry(5, nullptr, 7, {1}, 12); // shorter than its own fields
    std::vector<BYTE> unterminatedName;
    // The header claims 64 bytes but the input ends after 14, inside a name that has no
    // terminator.
    PutDword(unterminatedName, 0);
    PutDword(unterminatedName, 64);
    PutWord(unterminatedName, 0xFFFF);
    PutWord(unterminatedName, 5);
    PutWord(unterminatedName, 'A');
    const std::vector<BYTE> cases[] = {
        hugeData, hugeHeader, shortHeader, unterminatedName, {0x01, 0x02, 0x03}};
    for (const auto& bytes : cases) {
        std::vector<ResourceEntry> entries;
        std::string error;
        EXPECT_FALSE(ParseResourceFile(bytes, entries, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ResourceFile, EveryTruncationOfTheRealFileIsReadSafely) {
    auto bytes = ReadFile(TEMPOMARK_RES_FILE);
    ASSERT_FALSE(bytes.empty());
    // Some cuts may fall between entries and still parse. The entries' data points into the input,
    // so it must end no later than the prefix does.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<BYTE> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        std::vector<ResourceEntry> entries;
        if (ParseResourceFile(prefix, entries)) {
            for (const auto& e : entries) {
                EXPECT_LE(e.data.data() + e.data.size(), prefix.data() + prefix.size());
            }
        }
    }
}

std::vector<BYTE> DialogBytes(WORD id) {
    auto res = ReadFile(TEMPOMARK_RES_FILE);
    std::vector<ResourceEntry> entries;
    EXPECT_TRUE(ParseResourceFile(res, entries));
    for (const auto& e : entries) {
        if (e.type.ordinal == 5 && e.name.ordinal == id) {
            // Copied, because the entry's data points into res, which is gone after the return. An
            // unknown id gives an empty vector, which the callers check for.
            return {e.data.begin(), e.data.end()};
        }
    }
    return {};
}

TEST(DialogTemplateReader, EveryTruncationOfATemplateFailsCleanly) {
    auto bytes = DialogBytes(102);
    ASSERT_FALSE(bytes.empty());
    DialogTemplate whole;
    ASSERT_TRUE(ParseDialogTemplate(bytes, whole));
    EXPECT_EQ(whole.items.size(), 39u);
    // The last item ends without padding; cutting anything before it fails.
    for (size_t n = 0; n + 1 < bytes.size(); ++n) {
        std::vector<BYTE> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        DialogTemplate t;
        std::string error;
        bool ok = ParseDialogTemplate(prefix, t, &error);
        // Either outcome is allowed, but a refusal needs a message and a success must deliver the
        // full set of items.
        if (!ok) {
            EXPECT_FALSE(error.empty()) << n;
        } else {
            EXPECT_EQ(t.items.size(), 39u) << n; // only trailing padding was cut
        }
    }
}

TEST(DialogTemplateReader, RefusesAnItemCountItsBytesCannotHold) {
    auto bytes = DialogBytes(101);
    ASSERT_GT(bytes.size(), 10u);
    // The count follows two 4-byte style fields, so it is at offset 8. Both bytes 0xFF make 65535,
    // the number the message must quote.
    bytes[8] = 0xFF; // cdit
    bytes[9] = 0xFF;
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(bytes, t, &error));
    EXPECT_NE(error.find("65535"), std::string::npos);
}

TEST(DialogTemplateReader, ReadsAnExtendedTemplate) {
    std::vector<BYTE> t;
    // Version 1 followed by 0xFFFF tells the extended layout from the plain one, which would start
    // with a style.
    PutWord(t, 1);
    PutWord(t, 0xFFFF);
    PutDword(t, 77); // help id
    // The extended layout has the extended style first and the style second, the reverse of the
    // plain one.
    PutDword(t, WS_EX_TOOLWINDOW);
    // DS_SETFONT is what makes the reader expect the font fields after the title.
    PutDword(t, WS_POPUP | DS_SETFONT);
    PutWord(t, 1); // one item
    for (WORD v : {WORD{1}, WORD{2}, WORD{30}, WORD{40}}) {
        PutWord(t, v);
    }
    PutWord(t, 0); // no menu
    PutWord(t, 0); // no class
    for (char16_t c : std::u16string(u"Ex")) {
        PutWord(t, c);
    }
    PutWord(t, 0);
    PutWord(t, 9);   // point size
    PutWord(t, 700); // weight
    t.push_back(1);  // italic
    t.push_back(0);  // charset
    for (char16_t c : std::u16string(u"Arial")) {
        PutWord(t, c);
    }
    PutWord(t, 0);
    // Items begin on a 4-byte boundary counted from the start of the template.
    while (t.size() % 4) {
        t.push_back(0);
    }
    PutDword(t, 5); // item help id
    PutDword(t, 0);
    PutDword(t, WS_CHILD | BS_AUTOCHECKBOX);
    for (WORD v : {WORD{3}, WORD{4}, WORD{20}, WORD{10}}) {
        PutWord(t, v);
    }
    // Cut to 16 bits this would read back as 70000 - 65536 = 4464.
    PutDword(t, 70000); // a 32-bit id
    // Two ordinals: window class 0x0080, the button, and then 12 in place of a text.
    PutWord(t, 0xFFFF);
    PutWord(t, 0x0080);
    PutWord(t, 0xFFFF);
    PutWord(t, 12);
    // In this layout the count covers just the bytes after it.
    PutWord(t, 2); // two bytes of creation data
    t.push_back(0xAB);
    t.push_back(0xCD);

    DialogTemplate d;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(t, d, &error)) << error;
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.helpId, 77u);
    EXPECT_EQ(d.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(d.title, "Ex");
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.italic, 1);
    EXPECT_EQ(d.typeface, "Arial");
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].id, 70000u);
    EXPECT_EQ(d.items[0].helpId, 5u);
    EXPECT_TRUE(d.items[0].text.isOrdinal);
    EXPECT_EQ(d.items[0].text.ordinal, 12);
    EXPECT_EQ(d.items[0].creationData, (std::vector<BYTE>{0xAB, 0xCD}));
}

TEST(NarrowText, KeepsCodePage1252AndMarksTheRest) {
    // U+00E9 keeps its value, the euro sign U+20AC becomes 0x80, and U+4E00 has no place in the
    // code page, so it turns into a question mark.
    EXPECT_EQ(tempowin::NarrowText(u"A\u00e9\u20ac\u4e00"), std::string("A\xe9\x80?"));
}

} // namespace
