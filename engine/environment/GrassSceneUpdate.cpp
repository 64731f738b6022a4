/*
 * Advances a grass scene and records its draws. SetCamera turns a camera into a frustum in scene
 * space and sets m_needsUpdate; the next Update marks the cells in view, releases blocks whose
 * cells left it, creates blocks for newly visible cells, sorts by distance and builds. Changed
 * kinds and retiring vertex slots are handled on every Update, even when no camera was set since
 * the last. Block builds go through BuildBlock, which supplies the vertex budget and picks the GPU
 * or CPU path. The draw functions only read the scene.
 */
#include "engine/environment/GrassScene.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/math/MathVector.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl::grass {

namespace {

constexpr std::uint32_t kGrassTriangleList = 3;

// The frustum's corner choice per plane and axis: the box corner (0-3 its maximum, 4-7
// its minimum) with the smallest projection on the plane's outward normal.
struct S_GRASS_CORNER_TABLE {
    std::uint8_t index[6][3];
};
S_GRASS_CORNER_TABLE& GrassCornerTable() {
    static S_GRASS_CORNER_TABLE table{};
    return table;
}

// Must follow every change of the frustum, since IsBoxInFrustum pairs these indices with the plane
// normals. A normal of (-0.6, 0, 0.8) gives 0, 5 and 6: maximum x, minimum y, minimum z.
void UpdateFrustumCornerTable(const S_FRUSTUM& frustum) {
    S_GRASS_CORNER_TABLE& table = GrassCornerTable();
    for (std::uint32_t p = 0; p < 6; ++p) {
        const float* n = &frustum.planes[p].nd.x;
        for (std::uint32_t a = 0; a < 3; ++a) table.index[p][a] = static_cast<std::uint8_t>(n[a] < 0.0f ? a : a + 4);
    }
}

// Turns a cell coordinate into an index from 0 to limit. The negated test also sends NaN to 0, and
// large values return before the cast, which is undefined for a float the integer cannot hold.
// With limit 64, -3.5 gives 0, 2.7 gives 2 and 80 gives 64.
std::int64_t ClampGrassRange(float v, std::uint32_t limit) {
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(limit)) return limit;
    return static_cast<std::int64_t>(v);
}

} // namespace

// Plane normals point outward, so a point inside gives a negative value for all six planes. One
// corner per plane is enough: if the corner deepest inside is not negative, the whole box lies on
// or beyond that plane. A box near a frustum edge may pass although it is outside, so the test
// errs towards keeping cells.
bool CScene::IsBoxInFrustum(const S_AABB& box) const {
    const float corners[8] = {box.maximum.x, box.maximum.y, box.maximum.z, 0.0f,
                              box.minimum.x, box.minimum.y, box.minimum.z, 0.0f};
    const S_GRASS_CORNER_TABLE& table = GrassCornerTable();
    static constexpr std::uint32_t kOrder[6] = {0, 1, 4, 5, 2, 3};
    for (std::uint32_t p : kOrder) {
        const Vector4& n = m_frustum.planes[p].nd;
        const float v = n.x * corners[table.index[p][0]] + n.y * corners[table.index[p][1]] +
                        n.z * corners[table.index[p][2]] + n.w;
        // The negated form also rejects a box whose value is NaN.
        if (!(v < 0.0f)) return false;
    }
    return true;
}

void CScene::SetCamera(const S_CAMERA& record) {
    const CCamera built(record);
    static_cast<S_CAMERA&>(m_camera) = built;
    m_camera.m_viewDirty = m_camera.m_projectionDirty = 1;
    // Ends the frustum at the grass range. A zero or negative m_maxDistance keeps the camera's own
    // far distance; a shortened one stays in m_camera afterwards.
    if (m_maxDistance > 0.0f && m_maxDistance < m_camera.farDistance)
        m_camera.SetNearFar(m_camera.nearDistance, m_maxDistance);
    const Vector4 eye = m_camera.eye, target = m_camera.target;
    const auto local = [this](const Vector4& v) {
        return Vector4{v.x - m_origin.x, v.y - m_origin.y, v.z - m_origin.z, v.w - m_origin.w};
    };
    // GetCellBounds leaves the origin out, so the frustum must be built in that same space. With
    // the origin at x = 1000, an eye at x = 1010 becomes 10.
    m_camera.SetEye(local(eye));
    m_camera.SetTarget(local(target));
    m_camera.Update(true, true);
    BuildFrustum(&m_frustum, m_camera.viewProjection, (m_camera.flags & S_CAMERA::kReversedDepth) != 0,
                 FRUSTUM_NEAR_Z_ZERO);
    // The table is shared by all scenes: if another scene's SetCamera ran before this scene's
    // Update, the cell tests would pick corners for the wrong planes.
    UpdateFrustumCornerTable(m_frustum);
    // The world eye must be back before Update, which measures distances from it to block origins
    // that include the scene origin.
    m_camera.SetEye(eye);
    m_camera.SetTarget(target);
    m_camera.Update(true, true);
    m_needsUpdate = 1;
}

bool CScene::BuildBlock(CBlock* block, CDX11GraphicsDevice* device, bool keepSameLevel) {
    std::int64_t remaining = -1;
    if (static_cast<std::int32_t>(m_vertexBudget) >= 0) {
        // A budget the index buffer already spends leaves nothing, never no limit.
        remaining = static_cast<std::int64_t>(m_vertexBudget) - static_cast<std::int64_t>(m_fixedBytes);
        // For example, a budget of 1000 with 1500 fixed bytes gives -500, which a build would read
        // as unlimited.
        if (remaining < 0) remaining = 0;
    }
    const S_GRASS_BUILD build{device,      m_heightFunction, m_heightUser, m_levels,      m_maxDistance,
                              m_flipProbability, m_maxBlades, remaining, &m_bytesInUse, keepSameLevel};
    return m_cpuMode ? block->BuildCpu(build) : block->BuildGpu(build);
}

void CScene::RebuildChangedKinds(CDX11GraphicsDevice* device, CGrassResource* const* kinds, std::uint32_t count) {
    for (std::uint32_t i = 0; i < m_blockCount; ++i) {
        CBlock* block = m_blocks[i];
        if (std::find(kinds, kinds + count, block->m_resource) == kinds + count) continue;
        // Released before the rebuild, so a held slot starts retiring instead of staying with the
        // block.
        block->ReleaseData();
        block->m_seed = GetCellSeed(block->m_row, block->m_column);
        BuildBlock(block, device, false);
    }
}

void CScene::RebuildBlockAt(CDX11GraphicsDevice* device, std::uint32_t row, std::uint32_t column, bool reseed) {
    CBlock* block = FindBlock(row, column);
    if (!block) return;
    block->ReleaseData();
    if (reseed) block->m_seed = GetCellSeed(row, column);
    BuildBlock(block, device, false);
}

// Unlike the other rebuilds, this keeps each block's data and seed, refreshes its neighbour mask
// and passes keepSameLevel as true.
void CScene::RebuildAll(CDX11GraphicsDevice* device) {
    for (std::uint32_t i = 0; i < m_blockCount; ++i) {
        CBlock* block = m_blocks[i];
        block->m_neighbourMask = GetNeighbourMask(block->m_row, block->m_column);
        BuildBlock(block, device, true);
    }
}

void CScene::CreateVisibleBlocks() {
    const float cw = GetCellWidth(), cd = GetCellDepth();
    for (std::uint32_t n = 0; n < m_newCellCount; ++n) {
        const std::int32_t cell = m_newCells[n];
        // Update has already cleared the mark of every cell that owns a block, so a cell cannot
        // get a second one.
        if (cell < 0 || !m_visible[cell]) continue;
        // With m_keepNearest the count may pass m_maxBlocks, up to the array's capacity, because
        // Update trims the farthest after sorting. Without it, cells are taken in row order until
        // the limit is reached.
        if (!m_keepNearest && m_blockCount >= m_maxBlocks) break;
        if (m_blockCount >= m_blockCapacity) break;
        // Inverse of GetCellIndex: with 10 columns, cell 37 is row 3, column 7.
        const std::uint32_t row = static_cast<std::uint32_t>(cell) / m_columns;
        const std::uint32_t column = static_cast<std::uint32_t>(cell) % m_columns;
        const std::uint8_t kind = m_cellKinds[cell];
        if (kind == 0) continue;
        const S_GRASS_BLOCK_PARAM p{GetResource(kind),
                                    Vector4{m_origin.x + static_cast<float>(column) * cw, m_origin.y,
                                            m_origin.z + static_cast<float>(row) * cd, m_origin.w},
                                    m_bladeScale,
                                    cw,
                                    cd,
                                    row,
                                    column,
                                    GetCellSeed(row, column),
                                    GetNeighbourMask(row, column),
                                    m_edgeSoftness,
                                    m_slots,
                                    (m_cpuMode || !m_slots) ? 0u : m_maxBlocks,
                                    m_normalTemplate,
                                    m_edgeTreatment};
        CBlock* block = CBlock::Create(m_blockAllocator, p);
        if (block) m_blocks[m_blockCount++] = block;
    }
}

void CScene::Update(CDX11GraphicsDevice* device) {
    // The generators and the corner table are shared: one updating thread.
    if (m_stepper == std::thread::id{}) m_stepper = std::this_thread::get_id();
    OVT_ASSERT(m_stepper == std::this_thread::get_id());

    CGrassResource* changed[kGrassKinds];
    std::uint32_t changedCount = 0;
    // Packs the marked kinds together and empties the list before rebuilding, so each mark causes
    // one rebuild.
    for (CGrassResource*& entry : m_changedKinds) {
        if (entry) changed[changedCount++] = entry;
        entry = nullptr;
    }
    if (changedCount) RebuildChangedKinds(device, changed, changedCount);

    if (!m_cpuMode && m_slots) {
        // Runs ahead of the early return so that slots come free while the camera rests. A
        // countdown of 2 drops to 1 in this pass and to 0 in the next, which frees the slot.
        for (std::uint32_t i = 0; i < m_maxBlocks; ++i) {
            S_GRASS_VERTEX_SLOT& slot = m_slots[i];
            if (slot.state != kGrassSlotRetiring) continue;
            if (slot.countdown) --slot.countdown;
            if (slot.countdown < 1) slot.state = kGrassSlotFree, slot.countdown = 0;
        }
    }
    if (!m_needsUpdate) return;

    S_AABB range;
    GetFrustumAabb(m_frustum, &range, nullptr);
    const float cw = GetCellWidth(), cd = GetCellDepth();
    const std::int64_t firstRow = ClampGrassRange(range.minimum.z / cd, m_rows);
    // The end is exclusive, hence the + 1, and is capped at the row count. Row coordinates 2.7 to
    // 5.2 visit rows 2 to 5; a range wholly past the last row gives first == end and visits
    // nothing.
    const std::int64_t endRow = std::min<std::int64_t>(ClampGrassRange(range.maximum.z / cd, m_rows) + 1, m_rows);
    const std::int64_t firstColumn = ClampGrassRange(range.minimum.x / cw, m_columns);
    const std::int64_t endColumn =
        std::min<std::int64_t>(ClampGrassRange(range.maximum.x / cw, m_columns) + 1, m_columns);

    std::memset(m_visible, 0, std::size_t{m_rows} * m_columns);
    m_newCellCount = 0;
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        for (std::int64_t c = firstColumn; c < endColumn; ++c) {
            S_AABB box;
            if (!GetCellBounds(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), &box) ||
                !IsBoxInFrustum(box))
                continue;
            const std::uint32_t cell = GetCellIndex(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
            m_visible[cell] = 1;
            // The cap limits only the candidates for new blocks. Cells past it are still marked
            // visible, so blocks they already have are kept.
            if (m_newCellCount < kGrassNewCells) m_newCells[m_newCellCount++] = static_cast<std::int32_t>(cell);
        }
    }

    // Blocks of cells still in view stay; their cells are no longer new.
    for (std::uint32_t i = 0; i < m_blockCount;) {
        const std::uint32_t cell = GetCellIndex(m_blocks[i]->m_row, m_blocks[i]->m_column);
        if (m_visible[cell]) {
            m_visible[cell] = 0;
            ++i;
        } else {
            // i does not advance here: the loop relies on ReleaseBlockAt lowering m_blockCount and
            // leaving any untested block at this index.
            ReleaseBlockAt(i);
        }
    }
    CreateVisibleBlocks();

    const Vector4 eye = m_camera.eye;
    for (std::uint32_t i = 0; i < m_blockCount; ++i) {
        CBlock* b = m_blocks[i];
        // Horizontal distance from the eye to the cell's centre; height is ignored. A block origin
        // at x = 100 with cells 10 wide and the eye at x = 95 gives dx = 10.
        const float dx = b->m_origin.x - eye.x + cw * 0.5f, dz = b->m_origin.z - eye.z + cd * 0.5f;
        b->m_distance = std::sqrt(dx * dx + dz * dz);
    }
    std::sort(m_blocks, m_blocks + m_blockCount, [](const CBlock* a, const CBlock* b) {
        return a->m_distance < b->m_distance;
    });
    // Depends on the sort above: the entries from m_maxBlocks on are the farthest.
    if (m_keepNearest && m_blockCount >= m_maxBlocks) {
        for (std::uint32_t i = m_maxBlocks; i < m_blockCount; ++i) {
            m_blocks[i]->Destroy();
            m_blocks[i] = nullptr;
        }
        m_blockCount = m_maxBlocks;
    }
    // Building in sorted order lets the nearest blocks ask for vertex slots and budget first.
    for (std::uint32_t i = 0; i < m_blockCount; ++i) BuildBlock(m_blocks[i], device, false);
    m_needsUpdate = 0;
}

namespace {

// Whether the grown box of the block's cell lies wholly beyond one side of the clip
// volume's x and y extent (its depth is left to the pass).
bool BlockOutsideClip(const CScene& scene, const CBlock& block, const Matrix44& worldToClip) {
    S_AABB box;
    // A cell without bounds cannot be judged, so its block is still drawn.
    if (!scene.GetCellBounds(block.m_row, block.m_column, &box)) return false;
    const CGrassResource* kind = block.m_resource;
    const float margin = std::max({kind != nullptr ? kind->m_maxBladeHeight : 0.0f, scene.GetCellWidth(), scene.GetCellDepth()});
    // The origin is added because the cell box is in scene space while the matrix expects world
    // positions.
    const Vector4 lo{box.minimum.x + scene.m_origin.x - margin, box.minimum.y + scene.m_origin.y - margin,
                     box.minimum.z + scene.m_origin.z - margin, 1.0f};
    const Vector4 hi{box.maximum.x + scene.m_origin.x + margin, box.maximum.y + scene.m_origin.y + margin,
                     box.maximum.z + scene.m_origin.z + margin, 1.0f};
    // Bit k of a corner: beyond side k (x < -w, x > w, y < -w, y > w); out when all share one.
    std::uint32_t beyondAll = 0xFu;
    for (std::uint32_t c = 0; c < 8; ++c) {
        const Vector4 corner{(c & 1u) ? hi.x : lo.x, (c & 2u) ? hi.y : lo.y, (c & 4u) ? hi.z : lo.z, 1.0f};
        Vector4 clip;
        Vector4Transform(&clip, &worldToClip, &corner);
        const std::uint32_t beyond = (clip.x < -clip.w ? 1u : 0u) | (clip.x > clip.w ? 2u : 0u) |
                                     (clip.y < -clip.w ? 4u : 0u) | (clip.y > clip.w ? 8u : 0u);
        // Keeps only the sides that all corners so far lie beyond. Masks 1 and 9 leave 1 (left); a
        // later corner with mask 0 or 2 clears it, and the block is drawn. Comparing against w
        // avoids a division.
        beyondAll &= beyond;
        if (beyondAll == 0) return false;
    }
    return true;
}

// A null worldToClip turns culling off. Returns 0 when the context, declaration or index buffer is
// missing.
std::uint32_t DrawBlocks(CDX11SynergisticGraphicsContext* context, const CScene& scene, const Matrix44* worldToClip) {
    if (!context || !scene.GetVertexDeclaration() || !scene.GetIndexBuffer()) return 0;
    std::uint32_t draws = 0;
    for (std::uint32_t i = 0; i < scene.GetBlockCount(); ++i) {
        const CBlock* block = scene.GetBlock(i);
        // Blocks built in the CPU mode hold no slot, so they are passed over here.
        if (!block->m_slot || !block->m_slot->buffer || block->m_bladeCount == 0) continue;
        if (worldToClip != nullptr && BlockOutsideClip(scene, *block, *worldToClip)) continue;
        context->SetVertexDeclaration(scene.GetVertexDeclaration());
        context->SetVertexStream(0, block->m_slot->buffer, kGrassVertexBytes, 0);
        context->SetIndexStream(scene.GetIndexBuffer());
        // When no space can be reserved, the draw is skipped and left out of the count, but the
        // command is still ended below.
        if (std::uint32_t* p = context->Reserve(3)) {
            p[0] = GfxWord(kGfxDrawIndexed, kGrassTriangleList);
            p[1] = 0;
            // Index count: 100 blades need 600 indices.
            p[2] = block->m_bladeCount * kGrassIndicesPerBlade;
            context->Commit(p + 3);
            ++draws;
        }
        context->EndCommand();
    }
    return draws;
}

} // namespace

std::uint32_t DrawSceneBlocks(CDX11SynergisticGraphicsContext* context, const CScene& scene) {
    return DrawBlocks(context, scene, nullptr);
}

std::uint32_t DrawSceneBlocksWithin(CDX11SynergisticGraphicsContext* context, const CScene& scene,
                                    const Matrix44& worldToClip) {
    return DrawBlocks(context, scene, &worldToClip);
}

} // namespace fzgl::grass
