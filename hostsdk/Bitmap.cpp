/*
 * Stores an image as rows of interleaved channels, each with its own pixel type, and gives callers
 * runs of 16-bit colours whatever the stored type. Create builds the zeroed buffer, the
 * constructor lays out the channels and picks a view, and the view says which channels serve as
 * red, green, blue and alpha. GetPixels and PutPixels check the run, then take a plain copy, a
 * loop compiled for one type and channel count, or a slower path working one view channel at a
 * time. Writing compares with the current 16-bit reading first, so a channel written back
 * unchanged keeps its finer or out-of-range stored value.
 */
#include "host/Bitmap.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace {

// IEEE 754 binary16, round to nearest even; no hardware support assumed.
uint16_t FloatToHalf(float value) {
    const uint32_t f = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (f >> 16) & 0x8000u;
    const uint32_t absf = f & 0x7FFFFFFFu;
    // With the sign masked off, floats order like their bit patterns, so the range tests here are
    // plain integer comparisons.
    if (absf >= 0x7F800000u) { // inf or NaN; keep NaN quiet and non-zero
        return uint16_t(sign | 0x7C00u |
                        (absf > 0x7F800000u ? 0x200u | ((absf >> 13) & 0x3FFu) : 0));
    }
    // 0x477FF000 is 65520, halfway between the largest half, 65504, and 65536; the tie goes to
    // even, which is infinity.
    if (absf >= 0x477FF000u) { // rounds past the largest half
        return uint16_t(sign | 0x7C00u);
    }
    if (absf < 0x38800000u) { // below the smallest normal half: denormal or zero
        // 0x33000000 is 2^-25, half the smallest denormal. Anything less rounds to a signed zero;
        // 2^-25 itself goes on and ties to zero below.
        if (absf < 0x33000000u) {
            return uint16_t(sign);
        }
        const uint32_t exponent = absf >> 23;
        // The implicit leading one is made explicit, because a denormal half has none of its own.
        const uint32_t mantissa = (absf & 0x7FFFFFu) | 0x800000u;
        // A denormal half counts units of 2^-24. For 2^-15 the exponent field is 112, the shift is
        // 14, and 0x800000 >> 14 gives 512 units.
        const uint32_t shift = 126u - exponent; // 14..24
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1u);
        if (rest > halfway || (rest == halfway && (half & 1u))) {
            // A carry out of 0x3FF yields 0x400, which is already the correct encoding of the
            // smallest normal half.
            ++half;
        }
        return uint16_t(sign | half);
    }
    // Subtracting 112 << 23 changes the exponent bias from 127 to 15 and leaves the mantissa in
    // place: 1.0f is 0x3F800000, which becomes 0x07800000 and then 0x3C00. A later round-up may
    // carry into the exponent, which is again the right value.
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
            // A denormal is normalised by shifting until its leading one reaches bit 10. The
            // smallest, mantissa 1, takes ten shifts, so e ends at 9 and the exponent field is
            // 103, which is 2^-24.
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            f = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 0x1F) {
        // Infinity has mantissa 0 and stays infinity; a NaN keeps its payload in the upper
        // mantissa bits.
        f = sign | 0x7F800000u | (mantissa << 13);
    } else {
        f = sign | ((exponent + 127u - 15u) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(f);
}

WORD UnitToWord(float v) {
    // Written as a negated comparison because each comparison with NaN is false, so NaN ends here
    // and never reaches the cast to WORD.
    if (!(v > 0.0f)) { // negatives and NaN
        return 0;
    }
    // Values above 1 are clipped before the cast, which would otherwise be out of WORD's range.
    if (v >= 1.0f) {
        return 0xFFFF;
    }
    return WORD(v * 65535.0f + 0.5f);
}

WORD UnitToWord(double v) {
    if (!(v > 0.0)) {
        return 0;
    }
    if (v >= 1.0) {
        return 0xFFFF;
    }
    return WORD(v * 65535.0 + 0.5);
}

float WordToUnit(WORD v) {
    return float(v) / 65535.0f;
}

// Goes through memcpy because a channel need not be aligned for its type: a Float after a UInt8
// starts at an odd distance from it.
template <typename T> T Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void Store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A signed channel's positive half spread over 16 bits; negatives read as 0.
template <typename T> WORD SignedToWord(T v) {
    constexpr int64_t top = std::numeric_limits<T>::max();
    // Adding top / 2 rounds to nearest. For int8_t, 64 gives (64 * 65535 + 63) / 127 = 33026. The
    // 64-bit product has ample room even for int32_t.
    return v <= 0 ? WORD(0) : WORD((int64_t(v) * 65535 + top / 2) / top);
}

template <typename T> T WordToSigned(WORD v) {
    constexpr int64_t top = std::numeric_limits<T>::max();
    // The inverse of SignedToWord, never negative: 33026 for int8_t gives (33026 * 127 + 32767) /
    // 65535 = 64.
    return T((int64_t(v) * top + 32767) / 65535);
}

// 2^64 - 1 is 65535 x 0x0001000100010001, so 16-bit steps land on whole values.
constexpr uint64_t kWordToUInt64 = 0x0001000100010001ull;
// INT64_MAX as 65535 x q + r, so that scaling a 16-bit value up cannot overflow.
constexpr int64_t kInt64Quotient = INT64_MAX / 65535, kInt64Remainder = INT64_MAX % 65535;

// Reads and writes one channel of a pixel as a 16-bit value.
WORD ReadChannel(PixelType type, const unsigned char* p) {
    switch (type) {
    case PixelType::UInt8:
        // 257 repeats the byte in both halves of the word, so 0x80 becomes 0x8080 and 0xFF becomes
        // 0xFFFF exactly.
        return WORD(*p * 257u);
    case PixelType::UInt16:
        return Load<uint16_t>(p);
    case PixelType::Half:
        return UnitToWord(HalfToFloat(Load<uint16_t>(p)));
    case PixelType::Float:
        return UnitToWord(Load<float>(p));
    case PixelType::Double:
        return UnitToWord(Load<double>(p));
    case PixelType::Int8:
        return SignedToWord(Load<int8_t>(p));
    case PixelType::Int16:
        return SignedToWord(Load<int16_t>(p));
    case PixelType::Int32:
        return SignedToWord(Load<int32_t>(p));
    case PixelType::UInt32:
        // Rounds to nearest, since 65537 * 65535 is the largest uint32_t. The sum is done in 64
        // bits because adding 32768 could wrap in 32.
        return WORD((uint64_t(Load<uint32_t>(p)) + 32768) / 65537);
    case PixelType::UInt64:
        // The double conversion rounds values near the top up to 2^64, as it does the divisor, so
        // the largest integer still reads as full scale.
        return UnitToWord(double(Load<uint64_t>(p)) / 18446744073709551615.0);
    case PixelType::Int64:
        return UnitToWord(double(Load<int64_t>(p)) / 9223372036854775807.0);
    }
    return 0;
}

void WriteChannel(PixelType type, unsigned char* p, WORD value) {
    // A Float of 1.5 reads as 0xFFFF, and writing 0xFFFF back leaves it at 1.5; only a different
    // value replaces it by something within 0 to 1.
    if (ReadChannel(type, p) == value) {
        return; // unchanged: keep the stored value bit for bit
    }
    switch (type) {
    // Rounds to the nearest byte: 1000 gives 1128 / 257 = 4. Reading that back gives 1028, so a
    // written value need not return exactly.
    case PixelType::UInt8:
        *p = static_cast<unsigned char>((value + 128u) / 257u);
        break;
    case PixelType::UInt16:
        Store<uint16_t>(p, value);
        break;
    case PixelType::Half:
        Store<uint16_t>(p, FloatToHalf(WordToUnit(value)));
        break;
    case PixelType::Float:
        Store<float>(p, WordToUnit(value));
        break;
    case PixelType::Double:
        Store<double>(p, double(value) / 65535.0);
        break;
    case PixelType::Int8:
        Store<int8_t>(p, WordToSigned<int8_t>(value));
        break;
    case PixelType::Int16:
        Store<int16_t>(p, WordToSigned<int16_t>(value));
        break;
    case PixelType::Int32:
        Store<int32_t>(p, WordToSigned<int32_t>(value));
        break;
    case PixelType::UInt32:
        Store<uint32_t>(p, uint32_t(value) * 65537u);
        break;
    case PixelType::UInt64:
        Store<uint64_t>(p, uint64_t(value) * kWordToUInt64);
        break;
    case PixelType::Int64:
        // The product with the quotient and the rounded product with the remainder are added
        // separately. At 65535 they come to 65535 * q + r, exactly INT64_MAX, where a direct
        // product with INT64_MAX would overflow.
        Store<int64_t>(p, int64_t(value) * kInt64Quotient +
                              (int64_t(value) * kInt64Remainder + 32767) / 65535);
        break;
    }
}

} // namespace

size_t PixelTypeSize(PixelType type) {
    switch (type) {
    case PixelType::UInt8:
    case PixelType::Int8:
        return 1;
    case PixelType::UInt16:
    case PixelType::Int16:
    case PixelType::Half:
        return 2;
    case PixelType::Float:
    case PixelType::UInt32:
    case PixelType::Int32:
        return 4;
    case PixelType::Double:
    case PixelType::UInt64:
    case PixelType::Int64:
        return 8;
    }
    return 1;
}

// Builds a list of equal types and hands it to the other overload, which also applies the upper
// limit on channels.
std::unique_ptr<BitmapStorage> BitmapStorage::Create(PixelType type, WORD width, WORD height,
                                                     int channels) {
    if (channels < 1) {
        return nullptr;
    }
    return Create(std::vector<PixelType>(size_t(channels), type), width, height);
}

// Returns null for an empty list, for more than 1024 channels, or when the object or its pixels
// cannot be allocated. The list is never empty afterwards, which lets other methods call
// types.front() freely.
std::unique_ptr<BitmapStorage> BitmapStorage::Create(const std::vector<PixelType>& channelTypes,
                                                     WORD width, WORD height) {
    if (channelTypes.empty() || channelTypes.size() > 1024) {
        return nullptr;
    }
    std::unique_ptr<BitmapStorage> s(new (std::nothrow) BitmapStorage(channelTypes, width, height));
    if (!s) {
        return nullptr;
    }
    const size_t bytes = s->BytesPerRow() * height;
    // The trailing parentheses zero the pixels. An empty bitmap still gets one byte, so a null
    // buffer means failure and nothing else.
    s->data.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]());
    if (!s->data) {
        return nullptr;
    }
    return s;
}

BitmapStorage::BitmapStorage(std::vector<PixelType> t, WORD w, WORD h)
    : types(std::move(t)), width(w), height(h) {
    for (PixelType type : types) {
        // The offset is taken before the channel's own size is added: in a Half, Float pixel the
        // second channel lies 2 bytes after the first, with no padding.
        offsets.push_back(pixelBytes);
        pixelBytes += PixelTypeSize(type);
        uniform = uniform && type == types.front();
    }
    const int c = Channels();
    // One or two channels mean grey, read through all three colours, with the second as alpha. An
    // alpha of -1 means there is none. Channels past the fourth are outside the default view.
    view = c == 1   ? View{0, 0, 0, -1}
           : c == 2 ? View{0, 0, 0, 1}
           : c == 3 ? View{0, 1, 2, -1}
                    : View{0, 1, 2, 3};
}

BitmapStorage::~BitmapStorage() = default;

// Colours may share a channel, as grey does, but alpha may not share one with a colour: with three
// channels {0, 0, 0, 1} is accepted and {0, 1, 2, 2} refused. A refusal leaves the current view as
// it was.
bool BitmapStorage::SetView(View v) {
    const int c = Channels();
    const auto inside = [c](int i) { return i >= 0 && i < c; };
    if (!inside(v.red) || !inside(v.green) || !inside(v.blue) ||
        (v.alpha != -1 && !inside(v.alpha)) ||
        (v.alpha != -1 && (v.alpha == v.red || v.alpha == v.green || v.alpha == v.blue))) {
        return false;
    }
    view = v;
    return true;
}

// Tells whether the fast loops apply: equal types, the default view and a type that Dispatch
// handles. The view choice must match the constructor's, and the type list must match Dispatch,
// which does nothing for other types while the callers would still report success.
bool BitmapStorage::Simple() const {
    const PixelType t = types.front();
    const int c = Channels();
    const View standard = c == 1   ? View{0, 0, 0, -1}
                          : c == 2 ? View{0, 0, 0, 1}
                          : c == 3 ? View{0, 1, 2, -1}
                                   : View{0, 1, 2, 3};
    return uniform && view == standard &&
           (t == PixelType::UInt8 || t == PixelType::UInt16 || t == PixelType::Half ||
            t == PixelType::Float);
}

bool BitmapStorage::RunInside(int x, int y, int count) const {
    // Compares count with width - x instead of adding x and count, which could overflow. At width
    // 10 and x 8, a count of 2 passes and 3 fails; an empty run may start at x equal to width.
    return x >= 0 && y >= 0 && count >= 0 && y < height && x <= width && count <= width - x;
}

namespace {

// 16-bit readings of every half, so reading a half costs one lookup.
const WORD* HalfReadings() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together; after that the table is only read.
    static const std::unique_ptr<WORD[]> table = [] {
        std::unique_ptr<WORD[]> t(new WORD[65536]);
        for (uint32_t h = 0; h < 65536; ++h) {
            t[h] = UnitToWord(HalfToFloat(uint16_t(h)));
        }
        return t;
    }();
    return table.get();
}

// Gives the same readings as ReadChannel, with the type fixed at compile time. Only the Half case
// touches halves, so callers may pass null for the other types.
template <PixelType T> WORD Read(const unsigned char* p, const WORD* halves) {
    if constexpr (T == PixelType::UInt8) {
        return WORD(*p * 257u);
    } else if constexpr (T == PixelType::UInt16) {
        return Load<uint16_t>(p);
    } else if constexpr (T == PixelType::Half) {
        return halves[Load<uint16_t>(p)];
    } else if constexpr (T == PixelType::Float) {
        return UnitToWord(Load<float>(p));
    } else {
        return ReadChannel(T, p);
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
    // Correct only for the four types Dispatch instantiates; another 4- or 8-byte type would need
    // its own size here. The stride is that of the whole pixel, so it steps over further channels.
    constexpr size_t bpc = T == PixelType::UInt8 ? 1 : T == PixelType::Float ? 4 : 2;
    const WORD* halves = T == PixelType::Half ? HalfReadings() : nullptr;
    for (int i = 0; i < count; ++i, p += stride) {
        BMM_Color_64& o = out[i];
        if constexpr (C < 3) {
            o.r = o.g = o.b = Read<T>(p, halves);
            // An image without alpha reads as fully opaque.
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
            // A grey image has one channel for three colours. If all three still equal the stored
            // grey, nothing is written.
            const WORD grey = Read<T>(p, halves);
            if (c.r != grey || c.g != grey || c.b != grey) {
                // Rec. 709 luma of what was drawn.
                const double luma = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
                // The weights add up to 1, so a drawn grey keeps its value, while full red gives
                // 0.2126 * 65535, rounded to 13933.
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
    // Turns run-time type and channel count into template arguments once per run, so the pixel
    // loops need not test them for each pixel.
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
    default:
        break; // the other types take the general path
    }
}

// Calls f.template operator()<T>() for any pixel type.
template <typename F> void DispatchType(PixelType type, F&& f) {
    switch (type) {
    case PixelType::UInt8:
        return f.template operator()<PixelType::UInt8>();
    case PixelType::UInt16:
        return f.template operator()<PixelType::UInt16>();
    case PixelType::Half:
        return f.template operator()<PixelType::Half>();
    case PixelType::Float:
        return f.template operator()<PixelType::Float>();
    case PixelType::Int8:
        return f.template operator()<PixelType::Int8>();
    case PixelType::Int16:
        return f.template operator()<PixelType::Int16>();
    case PixelType::UInt32:
        return f.template operator()<PixelType::UInt32>();
    case PixelType::Int32:
        return f.template operator()<PixelType::Int32>();
    case PixelType::UInt64:
        return f.template operator()<PixelType::UInt64>();
    case PixelType::Int64:
        return f.template operator()<PixelType::Int64>();
    case PixelType::Double:
        return f.template operator()<PixelType::Double>();
    }
}

} // namespace

int BitmapStorage::GetPixels(int x, int y, int count, BMM_Color_64* out) const {
    // A run is accepted whole or not at all: nothing is clipped, and a refused one leaves out
    // untouched.
    if (out == nullptr || !RunInside(x, y, count)) {
        return 0;
    }
    // The products are formed in size_t, since a large image's byte offset can exceed an int.
    const unsigned char* p = data.get() + size_t(y) * BytesPerRow() + size_t(x) * BytesPerPixel();
    const size_t stride = BytesPerPixel();
    if (Simple()) {
        if (types.front() == PixelType::UInt16 && Channels() == 4) {
            // Already BMM_Color_64's own layout: the run is copied as it is.
            std::memcpy(out, p, size_t(count) * sizeof(BMM_Color_64));
            return 1;
        }
        Dispatch(types.front(), Channels(),
                 [&]<PixelType T, int C>() { GetRun<T, C>(p, stride, count, out); });
        return 1;
    }
    // Any types and view: a channel of the view at a time, each by its own type.
    const WORD* halves = HalfReadings();
    // Fills one field of every output pixel. A channel of -1, which SetView allows only for alpha,
    // gives full opacity.
    const auto column = [&](int channel, WORD BMM_Color_64::*field) {
        if (channel < 0) {
            for (int i = 0; i < count; ++i) {
                out[i].*field = 0xFFFF;
            }
            return;
        }
        const unsigned char* q = p + offsets[size_t(channel)];
        DispatchType(types[size_t(channel)], [&]<PixelType T>() {
            for (int i = 0; i < count; ++i, q += stride) {
                out[i].*field = Read<T>(q, halves);
            }
        });
    };
    column(view.red, &BMM_Color_64::r);
    column(view.green, &BMM_Color_64::g);
    column(view.blue, &BMM_Color_64::b);
    column(view.alpha, &BMM_Color_64::a);
    return 1;
}

int BitmapStorage::PutPixels(int x, int y, int count, const BMM_Color_64* in) {
    if (in == nullptr || !RunInside(x, y, count)) {
        return 0;
    }
    unsigned char* p = data.get() + size_t(y) * BytesPerRow() + size_t(x) * BytesPerPixel();
    const size_t stride = BytesPerPixel();
    if (Simple()) {
        if (types.front() == PixelType::UInt16 && Channels() == 4) {
            // Every 16-bit value is stored exactly, so copying keeps unchanged ones too.
            std::memmove(p, in, size_t(count) * sizeof(BMM_Color_64));
            return 1;
        }
        Dispatch(types.front(), Channels(),
                 [&]<PixelType T, int C>() { PutRun<T, C>(p, stride, count, in); });
        return 1;
    }
    const WORD* halves = HalfReadings();
    // Has no test for a channel of -1, so alpha must be checked before the call; SetView
    // guarantees the colours are valid.
    const auto column = [&](int channel, WORD BMM_Color_64::*field) {
        unsigned char* q = p + offsets[size_t(channel)];
        DispatchType(types[size_t(channel)], [&]<PixelType T>() {
            for (int i = 0; i < count; ++i, q += stride) {
                Write<T>(q, in[i].*field, halves);
            }
        });
    };
    // With one channel behind all three colours, separate columns would overwrite each other and
    // leave only blue, so the colours are merged into a luma as in PutRun.
    if (view.red == view.green && view.red == view.blue) {
        unsigned char* q = p + offsets[size_t(view.red)];
        DispatchType(types[size_t(view.red)], [&]<PixelType T>() {
            for (int i = 0; i < count; ++i, q += stride) {
                const BMM_Color_64& c = in[i];
                const WORD grey = Read<T>(q, halves);
                if (c.r != grey || c.g != grey || c.b != grey) {
                    const double luma = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
                    WriteChannel(T, q, WORD(luma + 0.5));
                }
            }
        });
    } else {
        column(view.red, &BMM_Color_64::r);
        column(view.green, &BMM_Color_64::g);
        column(view.blue, &BMM_Color_64::b);
    }
    // Without an alpha channel the incoming alpha is dropped.
    if (view.alpha >= 0) {
        column(view.alpha, &BMM_Color_64::a);
    }
    return 1;
}

// Forwards to the storage; a bitmap without storage reports 0, the same as a refused run.
int Bitmap::PutPixels(int x, int y, int count, BMM_Color_64* in) {
    return storage ? storage->PutPixels(x, y, count, in) : 0;
}
