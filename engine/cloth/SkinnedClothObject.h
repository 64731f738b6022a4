#pragma once
// The skinned cloth: a grid of particles that are bones of the model (a skirt, a
// sleeve). Bound particles follow the skeleton through their bindings; the particles of
// the simulated ranges move by position Verlet under the root-frame forces and gusty
// drag, held by the Verlet cloth's links, pins and angle limits and kept off the moving
// shapes; an optional blend per particle keeps part of each step's motion. After every
// update each particle has an orthonormal frame from its neighbours, written as the
// draw matrix of the particle's bone.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/VerletClothObject.h"

#include <cstdint>

namespace fzgl {

// Particle flag: not moved by the constraints.
constexpr std::uint32_t kSkinnedClothFixed = 1u;
// "0WLB" read as a little-endian word: the tag of the particles' blend weights.
constexpr std::uint32_t kSkinnedClothBlendTag = 0x424C5730u;

struct S_SKINNED_CLOTH_VERTEX {
    std::uint32_t previousInRow;
    std::uint32_t nextInRow;
    std::uint32_t previousInColumn;
    std::uint32_t nextInColumn;
    float restToNextInRow;
    float restToNextInColumn;
    std::uint32_t flags;
    std::uint32_t unused;
};
static_assert(sizeof(S_SKINNED_CLOTH_VERTEX) == 32);

// Weights that are not positive name a particle (in `bones`) whose values are copied.
struct S_SKINNED_CLOTH_BINDING {
    std::uint32_t vertex;
    std::uint32_t count; // 1 to 4
    std::int32_t bones[4];
    float weights[4];
    std::uint8_t unused[8];
};
static_assert(sizeof(S_SKINNED_CLOTH_BINDING) == 48);

struct S_SKINNED_CLOTH_RANGE {
    std::uint32_t first;
    std::uint32_t last; // inclusive
};

struct S_SKINNED_CLOTH_TAG {
    std::uint32_t tag;
    std::uint32_t offset; // into the tag data
    std::uint8_t unused[8];
};
static_assert(sizeof(S_SKINNED_CLOTH_TAG) == 16);

// 144 bytes: the Verlet cloth's 80, then bytes nothing reads.
struct S_SKINNED_CLOTH_SETTINGS {
    S_VERLET_CLOTH_SETTINGS verlet;
    std::uint8_t unused[64];
};
static_assert(sizeof(S_SKINNED_CLOTH_SETTINGS) == 144);

// One record of the model data's skinned-cloth table (its references resolved).
struct S_SKINNED_CLOTH_PARAM {
    std::uint32_t rootBone;
    std::uint32_t vertexCount;
    std::uint32_t unused8;
    std::uint32_t collisionGroupCount;
    std::uint32_t bindingCount;
    std::uint32_t tagCount;
    std::uint32_t tagDataBytes; // the reader's length of the tag data
    std::uint32_t rangeCount;
    std::uint8_t unused32[16];
    S_SKINNED_CLOTH_SETTINGS settings;
    const Vector4* restPositions;
    const S_SKINNED_CLOTH_VERTEX* vertices;
    const std::int32_t* bones;
    const std::int32_t* collisionGroups;
    const S_SKINNED_CLOTH_BINDING* bindings;
    const S_SKINNED_CLOTH_TAG* tags;
    const std::uint8_t* tagData;
    const S_SKINNED_CLOTH_RANGE* ranges;
};
static_assert(sizeof(S_SKINNED_CLOTH_PARAM) == 256 && __builtin_offsetof(S_SKINNED_CLOTH_PARAM, settings) == 48 &&
              __builtin_offsetof(S_SKINNED_CLOTH_PARAM, restPositions) == 192);

// Whether a record is safe to build and step: counts, neighbours, bindings (vertices,
// counts, particle references), ranges within N, a bounded settle, the blend weights
// inside the tag data and a cloth frame wherever the angle limits need one.
bool ValidateSkinnedClothParam(const S_SKINNED_CLOTH_PARAM& param);
// The last "0WLB" entry's N weights, or null.
const float* FindSkinnedClothBlendWeights(const S_SKINNED_CLOTH_PARAM& param);

class CSkinnedClothObject final : public CClothBaseObject {
public:
    static constexpr std::uint32_t kMaxCurveValues = 129;
    static constexpr std::uint32_t kMaxSettleSteps = CVerletClothObject::kMaxSettleSteps;

    static CSkinnedClothObject* Create(CClothObjectSet* set, const S_SKINNED_CLOTH_PARAM* param, CModelData* modelData,
                                       CModelObject* modelObject, CModelData* baseModelData,
                                       std::uint32_t extraCollisionCapacity, bool doubleBuffered);
    void Destroy() override;
    void RefreshBoneMapMask() override;

    void Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void Restart(Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t useSettleFactor);
    void Simulate(Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt);
    void SolveConstraints();
    float DepthFactor(std::uint32_t particle) const;
    void ComputeFrames();
    void ResetToModelPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    // Skins the bound particles into P and D (bindings in order).
    void SkinBoundParticles(Vector4* P, Vector4* D, const S_CLOTH_FRAME_SNAPSHOT* snapshot) const;
    // Each particle's frame carried into world space by the root, as its bone's draw
    // matrix: through the snapshot (the cloth worker) or into the model object.
    void WriteFramesToModel(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const;
    // False (nothing changed) for no values or more than the curve holds.
    bool SetDepthCurve(const float* values, std::uint32_t count);

    const S_SKINNED_CLOTH_PARAM* GetParam() const { return m_param; }
    std::uint32_t GetParticleCount() const { return m_param->vertexCount; }
    const Vector4* GetPositions() const { return m_positions; }
    const Vector4* GetPreviousPositions() const { return m_previous; }
    Vector4* MutablePositions() { return m_positions; }
    const Matrix44* GetParticleFrames() const { return m_frames; }
    const float* GetBlendWeights() const { return m_blendWeights; }
    float GetTimeCarry() const { return m_timeCarry; }
    const S_VERLET_CLOTH_SETTINGS& GetSettings() const { return m_settings.verlet; }
    bool IsFree(std::uint32_t i) const { return (m_param->vertices[i].flags & kSkinnedClothFixed) == 0; }

    float m_stepRate = 0;
    float m_normalDrag = 0;
    float m_tangentialDrag = 0;
    float m_friction = 0;
    float m_timeCarry = 0;
    Vector4* m_positions = nullptr;
    Vector4* m_previous = nullptr;
    Vector4* m_other = nullptr;
    const S_SKINNED_CLOTH_PARAM* m_param = nullptr;
    float m_settleTime = 0, m_settleStep = 0;
    float m_simulatedTime = 0;
    float m_turbulence = 0, m_turbulenceFrequency = 0;
    Matrix44 m_clothFrame;
    Matrix44 m_clothFrameInverse;
    S_SKINNED_CLOTH_SETTINGS m_settings{};
    std::uint32_t m_outputWord = 0;
    void* m_outputBuffers[2] = {};
    const float* m_blendWeights = nullptr;
    Matrix44* m_frames = nullptr;
    // A flat curve of one control value 1 until the setter gives another.
    std::uint32_t m_curveCount = 1;
    float m_curve[kMaxCurveValues] = {1.0f};

private:
    CSkinnedClothObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set, CModelData* modelData,
                        const S_SKINNED_CLOTH_PARAM* param, CModelObject* modelObject, CModelData* baseModelData,
                        bool doubleBuffered);
    ~CSkinnedClothObject() override = default;
    bool BoneMatrix(std::int32_t bone, const S_CLOTH_FRAME_SNAPSHOT* snapshot, Matrix44* out) const;
    bool m_settling = false;
    friend struct SClothKindMaker;
    bool m_reserved = false;
};

} // namespace fzgl
