/*
 * Answers questions about compressions from one fixed table of format names and a few rules on
 * which codecs lose values. Compressions are compared by the part before the colon, so a quality
 * setting plays no role in any answer. The table serves the check of a requested name, while the
 * lossy and lossless answers come from conditions of their own.
 */
#include "app/Codecs.h"

#include <map>

namespace tempomark {

namespace {

// An empty list and a missing entry differ: CheckCodec refuses any compression for "png", but
// accepts whatever is given for a format not listed.
const std::map<std::string, std::vector<std::string>>& CodecTable() {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"openexr", {"none", "rle", "zip", "zips", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab"}},
        {"tiff", {"none", "lzw", "zip", "packbits", "jpeg"}},
        {"targa", {"none", "rle"}},
        {"iff", {"none", "rle"}},
        {"jpeg", {"jpeg"}},
        {"webp", {"webp"}},
        {"png", {}},
        {"dpx", {}},
        {"bmp", {}},
        {"sgi", {}},
    };
    return table;
}

} // namespace

std::string CodecName(const std::string& compression) {
    // Without a colon find gives npos, and substr then returns the whole text.
    return compression.substr(0, compression.find(':'));
}

bool IsLossyFormat(const std::string& formatName) {
    // This library's WebP writer changes values even when asked for lossless.
    return formatName == "jpeg" || formatName == "webp" || formatName == "heif" ||
           formatName == "hdr" || formatName == "gif";
}

bool IsLossyCodec(const std::string& formatName, const std::string& compression, bool halves,
                  bool floats) {
    const std::string c = CodecName(compression);
    if (IsLossyFormat(formatName)) {
        return true;
    }
    if (formatName == "openexr") {
        // A frame with float channels and no halves is thus lossy under pxr24 but not under b44.
        return c == "dwaa" || c == "dwab" || ((c == "b44" || c == "b44a") && halves) ||
               (c == "pxr24" && floats);
    }
    if (formatName == "tiff") {
        return c == "jpeg" || c == "ccittrle";
    }
    return false;
}

std::string LosslessCodec(const std::string& formatName) {
    return formatName == "openexr" || formatName == "tiff" ? "zip" : "";
}

const std::vector<std::string>& CodecsOf(const std::string& formatName) {
    // Static, so that the reference returned for an unlisted format stays valid.
    static const std::vector<std::string> none;
    const auto it = CodecTable().find(formatName);
    return it == CodecTable().end() ? none : it->second;
}

std::string CheckCodec(const std::string& formatName, const std::string& compression) {
    const auto it = CodecTable().find(formatName);
    if (it == CodecTable().end()) {
        return "";
    }
    // "dwaa:45" is looked up as "dwaa"; the 45 is not checked here.
    const std::string c = CodecName(compression);
    if (it->second.empty()) {
        return "the " + formatName + " format has no compression to choose";
    }
    for (const std::string& name : it->second) {
        if (name == c) {
            return "";
        }
    }
    std::string list;
    for (const std::string& name : it->second) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return "the " + formatName + " format offers the compressions " + list + ", not \"" +
           compression + "\"";
}

} // namespace tempomark
