/*
 * Sets up and tears down the process-wide state that the save-record tests look things up in. A
 * SaveWorld creates the parameter blocks and the trophy manager and makes its own block the
 * current game data; tables come into being when a test first puts a record into them. Records and
 * parameter words are turned into stored bytes and go in through the program's own loaders, so the
 * tests use data that has passed through real reading code. Because this state is shared, two
 * worlds alive at once would overwrite and destroy each other's.
 */
#include "SaveTestSupport.h"

#include "TableTestSupport.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/IdExclusion.h"
#include "game/data/ItemFixData.h"
#include "game/data/MotionFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/SkillFixData.h"
#include "game/main/TrophyManager.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstring>

namespace savetest {

namespace {

// Lets the loader callback, which has no context argument, find the files of the world being
// loaded. It owns nothing and is valid only while that world lives; SetParameter points it at its
// own map before each load.
std::map<std::uint32_t, fixtures::Bytes>* g_saveParameterFiles = nullptr;

// Stands in for the file reader. An id that no test has set gives null and size 0.
void* SaveReadParameterFile(std::uint32_t fileId, std::uint32_t* size) {
    *size = 0;
    auto it = g_saveParameterFiles->find(fileId);
    if (it == g_saveParameterFiles->end()) return nullptr;
    // The caller gets a copy from the system heap that is not freed here, so the map's bytes can
    // change later without touching it.
    void* block = SystemHeapAllocAligned(16, it->second.size());
    std::memcpy(block, it->second.data(), it->second.size());
    *size = static_cast<std::uint32_t>(it->second.size());
    return block;
}

// Sends the record through its stored form, so the table reads it as it would from a file. The
// archive is given a pointer to stored, which must therefore outlive the read.
template <class Table>
void SavePut(const typename Table::Record& r) {
    if (Table::GetInstance() == nullptr) Table::Create();
    fixtures::Bytes stored = fixtures::WriteRecord(r);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    Table::GetInstance()->ReadOneInsertOrReplace(ar);
}

template <class... Tables>
void SaveDestroyTables() {
    (Tables::Destroy(), ...);
}

} // namespace

// The exclusion flags outlast a single world, so they are cleared before anything is built.
SaveWorld::SaveWorld() {
    tabletest::EnsureSystemHeap();
    ClearIdExclusionFlags();
    GameParameterBlocks::Create();
    CTrophyManager::Create();
    m_block = std::make_unique<CGameSaveData>();
    // The bags as a new game has them, before the tests set capacities.
    m_block->materialBag.ResetBag(CBagSaveData::kMaterial);
    m_block->importantBag.ResetBag(CBagSaveData::kImportant);
    m_block->equipmentBag.ResetBag(CBagSaveData::kEquipment);
    m_block->equipmentBag.SetUsableCapacity(999);
    m_block->materialBag.SetUsableCapacity(150);
    // Hands over a plain pointer; m_block keeps ownership, so the destructor has to withdraw it.
    SetCurrentGameData(m_block.get());
}

// Members are destroyed after this body has run, so the current-data pointer is withdrawn before
// the block it names is freed.
SaveWorld::~SaveWorld() {
    SetCurrentGameData(nullptr);
    // Destroy runs for these tables whether or not a test created them. A table that gains a Put
    // overload has to be listed here too, or its records would leak into the next test.
    SaveDestroyTables<CAllItemFixData, CAllBtlSnFixData, CAllQuestFixData, CAllRequirementFixData, CAllWeaponFixData,
                      CAllGuardFixData, CAllAccessoryFixData, CAllFamilyData, CAllGrowFixData, CAllSkillFixData,
                      CAllSkillSystemFixData, CAllSkillLearnFixData, CAllSkillCommonFixData, CAllCostumeFixData, CAllHermeticRecipeFixData,
                      CAllAccessoryBonusFixData, CMaleMotionDefData,
                      CFemaleMotionDefData, CAllUnitMotionData>();
    CTrophyManager::Destroy();
    GameParameterBlocks::Destroy();
}

// word must lie below the block's size, as it is not checked. The file stays in the map, so words
// set earlier are still there at the next load, and words never set are 0.
void SaveWorld::SetParameter(std::uint32_t block, std::uint32_t word, std::int32_t value) {
    fixtures::Bytes& file = m_parameterFiles[GameParameterBlocks::GetBlockFileId(block)];
    if (file.size() < GameParameterBlocks::GetBlockSize(block) * 4) file.resize(GameParameterBlocks::GetBlockSize(block) * 4, 0);
    // Little-endian, and unsigned before the shift so that negative values split cleanly: -2 in
    // word 3 puts FE FF FF FF into bytes 12 to 15.
    for (std::uint32_t i = 0; i < 4; ++i) file[word * 4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    g_saveParameterFiles = &m_parameterFiles;
    GameParameterBlocks::GetInstance()->LoadBlocks(SaveReadParameterFile);
}

void SaveWorld::Put(const CItemFixData& r) { SavePut<CAllItemFixData>(r); }
void SaveWorld::Put(const CBtlSnFixData& r) { SavePut<CAllBtlSnFixData>(r); }
void SaveWorld::Put(const CQuestFixData& r) { SavePut<CAllQuestFixData>(r); }
void SaveWorld::Put(const CRequirementFixData& r) { SavePut<CAllRequirementFixData>(r); }
void SaveWorld::Put(const CWeaponFixData& r) { SavePut<CAllWeaponFixData>(r); }
void SaveWorld::Put(const CGuardFixData& r) { SavePut<CAllGuardFixData>(r); }
void SaveWorld::Put(const CAccessoryFixData& r) { SavePut<CAllAccessoryFixData>(r); }
void SaveWorld::Put(const CHermeticRecipeFixData& r) { SavePut<CAllHermeticRecipeFixData>(r); }
void SaveWorld::Put(const CAccessoryBonusFixData& r) { SavePut<CAllAccessoryBonusFixData>(r); }
void SaveWorld::Put(const CFamilyData& r) { SavePut<CAllFamilyData>(r); }
void SaveWorld::PutGrowth(std::uint32_t familyId, const CGrowFixData& r) {
    if (CAllGrowFixData::GetInstance() == nullptr) CAllGrowFixData::Create();
    // The family id is the sub-file's index in the stored container.
    fixtures::PackedContainerWriter container(0);
    // Empty sub-files fill the places below the family: for family 3, three of them take indices 0
    // to 2 and the record lands at 3.
    for (std::uint32_t i = 0; i < familyId; ++i) container.Add(fixtures::Bytes{});
    container.Add(fixtures::WriteRecord(r));
    fixtures::Bytes stored = container.Build();
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    CAllGrowFixData::GetInstance()->ReadAll(ar, true);
}
void SaveWorld::Put(const CSkillFixData& r) { SavePut<CAllSkillFixData>(r); }
void SaveWorld::Put(const CSkillSystemFixData& r) { SavePut<CAllSkillSystemFixData>(r); }
void SaveWorld::Put(const CSkillLearnFixData& r) { SavePut<CAllSkillLearnFixData>(r); }
void SaveWorld::Put(const CCostumeFixData& r) { SavePut<CAllCostumeFixData>(r); }
void SaveWorld::Put(const CUnitMotionData& r) { SavePut<CAllUnitMotionData>(r); }

namespace {

// Rows carry no id: the table keeps them in file order.
template <class Table>
void SaveReadRows(const std::vector<CMotionDefData>& rows) {
    if (Table::GetInstance() == nullptr) Table::Create();
    fixtures::Bytes stored;
    // Rows are laid end to end with no header, so a row's index is its place in the list.
    for (const CMotionDefData& r : rows) fixtures::Append(stored, fixtures::WriteRecord(r));
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    Table::GetInstance()->ReadAll(ar, false);
}

} // namespace

void SaveWorld::PutMotionRows(bool female, const std::vector<CMotionDefData>& rows) {
    if (female) SaveReadRows<CFemaleMotionDefData>(rows);
    else SaveReadRows<CMaleMotionDefData>(rows);
}

// Needs a living SaveWorld, whose constructor creates the manager.
bool SaveWorld::TrophyRequested(std::uint32_t id) const { return CTrophyManager::GetInstance()->IsRequested(id); }
void SaveWorld::ClearTrophies() { CTrophyManager::GetInstance()->ClearRequests(); }

// As in the builders below, Reset comes first because it would wipe fields set before it. Left-out
// arguments are written as well, with the header's defaults: here bag 0 and scenario -1. The
// record is in no table until it is passed to Put.
CItemFixData Item(std::uint16_t id, std::uint8_t bag, std::int16_t scenario) {
    CItemFixData r;
    r.Reset();
    r.id = id;
    r.bag = bag;
    r.battleScenarioId = scenario;
    return r;
}

CBtlSnFixData Scenario(std::int16_t id, std::uint8_t type) {
    CBtlSnFixData r;
    r.Reset();
    r.id = id;
    r.type = type;
    return r;
}

CWeaponFixData Weapon(std::uint16_t id, std::int8_t weaponType, std::int16_t bonusType, std::int16_t bonusAmount) {
    CWeaponFixData r;
    r.Reset();
    r.id = id;
    r.weaponType = weaponType;
    r.bonusType = bonusType;
    r.bonusAmount = bonusAmount;
    return r;
}

CGuardFixData Guard(std::uint16_t id, std::int16_t bonusType, std::int16_t bonusAmount) {
    CGuardFixData r;
    r.Reset();
    r.id = id;
    r.bonusType = bonusType;
    r.bonusAmount = bonusAmount;
    return r;
}

CAccessoryFixData Accessory(std::uint16_t id, std::int16_t bonusType, std::int16_t bonusAmount) {
    CAccessoryFixData r;
    r.Reset();
    r.id = id;
    r.bonusType = bonusType;
    r.bonusAmount = bonusAmount;
    return r;
}

// The two weapon ids and the guard id share one type and stand side by side, so the compiler won't
// notice if they are swapped.
CFamilyData Family(std::int16_t id, std::uint16_t weapon0, std::uint16_t weapon1, std::uint16_t guard, std::int8_t row,
                   std::int8_t startLevel) {
    CFamilyData r;
    r.Reset();
    r.id = id;
    r.weaponIds[0] = weapon0;
    r.weaponIds[1] = weapon1;
    r.guardId = guard;
    r.jobRow = row;
    r.startLevel = startLevel;
    return r;
}

CRequirementFixData Requirement(std::uint8_t id, std::uint8_t kind, std::int16_t p0, std::int16_t p1) {
    CRequirementFixData r;
    r.Reset();
    r.id = id;
    r.kind = kind;
    r.parameters[0] = p0;
    r.parameters[1] = p1;
    return r;
}

CQuestFixData Quest(std::uint16_t id, std::uint8_t requirement0, std::uint8_t requirement1, std::int16_t mail,
                    std::int16_t scenario, std::int16_t rewardTable) {
    CQuestFixData r;
    r.Reset();
    r.id = id;
    r.requirementIds[0] = requirement0;
    r.requirementIds[1] = requirement1;
    r.rewardMailId = mail;
    r.battleScenarioId = scenario;
    r.rewardTableId = rewardTable;
    return r;
}

} // namespace savetest
