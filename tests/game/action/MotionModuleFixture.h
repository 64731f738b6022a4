/*
 * Gives motion module tests two motions built in memory, a heap to hold them and a log that stands
 * in for the pose recorder. The builder's bytes are read back through a stream into a motion on
 * that heap. A module under test gets the address of a motion pointer, and whatever it records
 * lands in the log in call order. Tear down destroys both motions and expects no used blocks.
 */
#pragma once
// Motion modules against a recorder that logs the pose operations they choose, with
// motions written by the motion-file builder.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/MotionData.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/MocOpRecorder.h"
#include "game/action/model/ModelModuleBases.h"
#include "tools/fixtures/G2aWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace motiontest {

struct RecordedOp {
    char kind = 0; // 'M' apply, 'O' blend with modes, 'L' blend, 'B' bone list
    std::uint32_t layer = 0;
    // Address of a motion pointer, not the motion itself, so tests can compare it with Walk() or
    // Short().
    MotionHolder holder = nullptr;
    float seconds = 0.0f;
    float weight = 0.0f;
    // Stored as the pointer passed in, as list is. Neither is copied, so the memory behind them
    // must still be alive when a test reads it.
    const std::uint8_t* modes = nullptr;
    const fzgl::S_BONE_OPERATION* list = nullptr;
    std::uint32_t count = 0;
};

class OpLog : public IMocOpRecorder {
public:
    void RecordApplyMotion(std::uint32_t layer, MotionHolder holder, float seconds) override {
        ops.push_back({'M', layer, holder, seconds, 0.0f, nullptr, nullptr, 0});
    }
    void RecordApplyLinearInterpolateMotionOp(std::uint32_t layer, const std::uint8_t* modes, MotionHolder holder,
                                              float seconds, float weight) override {
        ops.push_back({'O', layer, holder, seconds, weight, modes, nullptr, 0});
    }
    void RecordApplyLinearInterpolateMotion(std::uint32_t layer, MotionHolder holder, float seconds,
                                            float weight) override {
        ops.push_back({'L', layer, holder, seconds, weight, nullptr, nullptr, 0});
    }
    void RecordApplyBoneOperationList(const fzgl::S_BONE_OPERATION* list, std::uint32_t count) override {
        ops.push_back({'B', 0, nullptr, 0.0f, 0.0f, nullptr, list, count});
    }
    std::vector<RecordedOp> ops;
};

// The bytes and the stream end with this call, but the motion lives on the given heap, so the
// caller must call Destroy on it.
inline fzgl::CMotionData2* MakeMotionFrom(fzgl::IMemoryAllocator* heap, const fixtures::G2aMotion& motion) {
    const fixtures::Bytes bytes = fixtures::WriteG2a(motion);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    return fzgl::CMotionData2::CreateFromStream(&stream, heap);
}

// A motion of `frames` frames at 60 a second whose root (joint id 1) stands at a
// fixed translation.
inline fzgl::CMotionData2* MakeMotion(fzgl::IMemoryAllocator* heap, std::uint16_t frames,
                                      fixtures::G2aVector root = {3.0f, 7.0f, 4.0f}) {
    fixtures::G2aMotion m;
    m.frameRate = 60.0f;
    m.frameCount = frames;
    fixtures::G2aTrack translation;
    translation.kind = 1;
    translation.keyFrames = {0};
    translation.segments = {fixtures::G2aConstant(root)};
    m.joints = {{1, {translation}}};
    return MakeMotionFrom(heap, m);
}

// A model module with a skeleton of identity joints standing at the origin.
class StandingModel : public CVeskModuleModelBase {
public:
    CVeskMainModelObject* GetMainModelObject() const override {
        return hasObject ? reinterpret_cast<CVeskMainModelObject*>(const_cast<StandingModel*>(this)) : nullptr;
    }
    const Matrix44* GetJointMatrix(std::int32_t /*joint*/) const override { return hasObject ? &joint : nullptr; }
    bool hasObject = true;
    Matrix44 joint{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class MotionModuleTest : public ::testing::Test {
protected:
    // The buffer gets its full size before the heap is set up on its data pointer; resizing it
    // later could move the memory the heap manages.
    void SetUp() override {
        m_memory.resize(1u << 20);
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        m_walk = MakeMotion(&m_heap, 60); // L = 60 / 60 x 60 - 1.000715 = 58.999285
        m_short = MakeMotion(&m_heap, 11); // L = 9.999285
        ASSERT_NE(m_walk, nullptr);
        ASSERT_NE(m_short, nullptr);
    }
    // Runs even when an assertion in SetUp fails, hence the null checks. A test that makes further
    // motions has to destroy them itself, or the block count is not 0.
    void TearDown() override {
        if (m_walk != nullptr) m_walk->Destroy();
        if (m_short != nullptr) m_short->Destroy();
        EXPECT_EQ(m_heap.CountUsedBlocks(), 0u);
    }
    MotionHolder Walk() const { return &m_walk; }
    MotionHolder Short() const { return &m_short; }

    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
    fzgl::CMotionData2* m_walk = nullptr;
    fzgl::CMotionData2* m_short = nullptr;
    OpLog m_log;
    CVeskBoneOperationRing m_ring;
};

constexpr float kWalkLength = 58.999285f;
constexpr float kShortLength = 9.999285f;

} // namespace motiontest
