/*
 * Expands simulated strands into smooth ones with two stream-output draws. The first pass turns
 * particle positions into tessellated positions and tangents, and the second reads those positions
 * with the simulated frames to write a frame per vertex. Tessellate therefore has to be recorded
 * after the hair's simulation, and its two passes in this order. Create also makes the count and
 * expand compute programs and resolves their constants, and fails as a whole if any program or
 * constant is missing.
 */
#include "engine/model/HairTessellator.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/model/HairCommands.h"
#include "engine/model/HairPrograms.h"
#include "engine/model/ModelData.h"

#include <new>

namespace fzgl {

namespace {

// Must stay in the order of the indices into m_expandConstants.
constexpr const char* kExpandConstantNames[CHairTessellator::kExpandConstants] = {
    "vHairParams", "fInvMaxHairLength", "nMaxHairVerts", "vWCenter", "vEye"};
// Point lists: one point a tessellated vertex.
constexpr std::uint32_t kHairPointKind = 0;
// The semantic table's TEXCOORD.
constexpr std::uint8_t kHairTexcoordSemantic = 5;

// Tessellate binds no vertex buffer for this draw: the geometry passes get their data from buffer
// views.
void PutHairDraw(CDX11SynergisticGraphicsContext* context, std::uint32_t vertices) {
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, kHairPointKind);
        p[1] = 0;
        p[2] = vertices;
        context->Commit(p + 3);
    }
    context->EndCommand();
}

} // namespace

CHairTessellator* CHairTessellator::Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    if (!device) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(sizeof(CHairTessellator), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CHairTessellator* t = new (block) CHairTessellator();
    t->m_refCount = 1;
    t->m_allocator = allocator;
    // Pass 1 writes a position to buffer 0 and a tangent to buffer 1, pass 2 a frame.
    const S_STREAM_OUT_ELEMENT split[2] = {{0, kHairTexcoordSemantic, 0, 0, 4, 0, {}},
                                           {0, kHairTexcoordSemantic, 1, 0, 4, 1, {}}};
    const S_STREAM_OUT_ELEMENT frame[1] = {{0, kHairTexcoordSemantic, 0, 0, 4, 0, {}}};
    // Each output vertex is four 4-byte components, hence 16 bytes in either buffer.
    const std::uint32_t strides[2] = {16, 16};
    t->m_passThrough = device->CreateVertexShader(kHairPassThroughProgram, kHairPassThroughProgramSize);
    t->m_positionPass = device->CreateGeometryShaderWithStreamOutput(
        kHairTessellatePositionsProgram, kHairTessellatePositionsProgramSize, split, 2, strides, 2);
    t->m_framePass = device->CreateGeometryShaderWithStreamOutput(kHairTessellateFramesProgram,
                                                                  kHairTessellateFramesProgramSize, frame, 1, strides, 1);
    t->m_count = device->CreateComputeShader(kHairCountProgram, kHairCountProgramSize);
    t->m_expand = device->CreateComputeShader(kHairExpandProgram, kHairExpandProgramSize);
    bool ok = t->m_passThrough && t->m_positionPass && t->m_framePass && t->m_count && t->m_expand;
    // Handles are looked up only once all five programs exist, since FindConstant is called
    // through their pointers.
    if (ok) {
        t->m_clumpRadius = t->m_positionPass->FindConstant("g_clumpRadius");
        t->m_instanceCount = t->m_count->FindConstant("nInstNum");
        ok = t->m_clumpRadius && t->m_instanceCount;
        for (std::uint32_t i = 0; ok && i < kExpandConstants; ++i) {
            t->m_expandConstants[i] = t->m_expand->FindConstant(kExpandConstantNames[i]);
            ok = t->m_expandConstants[i] != 0;
        }
    }
    if (!ok) {
        // Drops the only reference; the destructor skips the programs that were not made.
        t->Release();
        return nullptr;
    }
    return t;
}

CHairTessellator::~CHairTessellator() {
    // The casts give the list one element type, as the programs are of different classes.
    for (CResource* program : {static_cast<CResource*>(m_passThrough), static_cast<CResource*>(m_positionPass),
                               static_cast<CResource*>(m_framePass), static_cast<CResource*>(m_count),
                               static_cast<CResource*>(m_expand)}) {
        if (program) ReleaseRefLocked(program);
    }
}

void CHairTessellator::Destroy() {
    // Kept in a local because the object is gone by the time its block is freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHairTessellator();
    allocator->Free(this);
}

void CHairTessellator::Release() {
    if (m_refCount && --m_refCount == 0) Destroy();
}

void CHairTessellator::Tessellate(CDX11SynergisticGraphicsContext* context, CHairObject* hair) {
    if (!context || !hair) return;
    // The cache comparison saves a command when the previous hair left the same vertex shader
    // bound.
    if (context->m_vertexShader != m_passThrough) {
        hair::PutProgram(context, kGfxSetVertexShader, m_passThrough);
        context->m_vertexShader = m_passThrough;
    }
    // The draws are wanted for their streamed-out vertices, so no pixel shader is left to run.
    if (context->m_pixelShader) {
        hair::PutProgram(context, kGfxSetPixelShader, nullptr);
        context->m_pixelShader = nullptr;
    }
    if (context->m_geometryShader != m_positionPass) context->SetGeometryShader(m_positionPass);

    // Root radius first, tip second, sent as one two-float constant. A provider overrides the
    // parameter set; without one, a missing parameter falls back to 5 at the root and 0.01 at the
    // tip.
    float radius[2];
    if (hair->m_radiusProvider) {
        radius[0] = hair->m_radiusProvider->GetHairRadius(0);
        radius[1] = hair->m_radiusProvider->GetHairRadius(1);
    } else {
        radius[0] = hair->GetParameter(CHairObject::kRootRadius, 5.0f);
        radius[1] = hair->GetParameter(CHairObject::kTipRadius, 0.01f);
    }
    // The handle was found in the position pass, so the value is recorded while that program is
    // the geometry shader.
    hair::PutConstant(context, kGfxSetGsConstants, m_clumpRadius, radius, 2);

    // Slot order is fixed by the geometry program: vertex descriptions, simulated positions,
    // lengths to the root.
    CDX11Buffer* first[3] = {hair->m_tessellationVertices, hair->m_positions, hair->m_lengthToRoots};
    for (std::uint32_t slot = 0; slot < 3; ++slot) hair::PutBufferView(context, hair::kGeometryStage, slot, first[slot]);
    hair::PutStreamOutput(context, 0, hair->m_tessellatedPositions);
    hair::PutStreamOutput(context, 1, hair->m_tessellatedTangents);
    // One point for each tessellated vertex: a strand of 5 particles contributes (5 - 1) x 4 + 1 =
    // 17.
    PutHairDraw(context, hair->m_vertexCount);
    for (std::uint32_t slot = 0; slot < 3; ++slot) hair::PutBufferView(context, hair::kGeometryStage, slot, nullptr);
    // The positions are an output here and an input of the next pass; Direct3D 11 does not let a
    // buffer be both at once, so the target is cleared before it is bound as a view.
    hair::PutStreamOutput(context, 0, nullptr);
    hair::PutStreamOutput(context, 1, nullptr);

    if (context->m_geometryShader != m_framePass) context->SetGeometryShader(m_framePass);
    // Slot 1 now takes the positions just written, and slot 2 the frames from the simulation in
    // place of the lengths.
    CDX11Buffer* second[3] = {hair->m_tessellationVertices, hair->m_tessellatedPositions, hair->m_frames};
    for (std::uint32_t slot = 0; slot < 3; ++slot) hair::PutBufferView(context, hair::kGeometryStage, slot, second[slot]);
    hair::PutStreamOutput(context, 0, hair->m_tessellatedFrames);
    // The same vertex count as the first pass, so every tessellated position gets its frame.
    PutHairDraw(context, hair->m_vertexCount);
    for (std::uint32_t slot = 0; slot < 3; ++slot) hair::PutBufferView(context, hair::kGeometryStage, slot, nullptr);
    hair::PutStreamOutput(context, 0, nullptr);
    // Cleared so that later draws do not run through the frame pass. The pass-through vertex
    // shader stays bound and cached.
    context->SetGeometryShader(nullptr);
}

} // namespace fzgl
