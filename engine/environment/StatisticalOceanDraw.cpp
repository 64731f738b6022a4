// The statistical ocean's drawing of one view: the tile repeated as instanced patches
// over the visible water, near patches first, each with the level of detail its depth
// asks and strips stitched to its +x and +z neighbours; beyond the draw distance one
// flat quad, split from the patches by a depth clip plane with an overlap so no gap shows.
#include "engine/collision/Frustum.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/HairCommands.h"
#include "engine/environment/OceanAccessories.h"
#include "engine/environment/OceanShader.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderStateManager.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Thickness given to a bounds axis whose minimum equals its maximum, so the patch box handed to
// the frustum test has some extent on every axis.
constexpr float kOceanDrawTiny = 0.0011920929f;
constexpr std::uint32_t kOceanStripKind = 4;
constexpr std::uint32_t kOceanDrawDiscard = 3;
// The clip-enable value that turns on plane 0.
constexpr std::uint32_t kOceanClipPlane0 = 2;

// Skips the command when the cached plane has the same 16 bytes. The cache is updated only after
// the words are committed, so it never claims a plane the command stream didn't receive.
void RecordOceanClipPlane(CDX11SynergisticGraphicsContext* context, const float plane[4]) {
    if (std::memcmp(context->m_states.clipPlanes[0], plane, 16) == 0) return;
    if (std::uint32_t* p = context->Reserve(5)) {
        p[0] = GfxWord(kGfxSetClipPlane, 0);
        std::memcpy(p + 1, plane, 16);
        context->Commit(p + 5);
        context->m_states.SetClipPlane(0, plane);
    }
}

// Same pattern as the plane: the mask is cached only once its two words are in the stream. Plane
// and mask are separate state, so switching planes needs no change of mask.
void RecordOceanClipMask(CDX11SynergisticGraphicsContext* context, std::uint32_t mask) {
    if (context->m_states.clipPlaneMask == mask) return;
    if (std::uint32_t* p = context->Reserve(2)) {
        p[0] = GfxWord(kGfxSetClipPlaneMask, 0);
        p[1] = mask;
        context->Commit(p + 2);
        context->m_states.SetClipPlaneMask(mask);
    }
}

// Both the patches and the far quad go through here. EndCommand runs even if Reserve returns null
// and no draw was written.
void RecordOceanIndexedDraw(CDX11SynergisticGraphicsContext* context, std::uint32_t first, std::uint32_t count) {
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDrawIndexed, kOceanStripKind);
        p[1] = first;
        p[2] = count;
        context->Commit(p + 3);
    }
    context->EndCommand();
}

// Blend enable of target 0 and alpha test, recorded only where they differ.
void RecordOceanBlendEnable(CDX11SynergisticGraphicsContext* context, bool on) {
    if ((context->m_states.blendEnable[0] != 0) == on) return;
    hair::PutWord(context, GfxWord(kGfxSetBlendEnable, on ? 0x100u : 0u));
    context->m_states.SetBlendEnable(0, on);
}

void RecordOceanAlphaTest(CDX11SynergisticGraphicsContext* context, bool on) {
    if ((context->m_states.alphaTest != 0) == on) return;
    hair::PutWord(context, GfxWord(kGfxSetAlphaTest, on ? 1u : 0u));
    context->m_states.SetAlphaTest(on);
}

// The box is relative to a patch centre, so it is moved by the centre before the test. S_AABB is
// filled maximum first, then minimum; swapping the two would turn the box inside out.
bool IsBoxOutsideFrustum(const S_FRUSTUM& frustum, const S_WATER_BOUNDS& box, const Vector4& centre) {
    const S_AABB shifted{Vector4{box.maximum.x + centre.x, box.maximum.y + centre.y, box.maximum.z + centre.z, 1.0f},
                         Vector4{box.minimum.x + centre.x, box.minimum.y + centre.y, box.minimum.z + centre.z, 1.0f}};
    return !IsAabbInFrustum(frustum, shifted);
}

// The patches carry their world offsets themselves: the world matrix, palette entry 0 of
// the transform set (three rows), is the identity.
void BindOceanWorldIdentity(COceanShader* shader) {
    CShaderStateManager* manager = shader->m_stateManager;
    CShaderConstantSet* set = manager ? manager->Set(kSetTransform) : nullptr;
    Vector4* rows = manager ? manager->PaletteRows() : nullptr;
    if (!set || !rows) return;
    const Vector4 identity[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // The palette reads the state manager's rows, as every library shader's does.
    set->BindExternal(kL2W, rows, kPaletteRegisters * 16);
    // These rows are shared with other shaders and may hold another object's matrix. Constants are
    // marked dirty only when the contents really change, but the external binding above is made
    // either way.
    if (std::memcmp(rows, identity, sizeof identity) == 0) return;
    std::memcpy(rows, identity, sizeof identity);
    set->MarkDirty(kL2W);
}

} // namespace

// Records the simulation first, if it runs on the GPU, because it fills the vertex buffer that
// DrawPass then reads. Blending and alpha test are off for the whole draw and put back to the
// caller's values afterwards. The result is true even when the shader doesn't begin or no water is
// visible.
bool CStatisticalOcean::Draw(COceanShader* shader, const S_CAMERA& view) {
    CDX11SynergisticGraphicsContext* context = m_device;
    const bool blend = context->m_states.blendEnable[0] != 0;
    const bool alphaTest = context->m_states.alphaTest != 0;
    RecordOceanBlendEnable(context, false);
    RecordOceanAlphaTest(context, false);
    if (m_gpuSimulation) RecordGpuSimulation(context);
    if (shader && shader->Begin()) {
        const std::uint32_t passes = shader->GetPassCount();
        for (std::uint32_t p = 0; p < passes; ++p) {
            if (!shader->BeginPass(p)) continue;
            DrawPass(shader, view);
            shader->ResetPass();
        }
        shader->EndPass();
        shader->End();
    }
    RecordOceanBlendEnable(context, blend);
    RecordOceanAlphaTest(context, alphaTest);
    return true;
}

// Runs the tile's compute work, then turns its result into ordinary vertices: a vertex and a
// geometry program stream them into the current ring buffer. Every binding made here is removed at
// the end, so DrawPass starts without them.
void CStatisticalOcean::RecordGpuSimulation(CDX11SynergisticGraphicsContext* context) {
    // The tile's dispatches bring their own compute section and clear their bindings.
    m_tile->RecordSimulation(context);
    m_tile->m_firstUse = 0;
    CDX11HLVertexShader* vertexProgram = m_tile->m_passThroughProgram;
    CDX11HLGeometryShader* geometryProgram = m_tile->m_streamOutProgram;
    // Without both programs nothing is streamed out, and the spectrum keeps its dirty mark because
    // ClearSpectrumDirty is reached only at the end.
    if (!vertexProgram || !geometryProgram) return;
    if (context->m_vertexShader != vertexProgram) {
        hair::PutProgram(context, kGfxSetVertexShader, vertexProgram);
        context->m_vertexShader = vertexProgram;
    }
    if (context->m_geometryShader != geometryProgram) context->SetGeometryShader(geometryProgram);
    m_tile->BindVertexSource(context);
    CDX11VertexStream* target = m_vertexBuffers[m_vertexRing];
    // Streams out from byte 0 of the buffer. The pointer takes two of the four words, and the
    // context's cached target and offset are set to match the command.
    if (std::uint32_t* p = context->Reserve(4)) {
        p[0] = GfxWord(kGfxSetStreamOutput, 0);
        p[1] = 0;
        GfxPutPointer(p + 2, target->m_buffer);
        context->Commit(p + 4);
        context->m_streamOut[0] = target->m_buffer;
        context->m_streamOutOffsets[0] = 0;
    }
    // A hull or domain shader left from earlier drawing would put tessellation in front of the
    // geometry program.
    if (context->m_hullShader) context->SetHullShader(nullptr);
    if (context->m_domainShader) context->SetDomainShader(nullptr);
    // No input layout and no vertex stream: the vertices come from the source bound by
    // BindVertexSource, and the draw only supplies their count.
    context->SetVertexDeclaration(nullptr);
    context->SetVertexStream(0, nullptr, 0, 0);
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, 0);
        p[1] = 0;
        p[2] = m_tile->GetVertexCount();
        context->Commit(p + 3);
    }
    context->EndCommand();
    m_tile->UnbindVertexSource(context);
    // Direct3D 11 doesn't allow a buffer to be written as stream output and read as vertex input
    // at once, and DrawPass binds this same buffer as stream 0.
    hair::PutStreamOutput(context, 0, nullptr);
    hair::PutProgram(context, kGfxSetVertexShader, nullptr);
    context->m_vertexShader = nullptr;
    context->SetGeometryShader(nullptr);
    m_tile->ClearSpectrumDirty();
}

// Takes the last level whose start distance lies strictly below the depth, which relies on
// ascending distances. With distances 0, 100, 300 a depth of 150 gives level 1, and exactly 100
// still gives level 0. Entry 0 is never read, so points behind the eye get level 0.
std::uint32_t CStatisticalOcean::SelectLevel(const Vector4& point, const Vector4& eye, const Vector4& d) const {
    const float q = (point.x - eye.x) * d.x + (point.y - eye.y) * d.y + (point.z - eye.z) * d.z;
    std::uint32_t level = 0;
    for (std::uint32_t i = 1; i < m_lodCount; ++i)
        if (m_lodDistances[i] < q) level = i;
    return level;
}

void CStatisticalOcean::DrawPass(COceanShader* shader, const S_CAMERA& view) {
    S_WATER_RECT rect;
    // Leaves before any binding, lock or ring step, so a view without water changes neither the
    // rings nor the fences.
    if (!GetVisibleWaterRect(&rect, view)) return;
    COceanShader::SetupForOcean(shader, *this, view);
    shader->SetWaveConstants(*this);
    CDX11SynergisticGraphicsContext* context = m_device;
    context->SetIndexStream(m_patchIndices);
    context->SetVertexDeclaration(m_gridTexcoords && m_patchDeclarationUv ? m_patchDeclarationUv : m_patchDeclaration);
    context->SetVertexStream(0, m_vertexBuffers[m_vertexRing], sizeof(S_WATER_VERTEX), 0);
    if (m_gridTexcoords) context->SetVertexStream(2, m_gridTexcoords, 4, 0);
    CDX11VertexStream* instances = m_instanceBuffers[m_instanceRing];
    void* locked = nullptr;
    instances->LockAll(&locked, kOceanDrawDiscard);
    auto* records = static_cast<float*>(locked);

    const Vector4& eye = view.eye;
    Vector4 d{view.target.x - eye.x, view.target.y - eye.y, view.target.z - eye.z, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // If eye and target coincide, the direction stays zero, every depth is 0 and every patch gets
    // level 0.
    if (length > 0.0f) d = Vector4{d.x / length, d.y / length, d.z / length, 0.0f};
    // Snaps to whole tiles so patches stay put in the world as the camera moves, then steps back
    // one more tile. With size 100 and minX 250 the start is 200 - 100 = 100.
    const float startX = std::floor(rect.minX / m_sizeX) * m_sizeX - m_sizeX;
    const float startZ = std::floor(rect.minZ / m_sizeZ) * m_sizeZ - m_sizeZ;
    shader->SetSkinningMatrixCount(0, 0, 0, 0);

    // Depth of the water straight ahead at the draw distance, as the depth buffer holds it.
    const float horizontal = 1.0f - d.y * d.y;
    // With the eye 100 above the water, d.y = -0.6 and a draw distance of 1000, this is 60 + 1000
    // * 0.8 = 860.
    const float dFar = (m_waterLevel - eye.y) * d.y + m_drawDistance * std::sqrt(horizontal > 0.0f ? horizontal : 0.0f);
    const float zn = view.nearDistance, zf = view.farDistance;
    const bool reversed = (view.flags & S_CAMERA::kReversedDepth) != 0;
    float zFar, patchPlane[4];
    if (!reversed) {
        // Perspective depth, 0 at the near plane and 1 at the far plane. The patch plane reaches a
        // fifth of the remaining way to 1: for zFar 0.9 patches are kept up to 0.92, while the far
        // quad starts at 0.9.
        zFar = ((dFar - zn) * zf) / ((zf - zn) * dFar);
        const float plane[4] = {0.0f, 0.0f, -1.0f, zFar + (1.0f - zFar) * 0.2f};
        std::memcpy(patchPlane, plane, 16);
    } else {
        // Reversed depth runs from 1 at the near plane to 0 at the far plane, so the overlap goes
        // down: for zFar 0.1 patches are kept down to 0.08.
        zFar = ((dFar - zf) * zn) / ((zn - zf) * dFar);
        const float plane[4] = {0.0f, 0.0f, 1.0f, -(zFar - zFar * 0.2f)};
        std::memcpy(patchPlane, plane, 16);
    }
    RecordOceanClipPlane(context, patchPlane);
    RecordOceanClipMask(context, kOceanClipPlane0);

    // Counts tiles up to one beyond the rectangle. With start 100, size 100 and maxX 480 this is
    // ceil(4.8) = 5, the last tile beginning at 500. A negative or NaN result becomes 0 tiles.
    const float nXf = std::ceil((rect.maxX + m_sizeX - startX) / m_sizeX);
    const float nZf = std::ceil((rect.maxZ + m_sizeZ - startZ) / m_sizeZ);
    const std::int64_t nX = nXf > 0.0f ? static_cast<std::int64_t>(nXf) : 0;
    const std::int64_t nZ = nZf > 0.0f ? static_cast<std::int64_t>(nZf) : 0;
    // Walks each axis away from the eye, so when the capacity runs out it is distant patches that
    // are lost.
    const bool backX = view.target.x - eye.x < 0.0f, backZ = view.target.z - eye.z < 0.0f;
    const float firstX = backX ? startX + static_cast<float>(nX - 1) * m_sizeX : startX;
    const float firstZ = backZ ? startZ + static_cast<float>(nZ - 1) * m_sizeZ : startZ;
    const float stepX = backX ? -m_sizeX : m_sizeX, stepZ = backZ ? -m_sizeZ : m_sizeZ;

    // Horizontal heading for the draw distance test. Looking straight down it stays zero, and then
    // no patch is rejected by distance.
    Vector4 h{d.x, 0.0f, d.z, 0.0f};
    const float hl = std::sqrt(h.x * h.x + h.z * h.z);
    if (hl > 0.0f) h = Vector4{h.x / hl, 0.0f, h.z / hl, 0.0f};
    S_FRUSTUM frustum;
    BuildFrustum(&frustum, view.viewProjection, false, reversed ? 0 : FRUSTUM_NEAR_Z_ZERO);
    S_WATER_BOUNDS box = m_surfaceBounds;
    if (box.minimum.x == box.maximum.x) box.minimum.x -= kOceanDrawTiny;
    if (box.minimum.y == box.maximum.y) box.minimum.y -= kOceanDrawTiny;
    if (box.minimum.z == box.maximum.z) box.minimum.z -= kOceanDrawTiny;
    // The farthest a tile's corner lies from its centre. For a 100 by 100 tile this is about 70.7:
    // a centre 60 past the draw distance is kept, one 80 past is dropped.
    const float halfDiagonal = std::sqrt((m_sizeZ * 0.5f) * (m_sizeZ * 0.5f) + (m_sizeX * 0.5f) * (m_sizeX * 0.5f));
    const S_PATCH_RANGE* ranges = m_tile->m_rangeTable;
    const std::uint32_t levels = m_lodCount;

    std::uint32_t count = 0;
    // A capacity of 1 holds just the far quad's record, so no patch is stored.
    bool full = m_instanceCapacity <= 1;
    for (std::int64_t i = 0; i < nX && !full; ++i) {
        const float x = firstX + static_cast<float>(i) * stepX;
        for (std::int64_t j = 0; j < nZ && !full; ++j) {
            const float z = firstZ + static_cast<float>(j) * stepZ;
            Vector4 c{x + m_sizeX * 0.5f, m_waterLevel, z + m_sizeZ * 0.5f, 1.0f};
            if (IsBoxOutsideFrustum(frustum, box, c)) continue;
            const float s = (c.x - eye.x) * h.x + (c.z - eye.z) * h.z - m_drawDistance;
            if (s > 0.0f && s >= halfDiagonal) continue;
            const std::uint32_t level = SelectLevel(c, eye, d);
            // The level is chosen first because the filter receives it. The filter may move the
            // centre, so the neighbour levels and the stored record use the position it leaves.
            if (m_patchFilter && m_patchFilter(&c, &box, &view, level, m_patchFilterData)) continue;
            const std::uint32_t levelX = SelectLevel(Vector4{c.x + m_sizeX, c.y, c.z, 1.0f}, eye, d);
            const std::uint32_t levelZ = SelectLevel(Vector4{c.x, c.y, c.z + m_sizeZ, 1.0f}, eye, d);
            if (records) records[2 * count] = c.x, records[2 * count + 1] = c.z;
            // The table is indexed by own level, +x level and +z level. With 4 levels and 1, 2, 1
            // the entry is (1 * 4 + 2) * 4 + 1 = 25.
            m_drawRanges[count] = &ranges[(level * levels + levelX) * levels + levelZ];
            ++count;
            // One record stays free for the far quad.
            full = count + 1 >= m_instanceCapacity;
        }
    }
    if (records) {
        // Zero offset for the far quad, whose corners already carry world x and z.
        records[2 * count] = 0.0f, records[2 * count + 1] = 0.0f;
        instances->Unlock();
    }
    m_lastPatchCount = count;
    BindOceanWorldIdentity(shader);
    if (m_caustics) shader->SetResource(kOceanCausticsResource, &m_caustics->m_binding, nullptr);
    if (m_waveNoiseTextures) {
        const std::uint32_t slot = FindOceanSamplerSlot(shader, kOceanWaveNoiseSampler);
        if (slot < kShaderTextureSlots)
            context->BindTextureCached(kOceanVertexStage, slot, OceanListEntry(m_waveNoiseTextures, m_waveNoiseIndex));
        // Only the "OcWave" creator makes an accessory of that name.
        if (CShaderAccessory* wave = shader->FindAccessory("OcWave")) static_cast<CTextureWaveAccessory*>(wave)->m_ocean = this;
        // Stored before Apply, along with the accessory's ocean pointer, so they are current when
        // the accessories run.
        m_viewTarget = view.target;
        m_viewEye = view.eye;
    }
    shader->Apply();
    // The next pass or view locks another buffer; the local pointer keeps this one for the patches
    // and the far quad.
    m_instanceRing = (m_instanceRing + 1) % m_ringSize;
    DrawPatches(context, count, instances);
    // Closed right after the patches, the last reads of this vertex buffer in the pass; the far
    // quad uses its own. A later pass replaces the fence with its own, newer one.
    m_drawFences[m_vertexRing] = m_device->CloseDisplayList();
    m_drawFenceFrames[m_vertexRing] = m_device->m_frameCounter;
    DrawFarQuad(shader, context, rect, zFar, reversed, count, instances);

    RecordOceanClipMask(context, 0);
    // Releases the ring buffers as vertex input, since a later GPU simulation may bind one as
    // stream output.
    context->SetVertexDeclaration(nullptr);
    context->SetVertexStream(0, nullptr, 0, 0);
    context->SetVertexStream(1, nullptr, 0, 0);
    if (m_gridTexcoords) context->SetVertexStream(2, nullptr, 0, 0);
    context->SetIndexStream(nullptr);
}

// One draw per patch, differing only in the offset record and index range. It relies on the index
// stream, stream 0 and shader state DrawPass has already set.
void CStatisticalOcean::DrawPatches(CDX11SynergisticGraphicsContext* context, std::uint32_t count,
                                    CDX11VertexStream* instances) {
    for (std::uint32_t j = 0; j < count; ++j) {
        // Stride 0: every vertex of the patch reads the same offset.
        context->SetVertexStream(1, instances, 0, 8 * j);
        RecordOceanIndexedDraw(context, m_drawRanges[j]->first, m_drawRanges[j]->count);
    }
}

void CStatisticalOcean::DrawFarQuad(COceanShader* shader, CDX11SynergisticGraphicsContext* context, const S_WATER_RECT& rect,
                                    float zFar, bool reversed, std::uint32_t count, CDX11VertexStream* instances) {
    // Keeps only depths at or beyond zFar, the opposite side from the patch plane, which gives the
    // overlap worked out in DrawPass.
    const float plane[4] = {0.0f, 0.0f, reversed ? -1.0f : 1.0f, reversed ? zFar : -zFar};
    RecordOceanClipPlane(context, plane);
    CDX11VertexStream* quad = m_quadBuffers[m_quadRing];
    void* locked = nullptr;
    quad->LockAll(&locked, kOceanDrawDiscard);
    if (locked) {
        const S_WATER_VERTEX corners[4] = {{rect.minX, 0.0f, rect.minZ, 0, 0},
                                           {rect.maxX, 0.0f, rect.minZ, 0, 0},
                                           {rect.minX, 0.0f, rect.maxZ, 0, 0},
                                           {rect.maxX, 0.0f, rect.maxZ, 0, 0}};
        std::memcpy(locked, corners, sizeof corners);
        quad->Unlock();
    }
    context->SetIndexStream(m_quadIndices);
    context->SetVertexStream(0, quad, sizeof(S_WATER_VERTEX), 0);
    m_quadRing = (m_quadRing + 1) % m_ringSize;
    if (shader->FindAccessory("OcWave")) {
        // Raised only around this Apply, so the wave accessory can tell the flat quad from the
        // patches; the next pass must find it 0 again.
        m_farQuad = 1;
        shader->Apply();
        m_farQuad = 0;
    }
    // Selects the zero record stored just after the last patch, which is why the patch loop keeps
    // one record free.
    context->SetVertexStream(1, instances, 0, 8 * count);
    RecordOceanIndexedDraw(context, 0, 4);
}

} // namespace fzgl
