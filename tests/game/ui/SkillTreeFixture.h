#pragma once
// The small skill tree the skill window's tests stand on, in the current tables.
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SkillFixData.h"
#include "tests/game/ui/QueryFixture.h"

#include <memory>

// Family 0's tree (row 2, column 2): slot 0 skill 20 (cost 1, icon 10), slot 6 skill 26
// (cost 5, icon 200: beyond the sheet), slots 12 and 13 skills 30 (icon 3) and 31 (no
// skill record) both needing skill 20 learned, slot 32 (grid cell (8, 0)) skill 40
// needing level 99.
inline void AddSmallSkillTree() {
    querytest::AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(1, 2, 12, 5));
    CFamilyData family;
    family.Reset();
    family.id = 0;
    family.jobRow = 2;
    family.weaponIds[0] = 1;
    querytest::AddFixtureRecord<CAllFamilyData>(family);
    CSkillSystemFixData basic;
    basic.Reset();
    basic.row = 2;
    basic.column = 2;
    basic.entries[0] = {20, 0, 1, -1};
    basic.entries[6] = {26, 0, 5, -1};
    querytest::AddFixtureRecord<CAllSkillSystemFixData>(basic);
    CSkillLearnFixData learn;
    learn.Reset();
    learn.row = 2;
    learn.column = 2;
    learn.entries[0] = {30, 20, 3, 1};
    learn.entries[1] = {31, 20, 2, 1};
    querytest::AddFixtureRecord<CAllSkillLearnFixData>(learn);
    CSkillCommonFixData common;
    common.Reset();
    common.skillId = 40;
    common.requirementValue = 99;
    common.column = 4;
    common.row = 0;
    common.cost = 1;
    common.requirementKind = 0;
    querytest::AddFixtureRecord<CAllSkillCommonFixData>(common);
    for (auto [id, icon] : {std::pair{20, 10}, {26, 200}, {30, 3}, {40, 3}}) {
        CSkillFixData skill;
        skill.Reset();
        skill.id = static_cast<std::int16_t>(id);
        skill.icon = static_cast<std::int16_t>(icon);
        querytest::AddFixtureRecord<CAllSkillFixData>(skill);
    }
}

inline void DestroySmallSkillTree() {
    for (void (*destroy)() : {&CAllSkillFixData::Destroy, &CAllSkillCommonFixData::Destroy,
                              &CAllSkillLearnFixData::Destroy, &CAllSkillSystemFixData::Destroy,
                              &CAllFamilyData::Destroy, &CAllWeaponFixData::Destroy})
        destroy();
}

// The tree over a fresh current game-data block whose family-0 record has joined; the
// actor table gives family 0 portrait 3.
struct SmallSkillWorld {
    std::unique_ptr<CGameSaveData> block;
    void Start() {
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        AddSmallSkillTree();
        CActorFixData actor;
        actor.Reset();
        actor.id = 0;
        actor.familyId = 0;
        actor.icon = 3;
        querytest::AddFixtureRecord<CAllActorFixData>(actor);
        Record().Reset(0);
        Record().joined = 1;
    }
    void Stop() {
        SetCurrentGameData(nullptr);
        CAllActorFixData::Destroy();
        DestroySmallSkillTree();
        block.reset();
    }
    CCharacterRecord& Record() { return block->characters[0]; }
};
