// 200 hair chains of 8 segments on a walking body, 240 sub-steps a second (4 a frame),
// one thread, beside a plain loop over the same chains doing position Verlet with one
// length pass and sphere push-outs (what the angular springs, the exact length solves
// and the swept contacts cost). Rows: microseconds per chain per frame for both, and
// the ratio (loop time / ours).
#include "bench/SideBySide.h"
#include "bench/engine/cloth/ClothBenchRig.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Hangs 200 braids with the same settings on one walking character and times a frame of all of
// them against SPlainChains advancing by the same time. BenchModel lengthens the skeleton first,
// because the chain entries name the joints it appends. The time t, shared by the lambdas, drives
// pose(), which rewrites the matrix array the body points at, so it has to run before the chains
// update. TimeStep gets both sides as callbacks until the iterations end or it returns false, and
// release() then frees the engine objects.
constexpr std::uint32_t kChains = 200;
constexpr std::uint32_t kSegments = 8;
constexpr float kFrame = 1.0f / 60.0f;


// The character with its braid grown to eight segments (three more joints below it).
fixtures::G1mModel BenchModel(std::uint32_t* jointCount) {
    fixtures::G1mModel model = datagen::CharacterModel();
    fixtures::G1mSkeleton& skeleton = model.skeletons[0];
    // The first added joint hangs from the braid's last existing joint, and each later one from
    // the joint added just before it. A parent therefore has a smaller index than its child here,
    // which pose() needs because it fills the matrices in one forward pass.
    std::uint32_t parent = datagen::kBraidFirstJoint + datagen::kBraidSegments - 1;
    for (std::uint32_t k = 0; k < kSegments - datagen::kBraidSegments; ++k) {
        const auto id = static_cast<std::uint32_t>(skeleton.joints.size());
        fixtures::G1mJoint joint;
        joint.parent = static_cast<std::int32_t>(parent);
        joint.translation[0] = datagen::kBraidSegmentLength;
        skeleton.joints.push_back(joint);
        // idMap and matrices grow in step with the joint list, one entry a joint; the new id maps
        // to the joint's own index and its matrix is the identity.
        skeleton.idMap.push_back(static_cast<std::uint16_t>(id));
        model.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        parent = id;
    }
    skeleton.segments = {static_cast<std::uint16_t>(skeleton.joints.size() - 1)};
    *jointCount = static_cast<std::uint32_t>(skeleton.joints.size());
    return model;
}

// The peer: the same chains as plain arrays, position Verlet and one length pass.
struct SPlainChains {
    std::vector<float> x, y, z, px, py, pz; // kChains * (kSegments + 1) points, point 0 the root
    std::vector<float> sphere;              // centre xyz, radius (root space)
    float rest = datagen::kBraidSegmentLength;

    void SubStep(float h, float rootX, float rootY, float rootZ) {
        const std::uint32_t stride = kSegments + 1;
        // Gravity as a displacement per sub-step: at h = 1/240 it is -980 / 57600, about -0.017
        // units added to y each time.
        const float g = -980.0f * h * h;
        for (std::uint32_t c = 0; c < kChains; ++c) {
            const std::uint32_t b = c * stride;
            // The root is set rather than simulated, and it is written before the length pass
            // because point 1 is measured from it.
            x[b] = rootX, y[b] = rootY, z[b] = rootZ;
            for (std::uint32_t k = 1; k < stride; ++k) {
                const std::uint32_t i = b + k;
                // Velocity is the distance moved since the last sub-step, with 98 percent of it
                // kept. Since the old position is stored before the length pass and push-outs,
                // whatever those change turns into velocity in the next sub-step.
                const float nx = x[i] + (x[i] - px[i]) * 0.98f, ny = y[i] + (y[i] - py[i]) * 0.98f + g,
                            nz = z[i] + (z[i] - pz[i]) * 0.98f;
                px[i] = x[i], py[i] = y[i], pz[i] = z[i];
                x[i] = nx, y[i] = ny, z[i] = nz;
            }
            for (std::uint32_t k = 1; k < stride; ++k) {
                const std::uint32_t i = b + k;
                // Works from root to tip, so point i - 1 already has its final place and one pass
                // restores each link. A push-out afterwards may stretch the link again; the next
                // point is then measured from the pushed place.
                const float dx = x[i] - x[i - 1], dy = y[i] - y[i - 1], dz = z[i] - z[i - 1];
                const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (l > 1e-6f) {
                    const float s = rest / l;
                    x[i] = x[i - 1] + dx * s, y[i] = y[i - 1] + dy * s, z[i] = z[i - 1] + dz * s;
                }
                for (std::size_t s = 0; s < sphere.size(); s += 4) {
                    const float ex = x[i] - sphere[s], ey = y[i] - sphere[s + 1], ez = z[i] - sphere[s + 2];
                    const float d2 = ex * ex + ey * ey + ez * ez, r = sphere[s + 3];
                    // A point inside is moved out along its radius. With centre (8, 0, -12) and
                    // radius 11.3, a point at (0, 4, -12) lies 8.94 away, is scaled by 1.264 and
                    // lands near (-2.11, 5.05, -12). The lower bound skips a point at the centre,
                    // which has no direction and would divide by zero.
                    if (d2 < r * r && d2 > 1e-8f) {
                        const float k2 = r / std::sqrt(d2);
                        x[i] = sphere[s] + ex * k2, y[i] = sphere[s + 1] + ey * k2, z[i] = sphere[s + 2] + ez * k2;
                    }
                }
            }
        }
    }
};

void BM_PonytailChains(benchmark::State& state) {
    static SClothBenchRig rig;
    std::uint32_t jointCount = 0;
    const fixtures::Bytes file = fixtures::WriteG1m(BenchModel(&jointCount));
    fzgl::CByteArrayInputStream stream;
    stream.Attach(file.data(), 0, file.size());
    fzgl::CModelData* data = fzgl::CModelData::CreateModelData(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (data == nullptr) {
        state.SkipWithError("the bench model did not load");
        return;
    }
    auto joints = std::make_unique<Matrix44[]>(jointCount);
    fzgl::CModelObject body;
    body.modelData = data;
    body.jointMatrices = joints.get();
    float t = 0.0f;
    const auto* skeleton = data->Group(0, 0);
    const auto pose = [&] {
        const Matrix44 root{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {20.0f * std::sin(3.0f * t), 0, 150.0f * t, 1}}};
        for (std::uint32_t j = 0; j < jointCount; ++j) {
            const fzgl::S_MODEL_JOINT& bind = skeleton->joints[j];
            Matrix44 local = fzgl::ChainBindMatrix(bind);
            // Row vectors: the joint's own transform comes first, then its parent's. The parent's
            // matrix must already belong to this pose, so joints are visited in index order.
            // Joints without a parent take the root, which moves 2.5 units along z each frame and
            // sways 20 units to either side in x.
            joints[j] = fzgl::ClothProduct(local, bind.parent < 0 ? root : joints[bind.parent]);
        }
    };
    // Fills the matrices once at t = 0, so the set and the chains are created from a posed
    // skeleton.
    pose();
    fzgl::CClothObjectSet* set = fzgl::CClothObjectSet::Create(&body, &body, &rig.heap, 0, false, false);
    std::vector<fzgl::S_PONYTAIL_JOINT_PARAM> entries(kSegments);
    for (std::uint32_t k = 0; k < kSegments; ++k) {
        entries[k] = fzgl::S_PONYTAIL_JOINT_PARAM{};
        // The first entries name the character's own braid joints, the rest those BenchModel
        // appended. The entry at k = kBraidSegments gets kCharacterJointCount, the index of the
        // first added joint.
        entries[k].bone = k < datagen::kBraidSegments ? datagen::kBraidFirstJoint + k
                                                      : datagen::kCharacterJointCount + (k - datagen::kBraidSegments);
        entries[k].restLength = datagen::kBraidSegmentLength;
        entries[k].semiAxisA = entries[k].semiAxisB = 1.5f;
    }
    const std::int32_t group = 2;
    fzgl::S_PONYTAIL_PARAM param = fixtures::ClothChain::DefaultParams();
    param.rootBone = datagen::kBraidRootJoint;
    param.tipBone = -1;
    param.jointCount = kSegments;
    param.joints = entries.data();
    param.collisionGroupCount = 1;
    param.collisionGroups = &group;
    param.rootSphereRadius = 1.0f;
    param.rootSphereMask = 0x0F;
    param.stepRate = 60.0f;
    // Together with stepRate this gives 240 sub-steps a second, matching h and the four SubStep
    // calls in the peer; change them together or the ratio compares different work.
    param.stepMultiplier = 4;
    param.settleTime = 0.0f;
    std::vector<fzgl::CPonytailObject*> chains;
    for (std::uint32_t c = 0; c < kChains && set != nullptr; ++c) {
        fzgl::CPonytailObject* chain = fzgl::CPonytailObject::Create(set, &param, data, &body, nullptr, 0, false);
        if (chain == nullptr) break;
        chains.push_back(chain);
    }
    const auto release = [&] {
        for (fzgl::CPonytailObject* c : chains) fzgl::ReleaseRefLocked(c);
        fzgl::CClothObjectSet::Destroy(set);
        fzgl::ReleaseRefLocked(data);
    };
    // The count is tested first, so chains[0] is not read when creation stopped at once. Four
    // shapes are required because the plain loop tests four spheres.
    if (chains.size() != kChains || chains[0]->GetCollisionCount() != 4) {
        state.SkipWithError("no 200 chains of 4 shapes");
        release();
        return;
    }
    for (fzgl::CPonytailObject* c : chains) c->Update(kFrame, nullptr); // the restart
    SPlainChains plain;
    const std::uint32_t points = kChains * (kSegments + 1);
    for (auto* v : {&plain.x, &plain.y, &plain.z, &plain.px, &plain.py, &plain.pz}) v->assign(points, 0.0f);
    for (std::uint32_t c = 0; c < kChains; ++c)
        for (std::uint32_t k = 0; k <= kSegments; ++k) {
            const std::uint32_t i = c * (kSegments + 1) + k;
            // Current and previous positions start equal, so the chains hang straight down from
            // (0, 8, -12) with no initial velocity.
            plain.y[i] = plain.py[i] = 8.0f - datagen::kBraidSegmentLength * static_cast<float>(k);
            plain.z[i] = plain.pz[i] = -12.0f;
        }
    // Four spheres, as the chain has shapes: the head's and three about the first link.
    plain.sphere = {0, 10, 0, 11, 8, 0, -12, 11.3f, -8, 0, -12, 11.3f, 0, 0, -20, 11.3f};
    const float h = 1.0f / 240.0f;
    benchside::PairTimes times;
    auto ours = [&] {
        t += kFrame;
        pose();
        for (fzgl::CPonytailObject* c : chains) c->Update(kFrame, nullptr);
        const Vector4 end = fzgl::PonytailJointEnd(chains.back()->GetJoints()[kSegments - 1]);
        return std::isfinite(end.y) && std::isfinite(end.z);
    };
    auto peer = [&] {
        // Four steps of 1/240 s make one 1/60 s frame. The root stays put because this side works
        // in root space.
        for (int s = 0; s < 4; ++s) plain.SubStep(h, 0.0f, 8.0f, -12.0f);
        return std::isfinite(plain.y[points - 1]);
    };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "verlet_loop", kChains);
    if (times.ours > 0.0) {
        // Converts total seconds to microseconds per chain per frame: 100 iterations are 20,000
        // chain frames, so 0.1 s in total reads as 5.
        const double frames = static_cast<double>(state.iterations()) * kChains;
        state.counters["ours_us_per_chain_frame"] = times.ours * 1e6 / frames;
        state.counters["verlet_loop_us_per_chain_frame"] = times.peer * 1e6 / frames;
    }
    release();
}

BENCHMARK(BM_PonytailChains)->Unit(benchmark::kMillisecond);

} // namespace
