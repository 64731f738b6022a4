#pragma once
// Resources (buffers, 2D and 3D textures), the views onto them, state objects,
// shaders, input layouts and queries: what the device makes and contexts bind.
// Each is immutable once made; the backend keeps its own storage behind `Backing`.
#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class GpuResourceKind { Buffer, Texture2D, Texture3D };

// Extent of one subresource (mip level of one slice).
struct GpuSubresourceShape {
    std::uint32_t width, height, depth;
    std::uint32_t rowPitch;   // bytes of a row (a row of blocks when compressed)
    std::uint32_t rowCount;   // rows (block rows when compressed)
    std::uint32_t depthPitch; // bytes of one depth slice
};

class GpuResource : public GpuObject {
public:
    GpuResourceKind Kind() const { return m_kind; }
    virtual std::uint32_t SubresourceCount() const = 0;
    virtual GpuSubresourceShape Shape(std::uint32_t subresource) const = 0;
    virtual GpuFormat Format() const = 0;
    virtual std::uint32_t Usage() const = 0;
    virtual std::uint32_t BindFlags() const = 0;
    virtual std::uint32_t CpuAccess() const = 0;
    virtual std::uint32_t SampleCount() const { return 1; }

protected:
    GpuResource(GpuDevice* device, GpuResourceKind kind) : GpuObject(device), m_kind(kind) {}
    ~GpuResource() override = default;

private:
    GpuResourceKind m_kind;
};

class GpuBuffer final : public GpuResource {
public:
    GpuBuffer(GpuDevice* device, const GpuBufferDesc& desc) : GpuResource(device, GpuResourceKind::Buffer), m_desc(desc) {}
    const GpuBufferDesc& Desc() const { return m_desc; }
    std::uint32_t SubresourceCount() const override { return 1; }
    GpuSubresourceShape Shape(std::uint32_t) const override;
    GpuFormat Format() const override { return GpuFormat::Unknown; }
    std::uint32_t Usage() const override { return m_desc.usage; }
    std::uint32_t BindFlags() const override { return m_desc.bindFlags; }
    std::uint32_t CpuAccess() const override { return m_desc.cpuAccess; }

private:
    GpuBufferDesc m_desc;
};

// Subresource index = slice x mip levels + mip (cube faces are slices).
class GpuTexture2D final : public GpuResource {
public:
    GpuTexture2D(GpuDevice* device, const GpuTexture2DDesc& desc)
        : GpuResource(device, GpuResourceKind::Texture2D), m_desc(desc) {}
    const GpuTexture2DDesc& Desc() const { return m_desc; }
    std::uint32_t SubresourceCount() const override { return m_desc.mipLevels * m_desc.arraySize; }
    GpuSubresourceShape Shape(std::uint32_t subresource) const override;
    GpuFormat Format() const override { return m_desc.format; }
    std::uint32_t Usage() const override { return m_desc.usage; }
    std::uint32_t BindFlags() const override { return m_desc.bindFlags; }
    std::uint32_t CpuAccess() const override { return m_desc.cpuAccess; }
    std::uint32_t SampleCount() const override { return m_desc.sample.count; }

private:
    GpuTexture2DDesc m_desc;
};

class GpuTexture3D final : public GpuResource {
public:
    GpuTexture3D(GpuDevice* device, const GpuTexture3DDesc& desc)
        : GpuResource(device, GpuResourceKind::Texture3D), m_desc(desc) {}
    const GpuTexture3DDesc& Desc() const { return m_desc; }
    std::uint32_t SubresourceCount() const override { return m_desc.mipLevels; }
    GpuSubresourceShape Shape(std::uint32_t subresource) const override;
    GpuFormat Format() const override { return m_desc.format; }
    std::uint32_t Usage() const override { return m_desc.usage; }
    std::uint32_t BindFlags() const override { return m_desc.bindFlags; }
    std::uint32_t CpuAccess() const override { return m_desc.cpuAccess; }

private:
    GpuTexture3DDesc m_desc;
};

// Mip count of a full chain for the largest of the given dimensions.
std::uint32_t GpuFullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth);

enum class GpuViewKind { Shader, Target, Depth, Unordered };

// A view holds its resource. The description is complete: mip and slice counts are
// resolved at creation (no "all mips" left in it).
class GpuView : public GpuObject {
public:
    GpuViewKind ViewKind() const { return m_kind; }
    const GpuViewDesc& Desc() const { return m_desc; }
    GpuResource* Resource() const { return m_resource; }
    // The resource with one more reference, as callers that keep it expect.
    void GetResource(GpuResource** out) const;
    // Whether the view covers subresource (mip, slice) of its resource.
    bool Covers(std::uint32_t mip, std::uint32_t slice) const;

protected:
    GpuView(GpuDevice* device, GpuViewKind kind, GpuResource* resource, const GpuViewDesc& desc);
    ~GpuView() override;

private:
    GpuViewKind m_kind;
    GpuResource* m_resource;
    GpuViewDesc m_desc;
};

class GpuShaderView final : public GpuView {
public:
    GpuShaderView(GpuDevice* d, GpuResource* r, const GpuViewDesc& desc) : GpuView(d, GpuViewKind::Shader, r, desc) {}
};
class GpuTargetView final : public GpuView {
public:
    GpuTargetView(GpuDevice* d, GpuResource* r, const GpuViewDesc& desc) : GpuView(d, GpuViewKind::Target, r, desc) {}
};
class GpuDepthView final : public GpuView {
public:
    GpuDepthView(GpuDevice* d, GpuResource* r, const GpuViewDesc& desc) : GpuView(d, GpuViewKind::Depth, r, desc) {}
};
class GpuUnorderedView final : public GpuView {
public:
    GpuUnorderedView(GpuDevice* d, GpuResource* r, const GpuViewDesc& desc)
        : GpuView(d, GpuViewKind::Unordered, r, desc) {}
};

// Drops a state object from its device's list of unique descriptions.
void GpuForgetState(GpuDevice* device, const GpuObject* state);

// State objects are shared: a description equal to that of a live object gives
// that object with one more reference, as drivers do.
template <class Desc>
class GpuStateObject final : public GpuObject {
public:
    GpuStateObject(GpuDevice* device, const Desc& desc) : GpuObject(device), m_desc(desc) {}
    const Desc& GetDesc() const { return m_desc; }

private:
    ~GpuStateObject() override { GpuForgetState(Device(), this); }
    Desc m_desc;
};
using GpuBlendState = GpuStateObject<GpuBlendDesc>;
using GpuRasterizerState = GpuStateObject<GpuRasterizerDesc>;
using GpuDepthStencilState = GpuStateObject<GpuDepthStencilDesc>;
using GpuSamplerState = GpuStateObject<GpuSamplerDesc>;

struct GpuStreamOutDecl {
    std::vector<GpuStreamOutEntry> entries; // names point into `names`
    std::vector<std::string> names;
    std::vector<std::uint32_t> strides;
    std::uint32_t rasterizedStream = 0;
};

// A shader keeps its bytes: reflection reads the container from them, and a
// backend that compiles does so from them.
class GpuShader final : public GpuObject {
public:
    GpuShader(GpuDevice* device, ShaderStage stage, const void* bytes, std::size_t size);
    ShaderStage Stage() const { return m_stage; }
    const std::uint8_t* Bytes() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    bool HasStreamOut() const { return m_hasStreamOut; }
    const GpuStreamOutDecl& StreamOut() const { return m_streamOut; }
    void SetStreamOut(GpuStreamOutDecl decl);

private:
    ~GpuShader() override = default;
    ShaderStage m_stage;
    std::vector<std::uint8_t> m_bytes;
    bool m_hasStreamOut = false;
    GpuStreamOutDecl m_streamOut;
};

class GpuInputLayout final : public GpuObject {
public:
    GpuInputLayout(GpuDevice* device, const GpuInputElement* elements, std::uint32_t count);
    std::uint32_t ElementCount() const { return static_cast<std::uint32_t>(m_elements.size()); }
    // Offsets are resolved: no kAppendAlignedElement remains.
    const GpuInputElement& Element(std::uint32_t i) const { return m_elements[i]; }

private:
    std::vector<GpuInputElement> m_elements;
    std::vector<std::string> m_names;
};

class GpuQuery final : public GpuObject {
public:
    GpuQuery(GpuDevice* device, GpuQueryType type) : GpuObject(device), m_type(type) {}
    GpuQueryType Type() const { return m_type; }
    std::uint32_t DataSize() const;
    // Kept by the immediate context: whether an End was executed, and whether a Begin
    // is open. The backend keeps when the answer is ready.
    std::atomic<bool> ended{false};
    std::atomic<bool> begun{false};
    std::atomic<std::uint64_t> value{0};  // the backend's answer (a time, a count)
    std::atomic<std::uint64_t> serial{0}; // the backend's completion mark
    std::atomic<std::uint64_t> workMark{0}; // the backend's own queue position of the End

private:
    GpuQueryType m_type;
};

} // namespace plat
