// The fuzz targets' entry points, shared by the libFuzzer programs and the
// replay test of the ordinary build. Each takes any bytes and returns 0; a
// fault ends the process (a sanitizer report or fuzz::Fail).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {
namespace config_render {
int FuzzOne(const uint8_t* data, size_t size);
}
namespace gdi_glyphs {
int FuzzOne(const uint8_t* data, size_t size);
}
namespace scene {
int FuzzOne(const uint8_t* data, size_t size);
}
namespace resources {
int FuzzOne(const uint8_t* data, size_t size);
}
namespace png_read {
int FuzzOne(const uint8_t* data, size_t size);
}
} // namespace fuzz
