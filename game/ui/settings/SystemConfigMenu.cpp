/*
 * Shows six two-choice options and carries them between the options record and the plates.
 * LoadValues and StoreValues walk the rows through the same tables, so one index has to describe
 * the same row in each table. The values held are the shown choices, which for row 4 are the
 * opposite of the stored flag.
 */
#include "game/ui/settings/SystemConfigMenu.h"

#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "source/system/Settings.h"

namespace {

constexpr std::uint32_t kSystemMenuPlayLog = 5;
constexpr std::uint32_t kSystemOptionBytes[CMenuSystemConfig::kOptionRows] = {25, 26, 16, 31, 34, 35};
constexpr std::int32_t kSystemPlateKinds[CMenuSystemConfig::kOptionRows] = {0, 0, 0, 0, 2, 3};
// The last two labels belong to the restore and confirm rows, 6 and 7.
constexpr std::uint32_t kSystemLabels[CMenuSystemConfig::kOptionRows + 2] = {2972, 2985, 3281, 2960, 3131, 3133, 3038, 2802};
constexpr std::int32_t kInvertedSystemRow = 4;

bool UsesSecondVoiceSetByDefault() {
    const std::uint32_t language = GetTextLanguage();
    return language == kLanguageKorean || language == kLanguageTraditionalChinese;
}

} // namespace

CMenuSystemConfig::CMenuSystemConfig(float x, float y) : COptionsMenu(kOptionRows, kSystemMenuPlayLog, 3048, x, y) {}

void CMenuSystemConfig::SetupPlates() {
    for (std::uint32_t i = 0; i < kOptionRows; ++i)
        plates[i].SetData(CAlternativePlate::Record{kSystemPlateKinds[i], values[i], 344.0f, 8.0f, 392.0f});
}

void CMenuSystemConfig::ShowValue(std::int32_t row, std::int32_t v) {
    values[row] = v;
    plates[row].selection = v;
}

void CMenuSystemConfig::LoadValues() {
    const CGameOptions* options = GetOptionSettings();
    if (options == nullptr) {
        ResetValues();
        return;
    }
    for (std::uint32_t i = 0; i < kOptionRows; ++i) {
        const std::int32_t stored = options->GetFlagOption(kSystemOptionBytes[i]);
        // A stored 0 shows as 1, and StoreValues turns it back into 0. Both sides have to invert,
        // or each visit to the menu would flip the flag.
        ShowValue(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i) == kInvertedSystemRow ? 1 - stored : stored);
    }
}

void CMenuSystemConfig::StoreValues() {
    CGameOptions* options = GetOptionSettings();
    if (options == nullptr) return;
    for (std::uint32_t i = 0; i < kOptionRows; ++i) {
        const std::int32_t v = values[i];
        options->SetFlagOption(kSystemOptionBytes[i], static_cast<std::int32_t>(i) == kInvertedSystemRow ? 1 - v : v);
    }
}

void CMenuSystemConfig::ResetValues() {
    // These are shown choices: the 1 of row 4 is stored as 0.
    constexpr std::int32_t kDefaults[kOptionRows - 1] = {0, 0, 0, 0, 1};
    for (std::uint32_t i = 0; i + 1 < kOptionRows; ++i) ShowValue(static_cast<std::int32_t>(i), kDefaults[i]);
    // Row 5 stays out of the table because its default depends on the text language.
    ShowValue(5, UsesSecondVoiceSetByDefault() ? 1 : 0);
}

void CMenuSystemConfig::StepValue(std::int32_t row, bool left) {
    if (row < 0 || row >= static_cast<std::int32_t>(kOptionRows)) return;
    // Clamped, not toggled: left on 0 stays 0 and makes no sound.
    StepWithin(row, left, 0, 1);
}

std::uint32_t CMenuSystemConfig::LabelRow(std::int32_t row) const {
    return row >= 0 && row < static_cast<std::int32_t>(kOptionRows + 2) ? kSystemLabels[row] : 0;
}

CListLinePlate* CMenuSystemConfig::PlateOfRow(std::int32_t row) {
    return row >= 0 && row < static_cast<std::int32_t>(kOptionRows) ? &plates[row] : nullptr;
}
