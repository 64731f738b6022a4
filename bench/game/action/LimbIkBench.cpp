// The legs' ground fitting of 100 generated characters (25 joints) on the stage's flat
// ground, a frame each. Ours: the limb IK function object's whole step (the pose read
// from the record, the set-up the rejected frames ask for again, both legs probed and
// solved, the tolerance test). The peer: the same pose read from and written back to the
// record without any IK, the least a function step over the pose buffer does. The rows
// print the ratio (peer time / our time), microseconds per character, cores and load.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"
#include "engine/model/ik/Pose.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleCommon.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/NullGraphics.h"

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kCharacters = 100;
constexpr std::uint32_t kJoints = datagen::kCharacterJointCount;

struct SLimbScene {
    SLimbScene() : device(32ull << 20), heap(8u << 20) {}
    ~SLimbScene() {
        bodies.clear();
        if (peerPose != nullptr) fzgl::ReleaseRefLocked(peerPose);
        if (data != nullptr) fzgl::ReleaseRefLocked(data);
    }
    struct SBody {
        CVeskMainModelObject object;
        std::vector<fzgl::S_JOINT_TRANSFORM> buffer = std::vector<fzgl::S_JOINT_TRANSFORM>(kJoints);
        fzgl::CJointPose record;
        CVeskFuncModelIk ik;
        ~SBody() {
            ik.Term();
            object.ReleaseResources();
        }
    };
    bool Build() {
        allocator.Initialize(heap.data(), heap.size(), 4, 4, 20);
        const fixtures::Bytes bytes = fixtures::WriteG1m(datagen::CharacterModel());
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        data = fzgl::CModelData::CreateModelData(&stream, device.gfx, &allocator, nullptr);
        if (data == nullptr) return false;
        peerPose = fzgl::CPose::Create(kJoints, &allocator);
        if (peerPose == nullptr) return false;
        for (std::uint32_t i = 0; i < kCharacters; ++i) {
            bodies.push_back(std::make_unique<SBody>());
            SBody& b = *bodies.back();
            b.object.Setup(data);
            fzgl::CJointPose::Attach(&b.record, &b.object, b.buffer.data());
            b.ik.Init(0, kJoints, &module);
            if (b.ik.m_pose == nullptr) return false;
        }
        return true;
    }
    void Rest(SBody& b) { b.object.ApplyDefaultMotion(&b.record); }
    bool Ours() {
        for (auto& b : bodies) {
            Rest(*b);
            fzgl::LinearArena arena{scratch.data(), 0, scratch.size()};
            Matrix44 placement = CVeskModuleModelCommon::kIdentityMatrix44;
            b->ik.Apply(&arena, &b->record, placement, false, false, false, false);
        }
        return bodies.front()->ik.m_setups > 0;
    }
    bool Peer() {
        bool ok = true;
        for (auto& b : bodies) {
            Rest(*b);
            fzgl::LinearArena arena{scratch.data(), 0, scratch.size()};
            Vector4 offset;
            ok = fzgl::ReadPoseFromModel(&b->record, &arena, false, &offset, peerPose) && ok;
            ok = fzgl::WritePoseToModel(peerPose, &b->record) && ok;
        }
        return ok;
    }

    fixtures::NullGraphics device;
    std::vector<std::uint8_t> heap;
    fzgl::CSafeMemoryAllocator allocator;
    fzgl::CModelData* data = nullptr;
    fzgl::CPose* peerPose = nullptr;
    CVeskModuleModelCommon module;
    std::vector<std::unique_ptr<SBody>> bodies;
    std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(kJoints * 52 + 64);
};

void BM_LimbIk(benchmark::State& state) {
    SLimbScene scene;
    if (!scene.Build()) {
        state.SkipWithError("the characters did not load");
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return scene.Ours(); };
    auto peer = [&] { return scene.Peer(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "pose read and write", kCharacters);
    if (times.ours > 0.0) {
        const double frames = static_cast<double>(state.iterations()) * kCharacters;
        state.counters["ours_us_per_character"] = 1e6 * times.ours / frames;
        state.counters["peer_us_per_character"] = 1e6 * times.peer / frames;
    }
}

BENCHMARK(BM_LimbIk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
