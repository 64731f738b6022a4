/*
 * Brings the current save in line with the registered downloadable files, with one function each
 * for costumes, weapons and items. Each asks the manager which ids have a file, adds those the
 * save lacks, and clears the unseen marker of those it already had. Packages must be merged
 * beforehand, since the manager's file list decides which ids count as present. Without a current
 * save the functions return true and change nothing.
 */
#include "game/data/DownloadContentSync.h"

#include "game/data/BattleFixData.h"
#include "game/data/DlcMgr.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"

namespace {

constexpr std::int32_t kFirstDlcCostume = 30;
constexpr std::int32_t kLastDlcCostume = 49;
constexpr std::int32_t kFirstDlcWeapon = 150;
constexpr std::int32_t kLastDlcWeapon = 199;
constexpr std::int32_t kFirstDlcItem = 120;
constexpr std::int32_t kLastDlcItem = 149;
constexpr std::int32_t kFirstDlcScenario = 250;
constexpr std::int32_t kLastDlcScenario = 399;

// Which ids of the kind the manager's list holds, by id.
struct SyncPresentIds {
    // Indexed directly by id, so the size must stay above the highest id looked up, weapon 199.
    bool present[200] = {};
};

SyncPresentIds CollectPresent(const DlcMgr& manager, std::int32_t kind) {
    SyncPresentIds ids;
    DlcDataList list;
    manager.CollectDlcData(list);
    for (auto it = list.Begin(); it != list.End(); ++it) {
        if (it->kind == kind && it->dataId < 200) ids.present[it->dataId] = true;
    }
    return ids;
}

// Scans only the entries the bag has: a fixed count past a smaller bag would read
// beyond it.
bool SyncBagHolds(const CBagSaveData& bag, std::uint8_t kind, std::int32_t id) {
    const std::uint32_t n = bag.GetCapacity() < 999 ? bag.GetCapacity() : 999;
    for (std::uint32_t i = 0; i < n; ++i) {
        const CBagEntry* e = bag.GetEntry(static_cast<std::int32_t>(i));
        if (e && e->item.kind == kind && e->item.id == id) return true;
    }
    return false;
}

} // namespace

bool SyncDownloadCostumes(DlcMgr& manager) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data) return true;
    const SyncPresentIds ids = CollectPresent(manager, DlcData::kCostume);
    for (CCharacterRecord& c : data->characters) {
        // Costumes 30 and 31 pair with 26 and 27: a character wearing the first changes to its
        // partner when the save owns that one.
        if (data->HasCostume(26) && c.costume == 30) c.costume = 26;
        if (data->HasCostume(27) && c.costume == 31) c.costume = 27;
    }
    const CAllCostumeFixData* costumes = CAllCostumeFixData::GetInstance();
    for (std::int32_t id = kFirstDlcCostume; id <= kLastDlcCostume; ++id) {
        if (!ids.present[id]) continue;
        // Read before AddCostume, after which every costume would look owned and lose its marker.
        // Owning the partner, 26 for 30 or 27 for 31, also counts as known.
        const bool wasUnlocked = data->HasCostume(id);
        if (!wasUnlocked) data->AddCostume(id);
        const bool known = wasUnlocked || (id == 30 && data->HasCostume(26)) || (id == 31 && data->HasCostume(27));
        const CCostumeFixData* record = costumes ? costumes->GetById(id) : nullptr;
        if (known && record) manager.SetModelUnseen(record->bodyModelId, false);
    }
    return true;
}

bool SyncDownloadWeapons(DlcMgr& manager) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data) return true;
    const SyncPresentIds ids = CollectPresent(manager, DlcData::kWeapon);
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    for (std::int32_t id = kFirstDlcWeapon; id <= kLastDlcWeapon; ++id) {
        if (!ids.present[id]) continue;
        // A weapon that was missing and is added with a non-negative result keeps its marker and
        // ends the step here; in the other cases the markers of its model files are cleared.
        if (!SyncBagHolds(data->equipmentBag, CBagItem::kWeapon, id) && data->AddWeaponById(id) >= 0) continue;
        const CWeaponFixData* record = weapons ? weapons->GetById(id) : nullptr;
        if (!record) continue;
        for (const std::uint16_t model : record->modelIds) {
            if (model != 0xFFFF) manager.SetWeaponUnseen(model, false);
        }
    }
    return true;
}

bool SyncDownloadItems(DlcMgr& manager) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data) return true;
    const SyncPresentIds ids = CollectPresent(manager, DlcData::kItem);
    // The states of scenarios 250-399 are set aside and zeroed, then given back only through an
    // item that has its file and was already in the bag. For scenario 260 in state 2,
    // remembered[10] holds 2, the state drops to 0, and the item carrying 260 writes the 2 back.
    std::uint8_t remembered[kLastDlcScenario - kFirstDlcScenario + 1];
    for (std::int32_t s = kFirstDlcScenario; s <= kLastDlcScenario; ++s) {
        remembered[s - kFirstDlcScenario] = data->scenarioStates[s];
        data->scenarioStates[s] = 0;
    }
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    for (std::int32_t id = kFirstDlcItem; id <= kLastDlcItem; ++id) {
        if (!ids.present[id]) continue;
        const CItemFixData* record = items ? items->GetById(id) : nullptr;
        const std::int32_t s = record ? record->battleScenarioId : -1;
        if (!SyncBagHolds(data->importantBag, CBagItem::kItem, id)) {
            // A newly added item goes no further, so its file keeps the unseen marker.
            data->importantBag.AddItem(id, 1);
            continue;
        }
        if (s >= 0) manager.SetBattleUnseen(static_cast<std::uint32_t>(s), false);
        // Guards the index into scenarioStates; the marker call above checks its own range.
        if (s < 0 || s >= CGameSaveData::kScenarios) continue;
        const bool inDlcRange = s >= kFirstDlcScenario && s <= kLastDlcScenario;
        const std::uint8_t before = inDlcRange ? remembered[s - kFirstDlcScenario] : 0;
        // A remembered state above 3 is not given back, so that scenario stays at 0.
        if (before > 3) continue;
        const CBtlSnFixData* scenario = scenarios ? scenarios->GetById(s) : nullptr;
        const bool onlyRises = scenario && scenario->Id() >= 0 && scenario->Id() < CGameSaveData::kScenarios &&
                               (scenario->type == 4 || scenario->type == 7) && !inDlcRange;
        if (onlyRises) {
            if (before > data->scenarioStates[s]) data->scenarioStates[s] = before;
        } else {
            data->scenarioStates[s] = before;
        }
    }
    return true;
}
