#pragma once
// Word attributes of every nameable thing for the Latin-script languages: a word class
// and four attribute bytes per id of fifteen kinds, which the text drawer tests to pick
// between alternative texts. Korean and Traditional Chinese have no such tables.
#include "game/data/FixTable.h"

#include <cstdint>

class CTextWordFixDataCommon {
public:
    virtual ~CTextWordFixDataCommon() = default;
    // Sign-extended; -1 none.
    virtual std::int32_t GetWordClass() const = 0;
    // Attribute bytes 1..4; 255 reads as 0.
    virtual std::int32_t GetWordAttribute1() const = 0;
    virtual std::int32_t GetWordAttribute2() const = 0;
    virtual std::int32_t GetWordAttribute3() const = 0;
    virtual std::int32_t GetWordAttribute4() const = 0;
};

class CTextWordFixData final : public CTextWordFixDataCommon {
public:
    static constexpr std::uint32_t kStoredSize = 8;
    std::uint16_t id;
    std::int8_t wordClass;
    std::uint8_t attributes[4];
    std::uint8_t lastByte;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    std::int32_t GetWordClass() const override { return wordClass; }
    std::int32_t GetWordAttribute1() const override { return Attribute(0); }
    std::int32_t GetWordAttribute2() const override { return Attribute(1); }
    std::int32_t GetWordAttribute3() const override { return Attribute(2); }
    std::int32_t GetWordAttribute4() const override { return Attribute(3); }

private:
    std::int32_t Attribute(std::uint32_t i) const { return attributes[i] == 255 ? 0 : attributes[i]; }
};

extern template class IAllDataBase<CTextWordFixData, std::int32_t, 10, 10>;
extern template class IAllDataBase<CTextWordFixData, std::int32_t, 50, 50>;
extern template class IAllDataBase<CTextWordFixData, std::int32_t, 100, 100>;
extern template class IAllDataBase<CTextWordFixData, std::int32_t, 150, 150>;
extern template class IAllDataBase<CTextWordFixData, std::int32_t, 200, 200>;
extern template class IAllDataBase<CTextWordFixData, std::int32_t, 250, 250>;
extern template class IAllDataBase<CTextWordFixData, std::int32_t, 500, 500>;
template <std::uint32_t N>
class CAllTextWordFixData final : public IAllDataBase<CTextWordFixData, std::int32_t, N, N> {
public:
    const char* GetName() const override { return "CAllTextWordFixData"; }
};

// The fifteen tables, in the order of the sub-files of a language entry.
class CAllTextWordFixDataManager final : public ISingleton<CAllTextWordFixDataManager>, public IAllDataPolymorphism {
public:
    static constexpr std::uint32_t kTableCount = 15;
    enum Table : std::uint32_t {
        kFamily, kSkill, kBonusType, kWeapon, kGuard, kAccessory, kCostume, kItem,
        kRecipe, kRecoverStone, kMonster, kQuest, kBattleScenario, kDungeon, kTrophy,
    };

    // Reads the language entry: one item holding a container of the fifteen tables.
    bool Load(std::uint32_t resourceId) override { return LoadTableFromResource(*this, resourceId); }
    // The fifteen tables from the nested container at the archive's cursor; false, with
    // nothing changed, when the bytes are no container of at least fifteen items. A
    // table whose sub-file is no whole number of records keeps what it had.
    bool ReadAll(CArchive& ar, bool append) override;

    IAllDataPolymorphism* GetTable(std::uint32_t table);
    // The record of the id in the table of that kind; null when absent.
    const CTextWordFixData* GetWord(std::uint32_t table, std::int32_t id) const;
    std::int32_t GetCount(std::uint32_t table) const;
    // One record into the table of that kind, replacing the record of its id; the id,
    // or -1 when refused or for an unknown table.
    std::int32_t ReadOneInsertOrReplace(std::uint32_t table, CArchive& ar);

    // The entry of a language's tables; 0xFFFFFFFF for Korean, Traditional Chinese and
    // unknown languages.
    static std::uint32_t ResourceIdOf(std::uint32_t language);

private:
    template <class F>
    auto Visit(std::uint32_t table, F f) const;

    CAllTextWordFixData<100> m_family;
    CAllTextWordFixData<250> m_skill;
    CAllTextWordFixData<100> m_bonusType;
    CAllTextWordFixData<200> m_weapon;
    CAllTextWordFixData<50> m_guard;
    CAllTextWordFixData<100> m_accessory;
    CAllTextWordFixData<50> m_costume;
    CAllTextWordFixData<150> m_item;
    CAllTextWordFixData<200> m_recipe;
    CAllTextWordFixData<10> m_recoverStone;
    CAllTextWordFixData<200> m_monster;
    CAllTextWordFixData<150> m_quest;
    CAllTextWordFixData<500> m_battleScenario;
    CAllTextWordFixData<50> m_dungeon;
    CAllTextWordFixData<50> m_trophy;
};
