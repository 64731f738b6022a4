/*
 * Works out the memory layout of subresources and holds what views, shaders and input layouts need
 * for as long as they live. Shapes are computed from the description on each call. Views keep a
 * counted reference to their resource, while shaders and layouts copy the caller's data and
 * redirect name pointers to their own strings.
 */
#include "platform/gpu/GpuResource.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Halves per level but stops at 1, so a 16 x 4 image is 2 x 1 at mip 3.
std::uint32_t ResourceMipExtent(std::uint32_t size, std::uint32_t mip) { return std::max(1u, size >> mip); }

GpuSubresourceShape ResourceImageShape(GpuFormat format, std::uint32_t w, std::uint32_t h, std::uint32_t d) {
    GpuSubresourceShape s{w, h, d, FormatRowBytes(format, w), FormatRowCount(format, h), 0};
    s.depthPitch = s.rowPitch * s.rowCount;
    return s;
}

} // namespace

// A buffer is one row, so the row and depth pitch are both its byte width.
GpuSubresourceShape GpuBuffer::Shape(std::uint32_t) const {
    return GpuSubresourceShape{m_desc.byteWidth, 1, 1, m_desc.byteWidth, 1, m_desc.byteWidth};
}

GpuSubresourceShape GpuTexture2D::Shape(std::uint32_t subresource) const {
    // The remainder drops the slice: with 4 mips, subresource 6 is mip 2 of slice 1.
    const std::uint32_t mip = subresource % m_desc.mipLevels;
    return ResourceImageShape(m_desc.format, ResourceMipExtent(m_desc.width, mip),
                              ResourceMipExtent(m_desc.height, mip), 1);
}

// Depth shrinks with the mip too, unlike the slices of an array.
GpuSubresourceShape GpuTexture3D::Shape(std::uint32_t subresource) const {
    const std::uint32_t mip = subresource % m_desc.mipLevels;
    return ResourceImageShape(m_desc.format, ResourceMipExtent(m_desc.width, mip),
                              ResourceMipExtent(m_desc.height, mip), ResourceMipExtent(m_desc.depth, mip));
}

// Counts halvings down to 1: 300 gives 9 levels (300, 150, 75, 37, 18, 9, 4, 2, 1). All zeros
// count as size 1 and give 1.
std::uint32_t GpuFullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
    std::uint32_t largest = std::max({width, height, depth, 1u});
    std::uint32_t count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

GpuView::GpuView(GpuDevice* device, GpuViewKind kind, GpuResource* resource, const GpuViewDesc& desc)
    : GpuObject(device), m_kind(kind), m_resource(resource), m_desc(desc) {
    m_resource->AddRef();
}

// The base destructor runs after this body, so leaving the backing to it would destroy the backing
// after the resource reference was dropped.
GpuView::~GpuView() {
    SetBacking(nullptr); // a view's driver object goes before its resource's
    m_resource->Release();
}

// The caller owns the added reference and must Release it.
void GpuView::GetResource(GpuResource** out) const {
    m_resource->AddRef();
    *out = m_resource;
}

// A shader view spans a range of mips, the other kinds exactly one. Slices are not compared for a
// 3D texture, and a buffer is always covered. A shader view from mip 1 with 2 levels covers mips 1
// and 2.
bool GpuView::Covers(std::uint32_t mip, std::uint32_t slice) const {
    if (m_resource->Kind() == GpuResourceKind::Buffer) return true;
    const bool mipIn = m_kind == GpuViewKind::Shader
                           ? mip >= m_desc.mostDetailedMip && mip < m_desc.mostDetailedMip + m_desc.mipLevels
                           : mip == m_desc.mostDetailedMip;
    if (m_resource->Kind() == GpuResourceKind::Texture3D) return mipIn;
    return mipIn && slice >= m_desc.firstSlice && slice < m_desc.firstSlice + m_desc.arraySize;
}

GpuShader::GpuShader(GpuDevice* device, ShaderStage stage, const void* bytes, std::size_t size)
    : GpuObject(device), m_stage(stage),
      m_bytes(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size) {}

void GpuShader::SetStreamOut(GpuStreamOutDecl decl) {
    // Needs a name for each entry, an empty one standing for null.
    m_streamOut = std::move(decl);
    // The entries' names must point at this object's own copies.
    for (std::size_t i = 0; i < m_streamOut.entries.size(); ++i)
        m_streamOut.entries[i].semanticName = m_streamOut.names[i].empty() ? nullptr : m_streamOut.names[i].c_str();
    m_hasStreamOut = true;
}

GpuInputLayout::GpuInputLayout(GpuDevice* device, const GpuInputElement* elements, std::uint32_t count)
    : GpuObject(device), m_elements(elements, elements + count), m_names(count) {
    // Tracks the end of the last element per input slot. A 12-byte element followed by an appended
    // 8-byte one in the same slot get offsets 0 and 12, and the next would start at 20. Slots must
    // be below kMaxVertexBuffers.
    std::uint32_t next[kMaxVertexBuffers] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        m_names[i] = elements[i].semanticName ? elements[i].semanticName : "";
        GpuInputElement& e = m_elements[i];
        if (e.alignedByteOffset == kAppendAlignedElement) e.alignedByteOffset = next[e.inputSlot];
        const GpuFormatInfo* info = GetFormatInfo(e.format);
        // An explicit offset moves the running end as well, so later appended elements follow it.
        next[e.inputSlot] = e.alignedByteOffset + (info ? info->bitsPerElement / 8u : 0u);
    }
    // m_names has its full size from the start and is not resized, so these pointers stay valid; a
    // null name has become an empty string.
    for (std::uint32_t i = 0; i < count; ++i) m_elements[i].semanticName = m_names[i].c_str();
}

std::uint32_t GpuQuery::DataSize() const {
    switch (m_type) {
    case GpuQueryType::Event: return 4;
    case GpuQueryType::Occlusion: return 8;
    case GpuQueryType::Timestamp: return 8;
    case GpuQueryType::TimestampDisjoint: return sizeof(GpuTimestampDisjoint);
    }
    return 0;
}

} // namespace plat
