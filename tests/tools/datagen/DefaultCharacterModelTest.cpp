// The generated character of the default archive: its container (806) read through
// the archive holds a model that loads and poses a frame of the walk cycle, and the
// walk cycle gives the generator's curves within the format's quantisation.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/HairRecord.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/datagen/DefaultData.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

void EnsureCharacterTestHeap() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 256u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    ASSERT_TRUE(ready);
}

class DefaultCharacterModel : public FsFixture {};

TEST_F(DefaultCharacterModel, ArchiveEntryLoadsAndPosesAWalkFrame) {
    EnsureCharacterTestHeap();
    StartSystem();
    CMain::Instance()->SetQuitFlag(0);
    std::string error;
    ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
    ASSERT_TRUE(OpenDataArchive());
    std::vector<std::uint8_t> entry(GetArchiveFileSize(datagen::kCharacterModelId));
    ASSERT_FALSE(entry.empty());
    ASSERT_NE(ReadArchiveFile(datagen::kCharacterModelId, entry.data(), 0, 0, nullptr), nullptr);
    CloseDataArchive();
    Stop(); // the device below brings its own engine system
    CPackedContainer container;
    EXPECT_FALSE(container.Attach(0, entry.data(), entry.size())); // little-endian
    ASSERT_EQ(container.GetCount(), 2u);

    fixtures::NullGraphics device(64ull << 20);
    std::vector<std::uint8_t> memory(16u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(container.GetItem(0), 0, container.GetItemSize(0));
    fzgl::CModelData* model = fzgl::CModelData::CreateModelData(&stream, device.gfx, &heap, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_skeletons[0]->posedCount, datagen::kCharacterJointCount);
    EXPECT_EQ(model->m_materialCount, 2u);
    EXPECT_EQ(model->m_paramSets[0].params[0].bindingKind, 2u); // "fBW"
    ASSERT_NE(model->m_extra, nullptr);
    ASSERT_NE(model->m_collision, nullptr);
    // The ponytail loads as one hair record its hair object can simulate.
    ASSERT_NE(model->m_hair, nullptr);
    ASSERT_EQ(model->m_hair->count, 1u);
    const fzgl::S_MODEL_HAIR& hair = model->m_hair->Records<fzgl::S_MODEL_HAIR>()[0];
    EXPECT_TRUE(fzgl::CheckHairRecord(hair, datagen::kCharacterJointCount, model->m_collision->count));
    EXPECT_EQ(fzgl::HairHeader(hair).parameterSet, model->m_paramSetCount - 1);
    // The braid and the ribbon load as the hair-chain table's two records.
    ASSERT_NE(model->m_nuno2, nullptr);
    EXPECT_EQ(model->m_nuno2->count, 2u);
    const fixtures::Bytes walkBytes = fixtures::WriteG2a(datagen::CharacterWalkCycle());
    fzgl::CByteArrayInputStream walkStream;
    walkStream.Attach(walkBytes.data(), 0, walkBytes.size());
    fzgl::CMotionData2* walk = fzgl::CMotionData2::CreateFromStream(&walkStream, &heap);
    ASSERT_NE(walk, nullptr);
    {
        fzgl::CModelObject object;
        object.SetResources(model, nullptr, nullptr, nullptr);
        std::vector<Matrix44> matrices(datagen::kCharacterJointCount);
        std::vector<fzgl::S_JOINT_TRANSFORM> pose(datagen::kCharacterJointCount);
        object.jointMatrices = matrices.data();
        fzgl::CJointPose jointPose;
        fzgl::CJointPose::Attach(&jointPose, &object, pose.data());
        object.ApplyDefaultMotion(&jointPose);
        object.ApplyMotion(&jointPose, walk, 10.0f / 30.0f); // frame 10
        object.ApplySkeleton(&jointPose);
        object.CalcHierarchy(nullptr);
        // Root motion: joint 1 has walked 4 cm a frame at the body's height (the draw
        // position the cameras and aims read is off the ground); the hips bob about 95 cm up.
        EXPECT_NEAR(matrices[1].m[3][2], 40.0f, 0.01f);
        EXPECT_NEAR(matrices[1].m[3][1], 95.0f, 0.01f);
        // (within the cubic keys' reach of the bob curve, see the walk test below)
        EXPECT_NEAR(matrices[2].m[3][1], 95.0f + 2.0f * std::cos(2.0f * 2.0f * 3.14159265f * 10.0f / 32.0f), 0.04f);
        // The feet stay below the hips and the left one sits left of the right one.
        EXPECT_LT(matrices[7].m[3][1], 20.0f);
        EXPECT_GT(matrices[7].m[3][0], matrices[8].m[3][0]);
        std::vector<float> palette(object.PaletteBytes(0, 0) / 4);
        object.CalcDrawMatrixPalette(palette.data(), 0, 0);
        EXPECT_EQ(palette.size(), (datagen::kCharacterJointCount - 2 + 3) * 12u) << "the body's joints from 2 and the head's three";
        object.ReleaseResources();
    }
    fzgl::ReleaseRefLocked(walk);
    fzgl::ReleaseRefLocked(model);
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

// The limbs and the head are tubes round their bones whichever way a bone points: every
// bone's vertices (grouped by the joint they follow first) spread over at least the
// tube's width in all three directions. Rings laid in x and z along the arms were flat,
// and the arms showed as a thin line at shoulder height.
TEST(DefaultCharacterModelShape, EveryLimbIsATubeRoundItsBone) {
    const fixtures::G1mModel model = datagen::CharacterModel();
    ASSERT_FALSE(model.geometry.empty());
    const fixtures::G1mGeometry& g = model.geometry[0];
    ASSERT_GE(g.submeshes.size(), 2u);
    const fixtures::Bytes& data = g.vertexBuffers[0].data;
    const std::uint32_t stride = g.vertexBuffers[0].stride;
    // Position at byte 0, the first bone's palette slot at byte 20.
    const auto coordinate = [&](std::uint32_t vertex, int c) {
        float v;
        std::memcpy(&v, &data[std::size_t{vertex} * stride + 4u * static_cast<std::uint32_t>(c)], 4);
        return v;
    };
    std::map<std::uint32_t, std::array<float, 6>> extents; // joint: min x y z, max x y z
    for (std::uint32_t part = 0; part < 2; ++part) {
        const fixtures::G1mSubmesh& submesh = g.submeshes[part];
        const auto& palette = g.palettes[submesh.palette];
        for (const fixtures::G1mDrawRange& range : submesh.ranges) {
            for (std::int32_t i = range.first; i < range.first + range.count; ++i) {
                const std::uint32_t vertex = g.indexBuffers[0].indices[static_cast<std::size_t>(i)];
                const std::uint32_t joint = palette[data[std::size_t{vertex} * stride + 20]].target;
                auto [at, fresh] = extents.try_emplace(joint, std::array<float, 6>{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f});
                for (int c = 0; c < 3; ++c) {
                    at->second[c] = std::min(at->second[c], coordinate(vertex, c));
                    at->second[3 + c] = std::max(at->second[3 + c], coordinate(vertex, c));
                }
            }
        }
    }
    // Sixteen bones: legs, feet, spine, arms and the head; the thinnest tube is 5 cm round.
    EXPECT_EQ(extents.size(), 16u);
    for (const auto& [joint, e] : extents) {
        for (int c = 0; c < 3; ++c) EXPECT_GE(e[3 + c] - e[c], 8.0f) << "joint " << joint << " axis " << c;
    }
}

TEST(DefaultCharacterWalk, SamplesGiveTheGeneratorsCurves) {
    const fixtures::Bytes bytes = fixtures::WriteG2a(datagen::CharacterWalkCycle());
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CMotionData2* walk = fzgl::CMotionData2::CreateFromStream(&stream, &heap);
    ASSERT_NE(walk, nullptr);
    for (std::uint32_t e = 0; e < walk->m_entryCount; ++e) {
        const std::uint16_t joint = static_cast<std::uint16_t>(walk->EntryJointId(e));
        const std::uint8_t* track = walk->EntryTracks(e);
        for (std::uint32_t t = 0; t < walk->EntryTrackCount(e); ++t, track = fzgl::CMotionData2::NextTrack(track)) {
            const std::uint16_t kind = fzgl::CMotionData2::TrackKind(track);
            for (float frame = 0.0f; frame < datagen::kWalkFrames; frame += 0.75f) {
                Vector4 v;
                walk->EvaluateTrack(&v, track, static_cast<std::uint32_t>(frame * 65536.0f));
                const auto curve = datagen::WalkCurve(joint, kind, frame);
                // Cubic keys every 4 frames follow a sine of amplitude A and angular
                // step h per key to about A h^4 / 384: the hips' bob (A = 2, h = pi/2)
                // to 0.032, the limbs (A <= 0.5, h = pi/4) to 5e-4. The words add steps
                // of 2^-13 for values near 100.
                const float tolerance = kind == 1 ? 0.04f : 2e-3f;
                EXPECT_NEAR(v.x, curve[0], tolerance) << joint << " " << kind << " " << frame;
                EXPECT_NEAR(v.y, curve[1], tolerance) << joint << " " << kind << " " << frame;
                EXPECT_NEAR(v.z, curve[2], tolerance) << joint << " " << kind << " " << frame;
            }
        }
    }
    fzgl::ReleaseRefLocked(walk);
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
