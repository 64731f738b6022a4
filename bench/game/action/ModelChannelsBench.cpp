// One frame of 100 walking characters of 80 joints, each with a weapon at a hand joint:
// the walk, a sub-motion blended in, two bone operations, the local joints, the
// hierarchy and the palette. Ours: the model system's passes (pose pass, finish,
// hierarchy, hand-over) through 1 or 3 model worker channels. The peer: one thread
// calling the same pose operations in order, no stream and no channels. The rows
// print the ratio (peer time / our time), milliseconds of each frame, cores and load;
// the joint matrices of both sides are compared bit for bit before timing.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/action/model/ModelSystem.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/WalkerRig.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kCharacters = 100;
constexpr std::uint32_t kWeaponJoint = 30;
// Direct uses the same weight and bone values; a change made on one side alone breaks the
// bit-for-bit comparison.
constexpr float kSubWeight = 0.3f;
const Vector4 kBoneScale{1.2f, 1.2f, 1.2f, 0.0f};
const Vector4 kBoneTurn{0.0f, 0.2f, 0.0f, 0.0f};

// The walk and a sub-motion, plus two bone operations through the model system's ring.
class BenchMotion final : public CVeskModuleMotionBase {
public:
    // The time is the module's own field, which Ours sets before the dispatch, so a pose recorded
    // earlier would use the last frame's time.
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyMotion(layer, walk, seconds);
    }
    void RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyLinearInterpolateMotion(layer, sub, seconds, kSubWeight);
    }
    void AddBoneOperations(CVeskBoneOperationRing* ring) override {
        // Joint, kind and value must match the bones array in Direct, in the same order: joint 12
        // with kind 4, then joint 40 with kind 8.
        for (const auto& [joint, kind, value] : {std::tuple{12, 4, &kBoneScale}, std::tuple{40, 8, &kBoneTurn}})
            AddBoneOperation(ring, static_cast<std::uint16_t>(joint), static_cast<std::uint8_t>(kind), *value);
    }
    // Both holders point at the scene's motion pointers, not at the motion data itself, so the
    // scene must not move once Build has run.
    MotionHolder walk = nullptr;
    MotionHolder sub = nullptr;
    float seconds = 0.0f;
};

// A model module that owns its model object by value. The flag set in the constructor marks the
// object as present, and the destructor gives back the object's resources.
class BenchModel final : public CVeskModuleModelCommon {
public:
    explicit BenchModel(fzgl::CModelData* data) {
        object.Setup(data);
        m_modelData = data;
        m_modelFlags |= kFlagObjectsExist;
    }
    ~BenchModel() override { object.ReleaseResources(); }
    // The base declares the getter const but hands out a mutable object, hence the cast.
    CVeskMainModelObject* GetMainModelObject() const override { return const_cast<CVeskMainModelObject*>(&object); }
    CVeskMainModelObject object;
};

struct SScene {
    SScene() : device(64ull << 20) {
        // The heap gets its final size before the allocator takes its address; a later resize
        // could move the memory from under every resource made from it.
        heap.resize(32u << 20);
        allocator.Initialize(heap.data(), heap.size(), 4, 4, 20);
        const fixtures::Bytes model = fixtures::WriteG1m(fixtures::WalkerModel());
        fzgl::CByteArrayInputStream stream;
        stream.Attach(model.data(), 0, model.size());
        data = fzgl::CModelData::CreateModelData(&stream, device.gfx, &allocator, nullptr);
        // Motions are allocated from the same allocator, so they can be loaded only after
        // Initialize. A failed load leaves a null pointer, which Build turns into a false result.
        walk = LoadMotion(fixtures::WalkerMotion());
        sub = LoadMotion(fixtures::WalkerMotion(1.5f));
    }
    // Models and system go first by hand. Members are destroyed only after this body has run, so
    // without these calls the models would release their resources after the model data's
    // reference was dropped. Each resource may be null if its load failed.
    ~SScene() {
        bodies.clear();
        weapons.clear();
        system.reset();
        for (fzgl::CResource* r : {static_cast<fzgl::CResource*>(walk), static_cast<fzgl::CResource*>(sub),
                                   static_cast<fzgl::CResource*>(data)})
            if (r != nullptr) fzgl::ReleaseRefLocked(r);
    }
    fzgl::CMotionData2* LoadMotion(const fixtures::G2aMotion& motion) {
        const fixtures::Bytes bytes = fixtures::WriteG2a(motion);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CMotionData2::CreateFromStream(&stream, &allocator);
    }
    bool Build(std::uint32_t workers) {
        if (data == nullptr || walk == nullptr || sub == nullptr) return false;
        system = std::make_unique<CVeskModelSystem>();
        system->Initialize();
        // Room for 200 models: one body and one weapon for each character.
        if (!system->CreateChannels(workers, 2 * kCharacters)) return false;
        // Sized once, before the loop takes addresses of its elements; growing it later would
        // leave each body's m_motion dangling.
        motions.resize(kCharacters);
        for (std::uint32_t i = 0; i < kCharacters; ++i) {
            bodies.push_back(std::make_unique<BenchModel>(data));
            weapons.push_back(std::make_unique<BenchModel>(data));
            motions[i].walk = &walk;
            motions[i].sub = &sub;
            bodies[i]->m_motion = &motions[i];
            // Place and turn differ for each character, so a matrix written to the wrong character
            // shows up in Agree.
            bodies[i]->SetWorldMatrix({50.0f * i, 0, 0, 1}, {0, 0.03f * i, 0, 0});
            // A weapon is tied to its body twice, module to module and object to object, and hangs
            // at joint 30. It gets no motion, so it keeps its default pose.
            weapons[i]->m_parent = bodies[i].get();
            weapons[i]->object.external = &bodies[i]->object;
            weapons[i]->object.m_attachJoint = kWeaponJoint;
        }
        // Body i fills block 2i and its weapon block 2i + 1, each kWalkerJoints matrices long.
        // With 80 joints, character 1 has its body at 160 and its weapon at 240.
        direct.resize(kCharacters * 2 * fixtures::kWalkerJoints);
        palettes.resize(kCharacters * 2);
        return true;
    }
    bool Ours(float seconds) {
        system->BeginFrame();
        for (std::uint32_t i = 0; i < kCharacters; ++i) {
            // Each character runs 0.01 s ahead of the one before, so the poses differ; Direct adds
            // the same offset.
            motions[i].seconds = seconds + 0.01f * i;
            system->RegisterModelModule(bodies[i].get());
            system->RegisterModelModule(weapons[i].get());
        }
        // The order matters: poses are dispatched and finished before the hierarchy pass, which
        // needs the local joints and, for a weapon, its body's joint.
        system->DispatchModelObjects(0);
        system->FinishPoses(0);
        system->DispatchHierarchy(0);
        system->CaptureHairSimulations(0);
        return system->GetPosedModels() == 2 * kCharacters;
    }
    // The same operations in order on one thread.
    bool Direct(float seconds) {
        // One buffer serves all models in turn. That works because ApplySkeleton has used up the
        // body's pose before the weapon is attached, and ApplyDefaultMotion starts each pose
        // afresh.
        std::vector<fzgl::S_JOINT_TRANSFORM> pose(fixtures::kWalkerJoints);
        const fzgl::S_BONE_OPERATION bones[2] = {{12, 4, &kBoneScale}, {40, 8, &kBoneTurn}};
        for (std::uint32_t i = 0; i < kCharacters; ++i) {
            fzgl::CModelObject body, weapon;
            body.modelData = weapon.modelData = data;
            body.m_scaledJoints = weapon.m_scaledJoints = 1;
            body.jointMatrices = &direct[(2 * i) * fixtures::kWalkerJoints];
            weapon.jointMatrices = &direct[(2 * i + 1) * fixtures::kWalkerJoints];
            weapon.external = &body;
            weapon.m_attachJoint = kWeaponJoint;
            fzgl::CJointPose working;
            fzgl::CJointPose::Attach(&working, &body, pose.data());
            body.ApplyDefaultMotion(&working);
            body.ApplyMotion(&working, walk, seconds + 0.01f * i);
            body.ApplyLinearInterpolateMotion(&working, sub, seconds + 0.01f * i, kSubWeight);
            body.ApplyBoneOperationList(&working, bones, 2);
            body.ApplySkeleton(&working);
            fzgl::CJointPose::Attach(&working, &weapon, pose.data());
            weapon.ApplyDefaultMotion(&working);
            weapon.ApplySkeleton(&working);
            // The body comes before the weapon, whose hierarchy starts from the body's joint 30.
            // The world matrices are those set in Build, shared with the other side.
            body.CalcHierarchy(&bodies[i]->GetWorldMatrix());
            // The palettes are kept between frames, so a resize to an unchanged size allocates
            // nothing in the timed loop.
            palettes[2 * i].resize(body.PaletteBytes(1, 0));
            body.CalcDrawMatrixPalette(palettes[2 * i].data(), 1, 0);
            weapon.CalcHierarchy(&weapons[i]->GetWorldMatrix());
            palettes[2 * i + 1].resize(weapon.PaletteBytes(1, 0));
            weapon.CalcDrawMatrixPalette(palettes[2 * i + 1].data(), 1, 0);
            // The two objects borrowed the data without taking a reference, so they let go of it
            // before they are destroyed.
            body.modelData = weapon.modelData = nullptr;
        }
        return true;
    }
    bool Agree() const {
        for (std::uint32_t i = 0; i < kCharacters; ++i) {
            const std::size_t bytes = sizeof(Matrix44) * fixtures::kWalkerJoints;
            // Compares raw bytes, so even 0.0 and -0.0 count as different. Only joint matrices are
            // compared, not palettes, and both Ours and Direct must have run for the same time.
            if (std::memcmp(bodies[i]->object.jointMatrices, &direct[2 * i * fixtures::kWalkerJoints], bytes) != 0 ||
                std::memcmp(weapons[i]->object.jointMatrices, &direct[(2 * i + 1) * fixtures::kWalkerJoints], bytes) != 0)
                return false;
        }
        return true;
    }

    fixtures::NullGraphics device;
    std::vector<std::uint8_t> heap;
    fzgl::CSafeMemoryAllocator allocator;
    fzgl::CModelData* data = nullptr;
    fzgl::CMotionData2* walk = nullptr;
    fzgl::CMotionData2* sub = nullptr;
    std::unique_ptr<CVeskModelSystem> system;
    std::vector<BenchMotion> motions;
    std::vector<std::unique_ptr<BenchModel>> bodies, weapons;
    std::vector<Matrix44> direct;
    std::vector<std::vector<std::uint8_t>> palettes;
};

void BM_ModelChannels(benchmark::State& state) {
    SScene scene;
    if (!scene.Build(static_cast<std::uint32_t>(state.range(0)))) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // Evaluated left to right, so both sides have filled their matrices before Agree reads them.
    // It also runs each side once before timing starts.
    if (!scene.Ours(0.4f) || !scene.Direct(0.4f) || !scene.Agree()) {
        state.SkipWithError("the two sides disagree");
        return;
    }
    float seconds = 0.0f;
    benchside::PairTimes times;
    // Both lambdas hold the clock by reference, so the two sides of a step pose the same instant.
    auto ours = [&] { return scene.Ours(seconds); };
    auto direct = [&] { return scene.Direct(seconds); };
    for (auto _ : state) {
        seconds += 1.0f / 60.0f;
        // The clock returns to zero after 2 s, about every 120 iterations.
        if (seconds > 2.0f) seconds = 0.0f;
        if (!benchside::TimeStep(state, times, ours, direct)) break;
    }
    benchside::ReportPair(state, times, "direct", kCharacters);
    // The sums are in seconds: 1.2 s over 600 iterations is 2 ms for a frame of 100 characters.
    if (times.ours > 0.0) {
        state.counters["ours_ms_per_frame"] = 1000.0 * times.ours / static_cast<double>(state.iterations());
        state.counters["direct_ms_per_frame"] = 1000.0 * times.peer / static_cast<double>(state.iterations());
    }
}

// The argument is the number of worker channels passed to Build. Wall time is measured because the
// channels may work beside the calling thread.
BENCHMARK(BM_ModelChannels)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
