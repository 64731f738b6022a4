// One frame of 100 characters of 80 joints on one thread: the walk sampled into each
// working pose, local matrices, the hierarchy and the skinning palette (matrices, and
// dual quaternions in a second row), beside a plain version of the same work in the
// same run: a linear key search, the hierarchy by general products up the parent
// array and every palette entry as B x J. The rows print the ratio (plain time / our
// time), the milliseconds of our frame, the cores and the load; the palettes of both
// sides are compared before timing, so both do the whole work.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/math/Math.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/WalkerRig.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kBenchJoints = 80;
constexpr std::uint32_t kBenchCharacters = 100;

// A spine of 20 joints with three limbs of 20 branching off it.
std::int32_t BenchParent(std::uint32_t j) {
    // Joint 0 is the root and has no parent. Limbs start at joints 20, 40 and 60 and hang off
    // spine joints 5, 10 and 15, because 5 * (40 / 20) is 10. Any other joint follows the one
    // before it. A parent's index is therefore lower than its child's, which the forward loop in
    // Plain relies on.
    if (j == 0) return -1;
    if (j % 20 == 0) return static_cast<std::int32_t>(5 * (j / 20));
    return static_cast<std::int32_t>(j - 1);
}

// The shared walking character (its parents are the ones above) and its walk.
fixtures::G1mModel BenchModel() { return fixtures::WalkerModel(); }
fixtures::G2aMotion BenchMotion() { return fixtures::WalkerMotion(); }

// The plain side: everything spelled out the direct way.
float PlainComponent(std::uint64_t word, int shift) {
    // A word holds three signed 20-bit fields at bits 40, 20 and 0, and a shared 4-bit exponent in
    // its top bits. The subtraction extends the sign: 0xFFFFF becomes -1. With an exponent field
    // of 12 the result is -1 * 2^(12 - 15) = -0.125.
    std::int32_t v = static_cast<std::int32_t>((word >> shift) & 0xFFFFF);
    if (v & 0x80000) v -= 0x100000;
    return std::ldexp(static_cast<float>(v), static_cast<int>(word >> 60) - 15);
}

// Evaluates one track at a time given in frames as 16.16 fixed point. It finds the key interval
// holding that time, then evaluates the interval's cubic for x, y and z. The fourth component is
// returned as 0, so the caller must set its own w for a translation.
Vector4 PlainTrack(const fzgl::CMotionData2& motion, const std::uint8_t* track, std::uint32_t time16) {
    const std::uint32_t n = fzgl::CMotionData2::TrackKeyCount(track);
    std::uint32_t first;
    std::memcpy(&first, track + 4, 4);
    const std::uint8_t* frames = track + 8;
    // Ends on the last key whose frame is not after the whole part of time16. Key frames are
    // 16-bit values with the low byte first. A time before the second key stays on segment 0, and
    // the bound on i + 1 keeps the search from reading past the last key.
    std::uint32_t i = 0;
    while (i + 1 < n && (time16 >> 16) >= std::uint32_t(frames[2 * (i + 1)] | frames[2 * (i + 1) + 1] << 8)) ++i;
    const std::uint32_t t0 = n ? std::uint32_t(frames[2 * i] | frames[2 * i + 1] << 8) : 0;
    // The last key has no successor, so its segment runs to the end of the motion.
    const std::uint32_t t1 = i + 1 < n ? std::uint32_t(frames[2 * i + 2] | frames[2 * i + 3] << 8) : motion.m_frameCount;
    // Position inside the segment, from 0 at its key towards 1 at the next. With keys at frames 10
    // and 14 and a time of 11.5, this is (753664 - 655360) / 262144 = 0.375. The difference is
    // taken in double because a float cannot hold all 32 bits of time16. A segment of no length
    // gives 0 instead of dividing by zero.
    const float t = t1 > t0 ? static_cast<float>((double(time16) - t0 * 65536.0) / ((t1 - t0) * 65536.0)) : 0.0f;
    // A segment is four consecutive 64-bit words: the constant, linear, quadratic and cubic
    // coefficients, each word covering all three components.
    const std::uint64_t* segment = motion.m_keys + 4ull * (first + i);
    float out[3];
    const int shifts[3] = {40, 20, 0};
    for (int c = 0; c < 3; ++c) {
        out[c] = PlainComponent(segment[0], shifts[c]) + PlainComponent(segment[1], shifts[c]) * t +
                 PlainComponent(segment[2], shifts[c]) * t * t + PlainComponent(segment[3], shifts[c]) * t * t * t;
    }
    return Vector4{out[0], out[1], out[2], 0};
}

// Storage of one character for both sides. The object and the pose keep pointers into these
// vectors, so they must not be resized after the scene has set them up.
struct SBenchCharacter {
    fzgl::CModelObject object;
    std::vector<Matrix44> matrices = std::vector<Matrix44>(kBenchJoints);
    std::vector<fzgl::S_JOINT_TRANSFORM> pose = std::vector<fzgl::S_JOINT_TRANSFORM>(kBenchJoints);
    std::vector<float> palette = std::vector<float>(kBenchJoints * 12);
    fzgl::CJointPose jointPose;
    Matrix44 root;
    // The plain side's own arrays.
    std::vector<Matrix44> plainLocal = std::vector<Matrix44>(kBenchJoints);
    std::vector<Matrix44> plainWorld = std::vector<Matrix44>(kBenchJoints);
    std::vector<float> plainPalette = std::vector<float>(kBenchJoints * 12);
};

// Loads one model and one motion from images written in memory and shares them among all
// characters, so that Ours and Plain read the same source data.
struct SBenchScene {
    SBenchScene() : device(64ull << 20) {
        const fixtures::Bytes modelBytes = fixtures::WriteG1m(BenchModel());
        fzgl::CByteArrayInputStream stream;
        stream.Attach(modelBytes.data(), 0, modelBytes.size());
        model = fzgl::CModelData::CreateModelData(&stream, device.gfx, nullptr, nullptr);
        const fixtures::Bytes motionBytes = fixtures::WriteG2a(BenchMotion());
        stream.Attach(motionBytes.data(), 0, motionBytes.size());
        motion = fzgl::CMotionData2::CreateFromStream(&stream, nullptr);
        for (std::uint32_t c = 0; c < kBenchCharacters; ++c) {
            // Allocated singly, because jointPose is attached to the address of object; growing
            // the characters vector then moves only the pointers.
            auto character = std::make_unique<SBenchCharacter>();
            character->object.SetResources(model, nullptr, nullptr, nullptr);
            character->object.jointMatrices = character->matrices.data();
            fzgl::CJointPose::Attach(&character->jointPose, &character->object, character->pose.data());
            character->object.ApplyDefaultMotion(&character->jointPose);
            Matrix44Identity(&character->root);
            // Row 3 of a matrix holds the translation. Characters stand 100 units apart along x,
            // so a palette computed with another character's root would show up in Agree.
            character->root.m[3][0] = 100.0f * c;
            characters.push_back(std::move(character));
        }
    }
    ~SBenchScene() {
        // The objects let go of their resources first, then the scene drops its own references to
        // the motion and the model.
        for (auto& c : characters) c->object.ReleaseResources();
        if (motion) fzgl::ReleaseRefLocked(motion);
        if (model) fzgl::ReleaseRefLocked(model);
    }

    // Runs the four steps over all characters. The order is fixed, since each step works on what
    // the one before it left in the pose or the joint matrices. The result is constant because the
    // timing helper expects a callable that reports success.
    bool Ours(float seconds, std::uint8_t mode) {
        for (auto& c : characters) {
            c->object.ApplyMotion(&c->jointPose, motion, seconds);
            c->object.ApplySkeleton(&c->jointPose);
            c->object.CalcHierarchy(&c->root);
            c->object.CalcDrawMatrixPalette(c->palette.data(), 0, mode);
        }
        return true;
    }

    bool Plain(float seconds, std::uint8_t mode) {
        const std::uint32_t time16 = motion->TimeToFrame16(seconds);
        const fzgl::S_MODEL_JOINT* bind = model->m_skeletonJoints[0];
        for (auto& c : characters) {
            for (std::uint32_t j = 0; j < kBenchJoints; ++j) {
                // Starts from the bind pose, so a joint without a rotation or translation track
                // keeps its bind value for that part. Motion entry j is taken to belong to joint
                // j.
                Quaternion q{bind[j].rotation[0], bind[j].rotation[1], bind[j].rotation[2], bind[j].rotation[3]};
                Vector4 t{bind[j].translation[0], bind[j].translation[1], bind[j].translation[2], 1};
                const std::uint8_t* track = motion->EntryTracks(j);
                for (std::uint32_t k = 0; k < motion->EntryTrackCount(j); ++k, track = fzgl::CMotionData2::NextTrack(track)) {
                    const Vector4 v = PlainTrack(*motion, track, time16);
                    // Kind 0 carries a rotation vector, which becomes a quaternion only after the
                    // cubic has been evaluated. Any other kind is taken as a translation.
                    if (fzgl::CMotionData2::TrackKind(track) == 0) q = fzgl::RotationVectorToQuaternion(v);
                    else t = Vector4{v.x, v.y, v.z, 1};
                }
                Matrix44FromQuaternionTranslation(&c->plainLocal[j], &q, &t);
            }
            for (std::uint32_t j = 0; j < kBenchJoints; ++j) {
                const std::int32_t p = BenchParent(j);
                // Local times parent, in row-vector order. The parent's world matrix must already
                // be final, which holds because parents have lower indices; the root joint takes
                // the character's placement instead.
                Matrix44Product(&c->plainWorld[j], &c->plainLocal[j], p < 0 ? &c->root : &c->plainWorld[p]);
            }
            for (std::uint32_t e = 0; e < kBenchJoints; ++e) {
                Matrix44 k;
                Matrix44Product(&k, &model->m_matrices[e], &c->plainWorld[e]);
                float* out = &c->plainPalette[e * 12];
                if (mode == 0) {
                    // Writes the first three columns as rows of four floats, so the translation
                    // lands in elements 3, 7 and 11. The fourth column is dropped, which keeps an
                    // entry at 12 floats.
                    for (int col = 0; col < 3; ++col) {
                        for (int r = 0; r < 4; ++r) out[4 * col + r] = k.m[r][col];
                    }
                } else {
                    // The second layout also fills 12 floats: the rotation quaternion, the dual
                    // part built from half the translation times that rotation, and the
                    // translation row itself.
                    Quaternion rq, dual;
                    QuaternionFromMatrix(&rq, &k);
                    const Quaternion half{0.5f * k.m[3][0], 0.5f * k.m[3][1], 0.5f * k.m[3][2], 0};
                    QuaternionMultiply(&dual, &half, &rq);
                    const float values[12] = {rq.x, rq.y, rq.z, rq.w, dual.x, dual.y, dual.z, dual.w,
                                              k.m[3][0], k.m[3][1], k.m[3][2], k.m[3][3]};
                    std::memcpy(out, values, sizeof(values));
                }
            }
        }
        return true;
    }

    // Both sides' palettes of every character agree.
    bool Agree() const {
        for (const auto& c : characters) {
            for (std::size_t i = 0; i < c->palette.size(); ++i) {
                // The tolerance grows with the value: 0.02 for an entry of 1, about 1.01 for one
                // of 100. Quaternions are compared by component, so both sides must also pick the
                // same sign, although q and -q are the same rotation.
                if (std::fabs(c->palette[i] - c->plainPalette[i]) > 1e-2f * (1.0f + std::fabs(c->palette[i]))) return false;
            }
        }
        return true;
    }

    // Declared first and so destroyed last, after the model and the characters created with it.
    fixtures::NullGraphics device;
    fzgl::CModelData* model = nullptr;
    fzgl::CMotionData2* motion = nullptr;
    std::vector<std::unique_ptr<SBenchCharacter>> characters;
};

void BM_ModelFrame(benchmark::State& state) {
    const std::uint8_t mode = static_cast<std::uint8_t>(state.range(0));
    SBenchScene scene;
    if (!scene.model || !scene.motion) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // Both sides must run before Agree, as it compares the palettes they leave behind. This pass
    // is outside the timing.
    if (!scene.Ours(0.77f, mode) || !scene.Plain(0.77f, mode) || !scene.Agree()) {
        state.SkipWithError("the two sides disagree");
        return;
    }
    float seconds = 0.0f;
    benchside::PairTimes times;
    // The lambdas capture seconds by reference, so both sides sample the same moment in a step.
    auto ours = [&] { return scene.Ours(seconds, mode); };
    auto plain = [&] { return scene.Plain(seconds, mode); };
    for (auto _ : state) {
        // Advances by a 60 Hz frame and wraps after two seconds, so successive steps fall on
        // different keys and fractions.
        seconds += 1.0f / 60.0f;
        if (seconds > 2.0f) seconds = 0.0f;
        if (!benchside::TimeStep(state, times, ours, plain)) break;
    }
    benchside::ReportPair(state, times, "plain", kBenchCharacters * kBenchJoints);
    // The milliseconds are reported only if some time was measured, which also rules out a
    // division by zero iterations. For instance, 0.5 s over 100 iterations is 5 ms a frame.
    if (times.ours > 0.0) {
        state.counters["ours_ms_per_frame"] = 1000.0 * times.ours / static_cast<double>(state.iterations());
        state.counters["plain_ms_per_frame"] = 1000.0 * times.peer / static_cast<double>(state.iterations());
    }
}

// Argument 0 selects the matrix palette, argument 1 the dual quaternions.
BENCHMARK(BM_ModelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
