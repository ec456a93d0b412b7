// Dialog templates: the standard DLGTEMPLATE and the extended DLGTEMPLATEEX,
// each followed by its items on DWORD boundaries.
#include <windows.h>

#include "kernel/ByteReader.h"

namespace tempowin {

namespace {

bool Fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

// Fields are read strictly in the order they are stored, since each read starts where the last one
// stopped. Reads are not tested singly; Ok() is asked after the header and after each item. On
// failure the dialog may hold the part already read.
bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplate& dialog, std::string* error) {
    dialog = DialogTemplate{};
    ByteReader r(bytes);
    WORD count = 0;
    // In a standard template these four bytes are the style, so the form must be known before
    // anything is read. The size test keeps the indexing within the data.
    if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF &&
        bytes[3] == 0xFF) {
        dialog.extended = true;
        r.Dword(); // version 1, signature 0xFFFF
        dialog.helpId = r.Dword();
        dialog.exStyle = r.Dword();
        dialog.style = r.Dword();
    } else {
        // The standard form stores the style before the extended style, the reverse of the
        // extended form.
        dialog.style = r.Dword();
        dialog.exStyle = r.Dword();
    }
    count = r.Word();
    dialog.x = r.Short();
    dialog.y = r.Short();
    dialog.cx = r.Short();
    dialog.cy = r.Short();
    dialog.menu = r.Id();
    dialog.windowClass = r.Id();
    dialog.title = NarrowText(r.String());
    // The font fields are present only with this style bit; reading them without it would consume
    // the first item's bytes.
    if (dialog.style & DS_SETFONT) {
        dialog.hasFont = true;
        dialog.pointSize = r.Word();
        if (dialog.extended) {
            dialog.weight = r.Word();
            dialog.italic = r.Byte();
            dialog.charSet = r.Byte();
        }
        dialog.typeface = NarrowText(r.String());
    }
    // Tested before count is used, as a truncated header gives no count to rely on.
    if (!r.Ok()) {
        return Fail(error, "dialog template header is truncated");
    }
    // Each item takes at least 18 bytes: a count beyond that is corrupt, and
    // refusing it early keeps a hostile count from reserving memory.
    if (count > r.Remaining() / 18) {
        return Fail(error, "dialog template claims " + std::to_string(count) +
                               " items but holds too few bytes");
    }
    dialog.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        // Aligning at the top of the loop covers the gap after the header as well as those between
        // items: an item due at offset 50 starts at 52.
        r.AlignTo(4);
        DialogItemTemplate item;
        if (dialog.extended) {
            item.helpId = r.Dword();
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = dialog.extended ? r.Dword() : r.Word();
        item.windowClass = r.Id();
        item.text = r.Id();
        WORD extra = r.Word();
        // A standard template's count includes itself; an extended one's does not.
        size_t extraBytes = extra;
        // A count of 6 leaves 4 bytes of data. A count of 0 stays 0, as subtracting from it would
        // wrap to a huge size.
        if (!dialog.extended && extraBytes >= 2) {
            extraBytes -= 2;
        }
        auto data = r.Bytes(extraBytes);
        item.creationData.assign(data.begin(), data.end());
        // Comes before the class test, so an item cut short is reported as truncated and not as
        // lacking a class.
        if (!r.Ok()) {
            return Fail(error, "dialog item " + std::to_string(i + 1) + " of " +
                                   std::to_string(count) + " is truncated");
        }
        if (item.windowClass.IsEmpty()) {
            return Fail(error, "dialog item " + std::to_string(i + 1) + " has no class");
        }
        dialog.items.push_back(std::move(item));
    }
    return true;
}

} // namespace tempowin
