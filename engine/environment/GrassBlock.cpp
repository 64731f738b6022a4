/*
 * Fills one grid cell with grass blades, either as quads in a vertex buffer or as plain arrays for
 * the CPU. A build picks a detail level from the distance, counts candidate blades from area and
 * density, and runs Generate, which scatters, thins and scales them and hands each kept blade to
 * the caller's emit function. Both builds share the static random state without a lock, so they
 * must run one at a time. The vertex slots belong to the scene: a block borrows one, marks it as
 * retiring when done, and AcquireVertexSlot drops the old buffer once the slot is free again.
 */
#include "engine/environment/GrassScene.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/environment/VegetationObject.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexStream.h"

#include <cmath>
#include <cstring>

namespace fzgl::grass {

namespace {

// Sets the parts of a corner that do not vary between blades; root, offset, texture coordinates
// and fade stay zero until BuildGpu fills them.
S_GRASS_VERTEX GrassCorner(float nx, float ny, float nz) {
    S_GRASS_VERTEX v{};
    v.normal[0] = nx;
    v.normal[1] = ny;
    v.normal[2] = nz;
    v.up[1] = 1.0f;
    v.colour = 0xFFFFFFFFu;
    return v;
}

// Corners run bottom left, bottom right, top left, top right, the order BuildGpu uses. Set 0
// points straight up, set 1 leans the left and right corners 60 degrees outwards for a rounded
// look, and set 2 tilts the whole blade 45 degrees towards +z.
const S_GRASS_VERTEX kGrassTemplates[3][4] = {
    {GrassCorner(0, 1, 0), GrassCorner(0, 1, 0), GrassCorner(0, 1, 0), GrassCorner(0, 1, 0)},
    {GrassCorner(-0.866025f, 0.5f, 0), GrassCorner(0.866025f, 0.5f, 0), GrassCorner(-0.866025f, 0.5f, 0),
     GrassCorner(0.866025f, 0.5f, 0)},
    {GrassCorner(0, 0.707107f, 0.707107f), GrassCorner(0, 0.707107f, 0.707107f), GrassCorner(0, 0.707107f, 0.707107f),
     GrassCorner(0, 0.707107f, 0.707107f)},
};

// A linear congruential step modulo 2^32. The result uses the upper 16 bits, as the low bits of
// such a generator repeat quickly, and both 0 and 1 can come out. From state 0 the states are 1
// and 69070, giving 0 and 1/65535.
float DrawGrassValue(std::uint32_t* state) {
    *state = *state * 69069u + 1u;
    return static_cast<float>(*state >> 16) / 65535.0f;
}

// 2 |q - 0.5|: 0 at the cell's middle, 1 at its edge.
float GrassEdgeValue(float q) { return 2.0f * std::fabs(q - 0.5f); }

} // namespace

// Two separate streams: flips draw from their own state, so switching them on does not move any
// blade.
S_GRASS_RANDOM& GrassRandom() {
    static S_GRASS_RANDOM random{0, 0};
    return random;
}

const S_GRASS_VERTEX* GrassVertexTemplate(std::uint32_t index) { return kGrassTemplates[index < 2 ? index : 2]; }

// A negative factor means no limit. With maxDistance 1000 and factors 0.3 and -1, distance 250
// gives level 0 and 600 gives level 1. A distance past both limits falls back to level 0.
std::uint32_t ChooseGrassLevel(const S_GRASS_LEVEL levels[2], float maxDistance, float distance) {
    const float near = maxDistance * levels[0].distanceFactor;
    if (near < 0.0f || distance <= near) return 0;
    const float far = maxDistance * levels[1].distanceFactor;
    if (far < 0.0f || distance <= far) return 1;
    return 0;
}

// Returns a slot still marked free and does not charge the new bytes; the caller does both once
// its buffer exists. A negative budget means no limit.
S_GRASS_VERTEX_SLOT* AcquireVertexSlot(S_GRASS_VERTEX_SLOT* slots, std::uint32_t count, std::uint64_t bytes,
                                       std::int64_t remainingBudget, std::uint64_t* bytesInUse) {
    for (std::uint32_t i = 0; i < count; ++i) {
        S_GRASS_VERTEX_SLOT& slot = slots[i];
        if (slot.state != kGrassSlotFree) continue;
        // The stale buffer is given back before the budget test, so its bytes can pay for the new
        // one. With a budget of 1000, 900 in use and 300 wanted, a stale 250 brings the use to
        // 650, and 950 fits. If it still does not fit, the next free slot is emptied too.
        if (slot.buffer) {
            ReleaseRefLocked(slot.buffer);
            *bytesInUse -= slot.byteSize <= *bytesInUse ? slot.byteSize : *bytesInUse;
        }
        slot = S_GRASS_VERTEX_SLOT{nullptr, 0, 0, kGrassSlotFree, 0};
        if (remainingBudget < 0 || static_cast<std::uint64_t>(remainingBudget) >= *bytesInUse + bytes) return &slot;
    }
    return nullptr;
}

// Copies the settings but generates nothing. The slot array stays the scene's, so the block must
// be destroyed before that array is freed.
CBlock* CBlock::Create(IMemoryAllocator* allocator, const S_GRASS_BLOCK_PARAM& p) {
    CBlock* block = NewVegetationObject<CBlock>(allocator);
    if (!block) return nullptr;
    block->m_resource = p.resource;
    block->m_origin = p.origin;
    block->m_bladeScale = p.bladeScale;
    block->m_cellWidth = p.cellWidth;
    block->m_cellDepth = p.cellDepth;
    block->m_row = p.row;
    block->m_column = p.column;
    block->m_seed = p.seed;
    block->m_neighbourMask = p.neighbourMask;
    block->m_edgeSoftness = p.edgeSoftness;
    block->m_slots = p.slots;
    block->m_slotCount = p.slotCount;
    block->m_normalTemplate = p.normalTemplate;
    block->m_edgeTreatment = p.edgeTreatment;
    return block;
}

void CBlock::Destroy() {
    ReleaseData();
    DeleteVegetationObject(this);
}

void CBlock::FreeCpuArrays() {
    void* arrays[4] = {m_positions, m_widthScales, m_heightScales, m_fades};
    for (void* a : arrays)
        if (a) m_allocator->Free(a);
    m_positions = nullptr;
    m_widthScales = m_heightScales = m_fades = nullptr;
}

// The vertex buffer is not released here: its slot retires with a countdown, and its bytes stay
// counted until AcquireVertexSlot reclaims it. Clearing m_built makes the next build start afresh.
void CBlock::ReleaseData() {
    m_built = 0;
    if (m_slot) {
        m_slot->state = kGrassSlotRetiring;
        m_slot->countdown = 2;
        m_slot = nullptr;
    }
    FreeCpuArrays();
}

// Density is blades per 10000 square units, rounded down. A 500 by 500 cell with density 20 and
// fraction 0.5 has 250 candidates, and with a level 1 fraction of 0.2 a far count of 100. The
// total is capped at maxBlades but the single counts are not, so Generate must stop at the total
// itself.
std::uint32_t CBlock::CountBlades(const S_GRASS_BUILD& build, std::uint32_t candidates[],
                                  std::uint32_t farCounts[]) const {
    const float area = m_cellWidth * m_cellDepth;
    const float fraction = build.levels[m_level].fraction, farFraction = build.levels[1].fraction;
    std::uint64_t total = 0;
    const std::uint32_t elements = m_resource ? m_resource->GetElementCount() : 0;
    const auto count = [](float v) {
        // Converting a float that does not fit into the integer is undefined, hence the cap; a NaN
        // fails the first test and becomes 0.
        return v >= 1.0f ? (v < 4.0e9f ? static_cast<std::uint32_t>(v) : 4000000000u) : 0u;
    };
    for (std::uint32_t e = 0; e < elements; ++e) {
        const float density = m_resource->GetElement(e)->m_parameters.density;
        candidates[e] = count(area * fraction * density / 10000.0f);
        farCounts[e] = count(area * farFraction * density / 10000.0f);
        total += candidates[e];
    }
    return total > build.maxBlades ? build.maxBlades : static_cast<std::uint32_t>(total);
}

// Runs every element's generator and hands each kept blade (root with fade, half width,
// height) to `emit`; the per-element counts and the blade count are stored.
template <class Emit>
void CBlock::Generate(const S_GRASS_BUILD& build, const std::uint32_t candidates[], const std::uint32_t farCounts[],
                      std::uint32_t total, bool flips, Emit&& emit) {
    S_GRASS_RANDOM& random = GrassRandom();
    const std::uint32_t elements = m_resource->GetElementCount();
    // Seeding from the cell makes a rebuild repeat the same blades.
    random.blade = random.flip = m_seed;
    std::uint32_t starts[kGrassElementsPerKind];
    for (std::uint32_t e = 0; e < elements; ++e) {
        DrawGrassValue(&random.blade);
        // Each element gets its own starting state, so its blades do not depend on how many draws
        // the elements before it used. A build with fewer candidates therefore yields the first
        // blades of a fuller one.
        starts[e] = random.blade >> 16;
    }
    const float D = build.maxDistance;
    // Blades that exist just at level 0 must be gone before the block switches level, so their
    // fade distance is shortened by half the longer cell side: 1000 * 0.3 with a 200 wide cell
    // gives 300 - 100 = 200.
    float near = D * build.levels[0].distanceFactor - (m_cellWidth > m_cellDepth ? m_cellWidth : m_cellDepth) * 0.5f;
    if (near < 0.0f) near = D * build.levels[0].distanceFactor;
    const bool edges = m_edgeTreatment && m_edgeSoftness > 0.0f;
    // The edge value where the soft band begins. Softness 0.25 gives t = 0.75, so the band covers
    // fx below 0.125 or above 0.875.
    const float t = 1.0f - m_edgeSoftness;
    const std::uint32_t mask = m_neighbourMask;
    std::uint32_t written = 0;
    for (std::uint32_t e = 0; e < elements; ++e) {
        const S_GRASS_ELEMENT_PARAM& p = m_resource->GetElement(e)->m_parameters;
        std::uint32_t kept = 0;
        random.blade = starts[e];
        for (std::uint32_t k = 0; k < candidates[e] && written < total; ++k) {
            // The first farCounts[e] candidates also exist at level 1 and keep the full distance;
            // the rest fade out at the near one.
            float fade = m_level == 1 ? D : (k < farCounts[e] ? D : near);
            // The sign of the fade carries the flip, and its size remains the distance.
            if (m_level == 0 && flips && build.flipProbability > 0.0f &&
                build.flipProbability > DrawGrassValue(&random.flip))
                fade = -fade;
            const float fx = DrawGrassValue(&random.blade), fz = DrawGrassValue(&random.blade);
            float sw = 1.0f, sh = 1.0f;
            if (edges) {
                const float gx = GrassEdgeValue(fx), gz = GrassEdgeValue(fz);
                // Thins the band towards bare neighbours. Candidate 0 is exempt, so edge thinning
                // cannot empty an element, and t below 1 keeps the division valid. With t = 0.75
                // and gx = 0.9 the blade is dropped with a chance of 0.15 / 0.25 = 0.6.
                if (k != 0 && t >= 0.0f && t < 1.0f) {
                    const std::uint32_t sideX = fx >= 0.5f ? 8u : 4u, sideZ = fz >= 0.5f ? 2u : 1u;
                    if (!(mask & sideX) && gx > t && std::fabs((gx - t) / (1.0f - t)) > DrawGrassValue(&random.blade))
                        continue;
                    if (!(mask & sideZ) && gz > t && std::fabs((gz - t) / (1.0f - t)) > DrawGrassValue(&random.blade))
                        continue;
                }
                // Towards a neighbour of another kind, blades are scaled instead of dropped, from
                // 1 at the band's start to the full edge scale at the border: weight 0.6 and
                // edgeWidthScale 0.5 give 0.7. In a corner the z side replaces the x side's
                // result.
                const std::uint32_t otherX = fx >= 0.5f ? 0x80u : 0x40u, otherZ = fz >= 0.5f ? 0x20u : 0x10u;
                if ((mask & otherX) && gx > t) {
                    const float w = std::fabs((gx - t) / (1.0f - t));
                    sw = (p.edgeWidthScale - 1.0f) * w + 1.0f;
                    sh = (p.edgeHeightScale - 1.0f) * w + 1.0f;
                }
                if ((mask & otherZ) && gz > t) {
                    const float w = std::fabs((gz - t) / (1.0f - t));
                    sw = (p.edgeWidthScale - 1.0f) * w + 1.0f;
                    sh = (p.edgeHeightScale - 1.0f) * w + 1.0f;
                }
            }
            Vector4 root{fx * m_cellWidth + m_origin.x, m_origin.y, fz * m_cellDepth + m_origin.z, fade};
            if (build.height) root.y += build.height(root.x, root.z, build.user);
            emit(written, e, root, sw, sh, p);
            ++written;
            ++kept;
        }
        m_elementBlades[e] = kept;
    }
    // Clears counts left from a build with more elements.
    for (std::uint32_t e = elements; e < kGrassElementsPerKind; ++e) m_elementBlades[e] = 0;
    m_bladeCount = written;
}

// True means new vertex data was made. False covers both a block that already fits its level and a
// failed or empty build; m_built tells them apart.
bool CBlock::BuildGpu(const S_GRASS_BUILD& build) {
    const std::uint32_t level = ChooseGrassLevel(build.levels, build.maxDistance, m_distance);
    if (m_built) {
        if (level == m_level) return false;
        ReleaseData();
    }
    m_level = level;
    if (!m_resource || !build.device) return false;
    std::uint32_t candidates[kGrassElementsPerKind], farCounts[kGrassElementsPerKind];
    const std::uint32_t total = CountBlades(build, candidates, farCounts);
    if (total == 0) return false;
    const std::uint64_t bytes = std::uint64_t{total} * kGrassBladeBytes;
    S_GRASS_VERTEX_SLOT* slot = AcquireVertexSlot(m_slots, m_slotCount, bytes, build.remainingBudget, build.bytesInUse);
    if (!slot) return false;
    slot->buffer = build.device->CreateVertexStream(nullptr, bytes, 0);
    void* data = nullptr;
    if (slot->buffer) slot->buffer->LockAll(&data, 1);
    // Nothing has been charged to the budget yet, so undoing the buffer and the slot is enough.
    if (!data) {
        if (slot->buffer) ReleaseRefLocked(slot->buffer);
        *slot = S_GRASS_VERTEX_SLOT{nullptr, 0, 0, kGrassSlotFree, 0};
        return false;
    }
    slot->state = kGrassSlotInUse;
    // This is the reserved size; edge thinning can leave m_bladeCount * 4 below it.
    slot->vertexCount = total * 4;
    slot->byteSize = static_cast<std::uint32_t>(bytes);
    *build.bytesInUse += bytes;
    m_slot = slot;

    S_GRASS_VERTEX quad[4];
    std::memcpy(quad, GrassVertexTemplate(m_normalTemplate), sizeof quad);
    auto* out = static_cast<S_GRASS_VERTEX*>(data);
    const CGrassResource& kind = *m_resource;
    const float columns = static_cast<float>(kind.m_atlasColumns), rows = static_cast<float>(kind.m_atlasRows);
    // An index no element has, so the first blade computes its texture coordinates.
    std::uint32_t uvElement = kGrassElementsPerKind;
    Generate(build, candidates, farCounts, total, true,
             [&](std::uint32_t i, std::uint32_t e, const Vector4& root, float sw, float sh,
                 const S_GRASS_ELEMENT_PARAM& p) {
                 if (uvElement != e) {
                     uvElement = e;
                     // With 4 columns and 2 rows, the cell at column 1, row 0 spans u 0.25 to 0.5
                     // and v 0 to 0.5; the larger v goes to the blade's foot.
                     const float u0 = static_cast<float>(p.atlasColumn) / columns;
                     const float u1 = static_cast<float>(p.atlasColumn + 1) / columns;
                     const float v0 = static_cast<float>(p.atlasRow) / rows;
                     const float v1 = static_cast<float>(p.atlasRow + 1) / rows;
                     const float uv[4][2] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
                     for (int c = 0; c < 4; ++c) quad[c].uv[0] = uv[c][0], quad[c].uv[1] = uv[c][1];
                 }
                 std::uint32_t& blade = GrassRandom().blade;
                 // Width is drawn before height, and both come from the stream that places the
                 // blades, so changing the order or number of draws changes every later blade of
                 // the element.
                 const float halfWidth =
                     (DrawGrassValue(&blade) * p.widthRange + p.widthBase) * m_bladeScale * 0.5f * sw;
                 const float height = (DrawGrassValue(&blade) * p.heightRange + p.heightBase) * m_bladeScale * sh;
                 const float offsets[4][2] = {{-halfWidth, 0.0f}, {halfWidth, 0.0f}, {-halfWidth, height},
                                              {halfWidth, height}};
                 for (int c = 0; c < 4; ++c) {
                     quad[c].root[0] = root.x;
                     quad[c].root[1] = root.y;
                     quad[c].root[2] = root.z;
                     quad[c].fade = root.w;
                     quad[c].offset[0] = offsets[c][0];
                     quad[c].offset[1] = offsets[c][1];
                     quad[c].offset[2] = 0.0f;
                 }
                 // The quad is finished in local memory and copied out whole, so the mapped buffer
                 // is not read. Four vertices a blade match the scene's index pattern.
                 std::memcpy(out + 4 * i, quad, sizeof quad);
             });
    slot->buffer->Unlock();
    m_built = 1;
    return true;
}

// Unlike BuildGpu, this rebuilds even at an unchanged level unless keepSameLevel is set.
bool CBlock::BuildCpu(const S_GRASS_BUILD& build) {
    const std::uint32_t level = ChooseGrassLevel(build.levels, build.maxDistance, m_distance);
    if (m_built && build.keepSameLevel && level == m_level) return false;
    ReleaseData();
    m_level = level;
    if (!m_resource) return false;
    std::uint32_t candidates[kGrassElementsPerKind], farCounts[kGrassElementsPerKind];
    const std::uint32_t total = CountBlades(build, candidates, farCounts);
    if (total == 0) return false;
    const S_ALLOC_INFO info{kVegetationAllocTag, 0, 0};
    m_positions = static_cast<Vector4*>(m_allocator->AllocAligned(std::uint64_t{total} * sizeof(Vector4), 16, info));
    m_widthScales = static_cast<float*>(m_allocator->AllocAligned(std::uint64_t{total} * 4, 16, info));
    m_heightScales = static_cast<float*>(m_allocator->AllocAligned(std::uint64_t{total} * 4, 16, info));
    m_fades = static_cast<float*>(m_allocator->AllocAligned(std::uint64_t{total} * 4, 16, info));
    if (!m_positions || !m_widthScales || !m_heightScales || !m_fades) {
        FreeCpuArrays();
        return false;
    }
    // No flips, so stored fades keep their sign. Sizes are not drawn here, just the edge scales
    // stored, so blade positions differ from a GPU build with the same seed.
    Generate(build, candidates, farCounts, total, false,
             [&](std::uint32_t i, std::uint32_t, const Vector4& root, float sw, float sh, const S_GRASS_ELEMENT_PARAM&) {
                 m_positions[i] = Vector4{root.x, root.y, root.z, m_origin.w + 1.0f};
                 m_widthScales[i] = sw;
                 m_heightScales[i] = sh;
                 m_fades[i] = root.w;
             });
    m_built = 1;
    return true;
}

} // namespace fzgl::grass
