#pragma once
// Scene coordinators of the model kinds other than the actors' main models: the objects
// one view (or one shadow cascade) draws in an update frame are collected per depth
// level, and `End` places every primitive set of them into one entry array by a counting
// sort: per draw layer the opaque group near to far, then the blended group far to near.
// An object whose instanced copies are drawn by another copy keeps its entries with a
// null draw state. Records and instance counters come from the frame's linear buffer;
// entries and draw states from one block sized at `Initialize`, and an add that would
// not fit is dropped whole.
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"
#include "game/action/model/PrimSetListDrawer.h"
#include "game/render/FrameLinearBuffer.h"
#include "source/system/LogFile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

struct S_HAIR_TESSELLATION;

// What a coordinator keeps per emitted object for its entries; the shader index is the
// sort bias.
struct SCoordinatorDrawState {
    const void* copied[4] = {};
    const Vector4* colour = nullptr;
    std::uint16_t flags = 0;
    std::int16_t sortBias = 0;
    std::uint16_t instanceCount = 0;
    std::uint16_t firstInstance = 0;
    std::uint16_t keep = 0;
    std::uint16_t firstInstanceAgain = 0;
    std::uint8_t paletteStride = 3;
    std::uint8_t skinningMode = 0;
    std::uint8_t paletteBuffering = 0;
    std::uint8_t skinningExtra = 0;
    std::uint32_t meshValue = 0;
    fzgl::S_MODEL_OBJECT* object = nullptr;
    // The object's posed joints as the list was built: the update side reserves the
    // next frame's joint array in the same object while this frame's list is drawn.
    const Matrix44* joints = nullptr;
    std::uint32_t jointCount = 0;
    // The external skeleton's model as the list was built: the update side re-links a
    // held model (a weapon in its holder's hand) while this frame's list is drawn.
    const fzgl::CModelData* externalModel = nullptr;
    // The object's own light set, drawn in place of the view's (null: the view's).
    fzgl::CSceneContext* sceneContext = nullptr;
    // The object's hair as this frame tessellates it, one record per hair record of its
    // model (null: the object has no tessellation table, and its tessellated meshes draw
    // nothing).
    const S_HAIR_TESSELLATION* tessellation = nullptr;
    std::uint32_t tessellationCount = 0;
};

namespace fzgl {

// A primitive set to draw: the mesh record and its object's draw state (null: skipped).
template <class T, class DrawState>
struct S_SG_PRIMSET {
    const S_MODEL_MESH* primSet = nullptr;
    DrawState* drawState = nullptr;
};

} // namespace fzgl

template <class T>
using TCoordinatorEntry = fzgl::S_SG_PRIMSET<T, SCoordinatorDrawState>;
using SCoordinatorDrawWork = SPrimSetDrawWorkOf<SCoordinatorDrawState>;

template <class T>
const SCoordinatorDrawState* PrimSetDrawStateOf(const TCoordinatorEntry<T>& entry) {
    return entry.drawState;
}

// index = offset + (shader index + shader slot) x stride, signed; outside the table (the
// bias and slot come from model data) the entry has no shader.
template <class T>
fzgl::CShader* PrimSetShaderOf(const SPrimSetScene& scene, const TCoordinatorEntry<T>& entry) {
    if (scene.shaders == nullptr || entry.drawState == nullptr || entry.primSet == nullptr) return nullptr;
    const std::int64_t index =
        std::int64_t{scene.offset} +
        (std::int64_t{entry.drawState->sortBias} + std::int64_t{entry.primSet->shaderIndex}) * std::int64_t{scene.stride};
    return index >= 0 && index < std::int64_t{SPrimSetScene::kShaderEntries} ? scene.shaders[index] : nullptr;
}

template <class T>
void SetupPrimitiveSetDraw(SPrimSetScene& scene, const TCoordinatorEntry<T>& entry, SCoordinatorDrawWork& work) {
    PreparePrimSetStates(scene, PrimSetShaderOf(scene, entry), *entry.primSet, entry.drawState->colour,
                         entry.drawState->flags, work.passKind, entry.drawState->sceneContext);
}

// Per kind, `DrawPrimSetMesh(T&, mesh, state, context, shader)` draws one mesh by its
// draw kind; this fills the work and hands over.
template <class T>
void DrawPrimitiveSet(const TCoordinatorEntry<T>& entry, SCoordinatorDrawWork& work,
                      fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader) {
    work.previousState = work.state;
    work.mesh = entry.primSet;
    work.state = entry.drawState;
    if (entry.drawState->object == nullptr) return;
    DrawPrimSetMesh(static_cast<T&>(*entry.drawState->object), *entry.primSet, *entry.drawState, context, shader);
}

// The model draw of one mesh with the object's posed joints and the state's instances.
void DrawCoordinatorMesh(fzgl::S_MODEL_OBJECT& object, const fzgl::S_MODEL_MESH& mesh,
                         const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                         fzgl::CShader* shader, bool rigid);

namespace fzgl {

template <class S>
class CSceneCoordinatorTemplate;

template <class T, class DrawState>
class CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DrawState>> {
public:
    using Entry = S_SG_PRIMSET<T, DrawState>;
    static constexpr std::uint32_t kLayers = 256;
    // Placement kinds: split by the mesh group, all blended, all opaque.
    enum EPlacement : std::uint16_t { kSplit = 0, kAllBlended = 1, kAllOpaque = 2 };

    CSceneCoordinatorTemplate() = default;
    virtual ~CSceneCoordinatorTemplate() = default;
    CSceneCoordinatorTemplate(const CSceneCoordinatorTemplate&) = delete;
    CSceneCoordinatorTemplate& operator=(const CSceneCoordinatorTemplate&) = delete;

    // One zeroed block for the level heads, entries and draw states; an earlier block is
    // dropped. False (no block) for fewer than two levels or when memory runs out.
    bool Initialize(std::uint32_t levelCount, std::uint32_t entryCapacity, std::uint32_t drawStateCapacity);
    // False when a frame is open already or there is no block.
    bool Begin(SFrameLinearBuffer* frameBuffer);
    // False, and nothing added, when no frame is open, the level is past the last, a
    // primitive set's layer (sort bias + shader slot) lies outside 0..255, the entries or
    // draw states would not fit, or the frame buffer has no room for the record.
    bool AddPrimSetToDisplayList(T* object, std::uint32_t level, std::uint16_t placementKind, std::uint8_t meshGroup,
                                 std::uint16_t drawFlags, std::int16_t sortBias, const Vector4* colour);
    void End();
    // The opaque then the blended range, each with its pass's states.
    virtual void Draw(SPrimSetScene& scene);

    bool IsOpen() const { return m_frameState >= 0; }
    std::uint32_t GetOpaqueTotal() const { return m_opaqueTotal; }
    std::uint32_t GetBlendTotal() const { return m_blendTotal; }
    std::uint32_t GetEntryCapacity() const { return m_entryCapacity; }
    std::uint32_t GetDrawStateCount() const { return m_drawStateCount; }
    std::uint32_t GetDrawStateCapacity() const { return m_drawStateCapacity; }
    const Entry* GetEntries() const { return m_entries; }
    const DrawState* GetDrawStates() const { return m_drawStates; }
    std::uint32_t GetDroppedCount() const { return m_dropped; }
    // {first, most} of the ranges Draw and the frame publication take.
    void SetDrawRanges(std::uint32_t opaqueStart, std::uint32_t opaqueCount, std::uint32_t blendStart,
                       std::uint32_t blendCount) {
        m_opaqueDrawStart = opaqueStart, m_opaqueDrawCount = opaqueCount;
        m_blendDrawStart = blendStart, m_blendDrawCount = blendCount;
    }
    std::uint32_t GetOpaqueDrawStart() const { return m_opaqueDrawStart; }
    std::uint32_t GetOpaqueDrawCount() const { return m_opaqueDrawCount; }
    std::uint32_t GetBlendDrawStart() const { return m_blendDrawStart; }
    std::uint32_t GetBlendDrawCount() const { return m_blendDrawCount; }

protected:
    // The entries and count of each range Draw takes.
    void DrawRangeCounts(std::uint32_t* opaque, std::uint32_t* blend) const;
    void DrawRange(SPrimSetScene& scene, const Entry* entries, std::uint32_t count, std::uint32_t passKind);

private:
    struct SObjectRecord {
        std::uint32_t meshValue;
        std::uint8_t paletteStride, skinningMode, paletteBuffering, skinningExtra;
        std::uint8_t meshGroup, variant;
        std::uint16_t placementKind;
        float sortValue;
        std::uint16_t drawFlags;
        std::int16_t sortBias;
        const Vector4* colour;
        S_INSTANCE_SECTION_ENTRY* counter;
        std::uint32_t instanceIndex;
        const void* copied[4];
        T* object;
        SObjectRecord* next;
    };
    bool CountPrimSets(const SObjectRecord& record, bool add);
    bool CountInstance(SObjectRecord& record);
    bool Emit(SObjectRecord& record, DrawState* state);
    void Place(const SObjectRecord& record, DrawState* state, std::uint32_t* opaqueCursor, std::uint32_t* blendCursor);
    void Drop(const char* why);

    std::unique_ptr<std::uint64_t[]> m_storage;
    SObjectRecord** m_levels = nullptr;
    std::uint32_t m_levelCount = 0;
    std::int32_t m_frameState = -1;
    std::uint32_t m_opaqueLayerCount[kLayers] = {};
    std::uint32_t m_blendLayerCount[kLayers] = {};
    std::uint32_t m_opaqueTotal = 0;
    std::uint32_t m_blendTotal = 0;
    std::uint32_t m_entryCapacity = 0;
    Entry* m_entries = nullptr;
    DrawState* m_drawStates = nullptr;
    std::uint32_t m_drawStateCount = 0;
    std::uint32_t m_drawStateCapacity = 0;
    std::uint32_t m_opaqueDrawStart = 0, m_opaqueDrawCount = 0;
    std::uint32_t m_blendDrawStart = 0, m_blendDrawCount = 0;
    float m_levelScale = 0.0f;
    SFrameLinearBuffer* m_frameBuffer = nullptr;
    std::uint32_t m_dropped = 0;
};

// A shadow cascade's coordinator: both ranges without alpha test or blending, culling
// front faces away unless told otherwise.
template <class Base>
class CShadowSceneCoordinator : public Base {
public:
    void Draw(SPrimSetScene& scene) override;

    std::uint8_t m_blendKeepCullFlag = 0;
    std::uint8_t m_opaqueCullFlag = 1;
};

} // namespace fzgl

#include "game/render/SceneCoordinatorTemplateBody.h"
