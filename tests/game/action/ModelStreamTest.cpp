// The model command stream as the recorder writes it, read back by a decoder written
// from the stream's own tables (head fields, one block per code of the listed sizes),
// and the workers' poses against the same pose operations called directly in order.
#include "engine/model/ModelObjectChannel.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/MocOps.h"
#include "tests/game/action/WalkerModelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Block bytes by code, as the stream's table gives them for the codes the game writes.
std::uint32_t TableBlockBytes(std::uint8_t code) {
    // Codes 11 and 25 have no operands, so the block after one of them starts at the same address
    // as its own. An unlisted code fails the test but still answers 0, so the decoding runs on
    // with block addresses that can no longer be relied on.
    switch (code) {
    case 7: return 16;
    case 8: return 24;
    case 10: return 16;
    case 11: return 0;
    case 13: return 16;
    case 14: return 32;
    case 17: return 8;
    case 18: return 16;
    case 21: return 16;
    case 22: return 24;
    case 24: return 16;
    case 25: return 0;
    case 26: return 16;
    default: ADD_FAILURE() << "code " << int(code) << " is never written"; return 0;
    }
}

// Copies the bytes instead of casting the pointer, so the read depends on neither the alignment of
// p nor the type the bytes were written as. T must be trivially copyable.
template <class T> T At(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// One command as it lies in the stream. codes[k] and blocks[k] belong together, and the blocks
// point into the half's buffer, so they hold only until the buffer is written again. Decode fills
// the fields by position, so their order here matters.
struct DecodedCommand {
    std::uint64_t modelData, parentData, joints, parentJoints;
    std::uint16_t skeleton, parentSkeleton;
    std::uint32_t attach;
    std::vector<std::uint8_t> codes;
    std::vector<const std::uint8_t*> blocks;
};

// A command carries no length: a 48-byte head (four 8-byte addresses, two 16-bit indices, the
// attach joint, eight code bytes from offset 40) is followed by its blocks, and the next head is
// found by adding up the block sizes. Five codes 24 give 48 + 5 x 16 = 128, so the second head
// would start at byte 128.
std::vector<DecodedCommand> Decode(const fzgl::ModelCommandHalf& half) {
    std::vector<DecodedCommand> out;
    const std::uint8_t* p = half.buffer;
    for (std::uint32_t i = 0; i < half.count.load(); ++i) {
        DecodedCommand c{At<std::uint64_t>(p), At<std::uint64_t>(p + 8), At<std::uint64_t>(p + 16),
                         At<std::uint64_t>(p + 24), At<std::uint16_t>(p + 32), At<std::uint16_t>(p + 34),
                         At<std::uint32_t>(p + 36), {}, {}};
        const std::uint8_t* block = p + 48;
        // A 0 byte ends the codes, but a command with all eight in use has no terminator, hence
        // the bound on k.
        for (int k = 0; k < 8 && p[40 + k] != 0; ++k) {
            c.codes.push_back(p[40 + k]);
            c.blocks.push_back(block);
            block += TableBlockBytes(p[40 + k]);
        }
        p = block;
        out.push_back(c);
    }
    // The count drives the walk and the used bytes check it: a block written larger or smaller
    // than the table says shows up here even if the codes look right.
    EXPECT_EQ(p - half.buffer, static_cast<std::ptrdiff_t>(half.used.load())) << "the stream ends where its last block does";
    return out;
}

// Gives the recorder a single write half in memory the fixture owns, so a test can read the
// encoded bytes straight from half_.
class ModelStream : public WalkerModelRig {
protected:
    void SetUp() override {
        WalkerModelRig::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before model_ is used.
        if (HasFatalFailure()) return;
        // The fill is not zero on purpose of the decoding: a terminator or a zero head field
        // counts only if the encoder really wrote it.
        buffer_.assign(8192, 0xAB);
        half_.buffer = buffer_.data();
        half_.capacity = static_cast<std::uint32_t>(buffer_.size());
        fzgl::ModelCommandHalf* halves[] = {&half_};
        recorder_.UseWriteHalves(halves, 1);
        (void)recorder_.AllocateArea();
        object_.Setup(model_);
        object_.jointMatrices = joints_;
    }
    void TearDown() override {
        object_.ReleaseResources();
        WalkerModelRig::TearDown();
    }
    // A second model object of the character hung at a joint of the body.
    void BindWeapon(CVeskMainModelObject* weapon, Matrix44* joints, std::int32_t joint) {
        // The weapon reuses the walker model, so its joint array needs kWalkerJoints entries as
        // well. The joints stay the caller's, and the caller also has to call ReleaseResources on
        // the weapon, since TearDown releases object_ alone.
        weapon->Setup(model_);
        weapon->jointMatrices = joints;
        weapon->external = &object_;
        weapon->m_attachJoint = joint;
    }
    void Begin(fzgl::CModelObject* object) {
        // A failed ASSERT leaves only Begin, not the test that called it. The worker is chosen
        // before the model object, as in the other tests.
        ASSERT_TRUE(recorder_.SetCurrentWorker(0));
        recorder_.SetModelObject(object, 0);
    }

    std::vector<std::uint8_t> buffer_;
    fzgl::ModelCommandHalf half_;
    CVeskMocOpRecorder recorder_;
    CVeskMainModelObject object_;
    Matrix44 joints_[fixtures::kWalkerJoints] = {};
};

// A command has eight code slots, and a split spends one on the save at its end and one on the
// load that opens the next. Nine motions therefore become 7 + save, then load + 2; fifteen become
// 7 + save, load + 6 + save, load + 2.
TEST_F(ModelStream, LongListsGoOnInContinuationsThatSaveAndLoadThePose) {
    struct Case {
        std::uint32_t operations;
        std::vector<std::vector<std::uint8_t>> commands;
    };
    const std::vector<std::uint8_t> s = {18};
    const Case cases[] = {
        {8, {{24, 24, 24, 24, 24, 24, 24, 24}}},
        {9, {{24, 24, 24, 24, 24, 24, 24, 18}, {18, 24, 24}}},
        {15, {{24, 24, 24, 24, 24, 24, 24, 18}, {18, 24, 24, 24, 24, 24, 24, 18}, {18, 24, 24}}},
    };
    for (const Case& c : cases) {
        // Setting both back makes the encoder start at the front of the buffer again, so
        // decoded[0] is this case's first command.
        half_.used = 0;
        half_.count = 0;
        Begin(&object_);
        // Each motion gets a time of its own (0.5, 1.5, 2.5 and so on, all exact in a float),
        // which lets the blocks prove their order.
        for (std::uint32_t i = 0; i < c.operations; ++i) recorder_.RecordApplyMotion(0, &motion_, 0.5f + i);
        recorder_.EncodeOperationList();
        const std::vector<DecodedCommand> decoded = Decode(half_);
        // Must be fatal, because the loop below indexes c.commands by the decoded position.
        ASSERT_EQ(decoded.size(), c.commands.size()) << c.operations;
        std::uint32_t motions = 0;
        for (std::size_t k = 0; k < decoded.size(); ++k) {
            EXPECT_EQ(decoded[k].codes, c.commands[k]) << c.operations << " operations, command " << k;
            for (std::size_t b = 0; b < decoded[k].codes.size(); ++b) {
                const std::uint8_t* block = decoded[k].blocks[b];
                if (decoded[k].codes[b] == 24) {
                    EXPECT_EQ(At<std::uint64_t>(block), reinterpret_cast<std::uintptr_t>(motion_));
                    // The counter runs on across the commands, so the first motion after a load
                    // must continue where the one before the save stopped: with nine operations
                    // the second command starts at 7.5.
                    EXPECT_EQ(At<float>(block + 8), 0.5f + motions++) << "operations keep their order";
                } else {
                    // The save closes a command (direction 1), the load opens the next (0).
                    EXPECT_EQ(At<std::uint32_t>(block), b == 0 ? 0u : 1u);
                    // Every save and load names the same pose storage as the first save, which is
                    // the last block of the first command. The unsplit list of eight has no code
                    // 18 and never gets here.
                    EXPECT_EQ(At<std::uint64_t>(block + 8), At<std::uint64_t>(decoded[0].blocks.back() + 8));
                }
            }
        }
        EXPECT_EQ(motions, c.operations);
        EXPECT_EQ(recorder_.GetOperationCount(), 0u);
    }
}

TEST_F(ModelStream, HeadsNameTheModelAndItsParentAndHierarchyBlocksTheRoot) {
    Matrix44 world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}}};
    // No parent: offsets 8 and 24 hold 0, the attach joint none; scale 100 gives code 7.
    Begin(&object_);
    recorder_.RecordCalcHierarchy(&world, nullptr);
    recorder_.RecordCalcDrawBlendingPalette(); // no blending record: writes nothing
    recorder_.EncodeOperationList();
    // A weapon at joint 12 of the body, with a scale palette: code 8 with the parent's
    // joint as its root.
    CVeskMainModelObject weapon;
    Matrix44 weaponJoints[fixtures::kWalkerJoints] = {};
    BindWeapon(&weapon, weaponJoints, 12);
    const Vector4 palette[fixtures::kWalkerJoints] = {};
    Begin(&weapon);
    recorder_.RecordCalcHierarchy(&world, palette);
    recorder_.EncodeOperationList();
    // An empty list writes no head.
    Begin(&object_);
    recorder_.EncodeOperationList();

    const std::vector<DecodedCommand> d = Decode(half_);
    // Three lists were encoded but only two had operations.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].modelData, reinterpret_cast<std::uintptr_t>(model_));
    EXPECT_EQ(d[0].joints, reinterpret_cast<std::uintptr_t>(joints_));
    EXPECT_EQ(d[0].parentData, 0u);
    EXPECT_EQ(d[0].parentJoints, 0u);
    EXPECT_EQ(d[0].parentSkeleton, 0u);
    EXPECT_EQ(d[0].attach, 0xFFFFFFFFu);
    // A single code also shows that the blending palette call left nothing behind the hierarchy.
    ASSERT_EQ(d[0].codes, (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(d[0].blocks[0][0], 1u) << "the main model object's skinning variant";
    EXPECT_EQ(At<std::uint64_t>(d[0].blocks[0] + 8), reinterpret_cast<std::uintptr_t>(&world));

    EXPECT_EQ(d[1].parentData, reinterpret_cast<std::uintptr_t>(model_));
    EXPECT_EQ(d[1].parentJoints, reinterpret_cast<std::uintptr_t>(joints_));
    EXPECT_EQ(d[1].attach, 12u);
    ASSERT_EQ(d[1].codes, (std::vector<std::uint8_t>{8}));
    // The block names the parent's joint in place of the world matrix that was passed in, and by
    // address, not as a copy: the matrix is whatever joints_[12] holds when the command is
    // executed.
    EXPECT_EQ(At<std::uint64_t>(d[1].blocks[0] + 8), reinterpret_cast<std::uintptr_t>(&joints_[12]));
    EXPECT_EQ(At<std::uint64_t>(d[1].blocks[0] + 16), reinterpret_cast<std::uintptr_t>(palette));
    weapon.ReleaseResources();
}

// The second list would need 128 + 128 = 256 bytes of the 200.
TEST_F(ModelStream, AListThatDoesNotFitIsDroppedWholeAndCounted) {
    // Room for one command of 5 motions (48 + 80) but not for a second.
    half_.capacity = 200;
    Begin(&object_);
    for (int i = 0; i < 5; ++i) recorder_.RecordApplyMotion(0, &motion_, 1.0f);
    recorder_.EncodeOperationList();
    ASSERT_EQ(half_.used.load(), 128u);
    // The snapshot takes in the 72 free bytes behind the first command too, so a list written in
    // part before being given up would be noticed.
    const std::vector<std::uint8_t> before(buffer_.begin(), buffer_.begin() + 200);
    Begin(&object_);
    // The time differs from the first list's 1.0, otherwise writing over the first command would
    // leave the same bytes.
    for (int i = 0; i < 5; ++i) recorder_.RecordApplyMotion(0, &motion_, 2.0f);
    recorder_.EncodeOperationList();
    EXPECT_EQ(half_.used.load(), 128u);
    EXPECT_EQ(half_.count.load(), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + 200), before);
    EXPECT_EQ(recorder_.GetDroppedLists(), 1u);
    EXPECT_EQ(recorder_.GetOperationCount(), 0u) << "the recorder is empty for the next model";
}

TEST_F(ModelStream, AListThatFillsTheHalfExactlyIsWrittenAndOneByteShortIsDropped) {
    // One command of 5 motions: a 48-byte head and five 16-byte blocks.
    for (const std::uint32_t capacity : {128u, 127u}) {
        half_.used = 0;
        half_.count = 0;
        half_.capacity = capacity;
        recorder_.BeginPass();
        Begin(&object_);
        for (int i = 0; i < 5; ++i) recorder_.RecordApplyMotion(0, &motion_, 1.0f);
        recorder_.EncodeOperationList();
        // The limit is inclusive: 48 + 5 x 16 = 128 fits in 128. With 127 nothing is written, and
        // used stays at 0.
        EXPECT_EQ(half_.used.load(), capacity == 128u ? 128u : 0u) << capacity;
        EXPECT_EQ(recorder_.GetDroppedLists(), capacity == 128u ? 0u : 1u) << capacity;
    }
}

// The halves are sized from the commands one worker takes: 3 workers for 1200 model
// objects give 400 each, and each half holds 156,800 bytes (400 commands of 49 words:
// a 6-word head, 35 words of one operation of each kind the game writes, 8 of four
// bone-operation lists). A count that does not divide rounds the commands up, and the
// bytes up to 16.
TEST_F(ModelStream, ChannelHalvesAreSizedForTheCommandsOfOneWorker) {
    EXPECT_EQ(fzgl::ModelCommandBudget::ForModels(400).HalfBytes(), 156800u);
    EXPECT_EQ(fzgl::ModelCommandBudget::ForModels(401).HalfBytes(), 157200u) << "401 x 392 = 157,192, up to 16";
    CVeskMocOpRecorder recorder;
    ASSERT_TRUE(recorder.CreateChannels(3, 1200));
    ASSERT_EQ(recorder.GetWorkerCount(), 3u);
    for (std::uint32_t w = 0; w < 3; ++w) EXPECT_EQ(recorder.GetChannel(w)->HalfCapacity(), 156800u) << w;
    // 1201 models over 3 workers are 400 and a third each, rounded up to 401 commands.
    ASSERT_TRUE(recorder.CreateChannels(3, 1201));
    EXPECT_EQ(recorder.GetChannel(2)->HalfCapacity(), 157200u);
    recorder.DestroyChannels();
}

// A list with nowhere to go is lost, but it is no overflow: no larger half would have
// taken it.
TEST_F(ModelStream, AListWithoutAStreamOrAModelObjectIsNoOverflow) {
    // This recorder gets neither halves nor channels, so its list has a model object but no
    // stream.
    CVeskMocOpRecorder none;
    (void)none.AllocateArea();
    (void)none.SetCurrentWorker(0);
    none.SetModelObject(&object_, 0);
    none.RecordApplyDefaultMotion();
    none.EncodeOperationList();
    EXPECT_EQ(none.GetDroppedListsTotal(), 0u);
    EXPECT_EQ(none.GetUnplacedListsTotal(), 1u);
    EXPECT_EQ(none.GetOperationCount(), 0u) << "the recorder is empty for the next model";

    (void)recorder_.SetCurrentWorker(0);
    // The opposite case: recorder_ has its stream, but Begin is left out so that no model object
    // is set.
    recorder_.RecordApplyDefaultMotion();
    recorder_.EncodeOperationList();
    EXPECT_EQ(half_.used.load(), 0u);
    EXPECT_EQ(recorder_.GetDroppedListsTotal(), 0u);
    EXPECT_EQ(recorder_.GetUnplacedListsTotal(), 1u);
}

TEST_F(ModelStream, OperationsBeyondTheAreaAreNotCountedAndUnusableMotionsWriteNothing) {
    Begin(&object_);
    // 16 of the largest fill the area; the 17th is dropped and not counted.
    for (int i = 0; i < 17; ++i) recorder_.RecordApplyLinearInterpolateMotionOp(0, nullptr, &motion_, 0.0f, 0.5f);
    EXPECT_EQ(recorder_.GetOperationCount(), 16u);
    // Encoded only to empty the recorder; the two resets then discard what was written.
    recorder_.EncodeOperationList();
    half_.used = 0;
    half_.count = 0;
    // A motion is passed as a pointer to a motion pointer, so it can be missing in two ways: a
    // holder that contains null, as here, or no holder at all, as in the interpolation call below.
    fzgl::CMotionData2* none = nullptr;
    Begin(&object_);
    recorder_.RecordApplyDefaultMotion();
    recorder_.RecordApplyMotion(0, &none, 1.0f);
    recorder_.RecordApplyLinearInterpolateMotion(0, nullptr, 1.0f, 0.5f);
    recorder_.RecordApplySkeleton();
    recorder_.EncodeOperationList();
    const std::vector<DecodedCommand> d = Decode(half_);
    ASSERT_EQ(d.size(), 1u);
    // Only the default pose (25) and the skeleton (11) remain, in the order recorded, with no gap
    // where the two motions stood.
    EXPECT_EQ(d[0].codes, (std::vector<std::uint8_t>{25, 11}));
}

// Issue 64's operations called in order on one object, against the same list sent
// through a worker: the joint matrices and palettes agree bit for bit.
TEST_F(ModelStream, ModelChannelsThreadedWorkerPosesEqualTheDirectOperations) {
    fzgl::CMotionData2* second = LoadMotion(fixtures::WalkerMotion(1.5f));
    ASSERT_NE(second, nullptr);
    CVeskMocOpRecorder recorder;
    ASSERT_TRUE(recorder.CreateChannels(3, 30));
    (void)recorder.AllocateArea();
    const Matrix44 world{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {100, 0, 50, 1}}};
    // Both buffers start zeroed and equally long, so bytes that neither side writes still compare
    // equal.
    std::vector<std::uint8_t> palette(object_.PaletteBytes(1, fzgl::kPaletteDualQuaternions)), direct(palette.size());
    object_.m_paletteMode = fzgl::kPaletteDualQuaternions;
    object_.m_paletteBuffer = palette.data();
    CVeskMainModelObject weapon;
    Matrix44 weaponJoints[fixtures::kWalkerJoints] = {};
    BindWeapon(&weapon, weaponJoints, 30);
    // Only the first four joints are listed; the language sets the rest to 0.
    const std::uint8_t modes[fixtures::kWalkerJoints] = {1, 1, 0, 1};

    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        const float t = 0.25f + frame * 0.1f;
        // All three lists of a frame go to worker 1, the body's before the weapon's, because the
        // weapon's root is a joint the body's hierarchy has to write first.
        ASSERT_TRUE(recorder.SetCurrentWorker(1));
        recorder.SetModelObject(&object_, 0);
        recorder.RecordApplyDefaultMotion();
        recorder.RecordApplyMotion(0, &motion_, t);
        recorder.RecordApplyLinearInterpolateMotion(0, &second, t, 0.3f);
        recorder.RecordApplyLinearInterpolateMotionOp(0, modes, &second, t * 2.0f, 0.6f);
        recorder.RecordApplySkeleton();
        recorder.EncodeOperationList();
        (void)recorder.SetCurrentWorker(1);
        recorder.SetModelObject(&object_, 1);
        recorder.RecordCalcHierarchy(&world, nullptr);
        recorder.RecordCalcDrawMatrixPalette();
        recorder.EncodeOperationList();
        (void)recorder.SetCurrentWorker(1);
        recorder.SetModelObject(&weapon, 0);
        recorder.RecordApplyDefaultMotion();
        recorder.RecordApplySkeleton();
        recorder.RecordCalcHierarchy(&world, nullptr);
        recorder.EncodeOperationList();
        // joints_, palette and weaponJoints belong to the worker from here until the second call
        // returns, and must not be read in between.
        recorder.SignalAll();
        recorder.SignalAll(); // waits for the half handed over

        // The same in order on a twin object.
        fzgl::CModelObject twin;
        // Assigned directly rather than through Setup, and set back to null at the end of the loop
        // body before the twin goes out of scope.
        twin.modelData = model_;
        Matrix44 twinJoints[fixtures::kWalkerJoints];
        twin.jointMatrices = twinJoints;
        twin.m_scaledJoints = 1;
        std::vector<fzgl::S_JOINT_TRANSFORM> pose(fixtures::kWalkerJoints);
        fzgl::CJointPose working;
        fzgl::CJointPose::Attach(&working, &twin, pose.data());
        twin.ApplyDefaultMotion(&working);
        twin.ApplyMotion(&working, motion_, t);
        twin.ApplyLinearInterpolateMotion(&working, second, t, 0.3f);
        twin.ApplyLinearInterpolateMotionOp(&working, modes, second, t * 2.0f, 0.6f);
        twin.ApplySkeleton(&working);
        twin.CalcHierarchy(&world);
        twin.CalcDrawMatrixPalette(direct.data(), 1, fzgl::kPaletteDualQuaternions);
        fzgl::CModelObject twinWeapon;
        twinWeapon.modelData = model_;
        Matrix44 twinWeaponJoints[fixtures::kWalkerJoints];
        twinWeapon.jointMatrices = twinWeaponJoints;
        twinWeapon.m_scaledJoints = 1;
        // Hangs at the twin and not at object_, so the direct side never reads a matrix the worker
        // produced.
        twinWeapon.external = &twin;
        twinWeapon.m_attachJoint = 30;
        fzgl::CJointPose weaponPose;
        // The pose storage can be shared with the body: its joint matrices are finished by now,
        // and the weapon starts over from the default pose.
        fzgl::CJointPose::Attach(&weaponPose, &twinWeapon, pose.data());
        twinWeapon.ApplyDefaultMotion(&weaponPose);
        twinWeapon.ApplySkeleton(&weaponPose);
        twinWeapon.CalcHierarchy(&world);

        EXPECT_EQ(std::memcmp(joints_, twinJoints, sizeof(twinJoints)), 0) << "frame " << frame;
        EXPECT_EQ(std::memcmp(palette.data(), direct.data(), palette.size()), 0) << "frame " << frame;
        EXPECT_EQ(std::memcmp(weaponJoints, twinWeaponJoints, sizeof(twinWeaponJoints)), 0) << "frame " << frame;
        twin.modelData = nullptr;
        twinWeapon.modelData = nullptr;
    }
    // Three lists per frame, each short enough for one command, over three frames: 3 x 3 = 9.
    // Worker 0 was never selected and stays at 0.
    EXPECT_EQ(recorder.GetChannel(1)->ExecutedCommands(), 9u);
    EXPECT_EQ(recorder.GetChannel(0)->ExecutedCommands(), 0u);
    // The channels go first, since their commands name the weapon's joints and the second motion
    // by address.
    recorder.DestroyChannels();
    weapon.ReleaseResources();
    fzgl::ReleaseRefLocked(second);
}

} // namespace
