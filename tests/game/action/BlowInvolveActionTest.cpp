// The object riding a unit knocked flying: it follows the unit, collides only while the
// unit flies fast, hands on knock-back no larger than the unit's speed, hits only from
// its size above the ground, and ends once the unit is no longer blown away.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/BlowInvolveAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/DataBase.h"

#include <gtest/gtest.h>

namespace {

class BlowInvolveActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        common[195] = 100; // fast is above 10 a frame
        m_records[0].size = 300; // hits from 30 above the ground
        m_records[0].lifeLength = 0; // no life limit: the values do not fade (not 0 / 0)
        m_records[0].flagsB = (1u << 20) | (1u << 8);
        m_source.valueA = 15;
        m_source.valueD = 4;
        m_source.valueB = 6;
        m_carrier = MakeUnit(0, 9);
        m_carrier->GetPositionModule()->Warp({1000.0f, 200.0f, 1000.0f, 1.0f});
        S_VESK_SPAWN_REQUEST request = ShotRequest(0, {1000.0f, 300.0f, 1000.0f, 1.0f}, {}, 60, -1, 63);
        request.targetHandle = Actors().MakeHandle(m_carrier);
        request.kindValue = reinterpret_cast<std::uintptr_t>(&m_source);
        m_object = Actors().CreateFromSpawnRequest(request);
        ASSERT_NE(m_object, nullptr);
    }
    CVeskModuleActionBlowInvolve& Action() {
        return static_cast<CVeskModuleActionBlowInvolve&>(*m_object->GetActionModule());
    }
    // The carrier flies dx, dy in a frame; the object follows it.
    void Fly(float dx, float dy) {
        const Vector4 at = m_carrier->GetPositionModule()->GetPosition();
        m_carrier->GetPositionModule()->SetPosition({at.x + dx, at.y + dy, at.z, 1.0f});
        Action().UpdatePositionPost(m_object->GetPositionModule());
    }
    SAttackRecordView m_source;
    CVeskDataBase* m_carrier = nullptr;
    CVeskDataBase* m_object = nullptr;
};

TEST_F(BlowInvolveActionTest, ItRidesItsCarrierAndCollidesOnlyWhileTheCarrierFliesFast) {
    CVeskModuleCollisionBase* collision = m_object->GetCollisionModule();
    struct Case {
        float dx;
        std::uint64_t group;
    };
    const Case cases[] = {{5.0f, 0}, {10.0f, 0}, {20.0f, 2}, {5.0f, 0}};
    for (const Case& c : cases) {
        Fly(c.dx, 0.0f);
        // Without a valid model the object rides 100 above the unit.
        EXPECT_FLOAT_EQ(m_object->GetPositionModule()->GetPosition().y,
                        m_carrier->GetPositionModule()->GetPosition().y + 100.0f);
        collision->m_flags = 0;
        Action().UpdateCollision(collision);
        EXPECT_EQ(collision->m_groupMask, c.group) << c.dx;
    }
    EXPECT_NE(collision->m_flags & 0x80u, 0u); // changed from 2 back to 0
}

TEST_F(BlowInvolveActionTest, KnockBackIsTheSmallerOfTheCarriersSpeedAndTheSourcesValue) {
    Fly(20.0f, 0.0f); // settle on the carrier first
    Fly(20.0f, 3.0f);
    EXPECT_FLOAT_EQ(Action().GetParamValueA(), 15.0f); // faster than valueA 15
    EXPECT_FLOAT_EQ(Action().GetParamValueD(), 4.0f);
    EXPECT_FLOAT_EQ(Action().GetParamValueB(), 3.0f); // rising 3, below valueB 6
    Fly(8.0f, -5.0f);
    EXPECT_FLOAT_EQ(Action().GetParamValueA(), 8.0f); // slower: its own speed
    EXPECT_FLOAT_EQ(Action().GetParamValueB(), 0.0f); // falling counts as 0
}

TEST_F(BlowInvolveActionTest, NoHitOnItsFirstFrameNorBelowItsSizeAboveTheGround) {
    EXPECT_FALSE(Action().CanHit(5)); // not started
    Action().UpdateFromMotion(nullptr);
    struct Case {
        float y;
        bool hits;
    };
    for (const Case c : {Case{300.0f, true}, Case{30.0f, true}, Case{29.0f, false}}) {
        m_object->GetPositionModule()->SetPosition({1000.0f, c.y, 1000.0f, 1.0f});
        EXPECT_EQ(Action().CanHit(5), c.hits) << c.y;
    }
}

TEST_F(BlowInvolveActionTest, ItEndsOnceItsCarrierIsNoLongerBlownAway) {
    const std::int32_t id = m_object->GetStatusModule()->GetId();
    for (std::int32_t frame = 0; frame < 3; ++frame) RunAllActionPhases();
    EXPECT_EQ(GetActorById(id), nullptr); // the unit runs no node of attribute 11
}

} // namespace
