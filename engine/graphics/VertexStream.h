#pragma once
// The vertex and index streams as far as recording names them. The buffers' locks
// and factories come with the resource classes.
#include "engine/core/Resource.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11VertexStream final : public CResource {
public:
    ~CDX11VertexStream() override;
    void Destroy() override;

    plat::GpuBuffer* m_buffer = nullptr;
    std::uint32_t m_lastStride = 0;
    std::uint64_t m_size = 0;
    // 1 per-vertex data, 0 per-instance data.
    std::uint32_t m_perVertex = 1;
    std::uint8_t m_dynamic = 0;
};

class CDX11IndexStream;
class CDX11VertexDeclaration;

} // namespace fzgl
