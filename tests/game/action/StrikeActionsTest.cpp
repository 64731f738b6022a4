// Attack objects that stay on one target: the multi-attack striking it again and again
// from a point by its owner, and the storm dropping bolts around and on it.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MultiAttackAction.h"
#include "game/action/actions/ThunderboltAction.h"
#include "game/action/core/DataBase.h"
#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class MultiAttackTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        m_common[318] = 50; // half the source's damage
        m_common[319] = 10;
        m_records[0].flagsB = (1u << 20) | (1u << 8); // no life limit, no ground end: the hits decide
        m_source.damageValueA = 41;
        m_source.damageValueB = 20;
        m_source.damageValueC = 9;
        m_target = MakeUnit(0, 9);
        m_target->GetPositionModule()->Warp({1300.0f, 0.0f, 1000.0f, 1.0f});
    }
    CVeskModuleActionMultiAttack& Strike(std::int8_t count, std::int8_t mode, const SAttackRecordView* source) {
        S_VESK_SPAWN_REQUEST request = ShotRequest(0, {0.0f, 0.0f, 0.0f, 1.0f}, {}, 60, -1, 68);
        request.targetHandle = Actors().MakeHandle(m_target);
        request.kindValue = reinterpret_cast<std::uintptr_t>(source);
        request.kind68ValueA = count;
        request.kind68ValueB = mode;
        CVeskDataBase* object = Actors().CreateFromSpawnRequest(request);
        EXPECT_NE(object, nullptr);
        m_object = object;
        return static_cast<CVeskModuleActionMultiAttack&>(*object->GetActionModule());
    }
    std::int32_t* m_common = nullptr;
    SAttackRecordView m_source;
    CVeskDataBase* m_target = nullptr;
    CVeskDataBase* m_object = nullptr;
};

TEST_F(MultiAttackTest, ThreeStrikesElevenFramesApartTheFirstWaitingToo) {
    CVeskModuleActionMultiAttack& strike = Strike(3, 0, &m_source);
    EXPECT_EQ(strike.GetMaxHits(), 3);
    EXPECT_FALSE(strike.CanHit(9)); // the first strike waits one interval
    EXPECT_FALSE(strike.CanHit(5)); // never any unit but the target
    const std::int32_t id = m_object->GetStatusModule()->GetId();
    std::vector<std::int32_t> struck;
    std::int32_t endedAt = -1;
    for (std::int32_t frame = 0; frame < 60 && endedAt < 0; ++frame) {
        RunAllActionPhases();
        if (GetActorById(id) == nullptr) {
            endedAt = frame;
            break;
        }
        // The damage collision's part: strike whenever the object may.
        if (strike.CanHit(9)) {
            strike.RegisterHit(9);
            struck.push_back(frame);
        }
    }
    ASSERT_EQ(struck.size(), 3u);
    EXPECT_EQ(struck[1] - struck[0], 11);
    EXPECT_EQ(struck[2] - struck[1], 11);
    EXPECT_GE(struck[0], 10); // a full counter after the start
    EXPECT_GT(endedAt, struck[2]); // ended by the hit limit
    EXPECT_LE(endedAt, struck[2] + 2);
}

TEST_F(MultiAttackTest, DamageComesFromTheSourceScaledAndTheThirdValueOnlyBelowMode2) {
    struct Case {
        std::int8_t mode;
        bool withSource;
        std::int32_t a, b, c;
        bool sound;
    };
    const Case cases[] = {
        {0, true, 20, 10, 4, false}, // trunc(0.5 x 41), 0.5 x 20, trunc(0.5 x 9); the source names no sound
        {1, true, 20, 10, 4, false},
        {2, true, 20, 10, 0, false},
        {0, false, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        CVeskModuleActionMultiAttack& strike = Strike(3, c.mode, c.withSource ? &m_source : nullptr);
        EXPECT_EQ(strike.GetDamageValueA(), c.a) << int(c.mode) << c.withSource;
        EXPECT_EQ(strike.GetDamageValueB(), c.b) << int(c.mode) << c.withSource;
        EXPECT_EQ(strike.GetDamageValueC(), c.c) << int(c.mode) << c.withSource;
        EXPECT_EQ(strike.HasHitSound(), c.sound) << int(c.mode) << c.withSource;
        EXPECT_EQ(strike.TestParamFlagA19(), !c.withSource);
    }
}

TEST_F(MultiAttackTest, WithoutACollisionObjectItSitsAtTheOriginMovedTowardsItsOwner) {
    CVeskModuleActionMultiAttack& strike = Strike(3, 0, &m_source);
    RunAllActionPhases();
    RunAllActionPhases();
    // The owner stands at (1000, 0, 1000): the object lies the shape height from the
    // origin along that line.
    const Vector4 p = m_object->GetPositionModule()->GetPosition();
    const float h = strike.GetShapeHeight();
    ASSERT_GT(h, 0.0f);
    EXPECT_NEAR(p.x, h * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(p.z, h * std::sqrt(0.5f), 1e-3f);
}

TEST_F(MultiAttackTest, AWaitOverTheCountersRangeIsKeptAtItsLongestNotWrapped) {
    m_common[319] = 300; // 300 in a byte would be 44
    Strike(3, 0, &m_source);
    std::int32_t frames = 0;
    auto& strike = static_cast<CVeskModuleActionMultiAttack&>(*m_object->GetActionModule());
    for (; frames < 400 && !strike.CanHit(9); ++frames) RunAllActionPhases();
    EXPECT_GE(frames, 254);
    EXPECT_LE(frames, 257);
}

TEST_F(MultiAttackTest, TheObjectEndsWhenItsTargetGoes) {
    Strike(3, 0, &m_source);
    const std::int32_t id = m_object->GetStatusModule()->GetId();
    RunAllActionPhases();
    Actors().MarkActorForRemoval(m_target);
    for (std::int32_t frame = 0; frame < 3; ++frame) RunAllActionPhases();
    EXPECT_EQ(GetActorById(id), nullptr);
}

// The storm: bolts of record 1 every 30 frames over the target, unit 9 standing at
// (1300, 100, 1000).
class ThunderboltTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_records[0].objectKind = 29; // kind block 33
        m_records[0].flagsB = (1u << 20) | (1u << 8);
        m_records[0].hitSuccessor = 1;
        m_records[1].flagsB = (1u << 20) | (1u << 8);
        m_records[1].objectKind = 255;
        m_block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(33));
        ASSERT_NE(m_block, nullptr);
        m_block[0] = -1;
        m_block[1] = -1;
        m_block[2] = 30;
        m_block[3] = 50;
        m_block[4] = -1;
        m_target = MakeUnit(0, 9);
        m_target->GetPositionModule()->Warp({1300.0f, 100.0f, 1000.0f, 1.0f});
        SetRandomState(7);
    }
    CVeskModuleActionThunderbolt& Storm() {
        S_VESK_SPAWN_REQUEST request = ShotRequest(0, {1300.0f, 100.0f, 1000.0f, 1.0f});
        request.targetHandle = Actors().MakeHandle(m_target);
        m_object = Actors().CreateFromSpawnRequest(request);
        EXPECT_NE(m_object, nullptr);
        EXPECT_EQ(m_object->GetStatusModule()->GetKind(), 70);
        return static_cast<CVeskModuleActionThunderbolt&>(*m_object->GetActionModule());
    }
    std::int32_t* m_block = nullptr;
    CVeskDataBase* m_target = nullptr;
    CVeskDataBase* m_object = nullptr;
};

TEST_F(ThunderboltTest, BoltsFallEvery31FramesAndAMarkAimsOnlyTheFirstBoltAfterIt) {
    m_block[1] = 45; // the first mark
    CVeskModuleActionThunderbolt& storm = Storm();
    const std::int32_t boltKind = SelectAttackObjectKind(m_records[1]);
    const float h = storm.GetShapeHeight();
    std::vector<float> boltsAt; // the storm's elapsed frames at each new bolt
    std::int32_t bolts = 0;
    std::int32_t aimedFrames = 0;
    for (std::int32_t frame = 0; frame < 100; ++frame) {
        // The place is chosen before the frame end's clock and bolt.
        const float before = storm.GetElapsed();
        const bool aimed = before >= 45.0f && !storm.IsFirstMarkDone();
        RunAllActionPhases();
        const std::int32_t now = CountActorsOfKind(boltKind);
        if (now > bolts) boltsAt.push_back(storm.GetElapsed());
        bolts = now;
        const Vector4 p = m_object->GetPositionModule()->GetPosition();
        const float d = std::sqrt((p.x - 1300.0f) * (p.x - 1300.0f) + (p.z - 1000.0f) * (p.z - 1000.0f));
        if (aimed) {
            ++aimedFrames;
            EXPECT_NEAR(d, 0.0f, 1e-3f) << before; // the standing target's own place
        } else if (before >= 1.0f) {
            EXPECT_GE(d, h * 0.5f - 1e-2f) << before;
            EXPECT_LE(d, h + 1e-2f) << before;
        }
    }
    // Bolts at the ends of frames 31, 62 and 93: the timer must pass the interval.
    ASSERT_EQ(boltsAt.size(), 3u);
    EXPECT_FLOAT_EQ(boltsAt[0], 32.0f); // counted in the next frame, when it exists
    EXPECT_FLOAT_EQ(boltsAt[1], 63.0f);
    EXPECT_FLOAT_EQ(boltsAt[2], 94.0f);
    EXPECT_TRUE(storm.IsFirstMarkDone());
    EXPECT_EQ(aimedFrames, 17); // from frame 45 to the bolt of frame 62
    EXPECT_EQ(storm.GetMarkIndex(), 2);
}

TEST_F(ThunderboltTest, WithoutABoltRecordNothingFallsAndTheMarksNeverComplete) {
    m_records[0].hitSuccessor = -1;
    m_block[1] = 10;
    m_block[0] = 20;
    CVeskModuleActionThunderbolt& storm = Storm();
    EXPECT_EQ(storm.GetMarkIndex(), 0);
    const std::int32_t boltKind = SelectAttackObjectKind(m_records[1]);
    for (std::int32_t frame = 0; frame < 80; ++frame) RunAllActionPhases();
    EXPECT_EQ(CountActorsOfKind(boltKind), 0);
    EXPECT_FALSE(storm.IsFirstMarkDone());
    EXPECT_FALSE(storm.IsSecondMarkDone());
}

TEST_F(ThunderboltTest, BothMarksNegativeSkipToNone) {
    CVeskModuleActionThunderbolt& storm = Storm();
    EXPECT_EQ(storm.GetMarkIndex(), 2);
    EXPECT_TRUE(storm.IsFirstMarkDone());
    EXPECT_TRUE(storm.IsSecondMarkDone());
}

} // namespace
