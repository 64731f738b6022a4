#pragma once
// The stage's model objects as its display lists draw them: a short-lived draw record
// per stage model and view (`CStageModelObject`) and the long-lived object of a stage
// model with cloth (`CStageClothModelObject`), each with the set-up its lists call
// before a primitive set is drawn, and the stage's coordinators over them. Binding,
// matrices, emission and shared textures come with the stage object manager (issue 171).
#include "engine/cloth/ClothHairModelObject.h"
#include "engine/math/MathTypes.h"
#include "engine/model/BoneMatrixBinding.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/SceneInputs.h"
#include "game/render/SceneCoordinatorTemplate.h"

#include <cstdint>

namespace fzgl {
class CClothSheetStreams;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CModelData;
class CModelInstanceContext;
class CMotionData2;
class CShader;
struct S_CLOTH_SHEET_FRAME;
struct S_INSTANCE_FILL_ARGS;
struct S_MODEL_MESH;
struct S_MODEL_OBJECT;
} // namespace fzgl

// Writes `ref` into the stencil buffer where the object draws (function always, replace
// on pass) when `write` is set; the write mask is always 0xFF and the test is on exactly
// when writing. Each state is recorded only when the context holds another value.
void ApplyStageStencilWrite(fzgl::CDX11SynergisticGraphicsContext* context, std::uint8_t write, std::uint8_t ref);

struct SFrameLinearBuffer;

class CStageModelObject : public fzgl::CModelObject {
public:
    CStageModelObject() = default;
    // The object borrows everything it points at: nothing is released.
    ~CStageModelObject() override { ReleaseResources(); }
    void ReleaseResources() override;
    // Back to the defaults with no resources.
    void Reset();
    // The model, its texture list and (instanced models) the instance context, borrowed.
    void Bind(fzgl::CModelData* model, fzgl::MaterialTextureList* textures, fzgl::CModelInstanceContext* instances);
    // The posed joints of skeleton `instanceIndex` in the bind pose under `world`, from
    // the frame's linear buffer. An instanced object poses under the identity and keeps
    // `world` as its instance matrix. False (nothing to draw) when the buffer is full.
    bool SetupStatic(std::uint32_t instanceIndex, SFrameLinearBuffer* frame, const Matrix44& world);
    // The same with a motion applied at `seconds` (none: the bind pose) under `root`.
    bool SetupAnimated(std::uint32_t instanceIndex, SFrameLinearBuffer* frame, const Matrix44& root,
                       const fzgl::CMotionData2* motion, float seconds);

    // Before each skinned primitive set: an emissive object's values into its materials'
    // emission parameters, the instanced colour and the stencil write.
    void SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                       const fzgl::S_MODEL_MESH& primSet) const;
    // With emission enabled and a shader carrying the emission map: in the parameter sets
    // of the primitive set's submeshes, the parameter bound to the map's start phase takes
    // `emissionIntensity` and the one bound to its range (emissionScale x 0.25,
    // emissionScale). The model's parameter values are written, as its draw applies them.
    void ApplyEmission(fzgl::CShader* shader, const fzgl::S_MODEL_MESH& primSet) const;
    // An instanced object's colour as the material colour of its copies' draw.
    void ApplyInstancedColour(fzgl::CShader* shader) const;
    // The stage's shared list for a model with a kind-17 material: entry
    // `sharedTextureIndex` of it becomes entry 0 of the object's texture set. The object
    // draws from its own copy of the bound set, so the stage's set every other object
    // borrows keeps its image 0. No list or an index outside it: the set stays as bound.
    void UseSharedTextures(const fzgl::CDX11TexContext* list);

    Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    float emissionIntensity = 0.0f;
    float emissionScale = 0.0f;
    std::uint32_t emissionEnabled = 0;
    const fzgl::CDX11TexContext* sharedTextures = nullptr;
    std::int32_t sharedTextureIndex = 0;
    std::uint8_t stencilRef = 255;
    std::uint8_t stencilWrite = 0;
    // The real world matrix of an instanced object (frame memory), else null.
    Matrix44* instanceMatrix = nullptr;
    // The bound set with the shared entry in place, while the object draws from it.
    fzgl::MaterialTextureList sharedSet;
};

// The fill of the stage's instance objects: writes the copy's real world matrix (its
// instance matrix; the posed joints are under the identity) as the engine's transform
// fill does. Every object drawn through those instance objects is a stage model object.
bool FillStageInstanceTransform(fzgl::S_MODEL_OBJECT* object, fzgl::S_INSTANCE_FILL_ARGS* args);

// A stage model with cloth, in one of two roles. A slot of the stage's cloth (`Setup`)
// holds a reference to its model and the model's cloth set, posed at its object's place
// and stepped by the stage's step. A draw record (`BindDraw`) borrows the model and the
// sheets one step left for a frame, and draws every simulated mesh from them.
class CStageClothModelObject : public fzgl::CClothModelObject {
public:
    // Enough for a sheet of skinned cloth whose particles are bones of their own.
    static constexpr std::uint32_t kMaxJoints = 64;
    CStageClothModelObject() = default;
    ~CStageClothModelObject() override { ReleaseResources(); }
    CStageClothModelObject(const CStageClothModelObject&) = delete;
    CStageClothModelObject& operator=(const CStageClothModelObject&) = delete;

    // The slot `slotId` taken for the model: a reference to it and its cloth set from
    // the allocator (null: the engine's), every object to start from the pose it is
    // first stepped in. False, nothing changed, when the slot is in use or the model
    // has more joints than the slot poses.
    bool Setup(std::int32_t slotId, fzgl::IMemoryAllocator* allocator, fzgl::CModelData* model);
    // The set destroyed, the reference dropped, the slot free and at its defaults.
    void ReleaseResources() override;
    // One update: the joints posed in the bind pose under `world`, the wind set, the
    // set stepped on the calling thread (at most one step, the rest carried). A slot
    // with its update suspended is left as it is.
    void StepCloth(const Matrix44& world, const Vector4& wind, float dt);
    bool IsUpdateSuspended() const { return updateSuspended != 0; }
    void SetUpdateSuspended(bool on) { updateSuspended = on ? 1 : 0; }

    // Draw record: the model and the frame's sheets and streams borrowed, its joints
    // written into `joints` (at least the model's joint count): the `stepped` ones the
    // step left (skinned cloth's bones among them) when they are the model's count,
    // otherwise the bind pose under `world`. `UnbindDraw` lets go.
    bool BindDraw(fzgl::CModelData* model, const Matrix44& world, Matrix44* joints, std::uint32_t jointCapacity,
                  const fzgl::S_CLOTH_SHEET_FRAME* frame, fzgl::CClothSheetStreams* streams,
                  const Matrix44* stepped = nullptr, std::uint32_t steppedCount = 0);
    // The joints as the last step left them (`GetPosedCount` of them), for the frame's
    // record; null before the slot is set up.
    const Matrix44* GetSteppedJoints() const { return slotId != -1 ? m_joints : nullptr; }
    std::uint32_t GetPosedCount() const { return modelData != nullptr ? PosedCount() : 0; }
    void UnbindDraw();

    // The alpha comparison "greater" with the object's reference, then the stencil write.
    void SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                       const fzgl::S_MODEL_MESH& primSet) const;
    // The same before a cloth-simulated (mesh kind 1) primitive set, whose vertices the
    // draw takes from the frame's sheet when it has one.
    void SetupClothPrimitive(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                             const fzgl::S_MODEL_MESH& primSet) const;
    // Draws a kind-1 mesh from the frame's sheet of its record: false when there is none.
    bool DrawSheet(const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& state,
                   fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader) const;

    Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    // The material colour the simulated meshes draw with.
    Vector4 sheetColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t alphaRef = 0;
    std::int32_t slotId = -1;
    std::uint32_t useFrameSnapshot = 1;
    std::uint8_t stencilRef = 255;
    std::uint8_t stencilWrite = 0;
    std::uint8_t prepared = 0;
    std::uint8_t updateSuspended = 0;

private:
    Matrix44 m_joints[kMaxJoints] = {};
    const fzgl::S_CLOTH_SHEET_FRAME* m_sheets = nullptr;
    fzgl::CClothSheetStreams* m_streams = nullptr;
    bool m_borrowed = false;
};

// Kinds 0 and 2: the object's material set-up, then the skinned draw; kind 1: the rigid
// draw after the kind's rigid set-up; kind 3 draws nothing for stage models.
void DrawPrimSetMesh(CStageModelObject& object, const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& state,
                     fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader);
void DrawPrimSetMesh(CStageClothModelObject& object, const fzgl::S_MODEL_MESH& mesh,
                     const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                     fzgl::CShader* shader);
// Stage models keep no joint palette tables of their own.
inline const fzgl::S_JOINT_PALETTE_TABLES* JointPaletteTablesOf(const CStageModelObject&, bool) { return nullptr; }
inline const fzgl::S_JOINT_PALETTE_TABLES* JointPaletteTablesOf(const CStageClothModelObject&, bool) { return nullptr; }

using CStageModelSceneCoordinator = fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<CStageModelObject>>;
using CStageClothSceneCoordinator = fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<CStageClothModelObject>>;
class CStgShadowSceneCoordinator final : public fzgl::CShadowSceneCoordinator<CStageModelSceneCoordinator> {};
