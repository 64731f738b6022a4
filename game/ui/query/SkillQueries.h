#pragma once
// Skills learned and the battle skill panel: four rows of up to three cells, each a
// stronger form of the row's skill, usable one after the other. Unit slots (0..535)
// count only while active and a family member; the neutral answers are -1, 0, false.
#include <cstdint>

struct Vector4;

std::int32_t GetUnitFamilyId(std::uint32_t unitSlot);
bool IsSkillLearnedByFamily(std::int32_t skillId, std::int32_t familyId);
bool IsSkillLearnedByUnit(std::int32_t skillId, std::uint32_t unitSlot);
std::int32_t GetSkillSlotId(std::uint32_t slot, std::int32_t treeRow, std::int32_t treeColumn);
// The slot's skill-point cost, a negative one as 0.
void GetSkillSlotCost(std::int16_t* out, std::uint32_t slot, std::int32_t treeRow, std::int32_t treeColumn);
// The sum of the costs (1 or more) of the learned slots.
std::int32_t SumLearnedSkillCosts(std::int32_t familyId);
void UnlockAvailableSkillSlots(std::int32_t familyId);

// The cell's skill when its slot is learned, else -1.
std::int32_t GetSkillPanelValue(std::uint32_t unitSlot, std::int32_t row, std::int32_t column);
std::int32_t FindSkillPanelRow(std::uint32_t unitSlot, std::int32_t skillId);
std::int32_t FindSkillPanelColumn(std::uint32_t unitSlot, std::int32_t skillId);
// The highest usable column of the row (-1..2), optionally as far as the unit's MP pays.
std::int32_t GetSkillPanelRowLevel(std::uint32_t unitSlot, std::int32_t row, bool checkCost);
std::int32_t GetSkillPanelRowType(std::uint32_t unitSlot, std::int32_t row);
bool IsSkillPanelRowCharged(std::uint32_t unitSlot, std::int32_t row);
float GetPanelRowFillRate(std::uint32_t unitSlot, std::int32_t row, std::int32_t k);
bool CanPayPanelSkill(std::int32_t skillId, std::int32_t mp, std::int32_t reduction, std::uint32_t unitSlot);
bool IsPanelRowUsable(std::uint32_t unitSlot, std::int32_t row);

// The same questions by actor index (0..315; 316 and more name no actor).
std::uint32_t GetActorUnit(std::uint32_t actor);
// Where a unit's marker stands: its actor's joint position while the unit has an actor
// whose entry still names a unit, else 180 above the unit's mover; (0, 0, 0, 1) for
// slots of 536 or more or without a battle world.
void GetUnitMarkerPosition(Vector4* out, std::uint32_t unitSlot);
std::int32_t GetActorFamilyId(std::uint32_t actor);
std::int32_t GetUnitActorId(std::uint32_t unitSlot);
std::int32_t GetUnitSkillTreeRow(std::uint32_t unitSlot);
std::int32_t GetUnitSkillTreeColumn(std::uint32_t unitSlot);
std::int32_t GetActorSkillTreeRow(std::uint32_t actor);
bool IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t actor);
std::int32_t GetSkillPanelValueByActor(std::uint32_t actor, std::int32_t row, std::int32_t column);
// The skill at the column the battle HUD selected for the row; -1 without the HUD.
std::int32_t GetSelectedPanelSkill(std::uint32_t unitSlot, std::int32_t row);
