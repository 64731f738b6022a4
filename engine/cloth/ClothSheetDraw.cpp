/*
 * Turns simulated particle positions into a drawable triangle mesh. CaptureClothSheets copies a
 * set's finished sheets into a frame, and DrawSheet later finds the mesh's sheet there by record
 * index. It checks that the model's layout can be filled from one stream, takes a slot of cached
 * streams, computes normals and rewrites the vertices. The index stream depends on the grid's
 * links alone, so it is built once when a slot is made, while vertices are written at each draw.
 */
#include "engine/cloth/ClothSheetDraw.h"

#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Vertex element usages and the float types of the declarations (one to four floats).
constexpr std::uint32_t kUsagePosition = 0;
constexpr std::uint32_t kUsageBlendWeight = 1;
constexpr std::uint32_t kUsageNormal = 3;
constexpr std::uint32_t kMaxSheetIndices = 6 * S_CLOTH_SHEET_FRAME::kPositions;
// The engine's discard lock: the dynamic stream is mapped itself. Every byte of it is
// written again each frame (WriteSheetVertex clears each vertex first), so the plain
// write lock's staging copy of the old contents, and the copy back, were needless.
constexpr std::uint32_t kWriteDiscard = 3;
constexpr std::uint32_t kIndex16 = 1;

// Rejects the no-neighbour mark and links past the sheet, so a link that passes can index the grid
// and the positions.
bool Linked(std::uint32_t j, std::uint32_t N) { return j != kClothNoNeighbour && j < N; }

// Writes one vertex in the declaration's stream-0 form: the position, a full first
// blend weight (the identity palette's slot 0 carries it), the normal; zero elsewhere.
void WriteSheetVertex(std::uint8_t* vertex, std::uint32_t stride, const S_VERTEX_ELEMENT* elements,
                      std::uint32_t count, const Vector4& position, const Vector4& normal) {
    std::memset(vertex, 0, stride);
    for (std::uint32_t e = 0; e < count; ++e) {
        const S_VERTEX_ELEMENT& element = elements[e];
        // Types 0 to 3 stand for one to four floats: type 2 is three floats, 12 bytes. Elements
        // skipped here keep the zeros of the clear above.
        if (element.stream != 0 || element.type > 3 || element.usageIndex != 0) continue;
        const std::uint32_t floats = element.type + 1u;
        // Taken as an unsigned 16-bit value, so the sum in the next test cannot wrap. With a
        // stride of 32, three floats at offset 24 would end at 36 and are skipped.
        const auto offset = static_cast<std::uint32_t>(static_cast<std::uint16_t>(element.offset));
        if (offset + floats * 4 > stride) continue;
        float value[4] = {0, 0, 0, 0};
        if (element.usage == kUsagePosition) {
            value[0] = position.x, value[1] = position.y, value[2] = position.z, value[3] = 1.0f;
        } else if (element.usage == kUsageNormal) {
            value[0] = normal.x, value[1] = normal.y, value[2] = normal.z;
        } else if (element.usage == kUsageBlendWeight) {
            value[0] = 1.0f;
        } else {
            continue;
        }
        std::memcpy(vertex + offset, value, floats * 4);
    }
}

} // namespace

const S_CLOTH_SHEET_FRAME::SSheet* S_CLOTH_SHEET_FRAME::Find(std::uint32_t reference) const {
    for (std::uint32_t s = 0; s < sheetCount && s < kSheets; ++s)
        if (sheets[s].reference == reference) return &sheets[s];
    return nullptr;
}

bool CaptureClothSheets(const CClothObjectSet* set, S_CLOTH_SHEET_FRAME* out) {
    if (out == nullptr) return false;
    // Cleared before the set is looked at, so a null set leaves an empty frame and not the sheets
    // of an earlier capture.
    out->Clear();
    return set != nullptr && set->ReadDrawnSheets(out);
}

// A 2 x 2 grid with 0, 1 above 2, 3 gives one quad from particle 0: triangles 0 1 2 and 1 3 2.
// Particles in the last row or column start no quad. A quad that does not fit is left out whole,
// so the result is a multiple of six. Indices are 16 bits wide, hence the bound on N.
std::uint32_t BuildClothSheetTriangles(std::uint32_t N, const S_CLOTH_NEIGHBOURS* grid, std::uint16_t* out,
                                       std::uint32_t capacity) {
    std::uint32_t written = 0;
    if (grid == nullptr || N > 0x10000u) return 0;
    for (std::uint32_t i = 0; i < N; ++i) {
        const std::uint32_t r = grid[i].nextInRow, c = grid[i].nextInColumn;
        if (!Linked(r, N) || !Linked(c, N)) continue;
        const std::uint32_t rc = grid[r].nextInColumn;
        if (!Linked(rc, N) || written + 6 > capacity) continue;
        for (std::uint32_t v : {i, r, c, r, rc, c}) out[written++] = static_cast<std::uint16_t>(v);
    }
    return written;
}

void ComputeClothSheetNormals(std::uint32_t N, const S_CLOTH_NEIGHBOURS* grid, const Vector4* positions,
                              Vector4* normals) {
    for (std::uint32_t i = 0; i < N; ++i) {
        const S_CLOTH_NEIGHBOURS& n = grid[i];
        // A missing neighbour is replaced by the particle itself, which makes the difference
        // one-sided at a border. Inside a flat grid of spacing 1 the differences are (2, 0, 0) and
        // (0, 2, 0), at a corner (1, 0, 0) and (0, 1, 0); both give +z after scaling.
        const std::uint32_t r0 = Linked(n.previousInRow, N) ? n.previousInRow : i;
        const std::uint32_t r1 = Linked(n.nextInRow, N) ? n.nextInRow : i;
        const std::uint32_t c0 = Linked(n.previousInColumn, N) ? n.previousInColumn : i;
        const std::uint32_t c1 = Linked(n.nextInColumn, N) ? n.nextInColumn : i;
        const Vector4 along = ClothSub(positions[r1], positions[r0]);
        const Vector4 down = ClothSub(positions[c1], positions[c0]);
        Vector4 normal = ClothCross3(along, down);
        const float l2 = ClothLengthSq3(normal);
        // Collapsed neighbours give a length near zero, and broken positions an infinite or NaN
        // one; all of these fall back to +z.
        normals[i] = l2 > 1e-12f && std::isfinite(l2) ? ClothScale(normal, 1.0f / std::sqrt(l2)) : Vector4{0, 0, 1, 0};
    }
}

CClothSheetStreams::~CClothSheetStreams() { Release(); }

// Gives up the slot's stream references and empties its key. TakeSlot does not match a slot
// without a vertex stream.
void CClothSheetStreams::DropSlot(SSlot& slot) {
    if (slot.vertices != nullptr) ReleaseRefLocked(slot.vertices);
    if (slot.indices != nullptr) ReleaseRefLocked(slot.indices);
    slot = SSlot{};
}

void CClothSheetStreams::Release() {
    for (SSlot& slot : m_slots) DropSlot(slot);
    m_next = 0;
}

CClothSheetStreams::SSlot* CClothSheetStreams::TakeSlot(const CModelData* model, std::uint32_t reference,
                                                        std::uint32_t count, std::uint32_t stride,
                                                        const S_CLOTH_NEIGHBOURS* grid) {
    // The grid is not part of the key: a slot found here keeps the indices built from the grid it
    // was made with.
    for (SSlot& slot : m_slots)
        if (slot.model == model && slot.reference == reference && slot.count == count && slot.stride == stride &&
            slot.vertices != nullptr)
            return &slot;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return nullptr;
    // A model's sheets come back every frame: the slots are taken in turn, the oldest
    // remade when a new sheet needs one.
    SSlot& slot = m_slots[m_next];
    m_next = (m_next + 1) % kSlots;
    // The old streams go before the new ones are made, so a failure below leaves this slot empty.
    DropSlot(slot);
    std::uint16_t indices[kMaxSheetIndices];
    const std::uint32_t indexCount = BuildClothSheetTriangles(count, grid, indices, kMaxSheetIndices);
    if (indexCount == 0) return nullptr;
    slot.vertices = device->CreateVertexStream(nullptr, std::uint64_t{count} * stride, 1);
    slot.indices = device->CreateIndexStream(indices, std::uint64_t{indexCount} * 2, kIndex16, 0);
    if (slot.vertices == nullptr || slot.indices == nullptr) {
        DropSlot(slot);
        return nullptr;
    }
    slot.model = model;
    slot.reference = reference;
    slot.count = count;
    slot.stride = stride;
    slot.indexCount = indexCount;
    return &slot;
}

bool CClothSheetStreams::DrawSheet(S_SG_PRIMSET_DRAW_STATE& draw, CDX11SynergisticGraphicsContext* context,
                                   CShader* shader, const S_CLOTH_SHEET_FRAME& frame) {
    const S_MODEL_MESH* mesh = draw.mesh;
    const CModelData* model = draw.object != nullptr ? draw.object->modelData : nullptr;
    if (mesh == nullptr || model == nullptr || mesh->submeshCount == 0) return false;
    const S_CLOTH_SHEET_FRAME::SSheet* sheet = frame.Find(mesh->recordIndex);
    // Also bounds the work below: at most 512 particles fit m_normals, need at most 3072 indices
    // and stay within 16-bit index range.
    if (sheet == nullptr || sheet->grid == nullptr || sheet->count == 0 ||
        sheet->first + sheet->count > S_CLOTH_SHEET_FRAME::kPositions)
        return false;
    // Every submesh of the mesh shares one single-stream layout.
    const std::uint32_t first = mesh->Submeshes()[0];
    if (first >= model->m_submeshCount) return false;
    const std::uint32_t layoutIndex = model->m_submeshes[first].layout;
    if (layoutIndex >= model->m_layoutCount) return false;
    const S_MODEL_VERTEX_LAYOUT& layout = model->m_layouts[layoutIndex];
    if (layout.bufferCount != 1 || layout.declaration == nullptr || layout.buffers[0] >= model->m_vertexBufferCount)
        return false;
    // The sheet is drawn as one geometry with one stride, so a submesh with a different layout
    // rules it out.
    for (std::uint32_t s = 1; s < mesh->submeshCount; ++s) {
        const std::uint32_t index = mesh->Submeshes()[s];
        if (index >= model->m_submeshCount || model->m_submeshes[index].layout != layoutIndex) return false;
    }
    const std::uint32_t stride = model->m_vertexBuffers[layout.buffers[0]].stride;
    if (stride == 0 || stride > 256) return false;
    SSlot* slot = TakeSlot(model, sheet->reference, sheet->count, stride, sheet->grid);
    if (slot == nullptr) return false;
    void* memory = nullptr;
    slot->vertices->LockAll(&memory, kWriteDiscard);
    if (memory == nullptr) return false;
    S_VERTEX_ELEMENT elements[kMaxVertexElements];
    const std::uint32_t elementCount = layout.declaration->GetElements(elements);
    // Scratch space shared by all sheets of this object; its contents matter only until the
    // vertices are written.
    Vector4* normals = m_normals;
    const Vector4* positions = frame.positions + sheet->first;
    ComputeClothSheetNormals(sheet->count, sheet->grid, positions, normals);
    auto* bytes = static_cast<std::uint8_t*>(memory);
    for (std::uint32_t i = 0; i < sheet->count; ++i)
        WriteSheetVertex(bytes + std::size_t{i} * stride, stride, elements, elementCount, positions[i], normals[i]);
    // The stream has to be unmapped before the draw may use it.
    slot->vertices->Unlock();
    S_SG_SHEET_GEOMETRY geometry;
    geometry.vertices = slot->vertices;
    geometry.stride = stride;
    geometry.indices = slot->indices;
    geometry.indexCount = slot->indexCount;
    if (!draw.DrawSheetMesh(context, shader, geometry)) return false;
    ++m_sheetsDrawn;
    return true;
}

} // namespace fzgl
