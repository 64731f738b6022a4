/*
 * Makes the device and the GPU objects that belong to it, and answers questions about formats. A
 * typical creation call clears its output, checks the description against fixed limits and flag
 * rules, asks the backend for admission, then builds the object and has the backend make what
 * stands behind it. Because the checks come first, a description they refuse leaves no object to
 * undo. The object is handed over in one shared last step, which releases it again if the backend
 * failed. The device also holds a reference to its immediate context, and drains the backend at
 * its own end, deleting it only when it owns it.
 */
#include "platform/gpu/GpuDevice.h"

#include "platform/DebugOutput.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuNullBackend.h"

#include <new>

namespace plat {

namespace {

// These limits are inclusive: a size equal to the limit passes and one above it is refused. The
// 65536 bytes of a constant buffer are 4096 rows of 16 bytes.
constexpr std::uint32_t kDeviceMaxTexture2D = 16384;
constexpr std::uint32_t kDeviceMaxTexture3D = 2048;
constexpr std::uint32_t kDeviceMaxArray = 2048;
constexpr std::uint32_t kDeviceMaxConstantBytes = 65536;

// Checks that CPU access, bind flags and initial data fit the usage; an unknown usage is refused.
// An immutable resource needs its contents at creation, since neither the CPU nor a GPU output may
// write it later. Staging is the reverse of the others: no binding at all, and at least one of CPU
// read and write, with no other bit set.
bool DeviceUsageAllowed(std::uint32_t usage, std::uint32_t bind, std::uint32_t cpu, bool hasInitial) {
    switch (usage) {
    case kUsageDefault: return cpu == 0;
    case kUsageImmutable: return cpu == 0 && hasInitial && !(bind & (kBindUnorderedAccess | kBindRenderTarget |
                                                                      kBindDepthStencil | kBindStreamOutput));
    case kUsageDynamic:
        // The CPU writes it every frame; the GPU may only read it.
        return cpu == kCpuWrite && !(bind & (kBindUnorderedAccess | kBindRenderTarget | kBindDepthStencil |
                                            kBindStreamOutput));
    case kUsageStaging: return bind == 0 && cpu != 0 && (cpu & ~(kCpuRead | kCpuWrite)) == 0;
    default: return false;
    }
}

// True for real depth formats and for the four typeless ones listed, which a depth texture may be
// created with. Other typeless formats answer false, as does a format without an info entry.
bool DeviceDepthCapable(GpuFormat format) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return false;
    if (info->depth) return true;
    return info->typeless && (format == GpuFormat::R24G8Typeless || format == GpuFormat::R32Typeless ||
                              format == GpuFormat::R16Typeless || format == GpuFormat::R32G8X24Typeless);
}

// The bind rules shared by 2D and 3D textures. Buffer-only flags are refused, compressed blocks
// can't be GPU output, and a depth format can't be a colour target or unordered view. The last
// test matters for typeless formats: R32Typeless passes as depth or as a render target, but not as
// both on one texture.
bool DeviceTextureBindAllowed(GpuFormat format, std::uint32_t bind) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return false;
    if (bind & (kBindVertexBuffer | kBindIndexBuffer | kBindConstantBuffer | kBindStreamOutput)) return false;
    if (info->blockCompressed && (bind & (kBindRenderTarget | kBindDepthStencil | kBindUnorderedAccess))) return false;
    if (info->depth && (bind & (kBindRenderTarget | kBindUnorderedAccess))) return false;
    if ((bind & kBindDepthStencil) && !DeviceDepthCapable(format)) return false;
    if ((bind & kBindDepthStencil) && (bind & kBindRenderTarget)) return false;
    return true;
}

} // namespace

// The device passes no owning device to its base, as it belongs to none.
GpuDevice::GpuDevice() : GpuObject(nullptr) {}

// The registry is a member of the device, so the device must still be alive when a state is
// forgotten.
void GpuForgetState(GpuDevice* device, const GpuObject* state) { device->States().Forget(state); }

// The order matters: the immediate context keeps a reference to the backend, so it is released
// before the backend is drained and perhaps deleted. A backend the device doesn't own is drained
// but left alive for its owner.
GpuDevice::~GpuDevice() {
    if (m_immediate) m_immediate->Release();
    if (m_backend) m_backend->Drain();
    if (m_ownsBackend) delete m_backend;
}

GpuResult GpuDevice::Create(const GpuDeviceOptions* options, GpuDevice** device, GpuContext** immediate) {
    *device = nullptr;
    if (immediate) *immediate = nullptr;
    auto* made = new (std::nothrow) GpuDevice();
    if (!made) return kGpuOutOfMemory;
    if (options && options->backend) {
        made->m_backend = options->backend;
        made->m_ownsBackend = options->ownsBackend;
    } else {
        // A null backend made here is always owned by the device, whatever the options say about
        // ownership.
        made->m_nullBackend = new GpuNullBackend();
        made->m_backend = made->m_nullBackend;
        made->m_ownsBackend = true;
    }
    // The backend must be set before this line, because the context looks it up once and keeps a
    // reference to it.
    made->m_immediate = new GpuContext(made, false);
    *device = made;
    // The caller gets a reference of its own, besides the one the device keeps until its
    // destructor. With a null `immediate` only the device's reference exists.
    if (immediate) made->GetImmediateContext(immediate);
    return kGpuOk;
}

void GpuDevice::GetImmediateContext(GpuContext** out) {
    m_immediate->AddRef();
    *out = m_immediate;
}

// Only counts and prints; it doesn't hold back the second thread. The counter is atomic because
// reports can come from several threads at once.
void GpuDevice::ReportConcurrentUse() {
    m_concurrentUse.fetch_add(1);
    DebugOutput("graphics context entered by a second thread while in use\n");
}

// Asks the backend before an object is made. Callers turn any failure from it into
// kGpuOutOfMemory, so its own code doesn't reach the engine.
GpuResult GpuDevice::Admit() { return m_backend->BeforeCreate(); }

// Hands a new object to the caller with the reference it was created with. On failure that
// reference is released instead, the backend's result is returned as it is, and `*out` keeps the
// null the caller of this method stored earlier.
template <class T>
GpuResult GpuDevice::Finish(T* object, GpuResult made, T** out) {
    if (GpuFailed(made)) {
        object->Release();
        return made;
    }
    *out = object;
    return kGpuOk;
}

GpuResult GpuDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial, GpuBuffer** out) {
    *out = nullptr;
    const std::uint32_t bind = desc.bindFlags;
    if (desc.byteWidth == 0) return kGpuInvalidArg;
    // Unlike the texture calls, a buffer counts as having initial data only if the entry also
    // points to bytes, so an immutable buffer with a null `data` is refused.
    if (!DeviceUsageAllowed(desc.usage, bind, desc.cpuAccess, initial && initial->data)) return kGpuInvalidArg;
    if (bind & kBindDepthStencil) return kGpuInvalidArg;
    if (desc.miscFlags & (kMiscTextureCube | kMiscGenerateMips)) return kGpuInvalidArg;
    if (bind & kBindConstantBuffer) {
        // A constant buffer can have no other binding, and its size must be whole 16-byte rows:
        // 112 bytes pass, 100 are refused.
        if (bind != kBindConstantBuffer || desc.byteWidth % 16 != 0 || desc.byteWidth > kDeviceMaxConstantBytes)
            return kGpuInvalidArg;
    }
    const bool structured = desc.miscFlags & kMiscStructured;
    const bool raw = desc.miscFlags & kMiscAllowRawViews;
    if (structured) {
        // The zero test must stay ahead of the remainder by the stride, which would otherwise
        // divide by zero. With a stride of 12, 48 bytes make 4 elements and pass, while 52 are
        // refused.
        if (raw || desc.structureStride == 0 || desc.structureStride % 4 != 0 ||
            desc.byteWidth % desc.structureStride != 0 || (bind & (kBindVertexBuffer | kBindIndexBuffer)))
            return kGpuInvalidArg;
    }
    if (raw && !(bind & (kBindShaderResource | kBindUnorderedAccess))) return kGpuInvalidArg;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* buffer = new GpuBuffer(this, desc);
    return Finish(buffer, m_backend->CreateStorage(*buffer, initial && initial->data ? initial : nullptr), out);
}

GpuResult GpuDevice::CreateTexture2D(const GpuTexture2DDesc& given, const GpuSubresourceData* initial,
                                     GpuTexture2D** out) {
    *out = nullptr;
    // Works on a copy so that a mip count of 0 can be replaced by the full chain; the texture
    // object is built from the resolved count.
    GpuTexture2DDesc desc = given;
    const GpuFormatInfo* info = GetFormatInfo(desc.format);
    if (!info || desc.width == 0 || desc.height == 0 || desc.width > kDeviceMaxTexture2D ||
        desc.height > kDeviceMaxTexture2D || desc.arraySize == 0 || desc.arraySize > kDeviceMaxArray)
        return kGpuInvalidArg;
    const std::uint32_t fullMips = GpuFullMipCount(desc.width, desc.height, 1);
    if (desc.mipLevels == 0) desc.mipLevels = fullMips;
    if (desc.mipLevels > fullMips) return kGpuInvalidArg;
    if (!DeviceUsageAllowed(desc.usage, desc.bindFlags, desc.cpuAccess, initial != nullptr)) return kGpuInvalidArg;
    if (!DeviceTextureBindAllowed(desc.format, desc.bindFlags)) return kGpuInvalidArg;
    if (info->blockCompressed && (desc.width % 4 != 0 || desc.height % 4 != 0)) return kGpuInvalidArg;
    if (desc.miscFlags & kMiscTextureCube) {
        // A cube takes six square slices, so an array of 12 makes two cubes and one of 8 is
        // refused.
        if (desc.arraySize % 6 != 0 || desc.width != desc.height) return kGpuInvalidArg;
    }
    if ((desc.miscFlags & kMiscGenerateMips) &&
        (desc.bindFlags & (kBindRenderTarget | kBindShaderResource)) != (kBindRenderTarget | kBindShaderResource))
        return kGpuInvalidArg;
    if (desc.miscFlags & (kMiscStructured | kMiscAllowRawViews | kMiscDrawIndirectArgs)) return kGpuInvalidArg;
    if (desc.sample.count == 0) return kGpuInvalidArg;
    if (desc.sample.count > 1) {
        // Tests the resolved mip count: a 256 by 256 multisampled texture asked for with 0 mips
        // has become a full chain by now and is refused, so callers must ask for 1.
        if (desc.mipLevels != 1 || desc.usage != kUsageDefault || (desc.bindFlags & kBindUnorderedAccess) ||
            (desc.miscFlags & kMiscTextureCube) || initial)
            return kGpuInvalidArg;
    }
    // Valid qualities run from 0 to levels - 1. When the backend answers 0 levels, even quality 0
    // is refused, which is how an unsupported sample count is caught.
    if (desc.sample.quality >= m_backend->MultisampleQualityLevels(desc.format, desc.sample.count))
        return kGpuInvalidArg;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* texture = new GpuTexture2D(this, desc);
    return Finish(texture, m_backend->CreateStorage(*texture, initial), out);
}

GpuResult GpuDevice::CreateTexture3D(const GpuTexture3DDesc& given, const GpuSubresourceData* initial,
                                     GpuTexture3D** out) {
    *out = nullptr;
    GpuTexture3DDesc desc = given;
    const GpuFormatInfo* info = GetFormatInfo(desc.format);
    if (!info || desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.width > kDeviceMaxTexture3D ||
        desc.height > kDeviceMaxTexture3D || desc.depth > kDeviceMaxTexture3D)
        return kGpuInvalidArg;
    const std::uint32_t fullMips = GpuFullMipCount(desc.width, desc.height, desc.depth);
    if (desc.mipLevels == 0) desc.mipLevels = fullMips;
    if (desc.mipLevels > fullMips) return kGpuInvalidArg;
    if (!DeviceUsageAllowed(desc.usage, desc.bindFlags, desc.cpuAccess, initial != nullptr)) return kGpuInvalidArg;
    // The shared rules would let a depth-capable format bind as depth, so volumes exclude that
    // here.
    if (!DeviceTextureBindAllowed(desc.format, desc.bindFlags) || (desc.bindFlags & kBindDepthStencil))
        return kGpuInvalidArg;
    if (info->blockCompressed && (desc.width % 4 != 0 || desc.height % 4 != 0)) return kGpuInvalidArg;
    if (desc.miscFlags & ~kMiscGenerateMips) return kGpuInvalidArg;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* texture = new GpuTexture3D(this, desc);
    return Finish(texture, m_backend->CreateStorage(*texture, initial), out);
}

GpuResult GpuDevice::CreateShader(ShaderStage stage, const void* bytes, std::size_t size, GpuShader** out) {
    *out = nullptr;
    if (!bytes || size == 0) return kGpuInvalidArg;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* shader = new GpuShader(this, stage, bytes, size);
    return Finish(shader, m_backend->CreateShaderBacking(*shader), out);
}

GpuResult GpuDevice::CreateGeometryShaderWithStreamOutput(const void* bytes, std::size_t size,
                                                          const GpuStreamOutEntry* entries, std::uint32_t entryCount,
                                                          const std::uint32_t* strides, std::uint32_t strideCount,
                                                          std::uint32_t rasterizedStream, GpuShader** out) {
    *out = nullptr;
    if (!bytes || size == 0 || entryCount == 0 || entryCount > 64 || strideCount > kMaxStreamOutTargets)
        return kGpuInvalidArg;
    if (rasterizedStream != kNoRasterizedStream && rasterizedStream > 3) return kGpuInvalidArg;
    GpuStreamOutDecl decl;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        const GpuStreamOutEntry& e = entries[i];
        // A named entry must fit in four components: start 2 with count 2 passes, start 3 with
        // count 2 doesn't. An entry without a name skips that sum but still needs a count of 1 to
        // 4.
        if (e.stream > 3 || e.outputSlot >= kMaxStreamOutTargets || e.componentCount == 0 ||
            e.componentCount > 4 || (e.semanticName && e.startComponent + e.componentCount > 4))
            return kGpuInvalidArg;
        decl.entries.push_back(e);
        decl.names.emplace_back(e.semanticName ? e.semanticName : "");
    }
    decl.strides.assign(strides, strides + strideCount);
    decl.rasterizedStream = rasterizedStream;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* shader = new GpuShader(this, ShaderStage::kGeometry, bytes, size);
    // The declaration must be attached before the backend call below, which is given the shader
    // with its stream output already set.
    shader->SetStreamOut(std::move(decl));
    return Finish(shader, m_backend->CreateShaderBacking(*shader), out);
}

GpuResult GpuDevice::CreateInputLayout(const GpuInputElement* elements, std::uint32_t count, const void* shaderBytes,
                                       std::size_t shaderSize, GpuInputLayout** out) {
    *out = nullptr;
    // An empty layout is allowed, and `elements` may then be null, but shader bytes are required
    // even so.
    if (count > 32 || (count && !elements) || !shaderBytes || shaderSize == 0) return kGpuInvalidArg;
    for (std::uint32_t i = 0; i < count; ++i) {
        const GpuInputElement& e = elements[i];
        const GpuFormatInfo* info = GetFormatInfo(e.format);
        if (!e.semanticName || !e.semanticName[0] || !info || info->typeless || info->blockCompressed || info->depth ||
            e.inputSlot >= kMaxVertexBuffers || e.perInstance > 1 || (e.perInstance == 0 && e.instanceStepRate != 0))
            return kGpuInvalidArg;
        // Only elements of 32 bits or more need an offset divisible by 4: a 16-bit one may sit at
        // offset 2, a 32-bit one may not. The append marker is exempt, as it isn't a real offset.
        if (e.alignedByteOffset != kAppendAlignedElement && e.alignedByteOffset % 4 != 0 && info->bitsPerElement >= 32)
            return kGpuInvalidArg;
    }
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* layout = new GpuInputLayout(this, elements, count);
    return Finish(layout, m_backend->CreateLayoutBacking(*layout), out);
}

GpuResult GpuDevice::CreateQuery(GpuQueryType type, GpuQuery** out) {
    *out = nullptr;
    // TimestampDisjoint serves as the upper bound, so a query type added after it is refused until
    // this test changes.
    if (static_cast<std::uint32_t>(type) > static_cast<std::uint32_t>(GpuQueryType::TimestampDisjoint))
        return kGpuInvalidArg;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    auto* query = new GpuQuery(this, type);
    return Finish(query, m_backend->CreateQueryBacking(*query), out);
}

// Needs no backing from the backend, so once admitted it can't fail through a backend result and
// skips the shared last step.
GpuResult GpuDevice::CreateDeferredContext(GpuContext** out) {
    *out = nullptr;
    if (GpuFailed(Admit())) return kGpuOutOfMemory;
    *out = new GpuContext(this, true);
    return kGpuOk;
}

GpuResult GpuDevice::CheckFormatSupport(GpuFormat format, std::uint32_t* support) {
    *support = m_backend->FormatSupport(format);
    // No support bits at all counts as an invalid format, not as success with an empty answer.
    return *support ? kGpuOk : kGpuInvalidArg;
}

GpuResult GpuDevice::CheckMultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount,
                                                   std::uint32_t* levels) {
    *levels = 0;
    // A known format that can't be multisampled at this count is no error: the call succeeds and
    // `*levels` is whatever the backend answers, 0 included.
    if (!IsKnownFormat(format) || sampleCount == 0 || sampleCount > 32) return kGpuInvalidArg;
    *levels = m_backend->MultisampleQualityLevels(format, sampleCount);
    return kGpuOk;
}

} // namespace plat
