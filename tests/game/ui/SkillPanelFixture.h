#pragma once
// A battle unit of the first family member on the skill panel of row 2, column 2: skills
// 20 to 31 in its twelve cells (the first three with costs, a charged row), their skill
// records, a joined character with nothing learned yet, and the unit in slot kUnit of a
// battle of its own with MP to spare; all taken down after.
#include "game/battle/Battle.h"
#include "game/data/CharacterRecord.h"
#include "game/data/SkillFixData.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace querytest {

class SkillPanelFixture : public QueryFixture {
protected:
    static constexpr std::uint32_t kUnit = 3;
    void SetUp() override {
        QueryFixture::SetUp();
        CFamilyData family;
        family.Reset();
        family.id = 0;
        family.jobRow = 2;
        family.weaponIds[0] = 1; // weapon 1 is of category 2: tree column 2
        AddFixtureRecord<CAllFamilyData>(family);
        CSkillSystemFixData panel;
        panel.Reset();
        panel.row = 2;
        panel.column = 2;
        for (std::int32_t i = 0; i < 12; ++i) panel.entries[i].skillId = static_cast<std::int16_t>(20 + i);
        panel.entries[0].cost = 3;
        panel.entries[1].cost = -2;
        panel.entries[2].cost = 4;
        panel.rowBytes[1] = 2;    // a charged row
        panel.pairBytes[2] = 40;  // row 1, k 0
        AddFixtureRecord<CAllSkillSystemFixData>(panel);
        for (std::int16_t id = 20; id < 32; ++id) {
            CSkillFixData skill;
            skill.Reset();
            skill.id = id;
            skill.kind = 0;
            skill.mpCostOrAmount = static_cast<std::uint16_t>(id == 21 ? 30 : id == 22 ? 50 : 5);
            AddFixtureRecord<CAllSkillFixData>(skill);
        }
        block->characters[0].Reset(0);
        block->characters[0].joined = 1;
        battle = std::make_unique<CBattle>();
        CArmy& army = battle->GetArmy(kUnit);
        army.SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0));
        army.SetFlags(1);
        army.SetMaxMp(999);
        CBattle::SetInstance(battle.get());
    }
    void TearDown() override {
        CBattle::SetInstance(nullptr);
        battle.reset();
        CAllSkillSystemFixData::Destroy();
        CAllSkillFixData::Destroy();
        QueryFixture::TearDown();
    }
    void Learn(std::initializer_list<std::uint32_t> cells) {
        for (std::uint32_t cell : cells) block->characters[0].learned[0] |= 1u << cell;
    }
    std::unique_ptr<CBattle> battle;
};

} // namespace querytest
