#pragma once
// A battle world for units' lives: its managers, an environment, the AI records and
// the condition manager, one open area over the whole field, parameter words of any
// block, and unit types made in code with the stats, bonuses and monster record a
// case needs.
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BonusValues.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/RealTimeUpdater.h"
#include "game/data/MonsterFixData.h"
#include "game/data/RewardItem.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

// Parameter words by (block, word); every other word 0.
inline void LoadParameterWordsForTest(const std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t>& words) {
    static std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> s_words;
    s_words = words;
    GameParameterBlocks::Destroy();
    GameParameterBlocks::Create();
    GameParameterBlocks::GetInstance()->LoadBlocks([](std::uint32_t fileId, std::uint32_t* size) -> void* {
        for (std::uint32_t b = 0; b < GameParameterBlocks::kBlockCount; ++b) {
            if (GameParameterBlocks::GetBlockFileId(b) != fileId) continue;
            const std::uint32_t bytes = GameParameterBlocks::GetBlockSize(b) * 4;
            auto* block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, bytes == 0 ? 16 : bytes));
            if (block == nullptr) return nullptr;
            std::memset(block, 0, bytes);
            for (const auto& [key, value] : s_words) {
                if (key.first != b || key.second * 4 + 4 > bytes) continue;
                for (std::uint32_t k = 0; k < 4; ++k)
                    block[key.second * 4 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * k));
            }
            *size = bytes;
            return block;
        }
        return nullptr;
    });
}

// A crowd of a monster that a one-record monster table (100 HP a member) holds while
// the crowd is set up.
inline bool SetupCrowdForTest(CMob& mob, const Vector4& at, std::int16_t monsterId, std::int32_t members) {
    CMonsterData monster{};
    monster.Reset();
    monster.id = monsterId;
    monster.maxHp = 100;
    CAllMonsterData::Create();
    const bool loaded = fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster));
    const bool made = loaded && mob.Setup(at, 0.0f, static_cast<std::uint32_t>(monsterId), members);
    CAllMonsterData::Destroy();
    return made;
}

// A reward item of the kind, id and amount, as a grant or a collection hands it on.
inline CRewardItem MakeRewardForTest(std::uint8_t kind, std::uint16_t id, std::int32_t amount) {
    CRewardItem item;
    item.Init();
    item.kind = kind;
    item.id = id;
    item.amount = amount;
    return item;
}

// A unit type made in code.
class LifeUnitType final : public CBattleUnitType {
public:
    LifeUnitType(const CUnitKey& key, std::int32_t hp) : m_hp(hp) {
        m_key = key;
        m_monster.Reset();
        m_monster.id = static_cast<std::int16_t>(key.id);
        ResetList();
    }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(static_cast<float>(m_hp), 0.0f, 999999.0f); }
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return m_withBonuses ? &bonuses : nullptr; }
    const CMonsterData* GetMonsterRecord() const override { return m_key.kind == CUnitKey::kEnemyMonster ? &m_monster : nullptr; }
    std::int32_t GetStatA() const override { return stats[0]; }
    std::int32_t GetStatB() const override { return stats[1]; }
    std::int32_t GetStatC() const override { return stats[2]; }
    std::int32_t GetStatD() const override { return stats[3]; }
    std::int32_t GetValueA() const override { return guard; }
    std::int32_t GetResistance(std::uint32_t id) const override { return id < 12 ? resistances[id] : 0; }
    std::int32_t GetLevel() const override { return level; }
    std::int32_t GetMoveStat() const override { return moveStat; }
    std::int32_t GetJumpSpeed() const override { return jumpSpeed; }
    const CArmsFixData* GetArmsRecord() const override { return m_key.kind == CUnitKey::kArms ? &arms : nullptr; }
    const CAllyMonsterData* GetAllyMonsterRecord() const override { return allyRecord; }
    const CAlgoFixData* GetAlgoFixData() const override { return algo; }
    std::int32_t GetValueG() const override { return breakThreshold; }
    const char* GetName() const override { return name; }
    std::int32_t GetWeaponValue() const override { return weaponValue; }
    std::int32_t GetAltMoveStat() const override { return altMoveStat; }

    // Gold and experience of the monster record (bytes 44 and 42).
    void SetRewards(std::int16_t gold, std::int16_t experience) {
        m_monster.words[22 - 4] = gold;
        m_monster.words[21 - 4] = experience;
    }
    // The monster record's first reward table (byte 46).
    void SetRewardTable(std::int16_t table) { m_monster.words[23 - 4] = table; }
    std::uint32_t GetPersonalId() const override { return m_personalId; }
    void SetPersonalId(std::uint32_t id) { m_personalId = id; }
    void SetBonus(std::int32_t type, std::int32_t value) {
        m_withBonuses = true;
        (void)bonuses.SetWhole(type, value);
    }

    CBonusValues bonuses;
    std::int32_t stats[4] = {};
    std::int32_t guard = 0;
    std::int32_t resistances[12] = {};
    std::int32_t level = 1;
    std::int32_t moveStat = 0;
    std::int32_t jumpSpeed = 0;
    CArmsFixData arms{};
    const CAllyMonsterData* allyRecord = nullptr;
    const CAlgoFixData* algo = nullptr;
    std::int32_t breakThreshold = -1;
    const char* name = "";
    std::int32_t weaponValue = -1;
    std::int32_t altMoveStat = 0;

private:
    std::uint32_t m_personalId = 0xFFFFFFFFu;
    std::int32_t m_hp;
    bool m_withBonuses = false;
    CMonsterData m_monster{};
};

// One open area of kind 1 over every field cell of the world.
inline void OpenWholeField(CBattle& world, std::uint8_t area) {
    SFieldTables field = world.GetFieldTables();
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) {
        field.cells[i].bytes[0] = 0;
        field.cells[i].bytes[1] = area;
        field.cells[i].bytes[10] = 0;
    }
    field.areas[area].state = 0;
    field.areas[area].kind = 1;
}

class UnitLifeTest : public SmallSystemHeapTest {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        CBattleEnv::SetInstance(&m_env);
        m_world = std::make_unique<CBattle>();
        CBattle::SetInstance(m_world.get());
        m_world->Init();
        CAlgManager::SetInstance(m_ai.get());
        CArmyConditionMgr::SetInstance(m_conditions.get());
        m_world->SetSideHostility();
        OpenField();
    }
    void TearDown() override {
        m_world->Term();
        CBattle::SetInstance(nullptr);
        m_world.reset();
        CArmyConditionMgr::SetInstance(nullptr);
        CAlgManager::SetInstance(nullptr);
        CBattleEnv::SetInstance(nullptr);
        GameParameterBlocks::Destroy();
        SmallSystemHeapTest::TearDown();
    }

    // Area 0, of kind 1, covers every field cell.
    void OpenField() { OpenWholeField(*m_world, 0); }

    LifeUnitType& AddType(const CUnitKey& key, std::int32_t hp) {
        m_types[m_typeCount] = std::make_unique<LifeUnitType>(key, hp);
        LifeUnitType& type = *m_types[m_typeCount++];
        EXPECT_TRUE(CUnitTypeManager::GetInstance()->Add(&type));
        return type;
    }
    CArmy& Place(std::uint32_t slot, const CUnitKey& key, std::int32_t side, Vector4 at = {1000.0f, 0.0f, 1000.0f, 1.0f}) {
        CArmy& army = m_world->GetArmy(slot);
        EXPECT_TRUE(army.Place(side, at, 0.0f, key));
        return army;
    }
    // A combat scene of scenario 1, without the scenario table.
    void UseCombatScene() {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        setup.scenarioId = 1;
        setup.sceneType = 1;
        m_env.SetScenarioSetupUnchecked(setup);
    }
    // Player 0 plays side 0 with the unit in the slot.
    void MakePlayer(std::uint32_t slot) {
        CPlayerManager* players = CPlayerManager::GetInstance();
        players->SetSideIndex(0, 0);
        players->SetPlayerArmies(0, slot, 536);
    }
    // Battle steps of one sixtieth: the real-time updater's timers (where there is an
    // updater, as the frame loop advances them before the battle step), the units, then
    // their regular calls.
    void Steps(std::int32_t n) {
        (void)SetFrameStep(1);
        for (std::int32_t i = 0; i < n; ++i) {
            if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->Update(1.0f / 60.0f, ++m_updaterStamp);
            m_world->UpdateUnits();
            CRegularCallManager::GetInstance()->StepAll(1);
        }
    }

    CBattleEnv m_env;
    std::unique_ptr<CBattle> m_world;
    std::unique_ptr<CAlgManager> m_ai = std::make_unique<CAlgManager>();
    std::unique_ptr<CArmyConditionMgr> m_conditions = std::make_unique<CArmyConditionMgr>();
    std::unique_ptr<LifeUnitType> m_types[8];
    std::uint32_t m_typeCount = 0;
    std::uint64_t m_updaterStamp = 0;
};
