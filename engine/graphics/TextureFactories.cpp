// The device's factories of 2D textures: sampled, dynamic, unordered and render
// textures with their surfaces, arrays included.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuDevice.h"

#include <new>

namespace fzgl {

namespace {

// One request for TextureBuild, which works on its own copy and fills in a mip count of 0. The
// multisample level is an exponent, so level 2 means 4 samples, and only the lowest bit of the
// sRGB mode is read.
struct TextureShape {
    // Size 1 is still an array: its views use the array dimensions, which a program must declare
    // to match. Only 0 gives plain 2D views.
    std::uint32_t width, height, mips, arraySize; // arraySize 0: not an array
    std::uint32_t code, multisampleLevel, srgbMode;
    bool render, unordered, dynamic, perSliceSurfaces;
};

// Rounds up to a multiple of 16, the alignment of the blocks below: 50 becomes 64.
constexpr std::uint64_t TextureAlign(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// An extent never falls below 1. A size of 5 gives 5, 2 and 1 for mips 0 to 2, and mip 3, where
// the shift yields 0, is 1 again. The mip must stay below 32 for the shift to be defined.
std::uint32_t TextureMipExtent(std::uint32_t size, std::uint32_t mip) { return size >> mip ? size >> mip : 1u; }

// A view of (mip, first slice, slice count) in the description shape every view kind shares.
plat::GpuViewDesc TextureViewDesc(plat::GpuFormat format, std::uint32_t dimension, std::uint32_t mip,
                                  std::uint32_t mipLevels, std::uint32_t firstSlice, std::uint32_t slices) {
    // Starts from zero, so a field not set here stays zero. Callers that make both colour variants
    // pass an unknown format and fill it in for each view.
    plat::GpuViewDesc desc{};
    desc.format = format;
    desc.dimension = dimension;
    desc.mostDetailedMip = mip;
    desc.mipLevels = mipLevels;
    desc.firstSlice = firstSlice;
    desc.arraySize = slices;
    return desc;
}

std::uint32_t TextureShaderDim(bool array, bool multisampled) {
    using D = plat::GpuShaderViewDim;
    const D dim = array ? (multisampled ? D::Texture2DMsArray : D::Texture2DArray)
                        : (multisampled ? D::Texture2DMs : D::Texture2D);
    return static_cast<std::uint32_t>(dim);
}

// The render-target or depth view of one mip over the given slices.
plat::GpuView* TextureTargetView(plat::GpuDevice* gpu, plat::GpuResource* resource, const TextureShape& shape,
                                 std::uint32_t mip, std::uint32_t firstSlice, std::uint32_t slices, bool asArray) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(shape.code);
    // The format table keeps a linear and an sRGB target format, and the lowest bit of the mode
    // picks one.
    const plat::GpuFormat target = format.target[shape.srgbMode & 1u];
    const bool multisampled = shape.multisampleLevel != 0;
    // A format that cannot be drawn into has no target entry. A multisampled resource has a single
    // mip, so any other mip is refused as well.
    if (target == plat::GpuFormat::Unknown || (multisampled && mip != 0)) return nullptr;
    // Depth codes need a depth view and the others a colour target view. Both come back through
    // the common base type, carrying one reference that the caller must release, or as null on
    // failure.
    if (IsDepthFormatCode(shape.code)) {
        using D = plat::GpuDepthViewDim;
        const D dim = asArray ? (multisampled ? D::Texture2DMsArray : D::Texture2DArray)
                              : (multisampled ? D::Texture2DMs : D::Texture2D);
        const plat::GpuViewDesc desc =
            TextureViewDesc(target, static_cast<std::uint32_t>(dim), mip, 1, firstSlice, slices);
        plat::GpuDepthView* view = nullptr;
        return plat::GpuFailed(gpu->CreateDepthView(resource, &desc, &view)) ? nullptr : view;
    }
    using D = plat::GpuTargetViewDim;
    const D dim = asArray ? (multisampled ? D::Texture2DMsArray : D::Texture2DArray)
                          : (multisampled ? D::Texture2DMs : D::Texture2D);
    const plat::GpuViewDesc desc = TextureViewDesc(target, static_cast<std::uint32_t>(dim), mip, 1, firstSlice, slices);
    plat::GpuTargetView* view = nullptr;
    return plat::GpuFailed(gpu->CreateTargetView(resource, &desc, &view)) ? nullptr : view;
}

bool TextureMakeSurface(CDX11Texture& texture, plat::GpuDevice* gpu, plat::GpuResource* target,
                        const TextureShape& shape, std::uint32_t mip, std::uint32_t slice, bool sliceSurface) {
    const bool array = shape.arraySize != 0;
    // A slice surface covers one layer starting at its slice. A whole-mip surface is called with
    // slice 0 and covers all layers, so drawing can be layered.
    plat::GpuView* view = TextureTargetView(gpu, target, shape, mip, slice, sliceSurface ? 1 : texture.SliceCount(),
                                            array);
    if (!view) return false;
    plat::GpuShaderView* stencil = nullptr;
    // Two depth codes have a stencil part that shaders read through a format of its own. The other
    // codes get no stencil view.
    const plat::GpuFormat stencilFormat = shape.code == 5     ? plat::GpuFormat::X24TypelessG8Uint
                                          : shape.code == 108 ? plat::GpuFormat::X32TypelessG8X24Uint
                                                              : plat::GpuFormat::Unknown;
    // Only whole-mip surfaces carry the stencil view. It is made on the readable resource, not on
    // the one drawn into, because programs read from there.
    if (!sliceSurface && stencilFormat != plat::GpuFormat::Unknown) {
        const plat::GpuViewDesc desc = TextureViewDesc(stencilFormat, TextureShaderDim(array, shape.multisampleLevel != 0),
                                                       mip, 1, 0, texture.SliceCount());
        if (plat::GpuFailed(gpu->CreateShaderView(texture.m_binding.m_resource, &desc, &stencil))) {
            // The surface does not exist yet, so the target view has no other holder and must be
            // released here.
            view->Release();
            return false;
        }
    }
    // Construction waits until the views that can fail the call exist. A failure above therefore
    // leaves the count, which is also the index of the next free slot, unchanged.
    CDX11Surface* surface = new (&texture.m_surfaces[texture.m_surfaceCount]) CDX11Surface;
    ++texture.m_surfaceCount;
    surface->m_refCount = 1;
    surface->m_owned = 1;
    surface->Set(target, view, TextureMipExtent(shape.width, mip), TextureMipExtent(shape.height, mip), shape.code,
                 shape.multisampleLevel);
    // The surface holds the view through Set, so the reference from its creation is dropped.
    view->Release();
    // The stencil view's creation reference passes to the surface, so none is added or released.
    surface->m_extraView = stencil;
    surface->m_variant = static_cast<std::uint8_t>(shape.srgbMode & 1u);
    surface->m_variantWord = shape.srgbMode & 1u;
    // The index means different things for the two kinds: the surface for slice 3, mip 1 stores 3,
    // while the whole-mip surface of mip 1 stores 1.
    surface->m_index = sliceSurface ? slice : mip;
    if (target != texture.m_binding.m_resource) {
        // Depth renders into its own resource and is copied into the readable one.
        texture.m_binding.m_resource->AddRef();
        surface->m_resolveResource = texture.m_binding.m_resource;
    }
    // A slice of an array gets a view of its own: an array of that one slice, which a
    // program reads at layer 0.
    const plat::GpuFormat sliceFormat = GetTextureFormat(shape.code).view[shape.srgbMode & 1u];
    // This view is optional. Multisampled textures and formats without a shader view skip it, and
    // a failed creation leaves it null without failing the surface.
    if (sliceSurface && shape.multisampleLevel == 0 && sliceFormat != plat::GpuFormat::Unknown) {
        const plat::GpuViewDesc desc = TextureViewDesc(sliceFormat, TextureShaderDim(true, false), mip, 1, slice, 1);
        if (plat::GpuFailed(gpu->CreateShaderView(texture.m_binding.m_resource, &desc, &surface->m_sliceView)))
            surface->m_sliceView = nullptr;
    }
    // With one mip and no array, the texture's own shader view covers exactly what this surface
    // draws, so it is shared with an added reference instead of being made again.
    if (shape.mips == 1 && !array && texture.m_binding.m_views[shape.srgbMode & 1u]) {
        surface->m_textureView = texture.m_binding.m_views[shape.srgbMode & 1u];
        surface->m_textureView->AddRef();
    }
    return true;
}

// Shader views of a target texture: the asked variant's view must exist; the other
// comes with the device option where the format has one.
bool TextureVariantViews(CDX11GraphicsDevice& device, plat::GpuResource* resource, S_TEXTURE_BINDING& binding,
                         std::uint32_t asked, const plat::GpuViewDesc& shape) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(binding.FormatKind());
    // Bit 0 of the creation options asks for both the linear and the sRGB view. With it off and
    // variant 1 asked, only view 1 is made and view 0 is passed over.
    const bool both = (device.m_creationOptions & 1u) != 0;
    for (std::uint32_t v = 0; v < 2; ++v) {
        if (v != asked && !both) continue;
        // A missing format is an error only for the asked variant. The other one is simply
        // skipped.
        if (format.view[v] == plat::GpuFormat::Unknown) {
            if (v == asked) return false;
            continue;
        }
        plat::GpuViewDesc desc = shape;
        desc.format = format.view[v];
        // A failed creation fails the call even for the variant that was not asked. Views already
        // made stay in the binding and are released with the texture by the caller.
        if (plat::GpuFailed(device.m_gpu->CreateShaderView(resource, &desc, &binding.m_views[v]))) return false;
    }
    return true;
}

// Shared path of the 2D factories. It checks the request, lays out one block, creates the
// resources, then the shader views, the unordered views and the surfaces. Each step runs only
// while the earlier ones succeeded, and all failures after the object exists meet at one release
// near the end.
CDX11Texture* TextureBuild(CDX11GraphicsDevice& device, TextureShape shape) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(shape.code);
    // Dynamic resources are read-only to the GPU: no unordered access for them.
    if (format.resource == plat::GpuFormat::Unknown || shape.width == 0 || shape.height == 0 ||
        (shape.dynamic && (shape.unordered || shape.render)) || shape.multisampleLevel > 2) {
        return nullptr;
    }
    // Only a depth format that is also drawn into takes the two-resource path. A sampled texture
    // with a depth code has a single resource.
    const bool depth = shape.render && IsDepthFormatCode(shape.code);
    // Zero asks for the full chain. It has to be resolved before the sizes below, which multiply
    // by the mip count.
    if (shape.mips == 0) shape.mips = plat::GpuFullMipCount(shape.width, shape.height, 1);
    // The packed word has five bits for the mip count, so 31 is the largest value that fits.
    if (shape.mips > 31) return nullptr;
    const std::uint32_t slices = shape.arraySize ? shape.arraySize : 1u;
    // One surface for each whole mip, plus one for each mip of each slice on request. With 3 mips
    // and 4 slices that is 3 * (1 + 4) = 15.
    const std::uint32_t surfaces = shape.render ? shape.mips * (1 + (shape.perSliceSurfaces ? slices : 0)) : 0;
    // Object, lock entries, surfaces and unordered view pointers share one block in this order, so
    // releasing the texture returns them together. The block comes zeroed, which leaves the view
    // pointers null until they are created.
    const std::uint64_t entriesAt = TextureAlign(sizeof(CDX11Texture));
    const std::uint64_t surfacesAt = TextureAlign(entriesAt + sizeof(S_TEXTURE_LOCK_ENTRY) * shape.mips * slices);
    const std::uint64_t uavsAt = TextureAlign(surfacesAt + sizeof(CDX11Surface) * surfaces);
    const std::uint64_t total = uavsAt + (shape.unordered ? sizeof(plat::GpuUnorderedView*) * shape.mips : 0);
    auto* block = static_cast<std::uint8_t*>(device.m_allocator->AllocAlignedZeroed(total, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    // From here on a failure must go through the reference count rather than a plain free, since
    // the object may already hold platform references.
    auto* texture = new (block) CDX11Texture;
    texture->m_refCount = 1;
    texture->m_lockEntries = reinterpret_cast<S_TEXTURE_LOCK_ENTRY*>(block + entriesAt);
    texture->m_surfaces = surfaces ? reinterpret_cast<CDX11Surface*>(block + surfacesAt) : nullptr;
    texture->m_mipUavs = shape.unordered ? reinterpret_cast<plat::GpuUnorderedView**>(block + uavsAt) : nullptr;
    texture->m_dynamic = shape.dynamic ? 1 : 0;
    texture->m_surfacePerSlice = shape.perSliceSurfaces ? 1 : 0;
    S_TEXTURE_BINDING& binding = texture->m_binding;
    binding.m_width = static_cast<std::uint16_t>(shape.width);
    binding.m_height = static_cast<std::uint16_t>(shape.height);
    // Depth holds the layer count for 2D textures, and 1 when the texture is no array.
    binding.m_depth = static_cast<std::uint16_t>(slices);
    // Bits 0 to 6 hold the format code, 7 to 9 the kind (0 plain, 3 array), 10 to 14 the mip count
    // and 15 the sRGB choice. Code 5 as a linear array with 4 mips packs to 5 + 384 + 4096 = 4485.
    // A code above 127 would spill into the kind.
    binding.m_packed = static_cast<std::uint16_t>(shape.code | ((shape.arraySize ? 3u : 0u) << 7) | (shape.mips << 10) |
                                                  ((shape.srgbMode & 1u) << 15));
    binding.m_samplerWord = DefaultSamplerWord(shape.mips);

    // The shader flag is set for each texture here, and the others follow the request. A view can
    // only be created later for a use that is named now.
    std::uint32_t bind = plat::kBindShaderResource;
    if (shape.render) bind |= depth ? plat::kBindDepthStencil : plat::kBindRenderTarget;
    if (shape.unordered) bind |= plat::kBindUnorderedAccess;
    // The sample count is 1 shifted by the level, so levels 0, 1 and 2 give 1, 2 and 4 samples.
    // Dynamic textures are also opened to writes by the CPU.
    const plat::GpuTexture2DDesc desc{shape.width, shape.height, shape.mips, slices, format.resource,
                                      {1u << shape.multisampleLevel, 0},
                                      shape.dynamic ? plat::kUsageDynamic : plat::kUsageDefault, bind,
                                      shape.dynamic ? std::uint32_t{plat::kCpuWrite} : 0u, 0};
    plat::GpuDevice* gpu = device.m_gpu;
    plat::GpuTexture2D* readable = nullptr;
    plat::GpuTexture2D* target = nullptr;
    bool ok = !plat::GpuFailed(gpu->CreateTexture2D(desc, nullptr, &readable));
    // The binding takes over the creation reference before the result is looked at, so the common
    // failure path releases whatever was made.
    binding.m_resource = readable;
    // A second resource with the same description, used as the drawing side of a depth texture.
    // For other textures it stays null.
    if (ok && depth) ok = !plat::GpuFailed(gpu->CreateTexture2D(desc, nullptr, &target));

    // Render textures must have the view their sRGB mode names. For the rest the linear view is
    // the required one.
    ok = ok && TextureVariantViews(device, readable, binding, shape.render ? (shape.srgbMode & 1u) : 0u,
                                   TextureViewDesc(plat::GpuFormat::Unknown,
                                                   TextureShaderDim(shape.arraySize != 0, shape.multisampleLevel != 0),
                                                   0, shape.mips, 0, slices));
    // One unordered view for each mip, covering all slices. It uses the linear format whatever the
    // sRGB mode says.
    for (std::uint32_t mip = 0; ok && shape.unordered && mip < shape.mips; ++mip) {
        using D = plat::GpuUnorderedViewDim;
        const plat::GpuViewDesc view = TextureViewDesc(
            format.view[0], static_cast<std::uint32_t>(shape.arraySize ? D::Texture2DArray : D::Texture2D), mip, 1, 0,
            slices);
        ok = !plat::GpuFailed(gpu->CreateUnorderedView(readable, &view, &texture->m_mipUavs[mip]));
        if (ok && mip == 0) {
            // The view of mip 0 is held twice, by the list and by the binding, so it needs a
            // second reference or a release of both would drop it once too often.
            binding.m_uav = texture->m_mipUavs[0];
            binding.m_uav->AddRef();
        }
    }
    plat::GpuResource* targetResource = target ? static_cast<plat::GpuResource*>(target) : readable;
    // Whole-mip surfaces go first, which puts the surface of mip m at index m.
    for (std::uint32_t mip = 0; ok && shape.render && mip < shape.mips; ++mip) {
        ok = TextureMakeSurface(*texture, gpu, targetResource, shape, mip, 0, false);
    }
    // Slice surfaces follow slice by slice, so slice s, mip m is found at mips * (1 + s) + m. With
    // 3 mips, slice 2, mip 1 is number 10. Changing the loop order would change these positions.
    for (std::uint32_t slice = 0; ok && shape.render && shape.perSliceSurfaces && slice < slices; ++slice) {
        for (std::uint32_t mip = 0; ok && mip < shape.mips; ++mip) {
            ok = TextureMakeSurface(*texture, gpu, targetResource, shape, mip, slice, true);
        }
    }
    // Surfaces drawing into the depth resource keep it alive through their own references. If none
    // was built, this frees it.
    if (target) target->Release();
    if (!ok) {
        // The count is 1 at this point, so this destroys the partly built texture along with the
        // resource and views stored in it.
        ReleaseRefLocked(texture);
        return nullptr;
    }
    return texture;
}

// The linear shader view, and the sRGB one with the device option where the format has one.
bool TextureSampledViews(CDX11GraphicsDevice& device, plat::GpuResource* resource, S_TEXTURE_BINDING& binding,
                         const plat::GpuViewDesc& shape) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(binding.FormatKind());
    for (std::uint32_t v = 0; v < 2; ++v) {
        // Without the device option the loop ends after the linear view, and the sRGB slot stays
        // unset.
        if (v == 1 && !(device.m_creationOptions & 1u)) break;
        if (format.view[v] == plat::GpuFormat::Unknown) {
            // The linear view is required, while a format without an sRGB form just goes without
            // that view.
            if (v == 0) return false;
            continue;
        }
        plat::GpuViewDesc desc = shape;
        desc.format = format.view[v];
        if (plat::GpuFailed(device.m_gpu->CreateShaderView(resource, &desc, &binding.m_views[v]))) return false;
    }
    return true;
}

// Allocates an object with its lock entries and a tail of pointers in one zeroed block, and hands
// back the start of the tail. With a pointer count of 0 the tail marks the end of the block and
// must not be written through. On a failed allocation the tail argument is left as it was.
template <class T>
T* TextureNewBlock(IMemoryAllocator* allocator, std::uint64_t entries, std::uint64_t pointers, std::uint8_t** tail) {
    const std::uint64_t entriesAt = TextureAlign(sizeof(T));
    const std::uint64_t pointersAt = TextureAlign(entriesAt + sizeof(S_TEXTURE_LOCK_ENTRY) * entries);
    auto* block = static_cast<std::uint8_t*>(
        allocator->AllocAlignedZeroed(pointersAt + sizeof(void*) * pointers, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    T* object = new (block) T;
    object->m_refCount = 1;
    object->m_lockEntries = reinterpret_cast<S_TEXTURE_LOCK_ENTRY*>(block + entriesAt);
    *tail = block + pointersAt;
    return object;
}

} // namespace

// A cube count of 0 means one plain cube, while 1 makes an array holding one cube. They have the
// same six faces but differ in kind and view dimension.
CDX11CubeTexture* CDX11GraphicsDevice::CreateCubeTextureArray(std::uint32_t edge, std::uint32_t cubes,
                                                              std::uint32_t mips, std::uint32_t code) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(code);
    if (format.resource == plat::GpuFormat::Unknown || edge == 0) return nullptr;
    if (mips == 0) mips = plat::GpuFullMipCount(edge, edge, 1);
    const std::uint32_t cubeCount = cubes ? cubes : 1u;
    // The six faces of each cube are layers of one resource, and their number is kept within 16
    // bits: at most 10922 cubes, which is 65532 layers.
    if (mips > 31 || cubeCount > 0xFFFFu / 6) return nullptr;
    std::uint8_t* tail = nullptr;
    // Each mip of each face has its own lock entry, so 2 cubes with 3 mips need 36. No pointers
    // follow, so the tail goes unused.
    CDX11CubeTexture* texture = TextureNewBlock<CDX11CubeTexture>(m_allocator, std::uint64_t{mips} * cubeCount * 6, 0, &tail);
    if (!texture) return nullptr;
    S_TEXTURE_BINDING& b = texture->m_binding;
    b.m_width = b.m_height = static_cast<std::uint16_t>(edge);
    // Counts cubes, not faces. Code that needs the layers has to multiply by 6.
    b.m_depth = static_cast<std::uint16_t>(cubeCount);
    // Kind 1 marks a single cube and kind 4 a cube array. The sRGB bit stays clear, as the linear
    // view is the required one.
    b.m_packed = static_cast<std::uint16_t>(code | ((cubes ? 4u : 1u) << 7) | (mips << 10));
    b.m_samplerWord = DefaultSamplerWord(mips);
    const plat::GpuTexture2DDesc desc{edge, edge, mips, cubeCount * 6, format.resource, {1, 0}, plat::kUsageDefault,
                                      plat::kBindShaderResource, 0, plat::kMiscTextureCube};
    plat::GpuTexture2D* resource = nullptr;
    bool ok = !plat::GpuFailed(m_gpu->CreateTexture2D(desc, nullptr, &resource));
    // Stored even when creation failed, so the release below finds the resource if there is one.
    b.m_resource = resource;
    using D = plat::GpuShaderViewDim;
    // The count given to the view is in cubes, while the resource above is sized in faces: 2 cubes
    // are 2 here and 12 there.
    const plat::GpuViewDesc view = TextureViewDesc(
        plat::GpuFormat::Unknown, static_cast<std::uint32_t>(cubes ? D::TextureCubeArray : D::TextureCube), 0, mips, 0,
        cubeCount);
    ok = ok && TextureSampledViews(*this, resource, b, view);
    if (!ok) {
        ReleaseRefLocked(texture);
        return nullptr;
    }
    return texture;
}

CDX11CubeTexture* CDX11GraphicsDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t mips, std::uint32_t code) {
    // Zero cubes selects the plain cube kind instead of an array of one.
    return CreateCubeTextureArray(edge, 0, mips, code);
}

CDX11CubeTexture* CDX11GraphicsDevice::CreateCubeRenderTextureArray(std::uint32_t edge, std::uint32_t cubes,
                                                                    std::uint32_t mips, std::uint32_t code,
                                                                    std::uint32_t multisampleLevel,
                                                                    std::uint32_t srgbMode) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(code);
    if (format.resource == plat::GpuFormat::Unknown || edge == 0 || multisampleLevel > 2) return nullptr;
    if (mips == 0) mips = plat::GpuFullMipCount(edge, edge, 1);
    const std::uint32_t cubeCount = cubes ? cubes : 1u;
    if (mips > 31 || cubeCount > 0xFFFFu / 6) return nullptr;
    // One surface for each mip of each face. The same number serves the lock entries: 2 cubes with
    // 3 mips give 36 of both.
    const std::uint32_t surfaces = mips * cubeCount * 6;
    const std::uint64_t entriesAt = TextureAlign(sizeof(CDX11CubeTexture));
    const std::uint64_t surfacesAt = TextureAlign(entriesAt + sizeof(S_TEXTURE_LOCK_ENTRY) * surfaces);
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(
        surfacesAt + sizeof(CDX11Surface) * std::uint64_t{surfaces}, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* texture = new (block) CDX11CubeTexture;
    texture->m_refCount = 1;
    texture->m_lockEntries = reinterpret_cast<S_TEXTURE_LOCK_ENTRY*>(block + entriesAt);
    // Every surface is built (empty) at once, so the destructor may tear all of them down
    // whatever step failed.
    texture->m_surfaces = reinterpret_cast<CDX11Surface*>(block + surfacesAt);
    for (std::uint32_t i = 0; i < surfaces; ++i) {
        CDX11Surface* surface = new (&texture->m_surfaces[i]) CDX11Surface;
        surface->m_refCount = 1;
        surface->m_owned = 1;
    }
    S_TEXTURE_BINDING& b = texture->m_binding;
    b.m_width = b.m_height = static_cast<std::uint16_t>(edge);
    b.m_depth = static_cast<std::uint16_t>(cubeCount);
    b.m_packed = static_cast<std::uint16_t>(code | ((cubes ? 4u : 1u) << 7) | (mips << 10) | ((srgbMode & 1u) << 15));
    b.m_samplerWord = DefaultSamplerWord(mips);
    // Here one resource serves both drawing and reading, depth formats included. No second texture
    // is made as TextureBuild does, and no surface gets a resolve target.
    const bool depth = IsDepthFormatCode(code);
    const plat::GpuTexture2DDesc desc{edge, edge, mips, cubeCount * 6, format.resource, {1u << multisampleLevel, 0},
                                      plat::kUsageDefault,
                                      plat::kBindShaderResource | (depth ? std::uint32_t{plat::kBindDepthStencil}
                                                                         : std::uint32_t{plat::kBindRenderTarget}),
                                      0, plat::kMiscTextureCube};
    plat::GpuTexture2D* resource = nullptr;
    bool ok = !plat::GpuFailed(m_gpu->CreateTexture2D(desc, nullptr, &resource));
    b.m_resource = resource;
    const std::uint32_t asked = srgbMode & 1u;
    using D = plat::GpuShaderViewDim;
    ok = ok && TextureVariantViews(*this, resource, b, asked,
                                   TextureViewDesc(plat::GpuFormat::Unknown,
                                                   static_cast<std::uint32_t>(cubes ? D::TextureCubeArray : D::TextureCube),
                                                   0, mips, 0, cubeCount));
    // Serves only to pass the format, level and sRGB mode to TextureTargetView. Its array size is
    // in faces.
    const TextureShape shape{edge, edge, mips, cubeCount * 6, code, multisampleLevel, srgbMode, true, false, false, false};
    for (std::uint32_t cube = 0; ok && cube < cubeCount; ++cube) {
        for (std::uint32_t face = 0; ok && face < 6; ++face) {
            for (std::uint32_t mip = 0; ok && mip < mips; ++mip) {
                // Layers run cube by cube, six faces each, so face 2 of cube 1 is layer 8.
                const std::uint32_t slice = cube * 6 + face;
                // Each face is drawn through an array view one layer long, even when the texture
                // is a single cube.
                plat::GpuView* view = TextureTargetView(m_gpu, resource, shape, mip, slice, 1, true);
                ok = view != nullptr;
                if (!ok) break;
                // Mips of one face lie side by side. Layer 8, mip 1 of a texture with 3 mips is
                // surface 8 * 3 + 1 = 25.
                CDX11Surface& surface = texture->m_surfaces[slice * mips + mip];
                surface.Set(resource, view, TextureMipExtent(edge, mip), TextureMipExtent(edge, mip), code,
                            multisampleLevel);
                // Set leaves the surface holding the view, so the creation reference goes.
                view->Release();
                surface.m_variant = static_cast<std::uint8_t>(asked);
                surface.m_variantWord = asked;
                // The face's subresource (layer x mips + mip), which copies and read-backs name.
                surface.m_index = slice * mips + mip;
            }
        }
    }
    if (!ok) {
        // Destroys the partly filled texture. Surfaces the loops did not reach are still valid
        // empty objects.
        ReleaseRefLocked(texture);
        return nullptr;
    }
    return texture;
}

CDX11CubeTexture* CDX11GraphicsDevice::CreateCubeRenderTexture(std::uint32_t edge, std::uint32_t mips,
                                                               std::uint32_t code, std::uint32_t multisampleLevel,
                                                               std::uint32_t srgbMode) {
    return CreateCubeRenderTextureArray(edge, 0, mips, code, multisampleLevel, srgbMode);
}

CDX11VolumeTexture* CDX11GraphicsDevice::CreateVolumeTexture(std::uint32_t width, std::uint32_t height,
                                                             std::uint32_t depth, std::uint32_t mips,
                                                             std::uint32_t code, bool unordered) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(code);
    // The depth has to fit the binding's 16-bit field, and a zero extent in any direction is
    // refused.
    if (format.resource == plat::GpuFormat::Unknown || !width || !height || !depth || depth > 0xFFFFu) return nullptr;
    if (mips == 0) mips = plat::GpuFullMipCount(width, height, depth);
    if (mips > 31) return nullptr;
    std::uint8_t* tail = nullptr;
    // A volume has one lock entry for each mip, covering its whole depth, unlike the entry for
    // each slice in arrays.
    CDX11VolumeTexture* texture = TextureNewBlock<CDX11VolumeTexture>(m_allocator, mips, unordered ? mips : 0, &tail);
    if (!texture) return nullptr;
    // The tail has room for pointers only in the unordered case. Otherwise it lies at the end of
    // the block and is not stored.
    if (unordered) texture->m_mipUavs = reinterpret_cast<plat::GpuUnorderedView**>(tail);
    S_TEXTURE_BINDING& b = texture->m_binding;
    b.m_width = static_cast<std::uint16_t>(width);
    b.m_height = static_cast<std::uint16_t>(height);
    b.m_depth = static_cast<std::uint16_t>(depth);
    // Kind 2 marks a volume, which tells readers of the record that its depth field counts real
    // depth and not layers.
    b.m_packed = static_cast<std::uint16_t>(code | (2u << 7) | (mips << 10));
    b.m_samplerWord = DefaultSamplerWord(mips);
    const plat::GpuTexture3DDesc desc{width, height, depth, mips, format.resource, plat::kUsageDefault,
                                      // An unordered volume may also be drawn into, its slices one layered target.
                                      plat::kBindShaderResource |
                                          (unordered ? std::uint32_t{plat::kBindUnorderedAccess | plat::kBindRenderTarget}
                                                     : 0u),
                                      0, 0};
    plat::GpuTexture3D* resource = nullptr;
    bool ok = !plat::GpuFailed(m_gpu->CreateTexture3D(desc, nullptr, &resource));
    b.m_resource = resource;
    const plat::GpuViewDesc view = TextureViewDesc(plat::GpuFormat::Unknown,
                                                   static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture3D), 0, mips, 0, 1);
    ok = ok && TextureSampledViews(*this, resource, b, view);
    for (std::uint32_t mip = 0; ok && unordered && mip < mips; ++mip) {
        // Depth shrinks with the mips of a volume, so each view spans the depth of its own mip: 16
        // slices at mip 0 are 4 at mip 2. An array would keep its slice count.
        const plat::GpuViewDesc uav = TextureViewDesc(format.view[0],
                                                      static_cast<std::uint32_t>(plat::GpuUnorderedViewDim::Texture3D),
                                                      mip, 1, 0, TextureMipExtent(depth, mip));
        ok = !plat::GpuFailed(m_gpu->CreateUnorderedView(resource, &uav, &texture->m_mipUavs[mip]));
        if (ok && mip == 0) {
            // Shared between the list and the binding, hence the added reference.
            b.m_uav = texture->m_mipUavs[0];
            b.m_uav->AddRef();
        }
    }
    if (!ok) {
        ReleaseRefLocked(texture);
        return nullptr;
    }
    return texture;
}

// Wraps an existing texture, drawing into its mip 0 as a plain 2D target. The caller keeps its own
// reference to the texture and releases it as usual.
CDX11Surface* CDX11GraphicsDevice::CreateSurfaceFromTexture(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t code, std::uint32_t multisampleLevel,
                                                            std::uint32_t srgbMode, plat::GpuTexture2D* texture) {
    if (!texture) return nullptr;
    const TextureShape shape{width, height, 1, 0, code, multisampleLevel, srgbMode, true, false, false, false};
    // Made before the memory is taken, so a format without a target entry costs no allocation. If
    // the allocation then fails, the view must be released by hand.
    plat::GpuView* view = TextureTargetView(m_gpu, texture, shape, 0, 0, 1, false);
    if (!view) return nullptr;
    void* block = m_allocator->AllocAlignedZeroed(sizeof(CDX11Surface), 16, {kGraphicsObjectTag, 0, 0});
    if (!block) {
        view->Release();
        return nullptr;
    }
    // This surface has a block of its own, so the owned mark is not set as it is for surfaces
    // inside a texture's block.
    auto* surface = new (block) CDX11Surface;
    surface->m_refCount = 1;
    surface->Set(texture, view, width, height, code, multisampleLevel);
    surface->m_variant = static_cast<std::uint8_t>(srgbMode & 1u);
    surface->m_variantWord = srgbMode & 1u;
    view->Release();
    return surface;
}

CDX11Surface* CDX11GraphicsDevice::CreateDepthSurface(std::uint32_t width, std::uint32_t height, std::uint32_t code,
                                                      std::uint32_t multisampleLevel, std::uint32_t srgbMode) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(code);
    if (format.resource == plat::GpuFormat::Unknown || multisampleLevel > 2) return nullptr;
    // Colour codes are accepted too and become render targets. The shader flag is missing in both
    // cases, so the result can be drawn into but not read by a program.
    const std::uint32_t bind = IsDepthFormatCode(code) ? plat::kBindDepthStencil : plat::kBindRenderTarget;
    const plat::GpuTexture2DDesc desc{width, height, 1, 1, format.resource, {1u << multisampleLevel, 0},
                                      plat::kUsageDefault, bind, 0, 0};
    plat::GpuTexture2D* texture = nullptr;
    if (plat::GpuFailed(m_gpu->CreateTexture2D(desc, nullptr, &texture))) return nullptr;
    CDX11Surface* surface = CreateSurfaceFromTexture(width, height, code, multisampleLevel, srgbMode, texture);
    // Runs whether or not the surface was made. On success the surface keeps the texture alive,
    // and on failure this drops the last reference.
    texture->Release();
    return surface;
}

CDX11Texture* CDX11GraphicsDevice::CreateShaderTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                                       std::uint32_t code, std::uint32_t dynamic) {
    // Only the value 1 asks for a dynamic texture, and any other number gives a default one. No
    // sRGB mode can be asked for, so the linear view is the required one.
    return TextureBuild(*this, {width, height, mips, 0, code, 0, 0, false, false, dynamic == 1, false});
}

CDX11Texture* CDX11GraphicsDevice::CreateShaderTextureArray(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t arraySize, std::uint32_t mips,
                                                            std::uint32_t code, std::uint32_t dynamic) {
    // TextureBuild reads an array size of 0 as a plain texture, so the empty array is refused here
    // instead of turning into one.
    if (arraySize == 0) return nullptr;
    return TextureBuild(*this, {width, height, mips, arraySize, code, 0, 0, false, false, dynamic == 1, false});
}

CDX11Texture* CDX11GraphicsDevice::CreateUnorderedAccessTexture(std::uint32_t width, std::uint32_t height,
                                                                std::uint32_t mips, std::uint32_t code,
                                                                std::uint32_t dynamic) {
    // With dynamic equal to 1 the result is null, because TextureBuild refuses dynamic textures
    // with unordered access.
    return TextureBuild(*this, {width, height, mips, 0, code, 0, 0, false, true, dynamic == 1, false});
}

CDX11Texture* CDX11GraphicsDevice::CreateUnorderedAccessTextureArray(std::uint32_t width, std::uint32_t height,
                                                                     std::uint32_t arraySize, std::uint32_t mips,
                                                                     std::uint32_t code, std::uint32_t dynamic) {
    // Zero would otherwise build a plain texture whose views do not match an array declaration.
    if (arraySize == 0) return nullptr;
    return TextureBuild(*this, {width, height, mips, arraySize, code, 0, 0, false, true, dynamic == 1, false});
}

CDX11Texture* CDX11GraphicsDevice::CreateRenderTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                                       std::uint32_t code, std::uint32_t multisampleLevel,
                                                       std::uint32_t srgbMode) {
    // The array size of 0 and the missing slice surfaces leave one surface for each mip. A depth
    // code also brings the second resource that is drawn into.
    return TextureBuild(*this, {width, height, mips, 0, code, multisampleLevel, srgbMode, true, false, false, false});
}

CDX11Texture* CDX11GraphicsDevice::CreateRenderTextureArray(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t arraySize, std::uint32_t mips,
                                                            std::uint32_t code, std::uint32_t multisampleLevel,
                                                            std::uint32_t srgbMode, bool perSliceSurfaces) {
    if (arraySize == 0) return nullptr;
    // Without slice surfaces, drawing reaches the layers only through the layered whole-mip
    // surfaces. With them, each layer and mip adds a surface, and also a shader view of its own
    // where the format and sample count allow it.
    return TextureBuild(*this, {width, height, mips, arraySize, code, multisampleLevel, srgbMode, true, false, false,
                                perSliceSurfaces});
}

CDX11Texture* CDX11GraphicsDevice::CreateUnorderedRenderTexture(std::uint32_t width, std::uint32_t height,
                                                                std::uint32_t mips, std::uint32_t code,
                                                                std::uint32_t multisampleLevel,
                                                                std::uint32_t srgbMode) {
    // Both uses are set on one resource, so the platform must support the format for drawing and
    // for unordered access, or creation fails and null is returned.
    return TextureBuild(*this, {width, height, mips, 0, code, multisampleLevel, srgbMode, true, true, false, false});
}

CDX11Texture* CDX11GraphicsDevice::CreateUnorderedRenderTextureArray(std::uint32_t width, std::uint32_t height,
                                                                     std::uint32_t arraySize, std::uint32_t mips,
                                                                     std::uint32_t code, std::uint32_t multisampleLevel,
                                                                     std::uint32_t srgbMode, bool perSliceSurfaces) {
    if (arraySize == 0) return nullptr;
    // The unordered views still cover all slices of a mip when slice surfaces are asked for, as
    // that choice affects only the surfaces.
    return TextureBuild(*this, {width, height, mips, arraySize, code, multisampleLevel, srgbMode, true, true, false,
                                perSliceSurfaces});
}

} // namespace fzgl
