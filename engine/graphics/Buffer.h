#pragma once
// A general GPU buffer: optionally viewed by shaders, written by compute and read as
// a vertex stream.
#include "engine/core/Resource.h"
#include "engine/graphics/BufferLock.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11VertexStream;

class CDX11Buffer final : public CResource {
public:
    ~CDX11Buffer() override;
    void Destroy() override;

    // The locked size, or 0 (refused or failed; `out` is null then).
    std::uint32_t Lock(void** out, std::uint32_t mode, std::uint64_t offset, std::uint64_t size);
    std::uint32_t LockAll(void** out, std::uint32_t mode) { return Lock(out, mode, 0, 0); }
    void Unlock();
    void GetSize(std::uint32_t* out) const { *out = static_cast<std::uint32_t>(m_size); }

    std::uint64_t m_size = 0;
    // 0 default, 1 immutable, 2 dynamic (CPU write), 3 staging (CPU read and write).
    std::uint32_t m_usage = 0;
    plat::GpuBuffer* m_buffer = nullptr;
    plat::GpuShaderView* m_shaderView = nullptr;
    plat::GpuUnorderedView* m_uavView = nullptr;
    S_BUFFER_LOCK m_lock;
    CDX11VertexStream* m_vertexStream = nullptr;
};

} // namespace fzgl
