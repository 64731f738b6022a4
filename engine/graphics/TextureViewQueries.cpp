// The device's questions about formats and views: mip-range views, whether a code
// can be viewed in another, and what the driver supports of a code.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuDevice.h"

namespace fzgl {

// Makes a second view of the same resource that keeps the source view's description except for its
// mip range, which includes both ends. Returns null on bad arguments, on a dimension not listed
// below, or when the driver refuses. The caller owns the new view's reference.
plat::GpuShaderView* CDX11GraphicsDevice::CreateMipRangeView(plat::GpuShaderView* view, std::uint32_t first,
                                                             std::uint32_t last) {
    if (!view || last < first) return nullptr;
    plat::GpuViewDesc desc = RemakeViewDesc(*view);
    using D = plat::GpuShaderViewDim;
    switch (static_cast<D>(desc.dimension)) {
    case D::Texture2D:
    case D::Texture2DArray:
    case D::Texture3D:
    case D::TextureCube:
    case D::TextureCubeArray: break;
    default: return nullptr;
    }
    desc.mostDetailedMip = first;
    // Both ends count: first 2 and last 4 give 3 levels. The range is not compared with the
    // resource's own mip count here.
    desc.mipLevels = last - first + 1;
    plat::GpuShaderView* made = nullptr;
    if (plat::GpuFailed(m_gpu->CreateShaderView(view->Resource(), &desc, &made))) return nullptr;
    return made;
}

// Finds out by trying: it creates a small texture in one code's resource format, then a view of it
// in the other code's linear view format. Code 0 viewed as 103 stays within R8G8B8A8Typeless,
// while code 1 belongs to another typeless family. Every call that passes the format check creates
// driver objects, so this is costly for a per-draw test.
bool CDX11GraphicsDevice::CanCreateView(std::uint32_t resourceCode, std::uint32_t viewCode) {
    const plat::GpuFormat resourceFormat = GetTextureFormat(resourceCode).resource;
    const plat::GpuFormat viewFormat = GetTextureFormat(viewCode).view[0];
    if (resourceFormat == plat::GpuFormat::Unknown || viewFormat == plat::GpuFormat::Unknown) return false;
    // A side of 32 is a multiple of 4, as block-compressed formats require.
    const plat::GpuTexture2DDesc desc{32, 32, 1, 1, resourceFormat, {1, 0}, plat::kUsageDefault,
                                      plat::kBindShaderResource, 0, 0};
    plat::GpuTexture2D* texture = nullptr;
    if (plat::GpuFailed(m_gpu->CreateTexture2D(desc, nullptr, &texture))) return false;
    plat::GpuViewDesc view{};
    view.format = viewFormat;
    view.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture2D);
    view.mipLevels = 1;
    view.arraySize = 1;
    plat::GpuShaderView* made = nullptr;
    // The result is stored first because both temporary objects must be released whether or not
    // the view succeeded.
    const bool ok = !plat::GpuFailed(m_gpu->CreateShaderView(texture, &view, &made));
    if (made) made->Release();
    texture->Release();
    return ok;
}

// Kinds 0 and 3 ask about 2D textures, 1 and 4 about cubes, and 2 about 3D textures. Only the
// linear view format is checked.
bool CDX11GraphicsDevice::IsFormatSupported(std::int32_t kind, std::int32_t code) {
    if (code < 0) return false;
    const plat::GpuFormat format = GetTextureFormat(static_cast<std::uint32_t>(code)).view[0];
    if (format == plat::GpuFormat::Unknown) return false;
    std::uint32_t bit = 0;
    switch (kind) {
    case 0:
    case 3: bit = plat::kSupportTexture2D; break;
    case 1:
    case 4: bit = plat::kSupportTextureCube; break;
    case 2: bit = plat::kSupportTexture3D; break;
    default: return false;
    }
    std::uint32_t support = 0;
    return !plat::GpuFailed(m_gpu->CheckFormatSupport(format, &support)) && (support & bit) != 0;
}

// Level is a power of two: 0, 1 and 2 ask for 1, 2 and 4 samples. The low bit of column picks the
// linear or sRGB target, so column 1 fails for formats without an sRGB form, such as code 2.
bool CDX11GraphicsDevice::IsMultisampleSupported(std::int32_t code, std::int32_t level, std::int32_t column) {
    if (code < 0 || level < 0 || level > 2) return false;
    const plat::GpuFormat format = GetTextureFormat(static_cast<std::uint32_t>(code)).target[column & 1];
    if (format == plat::GpuFormat::Unknown) return false;
    std::uint32_t levels = 0;
    return !plat::GpuFailed(m_gpu->CheckMultisampleQualityLevels(format, 1u << level, &levels)) && levels != 0;
}

bool CDX11GraphicsDevice::IsTextureFormatSupported(std::uint32_t kind, std::uint32_t code,
                                                   std::uint32_t multisampleLevel, std::uint32_t column) {
    if (kind > 4 || code >= kTextureFormatCodeCount || multisampleLevel > 2) return false;
    // Only kinds 0 and 3 may ask for more than one sample.
    if ((kind == 1 || kind == 2 || kind == 4) && multisampleLevel != 0) return false;
    // The multisample query runs even at level 0, so a code without a target format in the chosen
    // column is refused although it could be sampled.
    return IsFormatSupported(static_cast<std::int32_t>(kind), static_cast<std::int32_t>(code)) &&
           IsMultisampleSupported(static_cast<std::int32_t>(code), static_cast<std::int32_t>(multisampleLevel),
                                  static_cast<std::int32_t>(column));
}

} // namespace fzgl
