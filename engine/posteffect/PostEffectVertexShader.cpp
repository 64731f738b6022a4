/*
 * Builds the vertex programs that draw a unit quad, records their binding and constants as
 * commands in a context, and keeps the sampling programs for reuse. The cache makes one quad
 * stream and declaration, which Get attaches to the programs it creates; a sampling program then
 * stays in its slot, while a user program belongs to the caller alone. When drawing, Bind sets
 * program and quad, and UploadConstants sends the values stored in the object, so new offsets or
 * parameters take effect at the next upload. A program holds its own references on the quad and
 * can outlive the cache.
 */
#include "engine/posteffect/PostEffectVertexShader.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/posteffect/PostEffectRef.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr S_ALLOC_INFO kVertexShaderAllocInfo{25, 0, 0};

// Position float4, then the texture coordinate as the first two of a float4.
constexpr S_VERTEX_ELEMENT kQuadElements[2] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}};
// Four vertices of eight floats. x and y run from 0 to 1 and are repeated as the texture
// coordinate; in this order vertices 0-1-2 and 1-2-3 are two triangles that together cover the
// square.
constexpr float kQuadVertices[32] = {
    0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f,
    1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
    1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f,
};
// Eight floats of 4 bytes; it must change together with the vertex layout above and the offsets in
// kQuadElements.
constexpr std::uint32_t kQuadStride = 32;

void VertexRecordPointer(CDX11SynergisticGraphicsContext* context, std::uint32_t op, const void* pointer) {
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = op;
    GfxPutPointer(p + 1, pointer);
    context->Commit(p + 3);
}

// Six words: command, handle and 16 bytes of floats. If the context cannot reserve them, nothing
// is recorded.
void VertexRecordVector(CDX11SynergisticGraphicsContext* context, std::uint32_t handle, const float value[4]) {
    std::uint32_t* p = context->Reserve(6);
    if (!p) return;
    p[0] = GfxWord(kGfxSetVsConstants, 4);
    p[1] = handle;
    std::memcpy(p + 2, value, 16);
    context->Commit(p + 6);
}

// The count and the allocator are set before Initialize because a failure drops that one
// reference, and Destroy needs the allocator to free the block. The return after a failure relies
// on PostEffectDrop clearing the pointer.
template <class T>
CPostEffectVertexShader* CreateVertexShaderOf(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                              const void* code, std::uint32_t size) {
    if (!allocator) return nullptr;
    void* block = allocator->AllocZeroed(sizeof(T), kVertexShaderAllocInfo);
    if (!block) return nullptr;
    CPostEffectVertexShader* shader = new (block) T();
    shader->m_refCount = 1;
    shader->m_allocator = allocator;
    if (!shader->Initialize(device, code, size)) PostEffectDrop(shader);
    return shader;
}

using VertexShaderCreator = CPostEffectVertexShader* (*)(IMemoryAllocator*, CDX11GraphicsDevice*, const void*,
                                                         std::uint32_t);
// Indexed by kind, so the order must agree with the kind each class passes to its constructor and
// with kTaps: entry 4 makes Sampling_5, whose kind is 4 and whose tap count is 5.
constexpr VertexShaderCreator kSamplingCreators[kPostEffectSamplingKinds] = {
    CreateVertexShaderOf<CPostEffectVertexShaderSampling_1>,  CreateVertexShaderOf<CPostEffectVertexShaderSampling_4>,
    CreateVertexShaderOf<CPostEffectVertexShaderSampling_8>,  CreateVertexShaderOf<CPostEffectVertexShaderSampling_16>,
    CreateVertexShaderOf<CPostEffectVertexShaderSampling_5>,  CreateVertexShaderOf<CPostEffectVertexShaderSampling_7>,
    CreateVertexShaderOf<CPostEffectVertexShaderSampling_9>,  CreateVertexShaderOf<CPostEffectVertexShaderSampling_11>,
    CreateVertexShaderOf<CPostEffectVertexShaderSampling_13>,
};

} // namespace

std::uint32_t PostEffectSamplingTaps(std::uint32_t kind) {
    constexpr std::uint32_t kTaps[kPostEffectSamplingKinds] = {0, 4, 8, 16, 5, 7, 9, 11, 13};
    return kind < kPostEffectSamplingKinds ? kTaps[kind] : 0u;
}

void CPostEffectVertexShader::Destroy() {
    PostEffectDropShared(m_program);
    PostEffectDropShared(m_quadStream);
    PostEffectDropShared(m_quadDeclaration);
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectVertexShader();
    if (allocator) allocator->Free(this);
}

// The program is stored before LookUpConstants runs, because the sampling override reads
// m_program. A constant the program lacks is not a failure: UploadConstants skips these two when
// their handle is 0.
bool CPostEffectVertexShader::Initialize(CDX11GraphicsDevice* device, const void* code, std::uint32_t size) {
    if (!device || !code) return false;
    m_program = device->CreateVertexShader(code, size);
    if (!m_program || !LookUpConstants()) return false;
    m_positionOffsetHandle = m_program->FindConstant("g_vPosOffset");
    m_texParamHandle = m_program->FindConstant("g_vTexParam");
    return true;
}

void CPostEffectVertexShader::AttachQuad(CDX11VertexStream* stream, CDX11VertexDeclaration* declaration) {
    PostEffectHoldShared(m_quadStream, stream);
    PostEffectHoldShared(m_quadDeclaration, declaration);
}

void CPostEffectVertexShader::Bind(CDX11SynergisticGraphicsContext* context) {
    // The context remembers the last program, so binding the same one again records no program
    // command; the declaration and stream are passed on every time.
    if (context->m_vertexShader != m_program) {
        VertexRecordPointer(context, kGfxSetVertexShader, m_program);
        context->m_vertexShader = m_program;
    }
    context->SetVertexDeclaration(m_quadDeclaration);
    context->SetVertexStream(0, m_quadStream, kQuadStride, 0);
}

// Kinds 0 and 256 use this version, as they have no offset array to fill.
void CPostEffectVertexShader::SetSampleOffsets(const float*, std::uint32_t) {}

void CPostEffectVertexShader::UploadConstants(CDX11SynergisticGraphicsContext* context) {
    // The offset is in pixels of target 0: without a target there is nothing to divide by.
    const CDX11Surface* target = context->GetRenderTarget(0);
    // The quad is one unit wide and high, so a pixel is 1 / width by 1 / height: an offset of (4,
    // 2) on a 400 by 200 target is sent as (0.01, 0.01). Testing both sizes also keeps the
    // divisions from dividing by zero.
    if (m_positionOffsetHandle && target && target->m_width && target->m_height) {
        const float offset[4] = {m_positionOffset[0] / static_cast<float>(target->m_width),
                                 m_positionOffset[1] / static_cast<float>(target->m_height), 0.0f, 0.0f};
        VertexRecordVector(context, m_positionOffsetHandle, offset);
    }
    if (m_texParamHandle) VertexRecordVector(context, m_texParamHandle, m_texParam);
}

// Extra registers are cut off and missing ones keep their earlier values. With 5 taps M is 3: a
// count of 8 copies 3 registers, 48 bytes, and a count of 2 leaves the third as it was.
template <std::uint32_t N, std::uint32_t M>
void CPostEffectVertexShaderSampling<N, M>::SetSampleOffsets(const float* registers, std::uint32_t count) {
    if (!registers) return;
    if (count > M) count = M;
    std::memcpy(m_offsets, registers, count * 16u);
}

// The base constants go first, then the whole array, however few registers were set last. For M =
// 3 that is 15 words, 3 ahead of the data and 12 floats, with M in the upper half of the third
// word.
template <std::uint32_t N, std::uint32_t M>
void CPostEffectVertexShaderSampling<N, M>::UploadConstants(CDX11SynergisticGraphicsContext* context) {
    CPostEffectVertexShader::UploadConstants(context);
    std::uint32_t* p = context->Reserve(3 + 4 * M);
    if (!p) return;
    p[0] = GfxWord(kGfxSetVsConstantArray, 16);
    p[1] = m_offsetsHandle;
    p[2] = M << 16;
    std::memcpy(p + 3, m_offsets, sizeof m_offsets);
    context->Commit(p + 3 + 4 * M);
}

template <std::uint32_t N, std::uint32_t M>
bool CPostEffectVertexShaderSampling<N, M>::LookUpConstants() {
    m_offsetsHandle = m_program->FindConstant("g_vUVOffsetSampling");
    return true;
}

// The member templates are defined in this source file, so each tap count used elsewhere needs its
// instantiation here. A new count also needs a class, a creator entry and a tap entry.
template class CPostEffectVertexShaderSampling<4, 2>;
template class CPostEffectVertexShaderSampling<8, 4>;
template class CPostEffectVertexShaderSampling<16, 8>;
template class CPostEffectVertexShaderSampling<5, 3>;
template class CPostEffectVertexShaderSampling<7, 4>;
template class CPostEffectVertexShaderSampling<9, 5>;
template class CPostEffectVertexShaderSampling<11, 6>;
template class CPostEffectVertexShaderSampling<13, 7>;

// Must succeed before Get is used, since Get attaches this quad to what it creates. If only the
// stream fails, the declaration stays held until Destroy.
bool CPostEffectVertexShaderCache::Initialize(CDX11GraphicsDevice* device) {
    if (!device) return false;
    m_quadDeclaration = device->CreateVertexDeclaration(kQuadElements, 2);
    if (!m_quadDeclaration) return false;
    m_quadStream = device->CreateVertexStream(kQuadVertices, sizeof kQuadVertices, 0);
    return m_quadStream != nullptr;
}

// Kind 256 always gives false because user programs are not kept, so their code is needed for each
// Get.
bool CPostEffectVertexShaderCache::Holds(std::uint32_t variant, std::int32_t kind) const {
    if (kind < 0 || kind >= static_cast<std::int32_t>(kPostEffectSamplingKinds)) return false;
    return (variant < 4 ? m_shadersB : m_shadersA)[kind] != nullptr;
}

CPostEffectVertexShader* CPostEffectVertexShaderCache::Get(std::uint32_t variant, std::int32_t kind, const void* code,
                                                           std::uint32_t size, CDX11GraphicsDevice* device,
                                                           IMemoryAllocator* allocator) {
    if (kind < 0 || kind >= static_cast<std::int32_t>(kPostEffectSamplingKinds)) {
        if (kind != kPostEffectUserVertexKind) return nullptr;
        CPostEffectVertexShader* user =
            CreateVertexShaderOf<CPostEffectVertexShaderUser>(allocator, device, code, size);
        if (user) user->AttachQuad(m_quadStream, m_quadDeclaration);
        return user;
    }
    // A reference into the array, so the assignment below fills the cache. Once the slot is
    // filled, the code, size, device and allocator of later calls are ignored; the first caller's
    // program serves them all.
    CPostEffectVertexShader*& slot = (variant < 4 ? m_shadersB : m_shadersA)[kind];
    if (!slot) {
        slot = kSamplingCreators[kind](allocator, device, code, size);
        if (!slot) return nullptr;
        slot->AttachQuad(m_quadStream, m_quadDeclaration);
    }
    // The creation's reference stays with the cache and this one is the caller's: after the first
    // Get the count is 2.
    ++slot->m_refCount;
    return slot;
}

// Drops only the cache's own references; programs still held by callers live on until those are
// released.
void CPostEffectVertexShaderCache::Destroy() {
    for (CPostEffectVertexShader*& s : m_shadersA) PostEffectDrop(s);
    for (CPostEffectVertexShader*& s : m_shadersB) PostEffectDrop(s);
    PostEffectDropShared(m_quadStream);
    PostEffectDropShared(m_quadDeclaration);
}

} // namespace fzgl
