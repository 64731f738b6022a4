#include "tests/game/battle/scene/EventScriptTestWorld.h"
#include "tools/datagen/EventScriptData.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The scripts the default archive carries, run over a world whose units walk.
class GeneratedEventScripts : public EventScriptWorld {
protected:
    void SetUp() override {
        EventScriptWorld::SetUp();
        container_ = datagen::BuildDefaultEventScripts();
        ASSERT_TRUE(mgr().AttachContainer(container_.data(), container_.size()));
        services_.walkSpeed = 40.0f;
    }
    long Count(const std::string& prefix) const {
        return std::count_if(services_.calls.begin(), services_.calls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }
};

TEST_F(GeneratedEventScripts, TheIntroSpawnsWalksTalksAndEnds) {
    // The intro, the held scene, the long one to skip and the story's town event.
    ASSERT_EQ(mgr().m_container.GetCount(), 4u);
    ASSERT_TRUE(mgr().RequestScript(datagen::kIntroEventScript, 0, 0xFFFFFFFFu));
    const int updates = RunUntilIdle(2000);
    ASSERT_GT(updates, 0) << "the intro never ended";
    // Eight family members (spawn kind 0) and eight monsters (kind 1), alternating.
    EXPECT_EQ(Count("Spawn 0 "), 8);
    EXPECT_EQ(Count("Spawn 1 "), 8);
    EXPECT_TRUE(services_.Called("CameraPath 0 6100 200 5800 4000 300 4000 0 0 10 0"));
    EXPECT_GT(Count("InputAngle 120"), 0); // family 1 walked
    EXPECT_GT(Count("InputAngle 121"), 0); // the monster in register 8 (slot 521) walked
    // Every event unit leaves with the script.
    EXPECT_EQ(Count("Remove 5"), 16);
    EXPECT_FALSE(env_.IsBattleFlagSet(20));
    EXPECT_EQ(services_.seen, (std::vector<std::uint32_t>{0}));
    // The talk's question asks only once talk rows exist: without them the talk ends.
    EXPECT_EQ(mgr().m_answer, 0xFFFFFFFFu);
}

TEST_F(GeneratedEventScripts, TheHeldSceneWaitsForItsReleaseAndTheLongOneSkips) {
    ASSERT_TRUE(mgr().RequestScript(datagen::kHeldEventScript, 1, 0xFFFFFFFFu));
    for (int i = 0; i < 100; ++i) mgr().Update();
    EXPECT_EQ(mgr().m_finished, 1);
    EXPECT_FALSE(mgr().IsEventFinished());
    mgr().SetRelease(1);
    EXPECT_TRUE(mgr().IsEventFinished());
    EXPECT_EQ(mgr().m_keepCamera, 0);
    EXPECT_TRUE(services_.Called("CameraType 0 1") || !services_.camera);

    ASSERT_TRUE(mgr().RequestScript(datagen::kSkippableEventScript, 0, 0xFFFFFFFFu));
    for (int i = 0; i < 10; ++i) mgr().Update();
    mgr().BeginSkipConfirmation();
    mgr().m_skipWindow.textBox.pageDone = 1;
    mgr().Update();
    mgr().OnSkipAnswered(0);
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
    // A skip carries out neither the notice nor the second display change.
    EXPECT_FALSE(services_.Called("Notice 1 3"));
    EXPECT_EQ(mgr().m_displayFlags & 0x3Cu, 0x04u);
}

TEST_F(GeneratedEventScripts, TheIntroNamesItsFamilyUnits) {
    services_.scriptsInUse = {0, 1, 2};
    const std::uint32_t* units = mgr().CollectScriptUnitNumbers();
    ASSERT_EQ(mgr().GetScriptUnitCount(), 8u);
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(units[i], i + 1);
}

} // namespace
