/*
 * Answers questions about learned skills and the battle skill panel; UnlockAvailableSkillSlots is
 * the one function here that changes a record. The panel queries follow one chain: unit slot,
 * active family member, family id, character record, then the panel record at that record's skill
 * tree row and column. A break in the chain gives a neutral answer, so -1 or 536 can be passed
 * along without a test in between. The actor versions first turn the actor index into a unit slot
 * and then ask the unit version. Nothing is cached, so a change of record or tree shows at the
 * next call.
 */
#include "game/ui/query/SkillQueries.h"

#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/data/BonusValues.h"
#include "game/data/CharacterRecord.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/SkillFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/UnitKey.h"
#include "game/ui/hud/Battle2D.h"
#include "source/system/FrameStep.h"

namespace {

// ReadUnitMp in SkillShortcuts.cpp reads the same index as a plain 31. The two must stay equal, or
// the row level and the shortcut's payment test would work with different prices.
constexpr std::uint32_t kCostReductionBonus = 31;

// The slot is tested before GetArmy, so 536, the "no unit" answer of GetActorUnit, stops here. The
// cast only serves the GetArmy call; the unit is handed back as const.
const CArmy* FindCountingUnit(std::uint32_t unitSlot) {
    const CBattle* battle = CBattle::GetInstance();
    if (!battle || unitSlot >= 536) return nullptr;
    const CArmy& army = const_cast<CBattle*>(battle)->GetArmy(unitSlot);
    return army.IsActive() && army.GetKey().kind == CUnitKey::kFamilyMember ? &army : nullptr;
}

// Takes -1 from GetUnitFamilyId directly. The range test must come before the cast, which would
// turn -1 into 4294967295.
const CCharacterRecord* FindSkillRecord(std::int32_t familyId) {
    return familyId >= 0 && familyId <= 99 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
}

const CSkillSystemFixData* FindPanelRecord(const CCharacterRecord& record) {
    const CAllSkillSystemFixData* table = CAllSkillSystemFixData::GetInstance();
    const std::int32_t row = record.GetSkillTreeRow(), column = record.GetSkillTreeColumn();
    if (!table || row < 0 || row > 29 || column < 0 || column > 19) return nullptr;
    return FindSkillSystemRecord(*table, row, column);
}

// An unknown skill counts as cost 0, and the reduction is taken off before the result is held to
// 0..999. A cost of 12 with a reduction of 15 gives 0, not -3.
std::int32_t SkillCost(std::int32_t skillId, std::int32_t reduction) {
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = table && skillId >= 0 && skillId <= 249 ? table->GetById(skillId) : nullptr;
    const std::int32_t cost = (skill ? skill->GetMpCost() : 0) - reduction;
    return cost < 0 ? 0 : cost > 999 ? 999 : cost;
}

std::int32_t UnitReduction(const CArmy& army) {
    const CBonusValues* bonuses = army.GetBonusValues();
    return bonuses ? bonuses->GetInt(kCostReductionBonus) : 0;
}

} // namespace

std::int32_t GetUnitFamilyId(std::uint32_t unitSlot) {
    const CArmy* army = FindCountingUnit(unitSlot);
    // The id is read as a signed 16-bit value, so 0xFFFF becomes -1 and fails the 0..99 test
    // below.
    const std::int32_t id = army ? static_cast<std::int16_t>(army->GetKey().id) : -1;
    return id >= 0 && id <= 99 ? id : -1;
}

bool IsSkillLearnedByFamily(std::int32_t skillId, std::int32_t familyId) {
    const CCharacterRecord* record = FindSkillRecord(familyId);
    if (!record || skillId < 0 || skillId > 249) return false;
    // The first slot holding the skill decides alone: unless its state is 2 (learned), the answer
    // is false and later slots are not looked at.
    for (std::uint32_t slot = 0; slot < CCharacterRecord::kSkillSlots; ++slot)
        if (record->GetSkillSlotSkillId(slot) == skillId) return record->GetSkillSlotState(static_cast<std::int32_t>(slot)) == 2;
    return false;
}

bool IsSkillLearnedByUnit(std::int32_t skillId, std::uint32_t unitSlot) {
    const std::int32_t familyId = GetUnitFamilyId(unitSlot);
    return familyId >= 0 && IsSkillLearnedByFamily(skillId, familyId);
}

std::int32_t GetSkillSlotId(std::uint32_t slot, std::int32_t treeRow, std::int32_t treeColumn) {
    return GetSkillTreeSlotSkillId(treeRow, treeColumn, slot);
}

void GetSkillSlotCost(std::int16_t* out, std::uint32_t slot, std::int32_t treeRow, std::int32_t treeColumn) {
    if (!out) return;
    const std::int32_t cost = GetSkillTreeSlotCost(treeRow, treeColumn, slot);
    *out = static_cast<std::int16_t>(cost < 0 ? 0 : cost);
}

std::int32_t SumLearnedSkillCosts(std::int32_t familyId) {
    const CCharacterRecord* record = FindSkillRecord(familyId);
    if (!record) return 0;
    std::int32_t sum = 0;
    for (std::uint32_t slot = 0; slot < CCharacterRecord::kSkillSlots; ++slot) {
        const std::int32_t cost = record->GetSkillSlotCost(slot);
        // Costs below 1 are left out rather than added, so a negative one cannot lower the sum.
        // Learned slots costing 3, -1 and 5 give 8.
        if (record->GetSkillSlotState(static_cast<std::int32_t>(slot)) == 2 && cost >= 1) sum += cost;
    }
    return sum;
}

// Moves on only slots in state 0 that hold a skill id of 0..249. Slots in another state, such as
// learned ones (2), are passed over, and empty slots stay as they are.
void UnlockAvailableSkillSlots(std::int32_t familyId) {
    // Repeats the range test of FindSkillRecord because that one returns a const record, and this
    // function has to write.
    CCharacterRecord* record = familyId >= 0 && familyId <= 99 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
    if (!record) return;
    for (std::uint32_t slot = 0; slot < CCharacterRecord::kSkillSlots; ++slot) {
        const std::int32_t skill = record->GetSkillSlotSkillId(slot);
        if (record->GetSkillSlotState(static_cast<std::int32_t>(slot)) == 0 && skill >= 0 && skill < 250)
            record->UnlockSkillSlot(slot);
    }
}

std::int32_t GetSkillPanelValue(std::uint32_t unitSlot, std::int32_t row, std::int32_t column) {
    if (row < 0 || row > 3 || column < 0 || column > 2) return -1;
    const CCharacterRecord* record = FindSkillRecord(GetUnitFamilyId(unitSlot));
    const CSkillSystemFixData* panel = record ? FindPanelRecord(*record) : nullptr;
    // Cells are numbered along the rows, three to a row, and share their numbers with the record's
    // skill slots 0..11: row 2, column 1 is slot 7.
    const std::int32_t cell = row * 3 + column;
    // The panel test must stay first. A panel is found only through a record, so a non-null panel
    // also proves that the record can be read.
    if (!panel || record->GetSkillSlotState(cell) != 2) return -1;
    return panel->GetSkillId(row, column);
}

// Climbs the row from column 0 and stops before the first cell that is not learned or, with
// checkCost, not payable. Column 0 itself is never priced, so a learned first cell gives at least
// 0. With 10 MP, no reduction and costs of 8 and 14 for the second and third cells, the level is
// 1; without checkCost it is 2.
std::int32_t GetSkillPanelRowLevel(std::uint32_t unitSlot, std::int32_t row, bool checkCost) {
    const std::int32_t first = GetSkillPanelValue(unitSlot, row, 0);
    if (first < 0 || first > 249) return -1;
    const CArmy* army = FindCountingUnit(unitSlot);
    // While this holds, prices are ignored, by the same test that CanPayPanelSkill makes.
    const bool free = army && army->IsGaugeFullAndFlag30();
    const std::int32_t mp = army ? army->GetMp() : 0;
    const std::int32_t reduction = army ? UnitReduction(*army) : 0;
    const bool costs = checkCost && !free;
    const std::int32_t second = GetSkillPanelValue(unitSlot, row, 1);
    if (second < 0 || second > 249) return 0;
    if (costs && SkillCost(second, reduction) > mp) return 0;
    const std::int32_t third = GetSkillPanelValue(unitSlot, row, 2);
    if (third < 0 || third > 249) return 1;
    if (!costs) return 2;
    return SkillCost(third, reduction) > mp ? 1 : 2;
}

std::int32_t FindSkillPanelRow(std::uint32_t unitSlot, std::int32_t skillId) {
    for (std::int32_t row = 0; row < 4; ++row) {
        // Searches without regard to MP. A level of -1 makes the inner loop run zero times, so a
        // row without its first cell is skipped.
        const std::int32_t level = GetSkillPanelRowLevel(unitSlot, row, false);
        for (std::int32_t column = 0; column <= level; ++column)
            if (GetSkillPanelValue(unitSlot, row, column) == skillId) return row;
    }
    return -1;
}

// Scans in the same order as FindSkillPanelRow, so both settle on the same cell if a skill appears
// twice. The 0 at the end also stands for "not found"; ask FindSkillPanelRow when the difference
// matters.
std::int32_t FindSkillPanelColumn(std::uint32_t unitSlot, std::int32_t skillId) {
    for (std::int32_t row = 0; row < 4; ++row) {
        const std::int32_t level = GetSkillPanelRowLevel(unitSlot, row, false);
        for (std::int32_t column = 0; column <= level; ++column)
            if (GetSkillPanelValue(unitSlot, row, column) == skillId) return column;
    }
    return 0;
}

// The type comes from the tree's panel, not from what is learned, so a row whose cells all read -1
// can still have one.
std::int32_t GetSkillPanelRowType(std::uint32_t unitSlot, std::int32_t row) {
    const CCharacterRecord* record = FindSkillRecord(GetUnitFamilyId(unitSlot));
    const CSkillSystemFixData* panel = record ? FindPanelRecord(*record) : nullptr;
    return panel ? panel->GetRowByte(row) : -1;
}

bool IsSkillPanelRowCharged(std::uint32_t unitSlot, std::int32_t row) {
    const std::int32_t type = GetSkillPanelRowType(unitSlot, row);
    // HandleSkillShortcuts repeats this range; change both together. The -1 of a missing panel
    // counts as not charged.
    return type >= 1 && type <= 3;
}

float GetPanelRowFillRate(std::uint32_t unitSlot, std::int32_t row, std::int32_t k) {
    const CCharacterRecord* record = FindSkillRecord(GetUnitFamilyId(unitSlot));
    const CSkillSystemFixData* panel = record ? FindPanelRecord(*record) : nullptr;
    const std::int32_t frames = panel ? panel->GetPairByte(row, k) : -1;
    // The part of the bar filled in one frame step: a step of 1 over 50 frames gives 0.02. Testing
    // for 1 or more keeps a zero byte, or the -1 of a missing panel, out of the division.
    return frames >= 1 ? static_cast<float>(GetFrameStep()) / static_cast<float>(frames) : 0.0f;
}

bool CanPayPanelSkill(std::int32_t skillId, std::int32_t mp, std::int32_t reduction, std::uint32_t unitSlot) {
    const CArmy* army = FindCountingUnit(unitSlot);
    // Comes before the id test, so in this state even a skill id of -1 counts as payable. Callers
    // must have checked the id themselves.
    if (army && army->IsGaugeFullAndFlag30()) return true;
    if (skillId < 0 || skillId > 249) return false;
    // MP and reduction are the caller's figures; the unit is looked up only for the gauge test
    // above.
    return SkillCost(skillId, reduction) <= mp;
}

// Stricter than a row level of 0: a row with only its first cell learned is not usable.
bool IsPanelRowUsable(std::uint32_t unitSlot, std::int32_t row) {
    return GetSkillPanelValue(unitSlot, row, 0) >= 0 && GetSkillPanelValue(unitSlot, row, 1) >= 0;
}

std::uint32_t GetActorUnit(std::uint32_t actor) {
    const CBattle* battle = CBattle::GetInstance();
    return battle && actor < 316 ? battle->GetActorArmySlot(actor) : 536;
}

// Does not go through FindCountingUnit, so units that are inactive or not family members get a
// position too.
void GetUnitMarkerPosition(Vector4* out, std::uint32_t unitSlot) {
    if (!out) return;
    *out = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    CBattle* battle = CBattle::GetInstance();
    if (!battle || unitSlot >= 536) return;
    const CArmy& army = battle->GetArmy(unitSlot);
    const std::int32_t actor = army.GetActorId();
    // The actor id is range-checked before the cast and the lookup; a unit without a valid actor
    // falls through to its own position.
    if (actor >= 0 && actor < 316 && battle->GetActorArmySlot(static_cast<std::uint32_t>(actor)) < 536) {
        GetActorJointPosition(actor, out);
        return;
    }
    const Vector4& at = army.GetPosition();
    *out = Vector4{at.x, at.y + 180.0f, at.z, at.w};
}

std::int32_t GetActorFamilyId(std::uint32_t actor) { return GetUnitFamilyId(GetActorUnit(actor)); }

std::int32_t GetUnitActorId(std::uint32_t unitSlot) {
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    const std::int32_t familyId = GetUnitFamilyId(unitSlot);
    if (!families || familyId < 0) return -1;
    const std::uint32_t actor = families->GetActorId(familyId);
    // The family data's own "no actor" value is turned into -1 before the cast, so callers have
    // one value to test.
    return actor == CAllFamilyData::kNoActor ? -1 : static_cast<std::int32_t>(actor);
}

std::int32_t GetUnitSkillTreeRow(std::uint32_t unitSlot) {
    const CCharacterRecord* record = FindSkillRecord(GetUnitFamilyId(unitSlot));
    return record ? record->GetSkillTreeRow() : -1;
}

std::int32_t GetUnitSkillTreeColumn(std::uint32_t unitSlot) {
    const CCharacterRecord* record = FindSkillRecord(GetUnitFamilyId(unitSlot));
    return record ? record->GetSkillTreeColumn() : -1;
}

std::int32_t GetActorSkillTreeRow(std::uint32_t actor) { return GetUnitSkillTreeRow(GetActorUnit(actor)); }

bool IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t actor) {
    return IsSkillLearnedByUnit(skillId, GetActorUnit(actor));
}

std::int32_t GetSkillPanelValueByActor(std::uint32_t actor, std::int32_t row, std::int32_t column) {
    return GetSkillPanelValue(GetActorUnit(actor), row, column);
}

std::int32_t GetSelectedPanelSkill(std::uint32_t unitSlot, std::int32_t row) {
    const CBattle2D* hud = GetBattle2D();
    // The row must be tested here because it indexes selectedColumn below. The column needs no
    // test, as GetSkillPanelValue answers -1 outside 0..2.
    if (!hud || row < 0 || row > 3) return -1;
    return GetSkillPanelValue(unitSlot, row, hud->skillPalette.selectedColumn[row]);
}
