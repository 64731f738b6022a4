// Untrusted bytes as a motion file. An accepted motion is sampled at -1 s, on its
// first key, in the middle and past its end, per entry and through a model object
// posed on a small three-joint model, then released: nothing may stay allocated.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <vector>

namespace {

// Keeps one sample model, posed through one object, for the whole run, and applies each accepted
// motion to it. The model is built once outside the rig's heap, which is left to the motions, and
// the block count after setup is the baseline each input must return to. A motion is first sampled
// directly, entry by entry, then through the object, and is released before the count is compared.
struct SG2aFuzzRig {
    SG2aFuzzRig() : device(32ull << 20), memory(32u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        const fixtures::Bytes bytes = fixtures::WriteG1m(fixtures::G1mSampleModel());
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        // A null allocator is passed here and not the rig's heap.
        model = fzgl::CModelData::CreateModelData(&stream, device.gfx, nullptr, nullptr);
        if (!model) __builtin_trap();
        object.SetResources(model, nullptr, nullptr, nullptr);
        // PosedCount depends on the model, so SetResources has to come first. The object and the
        // joint pose then hold raw pointers into these two vectors, which must not be resized
        // afterwards.
        matrices.resize(object.PosedCount());
        pose.resize(object.PosedCount());
        object.jointMatrices = matrices.data();
        fzgl::CJointPose::Attach(&jointPose, &object, pose.data());
        baseline = heap.CountUsedBlocks();
    }
    ~SG2aFuzzRig() {
        // The object lets go of the model before the rig drops its own reference, and both happen
        // while the device still exists.
        object.ReleaseResources();
        fzgl::ReleaseRefLocked(model);
    }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CModelData* model = nullptr;
    fzgl::CModelObject object;
    std::vector<Matrix44> matrices;
    std::vector<fzgl::S_JOINT_TRANSFORM> pose;
    fzgl::CJointPose jointPose;
    std::uint32_t baseline = 0;
};

SG2aFuzzRig& G2aRig() {
    static SG2aFuzzRig rig;
    return rig;
}

} // namespace

// Builds the model and device before the first input, so their cost and allocations are not
// charged to it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    G2aRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SG2aFuzzRig& rig = G2aRig();
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CMotionData2* motion = fzgl::CMotionData2::CreateFromStream(&stream, &rig.heap);
    if (motion) {
        // The length in seconds: 20 frames at 10 per second give 2.
        const float end = static_cast<float>(motion->m_frameCount) / motion->m_frameRate;
        for (std::uint32_t e = 0; e < motion->m_entryCount; ++e) {
            std::uint32_t onKey = 0;
            // The track count is tested first, so an entry without tracks is never looked into;
            // onKey then stays 0.
            if (motion->EntryTrackCount(e) && fzgl::CMotionData2::TrackKeyCount(motion->EntryTracks(e))) {
                const std::uint8_t* frames = motion->EntryTracks(e) + 8;
                // The first key's frame is two bytes, low byte first, and becomes a frame number
                // with 16 fraction bits: bytes 0A 00 give frame 10, or 0x000A0000. The conversion
                // to unsigned comes before the shift by 16, so frames from 0x8000 up do not
                // overflow a signed int.
                onKey = std::uint32_t(frames[0] | frames[1] << 8) << 16;
            }
            // For a motion of 2 seconds these are -1, 1 and 3: before the start, halfway and past
            // the end.
            for (float seconds : {-1.0f, 0.5f * end, end + 1.0f}) {
                fzgl::S_JOINT_TRANSFORM joint{};
                motion->SampleJointTransform(&joint, e, motion->TimeToFrame16(seconds));
                Vector4 r, t;
                float sx, sy, sz;
                // The same instant is read again through the call that returns the parts
                // separately.
                motion->SampleJointTracks(e, motion->TimeToFrame16(seconds), &r, &t, &sx, &sy, &sz);
            }
            fzgl::S_JOINT_TRANSFORM joint{};
            // Passes the key's frame directly, with no conversion from seconds, so rounding cannot
            // move it off the key.
            motion->SampleJointTransform(&joint, e, onKey);
            Vector4 out;
            // This call takes a joint id and a time in seconds, where the ones above take an entry
            // index and a frame.
            motion->SampleTranslation(&out, motion->EntryJointId(e), 0.25f * end);
        }
        // The pose buffer is shared by all inputs, so the default motion is applied before this
        // input's motion is laid over it.
        rig.object.ApplyDefaultMotion(&rig.jointPose);
        rig.object.ApplyMotion(&rig.jointPose, motion, 0.5f * end);
        rig.object.ApplyLinearInterpolateMotion(&rig.jointPose, motion, end + 1.0f, 0.3f);
        const std::uint8_t modes[3] = {2, 3, 0};
        // Takes a time before the start, while the blend above takes one past the end.
        rig.object.ApplyLinearInterpolateMotionOp(&rig.jointPose, modes, motion, -1.0f, 0.5f);
        rig.object.SampleMotion(motion, end);
        fzgl::ReleaseRefLocked(motion);
    }
    if (rig.heap.CountUsedBlocks() != rig.baseline) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // The same motion is written once for each version string, so the seeds differ only in how the
    // file is laid out.
    for (const char* version : {"0100", "0200", "0300", "0400"}) {
        fixtures::G2aMotion m;
        m.version = version;
        m.frameRate = 10.0f;
        m.frameCount = 20;
        m.mapped = true;
        fixtures::G2aTrack rotation{0, {0, 10, 20}, {}};
        // Three constant segments, one for each key, whose first component steps through 0, 0.1
        // and 0.2.
        for (int k = 0; k < 3; ++k) rotation.segments.push_back(fixtures::G2aConstant({0.1f * k, 0, 1}));
        fixtures::G2aTrack translation{1, {0}, {fixtures::G2aHermite({0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1})}};
        // This track has a segment but no keys, unlike the other two.
        fixtures::G2aTrack scale{2, {}, {fixtures::G2aConstant({1, 2, 1})}};
        // Joint 1 has no entry, so entry indices and joint ids differ: entry 1 is joint 2. The
        // translation track is used by two joints.
        m.joints = {{0, {rotation, translation}}, {2, {scale}}, {3, {translation}}};
        seeds.push_back(fixtures::WriteG2a(m));
    }
}
