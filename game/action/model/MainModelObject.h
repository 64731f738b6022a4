#pragma once
// The model object of every drawn actor model: the engine's cloth and hair model
// object plus the draw indices the update side writes into the slot of the render
// update buffer and the draw side reads from the draw buffer's slot. Also the record
// that captures a model's joint matrices and hair on the update side, so that the
// drawing thread simulates the hair against the pose of the frame it draws.
#include "engine/cloth/ClothHairModelObject.h"

#include <atomic>
#include <cstdint>

namespace fzgl {
class CClothSheetStreams;
class CDX11SynergisticGraphicsContext;
class CShader;
struct S_CLOTH_SHEET_FRAME;
struct S_MODEL_MESH;
} // namespace fzgl

class CVeskMainModelObject : public fzgl::CClothHairModelObject {
public:
    static constexpr std::uint32_t kBuffers = 3;
    static constexpr std::uint8_t kNoIndex = 255;
    // Model objects that own hair at one time (each holds its strands' GPU buffers): a
    // further object of a haired model is drawn without its hair.
    static constexpr std::uint32_t kMaxHairSets = 16;
    // Constraint iterations each hair settles in at least.
    static constexpr std::uint32_t kHairSettleIterations = 60;

    CVeskMainModelObject();
    ~CVeskMainModelObject() override = default;
    // Binds the model data: the engine object over its first skeleton, dual-quaternion
    // palettes in their second variant, and, on the graphics device while fewer than
    // kMaxHairSets are held, its own hair from the model's hair records.
    void Setup(fzgl::CModelData* modelData);
    // The model objects that own hair now.
    static std::uint32_t CountHairSets();
    void ReleaseResources() override;
    // The hook the engine class offers; nothing here.
    virtual void OnResourcesChanged(std::uint32_t /*flag*/) {}

    // Each writes the entry of the render update buffer.
    void SetStencilBits(std::uint8_t bits);
    void SetOcBlendIndex(std::uint8_t index);
    void SetOcScalerIndex(std::uint8_t index);
    void SetRimIndex(std::uint8_t index);
    void SetRgIndex(std::uint8_t index);
    void SetScarBlendIndex(std::uint8_t index);

    fzgl::CModelData* GetModelData() const { return m_modelData; }

    // The draw set-up of one mesh before the list drawer draws it, reading the entries
    // of the render draw buffer: skinned meshes (kinds 0 and 2), meshes bound to one
    // joint (1), tessellated hair (3: no strand count is answered, 0 and 0).
    void PrepareSkinnedMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh);
    void PrepareJointMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh);
    void PrepareHairMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh, std::uint32_t* countA,
                             std::uint32_t* countB);
    // Stencil test on, always passing with the model's stencil bits (bit 2 added for
    // "SSSTransmit" shaders), replacing; each state only where the context differs.
    void ApplyStencilState(fzgl::CShader* shader);
    // The draw buffer's rim index as the first byte of the mesh's "rmIndex" material
    // parameter, for a shader with the "IndexedRim" accessory.
    void ApplyIndexedRim(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh);

    CVeskMainModelObject* m_releaseLink = nullptr;
    std::uint8_t m_stencilBits[kBuffers] = {0, 0, 0};
    std::uint8_t m_ocBlendIndex[kBuffers] = {kNoIndex, kNoIndex, kNoIndex};
    std::uint8_t m_ocScalerIndex[kBuffers] = {kNoIndex, kNoIndex, kNoIndex};
    std::uint8_t m_rimIndex[kBuffers] = {0, 0, 0};
    std::uint8_t m_rgIndex[kBuffers] = {kNoIndex, kNoIndex, kNoIndex};
    std::uint8_t m_scarBlendIndex[kBuffers] = {kNoIndex, kNoIndex, kNoIndex};
    // Set by the update side's capture, taken by the drawing side's step of the hair.
    std::atomic<std::uint8_t> m_hairReset{0};
    fzgl::CModelData* m_modelData = nullptr;
    // The draw side's simulated sheets of the frame drawn and the streams they fill:
    // set, a cloth mesh whose sheet the frame holds is drawn from its particles.
    const fzgl::S_CLOTH_SHEET_FRAME* m_clothSheets = nullptr;
    fzgl::CClothSheetStreams* m_clothSheetStreams = nullptr;

private:
    void GiveHair();
};

// The render manager's update index (0-2): the buffer slot the update side writes.
std::uint32_t GetModelUpdateIndex();

// Whether two model objects show one model the same way: the same posed skeleton
// (joint count and index) and model data; an object with a draw palette never matches
// one without.
bool IsSameModelInstance(const fzgl::CModelObject& a, const fzgl::CModelObject& b);
// Lays the source's pose on the destination, over the destination's posed joints (and
// no more than the source has): draw palette to draw palette (48 bytes a joint) when
// both have one, else local joint matrices; a destination with a palette and a source
// without keeps its own.
void CopyJointMatrices(fzgl::CModelObject* destination, const fzgl::CModelObject& source);

class CVeskHairSimulateModelObject : public fzgl::IModelAttachment {
public:
    static constexpr std::uint32_t kMaxJoints = 178;

    CVeskHairSimulateModelObject() { Reset(); }
    // Kind -1, nothing held, identity matrices.
    void Reset();
    // False without hair, or when the skeleton has more joints than the record holds
    // (a partial copy would pose the hair against missing joints).
    bool Capture(CVeskMainModelObject* object, std::int32_t kind, bool reset);
    // The drawing side's step of the captured hair: a pending reset first, then every
    // hair simulated and tessellated hanging from this record's joints (the pose of the
    // buffer drawn, not the object's live one), seen from the viewer of the record's
    // kind; each hair's own joint source afterwards.
    void Simulate(fzgl::CDX11SynergisticGraphicsContext* context, float seconds, const Vector4& viewer0,
                  const Vector4& viewer1);

    Matrix44* GetBoneMatrix(std::uint32_t jointId, Matrix44* out) override;
    void GetBoneMatrixInverse(std::uint32_t, Matrix44*) override {}
    void TransformByBone(std::uint32_t, Matrix44*, const Matrix44*) override {}
    void GetAttachPointMatrix(std::uint32_t, Matrix44*) override {}
    Matrix44* GetBoneMatrixPointer(std::uint32_t) override { return nullptr; }
    void ReleaseResources() override {}

    std::int32_t m_kind = -1;
    std::uint32_t m_skeletonIndex = 0;
    // The body shows in the first view, where the hair is drawn: a body the camera hides
    // (at the player's eyes), culls or has faded out still simulates its hair, which is
    // not drawn.
    bool m_drawn = true;
    CVeskMainModelObject* m_object = nullptr;
    fzgl::CHairManager* m_hair = nullptr;
    Matrix44 m_joints[kMaxJoints];
};
