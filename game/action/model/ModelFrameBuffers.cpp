/*
 * Works out how many bytes a model object needs for its frame and points the object's fields into
 * the arena. AllocateModelFrameBuffers picks the joints form or the palette form and then adds the
 * blend weights; both forms store the skeleton index first and measure afterwards. The palette
 * mode, the scaled-joints value and the history setting are read from the object, so they must be
 * set before the palette form is called. The palette pointer left from the frame before is itself
 * an input: it decides whether there is history to keep.
 */
#include "game/action/model/ModelFrameBuffers.h"

#include "engine/math/MathTypes.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"

#include <cstring>

namespace {

constexpr std::uint64_t kFrameRowBytes = 16;

std::uint64_t FrameJointBytes(const fzgl::CModelObject& object) {
    return std::uint64_t{object.PosedCount()} * sizeof(Matrix44);
}

// Each palette group once, in the order the palette builder writes them: meshes in
// order, tessellated ones (kind 3) left out, the groups of their sub-meshes.
template <class Visit> void ForEachFramePaletteGroup(const fzgl::CModelObject& object, Visit visit) {
    const fzgl::S_MODEL_MESH_GROUP* group = object.Group();
    if (group == nullptr) return;
    const fzgl::CModelData& model = *object.modelData;
    // Lives across the mesh loop, so a run of sub-meshes sharing a palette counts once even when
    // it crosses into the next mesh: palettes 4, 4, 5 give two visits. The comparison is with the
    // group visited just before.
    const fzgl::S_MODEL_PALETTE* last = nullptr;
    for (std::uint32_t mi = 0; mi < group->MeshCount(); ++mi) {
        const fzgl::S_MODEL_MESH* mesh = group->Meshes()[mi];
        if (mesh->kind == 3) continue;
        for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
            const std::uint32_t index = mesh->Submeshes()[s];
            if (index >= model.m_submeshCount) continue;
            const std::uint32_t palette = model.m_submeshes[index].palette;
            if (palette >= model.m_paletteCount || &model.m_palettes[palette] == last) continue;
            last = &model.m_palettes[palette];
            visit(last->count);
        }
    }
}

} // namespace

std::uint32_t GetPaletteRowCount(const fzgl::CModelObject& object) {
    // 6 rows make an entry of 96 bytes, 3 rows one of 48. Whoever fills the palette must go by the
    // same mode and m_scaledJoints, or the entries outgrow their space.
    return object.m_paletteMode == fzgl::kPaletteDualQuaternions && object.m_scaledJoints == 1 ? 6 : 3;
}

bool AllocateModelFrameJoints(fzgl::CModelObject* object, std::uint32_t skeleton, fzgl::LinearArena* arena) {
    object->skeletonIndex = skeleton;
    object->m_paletteMode = fzgl::kPaletteMatrices;
    // This also ends the palette history: the next palette frame finds no previous palette and
    // takes a single one.
    object->m_paletteBuffer = nullptr;
    object->m_blendBuffer = nullptr;
    object->jointMatrices = static_cast<Matrix44*>(ArenaAlloc(arena, FrameJointBytes(*object)));
    return object->jointMatrices != nullptr;
}

bool AllocateModelFramePalette(fzgl::CModelObject* object, std::uint32_t skeleton, fzgl::LinearArena* arena) {
    object->skeletonIndex = skeleton;
    const fzgl::S_MODEL_MESH_GROUP* group = object->Group();
    const std::uint64_t rowBytes = GetPaletteRowCount(*object) * kFrameRowBytes;
    const std::uint64_t palette = group != nullptr ? std::uint64_t{group->paletteTotal} * rowBytes : 0;
    const std::uint64_t joints = FrameJointBytes(*object);
    object->m_blendBuffer = nullptr;
    // Read before the field is overwritten below; it is the source of the mode 1 copy.
    const void* previous = object->m_paletteBuffer;
    if (object->m_paletteHistory == 0 || previous == nullptr) {
        auto* block = static_cast<std::uint8_t*>(ArenaAlloc(arena, joints + palette));
        object->jointMatrices = reinterpret_cast<Matrix44*>(block);
        object->m_paletteBuffer = block != nullptr ? block + joints : nullptr;
        object->m_paletteReady = 0;
        return block != nullptr;
    }
    // With 10 entries of 48 bytes, palette is 480 and the block is joints + 960 bytes;
    // m_paletteBuffer points at the start of the doubled part.
    auto* block = static_cast<std::uint8_t*>(ArenaAlloc(arena, joints + 2 * palette));
    object->jointMatrices = reinterpret_cast<Matrix44*>(block);
    object->m_paletteBuffer = block != nullptr ? block + joints : nullptr;
    // The palette pointer is null by now, so a later call starts again with the single block.
    if (block == nullptr) return false;
    if (object->m_paletteHistory == 1) {
        // Last frame's arena is another buffer of the rotation, still whole this frame.
        std::memcpy(block + joints + palette, previous, palette);
    } else {
        std::uint8_t* cursor = block + joints;
        std::uint8_t* const end = block + joints + 2 * palette;
        ForEachFramePaletteGroup(*object, [&](std::uint32_t entries) {
            const std::uint64_t bytes = std::uint64_t{entries} * rowBytes;
            if (static_cast<std::uint64_t>(end - cursor) < 2 * bytes) return;
            std::memcpy(cursor + bytes, cursor, bytes);
            cursor += 2 * bytes;
        });
    }
    object->m_paletteReady |= 1;
    return true;
}

bool AllocateModelFrameBuffers(fzgl::CModelObject* object, std::uint32_t skeleton, fzgl::LinearArena* arena,
                               bool withPalette, bool withBlend) {
    const bool ok = withPalette ? AllocateModelFramePalette(object, skeleton, arena)
                                : AllocateModelFrameJoints(object, skeleton, arena);
    if (!ok) return false;
    if (!withBlend) return true;
    const fzgl::S_MODEL_EXTR_SET* table = object->modelData != nullptr ? object->modelData->m_extra : nullptr;
    // A table of 5 entries takes 80 bytes; a table with count 0 gets the same 48 as no table.
    const std::uint64_t bytes = table != nullptr && table->count != 0 ? std::uint64_t{table->count} * 16 : 48;
    object->m_blendBuffer = static_cast<Vector4*>(ArenaAlloc(arena, bytes));
    return object->m_blendBuffer != nullptr;
}
