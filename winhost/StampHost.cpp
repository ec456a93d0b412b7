/*
 * Loads the plug-in library, finds its time-code filter class and renders single stamp cases
 * through it. PluginLibrary holds the module and the class description, and RenderCase creates a
 * filter from them, gives it a record, keys its tracks and lets it draw over the frame that
 * PatternStorage fills. The code page, scene rate and host time are state outside the filter;
 * RenderCase sets them for each case and leaves them set. Filters must be destroyed before the
 * PluginLibrary they came from, since their code lives in its module.
 */
#include "winhost/StampHost.h"

#include "filter/TimecodeIdentity.h"
#include "host/ClassDesc.h"
#include "host/ImageFilterInfo.h"
#include "host/TrackViewNode.h"
#include "winhost/Platform.h"

#include <tempohost/Control.h>
#include <tempohost/Interface.h>
#include <tempohost/PluginExports.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace stamphost {

namespace {

// Scrambles two coordinates into 32 bits with wrapping unsigned arithmetic. The result depends on
// nothing else, so two builds, or two calls, produce the same pattern.
uint32_t Mix(int x, int y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

} // namespace

// Each early return destroys the half-built library, and its destructor unloads the module if one
// was loaded. The constructor is private, which rules out make_unique.
std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string& error) {
    std::unique_ptr<PluginLibrary> library(new PluginLibrary());
    library->module = LoadLibraryA(path.c_str());
    if (library->module == NULL) {
        error = "cannot load \"" + path + "\": " + LoadFailure();
        return nullptr;
    }
    const auto description = ExportOf<LibDescriptionFn>(library->module, "LibDescription");
    const auto count = ExportOf<LibNumberClassesFn>(library->module, "LibNumberClasses");
    const auto classDesc = ExportOf<LibClassDescFn>(library->module, "LibClassDesc");
    const auto version = ExportOf<LibVersionFn>(library->module, "LibVersion");
    if (description == nullptr || count == nullptr || classDesc == nullptr || version == nullptr) {
        error = "\"" + path + "\" is not a plug-in library: an export is missing";
        return nullptr;
    }
    library->description = description();
    const int n = count();
    // The limit of 1000 bounds the loop if the library reports an absurd count; a count of zero or
    // less skips it and ends in the "no time-code filter class" error.
    for (int i = 0; i < n && i < 1000; ++i) {
        ClassDesc* d = classDesc(i);
        if (d != nullptr && d->ClassID() == kTimecodeClassId) {
            // CreateFilter casts to ImageFilter without a check at run time, so a class of another
            // kind has to be turned away here.
            if (d->SuperClassID() != kImageFilterKind) {
                error = "the time-code class is not an image filter";
                return nullptr;
            }
            library->desc = d;
        }
    }
    if (library->desc == nullptr) {
        error = "\"" + path + "\" has no time-code filter class";
        return nullptr;
    }
    return library;
}

// The module is null when loading failed, and then there is nothing to free.
PluginLibrary::~PluginLibrary() {
    if (module != NULL) {
        FreeLibrary(module);
    }
}

// The cast relies on the superclass check in Open. A null from Create becomes an empty pointer,
// which RenderCase reports.
FilterPtr PluginLibrary::CreateFilter() const {
    return FilterPtr(static_cast<ImageFilter*>(desc->Create(FALSE)));
}

// The fill depends on the case alone, which lets CompareFrames rebuild the starting frame later
// instead of reading it from disk. Returns null when the storage cannot be created.
std::unique_ptr<BitmapStorage> PatternStorage(const StampCase& c) {
    std::unique_ptr<BitmapStorage> storage =
        BitmapStorage::Create(c.pixels, c.width, c.height, c.channels);
    if (!storage) {
        return storage;
    }
    unsigned char* data = storage->Data();
    const size_t size = storage->BytesPerChannel();
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            for (int ch = 0; ch < c.channels; ++ch) {
                // Four numbers are set aside per pixel, so channels of neighbouring pixels never
                // share an input: pixel 0 uses 0 to 3, pixel 1 starts at 4. With three channels
                // the fourth number is skipped, and RGB and RGBA frames get the same hashes for
                // their common channels.
                const uint32_t h = Mix(x * 4 + ch, y);
                // Rows are addressed without padding between them. With 8 bytes a pixel and width
                // 200, channel 1 of pixel (2, 1) is at 202 * 8 + 2 = 1618.
                unsigned char* at =
                    data + (size_t(y) * c.width + size_t(x)) * storage->BytesPerPixel() + ch * size;
                switch (c.pixels) {
                case PixelType::UInt8:
                    *at = static_cast<unsigned char>(h);
                    break;
                case PixelType::UInt16: {
                    const uint16_t v = uint16_t(h);
                    std::memcpy(at, &v, 2);
                    break;
                }
                // The mask keeps 12 bits, so the largest sum is 0x3FFF and no infinity or NaN can
                // arise.
                case PixelType::Half: {
                    // 0.125 up to just below 2.
                    const uint16_t v = uint16_t(0x3000u + (h & 0x0FFFu));
                    std::memcpy(at, &v, 2);
                    break;
                }
                case PixelType::Float: {
                    // The same range as for half: 0x3E000000 is 0.125, and the largest sum,
                    // 0x3FFFFFFF, is just below 2.
                    const uint32_t v = 0x3E000000u + (h & 0x01FFFFFFu);
                    std::memcpy(at, &v, 4);
                    break;
                }
                default:
                    break; // the cases stamp the four types plates come in most
                }
            }
        }
    }
    return storage;
}

// The steps depend on their order: code page, rate and time come before the filter exists, the
// record before FilterUpdate, and the keys after it, since the tracks are made there. A failing
// step fills in the error and returns null.
std::unique_ptr<Bitmap> RenderCase(const PluginLibrary& plugin, const StampCase& c,
                                   std::string& error) {
    if (!UseCodePage(c.codePage)) {
        error = "code page " + std::to_string(c.codePage) + " is refused";
        return nullptr;
    }
    HostInterface* ip = GetHostInterface();
    if (!ip->SetFrameRate(c.sceneRate)) {
        error = "scene rate " + std::to_string(c.sceneRate) + " is refused";
        return nullptr;
    }
    // Read after SetFrameRate, because the length of a frame in ticks follows from the rate.
    const int ticks = ip->GetTicksPerFrame();
    ip->SetTime(TimeValue(ticks * c.frame));

    FilterPtr filter = plugin.CreateFilter();
    if (!filter) {
        error = "the class made no filter";
        return nullptr;
    }
    // SaveConfigure writes into a local TimecodeConfig, so a record of another size must be
    // refused before that call.
    if (filter->EvaluateConfigure() != sizeof(TimecodeConfig)) {
        error = "the filter's record is not " + std::to_string(sizeof(TimecodeConfig)) + " bytes";
        return nullptr;
    }
    TimecodeConfig record;
    // Starts from the filter's own record, so fields that no case names keep the filter's values.
    filter->SaveConfigure(&record);
    record.startHours = c.startHours;
    record.startMinutes = c.startMinutes;
    record.startSeconds = c.startSeconds;
    record.startFrames = c.startFrames;
    record.framesPerSecond = c.framesPerSecond;
    record.posX = c.x;
    record.posY = c.y;
    record.textColor = Color(c.textColor);
    record.backColor = Color(c.backColor);
    record.useBackground = c.box ? 1 : 0;
    record.fontSize = c.size;
    record.logFont.lfWeight = c.weight;
    record.logFont.lfItalic = c.italic;
    record.logFont.lfCharSet = c.charSet;
    // Clearing the array and copying at most its size less one keeps a terminating zero even when
    // the name is too long. The prefix below is handled the same way.
    std::memset(record.logFont.lfFaceName, 0, sizeof record.logFont.lfFaceName);
    std::strncpy(record.logFont.lfFaceName, c.face, sizeof record.logFont.lfFaceName - 1);
    record.showValue = c.valueMode ? 1 : 0;
    record.value = c.value;
    std::memset(record.prefix, 0, sizeof record.prefix);
    std::strncpy(record.prefix, c.prefix, sizeof record.prefix - 1);
    if (!filter->LoadConfigure(&record)) {
        error = "the filter refused its record";
        return nullptr;
    }
    // As a host does when a filter joins a scene: the filter makes its tracks
    // from the record; the host then keys them.
    filter->FilterUpdate();
    ITrackViewNode* node = filter->Node();
    // A missing node or track is an error only for a case that has keys; without keys the tracks
    // keep the values made from the record.
    for (const CaseKey& key : c.keys) {
        KeyframeControl* k =
            node != nullptr ? GetKeyframeControl(node->GetController(key.track)) : nullptr;
        if (k == nullptr) {
            error = "the filter has no keyable track (" + std::to_string(key.track.first) + ", " +
                    std::to_string(key.track.second) + ")";
            return nullptr;
        }
        // Uses the same product as SetTime above, so a key on the rendered frame falls exactly on
        // the host's time.
        k->SetKey(TimeValue(ticks * key.frame), key.bits, key.kind);
    }

    auto frame = std::make_unique<Bitmap>(PatternStorage(c));
    if (frame->Storage() == nullptr) {
        error = "no frame of " + std::to_string(c.width) + "x" + std::to_string(c.height);
        return nullptr;
    }
    ImageFilterInfo info;
    info.jobFirstFrame = c.firstFrame;
    info.jobLastFrame = c.lastFrame;
    // Counts from the job's first frame: scene frame 1007 in a job starting at 1001 has index 6.
    info.jobFrameIndex = c.frame - c.firstFrame;
    filter->SetSource(frame.get());
    filter->SetFilterInfo(&info);
    const int rendered = filter->RenderFrame(NULL);
    // The filter was lent pointers to the frame and to a local; both are taken back before the
    // result is checked, so this also happens when rendering fails.
    filter->SetSource(nullptr);
    filter->SetFilterInfo(nullptr);
    if (rendered != 1) {
        error = "RenderFrame returned " + std::to_string(rendered);
        return nullptr;
    }
    return frame;
}

} // namespace stamphost
