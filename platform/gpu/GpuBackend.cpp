/*
 * Holds what backends can share: a query wait that sleeps one millisecond, the layout of query
 * answers in the caller's memory, and the support bits derived from a format's GpuFormatInfo.
 */
#include "platform/gpu/GpuBackend.h"

#include "platform/Thread.h"

#include <cstring>

namespace plat {

void GpuBackend::WaitQuery(GpuQuery&) { SleepMs(1); }

// `data` needs no alignment, but it must have room for 4 bytes (event), 8 (count or time) or a
// whole GpuTimestampDisjoint.
void GpuWriteQueryAnswer(GpuQueryType type, std::uint64_t value, void* data) {
    switch (type) {
    case GpuQueryType::Event: {
        const std::uint32_t done = 1;
        std::memcpy(data, &done, 4);
        break;
    }
    case GpuQueryType::Occlusion:
    case GpuQueryType::Timestamp: std::memcpy(data, &value, 8); break;
    case GpuQueryType::TimestampDisjoint: {
        const GpuTimestampDisjoint answer{1000000000ull, 0, 0};
        std::memcpy(data, &answer, sizeof(answer));
        break;
    }
    }
}

std::uint32_t GpuFormatSupportOf(GpuFormat format) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return 0;
    std::uint32_t bits = kSupportTexture2D | kSupportTexture3D | kSupportTextureCube | kSupportMip;
    // A typeless format stops at the storage bits; sampling and target bits are added only below.
    if (info->typeless) return bits;
    if (info->depth) return kSupportTexture2D | kSupportTextureCube | kSupportMip | kSupportDepthStencil;
    bits |= kSupportShaderSample;
    if (info->blockCompressed) return bits & ~kSupportTexture3D;
    bits |= kSupportBuffer | kSupportVertexBuffer | kSupportRenderTarget | kSupportBlendable | kSupportMultisampleTarget;
    if (!info->srgb) bits |= kSupportUnordered;
    if (format == GpuFormat::R16Uint || format == GpuFormat::R32Uint) bits |= kSupportIndexBuffer;
    return bits;
}

} // namespace plat
