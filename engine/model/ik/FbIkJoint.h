/*
 * Describes how one bone may turn or slide against its parent bone, with one class per joint kind
 * behind a common interface. The link tree builds joints in place from descriptors, reserves one
 * solver column per DOF, and passes the current transforms in on each call, because a joint keeps
 * no pose of its own. What it does keep is its anchor and frames, a rest rotation, and the limit
 * rows of the latest UpdateLimits. GetLimitState reads those rows, so it must follow UpdateLimits,
 * just as SetRestRotation must come before RestRotationError.
 */
#pragma once
// The joints of the full-body IK links: how a link's bone may move relative to its
// parent bone. The link tree never looks inside a joint: it asks for DOF axes, the bone
// velocities that DOF velocities give, drift corrections and limit rows.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

// The values index the DOF count table in CFbIkLinkTree::Build, so they must stay 0-3 in this
// order.
enum : uint32_t {
    kFbIkHingeJoint = 0,
    kFbIkBallJoint = 1,
    kFbIkUniversalJoint = 2,
    kFbIkFreeJoint = 3,
};

// limits by kind: hinge {lower, upper}; universal {z lower, z upper, x lower, x upper};
// ball {cone +z, -z, -y, +y, lower twist x5, upper twist x5} with directionalTwist.
struct FbIkJointDescription {
    // Build finds a link's descriptor by this index, not by its place in the array. Link 0 needs
    // none, because the tree describes its free joint itself.
    int32_t linkIndex;
    alignas(16) Vector4 anchor;
    Quaternion parentFrame;
    Quaternion childFrame;
    // Must be finite and above zero, or Build refuses the tree. It becomes the base weight of each
    // DOF column of this joint.
    float dofWeight;
    uint8_t framesInModelSpace;
    // The ball joint needs the full size: 4 cone limits, 5 lower twists and 5 upper twists make
    // 14.
    float limits[14];
    uint8_t directionalTwist;
};

struct FbIkJointDesc {
    uint32_t type;
    FbIkJointDescription description;
};

// Lives in storage owned by the tree's joint chunk. The link that holds the joint ends it with a
// direct destructor call, so it must not be deleted.
class CFbIkJoint {
public:
    virtual ~CFbIkJoint() = default;
    // The tree steps its storage cursor by this size after reserving FbIkJointSize bytes for the
    // type. The two must agree, or later joints run past the chunk.
    virtual uint32_t GetSize() const = 0;
    virtual bool HasRotationalDof() const { return true; }
    virtual bool HasTranslationalDof() const { return false; }
    // Must match the count Build assumes for the type, since the solver columns are reserved
    // before the joints exist.
    virtual int32_t GetDofCount() const = 0;
    // Axes in the parent bone's frame; answers the DOF count.
    virtual int32_t GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const = 0;
    void GetDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, bool* isRotational,
                    Vector4* axis) const;
    // An out-of-range k writes nothing.
    virtual void ComputeDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, Vector4* axis) const = 0;
    virtual void LocalVelocities(const Transform& local, const float* dq, Vector4* linear, Vector4* angular,
                                 bool* hasLinear, bool* isNonZero) const = 0;
    virtual void JointFrameVelocities(const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                                      bool* hasAngular) const = 0;
    // True means q holds a turn to multiply on the left of the world rotation. This default leaves
    // q unwritten, so callers must test the answer first. The ball and free joints keep it, as no
    // rotation is out of their reach.
    virtual bool CorrectWorldRotation(const Transform& world, const Transform& parentWorld, Quaternion* q) const {
        (void)world, (void)parentWorld, (void)q;
        return false;
    }
    virtual bool CorrectLocalRotation(const Transform& local, Quaternion* q) const {
        (void)local, (void)q;
        return false;
    }
    // Not const: the result is kept in the joint. A tree and its sub trees share joints, so a call
    // from one replaces the rows the other stored.
    virtual bool UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                              bool clampSpeed) = 0;
    int32_t GetLimitState(float* values, uint8_t* flags) const;

    void SetRestRotation(const Transform& world, const Transform& parentWorld);
    bool HasRestRotation() const { return m_hasRestRotation != 0; }
    void RestRotationError(const Transform& world, const Transform& parentWorld, Vector4* axis, float* angle) const;
    // Rotation matrices of the parent side, of the child side seen from the parent side
    // and (when asked) of the child side, all in world axes but the relative one.
    void GetFrameMatrices(const Transform& world, const Transform& parentWorld, Matrix44* parentSide,
                          Matrix44* relative, Matrix44* childSide) const;

    uint32_t GetType() const { return m_type; }
    int32_t GetLinkIndex() const { return m_linkIndex; }
    const Vector4& GetAnchor() const { return m_anchor; }
    float GetDofWeight() const { return m_dofWeight; }

protected:
    CFbIkJoint(uint32_t type, const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld);
    // Active rows carry speeds, inactive ones their raw margins.
    void StoreLimitRows(int32_t rows, const bool* active, const float* values, bool clampSpeed);

    uint32_t m_type;
    int32_t m_linkIndex;
    Vector4 m_anchor;
    Quaternion m_childFrame;
    Quaternion m_parentFrame;
    // Identity until a rest rotation is set; m_hasRestRotation tells a real one from this default.
    Quaternion m_restRotation{0, 0, 0, 1};
    float m_dofWeight;
    Matrix44 m_childFrameAxes;
    uint8_t m_hasRestRotation = 0;
    // Six slots bound the row count that StoreLimitRows may be given.
    uint8_t m_limitActive[6] = {};
    float m_limitSpeed[6] = {};
    int32_t m_activeLimitCount = 0;
};

// One rotational DOF leaves two directions in which the bone can drift, so both rotation
// corrections are overridden.
class CFbIkHingeJoint final : public CFbIkJoint {
public:
    CFbIkHingeJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld);
    uint32_t GetSize() const override { return sizeof(CFbIkHingeJoint); }
    int32_t GetDofCount() const override { return 1; }
    int32_t GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const override;
    void ComputeDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, Vector4* axis) const override;
    void LocalVelocities(const Transform& local, const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                         bool* isNonZero) const override;
    void JointFrameVelocities(const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                              bool* hasAngular) const override;
    bool CorrectWorldRotation(const Transform& world, const Transform& parentWorld, Quaternion* q) const override;
    bool CorrectLocalRotation(const Transform& local, Quaternion* q) const override;
    bool UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                      bool clampSpeed) override;

private:
    float m_lower;
    float m_upper;
};

// With three rotational DOFs any orientation can be reached, so only the limits hold the bone
// back.
class CFbIkBallJoint final : public CFbIkJoint {
public:
    CFbIkBallJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld);
    uint32_t GetSize() const override { return sizeof(CFbIkBallJoint); }
    int32_t GetDofCount() const override { return 3; }
    int32_t GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const override;
    void ComputeDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, Vector4* axis) const override;
    void LocalVelocities(const Transform& local, const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                         bool* isNonZero) const override;
    void JointFrameVelocities(const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                              bool* hasAngular) const override;
    bool UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                      bool clampSpeed) override;

private:
    float m_cone[4];  // +z, -z, -y, +y
    float m_lowerTwist[5];
    float m_upperTwist[5];
    uint8_t m_directionalTwist;
};

// Turns about two axes, limited as z and x, and overrides the corrections for drift about the
// remaining one.
class CFbIkUniversalJoint final : public CFbIkJoint {
public:
    CFbIkUniversalJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld);
    uint32_t GetSize() const override { return sizeof(CFbIkUniversalJoint); }
    int32_t GetDofCount() const override { return 2; }
    int32_t GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const override;
    void ComputeDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, Vector4* axis) const override;
    void LocalVelocities(const Transform& local, const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                         bool* isNonZero) const override;
    void JointFrameVelocities(const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                              bool* hasAngular) const override;
    bool CorrectWorldRotation(const Transform& world, const Transform& parentWorld, Quaternion* q) const override;
    bool CorrectLocalRotation(const Transform& local, Quaternion* q) const override;
    bool UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                      bool clampSpeed) override;

private:
    // Declared upper before lower, while the descriptor's limits run lower before upper, so the
    // four values cannot be copied as one block.
    float m_zUpper, m_zLower, m_xUpper, m_xLower;
};

// Link 0 always gets this joint. Columns 0-2 are translation and 3-5 rotation; the tree relies on
// that order when it sets root weights and carries root velocity.
class CFbIkFreeJoint final : public CFbIkJoint {
public:
    CFbIkFreeJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld);
    uint32_t GetSize() const override { return sizeof(CFbIkFreeJoint); }
    bool HasTranslationalDof() const override { return true; }
    int32_t GetDofCount() const override { return 6; }
    int32_t GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const override;
    void ComputeDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, Vector4* axis) const override;
    void LocalVelocities(const Transform& local, const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                         bool* isNonZero) const override;
    void JointFrameVelocities(const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                              bool* hasAngular) const override;
    bool UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                      bool clampSpeed) override;
};

// 0 for a type outside 0-3.
uint32_t FbIkJointSize(uint32_t type);
// Constructs the joint of the type in storage; null storage or an unknown type gives null.
CFbIkJoint* CreateFbIkJointIn(void* storage, uint32_t type, const FbIkJointDescription& desc, const Transform& world,
                              const Transform& parentWorld);

}  // namespace fzgl
