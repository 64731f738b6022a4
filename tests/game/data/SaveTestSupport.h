#pragma once
// A small world for the save-record tests: the tables the records look things up in,
// parameter blocks, the trophy manager and a current game-data block, all torn down
// again when the world goes.
#include "game/data/GameSaveData.h"
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The builders hand back table records by value: their types are complete here.
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/MotionFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/SkillFixData.h"

namespace savetest {

class SaveWorld {
public:
    SaveWorld();
    ~SaveWorld();
    SaveWorld(const SaveWorld&) = delete;
    SaveWorld& operator=(const SaveWorld&) = delete;

    CGameSaveData& Block() { return *m_block; }

    // Word of a parameter block, effective at once.
    void SetParameter(std::uint32_t block, std::uint32_t word, std::int32_t value);

    // Records put into their tables through the tables' own stored form.
    void Put(const CItemFixData& r);
    void Put(const CBtlSnFixData& r);
    void Put(const CQuestFixData& r);
    void Put(const CRequirementFixData& r);
    void Put(const CWeaponFixData& r);
    void Put(const CGuardFixData& r);
    void Put(const CAccessoryFixData& r);
    void Put(const CFamilyData& r);
    void PutGrowth(std::uint32_t familyId, const CGrowFixData& r);
    void Put(const CSkillFixData& r);
    void Put(const CSkillSystemFixData& r);
    void Put(const CSkillLearnFixData& r);
    void Put(const CCostumeFixData& r);
    void Put(const CHermeticRecipeFixData& r);
    void Put(const CAccessoryBonusFixData& r);
    void Put(const CUnitMotionData& r);
    // Motion-definition rows 0.. of the male (or female) table, in file order.
    void PutMotionRows(bool female, const std::vector<CMotionDefData>& rows);

    bool TrophyRequested(std::uint32_t id) const;
    void ClearTrophies();

private:
    std::unique_ptr<CGameSaveData> m_block;
    std::map<std::uint32_t, fixtures::Bytes> m_parameterFiles;
};

// Record builders: a reset record with the fields the tests name.
CItemFixData Item(std::uint16_t id, std::uint8_t bag = 0, std::int16_t scenario = -1);
CBtlSnFixData Scenario(std::int16_t id, std::uint8_t type);
CWeaponFixData Weapon(std::uint16_t id, std::int8_t weaponType, std::int16_t bonusType = -1, std::int16_t bonusAmount = 0);
CGuardFixData Guard(std::uint16_t id, std::int16_t bonusType = -1, std::int16_t bonusAmount = 0);
CAccessoryFixData Accessory(std::uint16_t id, std::int16_t bonusType = -1, std::int16_t bonusAmount = 0);
CFamilyData Family(std::int16_t id, std::uint16_t weapon0, std::uint16_t weapon1, std::uint16_t guard, std::int8_t row = 0,
                   std::int8_t startLevel = 1);
CRequirementFixData Requirement(std::uint8_t id, std::uint8_t kind, std::int16_t p0 = 0, std::int16_t p1 = 0);
CQuestFixData Quest(std::uint16_t id, std::uint8_t requirement0, std::uint8_t requirement1 = 0xFF, std::int16_t mail = -1,
                    std::int16_t scenario = -1, std::int16_t rewardTable = -1);

// The record's stream bytes in mode 0 (or 2).
template <class Record>
fixtures::Bytes Stream(Record& r, bool swapped = false);

} // namespace savetest

#include "game/data/SaveRecordStream.h"

template <class Record>
fixtures::Bytes savetest::Stream(Record& r, bool swapped) {
    fixtures::Bytes out(Record::kStoredSize, 0xEE);
    if (!WriteSaveRecord(r, out.data(), static_cast<std::uint32_t>(out.size()), swapped)) out.clear();
    return out;
}
