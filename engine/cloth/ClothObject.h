#pragma once
// The spring cloth: a grid of particles whose first F follow the skeleton through
// skinning while the others move under gravity, the root's motion, gusty air drag,
// bend, shear and edge springs, inextensible row and column chains and the moving
// collision shapes, all in the root bone's space. Positions are double-buffered so a
// reader keeps the previous step's while a step writes the other buffer.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothRootMotion.h"

#include <cstdint>

namespace fzgl {

struct S_MODEL_NUNO1;
struct S_MODEL_PALETTE;
struct S_CLOTH_COLLISION_SHAPE;
struct S_CLOTH_CONTACT;
struct S_CLOTH_TRIDIAGONAL_ROW;

constexpr std::uint32_t kClothNoNeighbour = 0xFFFFFFFFu;

struct S_CLOTH_NEIGHBOURS {
    std::uint32_t previousInRow;
    std::uint32_t nextInRow;
    std::uint32_t previousInColumn; // towards the fixed edge
    std::uint32_t nextInColumn;
    float restToNextInRow;
    float restToNextInColumn;
};
static_assert(sizeof(S_CLOTH_NEIGHBOURS) == 24);

struct S_CLOTH_BINDING {
    float direction[3];
    std::uint32_t directionWord; // copied into the skinned direction's w
    float weights[4];
    std::uint32_t weightCount; // 1 to 4
    std::uint8_t slots[4];     // into the section's binding list
    std::uint8_t unused[8];
};
static_assert(sizeof(S_CLOTH_BINDING) == 48);

// One record of the model data's spring-cloth table (its references resolved).
struct S_CLOTH_SECTION {
    std::uint32_t rootBone;
    std::uint32_t particleCount;
    std::uint32_t fixedCount;
    std::uint32_t columnChainCount;
    std::uint32_t rowChainCount;
    std::uint32_t collisionGroupCount;
    std::uint8_t unused24[8];
    std::int32_t bindingList;
    float gravityScale;
    float normalAirResistance;
    float tangentialAirResistance;
    float rowBendStiffness;
    float columnBendStiffness;
    float shearStiffness;
    float maxStretchRatio;
    float collisionFriction;
    float substepBaseRate;
    std::uint16_t substepMultiplier;
    std::uint8_t unused74;
    std::uint8_t edgeSprings;
    float settleTime;
    float settleStep;
    float gustStrength;
    float gustFrequency;
    float ringStiffness;
    std::uint8_t unused96[8];
    const Vector4* restPositions;
    const S_CLOTH_NEIGHBOURS* neighbours;
    const S_CLOTH_BINDING* bindings;
    const std::int32_t* chainStarts; // column chains, then row chains; negative: none
    const std::int32_t* collisionGroups;
};
static_assert(sizeof(S_CLOTH_SECTION) == 144 && __builtin_offsetof(S_CLOTH_SECTION, bindingList) == 32 &&
              __builtin_offsetof(S_CLOTH_SECTION, substepMultiplier) == 72 &&
              __builtin_offsetof(S_CLOTH_SECTION, edgeSprings) == 75 &&
              __builtin_offsetof(S_CLOTH_SECTION, restPositions) == 104);

struct S_CLOTH_BEND_SPRING {
    std::uint16_t first, second, middle;
    float stiffness, damping;
};
struct S_CLOTH_SHEAR_SPRING {
    std::uint16_t a, b, c, d;
    float coefficient[4];
    float stiffness, damping;
};
struct S_CLOTH_EDGE_SPRING {
    std::uint16_t fixed, free, crossStart, crossEnd;
    float stiffness, damping;
};

// A chain record: node count, flags (bit 0 first particle fixed, bit 2 ring), then
// its nodes.
struct alignas(16) S_CLOTH_CHAIN {
    std::uint32_t nodeCount;
    std::uint32_t flags;
    std::uint32_t unused[2];
};
struct alignas(16) S_CLOTH_CHAIN_NODE {
    Vector4 direction; // unit vector to the next node
    float stretch;     // current link length minus rest length
    float restLength;
    float negatedCosine;
    std::uint32_t particle;
};
static_assert(sizeof(S_CLOTH_CHAIN) == 16 && sizeof(S_CLOTH_CHAIN_NODE) == 32);
constexpr std::uint32_t kClothChainFixedFirst = 1u << 0;
constexpr std::uint32_t kClothChainRing = 1u << 2;

inline S_CLOTH_CHAIN_NODE* ClothChainNodes(S_CLOTH_CHAIN* chain) { return reinterpret_cast<S_CLOTH_CHAIN_NODE*>(chain + 1); }
inline S_CLOTH_CHAIN* ClothNextChain(S_CLOTH_CHAIN* chain) {
    return reinterpret_cast<S_CLOTH_CHAIN*>(ClothChainNodes(chain) + chain->nodeCount);
}

// The skinned position and bound direction of each of the first F particles from the
// binding list (false, nothing written, without a list): the spring and Verlet cloths'
// fixed particles.
bool SkinClothFixedParticles(const CClothBaseObject& object, const S_MODEL_PALETTE* list, std::uint32_t F,
                             const Vector4* rest, const S_CLOTH_BINDING* bindings, Vector4* targets, Vector4* directions,
                             const S_CLOTH_FRAME_SNAPSHOT* snapshot);
// The palette a section's binding list index names, or null.
const S_MODEL_PALETTE* ClothBindingList(const CModelData* model, std::int32_t index);
// Whether F bindings fit a binding list (null: the section has none) and are finite.
bool ValidateClothBindings(std::int32_t bindingList, std::uint32_t F, const S_CLOTH_BINDING* bindings,
                           const CModelData& model);

// Whether a section is safe to build and step: counts, indices, bindings and rates.
bool ValidateClothSection(const S_CLOTH_SECTION& section, const CModelData& model);

// Chains (columns first, then rows) from the section's tables.
std::uint64_t MeasureChainWork(const S_CLOTH_SECTION& section, std::uint32_t* longest);
S_CLOTH_CHAIN* BuildColumnChains(S_CLOTH_CHAIN* area, std::uint32_t count, std::uint32_t F, std::uint32_t N,
                                 const S_CLOTH_NEIGHBOURS* neighbours, const std::int32_t* starts);
S_CLOTH_CHAIN* BuildRowChains(S_CLOTH_CHAIN* area, std::uint32_t count, std::uint32_t F, std::uint32_t N,
                              const S_CLOTH_NEIGHBOURS* neighbours, const std::int32_t* starts);
void UpdateChainLinks(S_CLOTH_CHAIN* chain, const Vector4* points);
void SolveChainPositions(S_CLOTH_CHAIN* chain, Vector4* points, S_CLOTH_TRIDIAGONAL_ROW* rows, float ringStiffness);
void SolveChainVelocities(S_CLOTH_CHAIN* chain, Vector4* velocities, S_CLOTH_TRIDIAGONAL_ROW* rows);
bool LimitChainStretch(S_CLOTH_CHAIN* chain, Vector4* positions, float stretchLimit);

// Springs.
void InitBendSpring(S_CLOTH_BEND_SPRING* spring, std::uint32_t first, std::uint32_t second, std::uint32_t middle,
                    const Vector4* rest, float stiffnessValue);
void InitShearSpring(S_CLOTH_SHEAR_SPRING* spring, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     const Vector4* rest, float stiffnessValue);
void ApplyBendSpring(const S_CLOTH_BEND_SPRING& s, Vector4* forces, const Vector4* positions, const Vector4* velocities,
                     float stiffnessFactor, float dampingFactor);
void ApplyShearSpring(const S_CLOTH_SHEAR_SPRING& s, Vector4* forces, const Vector4* positions,
                      const Vector4* velocities, float stiffnessFactor, float dampingFactor);
void ApplyEdgeSpring(const S_CLOTH_EDGE_SPRING& s, Vector4* forces, const Vector4* positions, const Vector4* velocities,
                     const Vector4* normals, float stiffnessFactor, float dampingFactor);

class CClothObject final : public CClothBaseObject {
public:
    static constexpr std::uint32_t kMaxCurveValues = 129;
    static constexpr std::uint32_t kMaxSettleSteps = 600;

    // Null for a section that fails validation or a block that cannot be had.
    static CClothObject* Create(CClothObjectSet* set, const S_CLOTH_SECTION* section, CModelData* modelData,
                                CModelObject* modelObject, CModelData* baseModelData,
                                std::uint32_t extraCollisionCapacity, bool doubleBuffered);
    void Destroy() override;
    void RefreshBoneMapMask() override;

    void Step(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void Settle(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t resetRequested);
    void ResetToModelPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    // False when the section has no binding list (nothing written).
    bool ComputeFixedTargets(Vector4* targets, Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void StepSubstepped(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt);
    void StepSingle(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt);
    void PredictPositions(std::uint32_t first, std::uint32_t end, const Vector4* forces, float h);
    void UpdateFromPredicted(std::uint32_t first, std::uint32_t end, float rate);
    void AccumulateSpringForces(Vector4* forces, const Vector4* normals) const;
    float GetDepthScale(std::int32_t particle) const;
    void SetStiffnessCurve(const float* values, std::uint32_t count);

    const S_CLOTH_SECTION* GetSection() const { return m_section; }
    std::uint32_t GetParticleCount() const { return m_section->particleCount; }
    const Vector4* GetPositions() const { return m_positions; }
    const Vector4* GetVelocities() const { return m_velocities; }
    Vector4* MutablePositions() { return m_positions; }
    void* GetOutputBuffer(std::uint32_t i) const { return m_outputBuffers[i & 1]; }
    std::uint32_t GetBendCount() const { return m_bendCount; }
    std::uint32_t GetShearCount() const { return m_shearCount; }
    std::uint32_t GetEdgeCount() const { return m_edgeCount; }
    const S_CLOTH_BEND_SPRING* GetBendSprings() const { return m_bend; }
    const S_CLOTH_SHEAR_SPRING* GetShearSprings() const { return m_shear; }
    const S_CLOTH_EDGE_SPRING* GetEdgeSprings() const { return m_edge; }
    float GetSubstepRate() const { return m_substepRate; }
    float GetTimeCarry() const { return m_timeCarry; }
    void SetSimulationMode(std::int32_t mode) { m_simulationMode = mode; }

    float m_substepRate = 0;
    float m_normalDrag = 0;
    float m_tangentialDrag = 0;
    float m_friction = 0;
    std::uint64_t m_chainWorkSize = 0;
    std::uint32_t m_longestChain = 0;
    std::uint32_t m_bendCount = 0, m_shearCount = 0, m_edgeCount = 0;
    std::uint32_t m_bendCapacity = 0, m_shearCapacity = 0, m_edgeCapacity = 0;
    const S_CLOTH_SECTION* m_section = nullptr;
    S_CLOTH_BEND_SPRING* m_bend = nullptr;
    S_CLOTH_SHEAR_SPRING* m_shear = nullptr;
    S_CLOTH_EDGE_SPRING* m_edge = nullptr;
    float m_timeCarry = 0;
    Vector4* m_velocities = nullptr;
    Vector4* m_positions = nullptr;
    Vector4* m_previous = nullptr;
    float m_settleTime = 0, m_settleStep = 0;
    float m_stretchLimit = 0;
    float m_ringStiffness = 0;
    float m_simulatedTime = 0;
    float m_gustStrength = 0, m_gustFrequency = 0;
    std::uint32_t m_outputWord = 0;
    void* m_outputBuffers[2] = {};
    std::uint32_t m_curveCount = 2;
    float m_curve[kMaxCurveValues] = {0.0f, 1.0f};

private:
    struct SSpringCounts {
        std::uint32_t bend, shear, edge;
    };
    static SSpringCounts CountSprings(const S_CLOTH_SECTION& section);
    // One step's areas, pushed in the step's order, with the chains built.
    struct SStepAreas {
        SClothStepCollision collision;
        Vector4* forces = nullptr;
        S_CLOTH_CHAIN* chains = nullptr;
        std::uint32_t chainCount = 0;
    };
    // False, the object then only follows its root, when a push was refused.
    bool PushStepAreas(SClothWorkAreas* areas, float stepTime, std::uint32_t substeps,
                       const S_CLOTH_FRAME_SNAPSHOT* snapshot, SStepAreas* out);
    CClothObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set, CModelData* modelData,
                 const S_CLOTH_SECTION* section, CModelObject* modelObject, CModelData* baseModelData,
                 const SSpringCounts& capacity, bool doubleBuffered);
    ~CClothObject() override = default;
    void AddShearSpring(std::uint32_t particle, float stiffnessValue);
    void AddEdgeSprings(std::uint32_t k, std::uint32_t p, std::uint32_t q, std::uint32_t fallback, std::uint32_t m,
                        float stiffnessValue);
    const S_MODEL_PALETTE* BindingList() const;
    bool m_settling = false;
    friend struct SClothKindMaker;
    bool m_reserved = false;
};

} // namespace fzgl
