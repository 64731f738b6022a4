#pragma once
// The link tree with a mass model: per link a mass, a centre of mass fixed in the bone
// and principal moments; from them the subtree centres, masses and inertia tensors, and
// two 3 x n Jacobians (whole-body linear momentum, and angular momentum about the centre
// of mass, per unit DOF velocity). Dynamic targets on the centre of mass and the momenta
// add rows from these Jacobians to the base tree's least-squares problem.
#include "engine/model/ik/FbIkLinkTree.h"

namespace fzgl {

struct FbIkLinkMass {
    uint32_t linkIndex;
    float mass;
    alignas(16) Vector4 localCenterOfMass;
    Vector4 principalMoments;
};

enum : int32_t {
    kFbIkDynamicComPosition = 1,
    kFbIkDynamicComVelocity = 2,
    kFbIkDynamicLinearMomentum = 3,
    kFbIkDynamicAngularMomentum = 4,
};

struct FbIkDynamicTarget {
    Vector4 value;
    Vector4 velocity;
    Matrix44 frame;
    uint8_t axisMask;
    uint8_t useFrame;
    int32_t kind;
    float weight;
    float gain;
    float momentumGain;
};

class CFbIkDynamicLink final : public CFbIkLink {
public:
    CFbIkDynamicLink(IMemoryAllocator* allocator, CFbIkLinkTree* tree, CFbIkJoint* joint, int32_t linkIndex,
                     int32_t parentLinkIndex, int32_t bone, const FbIkLinkMass& record);
    uint32_t GetSize() const override { return sizeof(CFbIkDynamicLink); }
    const char* GetTypeName() const { return "CFbIkDynamicLink"; }

    Vector4 m_localCenterOfMass;
    Vector4 m_worldCenterOfMass{0, 0, 0, 0};
    Vector4 m_subtreeCenterOfMass{0, 0, 0, 0};
    Vector4 m_subtreeMassMoment{0, 0, 0, 0};
    Vector4 m_principalInertia;
    Vector4 m_subtreeInertia[3] = {};
    float m_subtreeMass = 0.0f;
    float m_mass;
};

class CFbIkDynamicLinkTree final : public CFbIkLinkTree {
public:
    static CFbIkDynamicLinkTree* Create(IMemoryAllocator* allocator);
    // The mass table is kept (not copied) and must hold a record for every link among its
    // first linkCount records; a missing record or a mass that is negative or not finite
    // refuses the build.
    bool Build(CPose* pose, const int32_t* bones, int32_t linkCount, const FbIkBuildParams& params,
               const FbIkJointDesc* descs, const FbIkLinkMass* masses);

    const char* GetTypeName() const override { return "CFbIkDynamicLinkTree"; }
    void ApplyJointConstraints() override;
    uint32_t GetObjectSize() const override { return sizeof(CFbIkDynamicLinkTree); }
    int32_t GetTreeKind() const override { return 2; }
    int32_t GetExtraRowCount() const override { return int32_t(m_dynamicRowCount); }
    int32_t AllocateWorkArrays() override;
    void OnLinkAdded(int32_t linkIndex, int32_t parentLinkIndex, const int32_t* bones) override;
    void OnPoseModified() override { MarkMassPropertiesStale(); }
    CFbIkLink* ConstructLink(void* storage, int32_t linkIndex, int32_t parentLinkIndex, int32_t bone,
                             CFbIkJoint* joint) override;
    uint32_t GetLinkObjectSize() const override { return sizeof(CFbIkDynamicLink); }
    bool Update() override;
    void IntegrateToPose() override;
    void UpdateMassProperties(bool withInertia);

    // A massless body answers the root bone's position and mass 0.
    void GetCenterOfMass(Vector4* out, float* totalMass);
    void GetCenterOfMassOfPose(CPose* pose, Vector4* out) const;
    const Vector4* GetSubtreeCenterOfMassOfRoot();
    void GetLinearMomentum(Vector4* out);
    void GetAngularMomentum(Vector4* out);
    void ComputeMomentaFromVelocities(Vector4* linear, Vector4* angular, Vector4* centerOfMass, float* totalMass);
    // Link-by-link linear, link-by-link angular, Jacobian linear, Jacobian angular.
    void ComputeMomenta(Vector4 out[4]);
    bool IsDynamicTargetConverged(const FbIkDynamicTarget* target);
    void GetLinkCenterOfMassVelocity(int32_t link, Vector4* linear, Vector4* angular) const;
    static const FbIkLinkMass* FindLinkMass(const FbIkLinkMass* table, int32_t count, int32_t linkIndex);
    void SetExcludedLinks(int32_t a, int32_t b);

    // The solve with dynamic targets (arrays stay the caller's until the wait).
    void SolveAsync(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic, int32_t dynamicCount);
    void SetSolveTargets(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic,
                         int32_t dynamicCount);
    bool RunDynamicIterations(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic,
                              int32_t dynamicCount);
    bool RunDynamicOnce(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic,
                        int32_t dynamicCount);
    bool AddDynamicRows(const FbIkDynamicTarget* dynamic, int32_t count);
    bool AddComPositionTarget(const FbIkDynamicTarget& target, float dt);
    bool AddComVelocityTarget(const FbIkDynamicTarget& target);
    bool AddLinearMomentumTarget(const FbIkDynamicTarget& target);
    bool AddAngularMomentumTarget(const FbIkDynamicTarget& target);

    CFbIkDynamicLink* GetDynamicLink(int32_t i) const { return static_cast<CFbIkDynamicLink*>(GetLink(i)); }

    const FbIkLinkMass* m_linkMassTable = nullptr;
    const FbIkDynamicTarget* m_dynamicTargets = nullptr;
    int32_t m_dynamicTargetCount = 0;
    float m_invMaxLinkMass = 1e20f;
    uint8_t m_comDirty = 1;
    uint8_t m_inertiaDirty = 1;
    CFbIkMatrix m_linearMomentumJacobian;
    CFbIkMatrix m_angularMomentumJacobian;
    float m_lastComError = 1e20f;
    float m_lastVelocityError = 1e20f;
    uint32_t m_dynamicRowCount = 0;
    int32_t m_excludedLinkA = -1;
    int32_t m_excludedLinkB = -1;

private:
    explicit CFbIkDynamicLinkTree(IMemoryAllocator* allocator) : CFbIkLinkTree(allocator) {}
    void MarkMassPropertiesStale() { m_comDirty = m_inertiaDirty = 1; }
    void BuildLinearMomentumJacobian();
    void BuildAngularMomentumJacobian();
    // Rows of a momentum Jacobian for kinds 2-4: w x rows, task values w V - J b.
    bool AddMomentumRows(const FbIkDynamicTarget& target, const CFbIkMatrix& jacobian, const Vector4& value, float w);
    int32_t m_massRecordCount = 0;
};

}  // namespace fzgl
