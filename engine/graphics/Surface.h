#pragma once
// A render target or depth-stencil target: one mip level (or slice) of a texture, or
// a stand-alone target such as the back buffer.
#include "engine/core/Resource.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11Surface final : public CResource {
public:
    CDX11Surface() = default;
    ~CDX11Surface() override;
    // Hands the object to the device; a surface living inside its texture stays alive.
    void Destroy() override;

    // Builds the rectangles from the size; the views and resource are given references.
    void Set(plat::GpuResource* resource, plat::GpuView* targetView, std::uint32_t width, std::uint32_t height,
             std::uint32_t formatKind, std::uint32_t multisampleLevel);

    plat::GpuResource* m_resource = nullptr;
    plat::GpuResource* m_resolveResource = nullptr;
    plat::GpuView* m_targetView = nullptr; // target or depth view
    plat::GpuObject* m_extraView = nullptr;
    plat::GpuShaderView* m_sliceView = nullptr;
    plat::GpuShaderView* m_textureView = nullptr;
    std::uint8_t m_variant = 0;
    std::uint8_t m_isArrayView = 0;
    std::uint8_t m_owned = 0;
    std::uint32_t m_index = 0;
    std::uint32_t m_formatKind = 0;
    std::uint32_t m_multisampleLevel = 0;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_count = 1;
    std::uint32_t m_variantWord = 0;
    // {x, y, width, height}. The recording context keeps a target's viewport in
    // m_region and its scissor in m_bounds while the surface heads a pushed set.
    std::int32_t m_region[4] = {};
    std::int32_t m_bounds[4] = {};
};

} // namespace fzgl
