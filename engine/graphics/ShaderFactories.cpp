// The device's shader factories and the per-stage constant-buffer size table.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderReflection.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Must be a power of two, as the rounding below masks with this value minus one.
constexpr std::uint32_t kShaderSizeStep = 1024;
// The most stream-output elements a geometry program may declare.
constexpr std::uint32_t kShaderMaxStreamOut = 64;

// Reads the container the platform shader was made from; null when it is not one of
// this stage.
plat::ShaderReflection* ShaderReflect(const void* bytes, std::size_t size, plat::ShaderStage stage) {
    // The caller owns the result and deletes it, or hands it to a shader object whose destructor
    // does.
    auto* reflection = new (std::nothrow) plat::ShaderReflection;
    if (!reflection) return nullptr;
    if (plat::ReadShaderContainer(static_cast<const std::uint8_t*>(bytes), size, *reflection) !=
            plat::ShaderContainerError::kOk ||
        reflection->stage != stage) {
        delete reflection;
        return nullptr;
    }
    return reflection;
}

// The common part of every stage: reflection, the object with its buffer entries and
// `extra` bytes behind it, one dynamic constant buffer per cbuffer, bind slots and the
// size table. Takes over `shader` (released on failure).
template <class T>
T* ShaderBuild(CDX11GraphicsDevice& device, plat::ShaderStage stage, plat::GpuShader* shader, const void* bytes,
               std::size_t size, std::uint64_t extra, std::uint8_t** extraOut) {
    if (!shader) return nullptr;
    plat::ShaderReflection* reflection = ShaderReflect(bytes, size, stage);
    if (!reflection) {
        shader->Release();
        return nullptr;
    }
    std::uint32_t count = 0;
    // Only cbuffers get an entry; other buffer kinds in the reflection are passed over here and in
    // the loop that makes the buffers.
    for (const plat::ShaderConstantBuffer& buffer : reflection->constantBuffers)
        count += buffer.kind == plat::kShaderBufferCBuffer ? 1u : 0u;
    // One block holds the object, padded to 16 bytes, then the entries, then the extra bytes. An
    // object of 100 bytes would put the entries at offset 112. The sums are 64-bit so that a large
    // shader cannot wrap them.
    const std::uint64_t head = (sizeof(T) + 15) & ~std::uint64_t{15};
    const std::uint64_t entries = std::uint64_t{count} * sizeof(S_SHADER_CONSTANT_BUFFER);
    auto* block = static_cast<std::uint8_t*>(
        device.m_allocator->AllocAlignedZeroed(head + entries + extra, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) {
        shader->Release();
        delete reflection;
        return nullptr;
    }
    T* object = new (block) T;
    object->m_refCount = 1;
    // From here the object owns the shader and the reflection, so later failures call Destroy
    // alone; releasing either by hand as well would free it twice.
    object->m_shader = shader;
    object->m_reflection = reflection;
    object->m_constantBuffers = reinterpret_cast<S_SHADER_CONSTANT_BUFFER*>(block + head);
    if (extraOut) *extraOut = block + head + entries;

    // Entries are counted in as their buffers are made, so the destructor releases
    // exactly those.
    for (std::uint32_t index = 0; index < reflection->constantBuffers.size(); ++index) {
        const plat::ShaderConstantBuffer& source = reflection->constantBuffers[index];
        if (source.kind != plat::kShaderBufferCBuffer) continue;
        // Constant buffer sizes must be multiples of 16: 20 bytes become 32. Near the 32-bit limit
        // the sum passes 0xFFFFFFFF, and the test below rejects it before the narrowed size in the
        // description is used. An empty cbuffer fails the build too.
        const std::uint64_t rounded = (std::uint64_t{source.size} + 15) & ~std::uint64_t{15};
        const plat::GpuBufferDesc desc{static_cast<std::uint32_t>(rounded), plat::kUsageDynamic,
                                       plat::kBindConstantBuffer, plat::kCpuWrite, 0, 0};
        plat::GpuBuffer* buffer = nullptr;
        if (rounded == 0 || rounded > 0xFFFFFFFFu || plat::GpuFailed(device.m_gpu->CreateBuffer(desc, nullptr, &buffer))) {
            object->Destroy();
            return nullptr;
        }
        // The slot is a placeholder until the bindings are read below; the index leads a name
        // lookup back to this buffer in the reflection.
        object->m_constantBuffers[object->m_constantBufferCount++] = {buffer, static_cast<std::uint32_t>(rounded), 0,
                                                                      index};
    }

    // Bindings and entries are paired by order: the n-th cbuffer binding fills the n-th entry.
    // Both reflection lists must therefore name the cbuffers in the same sequence.
    std::uint32_t seen = 0;
    const auto stageIndex = static_cast<std::uint32_t>(stage);
    for (const plat::ShaderResourceBinding& resource : reflection->resources) {
        if (seen >= count) break;
        if (resource.type != plat::kShaderInputCBuffer) continue;
        S_SHADER_CONSTANT_BUFFER& entry = object->m_constantBuffers[seen++];
        // A slot outside the table has no constant copy anywhere to write into.
        if (resource.bindPoint >= static_cast<std::uint32_t>(kGfxConstantSlots)) {
            object->Destroy();
            return nullptr;
        }
        entry.slot = resource.bindPoint;
        // The table keeps the largest size needed per stage and slot, in steps of 1024. A
        // 1040-byte buffer in a slot that has 1024 raises it to 2048. Another thread may grow the
        // slot between this test and the call, which is harmless because the setter compares again
        // under its lock.
        if (device.StageConstantBufferSize(stageIndex, entry.slot) < entry.size) {
            const std::uint64_t grown = (std::uint64_t{entry.size} + kShaderSizeStep - 1) & ~std::uint64_t{kShaderSizeStep - 1};
            if (grown > 0xFFFFFFFFu ||
                !device.SetStageConstantBufferSize(stageIndex, entry.slot, static_cast<std::uint32_t>(grown))) {
                object->Destroy();
                return nullptr;
            }
        }
    }
    return object;
}

} // namespace

// Sizes only grow: a request at or below the present size succeeds and changes nothing. The device
// is itself a context and heads the list, so the walk starts with it.
bool CDX11GraphicsDevice::SetStageConstantBufferSize(std::uint32_t stage, std::uint32_t slot, std::uint32_t bytes) {
    if (stage >= static_cast<std::uint32_t>(kGfxStageCount) || slot >= static_cast<std::uint32_t>(kGfxConstantSlots))
        return false;
    plat::Lock lock(m_contextLock);
    const std::uint32_t old = m_constantBufferSizes[stage][slot];
    if (bytes <= old) return true;
    for (CDX11GraphicsContext* context = this; context; context = context->m_nextContext) {
        if (!context->ReserveStageScratch(stage, slot, old, bytes)) return false;
    }
    // Written only once each context has reserved its scratch space. After a failure the table
    // still holds the old size, so a later attempt walks the whole list again from that size.
    m_constantBufferSizes[stage][slot] = bytes;
    return true;
}

std::uint32_t CDX11GraphicsDevice::StageConstantBufferSize(std::uint32_t stage, std::uint32_t slot) {
    if (stage >= static_cast<std::uint32_t>(kGfxStageCount) || slot >= static_cast<std::uint32_t>(kGfxConstantSlots))
        return 0;
    plat::Lock lock(m_contextLock);
    return m_constantBufferSizes[stage][slot];
}

// The context must be neither null nor the device, which is the list's head and has no predecessor
// to unlink it from. The lock keeps a size change from walking the list while it is being
// relinked.
void CDX11GraphicsDevice::UnregisterContext(CDX11GraphicsContext* context) {
    plat::Lock lock(m_contextLock);
    for (CDX11GraphicsContext* at = this; at; at = at->m_nextContext) {
        if (at->m_nextContext == context) {
            at->m_nextContext = context->m_nextContext;
            break;
        }
    }
    context->m_nextContext = nullptr;
    context->m_registered = 0;
}

CDX11HLVertexShader* CDX11GraphicsDevice::CreateVertexShader(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return nullptr;
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreateVertexShader(bytes, size, &shader))) return nullptr;
    std::uint8_t* copy = nullptr;
    // Passing the size as the extra bytes reserves room for the bytecode inside the object's own
    // block, so the copy needs no release of its own.
    auto* object = ShaderBuild<CDX11HLVertexShader>(*this, plat::ShaderStage::kVertex, shader, bytes, size, size, &copy);
    if (!object) return nullptr;
    std::memcpy(copy, bytes, size);
    object->m_bytecode = copy;
    object->m_bytecodeSize = size;
    // Needs the reflection that the build attached. On failure the pointer is null, and the
    // destructor then skips the layout set.
    object->m_layoutSet = AcquireInputLayoutSet(*object->m_reflection);
    if (!object->m_layoutSet) {
        object->Destroy();
        return nullptr;
    }
    // The class's own lookup would answer 0 for this name; an empty exception list gets past that.
    object->m_clipPlaneHandle = object->FindConstantExcept("fsgClipPlane", nullptr, 0);
    if (object->m_clipPlaneHandle) {
        // The handle's count is the array length: an array of 6 gives 6 planes, one of 10 is cut
        // to 8. Without the constant both fields stay 0.
        const std::uint32_t planes = ConstantHandleCount(object->m_clipPlaneHandle);
        object->m_clipPlaneCount = planes < 8 ? planes : 8;
    }
    return object;
}

CDX11HLHullShader* CDX11GraphicsDevice::CreateHullShader(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return nullptr;
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreateHullShader(bytes, size, &shader))) return nullptr;
    auto* object = ShaderBuild<CDX11HLHullShader>(*this, plat::ShaderStage::kHull, shader, bytes, size, 0, nullptr);
    // Read from the reflection's statistics, which live as long as the object; a failed build is
    // passed on as null.
    if (object) object->m_controlPoints = object->m_reflection->Statistic(plat::kShaderStatControlPoints);
    return object;
}

CDX11HLDomainShader* CDX11GraphicsDevice::CreateDomainShader(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return nullptr;
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreateDomainShader(bytes, size, &shader))) return nullptr;
    return ShaderBuild<CDX11HLDomainShader>(*this, plat::ShaderStage::kDomain, shader, bytes, size, 0, nullptr);
}

namespace {

// Shared by both geometry factories. A failed build passes through as null, and a constant the
// program does not declare leaves its handle at 0.
CDX11HLGeometryShader* ShaderFinishGeometry(CDX11HLGeometryShader* object) {
    if (!object) return nullptr;
    // The base lookup: the class's own lookup hides exactly these names.
    object->m_pointSizeHandle = object->FindConstantExcept("fzglPointSize", nullptr, 0);
    object->m_pointScaleHandle = object->FindConstantExcept("fzglPointScale", nullptr, 0);
    object->m_pointSpriteEnableHandle = object->FindConstantExcept("fzglPointSpriteEnable", nullptr, 0);
    return object;
}

} // namespace

CDX11HLGeometryShader* CDX11GraphicsDevice::CreateGeometryShader(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return nullptr;
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreateGeometryShader(bytes, size, &shader))) return nullptr;
    return ShaderFinishGeometry(
        ShaderBuild<CDX11HLGeometryShader>(*this, plat::ShaderStage::kGeometry, shader, bytes, size, 0, nullptr));
}

CDX11HLGeometryShader* CDX11GraphicsDevice::CreateGeometryShaderWithStreamOutput(
    const void* bytes, std::size_t size, const S_STREAM_OUT_ELEMENT* elements, std::uint32_t elementCount,
    const std::uint32_t* strides, std::uint32_t strideCount) {
    // The element limit guards the fixed array below. No elements at all is allowed, and the
    // pointer may then be null.
    if (!bytes || size == 0 || elementCount > kShaderMaxStreamOut || (elementCount && !elements)) return nullptr;
    plat::GpuStreamOutEntry entries[kShaderMaxStreamOut];
    // Stays at "no stream" unless an element has semantic 0, whose stream is then rasterized. If
    // several do, the last one decides: streams 0 and then 1 give 1.
    std::uint32_t rasterized = plat::kNoRasterizedStream;
    for (std::uint32_t i = 0; i < elementCount; ++i) {
        const S_STREAM_OUT_ELEMENT& e = elements[i];
        // Checked before the semantic is used to look up a name; one bad element rejects the whole
        // declaration before a platform shader exists.
        if (e.semantic >= kNoVertexUsage) return nullptr;
        entries[i] = {e.stream, VertexSemanticName(e.semantic, 1), e.semanticIndex, e.startComponent, e.componentCount,
                      e.outputSlot};
        if (e.semantic == 0) rasterized = e.stream;
    }
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreateGeometryShaderWithStreamOutput(bytes, size, entries, elementCount, strides,
                                                                    strideCount, rasterized, &shader)))
        return nullptr;
    // The build takes over the platform shader, so nothing is released here if it fails. The
    // reflection comes from the same bytes, without the stream-output elements.
    return ShaderFinishGeometry(
        ShaderBuild<CDX11HLGeometryShader>(*this, plat::ShaderStage::kGeometry, shader, bytes, size, 0, nullptr));
}

CDX11HLPixelShader* CDX11GraphicsDevice::CreatePixelShader(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return nullptr;
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreatePixelShader(bytes, size, &shader))) return nullptr;
    auto* object = ShaderBuild<CDX11HLPixelShader>(*this, plat::ShaderStage::kPixel, shader, bytes, size, 0, nullptr);
    // Looked up once at creation, past the pixel class's own filter, so that the object keeps the
    // place of a constant that ordinary lookups hide.
    if (object) object->m_alphaTestHandle = object->FindConstantExcept("vATest", nullptr, 0);
    return object;
}

CDX11HLComputeShader* CDX11GraphicsDevice::CreateComputeShader(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return nullptr;
    plat::GpuShader* shader = nullptr;
    if (plat::GpuFailed(m_gpu->CreateComputeShader(bytes, size, &shader))) return nullptr;
    // Nothing stage-specific to add: the object is returned as built, or null with the platform
    // shader already released.
    return ShaderBuild<CDX11HLComputeShader>(*this, plat::ShaderStage::kCompute, shader, bytes, size, 0, nullptr);
}

} // namespace fzgl
