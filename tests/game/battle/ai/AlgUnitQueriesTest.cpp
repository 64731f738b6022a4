#include "game/action/core/CameraViews.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/BattleServices.h"
#include "game/data/GameSaveData.h"
#include "tests/game/battle/ai/AlgFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AlgUnitQueriesTest : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        // Turn word 0 leaves facing out; a gimmick halves, a monster never defeated adds 300.
        LoadParameterWordsForTest({{{60, 85}, 500}, {{60, 40}, 300}});
        m_save = std::make_unique<CGameSaveData>();
        SetCurrentGameData(m_save.get());
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        AlgTest::TearDown();
    }
    std::unique_ptr<CGameSaveData> m_save;
};

} // namespace

TEST_F(AlgUnitQueriesTest, TheGroupTermsWeighAPlayerSideArmysTargetAndAGimmickHalvesIt) {
    CAlgArmy& own = Army(10, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    (void)Army(20, 1, {1000.0f, 0.0f, 2000.0f, 1.0f}); // a monster of id 20, 1000 away
    ASSERT_TRUE(own.HasFlag(2));
    EXPECT_FLOAT_EQ(ScoreTarget(10, 20, 1.0f), 1300.0f); // never defeated: 1000 + 300
    EXPECT_FLOAT_EQ(ScoreTarget(10, 20, 0.5f), 800.0f);  // the distance scales, the bonus not
    m_save->playRecord.SetDefeatCount(20, 1);
    EXPECT_FLOAT_EQ(ScoreTarget(10, 20, 1.0f), 1000.0f);
    m_world->GetArmy(20).SetLinkedGimmickId(0);
    EXPECT_FLOAT_EQ(ScoreTarget(10, 20, 1.0f), 500.0f);
    // A side-1 army has no group behaviour: the distance alone, halved by the gimmick.
    m_save->playRecord.SetDefeatCount(20, 0);
    (void)Army(21, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    ASSERT_FALSE(m_ai->GetArmy(21)->HasFlag(2));
    EXPECT_FLOAT_EQ(ScoreTarget(21, 20, 1.0f), 500.0f);
}

TEST_F(AlgUnitQueriesTest, APlayerSideArmyWeighsATargetInViewOfTheCameraFocusByWord87) {
    // Near within 100 always in view, beyond 5000 never; in view a quarter of the score.
    LoadParameterWordsForTest({{{60, 18}, 5000}, {{60, 19}, 100}, {{60, 87}, 250}});
    (void)Army(10, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    (void)Army(20, 1, {1000.0f, 0.0f, 2000.0f, 1.0f});
    m_save->playRecord.SetDefeatCount(20, 1);
    SCameraViewState views[2]; // unturned: view 0 looks along +z
    struct Row {
        Vector4 focus;
        bool views;
        float score;
    } rows[] = {
        {{1000.0f, 0.0f, 1000.0f, 1.0f}, true, 250.0f},   // straight ahead of the focus
        {{1000.0f, 0.0f, 3000.0f, 1.0f}, true, 1000.0f},  // behind it
        {{400.0f, 0.0f, 1300.0f, 1.0f}, true, 250.0f},    // 41 degrees to the right
        {{1800.0f, 0.0f, 1300.0f, 1.0f}, true, 1000.0f},  // 49 degrees to the left
        {{1000.0f, 0.0f, 1950.0f, 1.0f}, false, 250.0f},  // near: in view without a view
        {{1000.0f, 0.0f, 1000.0f, 1.0f}, false, 1000.0f}, // no views: not in view
        {{1000.0f, 0.0f, -4000.0f, 1.0f}, true, 1000.0f}, // farther than word 18
    };
    for (const Row& row : rows) {
        PublishCameraViews(row.views ? views : nullptr, nullptr);
        m_ai->SetCameraFocus(row.focus);
        EXPECT_FLOAT_EQ(ScoreTarget(10, 20, 1.0f), row.score) << row.focus.x << " " << row.focus.z;
    }
    PublishCameraViews(nullptr, nullptr);
    // The view cone itself: a quarter of pi each side of the view's heading.
    PublishCameraViews(views, nullptr);
    EXPECT_TRUE(IsWithinViewCone({0.0f, 0.0f, 0.0f, 1.0f}, {700.0f, 0.0f, 1000.0f, 1.0f}));
    EXPECT_FALSE(IsWithinViewCone({0.0f, 0.0f, 0.0f, 1.0f}, {1000.0f, 0.0f, 700.0f, 1.0f}));
    EXPECT_TRUE(IsWithinViewCone({5.0f, 0.0f, 5.0f, 1.0f}, {5.0f, 0.0f, 5.0f, 1.0f}));
    PublishCameraViews(nullptr, nullptr);
}

namespace {

// A paragraph manager that keeps the trigger bits raised.
class TriggerWord final : public IBattleServices {
public:
    bool HasParagraphManager() const override { return present; }
    void RaiseParagraphTriggers(std::uint32_t mask) override { word |= mask; }
    bool present = true;
    std::uint32_t word = 0;
};

} // namespace

TEST_F(AlgUnitQueriesTest, ArmiesOfAiIds243And25RaiseTheParagraphTriggersOnCommandChanges) {
    TriggerWord triggers;
    SetBattleServices(&triggers);
    CAlgArmy& army = Army(10, 1);
    struct Row {
        std::uint32_t algoId;
        bool present;
        std::uint32_t on, off;
    } rows[] = {{243, true, 0x100, 0x200}, {25, true, 0x400, 0x800}, {26, true, 0, 0}, {243, false, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.algoId);
        army.m_algoId = row.algoId;
        triggers.present = row.present;
        army.SetCommandMode(0);
        triggers.word = 0;
        army.SetCommandMode(1);
        EXPECT_EQ(triggers.word, row.on);
        army.SetCommandMode(1); // already in command: no change to tell
        EXPECT_EQ(triggers.word, row.on);
        triggers.word = 0;
        army.SetCommandMode(0);
        EXPECT_EQ(triggers.word, row.off);
    }
    SetBattleServices(nullptr);
}
