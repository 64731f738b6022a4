// The tile's compute path: six programs over the same arrays as the workers, their
// buffers made from the CPU arrays, and the vertex records read back for the queries.
#include "engine/core/CriticalSection.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/WaterPrograms.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/HairCommands.h"
#include "platform/Sync.h"
#include "platform/gpu/GpuTypes.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// A name's position is its identity: bit k in kWaterProgramConstants, the second index of
// m_constantHandles and the entry in RecordSimulation's value table all follow this order. Entry
// 5, vWind, is sent with a count of 4 and the others with 1, so inserting a name means changing
// all those places together.
const char* const kWaterConstantNames[kWaterConstantCount] = {
    "nResolutionX", "nResolutionZ", "nXxZ", "fSizeX", "fSizeZ", "vWind", "fGravity", "fSmallWavesSupressLength",
    "fDirectionalDependence", "fPhillipsConst", "fCycleTime", "fTime", "fChoppyFactor", "nIsUpdateH0"};

// The constants each program reads (bit k for name k): the compiler drops the rest from
// a program's table, so only these must be found.
constexpr std::uint32_t kWaterProgramConstants[kWaterProgramCount] = {0x23FFu, 0x7u, 0xC5Fu, 0x7u, 0x7u, 0x101Fu};

// One compiled program. A size of 0 makes CreateGpuResources fail instead of handing an empty
// program to the device.
struct WaterProgramBytes {
    const std::uint8_t* bytes;
    std::size_t size;
};

// How far the GPU path widens its bounds beyond the patch in every direction: more
// than any wave the tile makes, since the GPU never reports its own box.
constexpr float kWaterGpuBoundsMargin = 1000.0f;

// The semantic table's TEXCOORD, which the stream-output record is written as.
constexpr std::uint8_t kWaterTexcoordSemantic = 5;
// Point lists: one point a record.
constexpr std::uint32_t kWaterPointKind = 0;

// The unordered views 0 .. 5, the resources at 32, 33, 18, 19.
constexpr std::uint32_t kWaterResourceSlots[4] = {32, 33, 18, 19};

} // namespace

// All or nothing: a failure past the device check releases what was made and returns false, so one
// non-null program later stands for the whole set. With m_gpuSimulation off it succeeds without
// making anything.
bool CDX11ChoppyWaterTile::CreateGpuResources(CDX11GraphicsDevice* device) {
    if (!m_gpuSimulation) return true;
    if (!device) return false;
    const WaterProgramBytes programs[kWaterProgramCount] = {
        {kWaterInitialWaveFieldProgram, kWaterInitialWaveFieldProgramSize},
        {kWaterMirrorWaveFieldProgram, kWaterMirrorWaveFieldProgramSize},
        {kWaterEvolveProgram, kWaterEvolveProgramSize},
        {kWaterTransformRowsProgram, kWaterTransformRowsProgramSize},
        {kWaterTransformColumnsProgram, kWaterTransformColumnsProgramSize},
        {kWaterVertexOutputProgram, kWaterVertexOutputProgramSize}};
    for (std::uint32_t p = 0; p < kWaterProgramCount; ++p) {
        m_computePrograms[p] = programs[p].size ? device->CreateComputeShader(programs[p].bytes, programs[p].size) : nullptr;
        if (!m_computePrograms[p]) {
            ReleaseGpuResources();
            return false;
        }
        for (std::uint32_t c = 0; c < kWaterConstantCount; ++c) {
            m_constantHandles[p][c] = m_computePrograms[p]->FindConstant(kWaterConstantNames[c]);
            // A handle of 0 means the name was not found, which is an error just when the
            // program's mask asks for it. Mask 0xC5F of program 2 has bits 0 to 4, 6, 10 and 11
            // set: fGravity (6), fCycleTime (10) and fTime (11) must be found, while a missing
            // vWind (5) passes.
            if (m_constantHandles[p][c] == 0 && (kWaterProgramConstants[p] >> c & 1u) != 0) {
                ReleaseGpuResources();
                return false;
            }
        }
    }
    const std::uint32_t n = m_nResolutionX, m = m_nResolutionZ;
    // A size in bytes, four for each cell, not a number of cells. Widening n first keeps the
    // product in 64 bits.
    const std::uint64_t cells = std::uint64_t{n} * m * 4;
    // The vertex output starts as the flat rest grid, written into image 0 first.
    S_WATER_VERTEX* flat = m_vertices[0];
    // The grid has one extra ring outside the patch, n + 3 by m + 3 vertices, and the + 1 in the
    // index moves row or column -1 to 0. With n = 4 and m_fSizeX = 8, i = -1 gives x = -6, i = 2
    // gives 0 and i = 5 gives 6, around a patch from -4 to 4.
    for (std::int32_t j = -1; j <= static_cast<std::int32_t>(m) + 1; ++j)
        for (std::int32_t i = -1; i <= static_cast<std::int32_t>(n) + 1; ++i)
            flat[(i + 1) + (j + 1) * static_cast<std::int32_t>(n + 3)] = S_WATER_VERTEX{
                (static_cast<float>(i) - static_cast<float>(n) / 2) * m_fSizeX / static_cast<float>(n), 0.0f,
                (static_cast<float>(j) - static_cast<float>(m) / 2) * m_fSizeZ / static_cast<float>(m), 0, 0};
    const std::uint32_t uav = plat::kBindUnorderedAccess, srv = plat::kBindShaderResource;
    // The rows are in buffer index order. The first six get unordered views because
    // RecordSimulation binds buffers 0 to 5 that way; the vertex output also gets a resource view,
    // through which the geometry stage reads it. The m_fieldReal[0] row copies ten cell arrays at
    // once, so they must lie one after another in memory.
    struct {
        const void* initial;
        std::uint64_t size;
        std::uint32_t stride;
        std::uint32_t bind;
    } const made[kWaterGpuBufferCount] = {
        {m_height0Real, cells, 4, uav},
        {m_height0Imag, cells, 4, uav},
        {m_heightNegReal, cells, 4, uav},
        {m_heightNegImag, cells, 4, uav},
        {m_fieldReal[0], 10 * cells, 4, uav},
        {flat, std::uint64_t{GetVertexCount()} * sizeof(S_WATER_VERTEX), sizeof(S_WATER_VERTEX), uav | srv},
        {m_gaussianReal, cells, 4, srv},
        {m_gaussianImag, cells, 4, srv},
        {m_twiddleCosZ, std::uint64_t{m / 2} * 4, 4, srv},
        {m_twiddleSinZ, std::uint64_t{m / 2} * 4, 4, srv},
    };
    // An empty buffer is a failure too: a Z resolution of 1 has m / 2 = 0 twiddles and ends here.
    for (std::uint32_t b = 0; b < kWaterGpuBufferCount; ++b) {
        m_gpuBuffers[b] = made[b].size ? device->CreateStructuredBuffer(made[b].initial, made[b].size, made[b].stride, 0, made[b].bind)
                                       : nullptr;
        if (!m_gpuBuffers[b]) {
            ReleaseGpuResources();
            return false;
        }
    }
    const S_STREAM_OUT_ELEMENT record[1] = {{0, kWaterTexcoordSemantic, 0, 0, 4, 0, {}}};
    const std::uint32_t strides[1] = {sizeof(S_WATER_VERTEX)};
    m_passThroughProgram = kWaterPassThroughProgramSize ? device->CreateVertexShader(kWaterPassThroughProgram, kWaterPassThroughProgramSize) : nullptr;
    m_streamOutProgram = kWaterStreamOutProgramSize ? device->CreateGeometryShaderWithStreamOutput(
                                                         kWaterStreamOutProgram, kWaterStreamOutProgramSize, record, 1, strides, 1)
                                                   : nullptr;
    if (!m_passThroughProgram || !m_streamOutProgram) {
        ReleaseGpuResources();
        return false;
    }
    // The boxes are written under the tile's lock and after everything else has succeeded, so a
    // failed create leaves them as they were. Each entry gets the same box: m_fSizeX = 200 gives x
    // from -1100 to 1100.
    plat::Lock lock(m_lock->m_section);
    for (S_WATER_BOUNDS& bounds : m_bounds) {
        bounds.maximum = Vector4{m_fSizeX / 2 + kWaterGpuBoundsMargin, kWaterGpuBoundsMargin,
                                 m_fSizeZ / 2 + kWaterGpuBoundsMargin, 0.0f};
        bounds.minimum = Vector4{-m_fSizeX / 2 - kWaterGpuBoundsMargin, -kWaterGpuBoundsMargin,
                                 -m_fSizeZ / 2 - kWaterGpuBoundsMargin, 0.0f};
    }
    return true;
}

// Copes with a half-made set, as the failure paths of CreateGpuResources need. Nulling each
// pointer makes a second call harmless and lets the record and read-back methods see that there is
// nothing to use.
void CDX11ChoppyWaterTile::ReleaseGpuResources() {
    if (m_passThroughProgram) ReleaseRefLocked(m_passThroughProgram);
    if (m_streamOutProgram) ReleaseRefLocked(m_streamOutProgram);
    m_passThroughProgram = nullptr;
    m_streamOutProgram = nullptr;
    for (CDX11HLComputeShader*& program : m_computePrograms)
        if (program) {
            ReleaseRefLocked(program);
            program = nullptr;
        }
    for (CDX11Buffer*& buffer : m_gpuBuffers)
        if (buffer) {
            ReleaseRefLocked(buffer);
            buffer = nullptr;
        }
}

// Testing program 0 is enough because the set is made whole or not at all. The views are bound
// once, the six programs then run in table order over the same buffers, and the unbinding at the
// end frees the vertex output for reading by the geometry stage.
void CDX11ChoppyWaterTile::RecordSimulation(CDX11SynergisticGraphicsContext* context) {
    if (!context || !m_computePrograms[0]) return;
    for (std::uint32_t slot = 0; slot < 6; ++slot) hair::PutComputeUav(context, slot, m_gpuBuffers[slot]);
    for (std::uint32_t k = 0; k < 4; ++k)
        hair::PutBufferView(context, hair::kComputeStage, kWaterResourceSlots[k], m_gpuBuffers[kWaterGaussianReal + k]);
    const std::uint32_t xz = m_nResolutionX * m_nResolutionZ;
    // The GPU recomputes the initial spectrum every frame: the flags are the workers'.
    const std::uint32_t updateH0 = 1;
    const void* values[kWaterConstantCount] = {&m_nResolutionX, &m_nResolutionZ, &xz, &m_fSizeX, &m_fSizeZ, &m_vWind,
                                               &m_fGravity, &m_fSmallWavesSupressLength, &m_fDirectionalDependence,
                                               &m_fPhillipsConst, &m_fCycleTime, &m_fTime, &m_fChoppyFactor, &updateH0};
    hair::PutWord(context, kGfxSetPassFlag);
    context->m_passFlag = 1;
    for (std::uint32_t p = 0; p < kWaterProgramCount; ++p) {
        // The context remembers the bound program so that an unchanged one is not sent again.
        // Command and cache must change together, or later comparisons would skip a bind that is
        // needed.
        if (context->m_computeShader != m_computePrograms[p]) {
            hair::PutProgram(context, kGfxSetComputeShader, m_computePrograms[p]);
            context->m_computeShader = m_computePrograms[p];
        }
        for (std::uint32_t c = 0; c < kWaterConstantCount; ++c)
            hair::PutConstant(context, kGfxSetCsConstants, m_constantHandles[p][c], values[c], c == 5 ? 4u : 1u);
        // Without room in the command stream the dispatch is left out, but EndCommand still runs.
        if (std::uint32_t* w = context->Reserve(4)) {
            w[0] = kGfxDispatch;
            // The group count is the same for each program and does not follow the tile's
            // resolution.
            w[1] = 256, w[2] = 1, w[3] = 1;
            context->Commit(w + 4);
        }
        context->EndCommand();
    }
    hair::PutWord(context, kGfxClearPassFlag);
    context->m_passFlag = 0;
    UnbindCompute(context);
}

// Direct3D 11 does not allow a resource to be bound for unordered writes and for reading at the
// same time, so the vertex output must leave its compute slot before BindVertexSource can use it.
void CDX11ChoppyWaterTile::UnbindCompute(CDX11SynergisticGraphicsContext* context) {
    for (std::uint32_t slot = 0; slot < 6; ++slot) hair::PutComputeUav(context, slot, nullptr);
    for (std::uint32_t slot : kWaterResourceSlots) hair::PutBufferView(context, hair::kComputeStage, slot, nullptr);
    if (context->m_computeShader) {
        hair::PutProgram(context, kGfxSetComputeShader, nullptr);
        context->m_computeShader = nullptr;
    }
}

void CDX11ChoppyWaterTile::BindVertexSource(CDX11SynergisticGraphicsContext* context) {
    hair::PutBufferView(context, hair::kGeometryStage, 0, m_gpuBuffers[kWaterVertexOutput]);
}

// Frees the buffer again for the unordered slot it takes in the next RecordSimulation.
void CDX11ChoppyWaterTile::UnbindVertexSource(CDX11SynergisticGraphicsContext* context) {
    hair::PutBufferView(context, hair::kGeometryStage, 0, nullptr);
}

// Copies the vertex output into an ordinary buffer: one point is drawn for each vertex, and the
// geometry program fetches the records from slot 0 and streams them out. The target needs room for
// GetVertexCount() records, since stream output drops what does not fit.
void CDX11ChoppyWaterTile::RecordStreamOutput(CDX11SynergisticGraphicsContext* context, CDX11Buffer* target) {
    if (!context || !target || !m_streamOutProgram) return;
    if (context->m_vertexShader != m_passThroughProgram) {
        hair::PutProgram(context, kGfxSetVertexShader, m_passThroughProgram);
        context->m_vertexShader = m_passThroughProgram;
    }
    // Nothing is to be rasterised here, so a pixel program left by an earlier draw is removed,
    // from the cache as well.
    if (context->m_pixelShader) {
        hair::PutProgram(context, kGfxSetPixelShader, nullptr);
        context->m_pixelShader = nullptr;
    }
    if (context->m_geometryShader != m_streamOutProgram) context->SetGeometryShader(m_streamOutProgram);
    BindVertexSource(context);
    hair::PutStreamOutput(context, 0, target);
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, kWaterPointKind);
        p[1] = 0;
        p[2] = GetVertexCount();
        context->Commit(p + 3);
    }
    context->EndCommand();
    // The target must leave the stream-output slot before a later draw can read it as input.
    hair::PutStreamOutput(context, 0, nullptr);
    UnbindVertexSource(context);
    context->SetGeometryShader(nullptr);
    // Nothing of the tile's stays bound or cached: a program made later at the same
    // address would otherwise be taken for one already bound.
    hair::PutProgram(context, kGfxSetVertexShader, nullptr);
    context->m_vertexShader = nullptr;
}

// Fills the image that is not current, so queries on the current one are undisturbed: with
// m_currentBuffer = 0 the data goes to image 1. It does not switch images, and on failure the old
// contents stay.
bool CDX11ChoppyWaterTile::ReadBackVertices() {
    CDX11Buffer* buffer = m_gpuBuffers[kWaterVertexOutput];
    if (!buffer) return false;
    void* data = nullptr;
    const std::uint32_t size = buffer->Lock(&data, 0, 0, 0);
    const std::uint64_t want = std::uint64_t{GetVertexCount()} * sizeof(S_WATER_VERTEX);
    // The mapped size is checked as well as the pointer, because a shorter mapping would make the
    // copy read past its end.
    const bool ok = data != nullptr && size >= want;
    if (ok) std::memcpy(m_vertices[m_currentBuffer ^ 1u], data, want);
    buffer->Unlock();
    return ok;
}

} // namespace fzgl
