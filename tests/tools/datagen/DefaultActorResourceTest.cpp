// The generated character's resources from the default archive, by unit type: the
// staged loader reads its container (model and textures), its motion cartridge and
// the motions the cartridge names from the main pack, on the real "BackRead" thread,
// and gives everything back when the two units that share the body release it.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "game/action/AttackRecordLayout.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairWeaponClasses.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/action/model/ResourceManagerSet.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "game/action/model/RscLoader.h"
#include "game/app/AppActionPresentation.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/data/AppData.h"
#include "game/data/BattleFixData.h"
#include "game/data/EffectResourceNeeds.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/data/CurveSet.h"
#include "game/render/CameraModules.h"
#include "game/render/ViewSceneDirector.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/MonsterModel.h"
#include "tools/datagen/MotionPacks.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

void EnsureActorResourceHeap() {
    // The other default-data tests may have laid the heap already: it is shared.
    static const bool ready = [] {
        if (SystemHeap::Instance().GetTotalSize() != 0) return true;
        constexpr std::size_t kSize = 256u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    ASSERT_TRUE(ready);
}

const CUnitKey kFirstUnit = CUnitKey::Make(0, CUnitKey::kFamilyMember, 0);
const CUnitKey kSecondUnit = CUnitKey::Make(1, CUnitKey::kFamilyMember);

class DefaultActorResources : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        EnsureActorResourceHeap();
        StartSystem();
        CMain::Instance()->SetQuitFlag(0);
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        ASSERT_TRUE(OpenDataArchive());
        CAppData::Create();
        CAppData::GetInstance()->Initialize();
        m_gfx.Start();
        CBattleEnv::Create();
    }
    void TearDown() override {
        CBattleEnv::Destroy();
        m_gfx.Stop();
        CAppData::Destroy();
        CloseDataArchive();
        ResetLogFileForNewRun();
        if (log_ != nullptr) std::fclose(log_);
        FsFixture::TearDown();
    }

    std::string LogText() const { return ReadCapturedLog(log_); }

    // One frame of the loader: its step, the main thread's hand-over and the pump.
    static void LoaderFrame(CVeskRscLoader& loader) {
        loader.Step();
        loader.KickBackgroundJob();
        CBackReadScheduler::Update();
    }
    // Frames until the batch count grows; the frames it took, or -1.
    static std::int32_t FramesToBatch(CVeskRscLoader& loader) {
        const std::uint32_t before = loader.GetBatchCount();
        for (std::int32_t frame = 1; frame < 5000; ++frame) {
            LoaderFrame(loader);
            if (loader.GetBatchCount() > before) return frame;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }

    // The two family units' types in a battle, and the registry their bodies go in.
    static void BeginTwoUnits() {
        CBattle::Create();
        CBattle::GetInstance()->Init();
        CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
        ASSERT_TRUE(types.AddUnitType(kFirstUnit));
        ASSERT_TRUE(types.AddUnitType(kSecondUnit));
        CreateModelTextureRscInfo();
    }
    static void EndTwoUnits() {
        DestroyModelTextureRscInfo();
        CBattle::Destroy();
    }
    // A battle's manager set and the loader over it, installed for the job routine.
    struct SBattleLoader {
        SBattleLoader() {
            ActionResourceBudget budget;
            ChooseActionResourceBudget(1, &budget);
            set.Initialize(budget);
            SetRscLoader(&loader);
            loader.Init(1, &set);
        }
        ~SBattleLoader() {
            loader.Term();
            SetRscLoader(nullptr);
        }
        CVeskResourceManagerSet set;
        CVeskRscLoader loader;
    };

    NullGfxDevice m_gfx;
    std::FILE* log_ = nullptr;
};

TEST_F(DefaultActorResources, TwoUnitsSharingTheCharacterLoadAndReleaseItByUnitType) {
    BeginTwoUnits();
    {
        SBattleLoader battle;
        CVeskResourceManagerSet& set = battle.set;
        CVeskRscLoader& loader = battle.loader;
        EXPECT_EQ(set.GetMotionManager().GetCommonEventCount(), datagen::kCommonEventCount);

        SVeskUnitResourceIds first, second;
        ASSERT_TRUE(GetUnitResourceIds(kFirstUnit, &first));
        ASSERT_TRUE(GetUnitResourceIds(kSecondUnit, &second));
        EXPECT_EQ(first.modelId, 0);
        EXPECT_EQ(second.modelId, 0);
        EXPECT_EQ(first.packIndex, 5);  // family 0: motion set 1, variant 2 (file 2309)
        EXPECT_EQ(second.packIndex, 6); // family 1: motion set 2, variant 0 (file 2310)

        loader.RequestUnitType(kFirstUnit, true, 0x3);
        loader.RequestUnitType(kSecondUnit, true, 0x3);
        loader.FlushQueuedOperations();
        EXPECT_FALSE(loader.IsUnitTypeReady(kFirstUnit));
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_TRUE(loader.IsUnitTypeReady(kFirstUnit));
        EXPECT_TRUE(loader.IsUnitTypeReady(kSecondUnit));
        // Asked for body and motions only: the family's weapon is still missing.
        EXPECT_EQ(loader.GetMissingMask(kFirstUnit), 0x4u);
        EXPECT_EQ(loader.GetModelRefCount(0), 2u);
        ASSERT_NE(set.FindModel(0), nullptr);
        EXPECT_NE(set.FindTexture(0), nullptr);
        for (std::int32_t pack : {5, 6}) {
            const CVeskMotionCartridgeData* cartridge = set.FindCartridge(pack);
            ASSERT_NE(cartridge, nullptr) << pack;
            EXPECT_EQ(cartridge->GetEntryCount(), 12u);
            ASSERT_NE(cartridge->GetMotion(0), nullptr);
            EXPECT_NE(cartridge->GetMotion(0)->motionA, nullptr) << pack; // the walk cycle, from 2306
            EXPECT_NE(cartridge->GetMotion(10)->motionA, nullptr) << pack;
            EXPECT_EQ(GetMotionCartridgeList().Find(pack), cartridge);
        }
        CVeskAllMotionRscPack& main = set.GetMotionManager().GetMainPack();
        EXPECT_EQ(main.GetReferenceCount(0), 4u); // the idle and the walk of each cartridge
        EXPECT_EQ(main.GetReferenceCount(datagen::kRunMotion), 2u); // the run of each
        EXPECT_EQ(main.GetReferenceCount(3), 10u); // four reaction nodes and the fall each
        EXPECT_TRUE(set.GetMotionManager().LoadSecondaryMotion(0));
        EXPECT_NE(set.GetMotionManager().GetSecondaryMotion(0), nullptr);

        // A batch with a release waits 30 steps before it is posted; the shared body stays.
        loader.ReleaseUnitType(kFirstUnit, 0x3);
        const std::int32_t frames = FramesToBatch(loader);
        EXPECT_GE(frames, 2 + 30);
        EXPECT_EQ(loader.GetModelRefCount(0), 1u);
        EXPECT_NE(set.FindModel(0), nullptr);
        EXPECT_EQ(set.FindCartridge(5), nullptr);
        EXPECT_EQ(main.GetReferenceCount(0), 2u);
        loader.ReleaseUnitType(kSecondUnit, 0x3);
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_EQ(set.FindModel(0), nullptr);
        EXPECT_EQ(set.CountModels(), 0u);
        EXPECT_EQ(set.CountTextures(), 0u);
        for (std::uint32_t i = 0; i < datagen::kMainPackMotionCount; ++i) {
            EXPECT_EQ(main.GetReferenceCount(i), 0u) << i;
            EXPECT_EQ(main.Find(i), nullptr) << i;
        }
        EXPECT_FALSE(GetModelTextureRscInfo()->Contains(0, 0, 0));
        set.GetMotionManager().ReleaseSecondaryMotion(0);
    }
    EndTwoUnits();
    EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
}

// The field's monsters are drawn with a body of their own: monster 0 (the rank and file)
// and monster 2 (the story fight's enemy leader) load the brute of body model 1 (file
// 807), beside the character of the party's side; the brute has the character's joints
// (the shared motions pose it) and nothing of its hair or cloth.
TEST_F(DefaultActorResources, TheFieldsMonstersLoadTheBruteBesideTheCharacter) {
    CBattle::Create();
    CBattle::GetInstance()->Init();
    const CUnitKey kMonsters[] = {CUnitKey::Make(0, CUnitKey::kEnemyMonster), CUnitKey::Make(2, CUnitKey::kEnemyMonster)};
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    ASSERT_TRUE(types.AddUnitType(kFirstUnit));
    for (const CUnitKey& key : kMonsters) ASSERT_TRUE(types.AddUnitType(key));
    CreateModelTextureRscInfo();
    // The battle's world answers what a monster's unit type is drawn with.
    CBattleActionWorld world;
    SetActionWorld(&world);
    {
        SBattleLoader battle;
        SVeskUnitResourceIds character, monster;
        ASSERT_TRUE(GetUnitResourceIds(kFirstUnit, &character));
        EXPECT_EQ(character.resourceId, 0);
        for (const CUnitKey& key : kMonsters) {
            ASSERT_TRUE(GetUnitResourceIds(key, &monster)) << key.id;
            EXPECT_EQ(monster.resourceId, static_cast<std::int32_t>(datagen::kMonsterBodyModel)) << key.id;
            EXPECT_EQ(GetModelPackageFileId(monster.resourceId), static_cast<std::int32_t>(datagen::kMonsterModelId));
            EXPECT_NE(monster.modelId, character.modelId) << key.id;
            battle.loader.RequestUnitType(key, true, 0x3);
        }
        battle.loader.RequestUnitType(kFirstUnit, true, 0x3);
        battle.loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(battle.loader), 0);
        for (const CUnitKey& key : kMonsters) EXPECT_TRUE(battle.loader.IsUnitTypeReady(key)) << key.id;
        const fzgl::CModelData* brute = battle.set.FindModel(monster.modelId);
        const fzgl::CModelData* body = battle.set.FindModel(character.modelId);
        ASSERT_NE(brute, nullptr);
        ASSERT_NE(body, nullptr);
        EXPECT_NE(brute, body);
        EXPECT_EQ(battle.loader.GetModelRefCount(monster.modelId), 2u);
        EXPECT_EQ(brute->m_skeletons[0]->posedCount, body->m_skeletons[0]->posedCount);
        EXPECT_EQ(brute->m_hair, nullptr);
        EXPECT_EQ(brute->m_nuno2, nullptr);
        EXPECT_NE(battle.set.FindTexture(monster.textureId), nullptr);
        for (const CUnitKey& key : kMonsters) battle.loader.ReleaseUnitType(key, 0x3);
        battle.loader.ReleaseUnitType(kFirstUnit, 0x3);
        ASSERT_GT(FramesToBatch(battle.loader), 0);
        EXPECT_EQ(battle.set.CountModels(), 0u);
    }
    SetActionWorld(nullptr);
    DestroyModelTextureRscInfo();
    CBattle::Destroy();
    EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
}

// Gives a file of the copied archive new raw bytes: appended to the body, its index
// record pointed at them. The archive is closed around the change.
void ReplaceArchiveEntry(const std::string& folder, std::int32_t fileId, const std::vector<std::uint8_t>& bytes) {
    CloseDataArchive();
    std::FILE* body = std::fopen((folder + "/LINKDATA.BIN").c_str(), "ab");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(std::fseek(body, 0, SEEK_END), 0);
    const long at = (std::ftell(body) + 127) / 128 * 128;
    while (std::ftell(body) < at) std::fputc(0, body);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), body), bytes.size());
    std::fclose(body);
    std::uint8_t record[32] = {};
    for (int i = 0; i < 8; ++i) {
        record[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(at) >> (8 * i));
        record[8 + i] = record[16 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(bytes.size()) >> (8 * i));
    }
    std::FILE* index = std::fopen((folder + "/LINKDATA.IDX").c_str(), "r+b");
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(std::fseek(index, fileId * 32L, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(record, 1, sizeof record, index), sizeof record);
    std::fclose(index);
    ASSERT_TRUE(OpenDataArchive());
}

std::vector<std::uint8_t> ArchiveBytes(std::int32_t fileId) {
    std::vector<std::uint8_t> bytes(GetArchiveFileSize(fileId));
    if (bytes.empty() || ReadArchiveFile(fileId, bytes.data(), 0, 0, nullptr) == nullptr) return {};
    return bytes;
}

// A damaged file a unit's load needs is named in the log by the reader that refuses
// it, with why: the character's model package, its motion cartridge (file 2309) and the
// main motion pack (file 2306), each cut to its first 16 bytes.
TEST_F(DefaultActorResources, EachReaderNamesTheDamagedFileItRefuses) {
    BeginTwoUnits();
    SVeskUnitResourceIds ids;
    ASSERT_TRUE(GetUnitResourceIds(kFirstUnit, &ids));
    const std::int32_t model = GetModelPackageFileId(ids.resourceId);
    const struct {
        std::int32_t fileId;
        const char* line;
    } cases[] = {
        {model, "Model file "},
        {2309, "Motion cartridge file 2309 refused: "},
        {2306, "Motion pack file 2306 refused: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<std::uint8_t> whole = ArchiveBytes(c.fileId);
        ASSERT_FALSE(whole.empty());
        ReplaceArchiveEntry(root_ + "/play/x", c.fileId,
                            std::vector<std::uint8_t>(whole.begin(), whole.begin() + 16));
        {
            SBattleLoader battle;
            battle.loader.RequestUnitType(kFirstUnit, true, 0x3);
            battle.loader.FlushQueuedOperations();
            (void)FramesToBatch(battle.loader);
            battle.loader.ReleaseUnitType(kFirstUnit, 0x3);
            (void)FramesToBatch(battle.loader);
        }
        std::string line = c.line;
        if (c.fileId == model) line += std::to_string(model) + " refused: ";
        const std::string log = LogText();
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // One line for the file, however many loads asked for it.
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
        ReplaceArchiveEntry(root_ + "/play/x", c.fileId, whole);
    }
    // The test battle's scenario (scenario 0's file), cut the same way: the battle world
    // reads it whole.
    const CBtlSnFixData* scenario = CAllBtlSnFixData::GetInstance()->GetById(0);
    ASSERT_NE(scenario, nullptr);
    const auto scenarioFile = static_cast<std::int32_t>(scenario->GetScenarioFileId());
    ASSERT_TRUE(CBattle::GetInstance()->LoadScenarioData(0, 0));
    const std::vector<std::uint8_t> whole = ArchiveBytes(scenarioFile);
    ReplaceArchiveEntry(root_ + "/play/x", scenarioFile,
                        std::vector<std::uint8_t>(whole.begin(), whole.begin() + 16));
    EXPECT_FALSE(CBattle::GetInstance()->LoadScenarioData(0, 0));
    const std::string line = "Scenario file " + std::to_string(scenarioFile) + " refused: ";
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
    EndTwoUnits();
}

// The twins as the new adventure's preview makes them (families 0 and 11, no party
// slot): their personal records name personal families 0 and 11, whose containers and
// the personal ones load; the second twin wears the body, its weapon (model 701) and
// motion pack 7 (motion set 2, variant 1, file 2310). A personal id without a container
// is refused.
TEST_F(DefaultActorResources, TheTwinsPersonalDataAndTheSecondTwinsResourcesLoad) {
    CBattle::Create();
    CBattle::GetInstance()->Init();
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    const CUnitKey twins[2] = {CUnitKey::Make(0, CUnitKey::kFamilyMember, 0xFF),
                               CUnitKey::Make(11, CUnitKey::kFamilyMember, 0xFF)};
    CreateModelTextureRscInfo();
    CAllPersonalData::Create();
    {
        CAllPersonalData& personal = *CAllPersonalData::GetInstance();
        const std::uint32_t personalIds[2] = {0, 1}, personalFamilies[2] = {0, 11};
        for (std::uint32_t k = 0; k < 2; ++k) {
            ASSERT_TRUE(types.AddUnitType(twins[k])) << k;
            const CUnitType* type = types.FindUnitType(twins[k]);
            ASSERT_NE(type, nullptr) << k;
            EXPECT_EQ(type->GetPersonalId(), personalIds[k]);
            EXPECT_EQ(type->GetPersonalFamilyId(), personalFamilies[k]);
            EXPECT_TRUE(LoadPersonalData(personal, type->GetPersonalId(), type->GetPersonalFamilyId())) << k;
        }
        EXPECT_EQ(personal.GetCount(), 2);
        // Each family's joint table gives its units the capsule they are hit on: body type
        // 1 (flag bit 2) about the hip joint, 35 across and 170 high.
        for (const std::uint32_t id : personalIds) {
            const CPersonalData* data = personal.GetById(static_cast<std::int32_t>(id));
            ASSERT_NE(data, nullptr) << id;
            ASSERT_EQ(data->joint.GetCount(), 1) << id;
            const CJointData* body = data->joint.GetByIndex(0);
            EXPECT_EQ(body->flagBits, 1u << 2) << id;
            EXPECT_EQ(body->GetAxisCode(0), 1) << "a hurt body";
            EXPECT_EQ(body->fields[3], 35);
            EXPECT_EQ(body->fields[4], 170);
            EXPECT_EQ(body->byte36, 2u);
        }
        EXPECT_EQ(LogText().find("Read Archive File Failed"), std::string::npos) << LogText();
        EXPECT_FALSE(LoadPersonalData(personal, 3, 11)) << "personal 3 has no container";
        EXPECT_FALSE(LoadPersonalData(personal, 1, 1)) << "personal family 1 has no container";
        EXPECT_EQ(personal.GetCount(), 2);

        SVeskUnitResourceIds second;
        ASSERT_TRUE(GetUnitResourceIds(twins[1], &second));
        EXPECT_EQ(second.modelId, 0);
        EXPECT_EQ(second.packIndex, 7);
        SBattleLoader battle;
        CVeskRscLoader& loader = battle.loader;
        loader.RequestUnitType(twins[1], true, CVeskRscLoader::kHandledFlags);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_TRUE(loader.IsUnitTypeReady(twins[1]));
        EXPECT_EQ(loader.GetMissingMask(twins[1]), 0u);
        EXPECT_NE(battle.set.FindModel(701), nullptr);
        const CVeskMotionCartridgeData* cartridge = battle.set.FindCartridge(7);
        ASSERT_NE(cartridge, nullptr);
        EXPECT_NE(cartridge->GetMotion(0)->motionA, nullptr);
        loader.ReleaseUnitType(twins[1], CVeskRscLoader::kHandledFlags);
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_EQ(battle.set.CountModels(), 0u);
    }
    CAllPersonalData::Destroy();
    DestroyModelTextureRscInfo();
    CBattle::Destroy();
}

// A unit type that still lacks something gets an info of its own for each request;
// once nothing is missing a request shares the loaded info. A release reaches an info
// whose load has not run yet.
TEST_F(DefaultActorResources, RequestsShareAnInfoOnlyOnceTheUnitLacksNothing) {
    BeginTwoUnits();
    {
        SBattleLoader battle;
        CVeskRscLoader& loader = battle.loader;
        loader.RequestUnitType(kFirstUnit, true, CVeskRscLoader::kHandledFlags);
        loader.RequestUnitType(kFirstUnit, true, CVeskRscLoader::kHandledFlags);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        // Two infos, each holding the body and the weapon.
        EXPECT_EQ(loader.GetModelRefCount(0), 2u);
        EXPECT_EQ(loader.GetModelRefCount(700), 2u);
        EXPECT_EQ(loader.GetMissingMask(kFirstUnit), 0u);
        loader.RequestUnitType(kFirstUnit, true, CVeskRscLoader::kHandledFlags);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_EQ(loader.GetModelRefCount(0), 2u); // the third request shared the first info
        for (std::uint32_t expected : {1u, 0u}) {
            loader.ReleaseUnitType(kFirstUnit, CVeskRscLoader::kHandledFlags);
            ASSERT_GT(FramesToBatch(loader), 0);
            EXPECT_EQ(loader.GetModelRefCount(0), expected);
        }
        EXPECT_EQ(loader.GetInfoFlags(kFirstUnit), nullptr);

        // Asked for and given back before its batch: the release follows the load.
        loader.RequestUnitType(kSecondUnit, true, CVeskRscLoader::kHandledFlags);
        EXPECT_NE(loader.GetMissingMask(kSecondUnit), 0u);
        loader.ReleaseUnitType(kSecondUnit, CVeskRscLoader::kHandledFlags);
        EXPECT_EQ(loader.GetQueuedCount(), 2u);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_EQ(loader.GetModelRefCount(0), 0u);
        EXPECT_EQ(loader.GetMotionRefCount(6), 0u);
        EXPECT_EQ(loader.GetInfoFlags(kSecondUnit), nullptr);
    }
    EndTwoUnits();
}

// Everything the loader handles for the two units: their shared body record's extra
// motion has two users and goes with the second release; the cartridge flagged the
// effect its event names, the family's event variants and its nested records.
TEST_F(DefaultActorResources, TwoUnitsShareTheirBodysExtraMotionsAndTheFlaggedCartridge) {
    BeginTwoUnits();
    ClearEffectResourcesNeeded();
    InstallAppActionPresentation();
    {
        SBattleLoader battle;
        CVeskResourceManagerSet& set = battle.set;
        CVeskRscLoader& loader = battle.loader;
        EXPECT_EQ(loader.GetMode(), 0);
        EXPECT_TRUE(loader.HasExtraMotions(kFirstUnit));
        loader.RequestUnitType(kFirstUnit, true, CVeskRscLoader::kHandledFlags);
        loader.RequestUnitType(kSecondUnit, true, CVeskRscLoader::kHandledFlags);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_TRUE(loader.IsUnitTypeReady(kFirstUnit));
        EXPECT_TRUE(loader.IsUnitTypeReady(kSecondUnit));
        CVeskMotionRscMgr& motion = set.GetMotionManager();
        EXPECT_NE(motion.GetSecondaryMotion(0), nullptr);
        EXPECT_EQ(motion.GetSecondaryUsers(0), 2u);
        EXPECT_EQ(motion.GetSecondaryPack().GetReferenceCount(0), 1u);
        // Each wears the body's part model and its family's weapon (0 and 1).
        EXPECT_EQ(loader.GetModelRefCount(300), 2u);
        EXPECT_EQ(loader.GetModelRefCount(700), 1u);
        EXPECT_EQ(loader.GetModelRefCount(701), 1u);
        EXPECT_NE(set.FindModel(300), nullptr);
        EXPECT_NE(set.FindModel(701), nullptr);
        // Without a weapon info of its own, a weapon a ready unit holds is ready.
        EXPECT_TRUE(loader.IsWeaponReady(0));
        EXPECT_EQ(loader.GetMissingMask(kFirstUnit), 0u);
        // Their director data (by motion set 1 and 2), and the camera motion of the
        // party member's cartridge.
        const CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
        EXPECT_EQ(director.GetActorDataUsers(1), 1u);
        EXPECT_EQ(director.GetActorDataUsers(2), 1u);
        std::uint32_t size = 0;
        ASSERT_NE(director.FindActorData(2, &size), nullptr);
        // A light curve of two keys: its header and keys of eight floats each.
        EXPECT_EQ(size, 96u);
        EXPECT_EQ(director.FindActorData(2, &size)[3], 0x40) << "a count of 2.0f";
        // The file's curves as the scene lights read them: outer cone 40 degrees at
        // first, a range of 600 growing to 700 over a second.
        CCurveSet curves;
        ASSERT_TRUE(curves.Load(3438));
        EXPECT_EQ(curves.GetCount(), 5u);
        EXPECT_FLOAT_EQ(curves.Evaluate(0, 0.0f), 40.0f);
        EXPECT_FLOAT_EQ(curves.Evaluate(1, 0.0f), 24.0f);
        EXPECT_FLOAT_EQ(curves.Evaluate(4, 30.0f), 650.0f);
        EXPECT_FLOAT_EQ(curves.Evaluate(4, 90.0f), 700.0f);
        // The swing's shot and the special attack's own, each asked for once.
        ASSERT_EQ(director.GetCameraMotionCount(0), 2u);
        EXPECT_EQ((std::vector<std::uint32_t>{director.GetCameraMotion(0, 0), director.GetCameraMotion(0, 1)}),
                  (std::vector<std::uint32_t>{5u, 6u}));
        // The view's scenes load those camera motions (file 4368's items 5 and 6) and the
        // two shared ones (file 4367). The swing's shot starts 420 in front of the actor at
        // a bearing of 40 degrees, 170 up, looking at its chest through a 50-degree lens;
        // the special's 380 away at a bearing of 150 degrees (behind its shoulder), 80 up,
        // through a 52-degree lens, and lasts 48 frames at 30 a second, longer than the
        // special's 90 frames (at 60 a second).
        CViewSceneDirector& scenes = *CViewSceneDirector::GetInstance();
        EXPECT_FALSE(scenes.LoadViewScenes(0)) << "a scene without combat loads none";
        EXPECT_EQ(scenes.GetLoadedCameraMotionCount(0), 0u);
        CBattleEnv::GetInstance()->SetScenarioSetupWord(1);
        EXPECT_TRUE(scenes.LoadViewScenes(0));
        EXPECT_EQ(scenes.GetLoadedCameraMotionCount(0), 2u);
        EXPECT_NE(scenes.FindCameraMotion(0, 0, true), nullptr);
        EXPECT_NE(scenes.FindCameraMotion(0, 1, true), nullptr);
        EXPECT_EQ(scenes.FindCameraMotion(0, 2, true), nullptr);
        EXPECT_EQ(scenes.FindCameraMotion(0, 4), nullptr) << "not asked for";
        const fzgl::CMotionData2* shot = scenes.FindCameraMotion(0, 5);
        ASSERT_NE(shot, nullptr);
        Vector4 eye{}, lookAt{}, lens{};
        ASSERT_TRUE(SampleCameraMotion(*shot, 0, &eye, &lookAt, &lens));
        EXPECT_NEAR(eye.x, 420.0f * std::sin(40.0f * 3.14159265f / 180.0f), 0.05f);
        EXPECT_NEAR(eye.y, 170.0f, 0.05f);
        EXPECT_NEAR(eye.z, 420.0f * std::cos(40.0f * 3.14159265f / 180.0f), 0.05f);
        EXPECT_NEAR(lookAt.y, 100.0f, 0.05f);
        EXPECT_NEAR(lens.y, 50.0f * 3.14159265f / 180.0f, 1e-4f);
        const fzgl::CMotionData2* specialShot = scenes.FindCameraMotion(0, 6);
        ASSERT_NE(specialShot, nullptr);
        ASSERT_TRUE(SampleCameraMotion(*specialShot, 0, &eye, &lookAt, &lens));
        // It opens square to the actor's side, clear of the fight's wall behind the leader.
        EXPECT_NEAR(eye.x, 380.0f, 0.05f);
        EXPECT_NEAR(eye.y, 140.0f, 0.05f);
        EXPECT_NEAR(eye.z, 0.0f, 0.05f);
        EXPECT_NEAR(lens.y, 52.0f * 3.14159265f / 180.0f, 1e-4f);
        EXPECT_GT(static_cast<float>(specialShot->m_frameCount) / specialShot->m_frameRate, 90.0f / 60.0f);
        scenes.ReleaseViewScenes();
        EXPECT_EQ(scenes.FindCameraMotion(0, 5), nullptr);
        EXPECT_EQ(scenes.GetCameraMotionCount(0), 2u) << "the requests stay for the next load";
        CBattleEnv::GetInstance()->SetScenarioSetupWord(0);

        // File 2309, the leader's: the first swing's event names effect 1 of category 0
        // (the stone's ribbon), the second swing's and the special's effect 2 (the waves'
        // blades); the first swing's effect events the blade (3), the dust (4) and the
        // director's reserved shake (774) and blur (772), and the special's blur on the hand
        // (770), which every effect event asks for.
        const CVeskMotionCartridgeData* cartridge = set.FindCartridge(5);
        ASSERT_NE(cartridge, nullptr);
        EXPECT_EQ(cartridge->GetRequestedEffectCount(), 8u);
        for (std::uint32_t id : {1u, 2u, 3u, 4u}) EXPECT_TRUE(IsEffectResourceNeeded(id)) << id;
        EXPECT_EQ(cartridge->GetFlaggedVariants() & 1u, 1u);
        EXPECT_EQ(cartridge->GetMotion(10)->members.count, 1);
        EXPECT_EQ(cartridge->GetMemberGroup(0)[0], 1);
        EXPECT_EQ(cartridge->GetMotion(11)->pairs.count, 1);
        // The second swing names its camera shot, motion 5 from its frame 2.
        EXPECT_EQ(cartridge->GetMotion(10)->cameraValues.count, 0);
        ASSERT_EQ(cartridge->GetMotion(11)->cameraValues.count, 1);
        EXPECT_EQ(cartridge->GetMotion(11)->cameraList[0], 5u | 2u << 16);
        // The special attack (node 12) plays its own shot (motion 6 from its frame 0) and
        // is a scene-light node (category 6) of no command (special slot 255), so the
        // command assist never issues it. Its one spot light is armed at frame 2: 300 up
        // and 200 ahead, turned 135 degrees about x (sin and cos of 67.5 degrees), with
        // the director's curves 0 to 4 (outer and inner cone, range ratio, falloff,
        // range). No swing is one.
        const CVeskMotionEntry* special = cartridge->GetMotion(12);
        ASSERT_NE(special, nullptr);
        EXPECT_EQ(special->nodeRecord[52], 6);
        EXPECT_EQ(special->nodeRecord[49], 0xFF);
        ASSERT_EQ(special->cameraValues.count, 1);
        EXPECT_EQ(special->cameraList[0], 6u);
        // Its blow: one attack entry, due at frame 15 (150 tenths), a level flying wave
        // sent at the node's target (flag 14) striking twice as a special's hit (flag 54:
        // the special damage, and the one hit the special's own node lets through), with
        // the slash wave's blades.
        ASSERT_EQ(special->events.count, 1u);
        const std::uint8_t* blow = cartridge->GetEventRecord(static_cast<std::uint32_t>(special->events.start));
        ASSERT_NE(blow, nullptr);
        SAttackRecordView wave;
        ReadAttackRecord(blow, cartridge->GetEventRecordSize(), &wave);
        EXPECT_EQ(wave.lifeLength, 150);
        EXPECT_EQ(wave.flagsA, std::uint64_t{1} << 14 | std::uint64_t{1} << 20 | std::uint64_t{1} << 54)
            << "at the node's target, level, and a special's hit";
        EXPECT_EQ(wave.maxHits, 2);
        EXPECT_EQ(wave.damageValueA, 100);
        EXPECT_EQ(cartridge->GetMotion(10)->nodeRecord[52], 0);
        EXPECT_EQ(cartridge->GetMotion(10)->sceneLights.count, 0);
        ASSERT_EQ(special->sceneLights.count, 1);
        const SSceneLightItem* light = special->sceneLights.items[special->sceneLights.first];
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->triggerFrame, 2u);
        const SSceneLightEntry& entry = *light->entry;
        EXPECT_EQ((std::vector<int>{entry.rotation[0], entry.rotation[1], entry.rotation[2], entry.rotation[3],
                                    entry.offset[0], entry.offset[1], entry.offset[2]}),
                  (std::vector<int>{9239, 0, 0, 3827, 0, 300, 200}));
        EXPECT_EQ((std::vector<int>{entry.curves[0], entry.curves[1], entry.curves[2], entry.curves[3], entry.curves[4]}),
                  (std::vector<int>{0, 1, 2, 3, 4}));
        // Only the gauge leads into it: the idle node and the moves enter the release (node
        // 13) on link condition 4 and the special on condition 124, no button tested (input
        // byte 21 at 255); condition 0 in bytes 0-1, target in bytes 26-27.
        std::vector<std::vector<int>> intoSpecial;
        for (const int node : {0, 1, 2, 10, 11, 12, 13, 20, 21, 22, 23, 30}) {
            const CVeskMotionEntry* from = cartridge->GetMotion(node);
            ASSERT_NE(from, nullptr) << node;
            for (std::uint32_t i = 0; i < from->transitions.count; ++i) {
                const std::uint8_t* link = cartridge->GetEntryTransition(*from, i);
                ASSERT_NE(link, nullptr);
                const int target = static_cast<std::int16_t>(link[26] | link[27] << 8);
                if (target == 12 || target == 13) intoSpecial.push_back({node, target, link[0] | link[1] << 8, link[21]});
            }
        }
        EXPECT_EQ(intoSpecial, (std::vector<std::vector<int>>{{0, 13, 4, 255},
                                                              {0, 12, 124, 255},
                                                              {1, 13, 4, 255},
                                                              {1, 12, 124, 255},
                                                              {2, 13, 4, 255},
                                                              {2, 12, 124, 255}}));

        // The idle loader's first cycle takes the battle's mode 4 and selects nothing:
        // every info keeps priority -1 and the largest distance.
        for (int frame = 0; frame < 3; ++frame) LoaderFrame(loader);
        EXPECT_EQ(loader.GetMode(), 4);
        // The two units and the talk info.
        EXPECT_EQ(loader.GetWorkCount(), 3u);
        EXPECT_EQ(loader.GetQueuedCount(), 0u);

        loader.ReleaseUnitType(kFirstUnit, CVeskRscLoader::kHandledFlags);
        ASSERT_GT(FramesToBatch(loader), 0);
        // The shared body stays; the first family's motion pack and weapon went.
        EXPECT_EQ(loader.GetMissingMask(kFirstUnit), 0x2u | 0x4u);
        EXPECT_FALSE(loader.IsWeaponReady(0));
        EXPECT_EQ(motion.GetSecondaryUsers(0), 1u);
        EXPECT_NE(motion.GetSecondaryMotion(0), nullptr);
        loader.ReleaseUnitType(kSecondUnit, CVeskRscLoader::kHandledFlags);
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_EQ(motion.GetSecondaryMotion(0), nullptr);
        EXPECT_EQ(motion.GetSecondaryPack().GetReferenceCount(0), 0u);
        EXPECT_EQ(set.CountModels(), 0u);
        EXPECT_EQ(CViewSceneDirector::GetInstance()->GetActorDataUsers(1), 0u);
    }
    RemoveAppActionPresentation();
    ClearEffectResourcesNeeded();
    EndTwoUnits();
}

// A battle's set-up loads what was asked before it on the calling thread, and its
// tear-down releases it the same way.
TEST_F(DefaultActorResources, TheScenePassesLoadAndReleaseOnTheCallingThread) {
    BeginTwoUnits();
    {
        SBattleLoader battle;
        CVeskResourceManagerSet& set = battle.set;
        CVeskRscLoader& loader = battle.loader;
        loader.RequestUnitType(kFirstUnit, false, CVeskRscLoader::kHandledFlags);
        loader.RequestUnitType(kSecondUnit, false, CVeskRscLoader::kHandledFlags);
        EXPECT_EQ(loader.GetQueuedCount(), 0u);
        // The leader's player info: loaded by the scene pass, given back by its release.
        CUnitTypeManager::GetInstance()->ResetAll();
        loader.RequestPlayer(kFirstUnit, false, 0x1);
        ASSERT_TRUE(loader.GetPlayerInfo(0).IsValid());
        loader.LoadBaseInfos();
        loader.SetPass(1);
        EXPECT_TRUE(loader.IsUnitTypeReady(kFirstUnit));
        EXPECT_TRUE(loader.IsUnitTypeReady(kSecondUnit));
        EXPECT_EQ(loader.GetModelRefCount(0), 2u);
        EXPECT_TRUE(set.GetMotionManager().IsBusy());
        // The scene pass finds everything loaded and takes the battle's mode; of what
        // is referenced, only the common model (item model 30, list index 1130) is
        // marked resident.
        ASSERT_TRUE(loader.LoadCommonModel());
        EXPECT_FALSE(loader.IsResidentBitSet(1130));
        loader.LoadSceneInfos();
        EXPECT_EQ(loader.GetPass(), 1u);
        EXPECT_EQ(loader.GetMode(), 4);
        EXPECT_TRUE(loader.IsResidentBitSet(1130));
        EXPECT_FALSE(loader.IsResidentBitSet(0));
        EXPECT_FALSE(loader.IsResidentBitSet(1536));
        EXPECT_TRUE(loader.GetPlayerInfo(0).flags.Test(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_BODY)));
        EXPECT_EQ(loader.GetModelRefCount(0), 3u);
        EXPECT_EQ(set.GetMotionManager().GetSecondaryUsers(0), 2u);
        loader.ReleaseSceneInfos();
        EXPECT_FALSE(loader.GetPlayerInfo(0).flags.Test(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_BODY)));
        EXPECT_EQ(loader.GetMode(), 6);
        EXPECT_FALSE(loader.IsResidentBitSet(1130));
        loader.ReleaseCommonModel();
        EXPECT_FALSE(loader.IsUnitTypeReady(kFirstUnit));
        EXPECT_EQ(loader.GetModelRefCount(0), 0u);
        EXPECT_EQ(set.CountModels(), 0u);
        EXPECT_EQ(set.FindCartridge(5), nullptr);
        EXPECT_EQ(set.GetMotionManager().GetSecondaryMotion(0), nullptr);
    }
    EndTwoUnits();
}

// A weapon info and an item info read their generated models; the common model (item
// model 30) and the common motions (pack 297, file 2407) load at once and go back.
TEST_F(DefaultActorResources, WeaponItemAndCommonResourcesReadTheirModels) {
    BeginTwoUnits();
    {
        SBattleLoader battle;
        CVeskResourceManagerSet& set = battle.set;
        CVeskRscLoader& loader = battle.loader;
        ASSERT_NE(CAllWeaponFixData::GetInstance(), nullptr);
        ASSERT_NE(CAllWeaponFixData::GetInstance()->GetById(1), nullptr);
        EXPECT_EQ(GetFirstRegistrationId(701), 701);
        EXPECT_EQ(GetModelPackageFileId(701), 1507);
        EXPECT_NE(GetArchiveFileSize(1507), 0u);
        loader.RequestWeapon(1, 0, true);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_TRUE(loader.IsWeaponReady(1));
        EXPECT_EQ(loader.GetModelRefCount(701), 1u);
        EXPECT_NE(set.FindModel(701), nullptr);
        // Weapon 7 has no record: its info never gets ready.
        loader.RequestWeapon(7, 1, true);
        loader.FlushQueuedOperations();
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_FALSE(loader.IsWeaponReady(7));

        loader.RequestItem(30);
        loader.RequestItem(31);
        loader.RequestItem(33); // the gold's coin
        loader.LoadBaseInfos();
        loader.SetPass(1);
        EXPECT_TRUE(loader.IsItemReady(30));
        EXPECT_FALSE(loader.IsItemReady(31));
        EXPECT_EQ(loader.GetModelRefCount(1130), 1u);
        EXPECT_TRUE(loader.IsItemReady(33));
        EXPECT_NE(set.FindModel(1133), nullptr);
        const CModelResourceData* coin = CAllItemModelResourceData::GetInstance()->GetById(33);
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->valueTenths, 10) << "a coin is shown at its own size";

        // The common model shares the item's model and the pass keeps its own use.
        EXPECT_TRUE(loader.LoadCommonModel());
        EXPECT_EQ(loader.GetModelRefCount(1130), 2u);
        // It is the world map's marker, whose two glows ride its joints 2 and 3 (without
        // them the glows stand at the model's fallback, away from the marker).
        const fzgl::CModelData* marker = set.FindModel(1130);
        ASSERT_NE(marker, nullptr);
        const fzgl::S_MODEL_MESH_GROUP* bones = marker->SkeletonGroup(0);
        ASSERT_TRUE(bones != nullptr && bones->skeleton != nullptr);
        EXPECT_GE(bones->skeleton->posedCount, 4u);
        for (std::uint32_t joint : {2u, 3u}) EXPECT_GE(bones->skeleton->JointOfId(joint), 0) << "joint " << joint;
        EXPECT_TRUE(loader.LoadCommonMotion());
        EXPECT_EQ(loader.GetMotionRefCount(CVeskRscLoader::kCommonMotionPack), 1u);
        EXPECT_NE(set.FindCartridge(static_cast<std::int32_t>(CVeskRscLoader::kCommonMotionPack)), nullptr);
        loader.ReleaseCommonMotion();
        EXPECT_EQ(set.FindCartridge(static_cast<std::int32_t>(CVeskRscLoader::kCommonMotionPack)), nullptr);
        loader.ReleaseCommonModel();
        EXPECT_EQ(loader.GetModelRefCount(1130), 1u);
        // Play's releases are the background's (pass 1), before the scene's tear-down.
        loader.ReleaseWeapon(1, 0);
        loader.ReleaseWeapon(7, 1);
        ASSERT_GT(FramesToBatch(loader), 0);
        EXPECT_EQ(loader.CountWeaponInfos(), 0u);
        EXPECT_EQ(loader.GetModelRefCount(701), 0u);
        loader.ReleaseBaseInfos();
        EXPECT_EQ(loader.GetModelRefCount(1130), 0u);
        EXPECT_EQ(set.CountModels(), 0u);
    }
    EndTwoUnits();
}

} // namespace
