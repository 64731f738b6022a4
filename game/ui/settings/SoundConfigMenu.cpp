/*
 * Edits four volume levels from 0 to 10 and sends them to the sound side as they change. ShowValue
 * writes a level to the values and to its slider together; ApplyVolumes reads the values, so it
 * has to run after they are set. The options record is written later, by StoreValues on confirm
 * and on cancel.
 */
#include "game/ui/settings/SoundConfigMenu.h"

#include "game/battle/Battle.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/data/GameSaveData.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundPlay.h"
#include "sound/SoundVolumes.h"
#include "source/system/Random.h"

namespace {

constexpr std::uint32_t kSoundMenuPlayLog = 4;
// Four option rows, then the restore and confirm rows at index 4 and 5.
constexpr std::uint32_t kSoundLabels[CMenuSoundConfig::kOptionRows + 2] = {2964, 2996, 3042, 3053, 3038, 2802};
constexpr std::uint32_t kSampleSituations = 21;
constexpr std::uint32_t kNoSpeakerUnit = 536;

// The personal id of the unit the player controls when it may speak for the party.
bool ControlledUnitSpeaker(std::uint32_t* speaker) {
    // When a check fails, *speaker is left as it was, so the caller's default stands.
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return false;
    const std::uint32_t slot = battle->GetControlledUnitSlot();
    if (slot >= kNoSpeakerUnit) return false;
    const CArmy* army = battle->GetArmyOrNull(slot);
    if (army == nullptr || !army->IsAlive() || !army->IsOnSide() || army->GetUnitType() == nullptr) return false;
    const std::uint32_t id = army->GetUnitType()->GetPersonalId();
    if (id >= 100) return false;
    *speaker = id;
    return true;
}

} // namespace

CMenuSoundConfig::CMenuSoundConfig() : COptionsMenu(kOptionRows, kSoundMenuPlayLog, 3054, kDefaultX, kDefaultY) {}

void CMenuSoundConfig::SetupPlates() {
    // SetData puts each slider midway, at 5. COptionsMenu::Setup calls LoadValues afterwards; the
    // other order would leave 5 on the sliders.
    for (CVolumePlate& plate : plates) plate.SetData(CVolumePlate::Record{0, 10, 312.0f, 34.0f, 376.0f});
}

// The row is not checked here, so callers pass 0 to 3. The level may not be negative, since the
// slider holds it unsigned.
void CMenuSoundConfig::ShowValue(std::int32_t row, std::int32_t v) {
    values[row] = v;
    plates[row].value = static_cast<std::uint32_t>(v);
}

void CMenuSoundConfig::LoadValues() {
    const CGameOptions* options = GetOptionSettings();
    if (options == nullptr) {
        ResetValues();
        return;
    }
    for (std::uint32_t i = 0; i < kOptionRows; ++i) ShowValue(static_cast<std::int32_t>(i), options->GetSoundVolume(i));
}

void CMenuSoundConfig::StoreValues() {
    CGameOptions* options = GetOptionSettings();
    if (options == nullptr) return;
    for (std::uint32_t i = 0; i < kOptionRows; ++i) options->SetSoundVolume(i, values[i]);
}

void CMenuSoundConfig::ResetValues() {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kOptionRows); ++i) ShowValue(i, kDefaultLevel);
}

void CMenuSoundConfig::ApplyVolumes() {
    // The sound side keeps music, effects, voices and special music in that order.
    const std::int32_t levels[kSoundVolumeCount] = {values[0], values[2], values[3], values[1]};
    SetSoundVolumes(levels);
    // The same levels in another order: rows holding 7, 5, 8, 9 go in here as 8, 7, 5, 9 and above
    // as 7, 8, 9, 5.
    ApplySoundVolumeValues(values[2], values[0], values[1], values[3]);
}

void CMenuSoundConfig::PlaySampleVoice() {
    CSituVoiceManager* voices = CSituVoiceManager::GetInstance();
    const std::uint32_t situation = RandomInt(static_cast<std::int32_t>(kSampleSituations)) + 1;
    const CGameSaveData* data = GetCurrentGameData();
    // The default speaker follows the protagonist choice and is 0 without save data; a controlled
    // unit that passes the checks replaces it.
    std::uint32_t speaker = data != nullptr && data->protagonistChoice != 0 ? 11 : 0;
    ControlledUnitSpeaker(&speaker);
    if (voices != nullptr) voices->RequestSituationVoice(situation, speaker, kNoSpeakerUnit, false);
}

void CMenuSoundConfig::StepValue(std::int32_t row, bool left) {
    if (row < 0 || row >= static_cast<std::int32_t>(kOptionRows)) return;
    const std::int32_t old = values[row];
    const std::int32_t next = left ? (old > 0 ? old - 1 : 0) : (old < 10 ? old + 1 : 10);
    ShowValue(row, next);
    // At either end the level is unchanged: right on 10 stays 10, with no sound and no sample.
    if (next == old) return;
    ApplyVolumes();
    PlaySystemSE0();
    if (row != kVoiceRow) return;
    ApplyVolumes();
    PlaySampleVoice();
}

void CMenuSoundConfig::OnDecideRow(std::int32_t row) {
    // The base handles the restore and confirm rows too, but without ApplyVolumes, so restored
    // levels would not be heard at once.
    if (row == RestoreRow()) {
        ResetValues();
        ApplyVolumes();
        PlayDecideSE();
        MoveCursorToConfirm();
    } else if (row == ConfirmRow()) {
        StoreValues();
        ApplyVolumes();
        RequestClose();
        PlayDecideSE();
    } else {
        COptionsMenu::OnDecideRow(row);
    }
}

void CMenuSoundConfig::OnCancel() {
    COptionsMenu::OnCancel();
    // The managers end with the levels now stored.
    ApplyVolumes();
}

std::uint32_t CMenuSoundConfig::LabelRow(std::int32_t row) const {
    return row >= 0 && row < static_cast<std::int32_t>(kOptionRows + 2) ? kSoundLabels[row] : 0;
}

CListLinePlate* CMenuSoundConfig::PlateOfRow(std::int32_t row) {
    return row >= 0 && row < static_cast<std::int32_t>(kOptionRows) ? &plates[row] : nullptr;
}
