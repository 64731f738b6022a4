#pragma once
// A vertex buffer with its CPU lock.
#include "engine/core/Resource.h"
#include "engine/graphics/BufferLock.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11VertexStream final : public CResource {
public:
    ~CDX11VertexStream() override;
    void Destroy() override;

    // The address of byte `offset` of `size` bytes (0: the whole stream from 0), or null.
    void Lock(void** out, std::uint32_t mode, std::uint32_t offset, std::uint32_t size);
    void LockAll(void** out, std::uint32_t mode) { Lock(out, mode, 0, 0); }
    void Unlock();

    plat::GpuBuffer* m_buffer = nullptr;
    std::uint32_t m_lastStride = 0;
    std::uint64_t m_size = 0;
    // 1 per-vertex data, 0 per-instance data.
    std::uint32_t m_perVertex = 1;
    std::uint8_t m_dynamic = 0;
    S_BUFFER_LOCK m_lock;
};

class CDX11IndexStream;
class CDX11VertexDeclaration;

} // namespace fzgl
