#pragma once
// How each element format is stored and moved in OpenGL: the sized internal format,
// and the client format and type that carry the engine's bytes unchanged.
#include "platform/gpu/GpuFormat.h"

#include <cstdint>

namespace plat {

struct GlFormat {
    std::uint32_t internalFormat; // 0: the format has no OpenGL storage here
    std::uint32_t format;         // client layout (0 when compressed)
    std::uint32_t type;
    bool compressed;
    bool integer;
};

GlFormat GlFormatOf(GpuFormat format);

} // namespace plat
