// Host bitmaps. The storage keeps the image file's own pixel type; the filter
// reads and writes 16-bit BMM_Color_64 rows through it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

struct BMM_Color_64 {
    WORD r, g, b, a;
    friend bool operator==(const BMM_Color_64&, const BMM_Color_64&) = default;
};
static_assert(sizeof(BMM_Color_64) == 8);

// How a channel is stored. Integer types hold 0 to 1 over their whole range
// (signed ones -1 to 1), as image files do.
enum class PixelType {
    UInt8,
    UInt16,
    Half,
    Float,
    Int8,
    Int16,
    UInt32,
    Int32,
    UInt64,
    Int64,
    Double
};
size_t PixelTypeSize(PixelType type);

class BitmapStorage {
public:
    // Frames wider or higher than 65535 pixels cannot be stored: the host's
    // sizes are 16 bits wide.
    static std::unique_ptr<BitmapStorage> Create(PixelType type, WORD width, WORD height,
                                                 int channels);
    // Each channel in its own type, interleaved in this order.
    static std::unique_ptr<BitmapStorage> Create(const std::vector<PixelType>& channelTypes,
                                                 WORD width, WORD height);

    BitmapStorage(const BitmapStorage&) = delete;
    BitmapStorage& operator=(const BitmapStorage&) = delete;
    ~BitmapStorage();

    WORD Width() const { return width; }
    WORD Height() const { return height; }
    int Channels() const { return int(types.size()); }
    PixelType ChannelType(int channel) const { return types[size_t(channel)]; }
    const std::vector<PixelType>& ChannelTypes() const { return types; }
    bool Uniform() const { return uniform; }
    // The first channel's type, which is every channel's in a uniform storage.
    PixelType Type() const { return types.front(); }
    size_t BytesPerChannel() const { return PixelTypeSize(types.front()); }
    size_t ChannelOffset(int channel) const { return offsets[size_t(channel)]; }
    size_t BytesPerPixel() const { return pixelBytes; }
    size_t BytesPerRow() const { return pixelBytes * width; }
    // Rows top first, channels interleaved, each in its own stored encoding.
    unsigned char* Data() { return data.get(); }
    const unsigned char* Data() const { return data.get(); }

    // The stored channels that the 16-bit view shows as red, green, blue and
    // alpha. Grey has one channel in all three; alpha -1 reads as 0xFFFF and
    // takes no writes. By default: one channel grey, two grey and alpha, three
    // RGB, four and more RGBA; channels outside the view are never touched.
    struct View {
        int red, green, blue, alpha;
        friend bool operator==(const View&, const View&) = default;
    };
    const View& GetView() const { return view; }
    // False, and nothing changes, for a channel that does not exist or an
    // alpha that is also a colour.
    bool SetView(View v);

    // Reads count pixels from (x, y). Returns 1 when the run lies in the image.
    int GetPixels(int x, int y, int count, BMM_Color_64* out) const;
    // Writes count pixels at (x, y). A channel whose 16-bit value equals what
    // GetPixels reads keeps its stored value exactly, so a pixel that comes back
    // unchanged stays bit-identical (HDR values above 1.0 included).
    int PutPixels(int x, int y, int count, const BMM_Color_64* in);

private:
    BitmapStorage(std::vector<PixelType> types, WORD width, WORD height);
    bool RunInside(int x, int y, int count) const;
    bool Simple() const; // one of the four common types everywhere, default view

    std::vector<PixelType> types;
    std::vector<size_t> offsets;
    size_t pixelBytes = 0;
    bool uniform = true;
    WORD width, height;
    View view{0, 0, 0, -1};
    std::unique_ptr<unsigned char[]> data;
};

class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(std::unique_ptr<BitmapStorage> s) : storage(std::move(s)) {}

    // Null when the bitmap has no storage.
    BitmapStorage* Storage() { return storage.get(); }
    const BitmapStorage* Storage() const { return storage.get(); }
    void SetStorage(std::unique_ptr<BitmapStorage> s) { storage = std::move(s); }
    std::unique_ptr<BitmapStorage> TakeStorage() { return std::move(storage); }

    int Width() const { return storage ? storage->Width() : 0; }
    int Height() const { return storage ? storage->Height() : 0; }
    int PutPixels(int x, int y, int count, BMM_Color_64* in);

private:
    std::unique_ptr<BitmapStorage> storage;
};
