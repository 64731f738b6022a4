/*
 * Keeps a grid of cells, each holding a kind number with 0 for bare ground, and the blocks that
 * carry the blades of chosen cells. Each kind is a resource with its elements, whose edits are
 * noted in a list of changed kinds instead of rebuilding blocks at once. Changes to the origin,
 * extent or height function alter where blades stand, so they release all blocks and ask for an
 * update. Blocks point at resources and vertex slots owned by the scene, so blocks must go before
 * either.
 */
#include "engine/environment/GrassScene.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/environment/VegetationObject.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"

#include <cmath>
#include <cstring>

namespace fzgl::grass {

// Must describe S_GRASS_VERTEX exactly as CBlock::BuildGpu copies it into the stream. Initialize
// passes the count 7 separately, so a new entry needs a change there too.
const S_VERTEX_ELEMENT kGrassVertexElements[7] = {
    {0, 0, 2, 0, 0, 0}, {0, 12, 0, 0, 1, 0}, {0, 16, 2, 0, 4, 0}, {0, 28, 2, 0, 3, 0},
    {0, 40, 2, 0, 6, 0}, {0, 52, 1, 0, 5, 0}, {0, 60, 13, 0, 10, 0},
};

namespace {

// An empty array still asks for one byte, so that null can mean failure alone. The memory is
// zeroed, which makes new cells bare and new heights 0.
void* AllocGrassArray(IMemoryAllocator* allocator, std::uint64_t bytes) {
    return allocator->AllocAlignedZeroed(bytes ? bytes : 1, 16, S_ALLOC_INFO{kVegetationAllocTag, 0, 0});
}

void FreeGrassArray(IMemoryAllocator* allocator, void** array) {
    if (*array) allocator->Free(*array);
    *array = nullptr;
}

template <class T>
void FreeGrassArrayOf(IMemoryAllocator* allocator, T** array) {
    // A T** cannot be passed as a void**, so the pointer goes through a local copy and the
    // original is cleared separately.
    void* p = *array;
    FreeGrassArray(allocator, &p);
    *array = nullptr;
}

} // namespace

// --- elements and kinds ---

void CGrassElement::Destroy() { DeleteVegetationObject(this); }

// The cell is baked into texture coordinates at build time, so blades already built keep the old
// one until their block is rebuilt.
void CGrassElement::SetAtlasCell(std::uint32_t row, std::uint32_t column) {
    m_parameters.atlasRow = row;
    m_parameters.atlasColumn = column;
    if (m_scene) m_scene->MarkKindChanged(m_resource);
}

// Both values are checked before either is stored, so a refused call changes nothing.
bool CGrassElement::SetWidthRange(float base, float range) {
    if (base < 0.0f || range < 0.0f) return false;
    m_parameters.widthBase = base;
    m_parameters.widthRange = range;
    if (m_scene) m_scene->MarkKindChanged(m_resource);
    return true;
}

bool CGrassElement::SetHeightRange(float base, float range) {
    if (base < 0.0f || range < 0.0f) return false;
    m_parameters.heightBase = base;
    m_parameters.heightRange = range;
    // The new height can be lower than the old one, and GetCellBounds takes the top of its box
    // from the maximum.
    if (m_resource) m_resource->RecomputeMaxBladeHeight();
    if (m_scene) m_scene->MarkKindChanged(m_resource);
    return true;
}

// Zero is accepted and simply yields no candidates in CountBlades.
bool CGrassElement::SetDensity(float density) {
    if (density < 0.0f) return false;
    m_parameters.density = density;
    if (m_scene) m_scene->MarkKindChanged(m_resource);
    return true;
}

// The elements belong to their kind and go with it.
void CGrassResource::Destroy() {
    for (std::uint32_t i = 0; i < m_elementCount; ++i) m_elements[i]->Destroy();
    m_elementCount = 0;
    DeleteVegetationObject(this);
}

// Returns null when the kind is full; the limit also protects the fixed arrays of that length in
// CBlock's builds. Adding can just raise the maximum height, so no rescan is needed.
CGrassElement* CGrassResource::AddElement(const S_GRASS_ELEMENT_PARAM& parameters) {
    if (m_elementCount >= kGrassElementsPerKind) return nullptr;
    CGrassElement* element = NewVegetationObject<CGrassElement>(m_elementAllocator);
    if (!element) return nullptr;
    element->m_scene = m_scene;
    element->m_resource = this;
    element->m_parameters = parameters;
    const float height = parameters.heightBase + parameters.heightRange;
    if (height > m_maxBladeHeight) m_maxBladeHeight = height;
    m_elements[m_elementCount++] = element;
    return element;
}

void CGrassResource::RecomputeMaxBladeHeight() {
    m_maxBladeHeight = 0.0f;
    for (std::uint32_t i = 0; i < m_elementCount; ++i) {
        const S_GRASS_ELEMENT_PARAM& p = m_elements[i]->m_parameters;
        if (p.heightBase + p.heightRange > m_maxBladeHeight) m_maxBladeHeight = p.heightBase + p.heightRange;
    }
}

bool CGrassResource::RemoveElement(CGrassElement* element) {
    for (std::uint32_t i = 0; i < m_elementCount; ++i) {
        if (m_elements[i] != element) continue;
        element->Destroy();
        // Later elements move down one place, keeping their order but changing their index.
        for (std::uint32_t j = i + 1; j < m_elementCount; ++j) m_elements[j - 1] = m_elements[j];
        m_elements[--m_elementCount] = nullptr;
        RecomputeMaxBladeHeight();
        if (m_scene) m_scene->MarkKindChanged(this);
        return true;
    }
    return false;
}

bool CGrassResource::SetAtlasSize(std::uint32_t rows, std::uint32_t columns) {
    // CBlock::BuildGpu divides by both numbers.
    if (rows == 0 || columns == 0) return false;
    m_atlasRows = rows;
    m_atlasColumns = columns;
    if (m_scene) m_scene->MarkKindChanged(this);
    return true;
}

// --- the scene ---

CScene* CScene::Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, const S_GRASS_SCENE_PARAM& p,
                       std::uint32_t maxBladesPerBlock) {
    // The blade limit matters for the index buffer, whose entries have 16 bits.
    if (p.rows == 0 || p.columns == 0 || maxBladesPerBlock == 0 || maxBladesPerBlock > kGrassMaxBladesPerBlock)
        return nullptr;
    // At most 2^24 cells, which keeps every cell index exact when GetCellSeed turns it into a
    // float.
    if (std::uint64_t{p.rows} * p.columns > 0x1000000u) return nullptr;
    // CPU mode makes no graphics objects and so works without a device.
    if (!p.cpuMode && !device) return nullptr;
    CScene* scene = NewVegetationObject<CScene>(allocator);
    if (!scene) return nullptr;
    scene->m_blockAllocator = scene->m_allocator;
    // Factors become world units: an extent factor of 64 with unit scale 1 gives 6400.
    scene->m_extentX = p.extentXFactor * p.unitScale * 100.0f;
    scene->m_extentZ = p.extentZFactor * p.unitScale * 100.0f;
    scene->m_bladeScale = p.unitScale * 100.0f;
    scene->m_rows = p.rows;
    scene->m_columns = p.columns;
    scene->m_maxBlocks = p.maxBlocks;
    scene->m_maxDistance = p.maxDistance;
    scene->m_vertexBudget = p.vertexBudget;
    scene->m_cpuMode = p.cpuMode;
    scene->m_maxBlades = maxBladesPerBlock;
    if (!scene->Initialize(device)) {
        scene->Release();
        return nullptr;
    }
    return scene;
}

// Leaves a partly set up scene behind on failure; Create then releases it. CPU mode skips the
// declaration, the index buffer and the slots but still needs the cell arrays.
bool CScene::Initialize(CDX11GraphicsDevice* device) {
    if (!m_cpuMode) {
        m_declaration = device->CreateVertexDeclaration(kGrassVertexElements, 7);
        const std::uint64_t indexBytes = std::uint64_t{m_maxBlades} * kGrassIndicesPerBlade * 2;
        m_indices = device->CreateIndexStream(nullptr, indexBytes, 1, 0);
        if (!m_declaration || !m_indices) return false;
        void* data = nullptr;
        m_indices->LockAll(&data, 1);
        if (!data) return false;
        auto* index = static_cast<std::uint16_t*>(data);
        for (std::uint32_t i = 0; i < m_maxBlades; ++i) {
            // Two triangles a blade over corners bottom left, bottom right, top left, top right:
            // blade 1 gets 4, 6, 7 and 7, 5, 4. Sixteen bits reach vertex 65535, the last corner
            // of blade 16383.
            const auto b = static_cast<std::uint16_t>(4 * i);
            const std::uint16_t six[6] = {b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3),
                                          static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 1), b};
            std::memcpy(index + 6 * i, six, sizeof six);
        }
        m_indices->Unlock();
        m_fixedBytes += indexBytes;
        if (!CreateVertexSlots()) return false;
    }
    const std::uint64_t cells = std::uint64_t{m_rows} * m_columns;
    FreeGrassArrayOf(m_allocator, &m_visible);
    FreeGrassArrayOf(m_allocator, &m_cellKinds);
    m_visible = static_cast<std::uint8_t*>(AllocGrassArray(m_allocator, cells));
    m_cellKinds = static_cast<std::uint8_t*>(AllocGrassArray(m_allocator, cells));
    if (!m_visible || !m_cellKinds) return false;
    // With fixed bounds there are no cell heights to store.
    if (!m_fixedBounds) {
        FreeGrassArrayOf(m_allocator, &m_cellHeights);
        m_cellHeights = static_cast<std::int16_t*>(AllocGrassArray(m_allocator, cells * 2));
        if (!m_cellHeights) return false;
    }
    // The list has room for kGrassNewCells blocks beyond the normal maximum. It grows but does not
    // shrink here, and the pointers already held are carried over.
    const std::uint32_t capacity = m_maxBlocks + kGrassNewCells;
    if (m_blockCapacity < capacity) {
        auto* blocks = static_cast<CBlock**>(AllocGrassArray(m_blockAllocator, std::uint64_t{capacity} * sizeof(CBlock*)));
        if (!blocks) return false;
        if (m_blocks) {
            std::memcpy(blocks, m_blocks, sizeof(CBlock*) * m_blockCount);
            m_blockAllocator->Free(m_blocks);
        }
        m_blocks = blocks;
        m_blockCapacity = capacity;
    }
    return true;
}

// Replaces the whole slot array, so no block may still hold a slot: SetMaxBlocks and Reset release
// the blocks first.
bool CScene::CreateVertexSlots() {
    ReleaseVertexSlots();
    m_slots = static_cast<S_GRASS_VERTEX_SLOT*>(
        AllocGrassArray(m_allocator, std::uint64_t{m_maxBlocks} * sizeof(S_GRASS_VERTEX_SLOT)));
    if (!m_slots) return false;
    for (std::uint32_t i = 0; i < m_maxBlocks; ++i) m_slots[i] = S_GRASS_VERTEX_SLOT{nullptr, 0, 0, kGrassSlotFree, 0};
    return true;
}

// m_maxBlocks is the array's length, so this has to run before that number changes.
void CScene::ReleaseVertexSlots() {
    if (!m_slots) return;
    for (std::uint32_t i = 0; i < m_maxBlocks; ++i)
        if (m_slots[i].buffer) ReleaseRefLocked(m_slots[i].buffer);
    FreeGrassArrayOf(m_allocator, &m_slots);
    m_bytesInUse = 0;
}

// Blocks go first because releasing one writes to its slot, and the kinds go after the blocks that
// point at them.
void CScene::Destroy() {
    ReleaseBlocks();
    ReleaseVertexSlots();
    if (m_declaration) ReleaseRefLocked(m_declaration);
    if (m_indices) ReleaseRefLocked(m_indices);
    FreeGrassArrayOf(m_allocator, &m_cellKinds);
    FreeGrassArrayOf(m_allocator, &m_cellHeights);
    for (CGrassResource*& r : m_resources) {
        if (r) r->Destroy();
        r = nullptr;
    }
    FreeGrassArrayOf(m_allocator, &m_visible);
    FreeGrassArrayOf(m_blockAllocator, &m_blocks);
    DeleteVegetationObject(this);
}

// Numbers are handed out from the top: slot 0 becomes kind kGrassKinds - 1, slot 1 the one below.
// A return of 0 means all usable slots are taken.
std::uint8_t CScene::AddResource(std::uint32_t atlasRows, std::uint32_t atlasColumns) {
    // The last slot's number would be 0, which cells read as bare ground: it stays unused.
    for (std::uint32_t s = 0; s + 1 < kGrassKinds; ++s) {
        if (m_resources[s]) continue;
        const auto kind = static_cast<std::uint8_t>(kGrassKinds - 1 - s);
        CGrassResource* r = NewVegetationObject<CGrassResource>(m_allocator);
        if (!r) return kind;
        r->m_elementAllocator = m_allocator;
        r->m_scene = this;
        r->SetAtlasSizeRaw(atlasRows, atlasColumns);
        r->m_kind = kind;
        m_resources[s] = r;
        return kind;
    }
    return 0;
}

// The reverse of the numbering in AddResource. Kind 0 and numbers past the range give null before
// the index is formed.
CGrassResource* CScene::GetResource(std::uint32_t kind) const {
    return kind >= 1 && kind < kGrassKinds ? m_resources[kGrassKinds - 1 - kind] : nullptr;
}

// Everything that refers to the kind is cleared before it is destroyed: cells become bare, its
// blocks are released and its entry in the changed list is emptied.
bool CScene::RemoveResource(std::uint32_t kind) {
    CGrassResource* r = GetResource(kind);
    if (!r) return false;
    const std::uint64_t cells = std::uint64_t{m_rows} * m_columns;
    for (std::uint64_t i = 0; i < cells; ++i)
        if (m_cellKinds[i] == kind) m_cellKinds[i] = 0;
    for (std::uint32_t i = 0; i < m_blockCount;) {
        // Releasing moves the next block into place i, so i advances just when the block stays.
        if (m_blocks[i]->m_resource == r) ReleaseBlockAt(i);
        else ++i;
    }
    for (CGrassResource*& changed : m_changedKinds)
        if (changed == r) changed = nullptr;
    m_resources[kGrassKinds - 1 - kind] = nullptr;
    r->Destroy();
    return true;
}

// Records the kind without touching any block. The search ends at the first entry that matches or
// is empty; with neither, the call does nothing.
void CScene::MarkKindChanged(CGrassResource* resource) {
    if (!resource) return;
    for (CGrassResource*& entry : m_changedKinds) {
        if (entry == resource) return;
        if (!entry) {
            entry = resource;
            return;
        }
    }
}

// Changes the map alone; a block already standing on the cell keeps its blades.
// SetCellKindAndRebuild is the call that refreshes it.
bool CScene::SetCellKind(std::uint32_t row, std::uint32_t column, std::uint8_t kind) {
    if (row >= m_rows || column >= m_columns) return false;
    SetCellKindUnchecked(row, column, kind);
    return true;
}

// The caller guarantees the range, as no check stands between it and the array.
void CScene::SetCellKindUnchecked(std::uint32_t row, std::uint32_t column, std::uint8_t kind) {
    m_cellKinds[GetCellIndex(row, column)] = kind;
}

// The map needs one byte for each cell in the grid's own order. Zeros leave a cell alone, so
// merging can replace kinds but not clear them.
void CScene::MergeCellKinds(const std::uint8_t* map) {
    if (!map) return;
    const std::uint64_t cells = std::uint64_t{m_rows} * m_columns;
    for (std::uint64_t i = 0; i < cells; ++i)
        if (map[i]) m_cellKinds[i] = map[i];
}

// Outside the grid reads as bare ground.
std::uint8_t CScene::GetCellKind(std::uint32_t row, std::uint32_t column) const {
    return row < m_rows && column < m_columns ? m_cellKinds[GetCellIndex(row, column)] : 0;
}

// Heights are in hundreds of units, as GetCellBounds multiplies them by 100. The call is ignored
// once SetFixedHeight has freed the array, and a later RebuildHeights overwrites the value.
void CScene::SetCellHeight(std::uint32_t row, std::uint32_t column, std::int16_t height) {
    if (m_cellHeights && row < m_rows && column < m_columns) m_cellHeights[GetCellIndex(row, column)] = height;
}

std::int16_t CScene::GetCellHeight(std::uint32_t row, std::uint32_t column) const {
    return m_cellHeights && row < m_rows && column < m_columns ? m_cellHeights[GetCellIndex(row, column)] : 0;
}

bool CScene::SetCellKindAndRebuild(CDX11GraphicsDevice* device, std::uint32_t row, std::uint32_t column,
                                   std::uint8_t kind) {
    if (row >= m_rows || column >= m_columns) return false;
    if (kind != 0) {
        if (CBlock* block = FindBlock(row, column)) {
            // Without this, BuildGpu would find the block built at the same level and keep the old
            // kind's blades.
            block->ReleaseData();
            block->m_resource = GetResource(kind);
            block->m_seed = GetCellSeed(row, column);
            BuildBlock(block, device, false);
        }
    }
    SetCellKindUnchecked(row, column, kind);
    return true;
}

// Samples the ground at each cell's middle; without a callback all heights become 0. A height of
// 250 is stored as 2 and -50 as -1.
void CScene::RebuildHeights() {
    if (!m_cellHeights) return;
    const float cw = GetCellWidth(), cd = GetCellDepth();
    for (std::uint32_t r = 0; r < m_rows; ++r) {
        for (std::uint32_t c = 0; c < m_columns; ++c) {
            float h = 0.0f;
            if (m_heightFunction)
                h = m_heightFunction((static_cast<float>(c) + 0.5f) * cw + m_origin.x,
                                     (static_cast<float>(r) + 0.5f) * cd + m_origin.z, m_heightUser);
            // Hundreds, rounded down so the box's bottom stays under the ground; ground
            // below zero keeps its sign.
            float hundreds = std::floor(h / 100.0f);
            // Written as a negated comparison so that a NaN from the callback also ends up at the
            // lower limit instead of reaching the cast.
            if (!(hundreds >= -32768.0f)) hundreds = -32768.0f;
            if (hundreds > 32767.0f) hundreds = 32767.0f;
            m_cellHeights[GetCellIndex(r, c)] = static_cast<std::int16_t>(hundreds);
        }
    }
}

// The same function and user pointer return early, sparing a full rebuild. Otherwise the blocks
// must go, since the ground height is baked into each blade's root.
void CScene::SetHeightCallback(GrassHeightFunction function, void* user) {
    if (function == m_heightFunction && user == m_heightUser) return;
    m_heightFunction = function;
    m_heightUser = user;
    RebuildHeights();
    ReleaseBlocks();
}

// The distance factor counts for level 0 alone. Level 1 gets -1, which ChooseGrassLevel reads as
// no far limit. Blocks already built are left as they are.
bool CScene::SetLodLevel(std::uint32_t index, float fraction, float distanceFactor) {
    if (index > 1) return false;
    m_levels[index].fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    m_levels[index].distanceFactor = index == 0 ? distanceFactor : -1.0f;
    return true;
}

// Switches bounds to one height range for the whole grid. Without the array, RebuildHeights and
// SetCellHeight do nothing from here on. Blades are unaffected, so the blocks stay.
void CScene::SetFixedHeight(float bottom, float top) {
    m_fixedBottom = bottom;
    m_fixedTop = top;
    m_fixedBounds = 1;
    FreeGrassArrayOf(m_allocator, &m_cellHeights);
}

// Blades store fade distances worked out from the old maximum; blocks that are kept go on using
// them until rebuilt.
void CScene::SetMaxDistance(float distance, bool releaseBlocks) {
    m_maxDistance = distance;
    if (releaseBlocks) ReleaseBlocks();
}

void CScene::SetOrigin(const Vector4& origin) {
    // The origin must be stored before RebuildHeights, which samples the ground relative to it.
    m_origin = origin;
    RebuildHeights();
    ReleaseBlocks();
}

void CScene::SetExtent(float x, float z) {
    m_extentX = x;
    m_extentZ = z;
    RebuildHeights();
    ReleaseBlocks();
}

void CScene::SetEdgeSoftness(float softness) {
    // Keeps the band's start in CBlock::Generate, 1 - softness, between 0 and 1; softness 0 turns
    // the edge handling off.
    m_edgeSoftness = softness < 0.0f ? 0.0f : (softness > 1.0f ? 1.0f : softness);
}

// Blocks and slots are released while m_maxBlocks still holds the old count, which the slot loop
// needs.
bool CScene::SetMaxBlocks(std::uint32_t n) {
    ReleaseBlocks();
    ReleaseVertexSlots();
    m_maxBlocks = n;
    const std::uint32_t capacity = n + kGrassNewCells;
    if (m_blockCapacity < capacity) {
        // The list is empty by now, so it is replaced without copying. Setting the capacity to 0
        // first keeps it true if the allocation fails.
        FreeGrassArrayOf(m_blockAllocator, &m_blocks);
        m_blockCapacity = 0;
        m_blocks = static_cast<CBlock**>(AllocGrassArray(m_blockAllocator, std::uint64_t{capacity} * sizeof(CBlock*)));
        if (!m_blocks) return false;
        m_blockCapacity = capacity;
    }
    return m_cpuMode || CreateVertexSlots();
}

// Closes the gap and keeps the order of the rest, so indexes above i drop by one.
void CScene::ReleaseBlockAt(std::uint32_t i) {
    m_blocks[i]->Destroy();
    for (std::uint32_t j = i + 1; j < m_blockCount; ++j) m_blocks[j - 1] = m_blocks[j];
    m_blocks[--m_blockCount] = nullptr;
}

void CScene::ReleaseBlocks() {
    for (std::uint32_t i = 0; i < m_blockCount; ++i) {
        m_blocks[i]->Destroy();
        m_blocks[i] = nullptr;
    }
    m_blockCount = 0;
    // With no blocks left, the flag requests an update even if nothing else has changed.
    m_needsUpdate = 1;
}

// Drops all blades and their buffers but keeps kinds, cells and settings.
bool CScene::Reset() {
    ReleaseBlocks();
    return m_cpuMode || CreateVertexSlots();
}

CBlock* CScene::FindBlock(std::uint32_t row, std::uint32_t column) const {
    for (std::uint32_t i = 0; i < m_blockCount; ++i)
        if (m_blocks[i]->m_row == row && m_blocks[i]->m_column == column) return m_blocks[i];
    return nullptr;
}

// Builds the mask CBlock::Generate reads. Bits 0 to 3 stand for row - 1, row + 1, column - 1 and
// column + 1, set when that side has grass or lies outside the grid, so the outer border is not
// thinned. Bits 4 to 7 mark a side with another kind. Cell (0, 0) with bare ground at row 1 and
// another kind at column 1 gives 1 + 4 + 8 + 0x80 = 0x8D.
std::uint32_t CScene::GetNeighbourMask(std::uint32_t row, std::uint32_t column) const {
    if (!m_edgeTreatment || row >= m_rows || column >= m_columns) return 0;
    const std::uint8_t k = m_cellKinds[GetCellIndex(row, column)];
    // Signed, so that row 0 minus 1 is -1 and not a huge number.
    const std::int64_t r = row, c = column;
    const std::int64_t at[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const bool inside = at[i][0] >= 0 && at[i][0] < m_rows && at[i][1] >= 0 && at[i][1] < m_columns;
        const std::uint8_t kind =
            inside ? m_cellKinds[static_cast<std::uint64_t>(at[i][0]) * m_columns + static_cast<std::uint64_t>(at[i][1])]
                   : 0;
        if (!inside || kind != 0) mask |= 1u << i;
        if (inside && kind != 0 && kind != k) mask |= 16u << i;
    }
    return mask;
}

std::uint32_t CScene::GetCellSeed(std::uint32_t row, std::uint32_t column) const {
    // The fraction of index times constant spreads neighbouring cells far apart: index 2 gives
    // about 0.7249 and index 3 about 0.0873, so roughly 72.5 and 8.7 million before the base is
    // added. The same cell and base give the same seed, which makes rebuilt blocks repeat their
    // blades.
    const float s = static_cast<float>(GetCellIndex(row, column)) * 0.36243606f;
    const float seed = (s - std::trunc(s)) * 1.0e8f + static_cast<float>(m_seedBase);
    // 4294967040 is the largest float below 2^32; anything from there up takes a fixed seed, since
    // the cast would otherwise be undefined.
    return seed < 4294967040.0f ? static_cast<std::uint32_t>(seed) : 0xFFFFFF00u;
}

// Bare cells return false and leave the box untouched. The box is relative to the grid's corner:
// m_origin is not added, unlike in the blade roots.
bool CScene::GetCellBounds(std::uint32_t row, std::uint32_t column, S_AABB* box) const {
    const std::uint8_t kind = GetCellKind(row, column);
    if (kind == 0) return false;
    const float cw = GetCellWidth(), cd = GetCellDepth();
    const CGrassResource* r = GetResource(kind);
    const float blades = r ? r->m_maxBladeHeight : 0.0f;
    float bottom, top;
    // Without stored heights the fixed range serves, with the tallest blade added to its top.
    if (m_fixedBounds || !m_cellHeights) {
        bottom = m_fixedBottom;
        top = blades + m_fixedTop;
    } else {
        // Stored hundreds become units again: 2 gives a bottom of 200.
        bottom = static_cast<float>(m_cellHeights[GetCellIndex(row, column)]) * 100.0f;
        top = bottom + blades;
    }
    box->minimum = Vector4{static_cast<float>(column) * cw, bottom, static_cast<float>(row) * cd, 0.0f};
    box->maximum = Vector4{static_cast<float>(column + 1) * cw, top, static_cast<float>(row + 1) * cd, 0.0f};
    return true;
}

} // namespace fzgl::grass
