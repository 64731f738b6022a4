// The modifying template's frame on the model workers: the motion's result saved into
// the pose buffer, the function step changing the buffer after the pose pass, and the
// hierarchy list loading it back, against the same operations called directly.
#include "game/action/model/ModelModifyTmpl.h"
#include "tests/game/action/WalkerModelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_functionCalls;

class WalkingMotion final : public CVeskModuleMotionBase {
public:
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyMotion(layer, holder, seconds);
    }
    MotionHolder holder = nullptr;
    float seconds = 0.0f;
};

// A common model over a model object of its own; the test gives it its model.
class OwnObjectModel : public CVeskModuleModelCommon {
public:
    ~OwnObjectModel() override { object.ReleaseResources(); }
    void Use(fzgl::CModelData* data) {
        object.Setup(data);
        m_modelData = data;
        m_modelFlags |= kFlagObjectsExist;
    }
    CVeskMainModelObject* GetMainModelObject() const override { return const_cast<CVeskMainModelObject*>(&object); }
    CVeskMainModelObject object;
};

// The limb IK slot moves one joint of the pose it is handed.
constexpr std::uint32_t kMovedJoint = 12;
constexpr float kMove = 5.0f;
class MovingIk final : public CVeskFuncModelIkBase {
public:
    void Apply(fzgl::LinearArena*, fzgl::CJointPose* record, const Matrix44&, bool, bool, bool, bool) override {
        g_functionCalls.push_back("ik");
        record->joints[kMovedJoint].translation.x += kMove;
    }
};

using MovingModel =
    CVeskModuleModelModifyTmpl<OwnObjectModel, CVeskFuncModelRtRigBase, CVeskFuncModelFbIkBase, MovingIk,
                               CVeskFuncModelAdjustBase>;

void DirectMovedWalk(fzgl::CModelData* model, const fzgl::CMotionData2* walk, float seconds, const Matrix44& world,
                     Matrix44* joints, bool move) {
    fzgl::CModelObject twin;
    twin.modelData = model;
    twin.m_scaledJoints = 1;
    twin.jointMatrices = joints;
    std::vector<fzgl::S_JOINT_TRANSFORM> pose(fixtures::kWalkerJoints);
    fzgl::CJointPose working;
    fzgl::CJointPose::Attach(&working, &twin, pose.data());
    twin.ApplyDefaultMotion(&working);
    twin.ApplyMotion(&working, walk, seconds);
    if (move) pose[kMovedJoint].translation.x += kMove;
    twin.ApplySkeleton(&working);
    twin.CalcHierarchy(&world);
    twin.modelData = nullptr;
}

using ModelFunctionsThreaded = WalkerModelRig;

// One frame of the model system up to the hair capture, the modules registered in order.
void RunToHairCapture(CVeskModelSystem& system, std::initializer_list<CVeskModuleModelBase*> modules) {
    system.BeginFrame();
    for (CVeskModuleModelBase* module : modules) system.RegisterModelModule(module);
    system.DispatchModelObjects(0);
    system.FinishPoses(0);
    system.RunFunctionsPre(0);
    system.DispatchHierarchy(0);
    system.RunFunctionsPost(0);
}

TEST_F(ModelFunctionsThreaded, TheFunctionStepChangesThePoseBetweenThePoseAndHierarchyPasses) {
    fzgl::CMotionData2* walk = motion_;
    CVeskModelSystem system;
    system.Initialize();
    ASSERT_TRUE(system.CreateChannels(2, 60));
    MovingModel moving;
    moving.Use(model_);
    OwnObjectModel plain;
    plain.Use(model_);
    WalkingMotion motions[2];
    moving.m_motion = &motions[0];
    plain.m_motion = &motions[1];
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
        g_functionCalls.clear();
        // Different times: each model poses on its own.
        motions[0].holder = motions[1].holder = &walk;
        motions[0].seconds = 0.1f + 0.3f * frame;
        motions[1].seconds = 0.2f + 0.3f * frame;
        moving.SetWorldMatrix({5, 0, 0, 1}, {0, 0.3f, 0, 0});
        plain.SetWorldMatrix({-5, 0, 0, 1}, {0, 0, 0, 0});
        RunToHairCapture(system, {&moving, &plain});
        EXPECT_EQ(g_functionCalls, std::vector<std::string>{"ik"});
        system.CaptureHairSimulations(0);
        ASSERT_NE(moving.GetPoseBuffer(), nullptr);
        Matrix44 expected[fixtures::kWalkerJoints];
        DirectMovedWalk(model_, walk, motions[0].seconds, moving.GetWorldMatrix(), expected, true);
        EXPECT_EQ(std::memcmp(moving.object.jointMatrices, expected, sizeof(expected)), 0) << "frame " << frame;
        DirectMovedWalk(model_, walk, motions[1].seconds, plain.GetWorldMatrix(), expected, false);
        EXPECT_EQ(std::memcmp(plain.object.jointMatrices, expected, sizeof(expected)), 0) << "frame " << frame;
    }
    system.DestroyChannels();
}

TEST_F(ModelFunctionsThreaded, WithoutRoomForThePoseBufferTheFrameHasNoFunctionStep) {
    // The frame arena holds the joint matrices and palettes but not the pose buffer.
    CVeskModelSystem system;
    system.Initialize();
    MovingModel moving;
    moving.Use(model_);
    CRenderFrameBuffer frame;
    const std::size_t arrays = std::size_t{moving.object.PosedCount()} * sizeof(Matrix44) +
                               moving.object.PaletteBytes(moving.object.m_scaledJoints, moving.object.m_paletteMode);
    std::vector<std::uint8_t> memory(arrays + 64);
    frame.Attach(memory.data(), memory.size());
    g_functionCalls.clear();
    moving.PrepareFrame(&frame);
    ASSERT_FALSE(moving.IsFrameSkipped());
    EXPECT_EQ(moving.GetPoseBuffer(), nullptr);
    moving.RunFunctionsPre(&frame);
    EXPECT_TRUE(g_functionCalls.empty());
}

TEST(ChestSprings, ALagBeyondTheLimitIsPulledInBeforeTheSpringStep) {
    // A joint 3 behind its target with a lag limit of 2 lands 2 behind, then moves by the
    // damped velocity: v = (0, (0 + 1) k, 25 x 2 x k) x d with k = d = 0.5.
    Vector4 p{0, 0, 0, 1}, v{0, 0, 0, 0};
    CVeskFuncModelAdjustBouncingBreasts::StepJoint(&p, &v, Vector4{0, 0, 3, 1}, 0.5f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(v.y, 0.25f);
    EXPECT_FLOAT_EQ(v.z, 12.5f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
    EXPECT_FLOAT_EQ(p.z, 13.5f);
    // Within the limit nothing is pulled: only the spring moves it.
    Vector4 q{0, 0, 0, 1}, w{0, 0, 0, 0};
    CVeskFuncModelAdjustBouncingBreasts::StepJoint(&q, &w, Vector4{1, 0, 0, 1}, 0.5f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(q.x, 6.25f);
}

TEST(ChestSprings, NoStatusNoRowAndTheGripNeverActs) {
    CVeskFuncModelAdjustBouncingBreasts chest;
    chest.Init(nullptr);
    EXPECT_EQ(chest.EnabledRow(), nullptr);
    chest.Apply(nullptr, 0);
    CVeskFuncModelGrip grip;
    grip.Init(nullptr);
    EXPECT_FALSE(grip.Apply(nullptr, 0));
}

TEST_F(ModelFunctionsThreaded, ModelStateBitFiveSkipsTheLimbIk) {
    MovingModel moving;
    moving.Use(model_);
    CVeskModelSystem system;
    system.Initialize();
    ASSERT_TRUE(system.CreateChannels(1, 60));
    WalkingMotion motion;
    fzgl::CMotionData2* walk = motion_;
    motion.holder = &walk;
    moving.m_motion = &motion;
    for (const bool skip : {false, true}) {
        g_functionCalls.clear();
        moving.SetFlagBit(5, skip);
        system.BeginFrame();
        system.RegisterModelModule(&moving);
        system.DispatchModelObjects(0);
        system.FinishPoses(0);
        system.RunFunctionsPre(0);
        EXPECT_EQ(g_functionCalls.empty(), skip);
        system.DispatchHierarchy(0);
        system.CaptureHairSimulations(0);
    }
    system.DestroyChannels();
}

// The adjust and grip slots keep the joint matrices they are handed.
class RecordingAdjust final : public CVeskFuncModelAdjustBase {
public:
    void Apply(CVeskMainModelObject* object, std::int32_t) override {
        g_functionCalls.push_back("adjust");
        seen.assign(object->jointMatrices, object->jointMatrices + fixtures::kWalkerJoints);
    }
    std::vector<Matrix44> seen;
};
class RecordingGrip final : public CVeskFuncModelGripBase {
public:
    bool Apply(CVeskMainModelObject* object, std::int32_t) override {
        g_functionCalls.push_back("grip");
        seen.assign(object->jointMatrices, object->jointMatrices + fixtures::kWalkerJoints);
        return false;
    }
    void SetParentTrack(const fzgl::CMotionData2* motion) override { track = motion; }
    void SetParentTrackRate(float rate) override { this->rate = rate; }
    std::vector<Matrix44> seen;
    const fzgl::CMotionData2* track = nullptr;
    float rate = -1.0f;
};
class FramedWalk final : public CVeskModuleMotionBase {
public:
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyMotion(layer, holder, seconds);
    }
    MotionHolder GetMotion() const override { return holder; }
    float GetFrame(bool) const override { return seconds * 60.0f; }
    MotionHolder holder = nullptr;
    float seconds = 0.0f;
};
using AdjustedModel = CVeskModuleModelModifyTmpl<OwnObjectModel, CVeskFuncModelRtRigBase, CVeskFuncModelFbIkBase,
                                                 MovingIk, RecordingAdjust>;
using GrippedModel = CVeskModuleModelModifyWeaponTmpl<OwnObjectModel, RecordingGrip>;

TEST_F(ModelFunctionsThreaded, TheAdjustStepRunsOnTheFinishedHierarchyOfTheFrame) {
    fzgl::CMotionData2* walk = motion_;
    CVeskModelSystem system;
    system.Initialize();
    ASSERT_TRUE(system.CreateChannels(2, 60));
    AdjustedModel body;
    body.Use(model_);
    GrippedModel weapon;
    weapon.Use(model_);
    FramedWalk motions[2];
    body.m_motion = &motions[0];
    weapon.m_motion = &motions[1];
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
        g_functionCalls.clear();
        motions[0].holder = motions[1].holder = &walk;
        motions[0].seconds = 0.1f + 0.3f * frame;
        motions[1].seconds = 0.25f + 0.3f * frame;
        body.SetWorldMatrix({5, 0, 0, 1}, {0, 0.3f, 0, 0});
        weapon.SetWorldMatrix({-5, 0, 0, 1}, {0, 0, 0, 0});
        RunToHairCapture(system, {&body, &weapon});
        EXPECT_EQ(g_functionCalls, std::vector<std::string>{"ik"}) << "nothing adjusts before the hair capture";
        system.CaptureHairSimulations(0);
        EXPECT_EQ(g_functionCalls, (std::vector<std::string>{"ik", "adjust", "grip"}));
        // What each object was handed are the frame's final matrices, the IK's change in them.
        Matrix44 expected[fixtures::kWalkerJoints];
        DirectMovedWalk(model_, walk, motions[0].seconds, body.GetWorldMatrix(), expected, true);
        ASSERT_EQ(body.m_adjust.seen.size(), fixtures::kWalkerJoints);
        EXPECT_EQ(std::memcmp(body.m_adjust.seen.data(), expected, sizeof(expected)), 0) << "frame " << frame;
        DirectMovedWalk(model_, walk, motions[1].seconds, weapon.GetWorldMatrix(), expected, false);
        ASSERT_EQ(weapon.m_weapon.seen.size(), fixtures::kWalkerJoints);
        EXPECT_EQ(std::memcmp(weapon.m_weapon.seen.data(), expected, sizeof(expected)), 0) << "frame " << frame;
        // The parts object is handed the actor's motion and its frame on layer 0.
        EXPECT_EQ(weapon.m_weapon.track, walk);
        EXPECT_FLOAT_EQ(weapon.m_weapon.rate, motions[1].seconds * 60.0f);
    }
    // The second pass of a frame adjusts nothing again.
    g_functionCalls.clear();
    system.CaptureHairSimulations(1);
    EXPECT_TRUE(g_functionCalls.empty());
    // A frame whose arrays did not fit adjusts nothing.
    system.BeginFrame();
    body.m_frameSkipped = true;
    body.AfterHairCapture();
    EXPECT_TRUE(g_functionCalls.empty());
    system.DestroyChannels();
}

class PlacedPart final : public CVeskFuncModelMdlParts {
public:
    bool ReadPlacement(SPartPlacement* out) const override {
        if (!hasRecord) return false;
        *out = record;
        return true;
    }
    bool hasRecord = false;
    SPartPlacement record;
};

// The walker at rest under a world matrix, as the hierarchy leaves a part model.
struct RestingPart {
    explicit RestingPart(fzgl::CModelData* data) : joints(fixtures::kWalkerJoints) {
        object.Setup(data);
        object.jointMatrices = joints.data();
        std::vector<fzgl::S_JOINT_TRANSFORM> pose(fixtures::kWalkerJoints);
        fzgl::CJointPose working;
        fzgl::CJointPose::Attach(&working, &object, pose.data());
        object.ApplyDefaultMotion(&working);
        object.ApplySkeleton(&working);
        Matrix44 world = CVeskModuleModelCommon::kIdentityMatrix44;
        world.m[3][0] = 30.0f;
        object.CalcHierarchy(&world);
    }
    ~RestingPart() {
        object.jointMatrices = nullptr;
        object.ReleaseResources();
    }
    Vector4 At(std::uint32_t id) { return joints[object.Group()->skeleton->JointOfId(id)].Row(3); }
    CVeskMainModelObject object;
    std::vector<Matrix44> joints;
};

TEST_F(ModelFunctionsThreaded, APartsAttachJointLandsOnItsRootAndClassTwentyFourKeepsTheRoot) {
    CVeskModuleStatusBase status;
    status.SetIdentity(nullptr, 39, 600, 0);
    struct Case {
        bool hasRecord;
        std::uint8_t placementClass;
        std::int16_t offsetX;
    };
    for (const Case c : {Case{false, 255, 0}, Case{true, 24, 0}, Case{true, 29, 7}}) {
        RestingPart part(model_);
        const Vector4 root = part.At(0), attach = part.At(1), far = part.At(5);
        PlacedPart placed;
        placed.Init(&status);
        placed.hasRecord = c.hasRecord;
        placed.record.placementClass = c.placementClass;
        placed.record.offset[0] = c.offsetX;
        ASSERT_TRUE(placed.Apply(&part.object, -1));
        // Without a record the attach joint takes the root's place; classes 24 and 29 hang
        // at the root itself, so only the record's offset (turned by the root) moves it.
        const Vector4 o = c.hasRecord ? Vector4{0, 0, 0, 0}
                                      : Vector4{root.x - attach.x, root.y - attach.y, root.z - attach.z, 0};
        const Matrix44& j0 = part.joints[part.object.Group()->skeleton->JointOfId(0)];
        const Vector4 shift{o.x + c.offsetX * j0.m[0][0], o.y + c.offsetX * j0.m[0][1], o.z + c.offsetX * j0.m[0][2], 0};
        EXPECT_NEAR(part.At(0).x, root.x + shift.x, 1e-3f);
        EXPECT_NEAR(part.At(0).y, root.y + shift.y, 1e-3f);
        EXPECT_NEAR(part.At(5).z, far.z + shift.z, 1e-3f);
        if (!c.hasRecord) {
            EXPECT_NEAR(part.At(1).y, root.y, 1e-3f);
        }
    }
    // A status of another kind gives the object nothing to place.
    CVeskModuleStatusBase unit;
    unit.SetIdentity(nullptr, 0, 1, 0);
    PlacedPart none;
    none.Init(&unit);
    RestingPart part(model_);
    EXPECT_FALSE(none.Apply(&part.object, -1));
}

// The full-body IK slot records the frames it is asked to solve.
class RecordingFbIk final : public CVeskFuncModelFbIkBase {
public:
    void Solve(fzgl::LinearArena*, fzgl::CJointPose*, const Matrix44&, bool reset) override {
        ++solves;
        lastReset = reset;
    }
    int solves = 0;
    bool lastReset = false;
};

using GateModel = CVeskModuleModelModifyTmpl<OwnObjectModel, CVeskFuncModelRtRigBase, RecordingFbIk,
                                             CVeskFuncModelIkBase, CVeskFuncModelAdjustBase>;

class GateWorld final : public IActionWorld {
public:
    bool GetUnitKeyOfUnit(std::uint32_t, CUnitKey* key) const override {
        *key = CUnitKey::Make(0, CUnitKey::kEnemyMonster);
        return true;
    }
    bool IsPlayerControlledUnitKey(const CUnitKey&) const override { return player; }
    std::int32_t GetCostumeValue(const CUnitKey&) const override { return costume; }
    bool player = false;
    std::int32_t costume = 0;
};

TEST_F(ModelFunctionsThreaded, TheFullBodyIkGateOpensForShownUnitsOfCostumeTwentyFourOnly) {
    struct Case {
        const char* name;
        bool player;
        std::int32_t costume;
        std::uint32_t actorFlags;
        bool open;
    };
    const Case cases[] = {
        {"costume 24", false, 24, 0, true},
        {"player-controlled", true, 24, 0, false},
        {"another costume", false, 23, 0, false},
        {"culled in one view", false, 24, CVeskModuleModelCommon::kActorCulledView0, true},
        {"culled in both views", false, 24, CVeskModuleModelCommon::kActorCulledBoth, false},
    };
    GateWorld world;
    SetActionWorld(&world);
    CVeskModuleStatusBase status;
    status.SetIdentity(nullptr, 13, 3, 0);
    std::vector<fzgl::S_JOINT_TRANSFORM> buffer(fixtures::kWalkerJoints);
    for (const Case& c : cases) {
        world.player = c.player;
        world.costume = c.costume;
        GateModel model;
        model.Use(model_);
        model.m_status = &status;
        model.m_actorFlags = c.actorFlags;
        fzgl::CJointPose::Attach(&model.m_poseRecord, &model.object, buffer.data());
        model.m_poseSaved = true;
        model.SetFlagBit(20, true);
        model.RunFunctionsPre(nullptr);
        EXPECT_EQ(model.IsFbIkGateOpen(), c.open) << c.name;
        EXPECT_EQ(model.m_fbIk.solves, c.open ? 1 : 0) << c.name;
        // An open gate takes the reset request with it; a closed one leaves it.
        EXPECT_EQ(model.m_fbIk.lastReset, c.open) << c.name;
        EXPECT_EQ(model.TestFlagBit(20), !c.open) << c.name;
    }
    SetActionWorld(nullptr);
}

// One-shot requests: bit 24 takes the full-body IK's tree out and builds it again before
// the attach decision of bit 21; bit 22 makes the adjustment start from rest. Both are
// spent where they are acted on.
class OneShotFbIk final : public CVeskFuncModelFbIkBase {
public:
    void Attach() override { log += 'A'; }
    void Detach() override { log += 'D'; }
    std::string log;
};
class OneShotAdjust final : public CVeskFuncModelAdjustBase {
public:
    void Apply(CVeskMainModelObject* object, std::int32_t) override {
        applies += object != nullptr ? 1 : 0;
        restartSeen = m_restart;
        m_restart = 0;
    }
    int applies = 0;
    std::uint8_t restartSeen = 0;
};
using OneShotModel = CVeskModuleModelModifyTmpl<OwnObjectModel, CVeskFuncModelRtRigBase, OneShotFbIk,
                                                CVeskFuncModelIkBase, OneShotAdjust>;

TEST_F(ModelFunctionsThreaded, OneShotFlagsAreSpentWhereTheyAreActedOn) {
    OneShotModel model;
    model.Use(model_);
    CVeskMocOpRecorder recorder;
    (void)recorder.AllocateArea();
    struct Case {
        bool reload, attach;
        const char* log;
    };
    const Case cases[] = {{true, false, "DAD"}, {false, false, "D"}, {true, true, "DAA"}, {false, true, "A"}};
    for (const Case& c : cases) {
        model.m_fbIk.log.clear();
        if (c.reload) model.SetFlag24();
        model.SetFlagBit(21, c.attach);
        model.RecordPoseLoad(&recorder);
        EXPECT_EQ(model.m_fbIk.log, c.log) << c.reload << c.attach;
        EXPECT_FALSE(model.TestFlagBit(24));
        EXPECT_EQ(model.TestFlagBit(21), c.attach) << "bit 21 is a state, not a request";
    }
    model.SetFlag22();
    model.ApplyAdjustFunction();
    EXPECT_EQ(model.m_adjust.applies, 1);
    EXPECT_EQ(model.m_adjust.restartSeen, 1) << "the adjustment starts from rest";
    EXPECT_FALSE(model.TestFlagBit(22));
    model.ApplyAdjustFunction();
    EXPECT_EQ(model.m_adjust.restartSeen, 0);
    CVeskModuleModelBase none;
    none.SetFlag22();
    none.ApplyAdjustFunction();
    EXPECT_TRUE(none.TestFlagBit(22)) << "a model without an adjustment keeps the request";
}

// The weapon template gives its grip or part the status module as holder only for the
// held kinds 39 to 46; the kinds just outside (38, 47) hang on nothing.
TEST_F(ModelFunctionsThreaded, OnlyHeldKindsGetTheStatusModuleAsHolder) {
    struct Case {
        std::int32_t kind;
        bool holder;
    };
    const Case cases[] = {{38, false}, {39, true}, {42, true}, {46, true}, {47, false}};
    for (const Case& c : cases) {
        CVeskModuleStatusBase status;
        status.SetIdentity(nullptr, c.kind, 600, 0);
        CVeskModuleModelModifyWeaponTmpl<OwnObjectModel, CVeskFuncModelGrip> grip;
        grip.Use(model_);
        grip.m_status = &status;
        grip.CreateModelObject();
        EXPECT_EQ(grip.m_weapon.m_status != nullptr, c.holder) << "grip, kind " << c.kind;
        CVeskModuleModelModifyWeaponTmpl<OwnObjectModel, CVeskFuncModelMdlParts> part;
        part.Use(model_);
        part.m_status = &status;
        part.CreateModelObject();
        EXPECT_EQ(part.m_weapon.m_status != nullptr, c.holder) << "part, kind " << c.kind;
    }
}

// The motion node's values and hooks reach the full-body IK of the template: root
// tracks A (value A) and B (value E), their rates (B, C), the pose override (D), the
// hold (91), the skip of the next hit (92), the activation request with the model's
// layer flags (65). A model without the template keeps only its own copies.
class SettingsFbIk final : public CVeskFuncModelFbIkBase {
public:
    void SetHold(bool hold) override { log += hold ? "H" : "h"; }
    void SetSkipNextEvent(bool skip) override { log += skip ? "S" : "s"; }
    void RequestActive(std::uint32_t layerFlags, std::int32_t value) override {
        log += "R" + std::to_string(layerFlags) + ":" + std::to_string(value);
    }
    std::string log;
};
using SettingsModel = CVeskModuleModelModifyTmpl<OwnObjectModel, CVeskFuncModelRtRigBase, SettingsFbIk,
                                                 CVeskFuncModelIkBase, CVeskFuncModelAdjustBase>;

TEST_F(ModelFunctionsThreaded, TheMotionNodesValuesReachTheFullBodyIk) {
    SettingsModel model;
    const fzgl::CMotionData2* a = motion_;
    const fzgl::CMotionData2* b = reinterpret_cast<const fzgl::CMotionData2*>(&model);
    CVeskModuleModelBase* slots = &model;
    slots->SetFunctionValueA(a, 7);
    slots->SetFunctionValueB(1.5f);
    slots->SetFunctionValueC(2.5f);
    slots->SetFunctionValueD(true);
    slots->SetFunctionValueE(b);
    slots->SetLayerFlag(1);
    slots->FunctionHook65(1);
    slots->FunctionHook91(true);
    slots->FunctionHook92(true);
    slots->FunctionHook92(false);
    EXPECT_EQ(model.m_fbIk.m_rootTrackA, a);
    EXPECT_EQ(model.m_fbIk.m_rootTrackB, b);
    EXPECT_FLOAT_EQ(model.m_fbIk.m_rootRateA, 1.5f);
    EXPECT_FLOAT_EQ(model.m_fbIk.m_rootRateB, 2.5f);
    EXPECT_EQ(model.m_fbIk.m_poseOverride, 1);
    EXPECT_EQ(model.m_fbIk.log, "R2:1HSs");
    EXPECT_EQ(model.m_functionNode, 7) << "the model keeps its own copies too";
    EXPECT_TRUE(model.TestFlagBit(27));

    // The mode is set up with the model object and gone with its release.
    model.Use(model_);
    EXPECT_FALSE(slots->IsFunctionModeLow());
    model.CreateModelObject();
    EXPECT_TRUE(slots->IsFunctionModeLow());
    model.ReleaseModelObjects();
    EXPECT_FALSE(slots->IsFunctionModeLow());
    CVeskModuleModelBase plain;
    EXPECT_FALSE(plain.IsFunctionModeLow());
}

} // namespace
