/*
 * Computes growth, skill tree and skill records by formula from one small table of families and
 * returns them as stored bytes. Trees and skills both number their spells as the family's first
 * spell plus 0..11, so the two loops must stay in step, or a tree would name a spell that has no
 * record. Growth is placed by family id, while trees and skills are appended in table order.
 */
#include "tools/datagen/FamilyGrowthTables.h"

#include "game/data/CharacterFixData.h"
#include "game/data/SkillFixData.h"
#include "tools/fixtures/PackedContainerWriter.h"

namespace datagen {

namespace {

// Family id, its tree (the family's job row and its first weapon's type, as
// families.txt and weapons.txt give them) and the first of its twelve spells.
struct GeneratedFamily {
    std::int32_t id;
    std::int8_t treeRow, treeColumn;
    std::int16_t firstSpell;
    std::int32_t hpBase, hpStep, mpBase, mpStep;
};
// The first spells lie twelve apart (100..111, 112..123, 124..135). A new row needs twelve ids of
// its own, or two skill records would share an id, and a family id below 100, or its growth is
// never stored.
constexpr GeneratedFamily kGeneratedFamilies[] = {
    {0, 0, 0, 100, 120, 28, 20, 3},
    {1, 1, 1, 112, 100, 22, 30, 5},
    {11, 2, 1, 124, 100, 22, 30, 5},
};
constexpr std::int16_t kTierLevels[3] = {1, 10, 25};

// Holds only the upper end, before the value is narrowed to 16 bits.
std::int16_t HoldTo(std::int64_t v, std::int64_t hi) { return static_cast<std::int16_t>(v > hi ? hi : v); }

CGrowFixData GrowthOf(const GeneratedFamily& f) {
    CGrowFixData growth;
    growth.Reset();
    growth.familyId = static_cast<std::uint32_t>(f.id);
    for (std::int32_t level = 1; level <= CGrowFixData::kMaxLevel; ++level) {
        CGrowRow& row = growth.rows[level];
        const std::int64_t n = level - 1;
        // Level 99 starts at 9,411,920, inside the experience's 0..9,999,999.
        row.exp = static_cast<std::uint32_t>(10 * n * n * n);
        row.level = static_cast<std::int8_t>(level);
        row.maxHp = HoldTo(f.hpBase + f.hpStep * n, 9999);
        row.maxMp = HoldTo(f.mpBase + f.mpStep * n, 999);
        // Later stats start higher but grow more slowly: by level 99 stat 0 goes from 10 to 598
        // and stat 3 from 16 to 310.
        for (std::int32_t s = 0; s < 4; ++s) row.stats[s] = HoldTo(10 + 2 * s + (6 - s) * n, 9999);
        row.skillPoints = 2;
    }
    return growth;
}

} // namespace

fixtures::Bytes StoredFamilyGrowth() {
    fixtures::PackedContainerWriter nested(0);
    for (std::int32_t id = 0; id < 100; ++id) {
        fixtures::Bytes sub;
        for (const GeneratedFamily& f : kGeneratedFamilies)
            if (f.id == id) sub = fixtures::WriteRecord(GrowthOf(f));
        // Added even when empty, so that a sub-file's index equals its family id.
        nested.Add(std::move(sub));
    }
    return nested.Build();
}

fixtures::Bytes StoredFamilySkillTrees(std::uint32_t* count) {
    fixtures::Bytes out;
    *count = 0;
    for (const GeneratedFamily& f : kGeneratedFamilies) {
        CSkillSystemFixData tree;
        tree.Reset();
        tree.row = f.treeRow;
        tree.column = f.treeColumn;
        // Slots 3g .. 3g + 2: group g's three tiers, each learned from its level on.
        for (std::int32_t slot = 0; slot < 12; ++slot)
            tree.entries[slot] = {static_cast<std::int16_t>(f.firstSpell + slot), kTierLevels[slot % 3],
                                  static_cast<std::int8_t>(1 + slot % 3), 0};
        fixtures::Append(out, fixtures::WriteRecord(tree));
        ++*count;
    }
    return out;
}

fixtures::Bytes StoredFamilySkills(std::uint32_t* count) {
    fixtures::Bytes out;
    *count = 0;
    for (const GeneratedFamily& f : kGeneratedFamilies) {
        for (std::int16_t i = 0; i < 12; ++i) {
            CSkillFixData skill;
            skill.Reset();
            skill.id = static_cast<std::int16_t>(f.firstSpell + i);
            skill.displayOrder = static_cast<std::uint16_t>(skill.id);
            skill.kind = 0;
            // The three tiers of a group cost 4, 10 and 16, and the group number 0..3 serves as
            // the icon.
            skill.mpCostOrAmount = static_cast<std::uint16_t>(4 + 6 * (i % 3));
            skill.icon = static_cast<std::int16_t>(i / 3);
            fixtures::Append(out, fixtures::WriteRecord(skill));
            ++*count;
        }
    }
    return out;
}

} // namespace datagen
