// The unit-type side of the actor resources without an archive: what a monster's AI
// combos flag in its cartridge, the camera motions a cartridge hands to the director,
// the alternate state's motion 0, which sub-resources a request asks for by the unit
// type's answers, the readiness of battle units, the battle menu's hold, the player
// and talk operations and the equipment swap.
#include "game/action/core/ActionPresentation.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorNotifications.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscLoader.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/UnitType.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/MotionCartridgeWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::MotionCartridgeWriter;

class RscUnitTestType final : public CUnitType {
public:
    explicit RscUnitTestType(const CUnitKey& key) : m_key(key) {}
    std::uint32_t GetPersonalId() const override { return 0xFFFFFFFFu; }
    std::uint32_t GetPersonalFamilyId() const override { return 0xFFFFFFFFu; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key;
};

class RscUnitTestWorld final : public IActionWorld {
public:
    bool GetUnitTypeRscValues(const CUnitKey& key, SUnitTypeRscValues* values) const override {
        const auto found = units.find(CUnitTypeManager::GetKeyIndex(key));
        if (found == units.end()) return false;
        *values = found->second;
        return true;
    }
    bool GetAiComboSet(std::int32_t id, SAiComboSetView* view) const override {
        if (id != comboSetId) return false;
        view->combos = combos.data();
        view->sizes = sizes.data();
        view->count = static_cast<std::uint32_t>(combos.size());
        return true;
    }
    bool GetUnitKeyOfUnit(std::uint32_t actor, CUnitKey* key) const override {
        const auto found = actors.find(actor);
        if (found == actors.end()) return false;
        *key = found->second;
        return true;
    }
    bool SwapEquipmentAppearance(const CUnitKey& a, const CUnitKey& b) override {
        swaps.emplace_back(a.id, b.id);
        return true;
    }
    std::int32_t GetScenarioId() const override { return scenario; }
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* unitSlot) const override {
        if (player != 0) return false;
        *unitSlot = kLeaderUnit;
        return true;
    }
    static constexpr std::uint32_t kLeaderUnit = 7;

    std::map<std::int32_t, SUnitTypeRscValues> units;
    std::map<std::uint32_t, CUnitKey> actors;
    std::int32_t comboSetId = -1;
    std::vector<const std::uint8_t*> combos;
    std::vector<std::uint32_t> sizes;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> swaps;
    std::int32_t scenario = -1;
};

class RscUnitTestPresentation final : public IActionPresentation {
public:
    bool HasSceneDirector() const override { return true; }
    void AddCameraMotion(std::uint32_t id, std::uint32_t view) override { cameras.emplace_back(id, view); }
    bool IsBattleMenuOpen() const override { return menuOpen; }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cameras;
    bool menuOpen = false;
};

class ActorResourceUnitsTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 16u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        CUnitTypeManager::Create();
        SetActionWorld(&world);
        SetActionPresentation(&presentation);
    }
    void TearDown() override {
        SetActionPresentation(nullptr);
        SetActionWorld(nullptr);
        CUnitTypeManager::Destroy();
        SystemHeap::Reset();
        std::free(m_heap);
    }
    // A unit type of the key the world answers these values for.
    void AddUnit(const CUnitKey& key, const SUnitTypeRscValues& values) {
        types.emplace_back(new RscUnitTestType(key));
        ASSERT_TRUE(CUnitTypeManager::GetInstance()->Add(types.back().get()));
        world.units[CUnitTypeManager::GetKeyIndex(key)] = values;
    }

    RscUnitTestWorld world;
    RscUnitTestPresentation presentation;
    std::vector<std::unique_ptr<RscUnitTestType>> types;
    void* m_heap = nullptr;
};

Bytes RscPlainEvent() { return Bytes(192, 0); }

// A combo of one step: the code, and the excluded variant bits.
Bytes RscCombo(std::uint8_t code, std::uint16_t excluded) {
    Bytes combo(20 + 112, 0);
    combo[10] = 1;
    combo[12] = static_cast<std::uint8_t>(excluded);
    combo[13] = static_cast<std::uint8_t>(excluded >> 8);
    combo[20] = code;
    return combo;
}

TEST_F(ActorResourceUnitsTest, MonsterCombosFlagTheEventsOfTheNodesTheyWalkToOncePerVariant) {
    using fixtures::MotionLinkFields;
    constexpr std::uint32_t kNoWalk = 1u << 3;
    MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0});
    const std::size_t swing = w.AddNode({.motionNumber = 10});
    const std::size_t back = w.AddNode({.motionNumber = 20});
    const std::size_t other = w.AddNode({.motionNumber = 30});
    const std::size_t excluded = w.AddNode({.motionNumber = 40});
    // Code 5 names the swing; the same code on a link the walk ignores comes first.
    w.AddLink(idle, {.inputA = 5, .target = 30, .flags = kNoWalk});
    w.AddLink(idle, {.inputA = 5, .target = 10});
    w.AddLink(idle, {.inputB = 7, .target = 40});
    // Out of the swing: the monster's way out (kind 1, no input) before the first link.
    w.AddLink(swing, {.inputA = 9, .target = 30});
    w.AddLink(swing, {.kind = 1, .target = 20});
    w.AddLink(back, {.kind = 1, .target = 0});
    for (std::size_t node : {idle, swing, back, other, excluded}) w.AddEvent(node, RscPlainEvent());
    const Bytes file = w.Build();

    const Bytes walked = RscCombo(5, 0);
    const Bytes skipped = RscCombo(7, 1u << 3);
    world.comboSetId = 4;
    world.combos = {walked.data(), skipped.data()};
    world.sizes = {static_cast<std::uint32_t>(walked.size()), static_cast<std::uint32_t>(skipped.size())};
    const CUnitKey monster = CUnitKey::Make(6, CUnitKey::kEnemyMonster);
    SUnitTypeRscValues values;
    values.variantNumber = 35; // bit 35 % 32 = 3
    values.comboSetId = 4;
    AddUnit(monster, values);
    const CUnitKey noVariant = CUnitKey::Make(7, CUnitKey::kEnemyMonster);
    AddUnit(noVariant, SUnitTypeRscValues{});

    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), monster));
    set.PrepareForUnit(noVariant);
    EXPECT_EQ(set.GetFlaggedVariants(), 0u);
    for (int pass = 0; pass < 2; ++pass) {
        set.PrepareForUnit(monster);
        const std::uint32_t expected[5] = {0, 8, 8, 0, 0};
        for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(set.GetEventVariantBits(i), expected[i]) << pass << " " << i;
        EXPECT_EQ(set.GetFlaggedVariants(), 8u);
    }
    // Without a combo set the bit is recorded and nothing flagged.
    world.comboSetId = -1;
    values.variantNumber = 1;
    world.units[CUnitTypeManager::GetKeyIndex(monster)] = values;
    set.PrepareForUnit(monster);
    EXPECT_EQ(set.GetFlaggedVariants(), 8u | 2u);
    EXPECT_EQ(set.GetEventVariantBits(1), 8u);
}

TEST_F(ActorResourceUnitsTest, CameraMotionsGoToTheDirectorForPartyMembersOnly) {
    MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0});
    w.AddCameraValue(idle, 0x10005);
    w.AddCameraValue(idle, 9);
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(3, CUnitKey::kFamilyMember)));
    EXPECT_TRUE(presentation.cameras.empty());
    // A monster without a battle entry that casts it is not shown either.
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(3, CUnitKey::kEnemyMonster)));
    EXPECT_TRUE(presentation.cameras.empty());
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(3, CUnitKey::kFamilyMember, 2)));
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{5, 0}, {9, 0}};
    EXPECT_EQ(presentation.cameras, expected);
    EXPECT_EQ(set.GetCameraMotionsAdded(), 2u);
}

class RscUnitCountingSource final : public IVeskMotionSource {
public:
    // Every motion is there (never read through): no fallback takes place.
    const fzgl::CMotionData2* Acquire(std::uint32_t id, bool* counted) override {
        *counted = true;
        ids.push_back(id);
        return reinterpret_cast<const fzgl::CMotionData2*>(&m_motion);
    }
    void Release(std::uint32_t) override {}
    std::vector<std::uint32_t> ids;

private:
    alignas(16) std::uint8_t m_motion[16] = {};
};

TEST_F(ActorResourceUnitsTest, TheAlternateStatePlaysClassedNodesOnMotionZero) {
    MotionCartridgeWriter w;
    const std::size_t plain = w.AddNode({.motionNumber = 0});
    const std::size_t classed = w.AddNode({.motionNumber = 1, .category = 2});
    w.MotionIds(plain, 0, 7).MotionIds(classed, 0, 8).MotionIds(classed, 1, 9);
    const Bytes file = w.Build();
    for (const bool alternate : {false, true}) {
        CVeskMotionCartridgeData set;
        ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(1, CUnitKey::kEnemyMonster)));
        RscUnitCountingSource source;
        set.AcquireMotions(source, 0, alternate);
        // A, then B and C of the classed node: B 9 or 0, C none or 0.
        const std::vector<std::uint32_t> expected =
            alternate ? std::vector<std::uint32_t>{7, 0, 0, 0} : std::vector<std::uint32_t>{7, 8, 9};
        EXPECT_EQ(source.ids, expected) << alternate;
        EXPECT_EQ(set.GetEntry(1)->motionIdA, alternate ? 0 : 8);
        set.ReleaseMotions(source);
    }
}

std::uint64_t RscRequested(std::uint32_t part) { return CVeskRscFlag::Bit(kRscGroupRequested, part); }

TEST_F(ActorResourceUnitsTest, RequestsAskForWhatTheUnitTypeHas) {
    const CUnitKey member = CUnitKey::Make(2, CUnitKey::kFamilyMember);
    SUnitTypeRscValues armed;
    armed.weaponIds[0] = 5;
    armed.weaponIds[1] = 250; // no weapon
    armed.extraModelId = 12;
    AddUnit(member, armed);
    const CUnitKey monster = CUnitKey::Make(8, CUnitKey::kEnemyMonster);
    SUnitTypeRscValues carrier;
    carrier.carriedItemId = 12;
    carrier.billboardModelId = 3;
    AddUnit(monster, carrier);

    struct Case {
        std::uint32_t stateFlags;
        std::int32_t scenario;
        std::uint32_t flags;
        std::uint64_t member, monster;
    };
    const std::uint64_t weapon = RscRequested(RSC_PART_WEAPON0);
    const std::uint64_t mark = RscRequested(RSC_PART_WEAPON_ANY);
    const std::uint64_t extra = RscRequested(RSC_PART_EXTRA_MODEL);
    const std::uint64_t item = RscRequested(RSC_PART_ITEM);
    const std::uint64_t billboard = RscRequested(RSC_PART_BILLBOARD) | CVeskRscFlag::kHasBillboard;
    const Case cases[] = {
        // A battle (state bit 0) on a billboard scenario: everything the types have.
        {1, 5, 0xEFF, weapon | mark | extra, item | billboard},
        // Without the marking bit, and without the item and billboard bits.
        {1, 5, 0x3F, weapon | extra, 0},
        // An inactive stage world is no battle: no extra model; scenario 6 no billboards.
        {4, 6, 0xEFF, weapon | mark, item},
    };
    const std::uint64_t parts = RscRequested(RSC_PART_WEAPON0) | RscRequested(RSC_PART_WEAPON1) | mark | extra | item |
                                billboard;
    for (const Case& c : cases) {
        world.scenario = c.scenario;
        CVeskRscLoader loader;
        loader.Init(c.stateFlags, nullptr);
        loader.RequestUnitType(member, false, c.flags);
        loader.RequestUnitType(monster, false, c.flags);
        ASSERT_NE(loader.GetInfoFlags(member), nullptr);
        EXPECT_EQ(loader.GetInfoFlags(member)->Get() & parts, c.member) << c.flags;
        EXPECT_EQ(loader.GetInfoFlags(monster)->Get() & parts, c.monster) << c.flags;
        // The monster's item is asked of its info while no item info holds it.
        EXPECT_FALSE(loader.IsItemReady(12));
        loader.Term();
    }
}

TEST_F(ActorResourceUnitsTest, BattleUnitsAreReadyByTheirKindAndTheirTypesInfo) {
    const CUnitKey member = CUnitKey::Make(2, CUnitKey::kFamilyMember);
    SUnitTypeRscValues values;
    values.sceneDirectorId = 4;
    AddUnit(member, values);
    world.actors = {{3, CUnitKey::Make(1, CUnitKey::kEnemyMonster)},
                    {4, CUnitKey::Make(0, CUnitKey::kArms)},
                    {5, member},
                    {6, CUnitKey::Make(1, 3)}};
    CVeskRscLoader loader;
    loader.Init(1, nullptr);
    struct Case {
        std::uint32_t slot;
        bool ready;
    };
    // A family unit without an info is not ready; neither is an unknown kind or slot.
    for (const Case& c : {Case{3, true}, Case{4, true}, Case{5, false}, Case{6, false}, Case{7, false}, Case{400, false}})
        EXPECT_EQ(loader.IsUnitSlotReady(c.slot, 0), c.ready) << c.slot;
    // With its info asked for and its director data (always loaded) in: ready.
    loader.RequestUnitType(member, true, 0x200);
    EXPECT_FALSE(loader.IsUnitSlotReady(5, 0)); // queued
    loader.LoadQueuedNow();
    EXPECT_TRUE(loader.IsUnitSlotReady(5, 3));
    loader.Term();
}

// A weapon model without a registration is skipped by the load, so neither the unit
// nor the weapon waits for it: both are ready once the rest is in.
TEST_F(ActorResourceUnitsTest, AWeaponModelWithoutARegistrationIsNotWaitedFor) {
    CWeaponFixData weapon{};
    weapon.Reset();
    weapon.id = 5;
    const std::uint16_t models[] = {8, 0xFFFF, 0xFFFF, 0xFFFF}; // 8 has no model record
    for (std::size_t i = 0; i < std::size(models); ++i) weapon.modelIds[i] = models[i];
    ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(weapon));
    const CUnitKey member = CUnitKey::Make(2, CUnitKey::kFamilyMember);
    SUnitTypeRscValues armed;
    armed.weaponIds[0] = 5;
    armed.sceneDirectorId = 4;
    AddUnit(member, armed);
    world.actors = {{5, member}};
    CVeskRscLoader loader;
    loader.Init(1, nullptr);
    EXPECT_FALSE(loader.IsWeaponReady(5)) << "nobody holds it yet";
    loader.RequestUnitType(member, true, 0x4 | 0x200);
    loader.LoadQueuedNow();
    EXPECT_TRUE(loader.IsUnitSlotReady(5, 0));
    EXPECT_TRUE(loader.IsWeaponReady(5));
    loader.Term();
    CAllWeaponFixData::Destroy();
}

TEST_F(ActorResourceUnitsTest, AnOpenBattleMenuHoldsTheCycleOutsideTownsAndCamp) {
    const CUnitKey member = CUnitKey::Make(2, CUnitKey::kFamilyMember);
    AddUnit(member, SUnitTypeRscValues{});
    presentation.menuOpen = true;
    for (const std::uint32_t stateFlags : {1u, 2u}) {
        CVeskRscLoader loader;
        loader.Init(stateFlags, nullptr);
        loader.RequestUnitType(member, false, 0x200);
        loader.SetPass(0);
        loader.GetDynamicState(member)->distance = 100.0f;
        loader.Step();
        loader.Step();
        // Towns and camp (mode 7) select while the menu is open.
        EXPECT_EQ(loader.GetQueuedCount(), stateFlags == 2 ? 1u : 0u) << stateFlags;
        loader.Term();
    }
}

TEST_F(ActorResourceUnitsTest, PlayerOperationsTellThePlayersActorAndTalkLoadsNothing) {
    const CUnitKey leader = CUnitKey::Make(0, CUnitKey::kFamilyMember, 0);
    AddUnit(leader, SUnitTypeRscValues{});
    CVeskRscLoader loader;
    loader.Init(1, nullptr);
    // Nobody controls party slot 1: no player info.
    loader.RequestPlayer(CUnitKey::Make(1, CUnitKey::kFamilyMember, 1), true, 0x200);
    EXPECT_EQ(loader.GetQueuedCount(), 0u);
    loader.RequestPlayer(leader, true, 0x200);
    EXPECT_TRUE(loader.GetPlayerInfo(0).IsValid());
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    EXPECT_TRUE(loader.LoadQueuedNow());
    EXPECT_TRUE(loader.GetPlayerInfo(0).flags.Test(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_DIRECTOR)));

    // The equipment release marks the actor when the batch is prepared; the reload,
    // when it is over.
    EXPECT_TRUE(loader.QueuePlayerOperation(leader, CVeskRscLoader::kOpReleasePlayerEquipment));
    EXPECT_TRUE(loader.QueuePlayerOperation(leader, CVeskRscLoader::kOpReloadPlayer));
    EXPECT_FALSE(loader.QueuePlayerOperation(leader, CVeskRscLoader::kOpLoad));
    loader.Step();
    loader.Step();
    EXPECT_EQ(loader.GetState(), 2);
    EXPECT_EQ(TakeActorNotifications(RscUnitTestWorld::kLeaderUnit), CVeskRscLoader::kNotifyEquipmentRelease);
    EXPECT_EQ(TakeActorNotifications(RscUnitTestWorld::kLeaderUnit), 0u); // the reading clears it
    loader.Step();
    EXPECT_EQ(loader.GetState(), 2); // a reload waits like a release
    loader.Term();
    EXPECT_EQ(TakeActorNotifications(RscUnitTestWorld::kLeaderUnit), 0u);

    loader.Init(1, nullptr);
    loader.RequestPlayer(leader, true, 0x200);
    loader.LoadQueuedNow();
    EXPECT_TRUE(loader.QueuePlayerOperation(leader, CVeskRscLoader::kOpReloadPlayer));
    loader.LoadQueuedNow();
    EXPECT_EQ(TakeActorNotifications(RscUnitTestWorld::kLeaderUnit), CVeskRscLoader::kNotifyReloaded);
    for (std::uint32_t other : {0u, 1u, 315u, 316u}) EXPECT_EQ(TakeActorNotifications(other), 0u) << other;

    // The talk info is always there; its load is chosen first and reports failure
    // with nothing loaded.
    EXPECT_FALSE(loader.HasNoTalkRequest());
    loader.RequestTalk();
    loader.SetPass(0);
    loader.Step();
    loader.Step();
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    EXPECT_FALSE(loader.LoadQueuedNow());
    EXPECT_EQ(loader.GetTalkInfo().flags.Get() & CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_BODY), 0u);
    loader.Term();
}

TEST_F(ActorResourceUnitsTest, EquipmentSwapsOnlyBetweenExistingUnitTypes) {
    const CUnitKey a = CUnitKey::Make(2, CUnitKey::kFamilyMember);
    const CUnitKey b = CUnitKey::Make(3, CUnitKey::kFamilyMember);
    AddUnit(a, SUnitTypeRscValues{});
    AddUnit(b, SUnitTypeRscValues{});
    CVeskRscLoader loader;
    loader.SwapEquipmentAppearance(a, CUnitKey::Make(9, CUnitKey::kFamilyMember));
    EXPECT_TRUE(world.swaps.empty());
    loader.SwapEquipmentAppearance(a, b);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {{2, 3}};
    EXPECT_EQ(world.swaps, expected);
}

TEST_F(ActorResourceUnitsTest, ArmsInfosAskForBodyAndMotionByUnitType) {
    const CUnitKey arms = CUnitKey::Make(1, CUnitKey::kArms);
    AddUnit(arms, SUnitTypeRscValues{});
    CVeskRscLoader loader;
    loader.Init(1, nullptr);
    EXPECT_EQ(RequestUnitTypeResources(arms, true, 0xEFF), 0u); // no loader installed: nothing
    loader.RequestUnitType(arms, true, 0xEFF);
    // Nothing of it is loaded yet: the second request takes an info of its own, and a
    // battle keeps two.
    loader.RequestUnitType(arms, true, 0xEFF);
    EXPECT_EQ(loader.GetQueuedCount(), 2u);
    loader.RequestUnitType(CUnitKey::Make(2, CUnitKey::kArms), true, 0x1);
    EXPECT_EQ(loader.GetQueuedCount(), 2u);
    // Only the body and the motion pack, whatever else the flags ask.
    loader.LoadQueuedNow();
    EXPECT_FALSE(loader.IsUnitTypeReady(arms)); // no manager set: nothing loads
    loader.ReleaseUnitType(arms, 0x3);
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    loader.LoadQueuedNow();
    loader.RequestUnitType(CUnitKey::Make(3, CUnitKey::kArms), true, 0x3); // room again
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    loader.Term();
}

// Monster and arms infos stand for every unit type of the same body model and
// scene-director id; a key whose type is gone matches nothing.
TEST_F(ActorResourceUnitsTest, MonsterAndArmsInfosMatchUnitTypesOfTheSameLook) {
    SUnitTypeRscValues look;
    look.modelResourceId = 40;
    look.sceneDirectorId = 9;
    SUnitTypeRscValues otherDirector = look;
    otherDirector.sceneDirectorId = 10;
    SUnitTypeRscValues otherBody = look;
    otherBody.modelResourceId = 41;
    for (const std::uint8_t kind : {CUnitKey::kArms, CUnitKey::kEnemyMonster}) {
        const CUnitKey own = CUnitKey::Make(1, kind);
        AddUnit(own, look);
        const CUnitType* ownType = types.back().get();
        AddUnit(CUnitKey::Make(2, kind), look);
        const CUnitType* same = types.back().get();
        AddUnit(CUnitKey::Make(3, kind), otherDirector);
        const CUnitType* director = types.back().get();
        AddUnit(CUnitKey::Make(4, CUnitKey::kAllyMonster), otherBody);
        const CUnitType* body = types.back().get();
        CVeskArmsRscInfo arms;
        CVeskMonsterRscInfo monster;
        CVeskRscInfoBase& info = kind == CUnitKey::kArms ? static_cast<CVeskRscInfoBase&>(arms) : monster;
        arms.key = own;
        monster.key = own;
        EXPECT_TRUE(info.MatchesUnit(ownType)) << int{kind};
        EXPECT_TRUE(info.MatchesUnit(same)) << int{kind};
        EXPECT_FALSE(info.MatchesUnit(director)) << int{kind};
        EXPECT_FALSE(info.MatchesUnit(body)) << int{kind};
        EXPECT_FALSE(info.MatchesUnit(nullptr)) << int{kind};
        arms.key = monster.key = CUnitKey::Make(60, kind);
        EXPECT_FALSE(info.MatchesUnit(same)) << int{kind};
        for (const CUnitKey key : {own, CUnitKey::Make(2, kind), CUnitKey::Make(3, kind)})
            CUnitTypeManager::GetInstance()->RemoveUnitType(key);
        CUnitTypeManager::GetInstance()->RemoveUnitType(CUnitKey::Make(4, CUnitKey::kAllyMonster));
    }
}

} // namespace

// A unit's monster resources are its body record's part models (300 + part, parts under
// 400); the index-th of the first three, ~0 past them or without parts.
TEST_F(ActorResourceUnitsTest, AUnitsMonsterResourcesAreItsBodysPartModels) {
    CBodyModelResourceData body;
    body.Reset();
    body.id = 12;
    body.attributes = 1;
    const std::int16_t parts[] = {5, -1, 450, 7, 399, 9};
    for (std::size_t i = 0; i < std::size(parts); ++i) body.partsModelIds[i] = parts[i];
    CBodyModelResourceData bare = body;
    bare.id = 13;
    bare.attributes = 0; // parts listed, but the record says it has none
    ASSERT_TRUE(fixtures::PutTableRecord<CAllBodyModelResourceData>(body));
    ASSERT_TRUE(fixtures::PutTableRecord<CAllBodyModelResourceData>(bare));
    const CUnitKey monster = CUnitKey::Make(8, CUnitKey::kEnemyMonster);
    const CUnitKey plain = CUnitKey::Make(9, CUnitKey::kEnemyMonster);
    SUnitTypeRscValues withParts, without;
    withParts.modelResourceId = 12;
    without.modelResourceId = 13;
    AddUnit(monster, withParts);
    AddUnit(plain, without);
    std::int32_t ids[CBodyModelResourceData::kPartsModels] = {};
    ASSERT_EQ(CollectPartModelIds(monster, ids), 4u);
    EXPECT_EQ(ids[0], 305);
    EXPECT_EQ(ids[1], 307);
    EXPECT_EQ(ids[2], 699);
    EXPECT_EQ(ids[3], 309);
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 305}, {1, 307}, {2, 699}, {3, 0xFFFFFFFFu}};
    for (const auto& [index, id] : cases) EXPECT_EQ(GetUnitMonsterResourceId(monster, index), id) << index;
    EXPECT_EQ(GetUnitMonsterResourceId(plain, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetUnitMonsterResourceId(CUnitKey::Make(10, CUnitKey::kEnemyMonster), 0), 0xFFFFFFFFu) << "no unit type";
    CAllBodyModelResourceData::Destroy();
}

// A weapon's resources are 700 + each model id under 400 whose model and texture are
// registered; a weapon without a record, or past 199, has none.
TEST_F(ActorResourceUnitsTest, AWeaponsResourcesAreItsRegisteredModels) {
    CWeaponFixData weapon{};
    weapon.Reset();
    weapon.id = 5;
    const std::uint16_t models[] = {3, 0xFFFF, 6, 8}; // 8 has no model record
    for (std::size_t i = 0; i < std::size(models); ++i) weapon.modelIds[i] = models[i];
    ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(weapon));
    for (std::int16_t id : {3, 6}) {
        CModelResourceData model{};
        model.Reset();
        model.id = id;
        model.firstModelRef = static_cast<std::int16_t>(id + 10);
        model.secondModelRef = static_cast<std::int16_t>(id + 20);
        ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponModelResourceData>(model));
    }
    std::int32_t ids[4] = {};
    ASSERT_EQ(CollectWeaponResourceIds(ids, 5), 2u);
    EXPECT_EQ(ids[0], 703);
    EXPECT_EQ(ids[1], 706);
    EXPECT_EQ(CollectWeaponResourceIds(ids, 6), 0u) << "no record";
    EXPECT_EQ(CollectWeaponResourceIds(ids, 205), 0u);
    CAllWeaponModelResourceData::Destroy();
    CAllWeaponFixData::Destroy();
}
