#pragma once
// The model function objects: small objects that change an actor model's pose or joint
// matrices once a frame on top of what the motion made. Each kind is a slot of a
// modifying model template (ModelModifyTmpl.h), so an actor chooses its function objects
// by its model module; a slot the template does not fill holds the inactive base.
#include "engine/math/MathTypes.h"
#include "engine/model/ik/FootIk.h"
#include "game/action/model/FbIkImpulses.h"
#include "game/action/model/FbIkSolver.h"

#include <cstdint>

namespace fzgl {
class CPose;
class CMotionData2;
class CFbIkDynamicLinkTree;
struct CJointPose;
struct LinearArena;
} // namespace fzgl
class CVeskMainModelObject;
class CVeskModuleModelCommon;
class CVeskModuleStatusBase;

class CVeskFuncModelRtRigBase {
public:
    virtual ~CVeskFuncModelRtRigBase() = default;
    virtual void Init(std::int32_t /*modelResourceId*/, std::uint32_t /*jointCount*/) {}
    virtual void Term() {}
    virtual bool IsRig() const { return false; }
};
// Records what the real-time rig would evaluate; nothing reads it yet.
class CVeskFuncModelRtRig : public CVeskFuncModelRtRigBase {
public:
    void Init(std::int32_t modelResourceId, std::uint32_t jointCount) override;
    void Term() override { m_resourceIndex = -1; }
    bool IsRig() const override { return true; }
    std::int32_t m_resourceIndex = -1;
    std::uint32_t m_jointCount = 0;
    std::int32_t m_secondIndex = -1;
};

// The inactive full-body IK of the character templates: only its mode and setters are
// used there.
class CVeskFuncModelFbIkBase {
public:
    virtual ~CVeskFuncModelFbIkBase() = default;
    // Mode 1 for the kinds with link tables (2, 4, 22, 24), else 0.
    void SetMode(std::int32_t kind);
    virtual void Init(fzgl::CJointPose* /*poseRecord*/, CVeskMainModelObject* /*object*/,
                      CVeskModuleModelCommon* /*module*/, std::int32_t kind, std::uint32_t /*jointCount*/) {
        SetMode(kind);
    }
    virtual void Term() {
        m_mode = -1;
        m_firstFrame = 0;
    }
    virtual void Attach() {}
    virtual void Detach() {}
    virtual void Solve(fzgl::LinearArena* /*arena*/, fzgl::CJointPose* /*poseRecord*/, const Matrix44& /*actor*/,
                       bool /*reset*/) {}
    virtual void SetTarget(std::uint32_t /*layerFlags*/, const float* /*values*/, const Vector4& /*direction*/) {}
    virtual void RequestActive(std::uint32_t /*layerFlags*/, std::int32_t /*value*/) {}
    virtual void FilterFlags(std::uint32_t* /*layerFlags*/) {}
    virtual void SetHold(bool /*hold*/) {}
    virtual void SetSkipNextEvent(bool /*skip*/) {}
    virtual fzgl::CFbIkDynamicLinkTree* GetLinkTree() const { return nullptr; }
    bool IsActive() const { return m_mode == 0 || m_mode == 1; }
    void SetRootTrackA(const fzgl::CMotionData2* motion) { m_rootTrackA = motion; }
    void SetRootTrackB(const fzgl::CMotionData2* motion) { m_rootTrackB = motion; }
    void SetRootRateA(float rate) { m_rootRateA = rate; }
    void SetRootRateB(float rate) { m_rootRateB = rate; }
    void SetPoseOverride(bool on) { m_poseOverride = on ? 1 : 0; }
    void SetSolveRan(bool ran) { m_solveRan = ran ? 1 : 0; }
    std::int32_t GetMode() const { return m_mode; }

    // The record's frame into the pose, or, on a reset frame with a tree, the tree moved
    // along the root tracks instead.
    void SampleIntoPose(fzgl::CJointPose* record, const Matrix44& actor, fzgl::LinearArena* arena, fzgl::CPose* pose,
                        bool reset);
    void WritePose(fzgl::CPose* pose, fzgl::CJointPose* record);

    Vector4 m_rootPosition = {0, 0, 0, 1.0f};
    fzgl::CPose* m_poseA = nullptr;
    fzgl::CPose* m_poseB = nullptr;
    std::int32_t m_mode = -1;
    std::uint8_t m_active = 0;
    Matrix44 m_previousActor = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const fzgl::CMotionData2* m_rootTrackA = nullptr;
    const fzgl::CMotionData2* m_rootTrackB = nullptr;
    float m_rootRateA = 0.0f;
    float m_rootRateB = 0.0f;
    std::uint8_t m_poseOverride = 0;
    std::uint8_t m_firstFrame = 0;
    std::uint8_t m_solveRan = 0;

protected:
    virtual fzgl::CFbIkDynamicLinkTree* SampledTree() const { return nullptr; }
};

// The full-body hit reaction of actor kinds 17 and 19: the motion passes through until a
// hit event starts impulses; then the owner of the solver outputs its solved body.
class CVeskFuncModelFbIkCommon : public CVeskFuncModelFbIkBase {
public:
    ~CVeskFuncModelFbIkCommon() override;
    void Init(fzgl::CJointPose* poseRecord, CVeskMainModelObject* object, CVeskModuleModelCommon* module,
              std::int32_t kind, std::uint32_t jointCount) override;
    void Term() override;
    void Attach() override;
    void Detach() override;
    void Solve(fzgl::LinearArena* arena, fzgl::CJointPose* poseRecord, const Matrix44& actor, bool reset) override;
    // values[0] the event code, values[1] the hit actor's own index.
    void SetTarget(std::uint32_t layerFlags, const float* values, const Vector4& direction) override;
    void RequestActive(std::uint32_t layerFlags, std::int32_t value) override;
    void FilterFlags(std::uint32_t* layerFlags) override;
    void SetHold(bool hold) override;
    void SetSkipNextEvent(bool skip) override;
    fzgl::CFbIkDynamicLinkTree* GetLinkTree() const override { return m_linkRecord.linkTree; }
    void CancelImpulses();

    FbIkLinkRecord m_linkRecord;
    FbIkImpulseSet m_impulses;
    std::int32_t m_modelKind = -1;
    std::uint8_t m_skipNextEvent = 0;
    CVeskModuleModelCommon* m_module = nullptr;
    fzgl::CJointPose* m_poseRecord = nullptr;
    // The solver's arenas the poses came from.
    std::uint32_t m_solverGeneration = 0;

protected:
    fzgl::CFbIkDynamicLinkTree* SampledTree() const override { return m_linkRecord.linkTree; }

private:
    // False, with the poses forgotten, once the solver has given their arena back.
    bool HasLivePoses();
    void ReleasePoses();
};

class CVeskFuncModelIkBase {
public:
    virtual ~CVeskFuncModelIkBase() = default;
    virtual void Init(std::int32_t /*kind*/, std::uint32_t /*jointCount*/, CVeskModuleModelCommon* /*module*/) {}
    virtual void Term() {}
    // Mode, rebuild, chain-1-off and chain-2-off bits of the model state.
    virtual void Apply(fzgl::LinearArena* /*arena*/, fzgl::CJointPose* /*poseRecord*/, const Matrix44& /*actor*/,
                       bool /*mode*/, bool /*rebuild*/, bool /*chain1Off*/, bool /*chain2Off*/) {}
};
// The legs of the character templates fitted to the ground: the adapted pose replaces
// the frame's only when both legs' residuals stay within common parameter 302 / 10.
class CVeskFuncModelIk : public CVeskFuncModelIkBase {
public:
    CVeskFuncModelIk();
    ~CVeskFuncModelIk() override;
    void Init(std::int32_t kind, std::uint32_t jointCount, CVeskModuleModelCommon* module) override;
    void Term() override;
    void Apply(fzgl::LinearArena* arena, fzgl::CJointPose* poseRecord, const Matrix44& actor, bool mode, bool rebuild,
               bool chain1Off, bool chain2Off) override;
    // The residuals' tolerance: common parameter 302 / 10.
    static float Tolerance();

    fzgl::CPose* m_pose = nullptr;
    fzgl::FbIkFootIkDesc m_desc;
    std::uint8_t m_mode = 0;
    std::uint8_t m_rebuild = 1;
    fzgl::FbIkFootIkSettings m_settings;
    CVeskModuleModelCommon* m_module = nullptr;
    fzgl::FbIkFootIk m_solver;
    // The larger residual of the last accepted frame.
    float m_residual = 0.0f;
    std::uint32_t m_setups = 0;
};

// The limb IK's ground: the stage's height under the position, refused when it lies
// more than the length above it.
bool LimbIkGroundProbe(void* context, const Vector4& start, const Vector4& direction, float length, float* distance,
                       Vector4* point, Vector4* normal);

class CVeskFuncModelAdjustBase {
public:
    virtual ~CVeskFuncModelAdjustBase() = default;
    virtual void Init(CVeskModuleStatusBase* /*status*/) {}
    virtual void Term() {}
    virtual void Apply(CVeskMainModelObject* /*object*/, std::int32_t /*skeleton*/) {}
    virtual void Reset() {}
    void RequestReset() { m_restart = 1; }
    std::uint8_t m_restart = 0;
};
// A damped spring on two chest joints of the costumes listed, on the frame's final joint
// translations; the skinning palette is rebuilt afterwards.
class CVeskFuncModelAdjustBouncingBreasts : public CVeskFuncModelAdjustBase {
public:
    struct SChestRow {
        std::int32_t costume;
        std::uint32_t leftBone;
        std::uint32_t rightBone;
    };
    static constexpr SChestRow kChestTable[5] = {
        {89, 118, 119}, {86, 119, 120}, {87, 118, 119}, {88, 118, 119}, {44, 118, 119}};

    void Init(CVeskModuleStatusBase* status) override;
    void Reset() override;
    void Apply(CVeskMainModelObject* object, std::int32_t skeleton) override;
    // The row of the unit's costume; null when the unit has none listed (or one of 300 on).
    const SChestRow* EnabledRow() const;
    // One spring step of a joint at p with velocity v towards the frame's translation t:
    // a lag beyond maxLag is pulled in to exactly maxLag first.
    static void StepJoint(Vector4* p, Vector4* v, const Vector4& t, float stiffness, float damping, float maxLag);

    Vector4 m_left = {0, 0, 0, 0};
    Vector4 m_right = {0, 0, 0, 0};
    Vector4 m_leftVelocity = {0, 0, 0, 0};
    Vector4 m_rightVelocity = {0, 0, 0, 0};
    CVeskModuleStatusBase* m_status = nullptr;
};

class CVeskFuncModelGripBase {
public:
    virtual ~CVeskFuncModelGripBase() = default;
    virtual void Init(CVeskModuleStatusBase* /*status*/) {}
    virtual void Term() {}
    // True makes the template refresh the model's attachment matrices.
    virtual bool Apply(CVeskMainModelObject* /*object*/, std::int32_t /*skeleton*/) { return false; }
    virtual void SetParentTrack(const fzgl::CMotionData2* /*motion*/) {}
    virtual void SetParentTrackRate(float /*rate*/) {}
};
// The held weapon's grip: gated on the holder's model state bit 11, which nothing in this
// program sets (the motion-node step only clears it), so it never changes the model.
class CVeskFuncModelGrip : public CVeskFuncModelGripBase {
public:
    void Init(CVeskModuleStatusBase* status) override;
    bool Apply(CVeskMainModelObject* object, std::int32_t skeleton) override;
    CVeskModuleStatusBase* m_status = nullptr;
};
// What a part actor's data says of its placement (two data tables of the status module).
struct SPartPlacement {
    std::int16_t offset[3] = {};
    std::int16_t angles[3] = {};
    // 255 no record; 24 and 29 hang at the root joint itself.
    std::uint8_t placementClass = 255;
    // Bit 3: stand on the ground.
    std::uint8_t flags = 0;
    // 22 with the second protagonist as holder: joint slot 3.
    std::uint8_t secondClass = 0;
};

// An attached part model placed at its own attach joint: its joints moved so that the
// attach joint lands on the root's place plus the record's offset (turned by the
// root), the holder's root-track run and a ground correction, and turned by the
// record's angles in their own frames.
class CVeskFuncModelMdlParts : public CVeskFuncModelGripBase {
public:
    void Init(CVeskModuleStatusBase* status) override;
    bool Apply(CVeskMainModelObject* object, std::int32_t skeleton) override;
    void SetParentTrack(const fzgl::CMotionData2* motion) override { m_parentTrack = motion; }
    void SetParentTrackRate(float rate) override { m_parentTrackRate = rate; }
    // The part's record; false without one.
    virtual bool ReadPlacement(SPartPlacement* out) const;

    CVeskModuleStatusBase* m_status = nullptr;
    const fzgl::CMotionData2* m_parentTrack = nullptr;
    float m_parentTrackRate = 0.0f;
};
