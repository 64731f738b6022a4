// The device's view and state-object factories: each description is resolved (whole
// ranges filled in) and checked against its resource before anything is made.
#include "platform/gpu/GpuDevice.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

using SVD = GpuShaderViewDim;

// The few facts of a resource that the view checks need, in one form for each kind of resource, so
// the range code below need not cast to a texture class for them.
struct ViewResourceShape {
    std::uint32_t mips, slices, samples;
    bool cube;
};

// A 3D texture reports one slice here because its depth shrinks with the mip;
// ViewResolveTextureRanges works that depth out itself. Buffers fall through to all ones.
ViewResourceShape ViewShapeOf(const GpuResource& r) {
    if (r.Kind() == GpuResourceKind::Texture2D) {
        const auto& d = static_cast<const GpuTexture2D&>(r).Desc();
        return {d.mipLevels, d.arraySize, d.sample.count, (d.miscFlags & kMiscTextureCube) != 0};
    }
    if (r.Kind() == GpuResourceKind::Texture3D) {
        const auto& d = static_cast<const GpuTexture3D&>(r).Desc();
        return {d.mipLevels, 1, 1, false};
    }
    return {1, 1, 1, false};
}

// Picks the dimension for a view made without a description. Depth views number their dimensions
// one lower than the other kinds: a plain 2D texture is 3 for depth and 4 otherwise, and a
// multisampled array is 6 against 7.
std::uint32_t ViewDefaultDimension(const GpuResource& r, GpuViewKind kind) {
    const ViewResourceShape s = ViewShapeOf(r);
    if (r.Kind() == GpuResourceKind::Buffer) return 1;
    // No depth view of a 3D texture exists, so 0 is returned and the range check later refuses it,
    // since it accepts only 8 there.
    if (r.Kind() == GpuResourceKind::Texture3D) return kind == GpuViewKind::Depth ? 0 : 8;
    const bool array = s.slices > 1;
    const bool ms = s.samples > 1;
    // A cube texture with 6 slices gives 9, a single cube; one with 12 slices gives 10, a cube
    // array. Other view kinds see the same texture as a plain 2D array.
    if (kind == GpuViewKind::Shader && s.cube) return s.slices > 6 ? 10 : 9;
    if (kind == GpuViewKind::Depth) return ms ? (array ? 6 : 5) : (array ? 4 : 3);
    if (kind == GpuViewKind::Unordered) return array ? 5 : 4;
    return ms ? (array ? 7 : 6) : (array ? 5 : 4);
}

// Checks and completes the mip and slice ranges of a texture view.
bool ViewResolveTextureRanges(const GpuResource& r, GpuViewKind kind, GpuViewDesc& d) {
    const ViewResourceShape s = ViewShapeOf(r);
    const bool shader = kind == GpuViewKind::Shader;
    if (shader) {
        if (d.mostDetailedMip >= s.mips) return false;
        // With 10 mips and mostDetailedMip 3, "all" becomes 7. The other view kinds show one mip,
        // mostDetailedMip itself, so their mipLevels is left as it came.
        if (d.mipLevels == kAllMips) d.mipLevels = s.mips - d.mostDetailedMip;
        if (d.mipLevels == 0 || d.mostDetailedMip + d.mipLevels > s.mips) return false;
    } else if (d.mostDetailedMip >= s.mips) {
        return false;
    }
    if (r.Kind() == GpuResourceKind::Texture3D) {
        if (kind == GpuViewKind::Shader) return d.dimension == static_cast<std::uint32_t>(SVD::Texture3D);
        const auto& t = static_cast<const GpuTexture3D&>(r).Desc();
        // The number of depth slices halves with each mip but stays at least 1: a depth of 16 has
        // 4 slices at mip 2, and a depth of 4 still has 1 at mip 3.
        const std::uint32_t depth = std::max(1u, t.depth >> d.mostDetailedMip);
        // The min stops the subtraction from wrapping when firstSlice lies past the end; the count
        // then becomes 0 and the next line refuses it. With 4 slices and firstSlice 1, "all" gives
        // 3.
        if (d.arraySize == kAllMips) d.arraySize = depth - std::min(depth, d.firstSlice);
        return d.dimension == 8 && d.arraySize > 0 && d.firstSlice + d.arraySize <= depth;
    }
    const std::uint32_t dim = d.dimension;
    bool array = false, ms = false;
    if (kind == GpuViewKind::Depth) {
        // Depth dimensions run 3 plain, 4 array, 5 multisampled, 6 multisampled array; the other
        // kinds use 4 to 7 in the same order, so each branch decodes its own numbers.
        array = dim == 4 || dim == 6;
        ms = dim == 5 || dim == 6;
        if (dim < 3 || dim > 6) return false;
    } else {
        if (shader && (dim == static_cast<std::uint32_t>(SVD::TextureCube) ||
                       dim == static_cast<std::uint32_t>(SVD::TextureCubeArray))) {
            if (!s.cube) return false;
            // A cube array counts cubes; the first slice is the first face.
            if (dim == static_cast<std::uint32_t>(SVD::TextureCube)) {
                // A single cube view starts at the first face whatever slice was asked for; the
                // caller's range is overwritten, not refused.
                d.firstSlice = 0;
                d.arraySize = 6;
            } else {
                if (d.arraySize == kAllMips) d.arraySize = (s.slices - d.firstSlice) / 6;
                // From here on arraySize counts faces, not cubes: 12 slices from slice 0 give 2
                // cubes and then 12 faces, which can be compared with the texture's slices. The
                // view is made with the face count.
                d.arraySize *= 6;
            }
            return d.arraySize > 0 && d.firstSlice + d.arraySize <= s.slices;
        }
        // Unordered views stop at 5 because 6 and 7 are the multisampled dimensions.
        if (dim < 4 || dim > 7 || (kind == GpuViewKind::Unordered && dim > 5)) return false;
        array = dim == 5 || dim == 7;
        ms = dim == 6 || dim == 7;
    }
    // The dimension has to agree with the sample count both ways: a plain view of a 4-sample
    // texture is refused, and so is a multisampled view of a 1-sample one.
    if (ms != (s.samples > 1)) return false;
    if (ms && d.mostDetailedMip != 0) return false;
    // A view that is not an array is pinned to slice 0, so a slice given with such a dimension is
    // ignored.
    if (!array) {
        d.firstSlice = 0;
        d.arraySize = 1;
    } else if (d.arraySize == kAllMips) {
        // Tested before the subtraction, which is unsigned and would wrap to a huge count.
        if (d.firstSlice >= s.slices) return false;
        d.arraySize = s.slices - d.firstSlice;
    }
    return d.arraySize > 0 && d.firstSlice + d.arraySize <= s.slices;
}

// Finds the size of one element, then checks that the asked range fits in the buffer. Raw is tried
// first, then structured, then typed, so a structured buffer that allows raw views can be shown
// either way.
bool ViewCheckBuffer(const GpuBuffer& b, GpuViewKind kind, GpuViewDesc& d) {
    const GpuBufferDesc& bd = b.Desc();
    const bool structured = bd.miscFlags & kMiscStructured;
    std::uint32_t elementBytes = 0;
    const bool rawFlag = (d.flags & (kind == GpuViewKind::Shader ? kBufferExRaw : kBufferUavRaw)) != 0;
    if (rawFlag) {
        // A raw view addresses the buffer as 32-bit words, hence the one accepted format and the
        // element size of 4.
        if (!(bd.miscFlags & kMiscAllowRawViews) || d.format != GpuFormat::R32Typeless) return false;
        elementBytes = 4;
    } else if (structured) {
        if (d.format != GpuFormat::Unknown) return false;
        elementBytes = bd.structureStride;
    } else {
        // Typed elements need a format with a fixed size per element, so block-compressed,
        // typeless and depth formats are refused.
        const GpuFormatInfo* info = GetFormatInfo(d.format);
        if (!info || info->typeless || info->blockCompressed || info->depth) return false;
        elementBytes = info->bitsPerElement / 8;
    }
    if (kind == GpuViewKind::Shader && d.dimension != 1 && d.dimension != 11) return false;
    // Shader views of a buffer come as dimension 1 or 11, and the raw flag is accepted only with
    // 11.
    if (kind == GpuViewKind::Shader && rawFlag && d.dimension != 11) return false;
    if (kind == GpuViewKind::Unordered && d.dimension != 1) return false;
    if (d.elementCount == 0 || elementBytes == 0) return false;
    // Widened to 64 bits before adding, so a large firstElement cannot wrap back into range. With
    // 256 bytes and a stride of 16, elements 4 to 15 end exactly at 256 and pass; one more needs
    // 272 and fails.
    return (static_cast<std::uint64_t>(d.firstElement) + d.elementCount) * elementBytes <= bd.byteWidth;
}

// Leaves in d the complete description the view will be built from, or returns false. The caller's
// own description is copied, so filling in ranges does not change it.
bool ViewPrepare(GpuResource* resource, GpuViewKind kind, const GpuViewDesc* given, GpuViewDesc& d) {
    if (!resource) return false;
    // Indexed by the value of GpuViewKind, so the entries must stay in the order of that enum.
    static const std::uint32_t kNeeds[] = {kBindShaderResource, kBindRenderTarget, kBindDepthStencil,
                                           kBindUnorderedAccess};
    if (!(resource->BindFlags() & kNeeds[static_cast<int>(kind)])) return false;
    if (given) {
        d = *given;
    } else {
        d = GpuViewDesc{};
        const GpuFormatInfo* info = GetFormatInfo(resource->Format());
        if (resource->Kind() == GpuResourceKind::Buffer) {
            const auto& bd = static_cast<GpuBuffer*>(resource)->Desc();
            // Only a structured buffer knows its own element size; any other needs a description.
            // 1024 bytes with a stride of 32 give a view of 32 elements.
            if (!(bd.miscFlags & kMiscStructured)) return false;
            d.dimension = 1;
            d.elementCount = bd.byteWidth / bd.structureStride;
        } else {
            if (!info || info->typeless) return false; // a typeless resource has no format to show
            d.format = resource->Format();
            d.dimension = ViewDefaultDimension(*resource, kind);
            // These markers mean "the rest" and are turned into real counts by
            // ViewResolveTextureRanges, arraySize included, although the constant is named for
            // mips.
            d.mipLevels = kAllMips;
            d.arraySize = kAllMips;
        }
    }
    if (resource->Kind() == GpuResourceKind::Buffer)
        return kind != GpuViewKind::Depth && ViewCheckBuffer(*static_cast<GpuBuffer*>(resource), kind, d);
    const GpuFormatInfo* view = GetFormatInfo(d.format);
    if (!view || view->typeless || !CanViewAs(resource->Format(), d.format)) return false;
    // The view's format is judged here, not the resource's: depth views need a depth format and
    // the other kinds must not have one.
    if (kind == GpuViewKind::Depth ? !view->depth : view->depth) return false;
    return ViewResolveTextureRanges(*resource, kind, d);
}

// Every call makes a new view, unlike states, which are shared. A failed BeforeCreate is reported
// as out of memory whatever code it gave, while a failed backing passes the backend's own code on.
template <class View>
GpuResult ViewMake(GpuDevice* device, GpuResource* resource, GpuViewKind kind, const GpuViewDesc* given, View** out) {
    *out = nullptr;
    GpuViewDesc d;
    if (!ViewPrepare(resource, kind, given, d)) return kGpuInvalidArg;
    if (GpuFailed(device->Backend().BeforeCreate())) return kGpuOutOfMemory;
    auto* view = new View(device, resource, d);
    const GpuResult r = device->Backend().CreateViewBacking(*view);
    if (GpuFailed(r)) {
        view->Release();
        return r;
    }
    *out = view;
    return kGpuOk;
}

// These range checks rely on the constants of each group being consecutive; a value added outside
// the two ends is refused until the check is widened.
bool StateCmpValid(std::uint32_t c) { return c >= kCmpNever && c <= kCmpAlways; }
bool StateStencilOpValid(std::uint32_t op) { return op >= kStencilKeep && op <= kStencilDecr; }
// Two ranges, because values between kBlendSrcAlphaSat and kBlendFactor are not blend factors.
bool StateBlendValid(std::uint32_t b) { return (b >= kBlendZero && b <= kBlendSrcAlphaSat) || (b >= kBlendFactor && b <= kBlendInvSrc1Alpha); }
bool StateBlendOpValid(std::uint32_t op) { return op >= kBlendOpAdd && op <= kBlendOpMax; }
bool StateAddressValid(std::uint32_t a) { return a >= kAddressWrap && a <= kAddressMirrorOnce; }

bool StateFilterValid(std::uint32_t filter) {
    // The comparison bit is taken off first, so each filter passes in its plain and its comparison
    // form. 0x14, for example, is linear magnification and minification with point mips.
    const std::uint32_t base = filter & ~kFilterComparison;
    if (base == kFilterAnisotropic) return true;
    // Point or linear for each of mip (bit 0), magnification (bit 2) and minification (bit 4).
    return (base & ~0x15u) == 0;
}

// Descriptions as words, field by field (padding never compared; floats by bits).
struct StateKeyWriter {
    GpuStateRegistry::Key key;
    // Booleans, bytes and signed integers must be converted to std::uint32_t by the caller: left
    // alone they would fit this overload and the float one equally well, and the call would not
    // compile.
    StateKeyWriter& operator<<(std::uint32_t v) {
        key.push_back(v);
        return *this;
    }
    // Comparing bits means 0.0 and -0.0 make different keys, while a NaN matches itself and can
    // still be found again.
    StateKeyWriter& operator<<(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        key.push_back(bits);
        return *this;
    }
};

// Two words, then eight for each target. Targets that independentBlend leaves unused are written
// too, so descriptions that differ only there get separate objects.
GpuStateRegistry::Key StateKey(const GpuBlendDesc& d) {
    StateKeyWriter w;
    w << std::uint32_t{d.alphaToCoverage} << std::uint32_t{d.independentBlend};
    for (const GpuTargetBlendDesc& t : d.target)
        w << std::uint32_t{t.blendEnable} << t.srcBlend << t.destBlend << t.blendOp << t.srcBlendAlpha
          << t.destBlendAlpha << t.blendOpAlpha << std::uint32_t{t.writeMask};
    return w.key;
}
GpuStateRegistry::Key StateKey(const GpuRasterizerDesc& d) {
    StateKeyWriter w;
    // The cast keeps a negative bias distinct: -1 is stored as 0xFFFFFFFF.
    w << d.fillMode << d.cullMode << std::uint32_t{d.frontCounterClockwise} << static_cast<std::uint32_t>(d.depthBias)
      << d.depthBiasClamp << d.slopeScaledDepthBias << std::uint32_t{d.depthClipEnable}
      << std::uint32_t{d.scissorEnable} << std::uint32_t{d.multisampleEnable} << std::uint32_t{d.antialiasedLineEnable};
    return w.key;
}
GpuStateRegistry::Key StateKey(const GpuDepthStencilDesc& d) {
    StateKeyWriter w;
    w << std::uint32_t{d.depthEnable} << std::uint32_t{d.depthWriteAll} << d.depthFunc << std::uint32_t{d.stencilEnable}
      << std::uint32_t{d.stencilReadMask} << std::uint32_t{d.stencilWriteMask};
    for (const GpuStencilFaceDesc* f : {&d.front, &d.back}) w << f->failOp << f->depthFailOp << f->passOp << f->func;
    return w.key;
}
GpuStateRegistry::Key StateKey(const GpuSamplerDesc& d) {
    StateKeyWriter w;
    w << d.filter << d.addressU << d.addressV << d.addressW << d.mipLodBias << d.maxAnisotropy << d.comparison;
    for (float c : d.borderColor) w << c;
    w << d.minLod << d.maxLod;
    return w.key;
}

// Equal descriptions share one object per kind. The key is looked up first, and only a miss
// creates anything.
template <class State, class Desc>
GpuResult StateMake(GpuDevice* device, int kind, const Desc& desc, State** out) {
    GpuStateRegistry& states = device->States();
    GpuStateRegistry::Key key = StateKey(desc);
    // Declared outside the locked block so that a failed object can be released after the lock is
    // gone; a std::mutex cannot be taken twice by one thread.
    State* made = nullptr;
    GpuResult r = kGpuOk;
    {
        // Held from the lookup to the Add, so two threads with the same description cannot both
        // miss and create it twice.
        std::lock_guard<std::mutex> lock(states.Lock());
        // A hit returns before the Full check, so a description already registered still succeeds
        // when its kind has no room left.
        if (GpuObject* found = states.Find(kind, key)) {
            *out = static_cast<State*>(found);
            return kGpuOk;
        }
        if (states.Full(kind)) return kGpuTooManyStateObjects;
        if (GpuFailed(device->Backend().BeforeCreate())) return kGpuOutOfMemory;
        made = new State(device, desc);
        r = device->Backend().CreateStateBacking(*made);
        // Registered only once its backing exists, so another thread never finds a half-made
        // state.
        if (!GpuFailed(r)) states.Add(kind, std::move(key), made);
    }
    if (GpuFailed(r)) {
        made->Release(); // outside the lock: its destructor forgets it under the lock
        return r;
    }
    *out = made;
    return kGpuOk;
}

} // namespace

// In all four view factories a null description asks for a view of the whole resource, and a null
// resource is refused as an invalid argument.
GpuResult GpuDevice::CreateShaderView(GpuResource* r, const GpuViewDesc* d, GpuShaderView** out) {
    return ViewMake(this, r, GpuViewKind::Shader, d, out);
}
GpuResult GpuDevice::CreateTargetView(GpuResource* r, const GpuViewDesc* d, GpuTargetView** out) {
    return ViewMake(this, r, GpuViewKind::Target, d, out);
}
GpuResult GpuDevice::CreateDepthView(GpuResource* r, const GpuViewDesc* d, GpuDepthView** out) {
    return ViewMake(this, r, GpuViewKind::Depth, d, out);
}
GpuResult GpuDevice::CreateUnorderedView(GpuResource* r, const GpuViewDesc* d, GpuUnorderedView** out) {
    return ViewMake(this, r, GpuViewKind::Unordered, d, out);
}

GpuResult GpuDevice::CreateBlendState(const GpuBlendDesc& desc, GpuBlendState** out) {
    *out = nullptr;
    // Without independentBlend only target 0 is checked; the others may hold anything.
    const int targets = desc.independentBlend ? kMaxRenderTargets : 1;
    for (int i = 0; i < targets; ++i) {
        const GpuTargetBlendDesc& t = desc.target[i];
        // One bit per colour channel, so 0xF is the largest mask. It is checked before blendEnable
        // because it applies with blending off as well.
        if (t.writeMask > 0xF) return kGpuInvalidArg;
        if (!t.blendEnable) continue;
        if (!StateBlendValid(t.srcBlend) || !StateBlendValid(t.destBlend) || !StateBlendOpValid(t.blendOp) ||
            !StateBlendValid(t.srcBlendAlpha) || !StateBlendValid(t.destBlendAlpha) ||
            !StateBlendOpValid(t.blendOpAlpha))
            return kGpuInvalidArg;
        // Alpha factors name alpha only.
        for (std::uint32_t f : {t.srcBlendAlpha, t.destBlendAlpha})
            if (f == kBlendSrcColor || f == kBlendInvSrcColor || f == kBlendDestColor || f == kBlendInvDestColor ||
                f == kBlendSrc1Color || f == kBlendInvSrc1Color)
                return kGpuInvalidArg;
    }
    // The numbers 0 to 3 keep the four kinds of state apart in the registry. StateMake casts what
    // it finds by this number alone, so two kinds must never share one.
    return StateMake(this, 0, desc, out);
}

GpuResult GpuDevice::CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerState** out) {
    *out = nullptr;
    if (desc.fillMode != kFillWireframe && desc.fillMode != kFillSolid) return kGpuInvalidArg;
    if (desc.cullMode < kCullNone || desc.cullMode > kCullBack) return kGpuInvalidArg;
    return StateMake(this, 1, desc, out);
}

GpuResult GpuDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilState** out) {
    *out = nullptr;
    // The comparison and stencil values are checked even when depth or stencil is disabled, so
    // unused fields need valid values too.
    if (!StateCmpValid(desc.depthFunc)) return kGpuInvalidArg;
    for (const GpuStencilFaceDesc* f : {&desc.front, &desc.back})
        if (!StateStencilOpValid(f->failOp) || !StateStencilOpValid(f->depthFailOp) ||
            !StateStencilOpValid(f->passOp) || !StateCmpValid(f->func))
            return kGpuInvalidArg;
    return StateMake(this, 2, desc, out);
}

GpuResult GpuDevice::CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerState** out) {
    *out = nullptr;
    if (!StateFilterValid(desc.filter) || !StateAddressValid(desc.addressU) || !StateAddressValid(desc.addressV) ||
        !StateAddressValid(desc.addressW))
        return kGpuInvalidArg;
    // The anisotropy limit matters only to anisotropic filters, comparison form included; other
    // filters accept any value here.
    if ((desc.filter & ~kFilterComparison) == kFilterAnisotropic &&
        (desc.maxAnisotropy < 1 || desc.maxAnisotropy > 16))
        return kGpuInvalidArg;
    if ((desc.filter & kFilterComparison) && !StateCmpValid(desc.comparison)) return kGpuInvalidArg;
    // Only a NaN differs from itself. It needs this test because minLod > maxLod is false when
    // either is NaN. Equal limits are allowed.
    if (desc.minLod != desc.minLod || desc.maxLod != desc.maxLod || desc.minLod > desc.maxLod) return kGpuInvalidArg;
    return StateMake(this, 3, desc, out);
}

} // namespace plat
