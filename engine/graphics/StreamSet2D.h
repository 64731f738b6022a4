#pragma once
// A batch writer of 24-byte 2D vertices {x, y, depth, colour, u, v} into a vertex
// stream: through a staging copy (mode 0) or by mapping the dynamic stream (mode 1),
// appending without overwrite after the first batch of a frame.
#include "engine/core/Resource.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11VertexStream;

constexpr std::uint32_t k2DVertexBytes = 24;

class CDX112DStreamset final : public CResource {
public:
    ~CDX112DStreamset() override;
    void Destroy() override;

    // Maps for writing from vertex `first`; false when the map fails or the mode is unknown.
    bool Begin(std::uint32_t first);
    // Writes one vertex and answers the colour; past the stream's capacity nothing is written.
    std::uint32_t AddVertex(float x, float y, float u, float v, std::uint32_t colour, float depth);
    void End();
    std::uint32_t Capacity() const { return m_param1; }

    CDX11VertexStream* m_stream = nullptr;
    plat::GpuBuffer* m_staging = nullptr;
    std::uint32_t m_param1 = 0; // vertex capacity
    std::uint32_t m_param0 = 0; // primitive kind of the set's draw
    std::uint32_t m_mode = 0;
    std::uint8_t* m_cursor = nullptr;
    std::uint32_t m_first = 0xFFFFFFFFu;
    std::uint32_t m_next = 0xFFFFFFFFu;
};

} // namespace fzgl
