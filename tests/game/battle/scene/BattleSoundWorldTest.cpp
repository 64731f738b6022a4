// The battle's sound world answers the stage's questions from the stage's accessors once
// the battle's step runs, so that the ambience follows the cells, the time of day and
// the weather; before that (the stage still loading) it answers "none". A situation
// voice is spoken at its unit's actor, by the units of player 0's side that may speak.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A unit type cut down to its personal id, the number the speaker queries give back: 5 and 9 in
// the voice test. Family and key are the same for all instances, so nothing else can tell two
// speakers apart.
class SpeakingType final : public CUnitType {
public:
    explicit SpeakingType(std::uint32_t personal) : m_personal(personal) {}
    std::uint32_t GetPersonalId() const override { return m_personal; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    std::uint32_t m_personal;
    CUnitKey m_key{};
};

class BattleSoundWorldTest : public ArchiveFixture {
protected:
    // Loads the area and hands it to the environment system, but leaves out StepBattleSceneSound,
    // so each test starts in the state where the stage may still be loading. The heap must be
    // initialised before the area's Setup, and the environment system must exist before SetArea.
    void SetUp() override {
        ArchiveFixture::SetUp();
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        // Column 0 code 5 (sound 269), column 1 code 12 (none); one point of kind 2.
        fixtures::StageAreaWriter w;
        w.Size(2, 2);
        fixtures::StageAreaWriter::SCell a, b;
        a.soundKind = 5;
        b.soundKind = 12;
        w.Cells(0, 0, 0, 1, a).Cells(1, 0, 1, 1, b).SoundPoint(1, 1, 2);
        const fixtures::Bytes package = w.Build();
        CStageAreaData* area = CreateStageAreaData();
        ASSERT_TRUE(area->Setup(&m_heap));
        ASSERT_TRUE(area->LoadPackage(3, package.data(), package.size()));
        ASSERT_TRUE(CreateStageEnvSystem());
        GetStageEnvSystem()->SetArea(area);
    }
    // The scene sound ends first, while the stage objects it answers from still exist. The area is
    // destroyed before the members, so the heap it was set up on outlives it.
    void TearDown() override {
        EndBattleSceneSound();
        DestroyStageEnvSystem();
        DestroyStageAreaData();
        ArchiveFixture::TearDown();
    }
    // The 4 MiB behind m_heap. It is declared before the heap, so it is destroyed after it.
    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(4u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
    CBattleSoundWorld m_world;
};

TEST_F(BattleSoundWorldTest, StageAnswersFollowTheAccessorsOnceTheStepRuns) {
    SetStageTimeOfDay(1);
    SetStageWeather(1);
    // main starts at 0, a value that is not "none", so the 255 expected below proves that a
    // refused query still writes its output.
    std::uint8_t main = 0, neighbours[4] = {};
    // The stage may still be loading: none.
    EXPECT_FALSE(m_world.GetFieldAreaCodes(0, 0, &main, neighbours));
    EXPECT_EQ(main, 255);
    EXPECT_EQ(m_world.GetStageTimeOfDay(), 0xFFFFFFFFu);
    EXPECT_FALSE(m_world.IsStageWeatherHolding());
    EXPECT_EQ(m_world.GetSoundPointCount(), 0u);
    StepBattleSceneSound();
    ASSERT_TRUE(m_world.GetFieldAreaCodes(0, 1, &main, neighbours));
    EXPECT_EQ(main, 5);
    EXPECT_EQ(neighbours[0], 0) << "the layer bytes are zero: code 0";
    // The return value tells whether the cell could be asked about, not whether it sounds: here it
    // is true although the code comes back as 255.
    ASSERT_TRUE(m_world.GetFieldAreaCodes(1, 0, &main, neighbours));
    EXPECT_EQ(main, 255) << "code 12 has no sound";
    EXPECT_EQ(m_world.GetStageTimeOfDay(), 1u);
    EXPECT_TRUE(m_world.IsStageWeatherHolding());
    // The weather is read at the time of the question: the answer changes with no further step of
    // the battle.
    SetStageWeather(0);
    EXPECT_FALSE(m_world.IsStageWeatherHolding());
    ASSERT_EQ(m_world.GetSoundPointCount(), 1u);
    std::uint32_t id = 0;
    Vector4 at{};
    ASSERT_TRUE(m_world.GetSoundPoint(0, &id, &at));
    EXPECT_EQ(id, 292u);
    // The middle of column 1 with cells 500 wide: 500 + 250 = 750.
    EXPECT_EQ(at.x, 750.0f);
    EXPECT_FALSE(m_world.GetSoundPoint(1, &id, &at));
    // No player in play: no point near one.
    float distance = 0.0f;
    EXPECT_FALSE(m_world.GetNearSoundPoint(0, 0, &id, &at, &distance));
}

// Player actors wait for the battle's step, as the stage answers do. Player 1's 316 and player 2,
// who was never set, both give -1.
TEST_F(BattleSoundWorldTest, APlayersActorIsTheActorIndexItsRecordKeeps) {
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetPlayer(0, 0, 7);
    CPlayerManager::GetInstance()->SetPlayer(1, 1, 316);
    EXPECT_EQ(m_world.GetPlayerActor(0), -1) << "not before the battle's step";
    StepBattleSceneSound();
    EXPECT_EQ(m_world.GetPlayerActor(0), 7);
    EXPECT_EQ(m_world.GetPlayerActor(1), -1) << "316: no actor";
    EXPECT_EQ(m_world.GetPlayerActor(2), -1);
    CPlayerManager::Destroy();
}

// No step is run here: the unit and side queries answer from the battle and the player manager
// directly, so both must be in place before the first question.
TEST_F(BattleSoundWorldTest, SituationVoicesFindTheirUnitsActorAndPlayerZerosSpeakers) {
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    battle->GetSide(0)->ResetSide(0);
    battle->GetSide(1)->ResetSide(1);
    const SpeakingType vanna(5), bram(9);
    constexpr std::uint64_t kActive = 1, kDefeated = 1u << 3;
    const struct {
        std::uint32_t slot;
        std::int32_t side, actor;
        std::uint64_t flags;
        const CUnitType* type;
    } units[] = {
        {3, 0, 12, kActive, &vanna},              // speaks
        {4, 0, 13, kActive | kDefeated, &bram},   // in play, but down: no side voice
        {5, 0, 14, 0, &bram},                     // not in play
        {6, 0, 15, kActive, nullptr},             // no type: no speaker
        {8, 0, 16, kActive, &bram},               // speaks, after slot 3 in the list
        {7, 1, 17, kActive, &vanna},              // the other side
    };
    for (const auto& u : units) {
        CArmy& army = battle->GetArmy(u.slot);
        army.SetSide(u.side);
        army.SetActorId(u.actor);
        army.SetFlags(u.flags);
        army.SetUnitType(u.type);
        // Units join their side's list in table order, and GetSideSpeakers keeps that order in its
        // results.
        S_BATTLE_SIDE::AddUniqueUnit(battle->GetSide(static_cast<std::uint32_t>(u.side))->units, u.slot);
    }
    CBattleSoundWorld world;
    EXPECT_EQ(world.GetUnitActor(3), 12);
    EXPECT_EQ(world.GetUnitActor(4), 13);
    EXPECT_EQ(world.GetUnitActor(5), -1) << "not in play";
    // 536 is not a unit's slot, and is answered with -1 here and by GetUnitSpeaker below.
    EXPECT_EQ(world.GetUnitActor(536), -1);
    // Slot 8 loses its actor but is still listed as a speaker below: the side query does not ask
    // for an actor.
    battle->GetArmy(8).SetActorId(316);
    EXPECT_EQ(world.GetUnitActor(8), -1) << "no actor";
    EXPECT_EQ(world.GetUnitSpeaker(3), 5);
    EXPECT_EQ(world.GetUnitSpeaker(6), -1);
    EXPECT_EQ(world.GetUnitSpeaker(536), -1);
    std::uint32_t slots[4] = {};
    std::int32_t speakers[4] = {};
    // Side 0 lists 3, 4, 5, 6 and 8. Slot 4 drops out as defeated, 5 as inactive and 6 for want of
    // a type, which leaves 3 and 8.
    ASSERT_EQ(world.GetSideSpeakers(slots, speakers, 4), 2u);
    EXPECT_EQ(slots[0], 3u);
    EXPECT_EQ(speakers[0], 5);
    EXPECT_EQ(slots[1], 8u);
    EXPECT_EQ(speakers[1], 9);
    EXPECT_EQ(world.GetSideSpeakers(slots, speakers, 1), 1u) << "no more than asked for";
    // The side is looked up on each call, so moving player 0 to side 1 leaves slot 7 as the one
    // speaker.
    CPlayerManager::GetInstance()->SetSideIndex(0, 1);
    ASSERT_EQ(world.GetSideSpeakers(slots, speakers, 4), 1u);
    EXPECT_EQ(slots[0], 7u);
    CPlayerManager::Destroy();
    // The instance pointer is cleared before the local battle is freed at the end of the test.
    CBattle::SetInstance(nullptr);
}

} // namespace
