/*
 * Turns a logical font into a font file by asking fontconfig, and remembers the answers.
 * RequestFor normalises the LOGFONT into a request, which is also the cache key; MatchFace looks
 * it up and on a miss has AskFontconfig build a pattern, run the match and work out what must be
 * synthesised. The pattern's family order carries the preference: the requested name, then a
 * substitute, then a generic family. ListFaces queries the installed fonts directly and bypasses
 * the cache.
 */
#include "gdi/font/FaceMatch.h"

#include "crt/CodePage.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace tempowin::gdi {

namespace {

constexpr size_t kMatchLimit = 64;

LruCache<FaceRequest, FaceMatch, FaceRequestHash>& Matches() {
    static auto* matches =
        new LruCache<FaceRequest, FaceMatch, FaceRequestHash>(kMatchLimit, SIZE_MAX);
    return *matches;
}

const char* GenericFamily(BYTE pitchAndFamily) {
    // Fixed pitch outranks the family bits: FF_ROMAN with FIXED_PITCH gives monospace, not serif.
    if ((pitchAndFamily & 0x03) == FIXED_PITCH) {
        return "monospace";
    }
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_MODERN:
        return "monospace";
    case FF_SCRIPT:
        return "cursive";
    case FF_DECORATIVE:
        return "fantasy";
    }
    // FF_SWISS, FF_DONTCARE and unknown values end here.
    return "sans-serif";
}

const char* LanguageOf(BYTE charSet) {
    switch (charSet) {
    case SHIFTJIS_CHARSET:
        return "ja";
    case HANGEUL_CHARSET:
        return "ko";
    case GB2312_CHARSET:
        return "zh-cn";
    case CHINESEBIG5_CHARSET:
        return "zh-tw";
    }
    // Null leaves the pattern without a language of its own from the character set.
    return nullptr;
}

// The dialog faces of Windows, which Linux does not ship, stand in for one
// another through Arial (Liberation Sans here) before any generic family, as
// GDI's font substitutes have them: their widths are close, so dialog texts
// fit their controls as laid out.
const char* SubstituteFamily(const std::string& family) {
    static const char* const kDialogFaces[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                                               "Microsoft Sans Serif"};
    for (const char* face : kDialogFaces) {
        if (strcasecmp(family.c_str(), face) == 0) {
            return "Arial";
        }
    }
    return nullptr;
}

// A missing value gives an empty string, which the loops over family names take as the end of the
// list.
std::string StringOf(FcPattern* p, const char* object, int n) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, n, &s) == FcResultMatch && s != nullptr
               ? std::string(reinterpret_cast<const char*>(s))
               : std::string();
}

// Whether the substituted pattern binds family by name before the generic
// family the request ends with: a named stand-in, not a fallback.
bool BoundByName(const FcPattern* pattern, const std::string& family, const char* generic) {
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    do {
        if (std::strcmp(FcPatternIterGetObject(pattern, &it), FC_FAMILY) != 0) {
            continue;
        }
        for (int i = 0; i < FcPatternIterValueCount(pattern, &it); ++i) {
            FcValue v;
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(pattern, &it, i, &v, &binding) != FcResultMatch ||
                v.type != FcTypeString) {
                continue;
            }
            const char* name = reinterpret_cast<const char*>(v.u.s);
            if (strcasecmp(name, generic) == 0) {
                return false;
            }
            if (binding != FcValueBindingWeak && strcasecmp(name, family.c_str()) == 0) {
                return true;
            }
        }
    } while (FcPatternIterNext(pattern, &it));
    return false;
}

bool AskFontconfig(const FaceRequest& request, FaceMatch& match) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // An empty face name is left out, so the generic family leads the request.
    if (!request.family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.family.c_str()));
    }
    if (const char* substitute = SubstituteFamily(request.family)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(substitute));
    }
    // The face name binds before the generic family, which only fills in
    // for a name that no installed font answers to.
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(GenericFamily(request.pitchAndFamily)));
    // fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200. The weight found is
    // converted back below.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(double(request.weight)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    if (const char* language = LanguageOf(request.charSet)) {
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    }
    // Substitution must come before the match. It also edits the pattern's family list in place,
    // and BoundByName reads that edited list afterwards.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found == nullptr) {
        FcPatternDestroy(pattern);
        return false;
    }
    match.family = StringOf(found, FC_FAMILY, 0);
    match.style = StringOf(found, FC_STYLE, 0);
    match.requested = false;
    // A face can carry several family names, for instance one a language, and a request by
    // whichever of them counts as met. An empty request equals none of them, since the loop stops
    // at the first empty name.
    for (int n = 0;; ++n) {
        const std::string name = StringOf(found, FC_FAMILY, n);
        if (name.empty()) {
            break;
        }
        match.requested = match.requested || strcasecmp(name.c_str(), request.family.c_str()) == 0;
    }
    // Needs the substituted pattern, so it runs before the pattern is destroyed.
    match.standIn = !match.requested &&
                    BoundByName(pattern, match.family, GenericFamily(request.pitchAndFamily));
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    int slant = FC_SLANT_ROMAN;
    double weight = FC_WEIGHT_REGULAR;
    // The file string belongs to found, so it is copied into match before found is destroyed.
    // Without a file name the match is useless and the call fails.
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        FcPatternGetDouble(found, FC_WEIGHT, 0, &weight);
        match.index = index;
        // A request for 700 answered by a 400 face is emboldened; one answered by a 600 face is
        // not, as that already counts as bold.
        match.weight = int(FcWeightToOpenTypeDouble(weight));
        // A bold or italic request that the family cannot answer is synthesised.
        match.embolden = embolden || (request.weight >= FW_SEMIBOLD && match.weight < FW_SEMIBOLD);
        // Only an upright face is slanted; one that is already italic or oblique is left as it is.
        match.oblique = request.italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}

} // namespace

FaceRequest RequestFor(const LOGFONTA& font) {
    // lfFaceName need not hold a terminating zero within its 32 bytes.
    const size_t nameLength = strnlen(font.lfFaceName, LF_FACESIZE);
    FaceRequest r;
    r.family = CodePageToUtf8(GetACP(), font.lfFaceName, nameLength);
    // Zero and negative weights mean no preference and become 400; 1200 is cut to 1000.
    r.weight = font.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(font.lfWeight, 1000);
    r.italic = font.lfItalic != 0;
    r.charSet = font.lfCharSet;
    r.pitchAndFamily = font.lfPitchAndFamily;
    return r;
}

// On failure match may already hold the family and style of the face found, so callers must not
// use it. Failures are not cached, and the next call asks fontconfig again.
bool MatchFace(const FaceRequest& request, FaceMatch& match) {
    if (const FaceMatch* cached = Matches().Find(request)) {
        // Copied out, because a later insertion can evict the cached entry.
        match = *cached;
        return true;
    }
    if (!AskFontconfig(request, match)) {
        return false;
    }
    Matches().Insert(request, match, 1);
    return true;
}

// Needed for newly installed or removed fonts to affect requests already answered.
void ForgetMatches() {
    Matches().Clear();
}

std::vector<std::pair<std::string, std::string>> ListFaces() {
    std::vector<std::pair<std::string, std::string>> faces;
    FcPattern* pattern = FcPatternCreate();
    // Only these two properties are fetched for each font, enough for the names returned.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
    if (pattern != nullptr && objects != nullptr) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                // One entry a family name the face answers to, with the style
                // name of the same language (its first when there is none).
                const std::string firstStyle = StringOf(set->fonts[i], FC_STYLE, 0);
                for (int n = 0;; ++n) {
                    const std::string family = StringOf(set->fonts[i], FC_FAMILY, n);
                    if (family.empty()) {
                        break;
                    }
                    // Names and styles are paired by position: with two families but a single
                    // style, the second family takes firstStyle.
                    const std::string style = StringOf(set->fonts[i], FC_STYLE, n);
                    faces.emplace_back(family, style.empty() ? firstStyle : style);
                }
            }
            FcFontSetDestroy(set);
        }
    }
    // Either allocation can fail alone, so each is released on its own.
    if (objects != nullptr) {
        FcObjectSetDestroy(objects);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    // Sorting puts equal pairs next to each other, which unique needs to drop the repeats left by
    // several files with the same family and style.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

} // namespace tempowin::gdi
