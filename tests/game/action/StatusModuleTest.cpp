// The status modules: the state masks, the unit's figures through the battle, its
// sound cue and pending conditions, and the function objects' answers.
#include "tests/game/action/ActorFixture.h"

#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One battle unit of 5 HP (max 40) behind actor index 3, on side 1.
class OneUnitWorld : public IActionWorld {
public:
    // Index 3 is the one actor with a unit behind it. The others get 536, the "no army" answer.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index == 3 ? 20 : 536; }
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == 3 ? 1 : 2; }
    std::int32_t GetHpByActorIndex(std::uint32_t index) const override { return index == 3 ? hp : 0; }
    std::int32_t GetMaxHpByActorIndex(std::uint32_t index) const override { return index == 3 ? maxHp : 0; }
    float GetSecondHpByActorIndex(std::uint32_t index) const override { return index == 3 ? secondHp : 0.0f; }
    // A blocked change is dropped without any sign to the caller, who learns of it only by reading
    // the HP again. Nothing is clamped here: the sum may pass the maximum or fall below 0.
    void AddHpByActorIndex(std::uint32_t index, std::int32_t amount) override {
        if (index == 3 && !hpBlocked) hp += amount;
    }
    // Not held back by hpBlocked, so a test can tell a refused addition from a direct write.
    void SetHpByActorIndex(std::uint32_t index, std::int32_t value) override {
        if (index == 3) hp = value;
    }
    bool IsPlayerControlledUnitKey(const CUnitKey& key) const override { return key.partySlot == 0; }
    // Key id 99 stands for a unit whose model is missing, whatever resource is asked for.
    bool IsModelResourceAvailable(const CUnitKey& key, std::int32_t) const override { return key.id != 99; }
    // Makes model ids traceable to their key: key 7 gives 507, key 8 gives 508.
    std::int32_t GetCostumeValue(const CUnitKey& key) const override { return 500 + key.id; }
    // Only key 8's unit type is found.
    std::int32_t GetUnitTypeClass(const CUnitKey& key) const override { return key.id == 8 ? 0 : -1; }
    // Part ids depend on the index alone, so 604 in a test means that index 4 was asked for.
    std::int32_t GetKeyPartId(const CUnitKey&, std::uint32_t index) const override {
        return 600 + static_cast<std::int32_t>(index);
    }
    bool PlayBattleSound(std::int32_t kind, std::int32_t actorId, const Vector4&) override {
        sounds.push_back({kind, actorId});
        return true;
    }
    void ApplyConditionRequest(std::uint32_t index, const SPendingCondition& request) override {
        conditions.push_back({static_cast<std::int32_t>(index), request.conditionId});
    }
    // Area x / 1000 for a point (w 1); a direction (w 0) lies in no area.
    std::uint32_t GetAreaIndexAt(const Vector4& position) const override {
        // x = 42000 gives area 42. Any w other than 1 gives 160, which exposes a caller that
        // passes a direction where a point is meant.
        return position.w == 1.0f ? static_cast<std::uint32_t>(position.x / 1000.0f) : 160u;
    }

    std::int32_t hp = 5;
    std::int32_t maxHp = 40;
    float secondHp = 0.0f;
    bool hpBlocked = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> sounds;
    std::vector<std::pair<std::int32_t, std::int32_t>> conditions;
};

class StatusModuleTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        SetActionWorld(&m_world);
        SetFrameStep(1);
        InitActionSystem();
    }
    // Detaches the world first: it is a member of this fixture and must not be reached once the
    // fixture is gone.
    void TearDown() override {
        SetActionWorld(nullptr);
        ActionSystemTest::TearDown();
    }
    // The id doubles as the actor index that the world is asked about, so id 3 gets the battle
    // unit and other ids get none. Returns null if no actor was made. The cast is unchecked, so
    // the kind has to be one whose status module is a unit's.
    CVeskModuleStatusUnitCommon* Unit(std::int32_t kind, std::int32_t id, CUnitKey key) {
        S_VESK_CREATE_REQUEST request;
        request.kind = kind;
        request.id = id;
        request.unitKey = key;
        CVeskDataBase* actor = Actors().CreateFromRequest(request);
        return actor != nullptr ? static_cast<CVeskModuleStatusUnitCommon*>(actor->GetStatusModule()) : nullptr;
    }
    OneUnitWorld m_world;
};

TEST(StatusMasks, StateMasksAreTheBitsTheyName) {
    // Builds a mask from bit numbers. The 64-bit one matters: several bits lie above 31, where
    // shifting a plain int would be undefined.
    auto bits = [](std::initializer_list<unsigned> list) {
        std::uint64_t mask = 0;
        for (unsigned bit : list) mask |= std::uint64_t{1} << bit;
        return mask;
    };
    EXPECT_EQ(actorstate::kPerFrameMask, bits({3, 23, 24, 29, 30, 34, 39}));
    EXPECT_EQ(actorstate::kModelMissingMask, bits({7, 11, 12, 14, 16, 17, 18}));
    EXPECT_EQ(actorstate::kRemovalMask, bits({2, 7, 12, 14, 16, 17}));
    // The removal mask with bit 25 in place of bit 2.
    EXPECT_EQ(actorstate::kQuietRemovalMask, bits({7, 12, 14, 16, 17, 25}));
    // Takes in all of the model-missing bits, so clearing this mask also clears a missing model's
    // state.
    EXPECT_EQ(actorstate::kUnitKeyStateMask, bits({0, 7, 11, 12, 14, 16, 17, 18, 27, 33, 37, 38}));
    std::vector<std::int32_t> parts;
    // Runs over all the kinds up to 80 and compares the whole list, so a kind that wrongly joins
    // the parts kinds fails as surely as one that drops out.
    for (std::int32_t kind = 0; kind <= 80; ++kind) {
        if (IsPartsKind(kind)) parts.push_back(kind);
    }
    EXPECT_EQ(parts, (std::vector<std::int32_t>{1, 4, 6, 8, 14, 15, 18, 19, 21, 23, 27, 30, 33, 35, 37, 42, 43, 44}));
}

TEST_F(StatusModuleTest, UnitInitTakesItsStateAndModelFromTheKey) {
    // Party slot 0 is what makes the world call this key player controlled; the family kind gives
    // the party bit.
    CVeskModuleStatusUnitCommon* player = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kFamilyMember, 0));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetModelVariant(), 0);
    EXPECT_EQ(player->GetModelResourceId(), 507);
    EXPECT_TRUE(player->TestState(actorstate::kPlayerControlled));
    EXPECT_TRUE(player->TestState(actorstate::kPartyMember));
    EXPECT_FLOAT_EQ(player->GetScale(), 1.2f);
    EXPECT_EQ(player->GetSide(), 1);

    // A parts kind holds the body model and the key's five part ids.
    CVeskModuleStatusUnitCommon* parts = Unit(1, 4, CUnitKey::Make(8, CUnitKey::kEnemyMonster));
    EXPECT_EQ(parts->GetModelResourceId(), -1);
    // Part 0 is the body, with the costume's id 508. Parts 1 to 5 take the key's part ids from
    // index 0 on, so part 5 is 600 + 4.
    EXPECT_EQ(parts->GetPartResourceId(0), 508);
    EXPECT_EQ(parts->GetPartResourceId(5), 604);
    EXPECT_TRUE(parts->TestState(actorstate::kMonster));
    EXPECT_EQ(parts->GetSide(), 2); // no unit behind actor index 4

    // A missing model keeps the actor, frozen and unseen.
    CVeskModuleStatusUnitCommon* missing = Unit(0, 5, CUnitKey::Make(99, CUnitKey::kEnemyMonster));
    // Compares the whole mask, so each bit has to be set, not just one of them.
    EXPECT_EQ(missing->GetState() & actorstate::kModelMissingMask, actorstate::kModelMissingMask);

    // The radius follows the scale: 300 is 1.5 times 200.
    missing->m_scalePercent = 150;
    EXPECT_FLOAT_EQ(missing->GetShapeRadius(), 300.0f);
}

TEST_F(StatusModuleTest, HpChangesGoThroughTheBattle) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    // From 5 HP a cost of 10 is more than the unit has. With true as the second argument it is
    // left at 1 HP and the answer is false; with false the same cost brings it down and the answer
    // is true.
    EXPECT_FALSE(unit->TryConsumeHp(10, true));
    EXPECT_EQ(m_world.hp, 1);
    EXPECT_TRUE(unit->TryConsumeHp(10, false));
    m_world.hp = 30;
    // 30 + 5 stays below the maximum of 40, the next 5 reaches it, and a unit already there does
    // not reach it again. The answer reports the moment of filling up, not the state of being
    // full.
    EXPECT_FALSE(unit->AddHp(5));
    EXPECT_TRUE(unit->AddHp(5)); // reached the maximum from below
    EXPECT_FALSE(unit->AddHp(1));
    // A unit whose HP the battle refuses to change neither falls nor drops to 1.
    m_world.hp = 30;
    m_world.hpBlocked = true;
    EXPECT_FALSE(unit->ConsumeHp(50, false));
    // SetHpByActorIndex is not blocked in this world. A unit that worked out 30 - 50 by itself and
    // then wrote 1 would therefore show 1 here; it has to go by the HP the battle reports.
    EXPECT_FALSE(unit->ConsumeHp(50, true));
    EXPECT_EQ(m_world.hp, 30);
}

TEST_F(StatusModuleTest, HpBandsMeetAtTwentyAndFortyPercent) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    // With a maximum of 40 the borders are 8 and 16 HP. Each border value belongs to the lower
    // band, so 8 is still in the first and 16 in the second, and no value is in both.
    struct {
        std::int32_t hp;
        bool atMost20, between20And40;
    } const cases[] = {{0, true, false}, {8, true, false}, {9, false, true}, {16, false, true}, {17, false, false}};
    for (const auto& c : cases) {
        m_world.hp = c.hp;
        EXPECT_EQ(unit->IsHpAtMost20Percent(), c.atMost20) << c.hp;
        EXPECT_EQ(unit->IsHpBetween20And40Percent(), c.between20And40) << c.hp;
    }
    // The second figure is truncated, and differs from the HP until it catches up.
    m_world.hp = 10;
    // 10.75 is cut to 10, which gives 10 / 40 = 0.25 and equals the HP, so no change is reported.
    m_world.secondHp = 10.75f;
    EXPECT_FLOAT_EQ(unit->GetSecondHpRatio(), 0.25f);
    EXPECT_FALSE(unit->IsHpChanged());
    m_world.secondHp = 20.0f;
    EXPECT_TRUE(unit->IsHpChanged());
    // A unit without a maximum has no ratio, not a NaN.
    m_world.maxHp = 0;
    EXPECT_EQ(unit->GetSecondHpRatio(), 0.0f);
    EXPECT_EQ(unit->GetHpRatio(), 0.0f);
}

namespace {
// A slope that rises half a unit for each unit of x, so x = 300 has the height 150.
class SlopeStage final : public IActionStage {
public:
    float GetTerrainHeight(const Vector4& position) const override { return position.x * 0.5f; }
};
} // namespace

TEST_F(StatusModuleTest, StoredWordAndHeightfieldHeightReadBackAndCloneTakesTheSources) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    EXPECT_FALSE(unit->IsStoredWordSet());
    // The highest and lowest bits together show that the word is kept at its full 64 bits.
    unit->SetStoredWord(0x8000000000000001ull);
    EXPECT_EQ(unit->GetStoredWord(), 0x8000000000000001ull);
    EXPECT_TRUE(unit->IsStoredWordSet());
    // Only counter A is set below; B has to stay unset, which shows that the two do not share
    // storage.
    EXPECT_FALSE(unit->IsCounterASet());
    unit->SetCounterA(2);
    EXPECT_TRUE(unit->IsCounterASet());
    EXPECT_FALSE(unit->IsCounterBSet());
    unit->m_storedFloatA = 3.0f;
    unit->ClearStoredFloats(); // kept on purpose
    EXPECT_EQ(unit->GetStoredFloatA(), 3.0f);
    EXPECT_FALSE(unit->IsWeaponHidden());
    EXPECT_TRUE(unit->IsWeaponUsable());
    EXPECT_FALSE(unit->IsTalking());

    SlopeStage stage;
    // The stage is a local object and is detached right after its one use. The height read back
    // afterwards is the value the unit stored, not a new question to the stage.
    SetActionStage(&stage);
    unit->StoreHeightfieldHeight({300.0f, 0.0f, 0.0f, 1.0f});
    SetActionStage(nullptr);
    EXPECT_EQ(unit->GetStoredHeightfieldHeight(), 150.0f);

    S_VESK_CREATE_REQUEST request;
    request.kind = 26;
    request.id = Actors().AllocateCloneId();
    // The clone holds a handle to its source, not a pointer, which is what lets it notice below
    // that the source is gone.
    request.cloneSource = MakeActorHandle(unit->GetActor());
    auto* clone = static_cast<CVeskModuleStatusCloneUnit*>(Actors().CreateFromRequest(request)->GetStatusModule());
    EXPECT_EQ(clone->GetStoredHeightfieldHeight(), 150.0f);
    // Writing through the clone has no effect. Nor does it answer with the source's word, which is
    // not zero at this point.
    clone->SetStoredWord(5);
    EXPECT_FALSE(clone->IsStoredWordSet());
    // Once the handle finds no actor, the clone answers 0 instead of the height it gave before.
    Actors().DeleteActor(unit->GetActor());
    EXPECT_EQ(clone->GetStoredHeightfieldHeight(), 0.0f);
}

TEST_F(StatusModuleTest, FactorsStartAtOneAndTheAreaIndexFollowsThePointTheClonesForward) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    // Both start at 1, the neutral value of a factor, and not at 0.
    EXPECT_EQ(unit->GetStoredFloatA(), 1.0f);
    EXPECT_EQ(unit->GetStoredFloatB(), 1.0f);
    unit->SetStoredFloatA(0.5f);
    unit->SetStoredFloatB(2.0f);
    EXPECT_EQ(unit->GetStoredFloatA(), 0.5f);
    EXPECT_EQ(unit->GetStoredFloatB(), 2.0f);

    // 160 is the "no area" answer until a point has been given.
    EXPECT_EQ(unit->GetAreaIndex(), 160u);
    // The vector has w = 0, for which the world would answer 160. Getting 42 shows that w is set
    // to 1 on the way.
    unit->UpdateAreaIndex({42000.0f, 0.0f, 0.0f, 0.0f}); // taken as a point
    EXPECT_EQ(unit->GetAreaIndex(), 42u);

    S_VESK_CREATE_REQUEST request;
    request.kind = 26;
    request.id = Actors().AllocateCloneId();
    request.cloneSource = MakeActorHandle(unit->GetActor());
    auto* clone = static_cast<CVeskModuleStatusCloneUnit*>(Actors().CreateFromRequest(request)->GetStatusModule());
    EXPECT_EQ(clone->GetAreaIndex(), 42u);
    // The source's factor is 0.5 and the clone is given 3, yet it answers 1: this figure is
    // neither forwarded nor stored, unlike the area index.
    clone->SetStoredFloatA(3.0f);
    EXPECT_EQ(clone->GetStoredFloatA(), 1.0f);
    Actors().DeleteActor(unit->GetActor());
    // Without its source the clone falls back to "no area".
    EXPECT_EQ(clone->GetAreaIndex(), 160u);
}

TEST_F(StatusModuleTest, HasHitTargetWhileTheRememberedActorLives) {
    struct Case {
        std::int32_t kind;
        bool keepsTargets;
    };
    // Kinds 16 and 9 accept the SetHitTarget call but remember nothing, so a caller cannot take it
    // that a target it set is there afterwards.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{16, false}, Case{9, false}}) {
        SCOPED_TRACE(c.kind);
        CVeskModuleStatusUnitCommon* unit = Unit(c.kind, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
        CVeskModuleStatusUnitCommon* target = Unit(0, 4, CUnitKey::Make(8, CUnitKey::kEnemyMonster));
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(target, nullptr);
        EXPECT_FALSE(unit->HasHitTarget());
        unit->SetHitTarget(target->GetActor(), 5);
        EXPECT_EQ(unit->HasHitTarget(), c.keepsTargets);
        // Deleting the target is enough; nobody tells the unit.
        Actors().DeleteActor(target->GetActor());
        EXPECT_FALSE(unit->HasHitTarget());
        // The next row creates its actors with the same ids 3 and 4, so this one has to go first.
        Actors().DeleteActor(unit->GetActor());
    }
}

TEST_F(StatusModuleTest, RefreshUnitStateRestoresAPlayersCostumeAndHidesAMissingModel) {
    CVeskModuleStatusUnitCommon* enemy = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    enemy->m_scalePercent = 150;
    enemy->RefreshUnitState(); // no player bit: untouched
    EXPECT_EQ(enemy->m_scalePercent, 150);

    // Key 8 has a unit type and gets its costume model 508 back. Key 7 has none and keeps the
    // model 1 set below, but stays visible. Key 99 also lacks the model resource and is hidden.
    struct {
        std::uint16_t keyId;
        std::int32_t model;
        bool hidden;
    } const cases[] = {{8, 508, false}, {7, 1, false}, {99, 1, true}}; // 7 and 99: no unit type
    // Counted up because the players of earlier rows stay alive, and actor 3 is the enemy.
    std::int32_t id = 4;
    for (const auto& c : cases) {
        CVeskModuleStatusUnitCommon* player = Unit(0, id++, CUnitKey::Make(c.keyId, CUnitKey::kFamilyMember, 0));
        ASSERT_TRUE(player->TestState(actorstate::kPlayerControlled));
        // Key 99 is created with these bits already set. Without the clear the last row would pass
        // even if the refresh did nothing.
        player->ClearState(actorstate::kModelMissingMask);
        player->m_scalePercent = 150;
        // The scale, variant, gauge and model are all moved off their normal values, so each check
        // below proves a reset and not a value that was right from the start.
        player->m_modelVariant = 2;
        player->m_gaugeA = 9.0f;
        player->SetModelResourceId(1);
        player->RefreshUnitState();
        EXPECT_EQ(player->m_scalePercent, 100) << c.keyId;
        EXPECT_EQ(player->GetModelVariant(), 0) << c.keyId;
        EXPECT_EQ(player->m_gaugeA, 0.0f) << c.keyId;
        EXPECT_EQ(player->GetModelResourceId(), c.model) << c.keyId;
        EXPECT_EQ(player->TestState(actorstate::kModelMissingMask), c.hidden) << c.keyId;
    }
}

TEST_F(StatusModuleTest, TheSoundCuePlaysOnceOnTheFifthFrameEnd) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    // The arguments are the sound kind, the actor id and the delay. FinishFrame takes its step off
    // the delay, so five steps of 1 are needed.
    unit->StartActorSoundCue(12, 3, 5.0f);
    for (int frame = 1; frame <= 4; ++frame) {
        unit->FinishFrame(1.0f);
        EXPECT_TRUE(m_world.sounds.empty()) << frame;
    }
    unit->FinishFrame(1.0f);
    EXPECT_EQ(m_world.sounds, (std::vector<std::pair<std::int32_t, std::int32_t>>{{12, 3}}));
    // A played cue is used up; another frame end must not repeat it.
    unit->FinishFrame(1.0f);
    EXPECT_EQ(m_world.sounds.size(), 1u);
    // Kind -1 never plays; an unarmed valid kind plays at once.
    unit->StartActorSoundCue(-1, 3, 0.0f);
    unit->FinishFrame(1.0f);
    unit->StartActorSoundCue(13, 3, 0.0f);
    unit->FinishFrame(1.0f);
    // One sound from the first cue and one from kind 13; kind -1 added none.
    EXPECT_EQ(m_world.sounds.size(), 2u);
}

TEST_F(StatusModuleTest, EightPendingConditionsAreKeptAndAppliedAtTheFrameEnd) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    SPendingCondition condition;
    for (std::int16_t i = 0; i < 8; ++i) {
        condition.conditionId = i;
        EXPECT_TRUE(unit->AddPendingCondition(condition));
    }
    condition.conditionId = 8;
    // The ninth is refused and none of the eight is overwritten, as the last entry checked below
    // shows.
    EXPECT_FALSE(unit->AddPendingCondition(condition));
    unit->FinishFrame(1.0f);
    ASSERT_EQ(m_world.conditions.size(), 8u);
    // The pair is actor index 3 and condition id 7: the conditions arrive in the order they were
    // added.
    EXPECT_EQ(m_world.conditions[7], (std::pair<std::int32_t, std::int32_t>{3, 7}));
    // As large as the list can get, so the caller's array can hold whatever is pending.
    SPendingCondition out[8];
    EXPECT_EQ(unit->GetPendingConditions(out), 0u);
    // Applying the conditions empties the list, so there is room again.
    EXPECT_TRUE(unit->AddPendingCondition(condition));
}

TEST_F(StatusModuleTest, CountersKeepTheirOwnLimitsAndTheTimerTicksOnWholeNumbers) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    // 0..5 and 7 wrap; 8 stops at 255; 6 only counts down; 9 adds an amount.
    unit->SetByteCounter0(255);
    // 255 + 1 wraps round to 0.
    unit->IncByteCounter0();
    EXPECT_EQ(unit->GetByteCounter0(), 0);
    unit->SetByteCounter7(3);
    unit->IncByteCounter7();
    EXPECT_EQ(unit->GetByteCounter7(), 4);
    // Starting at 254 shows that it reaches 255, starting at 255 that it does not go on to 0.
    for (std::uint8_t start : {std::uint8_t{254}, std::uint8_t{255}}) {
        unit->SetByteCounter8(start);
        unit->IncByteCounter8();
        EXPECT_EQ(unit->GetByteCounter8(), 255) << int(start);
    }
    unit->SetByteCounter6(1);
    EXPECT_TRUE(unit->IsByteCounter6Set());
    unit->DecByteCounter6();
    // The second call finds 0 and has to leave it; an unsigned byte would otherwise become 255 and
    // count as set.
    unit->DecByteCounter6();
    EXPECT_FALSE(unit->IsByteCounter6Set());
    EXPECT_EQ(unit->m_byteCounters[6], 0);
    unit->SetByteCounter9(250);
    // 250 + 10 = 260, which leaves 4 in 8 bits.
    unit->AddByteCounter9(10); // in 8 bits
    EXPECT_EQ(unit->GetByteCounter9(), 4);
    unit->SetByteCounter9(255);
    // At exactly 255 the counter is held and the amount is ignored, although a sum passing 255
    // wraps, as above.
    unit->AddByteCounter9(10);
    EXPECT_EQ(unit->GetByteCounter9(), 255);

    // 0.75 is not a whole number and gives no tick; 1.0 is and does. Quarter steps are exact in
    // binary, so the sum really is 1.
    unit->SetFloatTimer(0.5f);
    unit->AddFloatTimer(0.25f);
    EXPECT_FALSE(unit->TestState(actorstate::kFloatTimerTick));
    unit->AddFloatTimer(0.25f);
    EXPECT_TRUE(unit->TestState(actorstate::kFloatTimerTick));
    // Gauges stop at their cap; a reset of gauge B clears counters 1, 2, 4 and 5.
    unit->m_gaugeA = 2159999.5f;
    unit->SetByteCounter4(9);
    unit->SetByteCounter3(9);
    // Gauge A grows and is held at its cap. The false for gauge B resets it, and counter 4 goes
    // with it while counter 3 stays.
    unit->AdvanceGauges(1.0f, true, false);
    EXPECT_EQ(unit->m_gaugeA, 2160000.0f);
    EXPECT_EQ(unit->GetByteCounter4(), 0);
    EXPECT_EQ(unit->GetByteCounter3(), 9);
}

TEST_F(StatusModuleTest, TheHitTargetFollowsItsHandleAndKeepsItsFirstLock) {
    CVeskModuleStatusUnitCommon* unit = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    CVeskModuleStatusUnitCommon* other = Unit(0, 6, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    using UnitA = CVeskModuleStatusUnitTmpl<CVeskFuncStatusParam, CVeskFuncStatusModel, CVeskFuncStatusWeapon,
                                            CVeskFuncStatusHitTarget, CVeskFuncStatusFightBase,
                                            CVeskFuncStatusTalkBase>;
    // The alias has to name exactly the template instance that kind 0 is built from, as the cast
    // is not checked at run time.
    auto* target = static_cast<UnitA*>(unit);
    target->SetTarget(other->GetActor(), 4);
    EXPECT_EQ(target->GetTarget(), other->GetActor());
    target->SetLockValue(12);
    // A lock value that is set is not replaced: the 30 is ignored and the 12 stays.
    target->SetLockValue(30);
    EXPECT_EQ(target->GetLockValue(), 12);
    // Marked but not yet deleted: the target is already treated as gone, so nobody aims at an
    // actor on its way out.
    Actors().MarkActorForRemoval(other->GetActor());
    EXPECT_EQ(target->GetTarget(), nullptr);
    // Besides the target itself this drops the value 4 stored with it; -1 means none.
    target->ClearTargetLink(false);
    EXPECT_EQ(target->GetTargetValue(), -1);
}

TEST(StatusFunctionObjects, TheUnchosenVariantsAnswerAsTheyAreSpecified) {
    // Through their bases, as a template would call them.
    CVeskFuncStatusHitTargetBase plain;
    CVeskFuncStatusAttackTargetPoint point;
    // Through a base reference the calls show that the functions are virtual; on the object itself
    // a hidden function would pass as well.
    CVeskFuncStatusHitTargetBase& asBase = point;
    EXPECT_EQ(asBase.GetTargetPoint().w, 1.0f);
    asBase.SetTargetPoint({1.0f, 2.0f, 3.0f, 0.5f});
    EXPECT_EQ(asBase.GetTargetPoint().x, 1.0f);
    // The w is kept as given and not forced to 1.
    EXPECT_EQ(asBase.GetTargetPoint().w, 0.5f);
    plain.SetTargetPoint({1.0f, 2.0f, 3.0f, 0.5f}); // no effect
    EXPECT_EQ(plain.GetTargetPoint().x, 0.0f);
    EXPECT_EQ(plain.GetTargetPoint().w, 1.0f);
    EXPECT_FALSE(asBase.IsEnabled());
    EXPECT_EQ(asBase.GetTarget(), nullptr);

    CVeskFuncStatusFight fight;
    CVeskFuncStatusFightBase& fightBase = fight;
    EXPECT_EQ(fight.m_fightFlag, 0);
    fightBase.SetFightFlag();
    EXPECT_EQ(fight.m_fightFlag, 1);
    // 2 is neither of the values that setting and clearing write, so it shows both rules: setting
    // leaves it alone, clearing brings it to 0 from any value tried here.
    fight.m_fightFlag = 2;
    fightBase.SetFightFlag(); // only from 0
    EXPECT_EQ(fight.m_fightFlag, 2);
    fightBase.ClearFightFlag();
    EXPECT_EQ(fight.m_fightFlag, 0);

    CVeskFuncStatusTalkBase talkBase;
    CVeskFuncStatusTalk talk;
    const CVeskFuncStatusTalkBase& asTalk = talk;
    EXPECT_EQ(talkBase.GetTalkIdA(), -1);
    EXPECT_EQ(talkBase.GetTalkIdB(), -1);
    // Without talk data the angle is a full circle and the ids are -1. The talk variant starts at
    // 0 for all of them, so an id of 0 there is not the "none" of its base.
    EXPECT_EQ(talkBase.GetTalkAngle(), 6.2831855f);
    EXPECT_EQ(asTalk.GetTalkIdA(), 0);
    EXPECT_EQ(asTalk.GetTalkIdB(), 0);
    EXPECT_EQ(asTalk.GetTalkAngle(), 0.0f);
    EXPECT_EQ(asTalk.GetTalkValue(), 0);
}

TEST_F(StatusModuleTest, ACloneAnswersWithItsSourceAndItsOwnSide) {
    CVeskModuleStatusUnitCommon* source = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    auto clone = [&](std::int32_t side) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 26;
        request.id = Actors().AllocateCloneId();
        request.cloneSource = MakeActorHandle(source->GetActor());
        // Carries the side. With 1 the clone answers that value; with 2 it answers its source's
        // side, which for actor index 3 is 1.
        request.cloneValueD = side;
        return static_cast<CVeskModuleStatusCloneUnit*>(Actors().CreateFromRequest(request)->GetStatusModule());
    };
    CVeskModuleStatusCloneUnit* sideOne = clone(1);
    CVeskModuleStatusCloneUnit* sourceSide = clone(2);
    EXPECT_EQ(sideOne->GetSide(), 1);
    EXPECT_EQ(sourceSide->GetSide(), 1);
    EXPECT_EQ(sourceSide->GetModelResourceId(), 507);
    // The HP is the clone's own: the source has 5 at this point.
    EXPECT_EQ(sourceSide->GetHp(), 1);
    // The source gone: the clone never reads it, also when its id is reused.
    Actors().DeleteActor(source->GetActor());
    // The new unit gets the id of the deleted one. A clone that looked its source up by id alone
    // would now answer 509 instead of -1.
    Unit(0, 3, CUnitKey::Make(9, CUnitKey::kEnemyMonster));
    EXPECT_EQ(sourceSide->GetModelResourceId(), -1);
    // With no source left to ask, the 2 it was created with comes through.
    EXPECT_EQ(sourceSide->GetSide(), 2);
}

TEST_F(StatusModuleTest, AVehicleTakesTheSideOfTheUnitItCarriesAndItsOwnShapes) {
    CVeskModuleStatusUnitCommon* rider = Unit(0, 3, CUnitKey::Make(7, CUnitKey::kEnemyMonster));
    ASSERT_NE(rider, nullptr);
    // Built directly and not through the actor manager, so it has no actor of its own and shows
    // its constructed values.
    CVeskModuleStatusVehicle vehicle;
    EXPECT_EQ(vehicle.GetVehicleId(), -1);
    EXPECT_EQ(vehicle.GetSide(), 0) << "carrying nobody";
    vehicle.m_shapeRadius = 60.0f;
    vehicle.m_shapeHeight = 150.0f;
    EXPECT_EQ(vehicle.GetAttachId(), 0);
    EXPECT_EQ(vehicle.GetSecondShapeType(), 0);
    // The second shape has figures of its own and does not follow the 60 and 150 set above.
    EXPECT_EQ(vehicle.GetSecondShapeRadius(), 200.0f);
    EXPECT_EQ(vehicle.GetSecondShapeHeight(), 250.0f);
    EXPECT_EQ(vehicle.GetSecondShapeOffset(), 130.0f);
    vehicle.m_linkedActor = rider->GetActor();
    vehicle.m_vehicleId = 4;
    // The side is asked of the linked actor: index 3 is on side 1, while an empty link gives 0.
    EXPECT_EQ(vehicle.GetSide(), 1);
    EXPECT_EQ(vehicle.GetVehicleId(), 4);
    vehicle.m_word = 0;
    // Term drops the link as well as the figures, so the vehicle no longer answers with the side
    // of a rider it has let go.
    vehicle.Term();
    EXPECT_EQ(vehicle.GetSide(), 0);
    EXPECT_EQ(vehicle.GetVehicleId(), -1);
    // The cleared state of this word is all bits set, not 0.
    EXPECT_EQ(vehicle.m_word, ~std::uint64_t{0});
    EXPECT_EQ(vehicle.GetShapeRadius(), 0.0f);
}

// Asked through the unit module's slots, a vehicle answers its own figures, and its
// timer runs down beside the unit's gauges.
TEST_F(StatusModuleTest, AVehicleAnswersItsFiguresAndRunsItsTimerDownWithTheGauges) {
    CVeskModuleStatusVehicle vehicle;
    // The calls go through the base type, as other code holding a unit makes them, so each answer
    // has to come from an override.
    CVeskModuleStatusUnitCommon& unit = vehicle;
    EXPECT_EQ(unit.GetStatA(), 400.0f);
    EXPECT_EQ(unit.GetMoveStat(), 20.0f);
    EXPECT_EQ(unit.GetStatFigureA(), 9.0f);
    EXPECT_EQ(unit.GetStatFigureE(), 16.0f);

    vehicle.m_timer = 1.0f;
    vehicle.m_timerValue = 7;
    // The step is taken off the timer and added to the gauge: 1 - 0.25 = 0.75 is left, and the
    // value beside it stays while time remains.
    unit.AdvanceGauges(0.25f, true, true);
    EXPECT_EQ(vehicle.m_gaugeA, 0.25f) << "the unit's update runs first";
    EXPECT_EQ(vehicle.m_runningTime, 0.25f);
    EXPECT_EQ(vehicle.m_timer, 0.75f);
    EXPECT_EQ(vehicle.m_timerValue, 7);
    // 0.75 - 1 would be below 0; the timer stops there and takes its value with it.
    unit.AdvanceGauges(1.0f, true, true);
    EXPECT_EQ(vehicle.m_timer, 0.0f) << "never below 0";
    EXPECT_EQ(vehicle.m_timerValue, 0) << "cleared when it runs out";

    vehicle.m_timer = 5.0f;
    vehicle.m_timerValue = 3;
    // Most of the 5 is still left. The false for gauge A ends the timer at once instead of taking
    // 0.5 off it.
    unit.AdvanceGauges(0.5f, false, true);
    EXPECT_EQ(vehicle.m_timer, 0.0f) << "gauge A not growing clears the pair";
    EXPECT_EQ(vehicle.m_timerValue, 0);
    EXPECT_EQ(vehicle.m_gaugeA, 0.0f);
}

// Crowd 2 stands at (5, 0, 7) with three joints; its unit type is 40.
class CrowdWorld : public OneUnitWorld {
public:
    bool GetMob(std::uint32_t index, SMobState* state) const override {
        if (index != 2) return false;
        state->jointCount = 3;
        state->crowdTypeId = 40;
        state->center = {5.0f, 0.0f, 7.0f, 1.0f};
        return true;
    }
    // Puts the joint's index in x so that a test can tell the joints apart. It answers any index,
    // so the limit at the joint count has to come from the status module.
    Vector4 GetMobJoint(std::uint32_t, std::uint32_t joint) const override {
        return {static_cast<float>(joint), 1.0f, 0.0f, 1.0f};
    }
};

TEST_F(StatusModuleTest, ACrowdUnitTakesItsJointsAndModelFromItsCrowdRecord) {
    CrowdWorld world;
    // Replaces the fixture's world with a local one. It has to be swapped back before the test
    // ends, or teardown would run with a pointer to a dead object.
    SetActionWorld(&world);
    S_VESK_CREATE_REQUEST request;
    request.kind = 37; // a parts kind
    // Id 449 belongs to crowd 2, as crowd ids run on from 447.
    request.id = 449;
    const auto* mob =
        static_cast<const CVeskModuleStatusMob*>(Actors().CreateFromCrowdRequest(request)->GetStatusModule());
    EXPECT_EQ(mob->m_jointCount, 3);
    EXPECT_EQ(mob->GetJointPosition(2).x, 2.0f);
    EXPECT_EQ(mob->GetJointPosition(3).x, 0.0f); // past the joint count: the origin
    EXPECT_EQ(mob->m_center.z, 7.0f);
    // The record's type 40 serves as the key id: 500 + 40. Unlike the parts unit above, a crowd of
    // a parts kind answers the body model here as well as in part 0.
    EXPECT_EQ(mob->GetModelResourceId(), 540);
    EXPECT_EQ(mob->GetPartResourceId(0), 540);
    // Part 2 is the key's part index 1.
    EXPECT_EQ(mob->GetPartResourceId(2), 601);
    SetActionWorld(&m_world);
}

TEST_F(StatusModuleTest, ACrowdUnitOutsideTheCrowdKeepsItsConstructedJoints) {
    CVeskModuleStatusMob mob;
    // No actor and an id outside the crowd, so Init finds no record and must leave the joints
    // alone.
    mob.SetIdentity(nullptr, 36, 703, 0);
    mob.Init();
    EXPECT_EQ(mob.m_jointCount, 0);
    const Vector4 joint = mob.GetJointPosition(0);
    EXPECT_EQ(joint.w, 1.0f);
    // The joints are built as points with w = 1, so reading one past a count of 0 gives the origin
    // and not a zero vector.
    EXPECT_EQ(mob.m_joints[255].w, 1.0f);
}

} // namespace

// --- weapons take their model from the weapon-set and weapon records ---

#include "game/data/Archive.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/MonsterFixData.h"
#include "tools/fixtures/ByteWriter.h"

namespace {

// Feeds one record to a table's own reader, as the data files would be read. The bytes are taken
// by value and so live until the read is over, while the archive works on their buffer. A negative
// result means that the record was refused.
template <class Table>
bool ReadRecord(fixtures::Bytes bytes) {
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    return Table::GetInstance()->ReadOneInsertOrReplace(ar) >= 0;
}

// Weapon 5 has the models 101..104; set 2's entry 1 names parts record 9 (model
// index 2) and entry 2 parts record 10 (model index 4, which names no model).
class WeaponStatusTest : public StatusModuleTest {
protected:
    // The tables are single shared instances and have to exist before a record can be read into
    // them.
    void SetUp() override {
        StatusModuleTest::SetUp();
        CAllWeaponFixData::Create();
        CAllBukataData::Create();
        CAllBukataPartsData::Create();
        fixtures::ByteWriter weapon;
        // 40 bytes: the id, 14 bytes of filler, the four model words and 16 more of filler.
        weapon.U16(5).Fill(14).U16(101).U16(102).U16(103).U16(104).Fill(16);
        ASSERT_TRUE(ReadRecord<CAllWeaponFixData>(weapon.Take()));
        fixtures::ByteWriter set;
        set.U8(2).U8(255).U8(255).U8(9).U8(255).U8(10).U8(255).U8(255).U8(255);
        ASSERT_TRUE(ReadRecord<CAllBukataData>(set.Take()));
        // Both records are 18 bytes long, with the id at byte 12 and the model index at byte 16.
        for (auto [id, index] : {std::pair<std::uint8_t, std::uint8_t>{9, 2}, {10, 4}}) {
            fixtures::ByteWriter parts;
            parts.Fill(12).U8(id).U8(0).U8(0).U8(0).U8(index).U8(0);
            ASSERT_TRUE(ReadRecord<CAllBukataPartsData>(parts.Take()));
        }
    }
    // Taken down in the reverse order of creation, so that no record outlives the one it refers to
    // and the next test starts with empty tables.
    void TearDown() override {
        CAllBukataPartsData::Destroy();
        CAllBukataData::Destroy();
        CAllWeaponFixData::Destroy();
        StatusModuleTest::TearDown();
    }
    // Makes a weapon for one entry of set 2 and returns the model it settles on. The ids have to
    // be in place before Init, because that is where the model is looked up; setupOnly keeps the
    // creation from initialising the actor too early.
    std::int32_t ModelOf(std::int32_t entry) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = 39;
        request.id = Actors().AllocateActorId(39);
        request.setupOnly = 1; // the pair that attaches a weapon fills it in, then initialises it
        CVeskDataBase* actor = Actors().CreateFromSpawnRequest(request);
        auto* status = static_cast<CVeskModuleStatusWeaponCommon*>(actor->GetStatusModule());
        status->m_weaponFixId = 5;
        status->m_bukataId = 2;
        status->m_bukataEntry = entry;
        actor->Init();
        return status->GetWeaponModelId();
    }
};

TEST_F(WeaponStatusTest, TheWeaponModelComesFromTheEntrysModelIndex) {
    // Entry 1 names parts record 9, whose model index is 2, and index 2 of the models 101 to 104
    // is 103.
    EXPECT_EQ(ModelOf(1), 103);
    EXPECT_EQ(ModelOf(2), -1); // model index 4: no model word
    EXPECT_EQ(ModelOf(0), -1); // an empty entry
    // Far past the last entry of the set: the answer is "no model", as for an empty one.
    EXPECT_EQ(ModelOf(255), -1);
}

} // namespace
