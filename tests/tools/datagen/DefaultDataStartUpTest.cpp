// The generated default data under the game's own start-up loads, per text language
// (one Latin-script language, Korean, Traditional Chinese): the entries each load
// reads, every loader answering true, the written content arriving, and no failed
// read in the log.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/SpawnWaves.h"
#include "game/data/UnitType.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "source/system/RealTimeUpdater.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/AppData.h"
#include "game/data/FixTableList.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameTextSet.h"
#include "game/data/BattleFixData.h"
#include "game/data/NameText.h"
#include "game/data/TalkFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/RewardFixData.h"
#include "game/data/RewardManager.h"
#include "game/battle/BattleRewards.h"
#include "game/data/SkillFixData.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/effect/EffectFileTrial.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/emit/EffectRandom.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "game/ui/MovieSubtitle.h"
#include "game/ui/TextDrawer.h"
#include "platform/Memory.h"
#include "source/system/LogFile.h"
#include "source/system/BlockHeap.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/MotionCartridges.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/VoiceManager.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundResourceLock.h"
#include "tests/sound/SoundTestRig.h"

#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"

#include "game/data/AutoAttackFixData.h"

#include "game/data/SkillFixData.h"
#include "game/data/CharacterFixData.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

void EnsureDatagenTestHeap() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 256u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    ASSERT_TRUE(ready);
}

std::vector<std::int32_t> g_datagenReads;
void RecordDatagenRead(std::int32_t id) { g_datagenReads.push_back(id); }

std::set<std::int32_t> TakeDatagenReads() {
    std::set<std::int32_t> reads(g_datagenReads.begin(), g_datagenReads.end());
    g_datagenReads.clear();
    return reads;
}

struct StartUpLanguage {
    const char* name;
    std::uint32_t id;
    std::set<std::int32_t> tableEntries; // what CAppData::Initialize reads
    std::set<std::int32_t> textEntries;  // the nine groups
    const char* firstProtagonist;        // main row 0, in the language's encoding
    const char* secondProtagonist;       // main row 11
    const char* secondAllyName;          // ally 1, line 0
};

const StartUpLanguage kStartUpLanguages[] = {
    {"English", 0, {119, 120, 121, 122, 123, 6984, 6989, 6990, 6991}, {1, 8, 15, 22, 29, 36, 43, 50, 57}, "Aren",
     "Lysa", "Stone Warden"},
    {"Korean", 4, {119, 120, 121, 122, 123}, {5, 12, 19, 26, 33, 40, 47, 54, 61}, "\xBE\xC6\xB7\xBB",
     "\xB8\xAE\xBB\xE7", "\xB9\xD9\xC0\xA7\x20\xC6\xC4\xBC\xF6\xB2\xDB"},
    {"TraditionalChinese", 6, {119, 120, 121, 122, 123}, {7, 14, 21, 28, 35, 42, 49, 56, 63}, "\xA8\xC8\xAD\xDB",
     "\xB2\xFA\xB2\xEF", "\xA9\xA5\xA5\xDB\xA6\x75\xBD\xC3"},
};

class DefaultDataStartUp : public FsFixture, public ::testing::WithParamInterface<StartUpLanguage> {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        EnsureDatagenTestHeap();
        StartSystem();
        CMain::Instance()->SetQuitFlag(0);
        savedLanguage_ = GetTextLanguage();
        SetTextLanguage(GetParam().id);
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        ASSERT_TRUE(OpenDataArchive());
        CAppData::Create();
        ASSERT_NE(CAppData::GetInstance(), nullptr);
        g_datagenReads.clear();
        SetArchiveReadObserver(RecordDatagenRead);
    }
    void TearDown() override {
        SetArchiveReadObserver(nullptr);
        UnloadGameTextSet();
        CAppData::Destroy();
        CloseDataArchive();
        ResetLogFileForNewRun();
        if (log_ != nullptr) std::fclose(log_);
        SetTextLanguage(savedLanguage_);
        FsFixture::TearDown();
    }

    std::string LogText() const { return ReadCapturedLog(log_); }

    std::uint32_t savedLanguage_ = 0;
    std::FILE* log_ = nullptr;
};

// Reads every sub-file of container 119 and every own resource again, asking each
// table's own loader.
void ExpectEveryLoaderAnswersTrue(bool latinScript) {
    CPackedContainer container;
    ASSERT_TRUE(LoadArchiveContainer(container, kFixDataContainerId));
    ASSERT_EQ(container.GetCount(), 67u);
    auto readSubFile = [&](IAllDataPolymorphism& table, std::uint32_t index) {
        std::uint8_t none = 0;
        std::uint8_t* item = container.GetItem(index);
        const std::uint32_t size = container.GetItemSize(index);
        CArchive ar;
        ar.Open(ArchiveMode::Read, size, size != 0 ? item : &none);
        return table.ReadAll(ar, false);
    };
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        auto* table = Entry::Table::GetInstance();
        if (table == nullptr) return;
        if constexpr (Entry::kSubFile >= 0) {
            EXPECT_TRUE(readSubFile(*table, Entry::kSubFile)) << Entry::kSubFile;
        }
        if constexpr (Entry::kResource != 0) {
            EXPECT_TRUE(table->Load(Entry::kResource)) << Entry::kResource;
        }
    });
    CAllSituationVoiceFixData& voices = *CAllSituationVoiceFixData::GetInstance();
    EXPECT_TRUE(readSubFile(*voices.GetDuetVoiceTable(0), 54));
    EXPECT_TRUE(readSubFile(*voices.GetDuetVoiceTable(1), 55));
    container.Release();
    if (!latinScript) return;
    CAllTalkFixDataManager& talks = *CAllTalkFixDataManager::GetInstance();
    EXPECT_TRUE(talks.LatinBattleScenario().Load(6990));
    EXPECT_TRUE(talks.LatinBattleGeneric().Load(6991));
    for (std::uint32_t entry = 6984; entry <= 6988; ++entry) {
        EXPECT_TRUE(CAllTextWordFixDataManager::GetInstance()->Load(entry)) << entry;
    }
}

TEST_P(DefaultDataStartUp, LoadsEveryTableTextAndBlockWithoutAFailedRead) {
    const StartUpLanguage& language = GetParam();
    const bool latinScript = language.id != 4 && language.id != 6;

    CAppData::GetInstance()->Initialize();
    EXPECT_EQ(TakeDatagenReads(), language.tableEntries);
    // The tables with a source hold its records; the post-load steps ran over them.
    const CItemFixData* item = CAllItemFixData::GetInstance()->GetById(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->purchasePrice, 400);
    EXPECT_EQ(CAllItemFixData::GetInstance()->GetCount(), 6);
    // The alchemist's first recipe: two Iron Ore (item 10) and a Moon Water (11), both
    // materials of the material bag, make a Moon Ring (accessory 8).
    const CHermeticRecipeFixData* recipe = CAllHermeticRecipeFixData::GetInstance()->GetById(9);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->materialIds[0], 10);
    EXPECT_EQ(recipe->materialCounts[0], 2);
    EXPECT_EQ(recipe->materialIds[1], 11);
    EXPECT_EQ(recipe->materialCounts[1], 1);
    EXPECT_EQ(recipe->materialKinds[0] | recipe->materialKinds[1], 0);
    EXPECT_EQ(recipe->productAccessoryId, 8);
    for (std::uint16_t material : recipe->materialIds) {
        const CItemFixData* m = CAllItemFixData::GetInstance()->GetById(material);
        ASSERT_NE(m, nullptr) << material;
        EXPECT_EQ(m->bag, 0) << material;
    }
    EXPECT_EQ(CAllAllyMonsterData::GetInstance()->GetCount(), 2);
    EXPECT_EQ(CAllAllyMonsterData::GetInstance()->validCount, 2u);
    EXPECT_EQ(CAllFamilyData::GetInstance()->GetActorId(1), 1u);
    EXPECT_EQ(CAllFamilyData::GetInstance()->GetActorId(11), 11u);
    // The leader fights with the set whose first swing carries the swing's effects.
    EXPECT_EQ(CAllFamilyData::GetInstance()->GetById(0)->battleMotionCategory, datagen::kLeaderMotionSet);
    // The generated families grow to level 99 inside the experience's range, and each
    // has a magic tree of its own at its job row and weapon type naming its twelve spells.
    struct FamilyTree {
        std::int32_t family, row, column, firstSpell;
    };
    for (const FamilyTree& f : {FamilyTree{0, 0, 0, 100}, FamilyTree{1, 1, 1, 112}, FamilyTree{11, 2, 1, 124}}) {
        const CGrowFixData* growth = CAllGrowFixData::GetInstance()->GetById(f.family);
        ASSERT_NE(growth, nullptr) << f.family;
        EXPECT_EQ(growth->GetLevelRow(99)->exp, 9411920u);
        EXPECT_EQ(growth->GetLevelRow(2)->level, 2);
        const CFamilyData* family = CAllFamilyData::GetInstance()->GetById(f.family);
        ASSERT_NE(family, nullptr) << f.family;
        EXPECT_EQ(family->jobRow, f.row) << f.family;
        const CSkillSystemFixData* tree = FindSkillSystemRecord(*CAllSkillSystemFixData::GetInstance(), f.row, f.column);
        ASSERT_NE(tree, nullptr) << f.family;
        EXPECT_EQ(tree->GetSkillId(0), f.firstSpell);
        EXPECT_NE(CAllSkillFixData::GetInstance()->GetById(tree->GetSkillId(11)), nullptr);
    }
    // The twins' personal records: personal 0 of personal family 0, personal 1 (which
    // family 1 shares) of family 11.
    const std::int32_t personalOf[3][2] = {{0, 0}, {1, 1}, {11, 1}};
    for (const auto& [familyId, personalId] : personalOf)
        EXPECT_EQ(CAllFamilyData::GetInstance()->GetById(familyId)->personalId, personalId) << familyId;
    ASSERT_NE(CAllPersonalFixData::GetInstance()->GetById(0), nullptr);
    ASSERT_NE(CAllPersonalFixData::GetInstance()->GetById(1), nullptr);
    EXPECT_EQ(CAllPersonalFixData::GetInstance()->GetById(0)->familyId, 0);
    EXPECT_EQ(CAllPersonalFixData::GetInstance()->GetById(1)->familyId, 11);
    // The action list's actions: every condition kind, and actions of both types.
    std::set<std::int32_t> conditions, types;
    for (const CActionOperateFixData& action : *CAllActionOperateFixData::GetInstance()) {
        conditions.insert(action.availability);
        types.insert(action.optionFlag);
    }
    EXPECT_EQ(conditions, (std::set<std::int32_t>{0, 1, 2, 3, 255}));
    EXPECT_EQ(types, (std::set<std::int32_t>{0, 1}));
    // The camera-control records: the opening flight 1 -> 2 -> 3 and the one-record 4,
    // flown end to end by view 0 as the test battle's opening asks.
    {
        const CAllCameraCtlFixData& cameras = *CAllCameraCtlFixData::GetInstance();
        std::vector<std::int32_t> chain;
        for (std::int32_t id = 1; id >= 0 && chain.size() < 8;) {
            const CCameraCtlFixData* record = cameras.GetById(id);
            ASSERT_NE(record, nullptr) << id;
            chain.push_back(id);
            id = record->nextId;
        }
        EXPECT_EQ(chain, (std::vector<std::int32_t>{1, 2, 3}));
        ASSERT_NE(cameras.GetById(4), nullptr);
        EXPECT_EQ(cameras.GetById(4)->nextId, -1);
        CViewManager::Create();
        CCameraManager::Create();
        ASSERT_TRUE(CreateRealTimeUpdater());
        CCameraManager& camera = *CCameraManager::Get();
        camera.Begin();
        const Vector4 base{32000.0f, 90.0f, 32000.0f, 1.0f};
        ASSERT_TRUE(camera.SetupFlyThroughFromData(0, 1, Vector4{32000.0f, 200.0f, 32000.0f, 1.0f}, base, 30, 30, 10, 0));
        EXPECT_EQ(camera.GetPath(0)->GetTotalFrames(), 120.0f);
        std::uint32_t steps = 0;
        bool above = true;
        while (!camera.IsFlyThroughFinished(0) && steps < 400) {
            CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, steps + 1);
            UpdateCameraManager();
            above = above && CViewManager::Get()->GetView(0)->eye.y > base.y;
            ++steps;
        }
        EXPECT_TRUE(camera.IsFlyThroughFinished(0));
        EXPECT_LE(steps, 126u);
        EXPECT_TRUE(above) << "the eyes fly above the field";
        const SCameraPathPoint& last = camera.GetPath(0)->eyePoints[3];
        EXPECT_NEAR(CViewManager::Get()->GetView(0)->eye.x, last.x, 1.0f);
        EXPECT_NEAR(CViewManager::Get()->GetView(0)->eye.z, last.z, 1.0f);
        camera.End();
        DestroyRealTimeUpdater();
        CCameraManager::Destroy();
        CViewManager::Destroy();
    }
    // The camp's own talks; of the battle talks only the battles' opening one, which
    // speaks generated voice line 0 in every language's tables.
    const CTalkFixDataCommon* campTalk = GetTalkRecord(3, 70);
    ASSERT_NE(campTalk, nullptr);
    EXPECT_EQ(campTalk->GetActiveSpeakerId(), 11);
    const CTalkFixDataCommon* opening = GetBattleScenarioTalk(0);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->GetVoiceId(), 0);
    EXPECT_EQ(opening->GetActiveSpeakerId(), 0);
    EXPECT_EQ(GetBattleScenarioTalk(1), nullptr);
    EXPECT_EQ(GetBattleGenericTalk(0), nullptr);
    // The command and hold rows of the motion sets, as the command assist finds them.
    for (std::int32_t set = 1; set <= 3; ++set) {
        const CAutoAttackData* first = FindAutoAttack(set, 1);
        ASSERT_NE(first, nullptr) << set;
        EXPECT_EQ(first->conditionKinds[0], 1);
        EXPECT_EQ(first->skillId, 250);
        EXPECT_EQ(first->followUps[0], 2);
        EXPECT_EQ(first->followUps[1], -1);
        EXPECT_NE(FindAutoAttack(set, 2), nullptr);
        EXPECT_EQ(FindAutoAttack(set, 3), nullptr);
        const CHoldAttackData* hold = FindHoldAttack(set, 1);
        ASSERT_NE(hold, nullptr) << set;
        EXPECT_EQ(hold->countA, 1);
        EXPECT_TRUE(hold->AllowsSlot(2));
        EXPECT_FALSE(hold->AllowsSlot(1));
        EXPECT_EQ(hold->countB, 1);
        EXPECT_EQ(hold->listC[0], 1);
        EXPECT_EQ(hold->listD[0], 1);
    }
    EXPECT_EQ(FindAutoAttack(4, 1), nullptr);
    // The default hold record's weapon set hangs its one part on the right hand, under
    // column value 0, with the bearer's own weapon model.
    const CBukataData* set = CAllBukataData::GetInstance()->GetById(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetPartId(0), 0);
    EXPECT_EQ(set->GetKey(0), 0);
    EXPECT_EQ(set->GetPartId(1), 255);
    const CBukataPartsData* part = CAllBukataPartsData::GetInstance()->GetById(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, 20);
    EXPECT_NE(part->flags & CBukataPartsData::kWearerModel, 0);
    // The generated body model is shown as modelled: a missing scale would show its
    // display units and crowds at 1 % of their size.
    EXPECT_EQ(BodyModelScaleOf(0), 1.0f);
    // The save frame loads again: the same entries, the same tables.
    CAppData::GetInstance()->Initialize();
    EXPECT_EQ(TakeDatagenReads(), language.tableEntries);
    EXPECT_EQ(CAllItemFixData::GetInstance()->GetCount(), 6);
    ExpectEveryLoaderAnswersTrue(latinScript);
    TakeDatagenReads();

    LoadGameTextSet();
    EXPECT_EQ(TakeDatagenReads(), language.textEntries);
    ASSERT_TRUE(GameTextSet().IsLoaded());
    EXPECT_STREQ(GameTextSet().GetGameText(0), language.firstProtagonist);
    EXPECT_STREQ(GameTextSet().GetGameText(11), language.secondProtagonist);
    // Each action has its command, name and description.
    for (const CActionOperateFixData& action : *CAllActionOperateFixData::GetInstance()) {
        const auto id = static_cast<std::uint32_t>(action.id);
        EXPECT_STRNE(GameTextSet().GetText6(id), "") << id;
        EXPECT_STRNE(GameTextSet().GetText6Alt(id), "") << id;
        EXPECT_STRNE(GameTextSet().GetText6Column2(id), "") << id;
    }

    LoadAllyMonsterText();
    EXPECT_EQ(TakeDatagenReads(), std::set<std::int32_t>{static_cast<std::int32_t>(141 + language.id)});
    ASSERT_TRUE(GameTextSet().IsAllyMonsterTextLoaded());
    char line[64];
    GameTextSet().FormatAllyMonsterText(line, sizeof line, 1, 0);
    EXPECT_STREQ(line, language.secondAllyName);

    GameParameterBlocks::Create();
    const GameParameterBlocks& blocks = *GameParameterBlocks::GetInstance();
    EXPECT_EQ(blocks.Get(65, 0), 1);   // upgrade value
    EXPECT_EQ(blocks.Get(65, 6), 3);   // usable slots
    EXPECT_EQ(blocks.Get(65, 10), 60); // material bag
    EXPECT_EQ(blocks.Get(65, 14), 200); // equipment bag
    EXPECT_EQ(blocks.Get(65, 17), 999);
    EXPECT_EQ(blocks.Get(61, 38), 20); // carry-over skill points
    EXPECT_EQ(blocks.Get(2, 315), 12);  // frames held through the input window
    EXPECT_EQ(blocks.Get(62, 3), 2000); // the command assist's targeting distance
    EXPECT_EQ(blocks.Get(0, 2), 100); // the camera speed of the middle level
    EXPECT_EQ(blocks.Get(0, 17), 300); // the lock-on turn's near distance
    GameParameterBlocks::Destroy();
    const std::set<std::int32_t> blockReads = TakeDatagenReads();
    EXPECT_EQ(blockReads.size(), 43u);
    EXPECT_EQ(*blockReads.begin(), 76);
    EXPECT_EQ(*blockReads.rbegin(), 118);

    EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
}

// A felled monster's gold is thrown as coins (the amount's tier gives their count) and
// its reward table draws items whose drops wear a look the item models hold.
TEST_P(DefaultDataStartUp, EveryMonstersGoldThrowsCoinsAndItsTableDrawsADropWithALook) {
    CAppData::GetInstance()->Initialize();
    GameParameterBlocks::Create();
    ASSERT_GT(CAllMonsterData::GetInstance()->GetCount(), 0);
    for (const CMonsterData& monster : *CAllMonsterData::GetInstance()) {
        CRewardItem gold;
        gold.Init();
        gold.kind = 0;
        gold.noticeFlag = 0;
        gold.amount = monster.Word(22);
        ASSERT_GT(gold.amount, 0) << monster.id;
        EXPECT_GT(GetRewardItemPieceCount(gold), 0) << "the gold of monster " << monster.id << " throws no coins";
        const CRewardTableData* table = CAllRewardTableData::GetInstance()->GetById(monster.GetRewardTableId(0));
        ASSERT_NE(table, nullptr) << monster.id;
        std::uint32_t drops = 0;
        for (std::uint32_t i = 0; i < CRewardTableData::kEntries; ++i) {
            if (table->contentIds[i] <= 0) continue;
            CRewardItem prize;
            ASSERT_TRUE(SetupRewardItem(&prize, table->contentIds[i])) << monster.id << " entry " << i;
            EXPECT_EQ(prize.kind, 1) << monster.id;
            EXPECT_NE(CAllItemFixData::GetInstance()->GetById(prize.id), nullptr) << monster.id;
            ASSERT_GE(prize.dropLook, 0);
            EXPECT_NE(CAllItemModelResourceData::GetInstance()->GetById(prize.dropLook), nullptr) << monster.id;
            ++drops;
        }
        EXPECT_GT(drops, 0u) << monster.id;
    }
    GameParameterBlocks::Destroy();
}

TEST_P(DefaultDataStartUp, TheSoundManagersLoadEveryCommonBankAndTheSoundTables) {
    plat::snd::MixerKnobs knobs;
    knobs.sink = plat::snd::SinkKind::kNullStepped;
    plat::snd::SetMixerKnobs(knobs);
    soundtest::CountingAllocator allocator;
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Create(0, fzgl::SoundDeviceDesc{}, &allocator);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(InitSoundManagers());
    ASSERT_TRUE(LoadSoundData());
    // The first sound of every common category plays: each bank holds real sounds.
    for (std::uint32_t category : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
        EXPECT_TRUE(PlaySE(category * 128, kSERepeatOk, nullptr, 1.0f, 0.0f, 60, 0.0f)) << category;
    EXPECT_EQ(CountSEEntries(), 10u);
    EXPECT_EQ(IsPrioritySE(1), 1u);
    EXPECT_EQ(IsPrioritySE(2), 0u);
    ASSERT_NE(GetBGMVolumeFactor(5), nullptr);
    EXPECT_EQ(*GetBGMVolumeFactor(5), 1.0f);
    EXPECT_EQ(GetVoiceManager()->GetVoiceCount(0), 3u);
    TermSoundManagers();
    fzgl::SoundReleaseRef(device);
    plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    EXPECT_EQ(allocator.CountUsedBlocks(), 0u);
    EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
}

TEST_P(DefaultDataStartUp, TheOpeningMovieHasItsCaptionsInTheLanguage) {
    CAppData::GetInstance()->Initialize();
    // The captions are laid out by the text drawer, which reads its font page.
    CTextDrawer::Create();
    TakeDatagenReads();
    CMovieSubtitle subtitle;
    ASSERT_TRUE(subtitle.Load(1));
    EXPECT_EQ(TakeDatagenReads(), std::set<std::int32_t>{static_cast<std::int32_t>(188 + GetParam().id)});
    EXPECT_EQ(subtitle.GetCueCount(), 2u);
    subtitle.Update(20, 1);
    EXPECT_EQ(subtitle.GetShownRow(), 1);
    EXPECT_EQ(subtitle.GetState(), CMovieSubtitle::kShown);
    EXPECT_GT(subtitle.GetGlyphCount(), 0u);
    // Korean and Traditional Chinese have their own captions; the other Latin-script
    // languages fall back to the English text.
    if (GetParam().id != 4 && GetParam().id != 6) EXPECT_STREQ(subtitle.GetCaptionText(1), "And the road remembers who walked it.");
    else EXPECT_STRNE(subtitle.GetCaptionText(1), "And the road remembers who walked it.");
    // The ending movie has its two captions too.
    ASSERT_TRUE(subtitle.Load(42));
    EXPECT_EQ(subtitle.GetCueCount(), 2u);
    subtitle.Update(40, 1);
    EXPECT_EQ(subtitle.GetShownRow(), 5);
    EXPECT_GT(std::strlen(subtitle.GetCaptionText(5)), 0u);
    subtitle.Term();
    CTextDrawer::Destroy();
    EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
}

// Start-up makes the one collision context and reads no collision data of its own: the
// stages bring their collision files, and the archive's ids 6440-6450 lie in the voice
// banks' range.
TEST_P(DefaultDataStartUp, StartUpMakesTheCollisionContextAndReadsNoCollisionEntry) {
    ASSERT_EQ(fzgl::CCollisionContext::Get(), nullptr);
    ASSERT_TRUE(CreateBattleCollisionContext());
    ASSERT_NE(fzgl::CCollisionContext::Get(), nullptr);
    EXPECT_TRUE(CreateBattleCollisionContext());  // a second call keeps the one context
    EXPECT_TRUE(TakeDatagenReads().empty());
    for (std::int32_t id = 6440; id <= 6450; ++id) EXPECT_EQ(GetArchiveFileSize(id), 0u) << id;
    // The stages' own collision files are there instead.
    EXPECT_GT(GetArchiveFileSize(386), 0u);
    EXPECT_GT(GetArchiveFileSize(386 + 52), 0u);
    ReleaseBattleCollisionContext();
    EXPECT_EQ(fzgl::CCollisionContext::Get(), nullptr);
}

// Every described effect verifies and plays; no device exists here, so the mesh file
// waits for the program's own start-up.
TEST_P(DefaultDataStartUp, ProvesEveryEffectDataItem) {
    // The trial installs the element and emitter families itself, as the program's
    // start-up needs.
    for (std::uint32_t table : {fzgl::kEmitterTable, fzgl::kBurstItemTable, fzgl::kElementTable})
        fzgl::InstallParticleItemFamily(table, nullptr);
    // Each item plays on a sequence of its own: the shared one the battle's effects seed
    // from is where the check found it, so one more effect in the data moves no other's draws.
    // (The noise tables are filled from it once per process, on their first use.)
    fzgl::SeedNoiseValueTable(0);
    fzgl::SeedNoiseVectorTable(0);
    const std::uint32_t shared = fzgl::EffectRandomStateForTest();
    const Effect::SEffectFileTrialCounts counts = Effect::RunEffectFileTrial();
    EXPECT_EQ(fzgl::EffectRandomStateForTest(), shared);
    EXPECT_EQ(counts.effectData, 35u);
    EXPECT_EQ(counts.refused, 0u);
    // 20 particle effects (the swing's blade and its dust the latest), each with one 64-slot
    // sprite built with its pool, and the elements the emissions feed besides: the
    // stone's ribbon and planes, the slash wave's blade, the swing's blade, three coin meshes, the spawn point's two
    // chains and two planes, its closing blade and line, the near closing's spin; 16 slots
    // each; and the two closings' groups, 8 carriers with 64 sparks and 8 emitter groups
    // with a 128-link chain. The stage's and the weather's effects add 11 sprites (the
    // cauldron's brew, its burst, the gust's dust, the mist one each; the drizzle's and the
    // splashes' two, the rain's three) and the burst's spin; the special state's body aura,
    // limb glow and release add three, the pick-up's sparkle one. The world map's five
    // (the beacon, the reveal, the storm, the glint, the marker's glow) one sprite each. The
    // spawn point's GPU form carries a point-light element in each of its two children.
    // The lantern by the story fight adds its sprite and its spot-light element.
    EXPECT_EQ(counts.elements, 61u);
    // The near loop's two sprites, the stone's sprite and planes and the lantern's sprite
    // are GPU elements in this variant (4369): no pools.
    EXPECT_EQ(counts.poolSlots, 37u * 64u + 14u * 16u + 8u + 64u + 8u + 128u);
    EXPECT_EQ(counts.groups, 2u);
    EXPECT_EQ(counts.groupChildren, 2u);
    // After two seconds the timed effects that have ended hold nothing: the bursts (life
    // 1 s, the coins' meshes too), and the stone's, the slash wave's, the swing's blade and
    // its dust, the blow's debris, the drop's sparkle and its settling and the recovery's
    // swirl, whose emitters stopped at their ends and whose last particles have died since.
    // Each emitter still running holds about rate x life particles (its source emits 1.0
    // on average): the full-gauge glows 24 x 0.8 and 16 x 0.6, the drop's glow 10 x 1, the
    // soon loop 2 x (12 + 8 in its chain), the near loop 2 x (15 + 6 in its plane) of which
    // its kill area keeps about a third, the soon closing's blade and line 10 + 5 and its 4
    // carriers with 20 x 0.3 sparks each, the near closing's spin 10, its cylinder 5 and
    // its 2 emitter groups with 10 x 0.5 links each: 157. The stage's: the brew 16 x 1.2 +
    // 8 x 0.5, the finished brew's last half second (stopped at 1.5 s) about 40 x 0.3 +
    // 6 x 0.5, the dust 30 x 0.8: 62.2; the weather's, the drizzle 2 x 128 x 0.45, the mist
    // two seconds into its longer life (12 x 2), the rain 3 x 128 x 0.45 and its splashes
    // 2 x 40 x 0.3: 336; the special state's body aura 40 x 0.6 + 12 x 0.4 and
    // its limb glow 12 x 0.4: 33.6; the world map's beacon 24 x 1.2 + 6 x 0.8, its storm
    // 10 x 1.6 + 4 x 0.6, a glint 5 x 0.9 and the marker's glow 12 x 0.5 (the reveal, ended
    // at 1.2 s with a 0.7 s life, holds none): 62.5: about 652 in all.
    EXPECT_GE(counts.liveParticles, 530u);
    EXPECT_LE(counts.liveParticles, 710u);
    EXPECT_EQ(counts.areas, 2u);
    EXPECT_TRUE(TakeDatagenReads().count(4369));
    EXPECT_NE(LogText().find("Effects : 35 effect data, 0 meshes, 0 refused, 61 elements, 2800 pool slots, live particles "),
              std::string::npos)
        << LogText();
    EXPECT_NE(LogText().find(", 2 groups with 2 children\n"), std::string::npos) << LogText();
    // Each sprite carries a width, a height and a fade curve, each of the 14 elements the
    // emissions feed a fade of its own alpha byte; each of the 27 continuous emitters
    // (the stone's three, the slash wave's, the swing's and its dust's, the blow's debris, 2434 and 2435 two in each of
    // their two particle effects, the closings' group emitters, the two full-gauge glows,
    // the recovery's swirl) a speed expression. All of them change their values while
    // the objects step, but for the curves of the 6 sprites no emission feeds (the coins'
    // three, fed into their meshes, the soon closing's, fed into its blade, line and
    // carriers, and the slash wave's and the swing's, fed into their blades). The stage's and the weather's
    // 11 sprites, the burst's spin and their 13 continuous emitters (the brew's and the
    // burst's two, the dust's and the mist's one, one in each particle effect of the
    // drizzle, the rain and the splashes) add theirs, all of them moving. The 18 continuous
    // emitters of the timed effects (the stone's three, the slash wave's, the swing's and its
    // dust's, the blow's debris, the drop's sparkle and its settling, the recovery's swirl,
    // the closings' three each, the finished brew's two) carry a rate expression besides,
    // which stops them at their effect's end: it moves for the 12 that stop within the
    // trial's two seconds, not for the closings' six (ended at 2 s, or 1.75 s after their
    // quarter-second delay). The special state's three sprites add their curves, its four
    // continuous emitters (the body aura's two, the limb glow's, the release's) their speed
    // expressions, and the release's, timed to 0.8 s, a rate expression that moves. The
    // pick-up's sparkle adds a sprite's curves, a speed and a rate expression, all moving
    // (its burst ends within the trial). The world map's five sprites add their curves,
    // their seven continuous emitters (the beacon's and the storm's two, the glint's, the
    // marker's and the reveal's one) their speed expressions and the reveal's, timed to
    // 1.2 s, a rate expression: all of them moving. The lantern's sprite adds its curves
    // and its continuous emitter a moving speed expression.
    EXPECT_EQ(counts.valueOperators, 41u * 3u + 15u + 54u + 20u);
    EXPECT_EQ(counts.curves, 41u * 3u + 15u);
    EXPECT_EQ(counts.expressions, 54u + 20u);
    // Nor do the four GPU sprites' curves (the near loop's two, the stone's, the lantern's)
    // and the stone's GPU planes' fade, which the CPU never steps.
    EXPECT_EQ(counts.movedValues, (41u - 6u - 4u) * 3u + 14u + 54u + 14u);
    EXPECT_NE(LogText().find("Effect Values : 212 operators, 138 curves, 74 expressions, 175 moved, "), std::string::npos)
        << LogText();
    // The thrown stone's sprite falls and its planes tumble; the blow's debris falls stirred by noise and tumbles
    // as rigid bodies; the soon loop's two sprites swirl in their blocks' vortex fields;
    // the near loop's two sprites keep to their kill areas; the recovery's sprite swirls
    // in a vortex field of its own; the trails' and blades' particles (the stone's ribbon,
    // the slash wave's blade, the swing's blade, the closing's blade and line) and the three coin meshes
    // drift under gravity and drag; the gust's dust (stirred by noise), the drizzle's two
    // and the rain's three sprites fall; the world map's beacon swirls in a vortex field of
    // its own.
    EXPECT_EQ(counts.movingElements, 21u);
    EXPECT_EQ(counts.forceFields, 4u);
    EXPECT_NE(LogText().find("Effect Motion : 21 moving elements, 2 areas, 4 force fields"), std::string::npos);
    // The colour and material commands reach every element but the two groups, and
    // every live particle of theirs follows: all but the groups' carriers and links.
    // The GPU sprites have no CPU particles for the commands to reach.
    EXPECT_EQ(counts.commandElements, 51u);
    EXPECT_EQ(counts.commandStrayed, 0u);
    EXPECT_GE(counts.commandFollowed, 150u);
    EXPECT_NE(LogText().find("Effect Commands : colour and material sent to " + std::to_string(counts.commandElements) +
                             " elements, " + std::to_string(counts.commandFollowed) + " live particles followed, 0 did not"),
              std::string::npos)
        << LogText();
}

// On a device the start-up check also records one frame of each effect through a
// display list after its steps: every visible quad particle registers, each blends two
// atlas frames by colour (two entries of four vertices), the trails and blades draw one
// strip each and the coins one mesh instance each, and nothing is refused.
TEST_P(DefaultDataStartUp, RecordsOneFrameOfEveryEffectOnADevice) {
    for (std::uint32_t table : {fzgl::kEmitterTable, fzgl::kBurstItemTable, fzgl::kElementTable})
        fzgl::InstallParticleItemFamily(table, nullptr);
    // A null-backend device in the program's own system.
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    ASSERT_FALSE(plat::GpuFailed(plat::GpuDevice::Create(nullptr, &gpu, &immediate)));
    ASSERT_NE(fzgl::GetSystem(), nullptr);
    fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, fzgl::GetSystem()->m_allocator, 2,
                                        fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam};
    setup.deviceParam.commandBufferBytes = 0x40000;
    setup.deviceParam.timestampQueriesPerFrame = 0;
    fzgl::CDX11GraphicsDevice* gfx = fzgl::CDX11GraphicsDevice::Create(setup);
    ASSERT_NE(gfx, nullptr);
    const Effect::SEffectFileTrialCounts counts = Effect::RunEffectFileTrial();
    gfx->Shutdown();
    immediate->Release();
    gpu->Release();
    EXPECT_EQ(counts.refused, 0u);
    EXPECT_EQ(counts.framesRecorded, 35u);
    EXPECT_GE(counts.frameItems, 40u) << "the sprites, spins and planes in front of the view";
    EXPECT_LE(counts.frameItems, counts.liveParticles);
    EXPECT_EQ(counts.frameDropped, 0u);
    // Without the strips and instances every item would give two entries of four.
    EXPECT_GT(counts.frameEntries, counts.frameItems);
    EXPECT_LT(counts.frameEntries, 2u * counts.frameItems);
    EXPECT_NE(counts.frameVertices, 4u * counts.frameEntries);
    EXPECT_EQ(counts.frameRefused, 0u);
    EXPECT_NE(LogText().find("Effect Frames : 35 recorded, "), std::string::npos) << LogText();
    EXPECT_NE(LogText().find(" dropped, " + std::to_string(counts.frameEntries) + " entries, " +
                             std::to_string(counts.frameVertices) + " vertices, 0 refused"),
              std::string::npos)
        << LogText();
}

// The battle world loads the test battle's scenario and stage from the archive, with
// the scenario's unit types, and its set-up places the units, as the battle scene's
// load jobs run them.
TEST_P(DefaultDataStartUp, TheBattleWorldLoadsAndSetsUpTheTestBattle) {
    CAppData::GetInstance()->Initialize();
    CBattleEnv::Create();
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    ASSERT_TRUE(setup.SetupFromScenario(0, 0));
    CBattleEnv::GetInstance()->SetScenarioSetup(setup);
    // The AI manager the scene makes beside the battle world: the load hands it the
    // unit types' behaviour files.
    auto ai = std::make_unique<CAlgManager>();
    CAlgManager::SetInstance(ai.get());
    CBattle::Create();
    ASSERT_TRUE(CBattle::Exists());
    CBattle& world = *CBattle::GetInstance();
    world.Init();
    ASSERT_TRUE(world.Load());
    world.Setup();
    EXPECT_EQ(CBattleEnv::GetInstance()->GetStageId(), 0);
    const CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    EXPECT_EQ(types.GetCount(), 2u);
    ASSERT_NE(types.FindUnitType(CUnitKey::Make(1, CUnitKey::kEnemyMonster)), nullptr);
    EXPECT_EQ(world.GetScenarioObjects().placements[11].key.id, 1);
    EXPECT_EQ(world.GetAreaCellCount(2), 27u);
    EXPECT_EQ(world.GetAreaGroupTable()[0], 1);
    std::uint32_t placed = 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) placed += world.GetArmy(slot).IsActive() ? 1u : 0u;
    EXPECT_EQ(placed, 4u);
    const CArmy& unit = *world.GetArmyOrNull(11);
    EXPECT_EQ(unit.GetMaxHp(), 400);
    EXPECT_EQ(unit.GetAreaIndex(), 3u); // x 33400: column 66, area 3
    EXPECT_EQ(world.GetUnitGrid().GetCount(1), 3u);
    // Stage 150 is refused after the scenario itself was read; 501 has no record.
    EXPECT_FALSE(world.LoadScenarioData(0, 150));
    EXPECT_EQ(world.GetScenarioObjects().placements[11].key.id, 1);
    EXPECT_FALSE(world.LoadScenarioData(501, 0));
    EXPECT_FALSE(world.LoadAreaGroupTable(150));
    // A marked unit is taken off the field by its regular call within ten steps.
    world.GetArmy(11).SetFlags(1ull << 6);
    const std::uint32_t sideCount = world.GetUnitGrid().GetCount(1);
    for (int step = 0; step < 10; ++step) world.Update();
    EXPECT_FALSE(world.GetArmy(11).IsActive());
    EXPECT_LE(world.GetUnitGrid().GetCount(1), sideCount);
    world.Term();
    CBattle::Destroy();
    EXPECT_FALSE(CBattle::Exists());
    CAlgManager::SetInstance(nullptr);
    ai.reset();
    CBattleEnv::Destroy();
    EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
    // The battle's load took the five fixed behaviour files and the programs of the test
    // battle's two AI types.
    EXPECT_NE(LogText().find("AI Manager : 7 behaviour files held"), std::string::npos) << LogText();
}

// The story's first battle's world, loaded and set up from the generated data for the
// length of a test, and taken down again with its environment and AI manager.
class StoryBattleWorld {
public:
    StoryBattleWorld() {
        CAppData::GetInstance()->Initialize();
        GameParameterBlocks::Create();
        CBattleEnv::Create();
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        m_loaded = setup.SetupFromScenario(2, 0);
        CBattleEnv::GetInstance()->SetScenarioSetup(setup);
        CAlgManager::SetInstance(m_ai.get());
        CBattle::Create();
        CBattle::GetInstance()->Init();
        m_loaded = m_loaded && CBattle::GetInstance()->Load();
        CBattle::GetInstance()->Setup();
    }
    ~StoryBattleWorld() {
        CBattle::GetInstance()->Term();
        CBattle::Destroy();
        CAlgManager::SetInstance(nullptr);
        CBattleEnv::Destroy();
        GameParameterBlocks::Destroy();
    }
    bool Loaded() const { return m_loaded; }
    CBattle& World() const { return *CBattle::GetInstance(); }

private:
    std::unique_ptr<CAlgManager> m_ai = std::make_unique<CAlgManager>();
    bool m_loaded = false;
};

// The story's first battle counts the fall of its enemy leader (the unit in the leader's
// slot, whose fall wins the battle): a notable defeat that the scene director stages.
// The role goes to that unit alone: the side's own monster beside the party and the
// other monsters keep none, and no unit becomes a key unit of its side.
TEST_P(DefaultDataStartUp, TheStorysFirstBattleCountsTheFallOfItsEnemyLeaderAlone) {
    const StoryBattleWorld story;
    ASSERT_TRUE(story.Loaded());
    CBattle& world = story.World();
    // Guards, counted units, marked targets and spawn-point guardians fall notably.
    constexpr std::uint32_t kNotable = (1u << 1) | (1u << 2) | (1u << 7) | (1u << 8);
    const CArmy& leader = *world.GetArmyOrNull(11);
    ASSERT_TRUE(leader.IsActive());
    EXPECT_EQ(leader.GetSide(), 1);
    EXPECT_EQ(leader.GetFlags2() & kNotable, 1u << 2);
    // A counted unit drops from its second table: the leader drops what monster 1 drops.
    const CMonsterData* own = CAllMonsterData::GetInstance()->GetById(leader.GetKey().id);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetRewardTableId(1), CAllMonsterData::GetInstance()->GetById(1)->GetRewardTableId(0));
    for (std::uint32_t s = 0; s < 2; ++s) EXPECT_EQ(world.GetSide(s)->keyUnits.GetCount(), 0) << s;
    for (const std::uint32_t slot : {10u, 12u, 13u}) {
        const CArmy& other = *world.GetArmyOrNull(slot);
        ASSERT_TRUE(other.IsActive()) << slot;
        EXPECT_EQ(other.GetFlags2() & kNotable, 0u) << slot;
    }
    EXPECT_EQ(world.GetArmyOrNull(13)->GetKey().id, 1) << "the side's own monster beside the party";
}

// The story's first battle has a spawn point past its monsters (spawn anchor 0) and one
// wave of a single monster linked to it. Opened and its wave started 45 seconds off, as
// the battle's start-up paragraph does, the point shows its wave nearing (level 1: the
// wave is due within block 3 word 10's seconds); the other story battles list neither.
TEST_P(DefaultDataStartUp, TheStorysFirstBattleHasASpawnPointWhoseWaveNears) {
    const StoryBattleWorld story;
    ASSERT_TRUE(story.Loaded());
    CBattle& world = story.World();
    const S_SCENARIO_OBJECTS& objects = world.GetScenarioObjects();
    EXPECT_EQ(objects.spawnPoints[0].index, 0);
    EXPECT_EQ(objects.spawnPoints[0].monsterId, -1) << "no guardian";
    EXPECT_EQ(objects.waves[0].spawnPoint, 0);
    EXPECT_EQ(objects.waves[0].entries[0].count, 1);
    EXPECT_EQ(objects.spawnPoints[1].index, -1);
    S_SPAWN_POINT* point = GetSpawnPoint(0);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->kind, 0);
    EXPECT_NEAR(point->position.x, 31100.0f, 0.5f);
    EXPECT_NEAR(point->position.z, 32050.0f, 0.5f);
    point->SetState(1);
    S_SPAWN_WAVE::SStartRequest request;
    request.delay = 45;
    ASSERT_TRUE(GetSpawnWave(0)->StartWave(request));
    point->Update(1.0f / 60.0f);
    EXPECT_EQ(point->level, 1);
    EXPECT_NEAR(point->GetNextWaveTime(), 45.0f, 0.1f);
}

// Every generated scenario has a title in the language, and a main scenario its own
// description (a side scenario's comes from the story's current step): the pause's
// battle information page shows both.
TEST_P(DefaultDataStartUp, EveryScenarioHasItsTitleAndAMainOneItsDescription) {
    CAppData::GetInstance()->Initialize();
    LoadGameTextSet();
    ASSERT_TRUE(GameTextSet().IsLoaded());
    // Korean and Traditional Chinese do not wrap the page's body: their lines are broken
    // in the text and each fits the page's 736 pixels at its 32-pixel glyphs.
    const bool latinScript = GetParam().id != 4 && GetParam().id != 6;
    CTextDrawer::Create();
    std::uint32_t scenarios = 0;
    for (const CBtlSnFixData& scenario : *CAllBtlSnFixData::GetInstance()) {
        ++scenarios;
        EXPECT_STRNE(GetBattleScenarioName(scenario.id), "") << scenario.id;
        if (scenario.type != 0) continue;
        const char* body = GetBattleScenarioDescription(scenario.id);
        EXPECT_STRNE(body, "") << scenario.id;
        const float glyph[2] = {32.0f, 32.0f};
        float extent[2] = {0.0f, 0.0f};
        CTextDrawer::Get()->Measure(body, glyph, 8.0f, extent, 1920.0f);
        if (!latinScript) {
            EXPECT_LE(extent[0], 736.0f) << scenario.id;
        }
    }
    CTextDrawer::Destroy();
    EXPECT_EQ(scenarios, 6u);
}

INSTANTIATE_TEST_SUITE_P(Languages, DefaultDataStartUp, ::testing::ValuesIn(kStartUpLanguages),
                         [](const ::testing::TestParamInfo<StartUpLanguage>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
