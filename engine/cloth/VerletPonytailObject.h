#pragma once
// The hair chain moved by position Verlet: each segment's end point is integrated, the
// lengths relaxed, the swing held inside a cone about the rest direction, the twist
// aligned with the parent, the ends kept out of the body's shapes, and the segment
// frames rebuilt from the points. It reads the ponytail's record; no model table feeds
// it (only its creator makes one).
#include "engine/cloth/PonytailObject.h"

#include <cstdint>

namespace fzgl {

struct alignas(16) S_VERLET_PONYTAIL_NODE {
    Vector4 end;
    Vector4 previousEnd;
    S_VERLET_PONYTAIL_NODE* parent;
    std::uint8_t unused40[8];
    Matrix44 matrix;
    Matrix44 inverse;
    float restLength;
    float semiAxisA, semiAxisB;
    float currentLength;
    float invMass;
    std::uint32_t bone;
    std::uint8_t unused200[8];
    Matrix44 localBind;
    Vector4 restAxisY;
    Vector4 restAxisZ;
};
static_assert(sizeof(S_VERLET_PONYTAIL_NODE) == 304);

struct S_VERLET_PONYTAIL_SETTINGS {
    float gravityScale;
    float drag;
    float stretchStiffness;
    float twistStiffness;
    float swingWeightA, swingWeightB;
    float friction;
    float stepRate;
    std::uint32_t flag;
    float settleTime, settleStep;
    float turbulence, turbulenceScale;
    float damping;
    std::uint32_t iterations;
    float twistThreshold;
    float swingLimitA, swingLimitB;
};
static_assert(sizeof(S_VERLET_PONYTAIL_SETTINGS) == 72);

void InitVerletPonytailJoints(S_VERLET_PONYTAIL_NODE* nodes, const S_PONYTAIL_PARAM& param, const CModelData& model,
                              float ignored, std::uint32_t drawGroup);

class CVerletPonytailObject final : public CClothBaseObject {
public:
    static constexpr std::uint32_t kMaxSettleSteps = 600;

    // Null for a record that fails validation (fewer than two segments included) or a
    // block that cannot be had.
    static CVerletPonytailObject* Create(CClothObjectSet* set, const S_PONYTAIL_PARAM* param, CModelData* modelData,
                                         CModelObject* modelObject, CModelData* baseModelData,
                                         std::uint32_t extraCollisionCapacity, bool doubleBuffered);
    void Destroy() override;
    void RefreshBoneMapMask() override;

    void Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void ResetToModelPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void Restart(const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t useSettleFactor);
    void Simulate(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void FollowTip(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void WriteJointsToModel(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const;

    void SolveLengths(const Vector4* tip);
    void LimitSwing();
    void AlignTwist();
    void CollideNodes(std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes, S_CLOTH_CONTACT* contacts);
    void PushNodesOut(std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes);
    static void AimNode(S_VERLET_PONYTAIL_NODE* node, const Vector4& point);
    static void RebuildNodeFrame(S_VERLET_PONYTAIL_NODE* node);

    const S_VERLET_PONYTAIL_SETTINGS& GetSettings() const { return m_settings; }
    std::uint32_t GetNodeCount() const { return m_param->jointCount; }
    S_VERLET_PONYTAIL_NODE* GetNodes() const { return m_nodes; }
    bool HasTip() const { return m_param->tipBone != -1; }
    bool HasMovingTip() const { return HasTip() && static_cast<std::uint32_t>(m_param->tipBone) != m_rootBone; }
    float GetCarry() const { return m_carry; }

    float m_carry = 0;
    float m_drag = 0;
    const S_PONYTAIL_PARAM* m_param = nullptr;
    S_VERLET_PONYTAIL_NODE* m_nodes = nullptr;
    Matrix44* m_tipOffset = nullptr;
    float m_time = 0;
    S_VERLET_PONYTAIL_SETTINGS m_settings{};

private:
    CVerletPonytailObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                          CModelData* modelData, CModelObject* modelObject, const S_PONYTAIL_PARAM* param,
                          CModelData* baseModelData, bool doubleBuffered);
    ~CVerletPonytailObject() override = default;
    void InitNode(S_VERLET_PONYTAIL_NODE* node, const Matrix44& m, S_VERLET_PONYTAIL_NODE* parent);
    bool TipTarget(const S_CLOTH_FRAME_SNAPSHOT* snapshot, Vector4* out) const;
    bool m_settling = false;
    friend struct SClothKindMaker;
    bool m_reserved = false;
};

} // namespace fzgl
