#pragma once
// The stage's model objects as its display lists draw them: a short-lived draw record
// per stage model and view (`CStageModelObject`) and the long-lived object of a stage
// model with cloth (`CStageClothModelObject`), each with the set-up its lists call
// before a primitive set is drawn, and the stage's coordinators over them. Binding,
// matrices, emission and shared textures come with the stage object manager (issue 171).
#include "engine/math/MathTypes.h"
#include "engine/model/BoneMatrixBinding.h"
#include "engine/model/ModelObject.h"
#include "game/render/SceneCoordinatorTemplate.h"

#include <cstdint>

namespace fzgl {
class CDX11SynergisticGraphicsContext;
class CModelData;
class CModelInstanceContext;
class CMotionData2;
class MaterialTextureList;
class CShader;
struct S_MODEL_MESH;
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

    // Before each skinned primitive set: the stencil write (the emission and shared
    // texture steps come with the stage object manager's binding).
    void SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                       const fzgl::S_MODEL_MESH& primSet) const;

    Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    float emissionIntensity = 0.0f;
    float emissionScale = 0.0f;
    std::uint32_t emissionEnabled = 0;
    std::int32_t sharedTextureIndex = 0;
    std::uint8_t stencilRef = 255;
    std::uint8_t stencilWrite = 0;
    // The real world matrix of an instanced object (frame memory), else null.
    Matrix44* instanceMatrix = nullptr;
};

class CStageClothModelObject : public fzgl::CModelObject {
public:
    // The alpha comparison "greater" with the object's reference, then the stencil write.
    void SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                       const fzgl::S_MODEL_MESH& primSet) const;
    // The same before a cloth-simulated (joint-bound) primitive set; its simulated
    // vertex stream is bound once the cloth object sets exist (issue 171).
    void SetupClothPrimitive(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                             const fzgl::S_MODEL_MESH& primSet) const;

    Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t alphaRef = 0;
    std::int32_t slotId = -1;
    std::uint32_t useFrameSnapshot = 1;
    std::uint8_t stencilRef = 255;
    std::uint8_t stencilWrite = 0;
    std::uint8_t prepared = 0;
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
