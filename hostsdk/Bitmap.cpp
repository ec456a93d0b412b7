#include "host/Bitmap.h"

#include "PixelBlocks.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// IEEE 754 binary16, round to nearest even; no hardware support assumed.
uint16_t FloatToHalf(float value) {
    const uint32_t f = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (f >> 16) & 0x8000u;
    const uint32_t absf = f & 0x7FFFFFFFu;
    if (absf >= 0x7F800000u) { // inf or NaN; keep NaN quiet and non-zero
        return uint16_t(sign | 0x7C00u |
                        (absf > 0x7F800000u ? 0x200u | ((absf >> 13) & 0x3FFu) : 0));
    }
    if (absf >= 0x477FF000u) { // rounds past the largest half
        return uint16_t(sign | 0x7C00u);
    }
    if (absf < 0x38800000u) { // below the smallest normal half: denormal or zero
        if (absf < 0x33000000u) {
            return uint16_t(sign);
        }
        const uint32_t exponent = absf >> 23;
        const uint32_t mantissa = (absf & 0x7FFFFFu) | 0x800000u;
        const uint32_t shift = 126u - exponent; // 14..24
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1u);
        if (rest > halfway || (rest == halfway && (half & 1u))) {
            ++half;
        }
        return uint16_t(sign | half);
    }
    uint32_t half = ((absf - 0x38000000u) >> 13);
    const uint32_t rest = absf & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) {
        ++half;
    }
    return uint16_t(sign | half);
}

float HalfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t f;
    if (exponent == 0) {
        if (mantissa == 0) {
            f = sign;
        } else {
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            f = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 0x1F) {
        f = sign | 0x7F800000u | (mantissa << 13);
    } else {
        f = sign | ((exponent + 127u - 15u) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(f);
}

WORD UnitToWord(float v) {
    if (!(v > 0.0f)) { // negatives and NaN
        return 0;
    }
    if (v >= 1.0f) {
        return 0xFFFF;
    }
    return WORD(v * 65535.0f + 0.5f);
}

float WordToUnit(WORD v) {
    return float(v) / 65535.0f;
}

// Reads and writes one channel of a pixel as a 16-bit value.
WORD ReadChannel(PixelType type, const unsigned char* p) {
    switch (type) {
    case PixelType::UInt8:
        return WORD(*p * 257u);
    case PixelType::UInt16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case PixelType::Half: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return UnitToWord(HalfToFloat(v));
    }
    case PixelType::Float: {
        float v;
        std::memcpy(&v, p, 4);
        return UnitToWord(v);
    }
    }
    return 0;
}

void WriteChannel(PixelType type, unsigned char* p, WORD value) {
    if (ReadChannel(type, p) == value) {
        return; // unchanged: keep the stored value bit for bit
    }
    switch (type) {
    case PixelType::UInt8:
        *p = static_cast<unsigned char>((value + 128u) / 257u);
        break;
    case PixelType::UInt16:
        std::memcpy(p, &value, 2);
        break;
    case PixelType::Half: {
        const uint16_t h = FloatToHalf(WordToUnit(value));
        std::memcpy(p, &h, 2);
        break;
    }
    case PixelType::Float: {
        const float f = WordToUnit(value);
        std::memcpy(p, &f, 4);
        break;
    }
    }
}

} // namespace

std::unique_ptr<BitmapStorage> BitmapStorage::Create(PixelType type, WORD width, WORD height,
                                                     int channels) {
    if (channels < 1) {
        return nullptr;
    }
    std::unique_ptr<BitmapStorage> s(new (std::nothrow)
                                         BitmapStorage(type, width, height, channels));
    if (!s) {
        return nullptr;
    }
    const size_t bytes = s->BytesPerRow() * height;
    unsigned char* block = TakePixelBlock(bytes ? bytes : 1);
    if (block == nullptr) {
        return nullptr;
    }
    s->data = std::unique_ptr<unsigned char[], PixelBlockRelease>(
        block, PixelBlockRelease{bytes ? bytes : 1});
    return s;
}

BitmapStorage::BitmapStorage(PixelType t, WORD w, WORD h, int c)
    : type(t), width(w), height(h), channels(c) {}

BitmapStorage::~BitmapStorage() = default;

size_t BitmapStorage::BytesPerChannel() const {
    switch (type) {
    case PixelType::UInt8:
        return 1;
    case PixelType::UInt16:
    case PixelType::Half:
        return 2;
    case PixelType::Float:
        return 4;
    }
    return 1;
}

bool BitmapStorage::RunInside(int x, int y, int count) const {
    return x >= 0 && y >= 0 && count >= 0 && y < height && x <= width && count <= width - x;
}

namespace {

// 16-bit readings of every half, so reading a half costs one lookup.
const WORD* HalfReadings() {
    static const std::unique_ptr<WORD[]> table = [] {
        std::unique_ptr<WORD[]> t(new WORD[65536]);
        for (uint32_t h = 0; h < 65536; ++h) {
            t[h] = UnitToWord(HalfToFloat(uint16_t(h)));
        }
        return t;
    }();
    return table.get();
}

template <PixelType T> WORD Read(const unsigned char* p, const WORD* halves) {
    if constexpr (T == PixelType::UInt8) {
        return WORD(*p * 257u);
    } else if constexpr (T == PixelType::Float) {
        float v;
        std::memcpy(&v, p, 4);
        return UnitToWord(v);
    } else {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return T == PixelType::Half ? halves[v] : v;
    }
}

template <PixelType T> void Write(unsigned char* p, WORD value, const WORD* halves) {
    if (Read<T>(p, halves) != value) { // an unchanged channel keeps its stored bits
        WriteChannel(T, p, value);
    }
}

// One run of pixels of a known type and channel count; channels past the
// fourth are left alone.
template <PixelType T, int C>
void GetRun(const unsigned char* p, size_t stride, int count, BMM_Color_64* out) {
    constexpr size_t bpc = T == PixelType::UInt8 ? 1 : T == PixelType::Float ? 4 : 2;
    const WORD* halves = T == PixelType::Half ? HalfReadings() : nullptr;
    for (int i = 0; i < count; ++i, p += stride) {
        BMM_Color_64& o = out[i];
        if constexpr (C < 3) {
            o.r = o.g = o.b = Read<T>(p, halves);
            o.a = C == 2 ? Read<T>(p + bpc, halves) : WORD(0xFFFF);
        } else {
            o.r = Read<T>(p, halves);
            o.g = Read<T>(p + bpc, halves);
            o.b = Read<T>(p + 2 * bpc, halves);
            o.a = C >= 4 ? Read<T>(p + 3 * bpc, halves) : WORD(0xFFFF);
        }
    }
}

template <PixelType T, int C>
void PutRun(unsigned char* p, size_t stride, int count, const BMM_Color_64* in) {
    constexpr size_t bpc = T == PixelType::UInt8 ? 1 : T == PixelType::Float ? 4 : 2;
    const WORD* halves = T == PixelType::Half ? HalfReadings() : nullptr;
    for (int i = 0; i < count; ++i, p += stride) {
        const BMM_Color_64& c = in[i];
        if constexpr (C < 3) {
            const WORD grey = Read<T>(p, halves);
            if (c.r != grey || c.g != grey || c.b != grey) {
                // Rec. 709 luma of what was drawn.
                const double luma = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
                WriteChannel(T, p, WORD(luma + 0.5));
            }
            if constexpr (C == 2) {
                Write<T>(p + bpc, c.a, halves);
            }
        } else {
            Write<T>(p, c.r, halves);
            Write<T>(p + bpc, c.g, halves);
            Write<T>(p + 2 * bpc, c.b, halves);
            if constexpr (C >= 4) {
                Write<T>(p + 3 * bpc, c.a, halves);
            }
        }
    }
}

// Calls f.template operator()<T, C>() for the storage's type and channel
// class (1, 2, 3, or 4 and more).
template <typename F> void Dispatch(PixelType type, int channels, F&& f) {
    const int c = channels >= 4 ? 4 : channels;
    auto byChannels = [&]<PixelType T>() {
        switch (c) {
        case 1:
            f.template operator()<T, 1>();
            break;
        case 2:
            f.template operator()<T, 2>();
            break;
        case 3:
            f.template operator()<T, 3>();
            break;
        default:
            f.template operator()<T, 4>();
            break;
        }
    };
    switch (type) {
    case PixelType::UInt8:
        byChannels.template operator()<PixelType::UInt8>();
        break;
    case PixelType::UInt16:
        byChannels.template operator()<PixelType::UInt16>();
        break;
    case PixelType::Half:
        byChannels.template operator()<PixelType::Half>();
        break;
    case PixelType::Float:
        byChannels.template operator()<PixelType::Float>();
        break;
    }
}

} // namespace

int BitmapStorage::GetPixels(int x, int y, int count, BMM_Color_64* out) const {
    if (out == nullptr || !RunInside(x, y, count)) {
        return 0;
    }
    const unsigned char* p = data.get() + size_t(y) * BytesPerRow() + size_t(x) * BytesPerPixel();
    if (type == PixelType::UInt16 && channels == 4) {
        // Already BMM_Color_64's own layout: the run is copied as it is.
        std::memcpy(out, p, size_t(count) * sizeof(BMM_Color_64));
        return 1;
    }
    const size_t stride = BytesPerPixel();
    Dispatch(type, channels, [&]<PixelType T, int C>() { GetRun<T, C>(p, stride, count, out); });
    return 1;
}

int BitmapStorage::PutPixels(int x, int y, int count, const BMM_Color_64* in) {
    if (in == nullptr || !RunInside(x, y, count)) {
        return 0;
    }
    unsigned char* p = data.get() + size_t(y) * BytesPerRow() + size_t(x) * BytesPerPixel();
    if (type == PixelType::UInt16 && channels == 4) {
        // Every 16-bit value is stored exactly, so copying keeps unchanged ones too.
        std::memmove(p, in, size_t(count) * sizeof(BMM_Color_64));
        return 1;
    }
    const size_t stride = BytesPerPixel();
    Dispatch(type, channels, [&]<PixelType T, int C>() { PutRun<T, C>(p, stride, count, in); });
    return 1;
}

int Bitmap::PutPixels(int x, int y, int count, BMM_Color_64* in) {
    return storage ? storage->PutPixels(x, y, count, in) : 0;
}
