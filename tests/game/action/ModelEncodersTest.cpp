// The model command encoders one by one against a half read back by the stream's
// layout: each code's bytes, the refusals that keep a command whole, the cloth pair
// and the attach-joint root; and the model system's slot tables, arenas and bit scans.
#include "engine/math/MathBits.h"
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/model/ModelObjectChannel.h"
#include "engine/model/PoseTransfer.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/MocOpRecorder.h"
#include "game/action/model/MocOps.h"
#include "game/action/model/ModelFrameBuffers.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/action/model/ModelSlotTables.h"
#include "tests/game/action/WalkerModelRig.h"
#include "tools/datagen/CharacterModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

template <class T> T ReadAt(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

std::uint64_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

class ModelEncoders : public WalkerModelRig {
protected:
    void SetUp() override {
        WalkerModelRig::SetUp();
        if (HasFatalFailure()) return;
        buffer_.assign(1024, 0xAB);
        half_.buffer = buffer_.data();
        half_.capacity = static_cast<std::uint32_t>(buffer_.size());
        object_.Setup(model_);
        object_.jointMatrices = joints_;
        object_.m_paletteBuffer = &palette_;
        object_.m_scaledJoints = 1;
        object_.m_paletteMode = 1;
        writer_.half = &half_;
    }
    void TearDown() override {
        object_.ReleaseResources();
        WalkerModelRig::TearDown();
    }
    // The character with its sash as the only cloth.
    fzgl::CModelData* LoadSashCharacter() {
        fixtures::G1mModel sashOnly = datagen::CharacterModel();
        sashOnly.nuno = fixtures::ClothContainer({fixtures::ClothSheetObject(datagen::CharacterSash())});
        sashOnly.nuns.reset(); // the skirt moves bones
        return LoadModel(fixtures::WriteG1m(sashOnly));
    }
    const std::uint8_t* Codes() const { return half_.buffer + 40; }
    const std::uint8_t* Block(std::uint32_t offset = 0) const { return half_.buffer + 48 + offset; }

    std::vector<std::uint8_t> buffer_;
    fzgl::ModelCommandHalf half_;
    SMocOpWriter writer_;
    CVeskMainModelObject object_;
    Matrix44 joints_[fixtures::kWalkerJoints] = {};
    int palette_ = 0;
};

TEST_F(ModelEncoders, EachEncoderWritesItsCodeAndBlock) {
    ASSERT_TRUE(BeginModelCommand(&writer_, &object_));
    const Matrix44 root{};
    int saved = 0, second = 0;
    ASSERT_TRUE(EncodeSkeletonApplyMotion(&writer_, motion_, 12.5f));
    ASSERT_TRUE(EncodeSkeletonApplyLinearInterpolateMotion(&writer_, motion_, 3.0f, 0.25f));
    ASSERT_TRUE(EncodeSkeletonSave(&writer_, &saved));
    ASSERT_TRUE(EncodeSkeletonLoad(&writer_, &saved));
    ASSERT_TRUE(EncodeCalcHierarchy(&writer_, &root));
    ASSERT_TRUE(EncodeCalcHierarchyWithParent(&writer_, &root, &second));
    EXPECT_EQ(std::vector<std::uint8_t>(Codes(), Codes() + 8), (std::vector<std::uint8_t>{24, 21, 18, 18, 7, 8, 0, 0}));
    EXPECT_EQ(half_.used.load(), 48u + 16 * 5 + 24);
    EXPECT_EQ(half_.count.load(), 1u);
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(0)), AddressOf(motion_));
    EXPECT_EQ(ReadAt<float>(Block(8)), 12.5f);
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(16)), AddressOf(motion_));
    EXPECT_EQ(ReadAt<float>(Block(24)), 3.0f);
    EXPECT_EQ(ReadAt<float>(Block(28)), 0.25f);
    EXPECT_EQ(ReadAt<std::uint32_t>(Block(32)), 1u) << "save";
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(40)), AddressOf(&saved));
    EXPECT_EQ(ReadAt<std::uint32_t>(Block(48)), 0u) << "load";
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(56)), AddressOf(&saved));
    EXPECT_EQ(Block(64)[0], 1u) << "the scale flag";
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(72)), AddressOf(&root)) << "no parent: the given matrix";
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(88)), AddressOf(&root));
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(96)), AddressOf(&second));
}

// A full head refuses a ninth code, a two-code operation at seven codes is refused
// whole, and a block that would pass the half's end is never begun.
TEST_F(ModelEncoders, ACommandThatCannotCompleteWritesNothing) {
    fzgl::CClothObjectSet* set = nullptr;
    int buffer = 0;
    ASSERT_TRUE(BeginModelCommand(&writer_, &object_));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(EncodeSkeletonLoad(&writer_, &buffer));
    const std::uint32_t used = half_.used.load();
    EXPECT_FALSE(EncodeSimulateClothAndCalcDrawMatrixPalette(&writer_, set, 0.5f)) << "13 and 10 need two codes";
    EXPECT_EQ(half_.used.load(), used);
    EXPECT_EQ(writer_.codeCount, 7u);
    EXPECT_TRUE(EncodeSkeletonSave(&writer_, &buffer));
    EXPECT_FALSE(EncodeSkeletonLoad(&writer_, &buffer)) << "a ninth code";
    EXPECT_EQ(writer_.codeCount, 8u);
    EXPECT_EQ(Block(0)[0], 0u) << "the first block is untouched";
    EXPECT_EQ(half_.used.load(), used + 16);
    EndModelCommand(&writer_);

    // Room for the head and one block of 16, not a second.
    half_.used = 0;
    half_.count = 0;
    half_.capacity = 48 + 16 + 15;
    ASSERT_TRUE(BeginModelCommand(&writer_, &object_));
    EXPECT_TRUE(EncodeSkeletonApplyMotion(&writer_, motion_, 1.0f));
    EXPECT_FALSE(EncodeSkeletonApplyMotion(&writer_, motion_, 2.0f));
    EXPECT_EQ(writer_.codeCount, 1u);
    EXPECT_EQ(Codes()[1], 0u);
    EXPECT_EQ(half_.used.load(), 64u);
    EXPECT_EQ(StreamAppend(&half_, 16), nullptr);
    EXPECT_NE(StreamAppend(&half_, 15), nullptr);
    EXPECT_EQ(half_.used.load(), 79u);
    EndModelCommand(&writer_);
    EXPECT_FALSE(BeginModelCommand(&writer_, &object_)) << "a head of 48 does not fit";
    EXPECT_EQ(half_.count.load(), 1u);
}

// The character's sash set (one spring cloth, its hair chains left out): codes 13 and
// 10, the output buffers exchanged, and a frame snapshot written every frame for an
// object the step of the current draw group takes, never for one whose mask has that
// group's bit.
TEST_F(ModelEncoders, ClothWritesThirteenAndTenAndSnapshotsOnlyTheObjectsItsStepTakes) {
    fzgl::CModelData* character = LoadSashCharacter();
    ASSERT_NE(character, nullptr);
    CVeskMainModelObject object;
    object.Setup(character);
    Matrix44 joints[datagen::kCharacterJointCount] = {};
    object.jointMatrices = joints;
    object.m_paletteBuffer = &palette_;
    fzgl::CClothObjectSet* set = object.m_clothSet;
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(0), 1u);
    fzgl::CClothBaseObject* sash = set->GetObject(0, 0);
    ASSERT_NE(sash, nullptr);
    EXPECT_TRUE(sash->GetFlags() & fzgl::kClothHardLimit) << "the main model object turns the hard limit on";
    EXPECT_EQ(sash->GetBoneMapMask(), 0u) << "the body's draw group shows the sash";
    writer_.object = &object;
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        half_.used = 0;
        half_.count = 0;
        ASSERT_TRUE(BeginModelCommand(&writer_, &object));
        ASSERT_TRUE(EncodeSimulateClothAndCalcDrawMatrixPalette(&writer_, set, 0.25f));
        EXPECT_EQ(Codes()[0], 13u);
        EXPECT_EQ(Codes()[1], 10u);
        EXPECT_EQ(ReadAt<std::uint64_t>(Block(0)), AddressOf(set));
        EXPECT_EQ(ReadAt<float>(Block(8)), 0.25f);
        EXPECT_EQ(ReadAt<std::uint64_t>(Block(16)), AddressOf(&palette_));
        EndModelCommand(&writer_);
        EXPECT_EQ(sash->m_snapshotToggles & 1u, (frame + 1) & 1u) << "a snapshot every frame, frame " << frame;
        EXPECT_EQ(sash->TakeFrameSnapshot()->drawMatrices, joints);
    }
    // Masked for draw group 0: no snapshot is written, so the halves stay paired.
    sash->MarkDrawGroup(0);
    const std::uint32_t toggles = sash->m_snapshotToggles;
    half_.used = 0;
    half_.count = 0;
    ASSERT_TRUE(BeginModelCommand(&writer_, &object));
    ASSERT_TRUE(EncodeSimulateCloth(&writer_, set, 0.25f));
    EndModelCommand(&writer_);
    EXPECT_EQ(sash->m_snapshotToggles, toggles);
    object.ReleaseResources();
    EXPECT_EQ(object.m_clothSet, nullptr) << "the set goes with the resources";
    fzgl::ReleaseRefLocked(character);
}

// The whole character's set holds its braid and ribbon (hair chains, which move bones):
// one code 14, the palette's block first and the cloth's after it, so the palette is
// built after the step that moved the chain bones.
TEST_F(ModelEncoders, ClothWithHairChainsWritesFourteenWithThePaletteAfterTheStep) {
    fzgl::CModelData* character = LoadModel(fixtures::WriteG1m(datagen::CharacterModel()));
    ASSERT_NE(character, nullptr);
    CVeskMainModelObject object;
    object.Setup(character);
    Matrix44 joints[datagen::kCharacterJointCount] = {};
    object.jointMatrices = joints;
    object.m_paletteBuffer = &palette_;
    fzgl::CClothObjectSet* set = object.m_clothSet;
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(1), 2u);
    writer_.object = &object;
    half_.used = 0;
    half_.count = 0;
    ASSERT_TRUE(BeginModelCommand(&writer_, &object));
    ASSERT_TRUE(EncodeSimulateClothAndCalcDrawMatrixPalette(&writer_, set, 0.25f));
    EXPECT_EQ(Codes()[0], 14u);
    EXPECT_EQ(Codes()[1], 0u) << "one code";
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(0)), AddressOf(&palette_));
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(16)), AddressOf(set));
    EXPECT_EQ(ReadAt<float>(Block(24)), 0.25f);
    EndModelCommand(&writer_);
    object.ReleaseResources();
    fzgl::ReleaseRefLocked(character);
}

// The root a hierarchy starts from: the override, the parent's joint at a mapped attach
// joint, or the given matrix when the joint does not resolve (never the parent's
// fallback matrix or an entry outside its array).
TEST_F(ModelEncoders, TheAttachJointMatrixIsTheParentsJointOrNone) {
    CVeskMainModelObject weapon;
    Matrix44 weaponJoints[fixtures::kWalkerJoints] = {};
    weapon.Setup(model_);
    weapon.jointMatrices = weaponJoints;
    EXPECT_EQ(GetAttachJointMatrix(weapon), nullptr) << "no parent";
    weapon.external = &object_;
    struct Case {
        std::int32_t joint;
        const Matrix44* expected;
    };
    const Case cases[] = {{12, &joints_[12]}, {0, &joints_[0]}, {79, &joints_[79]}, {80, nullptr}, {5000, nullptr}};
    for (const Case& c : cases) {
        weapon.m_attachJoint = c.joint;
        EXPECT_EQ(GetAttachJointMatrix(weapon), c.expected) << c.joint;
    }
    const Matrix44 given{}, override{};
    weapon.m_attachJoint = 5000;
    half_.used = 0;
    writer_ = SMocOpWriter{&half_};
    ASSERT_TRUE(BeginModelCommand(&writer_, &weapon));
    ASSERT_TRUE(EncodeCalcHierarchy(&writer_, &given));
    EXPECT_EQ(ReadAt<std::uint64_t>(Block(8)), AddressOf(&given));
    weapon.m_rootMatrix = &override;
    EXPECT_EQ(GetAttachJointMatrix(weapon), &override);
    EXPECT_EQ(GetModelJointMatrixEntry(object_, 1), &joints_[1]);
    EXPECT_EQ(GetModelJointMatrixEntry(object_, 80), nullptr);
    EXPECT_EQ(GetModelJointMatrixEntry(object_, 0xFFFFFFFFu), nullptr);
    weapon.ReleaseResources();
}

TEST_F(ModelEncoders, PaletteRowsAreSixOnlyForScaledDualQuaternions) {
    const std::uint8_t cases[][3] = {{0, 0, 3}, {0, 1, 3}, {1, 0, 3}, {1, 1, 6}, {1, 2, 3}};
    for (const auto& c : cases) {
        object_.m_paletteMode = c[0];
        object_.m_scaledJoints = c[1];
        EXPECT_EQ(GetPaletteRowCount(object_), c[2]) << int(c[0]) << " " << int(c[1]);
    }
}

// The walker: 80 posed joints (80 x 64 bytes) and one palette group of 80 entries, 48
// bytes each as matrices or plain dual quaternions, 96 with scale.
TEST_F(ModelEncoders, FrameBuffersFollowTheHistoryMode) {
    constexpr std::uint64_t kJ = 80 * 64, kP = 80 * 48;
    alignas(16) static std::uint8_t storage[64 * 1024];
    fzgl::LinearArena arena{storage, 0, sizeof(storage)};
    object_.m_paletteMode = 0;
    object_.m_scaledJoints = 0;
    object_.m_paletteBuffer = nullptr;
    ASSERT_TRUE(AllocateModelFrameBuffers(&object_, 0, &arena, true, true));
    EXPECT_EQ(static_cast<void*>(object_.jointMatrices), storage);
    EXPECT_EQ(object_.m_paletteBuffer, storage + kJ);
    EXPECT_EQ(static_cast<void*>(object_.m_blendBuffer), storage + kJ + kP) << "no blend table: 48 bytes";
    EXPECT_EQ(arena.used, kJ + kP + 48);

    // History 1 with last frame's palette: doubled, the old one copied behind.
    std::vector<std::uint8_t> old(kP);
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i * 7);
    object_.m_paletteBuffer = old.data();
    object_.m_paletteHistory = 1;
    arena.used = 0;
    ASSERT_TRUE(AllocateModelFramePalette(&object_, 0, &arena));
    EXPECT_EQ(arena.used, kJ + 2 * kP);
    EXPECT_EQ(std::memcmp(storage + kJ + kP, old.data(), kP), 0);
    EXPECT_EQ(object_.m_paletteReady & 1, 1);
    EXPECT_EQ(object_.m_blendBuffer, nullptr);

    // History 2, scaled dual quaternions: the group's first half copied onto its second.
    object_.m_paletteHistory = 2;
    object_.m_paletteMode = 1;
    object_.m_scaledJoints = 1;
    for (std::uint64_t i = 0; i < 2 * 2 * kP; ++i) storage[kJ + i] = static_cast<std::uint8_t>(i * 13 + 1);
    arena.used = 0;
    ASSERT_TRUE(AllocateModelFramePalette(&object_, 0, &arena));
    EXPECT_EQ(arena.used, kJ + 4 * kP);
    EXPECT_EQ(std::memcmp(storage + kJ + 2 * kP, storage + kJ, 2 * kP), 0);

    // No palette yet: a single palette whatever the mode, the ready bits cleared.
    object_.m_paletteBuffer = nullptr;
    arena.used = 0;
    ASSERT_TRUE(AllocateModelFramePalette(&object_, 0, &arena));
    EXPECT_EQ(arena.used, kJ + 2 * kP);
    EXPECT_EQ(object_.m_paletteReady, 0);

    // Joints only; an arena that runs out leaves the later buffers unset.
    arena.used = 0;
    ASSERT_TRUE(AllocateModelFrameJoints(&object_, 0, &arena));
    EXPECT_EQ(object_.m_paletteMode, 0);
    EXPECT_EQ(object_.m_paletteBuffer, nullptr);
    EXPECT_EQ(arena.used, kJ);
    arena = fzgl::LinearArena{storage, 0, kJ + 40};
    EXPECT_FALSE(AllocateModelFrameBuffers(&object_, 0, &arena, false, true));
    EXPECT_EQ(object_.m_blendBuffer, nullptr);
    EXPECT_EQ(arena.used, kJ);
    object_.m_paletteBuffer = &palette_;
    object_.jointMatrices = joints_;
}

TEST(ModelSlotTablesTest, BlocksAreTakenLowestFirstAndTheSpareBitsStaySet) {
    auto tables = std::make_unique<SModelSlotTables>();
    InitModelSlotTableA(&tables->a);
    InitModelSlotTable(&tables->b);
    EXPECT_EQ(tables->a.freeBits[0], 0xFFFFFFFFu);
    EXPECT_EQ(tables->b.freeBits[10], 0xFFFFFFFFu) << "bits 346-351 set though past the count";
    for (std::int32_t i = 0; i < 16; ++i) ASSERT_EQ(TakeModelSlotBlock(tables.get(), 0), i);
    EXPECT_EQ(TakeModelSlotBlock(tables.get(), 0), -1) << "bit 16 is set but past the count";
    EXPECT_EQ(tables->a.freeBits[0], 0xFFFF0000u);
    for (std::int32_t i = 0; i < 346; ++i) ASSERT_EQ(TakeModelSlotBlock(tables.get(), 7), i);
    EXPECT_EQ(TakeModelSlotBlock(tables.get(), 1), -1);

    SModelSlotEntry* block = GetModelSlotBlock(tables.get(), 5, 1);
    ASSERT_EQ(block, &tables->b.entries[5 * 20]);
    EXPECT_EQ(GetModelSlotBlock(tables.get(), 3, 0), &tables->a.entries[3 * 59]);
    EXPECT_EQ(GetModelSlotBlock(tables.get(), 346, 1), nullptr);
    block[19].c = 77;
    ReleaseModelSlotBlock(tables.get(), 5, 1);
    EXPECT_EQ(block[19].c, 0u) << "a released block is zeroed";
    // Blocks past the count are ignored: they would free a spare bit for the next take.
    ReleaseModelSlotBlock(tables.get(), 16, 0);
    ReleaseModelSlotBlock(tables.get(), -1, 0);
    ReleaseModelSlotBlock(tables.get(), 400, 1);
    EXPECT_EQ(TakeModelSlotBlock(tables.get(), 0), -1);
    EXPECT_EQ(TakeModelSlotBlock(tables.get(), 1), 5);
    EXPECT_EQ(TakeModelSlotBlock(tables.get(), 1), -1);
    ResetModelSlotTableA(&tables->a);
    EXPECT_EQ(TakeModelSlotBlock(tables.get(), 0), 0);
}

TEST(ModelSlotTablesTest, FindFirstSetBitCountsZeroWords) {
    EXPECT_EQ(FindFirstSetBit(0u), 32u);
    EXPECT_EQ(FindFirstSetBit(1u), 0u);
    EXPECT_EQ(FindFirstSetBit(0x80000000u), 31u);
    EXPECT_EQ(FindFirstSetBit(0x00F0F000u), 12u);
    std::uint32_t words[11] = {};
    EXPECT_EQ(FindFirstSetBit(words, 11), 352u);
    words[10] = 4;
    EXPECT_EQ(FindFirstSetBit(words, 11), 322u);
    words[3] = 0x100;
    EXPECT_EQ(FindFirstSetBit(words, 11), 104u);
    EXPECT_EQ(FindFirstSetBit(words, 1), 32u);
}

TEST(ModelSlotTablesTest, ArenasTakeFromTheFrontAndKeepATakenGap) {
    alignas(16) std::uint8_t storage[64];
    fzgl::LinearArena arena{storage, 0, 40};
    EXPECT_EQ(ArenaAlloc(&arena, 24), storage);
    EXPECT_EQ(ArenaAlloc(&arena, 17), nullptr);
    EXPECT_EQ(arena.used, 24u);
    EXPECT_EQ(ArenaAlloc(&arena, 16), storage + 24);
    EXPECT_EQ(arena.used, 40u);
    arena.used = 3;
    EXPECT_EQ(ArenaAllocAligned(&arena, 8, 16), storage + 16);
    EXPECT_EQ(arena.used, 24u);
    // The gap to 32 fits, the block does not: the gap stays taken.
    EXPECT_EQ(ArenaAllocAligned(&arena, 16, 16), nullptr);
    EXPECT_EQ(arena.used, 32u);
    // A gap that does not fit takes nothing.
    arena.used = 33;
    EXPECT_EQ(ArenaAllocAligned(&arena, 1, 64), nullptr);
    EXPECT_EQ(arena.used, 33u);
    fzgl::LinearArena none{nullptr, 0, 100};
    EXPECT_EQ(ArenaAllocAligned(&none, 8, 16), nullptr);
    EXPECT_EQ(ArenaAlloc(&none, 8), nullptr);
}

class ScaleOnlyModel final : public CVeskModuleModelCommon {
public:
    CVeskMainModelObject* GetMainModelObject() const override { return nullptr; }
};

// The scale answers the model's own size; the palette's percentage multiplies in the
// status percentage and divides by 100 in integers first.
TEST(ModelScaleTest, TheScaleIsTheSizeAloneAndThePaletteDividesInIntegersFirst) {
    ScaleOnlyModel model;
    EXPECT_EQ(model.GetScale(), 1.0f);
    model.SetScale(0.5f);
    model.m_bodyScalePercent = 50;
    EXPECT_FLOAT_EQ(model.GetScale(), 0.5f);
    EXPECT_EQ(model.GetScalePalettePercent(), 25u);
    model.m_bodyScalePercent = 33;  // 50 x 33 = 1650, 16 after the division
    EXPECT_FLOAT_EQ(model.GetScale(), 0.5f);
    EXPECT_EQ(model.GetScalePalettePercent(), 16u);
}

// The cloth takes the model's external vector at each recording (w kept 0), and the
// reset vector again after a reset.
TEST_F(ModelEncoders, TheClothTakesTheModelsExternalVectorAtEachRecording) {
    fzgl::CModelData* character = LoadSashCharacter();
    ASSERT_NE(character, nullptr);
    CVeskMainModelObject object;
    object.Setup(character);
    ASSERT_NE(object.m_clothSet, nullptr);
    fzgl::CClothBaseObject* sash = object.m_clothSet->GetObject(0, 0);
    ASSERT_NE(sash, nullptr);
    CVeskMocOpRecorder recorder;  // no channels: the lists go nowhere
    ScaleOnlyModel model;
    model.SetVector352({1.0f, 2.0f, 3.0f, 1.0f});
    model.RecordClothAndPalettes(&object, &recorder);
    EXPECT_EQ(sash->m_wind.x, 1.0f);
    EXPECT_EQ(sash->m_wind.z, 3.0f);
    EXPECT_EQ(sash->m_wind.w, 0.0f);
    sash->SetWind({7.0f, 0.0f, 0.0f, 0.0f});
    model.RecordClothAndPalettes(&object, &recorder);
    EXPECT_EQ(sash->m_wind.x, 1.0f);
    model.ResetVector352();
    model.RecordClothAndPalettes(&object, &recorder);
    EXPECT_EQ(sash->m_wind.x, 0.0f);
    EXPECT_EQ(sash->m_wind.y, 0.0f);
    object.ReleaseResources();
    fzgl::ReleaseRefLocked(character);
}

// The two-view getters answer the base value past view 1.
TEST(ModelScaleTest, TwoViewGettersAnswerTheBaseValuePastTheirEntries) {
    ScaleOnlyModel model;
    const CVeskModuleModelBase base;
    model.m_viewColours[0].w = 0.25f;
    model.m_viewColours[1].w = 0.5f;
    model.SetCameraDistances(100.0f, 200.0f);
    EXPECT_EQ(model.GetLayerWeight(0), 0.25f);
    EXPECT_EQ(model.GetLayerWeight(1), 0.5f);
    EXPECT_EQ(model.GetLayerWeight(2), base.GetLayerWeight(2));
    EXPECT_EQ(model.GetLayerWeight(3), 1.0f) << "not view 1's";
    EXPECT_EQ(model.GetViewDistance(1), 200.0f);
    EXPECT_EQ(model.GetViewDistance(3), base.GetViewDistance(3)) << "not view 1's";
}

} // namespace
