/*
 * Moves eight values between the game options and the plates that draw them. ShowValue writes a
 * value and its plate together, which keeps the two in step when values are loaded or reset.
 * LoadValues and StoreValues mirror each other, so a change to how one converts a row needs the
 * matching change in the other. Without an options object, loading falls back to the defaults and
 * storing does nothing.
 */
#include "game/ui/settings/CameraConfigMenu.h"

#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"

namespace {

constexpr std::uint32_t kCameraMenuPlayLog = 3;
constexpr std::uint32_t kCameraChoiceBytes[CMenuCameraConfig::kSpeedRow] = {17, 18, 19, 20, 21, 22, 32};
constexpr std::int32_t kCameraPlateKinds[CMenuCameraConfig::kSpeedRow] = {1, 1, 1, 1, 0, 0, 0};
constexpr std::uint32_t kCameraLabels[CMenuCameraConfig::kOptionRows + 2] = {3050, 3049, 2987, 2986, 3051,
                                                                              2958, 2959, 2968, 3038, 2802};
// Defaults in shown form: the 1 of row 4 is stored as 0, and the speed of 3 as 2.
constexpr std::int32_t kCameraDefaults[CMenuCameraConfig::kOptionRows] = {0, 0, 0, 0, 1, 0, 0, 3};
constexpr std::int32_t kSlowestSpeed = 1, kFastestSpeed = 5, kMiddleSpeed = 3;

bool IsInvertedCameraRow(std::int32_t row) { return row == 4 || row == 5; }

} // namespace

CMenuCameraConfig::CMenuCameraConfig(float x, float y) : COptionsMenu(kOptionRows, kCameraMenuPlayLog, 2967, x, y) {}

void CMenuCameraConfig::SetupPlates() {
    for (std::int32_t i = 0; i < kSpeedRow; ++i)
        choicePlates[i].SetData(CAlternativePlate::Record{kCameraPlateKinds[i], values[i], 344.0f, 8.0f, 392.0f});
    // SetData leaves the speed plate at the middle, (1 + 5) / 2 = 3, whatever values[7] holds;
    // ShowValue must follow to show the real speed.
    speedPlate.SetData(CVolumePlate::Record{kSlowestSpeed, kFastestSpeed, 390.0f, 34.0f, 304.0f});
}

void CMenuCameraConfig::ShowValue(std::int32_t row, std::int32_t v) {
    values[row] = v;
    if (row == kSpeedRow) {
        speedPlate.value = static_cast<std::uint32_t>(v);
    } else {
        choicePlates[row].selection = v;
    }
}

void CMenuCameraConfig::LoadValues() {
    const CGameOptions* options = GetOptionSettings();
    if (options == nullptr) {
        ResetValues();
        return;
    }
    for (std::int32_t i = 0; i < kSpeedRow; ++i) {
        if (IsInvertedCameraRow(i)) {
            // A stored byte above 1 reads as no choice, shown as 0.
            const std::int32_t stored = options->GetChoiceOption(kCameraChoiceBytes[i]);
            ShowValue(i, stored < 0 ? 0 : 1 - stored);
        } else {
            ShowValue(i, options->GetFlagOption(kCameraChoiceBytes[i]));
        }
    }
    const std::int32_t speed = options->GetLevelOption();
    // Stored levels 0..4 show as 1..5, so a stored 4 shows 5; a negative result shows the middle,
    // 3.
    ShowValue(kSpeedRow, speed < 0 ? kMiddleSpeed : speed + 1);
}

void CMenuCameraConfig::StoreValues() {
    CGameOptions* options = GetOptionSettings();
    if (options == nullptr) return;
    for (std::int32_t i = 0; i < kSpeedRow; ++i)
        options->SetFlagOption(kCameraChoiceBytes[i], IsInvertedCameraRow(i) ? 1 - values[i] : values[i]);
    const std::int32_t speed = values[kSpeedRow];
    // The range check is on the shown speed: 5 is stored as 4, and anything outside 1..5 is stored
    // as 2, the middle.
    options->SetLevelOption(speed >= kSlowestSpeed && speed <= kFastestSpeed ? speed - 1 : kMiddleSpeed - 1);
}

void CMenuCameraConfig::ResetValues() {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kOptionRows); ++i) ShowValue(i, kCameraDefaults[i]);
}

void CMenuCameraConfig::StepValue(std::int32_t row, bool left) {
    if (row < 0 || row >= static_cast<std::int32_t>(kOptionRows)) return;
    if (row == kSpeedRow) {
        StepWithin(row, left, kSlowestSpeed, kFastestSpeed);
    } else {
        StepWithin(row, left, 0, 1);
    }
}

std::uint32_t CMenuCameraConfig::LabelRow(std::int32_t row) const {
    // Rows 8 and 9 have a label but neither a value nor a plate.
    return row >= 0 && row < static_cast<std::int32_t>(kOptionRows + 2) ? kCameraLabels[row] : 0;
}

CListLinePlate* CMenuCameraConfig::PlateOfRow(std::int32_t row) {
    if (row == kSpeedRow) return &speedPlate;
    return row >= 0 && row < kSpeedRow ? &choicePlates[row] : nullptr;
}
