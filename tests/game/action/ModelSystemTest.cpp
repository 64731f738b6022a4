// The model system's passes over common model modules: the early hand-over after a
// fifth of the models, parents encoded first into their parent's stream, scale
// palettes, deferred release by frame keys, and the whole frame through three worker
// channels against the pose operations called directly.
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/actions/ModuleBases.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/StoredRecords.h"
#include "tests/game/action/WalkerModelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A motion module that records the walk at its frame.
class WalkMotion final : public CVeskModuleMotionBase {
public:
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyMotion(layer, holder, seconds);
    }
    MotionHolder holder = nullptr;
    float seconds = 0.0f;
};

// A common module over a model object of its own, registered by the test.
class TestModel final : public CVeskModuleModelCommon {
public:
    explicit TestModel(fzgl::CModelData* data) {
        object.Setup(data);
        m_modelData = data;
        m_modelFlags |= kFlagObjectsExist;
    }
    ~TestModel() override { object.ReleaseResources(); }
    CVeskMainModelObject* GetMainModelObject() const override { return const_cast<CVeskMainModelObject*>(&object); }
    void AfterPoseList() override { signalsSeen = signalSource->GetSignalCount(); }
    // As a recreation leaves it: made again, not yet recorded.
    void MarkRemade() { m_modelFlags |= kFlagHierarchyRedo; }

    CVeskMainModelObject object;
    const CVeskMocOpRecorder* signalSource = nullptr;
    std::uint32_t signalsSeen = 0;
};

class ModelSystemRig : public WalkerModelRig {
protected:
    void SetUp() override {
        WalkerModelRig::SetUp();
        if (HasFatalFailure()) return;
        system_ = std::make_unique<CVeskModelSystem>();
        system_->Initialize();
        ASSERT_TRUE(system_->IsInitialised());
    }
    void TearDown() override {
        modules_.clear();
        system_.reset();
        WalkerModelRig::TearDown();
    }
    TestModel* Add() {
        modules_.push_back(std::make_unique<TestModel>(model_));
        modules_.back()->signalSource = &system_->GetRecorder();
        return modules_.back().get();
    }
    void UseHalves(std::uint32_t n) {
        fzgl::ModelCommandHalf* halves[3];
        for (std::uint32_t i = 0; i < n; ++i) {
            buffers_[i].assign(1 << 16, 0);
            halves_[i].buffer = buffers_[i].data();
            halves_[i].capacity = 1 << 16;
            halves[i] = &halves_[i];
        }
        system_->GetRecorder().UseWriteHalves(halves, n);
    }
    // Joint arrays named by the heads of a half, in stream order.
    std::vector<std::uint64_t> HeadJoints(std::uint32_t worker) const {
        std::vector<std::uint64_t> out;
        const std::uint8_t* p = halves_[worker].buffer;
        const std::uint8_t* end = p + halves_[worker].used.load();
        while (p < end) {
            std::uint64_t joints;
            std::memcpy(&joints, p + 16, 8);
            out.push_back(joints);
            std::uint32_t bytes = 48;
            for (int k = 0; k < 8 && p[40 + k] != 0; ++k) bytes += fzgl::ModelOperandBytes(p[40 + k]);
            p += bytes;
        }
        return out;
    }

    std::unique_ptr<CVeskModelSystem> system_;
    std::vector<std::unique_ptr<TestModel>> modules_;
    std::vector<std::uint8_t> buffers_[3];
    fzgl::ModelCommandHalf halves_[3];
};

using ModelSystem = ModelSystemRig;
using ModelSystemThreaded = ModelSystemRig;

TEST_F(ModelSystem, TheWorkersStartAfterAFifthOfTheModels) {
    UseHalves(3);
    // Four models: the threshold is 0, so the hand-over follows the first model; ten:
    // after the second. Either way once early and once at the end of the pass.
    for (const auto& [count, first] : {std::pair{4u, 1u}, std::pair{10u, 2u}}) {
        modules_.clear();
        system_->BeginFrame();
        for (std::uint32_t i = 0; i < count; ++i) system_->RegisterModelModule(Add());
        const std::uint32_t before = system_->GetRecorder().GetSignalCount();
        system_->DispatchModelObjects(0);
        for (std::uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(modules_[i]->signalsSeen - before, i < first ? 0u : 1u) << count << " models, model " << i;
        EXPECT_EQ(system_->GetRecorder().GetSignalCount() - before, 2u);
        EXPECT_EQ(system_->GetPosedModels(), count);
    }
}

TEST_F(ModelSystem, AFreeRegistrationIsTheFirstEmptyEntryOfItsListAfterTheFrameBegins) {
    system_->BeginFrame();
    EXPECT_EQ(system_->FindFreeRegistration(false), 0u);
    TestModel* a = Add();
    TestModel* b = Add();
    system_->RegisterModelModule(a);
    system_->RegisterModelModule(b);
    EXPECT_EQ(system_->FindFreeRegistration(false), 2u);
    EXPECT_EQ(system_->FindFreeRegistration(true), a->IsVisible() ? 2u : 0u);
    // Last frame's entries do not stay behind in the emptied lists.
    system_->BeginFrame();
    EXPECT_EQ(system_->FindFreeRegistration(false), 0u);
    EXPECT_EQ(system_->FindFreeRegistration(true), 0u);
}

TEST_F(ModelSystem, AModelMadeAgainReportsItUntilItsNextRecording) {
    UseHalves(3);
    system_->BeginFrame();
    TestModel* model = Add();
    EXPECT_FALSE(model->TestFlag4());
    model->MarkRemade();
    EXPECT_TRUE(model->TestFlag4()) << "a weapon on it attaches again";
    system_->RegisterModelModule(model);
    system_->DispatchModelObjects(0);
    EXPECT_TRUE(model->TestFlag4()) << "posed, not yet recorded";
    system_->DispatchHierarchy(0);
    EXPECT_FALSE(model->TestFlag4());
}

TEST_F(ModelSystem, ParentsAreEncodedFirstIntoTheirParentsStream) {
    UseHalves(3);
    system_->BeginFrame();
    TestModel* body = Add();
    TestModel* weapon = Add();
    TestModel* part = Add();
    weapon->m_parent = body;
    part->m_parent = weapon;
    TestModel* others[4] = {Add(), Add(), Add(), Add()};
    // Children listed before their parents, others between.
    for (CVeskModuleModelBase* m : {static_cast<CVeskModuleModelBase*>(part), static_cast<CVeskModuleModelBase*>(others[0]),
                                    static_cast<CVeskModuleModelBase*>(weapon), static_cast<CVeskModuleModelBase*>(others[1]),
                                    static_cast<CVeskModuleModelBase*>(others[2]), static_cast<CVeskModuleModelBase*>(body),
                                    static_cast<CVeskModuleModelBase*>(others[3])})
        system_->RegisterModelModule(m);
    system_->DispatchModelObjects(0);
    for (auto& h : halves_) h.used = 0, h.count = 0;
    system_->DispatchHierarchy(0);
    const std::uint32_t worker = body->GetWorkerIndex();
    EXPECT_EQ(weapon->GetWorkerIndex(), worker);
    EXPECT_EQ(part->GetWorkerIndex(), worker);
    const std::vector<std::uint64_t> order = HeadJoints(worker);
    auto at = [&order](const TestModel* m) {
        const auto joints = reinterpret_cast<std::uintptr_t>(m->object.jointMatrices);
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == joints) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at(body), 0);
    EXPECT_LT(at(body), at(weapon));
    EXPECT_LT(at(weapon), at(part));
    // Seven models of 80 joints over three workers: the loads stay within one model.
    std::uint32_t lo = ~0u, hi = 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        lo = std::min(lo, system_->GetRecorder().GetLoad(i));
        hi = std::max(hi, system_->GetRecorder().GetLoad(i));
    }
    EXPECT_GE(hi, 240u) << "the parent chain shares one worker";
    EXPECT_GE(lo, 80u);
}

// A child hangs at its parent's joints only in a frame whose passes hold the parent:
// otherwise no worker writes those joints, and the child stands on its own matrix.
TEST_F(ModelSystem, AChildHangsAtItsParentOnlyWhileBothAreInTheFrame) {
    UseHalves(3);
    TestModel* body = Add();
    TestModel* weapon = Add();
    weapon->AttachToParent(body, 30);
    EXPECT_EQ(weapon->m_parent, body);
    EXPECT_EQ(weapon->object.m_attachJoint, 30);
    for (const bool withBody : {false, true, false}) {
        for (auto& h : halves_) h.used = 0, h.count = 0;
        system_->BeginFrame();
        if (withBody) system_->RegisterModelModule(body);
        system_->RegisterModelModule(weapon);
        system_->DispatchModelObjects(0);
        EXPECT_EQ(weapon->object.external, withBody ? &body->object : nullptr) << withBody;
    }
    weapon->ClearParent();
    EXPECT_EQ(weapon->m_parent, nullptr);
    EXPECT_EQ(weapon->object.external, nullptr);
    EXPECT_EQ(weapon->object.m_attachJoint, -1);
}

TEST_F(ModelSystem, ScalePalettesAreKeptForTheCommonScalesOnly) {
    ScalePaletteCache& cache = system_->GetScalePalettes();
    EXPECT_EQ(cache.GetRecordsUsed(), 9u);
    EXPECT_EQ(cache.GetEntriesUsed(), 9u * 128u);
    EXPECT_EQ(cache.FindOrCreate(100, 80), nullptr) << "100 x 100 / 100: no palette";
    const Vector4* kept = cache.FindOrCreate(110, 80);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept[79].x, 1.1f);
    EXPECT_EQ(kept[79].w, 1.0f);
    const Vector4* made = cache.FindOrCreate(105, 80);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cache.GetRecordsUsed(), 10u);
    EXPECT_EQ(cache.FindOrCreate(105, 40), made) << "a longer palette serves a shorter skeleton";
    cache.Purge();
    EXPECT_EQ(cache.GetRecordsUsed(), 9u);
    EXPECT_EQ(cache.GetEntriesUsed(), 9u * 128u);
    EXPECT_EQ(cache.FindOrCreate(110, 80), kept);
    // The model asks with its two percentages: 110 x 100 gets the kept palette (code 8).
    UseHalves(1);
    system_->BeginFrame();
    TestModel* scaled = Add();
    scaled->m_scalePercent = 110;
    TestModel* plain = Add();
    system_->RegisterModelModule(scaled);
    system_->RegisterModelModule(plain);
    system_->DispatchModelObjects(0);
    halves_[0].used = 0;
    halves_[0].count = 0;
    system_->DispatchHierarchy(0);
    const std::uint8_t* head = halves_[0].buffer;
    EXPECT_EQ(head[40], 8u);
    const Vector4* palette;
    std::memcpy(&palette, head + 48 + 16, 8);
    EXPECT_EQ(palette, kept);
    EXPECT_EQ(head[40 + 1], 10u) << "then the palette";
    EXPECT_EQ(head[48 + 24 + 16 + 40], 7u) << "the unscaled model's hierarchy";
}

TEST_F(ModelSystem, ReleasedObjectsWaitFiveFramesOfTheirKey) {
    std::uint32_t now = 0;
    static std::uint32_t* clock;
    clock = &now;
    system_->SetFrameCountSource([] { return *clock; });
    auto releaseAt = [&](std::uint32_t key) {
        now = key;
        system_->UpdateReleaseKey();
        system_->ReleaseMainModelObject(system_->AcquireMainModelObject());
    };
    auto step = [&](std::uint32_t key) {
        now = key;
        system_->UpdateReleaseKey();
        return system_->GetUsedMainModelObjects();
    };
    releaseAt(10);
    EXPECT_EQ(step(14), 1u);
    EXPECT_EQ(step(15), 0u);
    // Across the wrap: key 0xFFFFFFFF is old from 5 on.
    releaseAt(0xFFFFFFFFu);
    EXPECT_EQ(step(3), 1u);
    EXPECT_EQ(step(4), 1u);
    EXPECT_EQ(step(5), 0u);
    // Six frames of releases around the wrap fill the six groups; the oldest goes
    // first, five frames after its key.
    for (std::uint32_t key : {0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u, 2u, 3u}) releaseAt(key);
    EXPECT_EQ(system_->GetUsedMainModelObjects(), 6u);
    EXPECT_EQ(step(4), 5u);
    EXPECT_EQ(step(5), 3u);
    EXPECT_EQ(step(7), 1u);
    EXPECT_EQ(step(8), 0u);
    system_->DisableDeferredRelease();
    system_->ReleaseMainModelObject(system_->AcquireMainModelObject());
    EXPECT_EQ(system_->GetUsedMainModelObjects(), 0u) << "no deferral after the scene";
}

// Two objects of one model match while their posed skeletons agree and a palette on
// the first has one on the second; the pose copies palette to palette when both have
// one, local joints when neither has, and a destination palette alone keeps its own.
TEST_F(ModelSystem, ModelObjectsMatchByTheirSkeletonAndCopyTheirPose) {
    CVeskMainModelObject a, b;
    a.Setup(model_);
    b.Setup(model_);
    const std::uint32_t n = a.PosedCount();
    ASSERT_GT(n, 0u);
    std::vector<Matrix44> ja(n, CVeskModuleModelCommon::kIdentityMatrix44), jb(n, CVeskModuleModelCommon::kIdentityMatrix44);
    for (std::uint32_t j = 0; j < n; ++j) ja[j].m[3][0] = static_cast<float>(j + 1);
    a.jointMatrices = ja.data();
    b.jointMatrices = jb.data();
    const std::size_t paletteBytes = static_cast<std::size_t>(a.PaletteBytes(0, 0));
    ASSERT_GE(paletteBytes, std::size_t{n} * fzgl::kPaletteEntryBytes);
    std::vector<std::uint8_t> pa(paletteBytes, 0xAB), pb(paletteBytes, 0);
    EXPECT_TRUE(IsSameModelInstance(a, b));
    b.m_paletteBuffer = pb.data();
    EXPECT_TRUE(IsSameModelInstance(a, b));
    EXPECT_FALSE(IsSameModelInstance(b, a)) << "a palette on the first needs one on the second";
    b.m_paletteBuffer = nullptr;
    b.skeletonIndex = 1;
    EXPECT_FALSE(IsSameModelInstance(a, b));
    b.skeletonIndex = a.skeletonIndex;

    CopyJointMatrices(&b, a);
    EXPECT_EQ(std::memcmp(jb.data(), ja.data(), sizeof(Matrix44) * n), 0) << "local joints";
    std::fill(jb.begin(), jb.end(), CVeskModuleModelCommon::kIdentityMatrix44);
    a.m_paletteBuffer = pa.data();
    b.m_paletteBuffer = pb.data();
    CopyJointMatrices(&b, a);
    const std::size_t copied = std::size_t{n} * fzgl::kPaletteEntryBytes;
    EXPECT_EQ(std::count(pb.begin(), pb.begin() + static_cast<std::ptrdiff_t>(copied), 0xAB), static_cast<std::ptrdiff_t>(copied));
    EXPECT_EQ(jb[n - 1].m[3][0], 0.0f) << "palette to palette leaves the local joints";
    std::fill(pb.begin(), pb.end(), 0);
    a.m_paletteBuffer = nullptr;
    CopyJointMatrices(&b, a);
    EXPECT_EQ(std::count(pb.begin(), pb.end(), 0), static_cast<std::ptrdiff_t>(pb.size()));
    EXPECT_EQ(jb[n - 1].m[3][0], 0.0f);
    a.jointMatrices = b.jointMatrices = nullptr;
    b.m_paletteBuffer = nullptr;
    a.ReleaseResources();
    b.ReleaseResources();
}

TEST(ModelModuleCommon, DistanceLevelsScalesAndTheFarChoice) {
    struct Level {
        float distance;
        std::uint8_t level;
    };
    for (const Level& c : {Level{5000.0f, 63}, Level{10000.0f, 127}, Level{25000.0f, 127}, Level{-3.0f, 0},
                           Level{0.0f, 0}, Level{9999.0f, 126}})
        EXPECT_EQ(CVeskModuleModelCommon::DistanceLevel(c.distance), c.level) << c.distance;
    CVeskModuleModelCommon model;
    for (const auto& [scale, percent] : {std::pair{0.004f, 1}, std::pair{1.1f, 110}, std::pair{0.5f, 50}}) {
        model.SetScale(scale);
        EXPECT_EQ(model.m_scalePercent, percent) << scale;
    }
    for (const auto& [distance, far] : {std::pair{4000.0f, false}, std::pair{4000.1f, true}}) {
        model.SetCameraDistances(distance, distance);
        model.ChooseSkeleton();
        EXPECT_EQ(model.IsFar(), far) << distance;
    }
    model.SetCameraDistances(4000.1f, 100.0f);
    model.ChooseSkeleton();
    EXPECT_FALSE(model.IsFar()) << "near in one view";
}

TEST_F(ModelSystem, AModelWhoseFrameArraysDoNotFitSitsTheFrameOut) {
    UseHalves(1);
    TestModel* model = Add();
    // Room for the 80 joint matrices but not for the palette after them.
    alignas(16) static std::uint8_t memory[80 * 64 + 256];
    CRenderFrameBuffer frame;
    frame.Attach(memory, sizeof(memory));
    model->PrepareFrame(&frame);
    EXPECT_TRUE(model->IsFrameSkipped());
    model->AssignWorker(0, false);
    model->RecordPoseOperations(&system_->GetRecorder());
    model->RecordOperations(&system_->GetRecorder(), &frame, &system_->GetScalePalettes());
    EXPECT_EQ(halves_[0].count.load(), 0u) << "nothing of it reaches the stream";
    std::vector<std::uint8_t> enough(1 << 16);
    frame.Attach(enough.data(), enough.size());
    model->PrepareFrame(&frame);
    EXPECT_FALSE(model->IsFrameSkipped());
}

TEST_F(ModelSystem, CopyActorsTakeSlotsSixteenToNinetyNineAndTheEightyFifthIsRemoved) {
    CopySlotTable& slots = *system_->GetCopySlots();
    // Slots below 16 hold 128 joints, the copy slots 85.
    EXPECT_EQ(slots.SlotAddress(1) - slots.SlotAddress(0), 128);
    EXPECT_EQ(slots.SlotAddress(16) - slots.SlotAddress(0), 2048);
    EXPECT_EQ(slots.SlotAddress(99) - slots.SlotAddress(16), 83 * 85);
    std::vector<std::unique_ptr<CVeskModuleStatusBase>> statuses;
    std::vector<std::unique_ptr<CVeskModuleModelCopy>> copies;
    for (int i = 0; i < 85; ++i) {
        statuses.push_back(std::make_unique<CVeskModuleStatusBase>());
        copies.push_back(std::make_unique<CVeskModuleModelCopy>());
        copies.back()->m_status = statuses.back().get();
        copies.back()->Init();
    }
    EXPECT_EQ(copies[0]->GetCopySlot(), 16);
    EXPECT_EQ(copies[83]->GetCopySlot(), 99);
    EXPECT_EQ(copies[84]->GetCopySlot(), -1);
    EXPECT_EQ(statuses[83]->GetState() & actorstate::kRemovalMask, 0u);
    EXPECT_EQ(statuses[84]->GetState() & actorstate::kRemovalMask, actorstate::kRemovalMask);
    // A slot given back is the next one taken, its records reset.
    slots.SlotAddress(40)->translation = {1, 2, 3, 1};
    copies[24]->Term();
    EXPECT_EQ(slots.SlotAddress(40)->translation.x, 0.0f);
    EXPECT_EQ(slots.AcquireCopySlot(), 40);
    for (auto& copy : copies) copy->Term();
}

// A walk that answers its motion and frame, as the playing modules do.
class SharedWalk final : public CVeskModuleMotionBase {
public:
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyMotion(layer, holder, frame * kMotionSecondsPerFrame);
    }
    MotionHolder GetMotion() const override { return holder; }
    float GetFrame(bool) const override { return frame; }
    bool IsInterpolating() const override { return interpolating; }
    MotionHolder holder = nullptr;
    float frame = 0.0f;
    bool interpolating = false;
};

// The joints the operations give when called in order: the default pose, the walk at
// its time (none for a part), the hierarchy under the world matrix or, for a part, under
// the body's joint (or its segments under the body's joints).
void DirectWalk(fzgl::CModelData* model, const fzgl::CMotionData2* walk, float seconds, const Matrix44& world,
                Matrix44* joints, fzgl::S_MODEL_OBJECT* body = nullptr, std::int32_t joint = -1) {
    fzgl::CModelObject twin;
    twin.modelData = model;
    twin.m_scaledJoints = 1;
    twin.jointMatrices = joints;
    twin.external = body;
    twin.m_attachJoint = joint;
    std::vector<fzgl::S_JOINT_TRANSFORM> pose(fixtures::kWalkerJoints);
    fzgl::CJointPose working;
    fzgl::CJointPose::Attach(&working, &twin, pose.data());
    twin.ApplyDefaultMotion(&working);
    if (walk != nullptr) twin.ApplyMotion(&working, walk, seconds);
    twin.ApplySkeleton(&working);
    twin.CalcHierarchy(&world);
    twin.modelData = nullptr;
    twin.external = nullptr;
}

// Models walking the same motion at one frame share the first one's pose: only it goes
// to the workers, the others copy its local joints and place them by their own world
// matrix. Another frame, an interpolation or a frame a hair apart poses apart.
TEST_F(ModelSystemThreaded, ModelsAtOneFrameOfOneMotionShareTheFirstOnesPose) {
    fzgl::CMotionData2* walk = motion_;
    ASSERT_TRUE(system_->CreateChannels(3, 60));
    struct SCase {
        float frame;
        bool interpolating;
        bool follows;
    };
    const SCase cases[] = {{10.0f, false, false}, {10.0f, false, true},    {20.0f, false, false},
                           {10.0f, true, false},  {10.000005f, false, true}, {10.0001f, false, false},
                           {20.0f, false, true}};
    constexpr std::uint32_t n = sizeof(cases) / sizeof(cases[0]);
    std::vector<SharedWalk> motions(n);
    for (std::uint32_t i = 0; i < n; ++i) Add()->m_motion = &motions[i];
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
        system_->BeginFrame();
        for (std::uint32_t i = 0; i < n; ++i) {
            motions[i].holder = &walk;
            motions[i].frame = cases[i].frame + 7.0f * frame;
            motions[i].interpolating = cases[i].interpolating;
            modules_[i]->SetWorldMatrix({25.0f * i, 0, 3.0f * i, 1}, {0, 0.4f * i, 0, 0});
            system_->RegisterModelModule(modules_[i].get());
        }
        system_->DispatchModelObjects(0);
        std::uint32_t followers = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(!modules_[i]->HasOwnPose(), cases[i].follows) << "model " << i;
            followers += modules_[i]->HasOwnPose() ? 0 : 1;
        }
        EXPECT_EQ(system_->GetPosedModels(), n - followers);
        system_->FinishPoses(0);
        system_->DispatchHierarchy(0);
        system_->CaptureHairSimulations(0);
        for (std::uint32_t i = 0; i < n; ++i) {
            TestModel& m = *modules_[i];
            EXPECT_TRUE(m.HasOwnPose()) << "a copied pose is the model's own again";
            // A follower shows its leader's frame: the one the group formed on.
            const float shown = cases[i].follows && i == 4 ? cases[0].frame : cases[i].frame;
            Matrix44 joints[fixtures::kWalkerJoints];
            DirectWalk(model_, walk, (shown + 7.0f * frame) * kMotionSecondsPerFrame, m.GetWorldMatrix(), joints);
            EXPECT_EQ(std::memcmp(m.object.jointMatrices, joints, sizeof(joints)), 0) << "model " << i << " frame " << frame;
        }
    }
    system_->DestroyChannels();
}

// A status whose parts 0-5 have resource ids and part 2 hangs at joint 30.
class PartsStatus final : public CVeskModuleStatusBase {
public:
    std::int32_t GetPartResourceId(std::int32_t index) const override { return index < 6 ? 100 + index : -1; }
    std::int32_t GetPartAttachJoint(std::int32_t index) const override { return index == 2 ? 30 : -1; }
};

// The resource aggregate's answers replaced by the test's models.
class TestParts final : public CVeskModuleModelParts {
public:
    fzgl::CModelData* PartModelData(std::uint32_t part) const override { return part < kParts ? data[part] : nullptr; }
    fzgl::CModelData* data[kParts] = {};
};

// A six-part actor: part 0 walks on a worker and parts 1-5 follow in its stream, part 2
// at part 0's joint 30; a part that loses its model goes (value -1) while the others
// stay, one whose model changes is made again, and the draw indices reach every part.
TEST_F(ModelSystemThreaded, PartsHangAtPartZeroAndFollowTheirModels) {
    fzgl::CMotionData2* walk = motion_;
    fzgl::CModelData* other = LoadModel(fixtures::WriteG1m(fixtures::WalkerModel()));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(system_->CreateChannels(3, 60));
    PartsStatus status;
    status.SetIdentity(nullptr, 14, 1, 0);
    WalkMotion motion;
    motion.holder = &walk;
    motion.seconds = 0.25f;
    TestParts parts;
    for (fzgl::CModelData*& d : parts.data) d = model_;
    parts.m_status = &status;
    parts.m_motion = &motion;
    parts.Init();
    for (std::int32_t v : parts.m_partValues) EXPECT_EQ(v, 0);
    CVeskMainModelObject* before[TestParts::kParts] = {};
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
        if (frame == 1) {
            parts.data[3] = nullptr;
            parts.data[4] = other;
        }
        system_->BeginFrame();
        parts.SetWorldMatrix({40.0f, 0, 12.0f, 1}, {0, 0.7f, 0, 0});
        parts.RegisterForFrame();
        ASSERT_EQ(system_->GetFrameListCount(), 1u);
        system_->DispatchModelObjects(0);
        system_->FinishPoses(0);
        system_->DispatchHierarchy(0);
        system_->CaptureHairSimulations(0);
        CVeskMainModelObject* body = parts.m_partObjects[0];
        ASSERT_NE(body, nullptr);
        Matrix44 bodyJoints[fixtures::kWalkerJoints];
        DirectWalk(model_, walk, motion.seconds, parts.GetWorldMatrix(), bodyJoints);
        EXPECT_EQ(std::memcmp(body->jointMatrices, bodyJoints, sizeof(bodyJoints)), 0) << "frame " << frame;
        for (std::uint32_t i = 1; i < TestParts::kParts; ++i) {
            CVeskMainModelObject* part = parts.m_partObjects[i];
            if (frame == 1 && i == 3) {
                EXPECT_EQ(part, nullptr);
                EXPECT_EQ(parts.m_partValues[i], -1);
                continue;
            }
            ASSERT_NE(part, nullptr) << "part " << i;
            EXPECT_EQ(part->external, body);
            EXPECT_EQ(part->m_attachJoint, i == 2 ? 30 : -1);
            if (frame == 1) {
                EXPECT_EQ(part->GetModelData(), i == 4 ? other : model_);
                if (i != 4) {
                    EXPECT_EQ(part, before[i]) << "an unchanged part keeps its object";
                }
            }
            Matrix44 joints[fixtures::kWalkerJoints];
            DirectWalk(part->GetModelData(), nullptr, 0.0f, parts.GetWorldMatrix(), joints, body, part->m_attachJoint);
            EXPECT_EQ(std::memcmp(part->jointMatrices, joints, sizeof(joints)), 0) << "part " << i << " frame " << frame;
            before[i] = part;
        }
    }
    parts.SetStencilBits(0x2B);
    for (CVeskMainModelObject* part : parts.m_partObjects) {
        if (part != nullptr) {
            EXPECT_EQ(part->m_stencilBits[0], 0x2B);
        }
    }
    // A view's list takes the active parts 1-5 placed this frame while any is active,
    // part 0 otherwise.
    CVeskModuleModelBase::SDrawEntry entry;
    entry.object = parts.m_partObjects[0];
    CVeskMainModelObject* listed[CVeskModuleModelBase::kViewLayerObjects] = {};
    ASSERT_EQ(parts.GetViewLayerObjects(entry, listed), 4u) << "parts 1, 2, 4 and 5; part 3 went";
    EXPECT_EQ(listed[0], parts.m_partObjects[1]);
    EXPECT_EQ(listed[2], parts.m_partObjects[4]);
    parts.m_partActive[5] = 0;
    ASSERT_NE(parts.m_partObjects[2]->jointMatrices, nullptr);
    Matrix44* joints2 = parts.m_partObjects[2]->jointMatrices;
    parts.m_partObjects[2]->jointMatrices = nullptr;
    EXPECT_EQ(parts.GetViewLayerObjects(entry, listed), 2u) << "an inactive part and one not placed are not listed";
    parts.m_partObjects[2]->jointMatrices = joints2;
    parts.m_layerFlags &= ~(1u << 2);
    ASSERT_EQ(parts.GetViewLayerObjects(entry, listed), 1u);
    EXPECT_EQ(listed[0], parts.m_partObjects[0]);
    parts.Term();
    EXPECT_EQ(parts.m_partObjects[0], nullptr);
    system_->DestroyChannels();
    fzgl::ReleaseRefLocked(other);
}

class TestPartsCopy final : public CVeskModuleModelPartsCopy {
public:
    fzgl::CModelData* PartModelData(std::uint32_t part) const override { return part < 3 ? data : nullptr; }
    fzgl::CModelData* data = nullptr;
};

// A multi-part copy shows the source's pose of the moment of copying on part 0, whatever
// its own motion, and hangs its parts at it.
TEST_F(ModelSystemThreaded, AMultiPartCopyHangsItsPartsAtTheCopiedPose) {
    fzgl::CMotionData2* walk = motion_;
    ASSERT_TRUE(system_->CreateChannels(3, 60));
    WalkMotion motion;
    motion.holder = &walk;
    motion.seconds = 0.4f;
    TestModel* source = Add();
    source->m_motion = &motion;
    source->SetWorldMatrix({5.0f, 0, 0, 1}, {0, 0.3f, 0, 0});
    PartsStatus status;
    status.SetIdentity(nullptr, 14, 2, 0);
    TestPartsCopy copy;
    copy.data = model_;
    copy.m_status = &status;
    copy.Init();
    ASSERT_GE(copy.GetCopySlot(), 16);
    auto frame = [&](bool withCopy) {
        system_->BeginFrame();
        system_->RegisterModelModule(source);
        if (withCopy) copy.RegisterForFrame();
        system_->DispatchModelObjects(0);
        system_->FinishPoses(0);
        system_->DispatchHierarchy(0);
        system_->CaptureHairSimulations(0);
    };
    frame(false);
    copy.CopyPose(source);
    std::vector<Matrix44> copied(source->object.jointMatrices, source->object.jointMatrices + fixtures::kWalkerJoints);
    motion.seconds = 0.9f;
    frame(true);
    CVeskMainModelObject* body = copy.m_partObjects[0];
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(copy.GetCopyJointCount(), fixtures::kWalkerJoints);
    for (std::uint32_t j = 0; j < fixtures::kWalkerJoints; ++j)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(body->jointMatrices[j].m[r][c], copied[j].m[r][c], 2e-4f) << "joint " << j;
    CVeskMainModelObject* part = copy.m_partObjects[2];
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(copy.m_partObjects[3], nullptr);
    Matrix44 joints[fixtures::kWalkerJoints];
    DirectWalk(model_, nullptr, 0.0f, copy.GetWorldMatrix(), joints, body, 30);
    EXPECT_EQ(std::memcmp(part->jointMatrices, joints, sizeof(joints)), 0);
    copy.Term();
    system_->DestroyChannels();
}

// Twenty walking models through the passes on three workers equal the same operations
// called in order.
TEST_F(ModelSystemThreaded, AFrameOnTheWorkersEqualsTheDirectOperations) {
    fzgl::CMotionData2* walk = motion_;
    ASSERT_TRUE(system_->CreateChannels(3, 60));
    std::vector<WalkMotion> motions(20);
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        if (frame == 0)
            for (std::uint32_t i = 0; i < 20; ++i) Add()->m_motion = &motions[i];
        system_->BeginFrame();
        for (std::uint32_t i = 0; i < 20; ++i) {
            motions[i].holder = &walk;
            motions[i].seconds = 0.05f * i + 0.3f * frame;
            modules_[i]->SetWorldMatrix({10.0f * i, 0, 0, 1}, {0, 0.1f * i, 0, 0});
            system_->RegisterModelModule(modules_[i].get());
        }
        system_->DispatchModelObjects(0);
        system_->FinishPoses(0);
        system_->DispatchHierarchy(0);
        system_->CaptureHairSimulations(0);
        for (std::uint32_t i = 0; i < 20; ++i) {
            TestModel& m = *modules_[i];
            EXPECT_TRUE(m.IsModelValid());
            Matrix44 joints[fixtures::kWalkerJoints];
            DirectWalk(model_, walk, motions[i].seconds, m.GetWorldMatrix(), joints);
            EXPECT_EQ(std::memcmp(m.object.jointMatrices, joints, sizeof(joints)), 0) << "model " << i << " frame " << frame;
            EXPECT_EQ(std::memcmp(m.GetJointMatrix(7), &joints[7], sizeof(Matrix44)), 0);
        }
    }
    std::uint64_t executed = 0;
    for (std::uint32_t w = 0; w < 3; ++w) {
        EXPECT_GT(system_->GetRecorder().GetChannel(w)->ExecutedCommands(), 0u) << "worker " << w;
        executed += system_->GetRecorder().GetChannel(w)->ExecutedCommands();
    }
    EXPECT_EQ(executed, 3u * 20u * 2u);
    system_->DestroyChannels();
}

// A unit's status: its body model's resource id.
class BodyStatus final : public CVeskModuleStatusBase {
public:
    std::int32_t GetModelResourceId() const override { return body; }
    std::int32_t body = 0;
};

// The pose step puts the head reference (what the talk camera and the markers aim at)
// on the head joint its body-model record names, where the workers posed it. Before the
// first pose, and for a body that names no head, it stands a head's height over the
// actor, never at the world's origin; a generated model (a weapon) keeps none.
TEST_F(ModelSystemThreaded, ThePoseStepPutsTheHeadReferenceOnTheHeadJointOfItsBody) {
    constexpr std::size_t kHeap = 4 << 20;
    void* heap = std::aligned_alloc(64, kHeap);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(heap, kHeap));
    CAllBodyModelResourceData::Create();
    CBodyModelResourceData withHead, without;
    withHead.Reset();
    withHead.id = 0;
    withHead.eyeTraceJoint0 = 7;
    without.Reset();
    without.id = 1;
    fixtures::Bytes records = fixtures::WriteRecord(withHead);
    fixtures::Append(records, fixtures::WriteRecord(without));
    ASSERT_TRUE(fixtures::ReadInto(*CAllBodyModelResourceData::GetInstance(), records));

    fzgl::CMotionData2* walk = motion_;
    ASSERT_TRUE(system_->CreateChannels(3, 60));
    WalkMotion motion;
    motion.holder = &walk;
    motion.seconds = 0.4f;
    TestModel* m = Add();
    m->m_motion = &motion;
    m->m_modelSource = 0;
    BodyStatus status;
    CVeskModulePositionBase position;
    position.m_position = {1200.0f, 2800.0f, -300.0f, 1.0f};
    m->SetWorldMatrix(position.m_position, {0, 0.5f, 0, 0});
    const auto reference = [&] {
        m->ApplyPose(&status, &position);
        return m->GetReferencePositionA();
    };
    const auto expectAt = [](const Vector4& at, const Vector4& want, const char* what) {
        EXPECT_NEAR(at.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(at.y, want.y, 1e-3f) << what;
        EXPECT_NEAR(at.z, want.z, 1e-3f) << what;
        EXPECT_EQ(at.w, 1.0f) << what;
    };
    expectAt(reference(), {1200.0f, 2980.0f, -300.0f, 1.0f}, "not yet posed: a head's height up");

    system_->BeginFrame();
    system_->RegisterModelModule(m);
    system_->DispatchModelObjects(0);
    system_->FinishPoses(0);
    system_->DispatchHierarchy(0);
    system_->CaptureHairSimulations(0);
    ASSERT_TRUE(m->IsModelValid());
    const Vector4 head = m->GetJointMatrix(7)->Row(3);
    ASSERT_GT(std::fabs(head.x - 1200.0f) + std::fabs(head.y - 2980.0f), 1.0f) << "joint 7 lies where the fallback does";
    expectAt(reference(), {head.x, head.y, head.z, 1.0f}, "posed: on joint 7");

    status.body = 1;
    expectAt(reference(), {1200.0f, 2980.0f, -300.0f, 1.0f}, "a body naming no head");
    TestModel* weapon = Add();
    weapon->m_modelSource = 3;
    weapon->ApplyPose(&status, &position);
    expectAt(weapon->GetReferencePositionA(), {0.0f, 0.0f, 0.0f, 1.0f}, "a weapon's model");
    system_->DestroyChannels();
    CAllBodyModelResourceData::Destroy();
    SystemHeap::Reset();
    std::free(heap);
}

} // namespace
