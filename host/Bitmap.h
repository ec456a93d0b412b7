// Host bitmaps. The storage keeps the image file's own pixel type; the filter
// reads and writes 16-bit BMM_Color_64 rows through it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>

struct BMM_Color_64 {
    WORD r, g, b, a;
    friend bool operator==(const BMM_Color_64&, const BMM_Color_64&) = default;
};
static_assert(sizeof(BMM_Color_64) == 8);

enum class PixelType { UInt8, UInt16, Half, Float };

// Gives a storage's pixel block back to the host, which keeps frame-sized
// blocks for the next frame instead of returning them to the system.
struct PixelBlockRelease {
    size_t bytes = 0;
    void operator()(unsigned char* block) const;
};

class BitmapStorage {
public:
    // Frames wider or higher than 65535 pixels cannot be stored: the host's
    // sizes are 16 bits wide.
    static std::unique_ptr<BitmapStorage> Create(PixelType type, WORD width, WORD height,
                                                 int channels);

    BitmapStorage(const BitmapStorage&) = delete;
    BitmapStorage& operator=(const BitmapStorage&) = delete;
    ~BitmapStorage();

    WORD Width() const { return width; }
    WORD Height() const { return height; }
    PixelType Type() const { return type; }
    int Channels() const { return channels; }
    size_t BytesPerChannel() const;
    size_t BytesPerPixel() const { return BytesPerChannel() * size_t(channels); }
    size_t BytesPerRow() const { return BytesPerPixel() * width; }
    // Rows top first, channels interleaved, the file's own encoding.
    unsigned char* Data() { return data.get(); }
    const unsigned char* Data() const { return data.get(); }

    // Reads count pixels from (x, y). One and two channels are grey (and alpha);
    // a missing alpha reads as 0xFFFF. Returns 1 when the run lies in the image.
    int GetPixels(int x, int y, int count, BMM_Color_64* out) const;
    // Writes count pixels at (x, y). A channel whose 16-bit value equals what
    // GetPixels reads keeps its stored value exactly, so a pixel that comes back
    // unchanged stays bit-identical (HDR values above 1.0 included).
    int PutPixels(int x, int y, int count, const BMM_Color_64* in);

private:
    BitmapStorage(PixelType type, WORD width, WORD height, int channels);
    bool RunInside(int x, int y, int count) const;

    PixelType type;
    WORD width, height;
    int channels;
    std::unique_ptr<unsigned char[], PixelBlockRelease> data;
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
