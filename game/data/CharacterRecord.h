#pragma once
// What a playable character keeps between battles: equipment references into the
// equipment bag, costume, the skill tree's unlocked and learned sets, experience,
// level, skill points and the joined flag. Record i belongs to character index i.
//
// Operations that reach the bags or the costume set act on the current game-data
// block, fetched at each call.
#include <cstdint>

class CArchive;
struct CBagItem;

// The skill id at a skill-tree slot 0..62 of the tree at (row, column); -1 when the
// row, column or record is missing.
std::int32_t GetSkillTreeSlotSkillId(std::int32_t row, std::int32_t column, std::uint32_t slot);
// The skill-point cost of that slot; -1 when the slot has no source.
std::int32_t GetSkillTreeSlotCost(std::int32_t row, std::int32_t column, std::uint32_t slot);
// The requirement that unlocks the slot in that tree; kind and value -1 (and false)
// when an argument is out of range or the tree has no entry there.
bool GetSkillSlotRequirement(std::int32_t* kind, std::int32_t* value, std::uint32_t slot, std::int32_t row,
                             std::int32_t column);
// The slot of that tree holding the skill (0..11 first, then 12..27, then 28..62); all
// bits set when the tree does not hold it or an argument is out of range.
std::uint32_t FindSkillSlot(std::int32_t skillId, std::int32_t row, std::int32_t column);

struct CCharacterRecord {
    static constexpr std::uint32_t kStoredSize = 140;
    static constexpr std::int32_t kEquipmentEntries = 7;
    static constexpr std::uint32_t kSkillSlots = 63;
    static constexpr std::uint32_t kMaxExperience = 9999999;
    static constexpr std::int32_t kMaxSkillPoints = 10000;

    struct EquipmentEntry {
        std::uint32_t bagIndex; // 0xFFFFFFFF none
        std::uint32_t serial;
    };

    EquipmentEntry equipment[kEquipmentEntries];
    std::int16_t costume;
    std::uint8_t reserved58[30];
    // Stored interleaved: unlocked word 0, learned word 0, unlocked word 1, learned word 1.
    std::uint32_t unlocked[2];
    std::uint32_t learned[2];
    std::uint32_t experience;
    std::int16_t characterIndex;
    std::int16_t level;
    std::int16_t skillPoints;
    std::uint8_t joined;
    std::uint8_t reserved115[25];

    void Reset(std::uint16_t index);
    void Serialize(CArchive& ar);
    bool IsValid() const;

    // The family of the record's character index; -1 when it has none.
    std::int32_t GetFamilyId() const;

    std::int32_t GetEntryValue(std::int32_t slot) const;
    std::int32_t GetEntrySerial(std::int32_t slot) const;
    void SetEntry(std::int32_t slot, std::uint32_t bagIndex, std::uint32_t serial);
    // The item in the current block's equipment bag that entry slot names, while that
    // bag entry still holds it (the serial stored on equipping); null otherwise.
    const CBagItem* GetEquippedItem(std::int32_t slot) const;
    // The id of the equipped item when its bag entry still holds that item (the kind
    // matches and the serial is the one stored); -1 otherwise.
    std::int32_t GetWeaponId(std::int32_t slot) const;
    std::int32_t GetGuardId(std::int32_t i) const;
    std::int32_t GetAccessoryId(std::int32_t i) const;
    void EquipSlot(std::int32_t slot, std::uint32_t bagIndex);
    void UnequipAll();
    void EquipDefaults(std::int32_t familyId);
    void ReequipDefaultWeapon(std::int32_t familyId, std::int32_t slot);
    std::int32_t GetEquippedWeaponType() const;

    std::int32_t GetWord56() const { return costume; }
    void SetCostume(std::int32_t id);
    void SetDefaultCostume(std::int32_t familyId);

    // The skill tree's place (row 0..29, column 0..19) from the family; -1 when missing.
    std::int32_t GetSkillTreeRow() const;
    std::int32_t GetSkillTreeColumn() const;
    std::int32_t GetSkillSlotSkillId(std::uint32_t slot) const;
    std::int32_t GetSkillSlotCost(std::uint32_t slot) const;
    // False (kind and value -1) when the slot has no source.
    bool GetSkillSlotRequirement(std::uint32_t slot, std::int32_t* kind, std::int32_t* value) const;
    // 2 learned, 1 unlocked, 0 locked; -1 outside 0..62.
    std::int32_t GetSkillSlotState(std::int32_t slot) const;
    bool UnlockSkillSlot(std::uint32_t slot);
    bool LearnSkillSlot(std::uint32_t slot);
    bool LearnSkillFree(std::uint32_t slot);
    bool ForgetSkillSlot(std::int32_t slot);
    // reason: 1 already learned, 0 short of points, 2 locked, -1 otherwise.
    bool CheckLearn(std::uint32_t* reason, std::uint32_t slot) const;
    void InitSkills();

    void SetLevel(std::int16_t newLevel);
    void AddExp(std::int32_t amount);
    // Stats 3 and 4 of the growth row of the level, within 0..9,999; 0 without a row.
    std::int32_t GetLevelStat(std::uint32_t stat) const;
    // Value A of the family's battle motion category within 0..9,999, before any bonus:
    // the family's own category when it names one, else the one the motion-definition
    // tables give for its job row and the type of the weapon in slot 0. 0 when missing.
    std::int32_t GetLevelAttack() const;

    // What the status screens show for the record: the two growth stats, a third value
    // that no growth data feeds (always 0), and the attack.
    struct LevelValues {
        std::int32_t stat3;
        std::int32_t stat4;
        std::int32_t third;
        std::int32_t attack;
    };
    LevelValues GetLevelValues() const;

private:
    void SetSkillBits(std::uint32_t slot, bool unlockedOn, bool learnedOn);
    void LearnWithCost(std::uint32_t slot, std::int32_t cost);
    void AddSkillPoints(std::int32_t n);
    // The basic slots 0..11 holding the same skill follow a learnt or forgotten slot
    // from 12 on when its skill is active (kind 0).
    void FollowBasicSlots(std::uint32_t slot, bool on);
    void GainLevels(std::int32_t from, std::int32_t to);
};
