#pragma once
// What the pad manager needs of the game above it, installed by the program before
// the pad manager starts. A hook left null answers as if that game part did not
// exist: no downloadable-content job, no options record, no battle environment.
#include <cstdint>

// Bytes the pad manager reads of the current options record.
constexpr std::uint32_t kOptionButtonConfig = 0;    // 16 bytes: action per game button
constexpr std::uint32_t kOptionInvertRightY = 17;
constexpr std::uint32_t kOptionInvertRightX = 19;
constexpr std::uint32_t kOptionBytesRead = 20;

struct PadGameHooks {
    void (*pollDlcJob)();                   // the downloadable-content job's per-step poll
    const std::uint8_t* (*optionSettings)(); // the current options record, null when none
    bool (*isNonCombatScene)();             // a battle environment whose scenario is not a fight
};

void InstallPadGameHooks(const PadGameHooks& hooks);
const PadGameHooks& CurrentPadGameHooks();
