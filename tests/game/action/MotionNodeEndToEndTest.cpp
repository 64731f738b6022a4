// From a button press to an attack object and back to the victim's reaction, through
// whole action frames: the player's reserved link is taken at its window end, the
// attack node's entry at 10.5 frames becomes a spawn request and an attack object at
// the next creation point, and a hit from behind puts the AI victim in its back node.
#include "tests/game/action/MotionNodeFixture.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorManager.h"

namespace {

using namespace motfix;

std::uint64_t g_endToEndPressed = 0;
const CVeskModuleInputBase* g_endToEndPad = nullptr;

// Only the player's pad is pressed.
bool EndToEndTestAction(const CVeskModuleInputBase* input, std::uint32_t action, std::uint32_t, float) {
    return input == g_endToEndPad && ((g_endToEndPressed >> action) & 1u) != 0;
}

class MotionNodeEndToEndTest : public MotionNodeFixture {
protected:
    void SetUp() override {
        MotionNodeFixture::SetUp();
        InitActionSystem();
        CreateFamilyModelResources();
        g_endToEndPressed = 0;
        SetTestActionHook(&EndToEndTestAction);
    }
    void TearDown() override {
        Actors().ClearRequests();
        DestroyFamilyModelResources();
        MotionNodeFixture::TearDown();
    }
    static CVeskModuleActionMotNode& Controller(CVeskDataBase* actor) {
        return static_cast<CVeskModuleActionMotNode&>(*actor->GetActionModule());
    }
};

TEST_F(MotionNodeEndToEndTest, APressBecomesAnAttackObjectAndAHitFromBehindABackReaction) {
    constexpr std::uint32_t kReactionFamily = (1u << 3) | (1u << 5);
    MotionCartridgeWriter w;
    // Node 0: idle, with the attack reserved in frames 2..6 and a reaction family.
    const std::size_t idle = w.AddNode({.motionNumber = 0, .length = 200});
    w.AddLink(idle, {.kind = 2, .inputA = 0, .target = 1, .windowStart = 2, .windowEnd = 6});
    w.AddLink(idle, {.target = 20, .flags = kReactionFamily});
    // Node 1: the attack, its entry due at 10.5 frames.
    const std::size_t attack = w.AddNode({.motionNumber = 1, .length = 40});
    w.AddEvent(attack, EntryBytes().Window(105, 0xFFFF).bytes);
    for (std::int16_t id = 20; id <= 23; ++id) w.AddNode({.motionNumber = id, .length = 40});
    m_bytes = w.Build();
    ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));

    CVeskDataBase* player = MakeUnit(0, 1);
    CVeskDataBase* victim = MakeUnit(9, 2);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(victim, nullptr);
    player->GetStatusModule()->SetState(std::uint64_t{1} << 0);
    g_endToEndPad = player->GetInputModule();
    for (CVeskDataBase* actor : {player, victim}) {
        Controller(actor).SetNodeSet(&m_set);
        Controller(actor).StartNodeById(0, 0.0f);
        // Only the new node's motion start is left of the start's requests: the motion
        // module plays nothing until a motion is started on it.
        Controller(actor).m_requestFlags = motreq::kNewNodeMotion;
    }
    // The link fields the entry reads are "none" in these links.
    for (std::uint32_t i = 0; i < 2; ++i) EntryLinkOf(0, i);

    const std::uint32_t before = Actors().CountActors();
    std::int32_t enteredAt = -1;
    std::int32_t spawnedAt = -1;
    for (std::int32_t frame = 0; frame < 30 && spawnedAt < 0; ++frame) {
        g_endToEndPressed = frame >= 3 && frame <= 4 ? 1u : 0u;
        RunAllActionPhases();
        if (enteredAt < 0 && Controller(player).GetCurrentNodeId() == 1) enteredAt = frame;
        if (Actors().CountActors() > before) spawnedAt = frame;
    }
    // The reserved link waits for its window end (frame 6) and is taken in the next
    // frame's request service.
    EXPECT_EQ(enteredAt, 7);
    ASSERT_GE(spawnedAt, 0);
    // The entry is due in the frame whose step covers 10.5 (clock 10); its object exists
    // after the creation point that follows the job pass of that frame.
    EXPECT_EQ(spawnedAt - enteredAt, 10);
    bool attackObject = false;
    for (std::int32_t id = 763; id <= 1062; ++id) {
        const CVeskDataBase* actor = GetActorById(id);
        attackObject = attackObject || (actor != nullptr && actor->GetStatusModule()->GetKind() >= 47 &&
                                        actor->GetStatusModule()->GetKind() <= 73);
    }
    EXPECT_TRUE(attackObject);

    Controller(victim).RequestReaction(3, 3.0f, 0.0f, 1, nullptr);
    RunAllActionPhases();
    EXPECT_EQ(Controller(victim).GetCurrentNodeId(), 21);
}

} // namespace
