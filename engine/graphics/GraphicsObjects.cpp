// Destruction of the resource objects recording names. Each was made in a block of
// the device's allocator; its last release runs the destructor and returns the block.
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/VertexStream.h"

namespace fzgl {


CDX11Surface::~CDX11Surface() {
    ReleaseGpuObject(m_resource);
    ReleaseGpuObject(m_resolveResource);
    ReleaseGpuObject(m_targetView);
    ReleaseGpuObject(m_extraView);
    ReleaseGpuObject(m_sliceView);
    ReleaseGpuObject(m_textureView);
}

void CDX11Surface::Destroy() {
    if (m_owned) {
        m_refCount = 1; // it dies with its texture
        return;
    }
    ReturnObjectToDevice(this);
}

void CDX11Surface::Set(plat::GpuResource* resource, plat::GpuView* targetView, std::uint32_t width,
                       std::uint32_t height, std::uint32_t formatKind, std::uint32_t multisampleLevel) {
    if (resource) resource->AddRef();
    if (targetView) targetView->AddRef();
    ReleaseGpuObject(m_resource);
    ReleaseGpuObject(m_targetView);
    m_resource = resource;
    m_targetView = targetView;
    m_width = width;
    m_height = height;
    m_formatKind = formatKind;
    m_multisampleLevel = multisampleLevel;
    const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    for (int i = 0; i < 4; ++i) m_region[i] = m_bounds[i] = whole[i];
}

CDX11ConstantBuffer::~CDX11ConstantBuffer() {
    ReleaseGpuObject(m_buffer);
    ReleaseGpuObject(m_auxView);
}

void CDX11ConstantBuffer::Destroy() { ReturnObjectToDevice(this); }

std::uint32_t CDX11ConstantBuffer::Lock(void** out, std::uint32_t mode) {
    *out = m_shadow;
    ++m_lockCount;
    m_lockMode = mode;
    return static_cast<std::uint32_t>(m_size);
}


} // namespace fzgl
