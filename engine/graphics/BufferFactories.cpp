// The device's factories of buffers, streams and state objects.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/BufferLock.h"
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/StateWords.h"
#include "engine/graphics/StreamSet2D.h"
#include "engine/graphics/TextureFormats.h"
#include "engine/graphics/VertexStream.h"
#include "platform/gpu/GpuDevice.h"

#include <cstring>
#include <new>
#include <vector>

namespace fzgl {

namespace {

// One row of the table below, which is indexed by the engine's own usage number. An index must be
// known to be below 4 before it is used: FactoryGeneralBuffer tests for that, and the stream
// factories pick row 2 or row 0 themselves from their dynamic flag.
struct FactoryUsage {
    std::uint32_t usage;
    std::uint32_t cpuAccess;
};
constexpr FactoryUsage kFactoryBufferUsage[4] = {{plat::kUsageDefault, 0},
                                                 {plat::kUsageImmutable, 0},
                                                 {plat::kUsageDynamic, plat::kCpuWrite},
                                                 {plat::kUsageStaging, plat::kCpuRead | plat::kCpuWrite}};

// A block of the device allocator holding a T with `extra` bytes behind it, built with
// the creator's reference.
template <class T>
T* FactoryNewObject(IMemoryAllocator* allocator, std::uint64_t extra = 0) {
    // The `extra` bytes start right after the object and are requested zeroed with it, in one
    // block. CreateConstantBuffer relies on this to place its CPU copy there, so the object and
    // its copy share one lifetime.
    void* block = allocator->AllocAlignedZeroed(sizeof(T) + extra, 16, {kGraphicsObjectTag, 0, 0});
    if (!block) return nullptr;
    T* object = new (block) T;
    // The creator holds this one reference. Whoever receives the object must release it, and a
    // factory that fails later has to release it too.
    object->m_refCount = 1;
    return object;
}

// Releases a reference if there is one and clears the caller's pointer. Because null is accepted,
// a function can drop all its locals on the way out and mark the ones it has handed over by
// setting them to null.
template <class T>
void FactoryDrop(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Returns a buffer whose single reference belongs to the caller, or null for a refused size or a
// failed creation. Every buffer made by these factories passes through here, so the size limits
// hold for all of them.
plat::GpuBuffer* FactoryMakeBuffer(plat::GpuDevice* gpu, const void* initial, std::uint64_t size,
                                   std::uint32_t usage, std::uint32_t cpuAccess, std::uint32_t bind,
                                   std::uint32_t misc, std::uint32_t stride) {
    // The description holds a 32-bit size. Without the upper limit a request for 0x100000010 bytes
    // would be cut to 16 and succeed with a far too small buffer.
    if (size == 0 || size > 0xFFFFFFFFu) return nullptr;
    const plat::GpuBufferDesc desc{static_cast<std::uint32_t>(size), usage, bind, cpuAccess, misc, stride};
    const plat::GpuSubresourceData data{initial, 0, 0};
    plat::GpuBuffer* buffer = nullptr;
    // Without initial contents the data record itself is left out, rather than passed with a null
    // pointer inside it.
    if (plat::GpuFailed(gpu->CreateBuffer(desc, initial ? &data : nullptr, &buffer))) return nullptr;
    return buffer;
}

// How a general buffer's views read it.
struct FactoryViewShape {
    plat::GpuFormat format;
    std::uint32_t elementBytes;
    bool raw;
};

// Builds a vertex stream that shares `buffer` and takes a reference of its own. The caller's
// reference stays with the caller on success and on failure alike, so FactoryVertexStream has to
// release its own afterwards while FactoryWrapBuffer leaves it with the engine buffer.
CDX11VertexStream* FactoryWrapStream(IMemoryAllocator* allocator, plat::GpuBuffer* buffer, std::uint64_t size,
                                     bool dynamic) {
    CDX11VertexStream* stream = FactoryNewObject<CDX11VertexStream>(allocator);
    if (!stream) return nullptr;
    // The reference is added only after the allocation has succeeded, so the early return above
    // has nothing to undo.
    buffer->AddRef();
    stream->m_buffer = buffer;
    stream->m_size = size;
    stream->m_dynamic = dynamic ? 1 : 0;
    return stream;
}

// The engine buffer with the views `bind` asks for around `buffer`, whose local
// reference it takes over (dropped on failure).
CDX11Buffer* FactoryWrapBuffer(CDX11GraphicsDevice& device, plat::GpuBuffer* buffer, std::uint64_t size,
                               std::uint32_t usage, std::uint32_t bind, const FactoryViewShape& shape) {
    const bool wantsShader = (bind & plat::kBindShaderResource) != 0;
    const bool wantsUnordered = (bind & plat::kBindUnorderedAccess) != 0;
    plat::GpuShaderView* shaderView = nullptr;
    plat::GpuUnorderedView* uav = nullptr;
    CDX11Buffer* object = nullptr;
    bool ok = true;
    plat::GpuViewDesc view{};
    view.format = shape.format;
    // Whole elements only: 100 bytes viewed as 16-byte elements give 6, and the last 4 bytes lie
    // outside the view. The fallback to 1 avoids a division by zero for a buffer that has no
    // element format and asks for no views.
    view.elementCount = static_cast<std::uint32_t>(size / (shape.elementBytes ? shape.elementBytes : 1));
    if (wantsShader) {
        view.dimension = static_cast<std::uint32_t>(shape.raw ? plat::GpuShaderViewDim::BufferEx
                                                              : plat::GpuShaderViewDim::Buffer);
        view.flags = shape.raw ? plat::kBufferExRaw : 0;
        ok = !plat::GpuFailed(device.m_gpu->CreateShaderView(buffer, &view, &shaderView));
    }
    // The same description serves both views. Format and element count carry over, while dimension
    // and flags must be set again because the shader view may have written its own values there.
    if (ok && wantsUnordered) {
        view.dimension = static_cast<std::uint32_t>(plat::GpuUnorderedViewDim::Buffer);
        view.flags = shape.raw ? plat::kBufferUavRaw : 0;
        ok = !plat::GpuFailed(device.m_gpu->CreateUnorderedView(buffer, &view, &uav));
    }
    // A failed view leaves `object` null, and control falls through to the drops at the end, which
    // release the buffer and any view already made.
    if (ok) object = FactoryNewObject<CDX11Buffer>(device.m_allocator);
    if (object) {
        object->m_size = size;
        object->m_usage = usage;
        object->m_buffer = buffer;
        object->m_shaderView = shaderView;
        object->m_uavView = uav;
        // Ownership has moved into the object. Clearing the locals keeps the drops at the end from
        // releasing the same references a second time.
        buffer = nullptr;
        shaderView = nullptr;
        uav = nullptr;
        // The stream refers to the same GPU buffer as the object, not to a copy, so a
        // vertex-bindable buffer ends up with two references: one held by the object and one by
        // its stream.
        if (bind & plat::kBindVertexBuffer) {
            object->m_vertexStream = FactoryWrapStream(device.m_allocator, object->m_buffer, size, usage == 2);
            // The object already owns the buffer and the views here, so releasing it is enough.
            // The drops below then find only null pointers.
            if (!object->m_vertexStream) {
                ReleaseRefLocked(object);
                object = nullptr;
            }
        }
    }
    FactoryDrop(buffer);
    FactoryDrop(shaderView);
    FactoryDrop(uav);
    return object;
}

// The common path of the typed, raw and structured creators, which differ only in the misc flags,
// the stride and the view shape they pass.
CDX11Buffer* FactoryGeneralBuffer(CDX11GraphicsDevice& device, const void* initial, std::uint64_t size,
                                  std::uint32_t usage, std::uint32_t bind, std::uint32_t misc, std::uint32_t stride,
                                  const FactoryViewShape& shape) {
    if (usage >= 4) return nullptr;
    // A view needs an element size to count its elements. A buffer with neither view flag, such as
    // a pure vertex buffer, may pass a size of 0.
    if ((bind & (plat::kBindShaderResource | plat::kBindUnorderedAccess)) && shape.elementBytes == 0) return nullptr;
    plat::GpuBuffer* buffer = FactoryMakeBuffer(device.m_gpu, initial, size, kFactoryBufferUsage[usage].usage,
                                                kFactoryBufferUsage[usage].cpuAccess, bind, misc, stride);
    if (!buffer) return nullptr;
    return FactoryWrapBuffer(device, buffer, size, usage, bind, shape);
}

// Accepts only 0 or 1 for `dynamic`. This flag is not the usage number of general buffers: 1 here
// selects row 2 of the usage table.
CDX11VertexStream* FactoryVertexStream(CDX11GraphicsDevice& device, const void* initial, std::uint64_t size,
                                       std::uint32_t dynamic, std::uint32_t extraBind) {
    if (dynamic > 1) return nullptr;
    const FactoryUsage usage = kFactoryBufferUsage[dynamic ? 2 : 0];
    plat::GpuBuffer* buffer = FactoryMakeBuffer(device.m_gpu, initial, size, usage.usage, usage.cpuAccess,
                                                plat::kBindVertexBuffer | extraBind, 0, 0);
    if (!buffer) return nullptr;
    CDX11VertexStream* stream = FactoryWrapStream(device.m_allocator, buffer, size, dynamic != 0);
    // The stream holds its own reference by now. If wrapping failed, this was the last one and the
    // GPU buffer goes with it, so null is returned without a leak.
    buffer->Release();
    return stream;
}

// Calls whichever create method of the device is passed in. State and description types are
// deduced from that member pointer, so a description that does not fit the method fails to
// compile. The caller owns the returned state; a failed creation gives null.
template <class State, class Desc>
State* FactoryState(plat::GpuResult (plat::GpuDevice::*make)(const Desc&, State**), plat::GpuDevice* gpu,
                    const Desc& desc) {
    State* state = nullptr;
    if (plat::GpuFailed((gpu->*make)(desc, &state))) return nullptr;
    return state;
}

} // namespace

// Makes a buffer whose views read typed elements. The stride is 0 because the element layout comes
// from the view format, not from the buffer.
CDX11Buffer* CDX11GraphicsDevice::CreateBuffer(const void* initial, std::uint64_t size, std::uint32_t elementFormat,
                                               std::uint32_t usage, std::uint32_t bindFlags, bool drawIndirect) {
    return FactoryGeneralBuffer(*this, initial, size, usage, bindFlags, drawIndirect ? std::uint32_t{plat::kMiscDrawIndirectArgs} : 0u,
                                0, {BufferElementFormat(elementFormat), BufferElementBytes(elementFormat), false});
}

// Makes a second engine object over the GPU buffer of `source`, with views in another element
// format. No contents are copied, so writes through either object reach the same memory.
CDX11Buffer* CDX11GraphicsDevice::CreateBufferViews(const CDX11Buffer& source, std::uint32_t elementFormat,
                                                    std::uint32_t viewFlags) {
    const std::uint32_t bytes = BufferElementBytes(elementFormat);
    if (!source.m_buffer || bytes == 0 || source.m_usage >= 4) return nullptr;
    // FactoryWrapBuffer takes over one reference and drops it on failure. This one is added for
    // it, so the reference held by `source` is untouched either way.
    source.m_buffer->AddRef();
    // The mask lets only the two view flags through. Even if `viewFlags` has the vertex bit set,
    // the new object gets no vertex stream.
    return FactoryWrapBuffer(*this, source.m_buffer, source.m_size, source.m_usage,
                             viewFlags & (plat::kBindShaderResource | plat::kBindUnorderedAccess),
                             {BufferElementFormat(elementFormat), bytes, false});
}

// Raw views address the buffer in 4-byte units, so a 64-byte buffer gets views of 16 elements.
CDX11Buffer* CDX11GraphicsDevice::CreateRawBuffer(const void* initial, std::uint64_t size, std::uint32_t usage,
                                                  std::uint32_t bindFlags, bool drawIndirect) {
    const std::uint32_t misc = plat::kMiscAllowRawViews | (drawIndirect ? std::uint32_t{plat::kMiscDrawIndirectArgs} : 0u);
    return FactoryGeneralBuffer(*this, initial, size, usage, bindFlags, misc, 0,
                                {plat::GpuFormat::R32Typeless, 4, true});
}

// The stride doubles as the element size of the views: 256 bytes with a stride of 32 give 8
// elements. A stride of 0 is refused even when no view is asked for.
CDX11Buffer* CDX11GraphicsDevice::CreateStructuredBuffer(const void* initial, std::uint64_t size, std::uint32_t stride,
                                                         std::uint32_t usage, std::uint32_t bindFlags) {
    if (stride == 0) return nullptr;
    return FactoryGeneralBuffer(*this, initial, size, usage, bindFlags, plat::kMiscStructured, stride,
                                {plat::GpuFormat::Unknown, stride, false});
}

CDX11ConstantBuffer* CDX11GraphicsDevice::CreateConstantBuffer(std::uint64_t size) {
    plat::GpuBuffer* buffer =
        FactoryMakeBuffer(m_gpu, nullptr, size, plat::kUsageDynamic, plat::kCpuWrite, plat::kBindConstantBuffer, 0, 0);
    if (!buffer) return nullptr;
    // The CPU copy lies behind the object, 16-byte aligned.
    constexpr std::uint64_t head = (sizeof(CDX11ConstantBuffer) + 15) & ~std::uint64_t{15};
    // The extra size is the padding up to `head` plus the copy itself, which makes the block `head
    // + size` bytes long. Were the object 72 bytes, `head` would be 80, the padding 8, and the
    // copy would start at byte 80.
    CDX11ConstantBuffer* object = FactoryNewObject<CDX11ConstantBuffer>(m_allocator, head - sizeof(CDX11ConstantBuffer) + size);
    if (!object) {
        buffer->Release();
        return nullptr;
    }
    // The object takes over the local reference to the buffer, so there is no release on this
    // path.
    object->m_size = size;
    object->m_buffer = buffer;
    object->m_shadow = reinterpret_cast<std::uint8_t*>(object) + head;
    return object;
}

CDX11VertexStream* CDX11GraphicsDevice::CreateVertexStream(const void* initial, std::uint64_t size,
                                                           std::uint32_t dynamic) {
    return FactoryVertexStream(*this, initial, size, dynamic, 0);
}

CDX11VertexStream* CDX11GraphicsDevice::CreateStreamOutVertexStream(const void* initial, std::uint64_t size,
                                                                    std::uint32_t dynamic) {
    return FactoryVertexStream(*this, initial, size, dynamic, plat::kBindStreamOutput);
}

// Makes an index stream that holds one copy of the indices. Unlike a vertex stream it takes over
// the factory's reference, so only the failure path releases the buffer.
CDX11IndexStream* CDX11GraphicsDevice::CreateIndexStream(const void* initial, std::uint64_t size,
                                                         std::uint32_t indexKind, std::uint32_t dynamic) {
    const std::uint32_t bytes = IndexKindBytes(indexKind);
    // Below one index the stream would count none, and its repeat limit divide by zero.
    if (dynamic > 1 || bytes == 0 || size < bytes) return nullptr;
    const FactoryUsage usage = kFactoryBufferUsage[dynamic ? 2 : 0];
    plat::GpuBuffer* buffer =
        FactoryMakeBuffer(m_gpu, initial, size, usage.usage, usage.cpuAccess, plat::kBindIndexBuffer, 0, 0);
    if (!buffer) return nullptr;
    CDX11IndexStream* stream = FactoryNewObject<CDX11IndexStream>(m_allocator);
    if (!stream) {
        buffer->Release();
        return nullptr;
    }
    stream->m_buffer = buffer;
    stream->m_format = IndexKindFormat(indexKind);
    // A trailing partial index is not counted: 7 bytes of 2-byte indices give 3.
    stream->m_indexCount = static_cast<std::uint32_t>(size / bytes);
    stream->m_dynamic = dynamic ? 1 : 0;
    return stream;
}

// Replaces the stream's buffer with one that holds `instances` copies of its indices back to back.
// The copies are identical, with no offset added to the index values. The old buffer stays in
// place until the new one exists, so a false return leaves the stream's buffer and counts as they
// were.
bool ReplicateIndexStream(CDX11IndexStream* stream, std::uint32_t instances, std::uint32_t usage) {
    if (!stream || !stream->m_buffer || instances == 0 || usage > 1 || stream->m_lock.size != 0) return false;
    // A stream replicated before is reduced to a single copy first, so calls do not multiply: 36
    // bytes in 3 copies give 12 bytes per copy, and asking for 5 instances makes 60 bytes, not
    // 180.
    const std::uint64_t copyBytes = stream->ByteSize() / (stream->m_copies ? stream->m_copies : 1u);
    const std::uint64_t total = copyBytes * instances;
    if (copyBytes == 0 || total > 0xFFFFFFFFu) return false;
    // The indices are read back through a staging copy: an index buffer the GPU alone
    // reads keeps no CPU copy.
    const void* data = BufferLockRange({stream->m_buffer, stream->ByteSize(), false, false}, stream->m_lock, 0, 0,
                                       stream->ByteSize());
    if (!data) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
    for (std::uint32_t i = 0; i < instances; ++i) std::memcpy(bytes.data() + copyBytes * i, data, copyBytes);
    // This must come before the buffer is exchanged, since the lock belongs to the old one. `data`
    // is no longer valid afterwards, which is why the copies were made first. The lock was a read,
    // so nothing is written back.
    BufferUnlockRange(stream->m_buffer, stream->m_lock);
    const FactoryUsage made = kFactoryBufferUsage[usage ? 2 : 0];
    plat::GpuBuffer* buffer = FactoryMakeBuffer(stream->m_buffer->Device(), bytes.data(), total, made.usage,
                                                made.cpuAccess, plat::kBindIndexBuffer, 0, 0);
    if (!buffer) return false;
    stream->m_buffer->Release();
    stream->m_buffer = buffer;
    // The new count covers all copies: 60 bytes of 2-byte indices are 30.
    stream->m_indexCount = static_cast<std::uint32_t>(total / (stream->m_format == plat::GpuFormat::R16Uint ? 2u : 4u));
    // The next call divides by this value to find the size of one copy, so it has to change
    // together with the buffer and the count.
    stream->m_copies = instances;
    stream->m_dynamic = usage ? 1 : 0;
    return true;
}

// A vertex count of 0 gives a size of 0, which the buffer factory refuses, so the result is null,
// as it is for a `dynamic` value above 1.
CDX112DStreamset* CDX11GraphicsDevice::Create2DStreamset(std::uint32_t kind, std::uint32_t vertexCount,
                                                         std::uint32_t dynamic) {
    CDX11VertexStream* stream = CreateVertexStream(nullptr, std::uint64_t{vertexCount} * k2DVertexBytes, dynamic);
    if (!stream) return nullptr;
    CDX112DStreamset* set = FactoryNewObject<CDX112DStreamset>(m_allocator);
    if (!set) {
        // The set would have taken over this reference. Without the set it has to be given back
        // here.
        ReleaseRefLocked(stream);
        return nullptr;
    }
    set->m_stream = stream;
    set->m_param0 = kind;
    set->m_param1 = vertexCount;
    set->m_mode = dynamic;
    return set;
}

// The four state creators convert the engine's packed words into a device description and pass it
// on. They keep no record of the result, so holding and releasing the state is up to the caller.
plat::GpuBlendState* CDX11GraphicsDevice::CreateBlendState(const S_BLEND_WORDS& words) {
    return FactoryState(&plat::GpuDevice::CreateBlendState, m_gpu, BlendDescFromWords(words));
}
plat::GpuRasterizerState* CDX11GraphicsDevice::CreateRasterizerState(const S_RASTERIZER_WORDS& words) {
    return FactoryState(&plat::GpuDevice::CreateRasterizerState, m_gpu, RasterizerDescFromWords(words));
}
plat::GpuDepthStencilState* CDX11GraphicsDevice::CreateDepthStencilState(const S_DEPTH_STENCIL_WORDS& words) {
    return FactoryState(&plat::GpuDevice::CreateDepthStencilState, m_gpu, DepthStencilDescFromWords(words));
}
plat::GpuSamplerState* CDX11GraphicsDevice::CreateSamplerState(const S_SAMPLER_WORDS& words) {
    return FactoryState(&plat::GpuDevice::CreateSamplerState, m_gpu, SamplerDescFromWords(words));
}

} // namespace fzgl
