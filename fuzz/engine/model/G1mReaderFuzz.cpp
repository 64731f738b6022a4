// Untrusted bytes as a model file, read onto a device over the null backend from a
// heap of its own. An accepted model is posed on every skeleton it has, its palettes
// are built in every mode into buffers of exactly the size its totals give, a hair
// object is made of every hair record it accepts, and it is released: nothing may stay
// allocated, on the heap or on the device.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "fuzz/FuzzTarget.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>
#include <vector>

namespace {

struct SG1mFuzzRig {
    SG1mFuzzRig() : device(64ull << 20), memory(32u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

SG1mFuzzRig& G1mRig() {
    static SG1mFuzzRig rig;
    return rig;
}

void PoseEverySkeleton(fzgl::CModelData* model) {
    for (std::uint32_t g = 0; g < model->m_groupCount[0]; ++g) {
        fzgl::CModelObject object;
        object.SetResources(model, nullptr, nullptr, nullptr);
        object.skeletonIndex = g;
        const std::uint32_t count = object.PosedCount();
        std::vector<Matrix44> matrices(count);
        std::vector<fzgl::S_JOINT_TRANSFORM> pose(count);
        object.jointMatrices = matrices.data();
        fzgl::CJointPose jointPose;
        fzgl::CJointPose::Attach(&jointPose, &object, pose.data());
        object.ApplyDefaultMotion(&jointPose);
        object.ApplySkeleton(&jointPose);
        const Matrix44 root{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
        object.CalcHierarchy(&root);
        // The object's own external state: every bit-31 reference resolves to itself.
        object.external = &object;
        object.m_scaledJoints = 1;
        object.CalcHierarchy(&root);
        for (std::uint8_t history : {0, 1, 2}) {
            object.m_paletteHistory = history;
            for (std::uint8_t mode : {0, 1}) {
                for (std::uint8_t scaled : {0, 1}) {
                    std::vector<float> palette(object.PaletteBytes(scaled, mode) / 4 + 1, -1.0f);
                    object.CalcDrawMatrixPalette(palette.data(), scaled, mode);
                    if (palette.back() != -1.0f) __builtin_trap();
                }
            }
        }
        if (model->m_extra) {
            std::vector<Vector4> blend(model->m_extra->count);
            object.CalcDrawBlendingPalette(blend.data());
        }
        Matrix44 out;
        for (std::uint32_t id : {0u, 1u, 2u, 0x80000001u, 0xFFFFu}) object.GetAttachPointMatrix(id, &out);
        object.external = nullptr;
        object.ReleaseResources();
    }
}

void MakeEveryHair(fzgl::CModelData* model, fzgl::IMemoryAllocator* heap, fzgl::CDX11GraphicsDevice* device) {
    if (!model->m_hair) return;
    fzgl::CModelObject owner;
    owner.SetResources(model, nullptr, nullptr, nullptr);
    for (std::uint32_t i = 0; i < model->m_hair->count; ++i) {
        fzgl::CHairObject* hair = fzgl::CHairObject::Create(device, model, i, &owner, heap, 1, true);
        if (!hair) continue;
        for (auto p : {fzgl::CHairObject::kDensity, fzgl::CHairObject::kDeviationScale}) (void)hair->GetParameter(p, 1.0f);
        hair->Release();
    }
    owner.ReleaseResources();
    // The tables every hair shares stay until the device shuts down; the run lets them
    // go each input, as a shutdown would, so that the count of GPU objects holds.
    fzgl::ReleaseHairSharedTables();
}

// A hair record of one strand of three particles hanging from joint 0.
fixtures::G1mObject StrandSeed() {
    const fzgl::S_HAIR_PARTICLE particles[3] = {{{0, 0, 0}, 0, 1, 0, 0}, {{0, -2, 0}, 2, 0.5f, 0, 1}, {{0, -4, 0}, 4, 0, 0, 2}};
    const fzgl::S_HAIR_STRAND strand{0, 3, 4};
    fzgl::S_HAIR_HEADER header{0, 3, 0, 1, 1, 9.8f, 0.9f, 0.1f, 0.2f, 0.8f, 0.5f, 0, 0};
    fixtures::G1mObject hair;
    hair.headerWords.resize(fzgl::kHairHeaderBytes / 4);
    std::memcpy(hair.headerWords.data(), &header, sizeof header);
    fixtures::Bytes p(sizeof particles), s(sizeof strand);
    std::memcpy(p.data(), particles, sizeof particles);
    std::memcpy(s.data(), &strand, sizeof strand);
    hair.arrays = {p, {}, s};
    return hair;
}

} // namespace

// The device is made before the first input, so that a run's leak check never counts it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    G1mRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SG1mFuzzRig& rig = G1mRig();
    const int live = rig.device.gpu->LiveObjects();
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CModelData* model = fzgl::CModelData::CreateModelData(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (model) {
        PoseEverySkeleton(model);
        MakeEveryHair(model, &rig.heap, rig.device.gfx);
        fzgl::ReleaseRefLocked(model);
    }
    if (rig.heap.CountUsedBlocks() != 0 || rig.device.gpu->LiveObjects() != live) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    using fixtures::G1mVersion;
    seeds.push_back(fixtures::WriteG1m(fixtures::G1mSampleModel()));
    fixtures::G1mModel old = fixtures::G1mSampleModel();
    old.geometry[0].version = G1mVersion("1300");
    old.totalsVersion = G1mVersion("2200");
    old.nuns.reset();
    old.hair->version = 0x30303130;
    old.nuno->version = 0x30303233;
    seeds.push_back(fixtures::WriteG1m(old));
    fixtures::G1mModel split = fixtures::G1mSampleModel();
    split.skeletons[0].flags = 3; // scaled, two segments
    split.skeletons[0].segments = {1, 0, 0xFFFE};
    split.skeletons[0].joints[2].parent = static_cast<std::int32_t>(0x80000001u);
    split.geometry[0].version = G1mVersion("2400");
    split.geometry[0].groups[0].meshesA[1].kind = 3;
    split.geometry[0].palettes[0][0].matrix = 0x80000001u;
    split.geometry[0].palettes[0][1].target = 0x80000002u;
    split.hair->objects.push_back(split.hair->objects[0]);
    seeds.push_back(fixtures::WriteG1m(split));
    fixtures::G1mModel strands = fixtures::G1mSampleModel();
    strands.hair->objects = {StrandSeed()};
    seeds.push_back(fixtures::WriteG1m(strands));
}
