#include "game/battle/scene/ParagraphPartyCommands.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitCodes.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/GameSaveData.h"
#include "game/data/UnitType.h"

// A unit code that names a unit type of the battle: its key, else the none key.
CUnitKey DecodeCommandUnitKey(std::int32_t code) {
    CUnitKey key{};
    DecodeUnitTypeCode(&key, static_cast<std::uint32_t>(code));
    if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return CUnitKey{};
    return key;
}

namespace {

constexpr std::uint32_t kNoPartyUnit = 536;

bool IsPartyCommandUnitAlive(const CArmy* army) { return army != nullptr && army->IsActive() && army->IsOnSide(); }

CBattleUnitType* CommandUnitType(std::int32_t code) { return dynamic_cast<CBattleUnitType*>(FindUnitTypeByCode(code)); }

void SetUnitTypeFlag(std::int32_t code, std::uint32_t bit, bool on) {
    if (CBattleUnitType* type = CommandUnitType(code)) {
        const std::uint32_t flags = type->GetTypeFlags();
        type->SetTypeFlags(on ? (flags | bit) : (flags & ~bit));
    }
}

// Family members by family id, monsters by monster id from 100.
void ClearUnitTypeMark(CParagraphState& state, std::int32_t code, std::uint32_t mark) {
    const CUnitKey key = DecodeCommandUnitKey(code);
    if (key.kind == CUnitKey::kNone || CommandUnitType(code) == nullptr || mark >= CParagraphState::kMarkFlags) return;
    std::uint32_t entry = CParagraphState::kUnitTypeMarks;
    if (key.kind == CUnitKey::kFamilyMember && key.id < 100) entry = key.id;
    else if (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster) entry = key.id + 100u;
    if (entry < CParagraphState::kUnitTypeMarks) state.unitTypeMarks[entry][mark] = 0;
}

// The player side's marked units are its key units: the old ones lose their mark, the
// named ones that stand take it with their hit points refreshed, the first leads.
void MarkSideUnits(const std::int32_t* w) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    S_BATTLE_SIDE& side = *world->GetSide(0);
    for (std::int32_t i = 0; i < side.keyUnits.GetCount(); ++i) {
        if (CArmy* old = world->GetArmyOrNull(side.keyUnits.Get(i))) old->ClearFlags2(1u);
    }
    side.keyUnits.Clear();
    side.lead = kNoPartyUnit;
    for (std::uint32_t i = 1; i <= 5; ++i) {
        CArmy* army = GetUnitOperandArmy(static_cast<std::uint32_t>(w[i]));
        if (!IsPartyCommandUnitAlive(army)) continue;
        army->ClearFlags(1ull << 18);
        army->SetFlags2(1u);
        const auto* type = dynamic_cast<const CBattleUnitType*>(army->GetUnitType());
        if (type != nullptr) army->SetMaxHp(static_cast<std::int32_t>(type->GetMaxHp().Get()));
        army->ApplyCommanderHpBonus();
        (void)army->SetHp(army->GetMaxHp());
        // The first one listed becomes the lead.
        (void)side.AddKeyUnit(army->GetSlot());
    }
}

// The protagonists of player 0's side carry the gauge; the saved gauge level starts at
// one once, except in the two scenarios that raise it themselves.
void GrantProtagonistGauge() {
    CBattle* world = CBattle::GetInstance();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const S_BATTLE_SIDE* side = world != nullptr && players != nullptr ? world->GetSide(static_cast<std::uint32_t>(players->GetSideIndex(0))) : nullptr;
    for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount(); ++i) {
        CArmy* army = world->GetArmyOrNull(side->units.Get(i));
        if (!IsPartyCommandUnitAlive(army) || !army->IsFamily()) continue;
        if (army->GetKey().id == 0 || army->GetKey().id == 11) army->SetFlags(1ull << 37);
    }
    CGameSaveData* save = GetCurrentGameData();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (save == nullptr) return;
    const auto level = static_cast<std::int8_t>(save->headBytes6196[0]);
    const std::int32_t scenario = env != nullptr ? env->GetScenarioId() : -1;
    if ((scenario == 65 && level < 2) || (scenario == 67 && level < 4)) return;
    if (level <= 0) save->headBytes6196[0] = 1;
}

// A monster joins player 0's allies: its join count in the play record, then the roster,
// which refuses a full list or a cost past its budget; a second monster marks done bit 4.
void JoinMonster(CParagraphState& state, std::int32_t code) {
    const CUnitKey key = DecodeCommandUnitKey(code);
    CPlayerManager* players = CPlayerManager::GetInstance();
    if ((key.kind != CUnitKey::kAllyMonster && key.kind != CUnitKey::kEnemyMonster) || key.id > 199 || players == nullptr ||
        CommandUnitType(code) == nullptr)
        return;
    if (CGameSaveData* save = GetCurrentGameData()) save->playRecord.AddAllyCount(key.id, 1);
    CBattlePlayer* player = players->GetPlayer(0);
    if (player == nullptr) return;
    (void)player->AddAlly(key.id, 0);
    if (player->GetAllyRoster().GetCount() > 1) state.doneBits |= 1u << 4;
}

} // namespace

bool RunParagraphPartyCommand(CParagraphManager& manager, const std::int32_t* w) {
    switch (w[0]) {
    case 265: ClearUnitTypeMark(manager.GetState(), w[1], static_cast<std::uint32_t>(w[2])); return true;
    case 350: MarkSideUnits(w); return true;
    case 480:
    case 485: SetUnitTypeFlag(w[1], w[0] == 480 ? 1u : 2u, w[2] != 0); return true;
    case 2010: JoinMonster(manager.GetState(), w[1]); return true;
    case 2050: GrantProtagonistGauge(); return true;
    default: return false;
    }
}
