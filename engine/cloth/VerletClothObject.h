#pragma once
// The Verlet cloth: a grid of particles (a cape, a skirt panel, a flag) whose first F
// follow the skeleton through skinning while the others move by position Verlet under
// the root-frame forces and gusty air drag, held by relaxed row, column and shear
// links, the first links pinned to their rest direction, the column links' angles
// limited about theirs, and kept off the moving shapes. Positions and previous
// positions only, in the root bone's space; double-buffered positions let a reader take
// the last finished step while the next is written.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothObject.h"

#include <cstdint>

namespace fzgl {

struct S_MODEL_PALETTE;

// The 80 bytes of step settings the object copies from its record.
struct S_VERLET_CLOTH_SETTINGS {
    float gravityScale;
    float normalAirResistance;
    float tangentialAirResistance;
    float damping;
    float rowStiffness;
    float columnStiffness;
    float shearStiffness;
    float azimuthLower, azimuthUpper, azimuthStrength;
    float polarLower, polarUpper, polarStrength;
    float collisionFriction;
    float stepRate;
    float settleTime;
    float settleStep;
    float turbulence;
    float turbulenceFrequency;
    std::uint8_t pinFirstLinks;
    std::uint8_t unused77;
    std::uint8_t iterations;
    std::uint8_t unused79;
};
static_assert(sizeof(S_VERLET_CLOTH_SETTINGS) == 80);

// One record of the model data's Verlet-cloth table (its references resolved).
struct S_VERLET_CLOTH_SECTION {
    std::uint32_t rootBone;
    std::uint32_t particleCount;
    std::uint32_t fixedCount;
    std::uint32_t collisionGroupCount;
    std::int32_t bindingList;
    S_VERLET_CLOTH_SETTINGS settings;
    std::uint8_t unused100[4];
    const Vector4* restPositions;
    const S_CLOTH_NEIGHBOURS* neighbours;
    const S_CLOTH_BINDING* bindings;
    const std::int32_t* collisionGroups;
};
static_assert(sizeof(S_VERLET_CLOTH_SECTION) == 136 && __builtin_offsetof(S_VERLET_CLOTH_SECTION, settings) == 20 &&
              __builtin_offsetof(S_VERLET_CLOTH_SECTION, restPositions) == 104);

// The sheet's rest orientation in root space from the summed row and column directions
// of the rest grid (`stride`-byte neighbour records), and its general inverse; false when
// either sum is too short to give a direction (a closed ring's rows cancel) or the frame
// cannot be inverted.
bool ComputeClothFrame(std::uint32_t N, const Vector4* rest, const void* neighbours, std::uint32_t stride,
                       Matrix44* frame, Matrix44* inverse);
// Steps from particle i along previous-in-column links until there is none (at most N).
std::uint32_t GetColumnDepth(std::uint32_t i, const void* neighbours, std::uint32_t stride, std::uint32_t N);
// The column link i -> c turned, at its length, so that its azimuth and polar angle in
// the cloth frame lie within the limits about the rest direction q.
void LimitColumnLink(Vector4* c, const Vector4& i, const Vector4& q, const Matrix44& frame, const Matrix44& inverse,
                     const S_VERLET_CLOTH_SETTINGS& s);
// The rest direction q's azimuth and polar angle in the cloth frame (`inverse` takes a
// direction into it), as LimitColumnLink measures them.
struct SClothRestAngles {
    float azimuth = 0.0f, polar = 0.0f;
};
SClothRestAngles ComputeClothRestAngles(const Vector4& q, const Matrix44& inverse);
// LimitColumnLink with the rest direction's angles already measured.
void LimitColumnLinkFrom(Vector4* c, const Vector4& i, const SClothRestAngles& rest, const Matrix44& frame,
                         const Matrix44& inverse, const S_VERLET_CLOTH_SETTINGS& s);

// Whether a section is safe to build and step: counts, indices, bindings, rates, a
// bounded settle and a cloth frame wherever the angle limits need one.
bool ValidateVerletClothSection(const S_VERLET_CLOTH_SECTION& section, const CModelData& model);

// The settings' rate, values and settle bound; the rest grid's positions and neighbours
// (`stride`-byte records that begin as the neighbour record) within N.
bool ValidateVerletSettings(const S_VERLET_CLOTH_SETTINGS& settings);
bool ValidateClothGrid(std::uint32_t N, const Vector4* rest, const void* neighbours, std::uint32_t stride);
constexpr std::uint32_t kVerletMaxSettleSteps = 600;
// A restart's settle: steps of `settleStep` until their sum reaches the settle time
// (scaled by a factor >= 0; at most the settle bound), then one step of 1 / rate.
template <class StepFn>
void SettleVerletKind(float settleTime, float settleStep, float factor, float rate, StepFn step) {
    float T = settleTime;
    if (factor >= 0.0f) T *= factor;
    if (T > 0.0f && settleStep > 0.0f) {
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < kVerletMaxSettleSteps && sum < T; ++i) {
            step(settleStep);
            sum += settleStep;
        }
    }
    step(1.0f / rate);
}
// At most one step per update: true when the pending time (dt and the carry) rounds to a
// step. The unspent time is kept up to one step, so long frames do not pile up a debt
// that later short frames would pay at full speed.
bool TakeVerletStep(float rate, float dt, float* carry);
// One sub-step's air and motion terms, shared by the Verlet kinds' particle moves.
struct SVerletAirStep {
    const S_CLOTH_ROOT_MOTION* motion = nullptr;
    Matrix44 root;
    float keep = 1, h2 = 0, normalDrag = 0, tangentialDrag = 0, turbulence = 0, scale = 0, windInverse = 0;
    Vector4 offset{0, 0, 0, 0};
    bool gusty = false;
};
SVerletAirStep MakeVerletAirStep(const CClothBaseObject& object, const S_CLOTH_ROOT_MOTION& motion, float simulatedTime,
                                 float h, float damping, float normalDrag, float tangentialDrag, float turbulence,
                                 float frequency);
// One particle's Verlet move under the root-frame forces and the gusty drag against its
// normal n, the acceleration scaled by `depth` (1: unscaled).
void MoveVerletParticle(const SVerletAirStep& s, Vector4* position, Vector4* previous, const Vector4& n, float depth);

class CVerletClothObject final : public CClothBaseObject {
public:
    static constexpr std::uint32_t kMaxCurveValues = 129;
    static constexpr std::uint32_t kMaxSettleSteps = kVerletMaxSettleSteps;

    static CVerletClothObject* Create(CClothObjectSet* set, const S_VERLET_CLOTH_SECTION* section, CModelData* modelData,
                                      CModelObject* modelObject, CModelData* baseModelData,
                                      std::uint32_t extraCollisionCapacity, bool doubleBuffered);
    void Destroy() override;
    void RefreshBoneMapMask() override;

    void Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void Restart(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t reset);
    void StopMotion(const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    bool SkinFixedParticles(Vector4* positions, Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void Step(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt);
    void SolveConstraints();
    float GetDepthScale(std::uint32_t particle) const;
    // False (nothing changed) for no values or more than the curve holds.
    bool SetDepthCurve(const float* values, std::uint32_t count);

    const S_VERLET_CLOTH_SECTION* GetSection() const { return m_section; }
    std::uint32_t GetParticleCount() const { return m_section->particleCount; }
    const Vector4* GetPositions() const { return m_positions; }
    const Vector4* GetPreviousPositions() const { return m_previous; }
    Vector4* MutablePositions() { return m_positions; }
    void SetParticlePosition(std::uint32_t i, const Vector4& p) { m_positions[i] = p; }
    const S_VERLET_CLOTH_SETTINGS& GetSettings() const { return m_settings; }
    const Matrix44& GetClothFrame() const { return m_clothFrame; }
    float GetTimeCarry() const { return m_timeCarry; }
    // The buffer the last finished step left to readers.
    const Vector4* GetOutputBuffer(std::uint32_t i) const { return static_cast<const Vector4*>(m_outputBuffers[i & 1]); }

    float m_stepRate = 0;
    float m_normalDrag = 0;
    float m_tangentialDrag = 0;
    float m_friction = 0;
    float m_timeCarry = 0;
    Vector4* m_positions = nullptr;
    Vector4* m_previous = nullptr;
    Vector4* m_other = nullptr;
    const S_VERLET_CLOTH_SECTION* m_section = nullptr;
    float m_settleTime = 0, m_settleStep = 0;
    float m_simulatedTime = 0;
    float m_turbulence = 0, m_turbulenceFrequency = 0;
    Matrix44 m_clothFrame;
    Matrix44 m_clothFrameInverse;
    // With angle limits: each particle's column link's rest angles in the cloth frame,
    // measured once (they never change); otherwise null.
    SClothRestAngles* m_restAngles = nullptr;
    S_VERLET_CLOTH_SETTINGS m_settings{};
    std::uint32_t m_outputWord = 0;
    void* m_outputBuffers[2] = {};
    std::uint32_t m_curveCount = 0;
    float m_curve[kMaxCurveValues] = {};

private:
    CVerletClothObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set, CModelData* modelData,
                       const S_VERLET_CLOTH_SECTION* section, CModelObject* modelObject, CModelData* baseModelData,
                       bool doubleBuffered);
    ~CVerletClothObject() override = default;
    const S_MODEL_PALETTE* BindingList() const;
    bool m_settling = false;
    friend struct SClothKindMaker;
    bool m_reserved = false;
};

} // namespace fzgl
