// The module's compiled resources as the kernel and the dialog manager read
// them: the .res file's entries, then each dialog template, string-table block
// and bitmap among them. Bytes that are no .res file are read as each of the
// three on their own, so every reader sees the fuzzer's bytes directly too.
//
// Input: a .res file's bytes.
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"

#include <tempowin/resources.h>
#include <windows.h>

#include <string>
#include <vector>

namespace fuzz::resources {

namespace {

constexpr WORD kBitmap = 2;
constexpr WORD kDialog = 5;
constexpr WORD kStrings = 6;

void ReadDialog(std::span<const BYTE> bytes) {
    tempowin::DialogTemplate dialog;
    std::string error;
    if (!tempowin::ParseDialogTemplate(bytes, dialog, &error)) {
        if (error.empty()) {
            Fail("a dialog template was refused without a reason");
        }
        return;
    }
    for (const tempowin::DialogItemTemplate& item : dialog.items) {
        (void)tempowin::NarrowText(item.text.name);
        (void)tempowin::ResourceIdMatches(item.windowClass, "BUTTON");
    }
}

void ReadStrings(std::span<const BYTE> bytes) {
    std::u16string text;
    for (unsigned index = 0; index < 16; ++index) {
        if (tempowin::ReadStringTableEntry(bytes, index, text)) {
            (void)tempowin::NarrowText(text);
        }
    }
}

void ReadBitmap(std::span<const BYTE> bytes) {
    int width = 0;
    int height = 0;
    if (tempowin::ReadDibSize(bytes, &width, &height) && (width < 0 || height < 0)) {
        Fail("a bitmap was given a negative size");
    }
}

bool Inside(std::span<const BYTE> part, std::span<const BYTE> whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const std::span<const BYTE> bytes(data, size);
    std::vector<tempowin::ResourceEntry> entries;
    std::string error;
    if (!tempowin::ParseResourceFile(bytes, entries, &error)) {
        if (error.empty()) {
            Fail("a resource file was refused without a reason");
        }
        ReadDialog(bytes);
        ReadStrings(bytes);
        ReadBitmap(bytes);
        return 0;
    }
    for (const tempowin::ResourceEntry& entry : entries) {
        if (!Inside(entry.data, bytes)) {
            Fail("a resource's data lies outside the file");
        }
        // Lookups as FindResourceA makes them: by ordinal, by "#n", by name.
        (void)tempowin::ResourceIdMatches(entry.name, MAKEINTRESOURCEA(101));
        (void)tempowin::ResourceIdMatches(entry.name, "#102");
        (void)tempowin::ResourceIdMatches(entry.name, entry.name.text.c_str());
        if (!entry.type.isOrdinal) {
            continue;
        }
        switch (entry.type.ordinal) {
        case kDialog:
            ReadDialog(entry.data);
            break;
        case kStrings:
            ReadStrings(entry.data);
            break;
        case kBitmap:
            ReadBitmap(entry.data);
            break;
        }
    }
    return 0;
}

} // namespace fuzz::resources
