#pragma once
// A battle over the real collision world and a ready flat stage (walls and ceilings
// where a test sets them), for units made of the real position, push-back and behaviour
// modules (ActorWorldUnits.h). Without an area grid no position lies in an area, so no
// area rule stops them; a test that needs areas fills the grid itself.
#include "game/action/core/ActionStage.h"
#include "game/stage/StageManager.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tests/game/stage/ActorTestStage.h"
#include "tests/game/stage/ActorWorldUnits.h"

#include <gtest/gtest.h>

#include <memory>

class ActorSceneTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        m_collision = std::make_unique<BattleCollisionScope>();
        ASSERT_TRUE(m_collision->IsReady());
        m_battle->GetArea(0)->stageByte = 1;
        CAllPersonalData::Create();
        m_stage.SetPlane(0.0f);
        m_stage.SetReady(true);
        SetActionStage(&m_actorStage);
    }
    void TearDown() override {
        ClearAllActors();
        SetActionStage(nullptr);
        m_collision.reset();
        CAllPersonalData::Destroy();
        BattleWorldTest::TearDown();
    }
    const SActorFactory* ActorFactory() const override { return &actorworld::Factory(); }
    CVeskDataBase* Unit(std::int32_t id, const Vector4& at = {1000.0f, 0.0f, 1000.0f, 1.0f}) {
        m_battle->GetArmy(static_cast<std::uint32_t>(id)).SetUnitType(&m_type);
        return PlaceUnit(id, static_cast<std::uint32_t>(id), 0, at, 12);
    }

    std::unique_ptr<BattleCollisionScope> m_collision;
    CStageManager m_stage;
    // The actors' stage: the manager's ground and the walls and ceilings a test adds.
    CActorTestStage m_actorStage{m_stage};
    actorworld::CUnitTypeWithEntries m_type;
};
