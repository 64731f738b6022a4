#pragma once
// The description of each setting: name, subkey, range and defaults. Shared by the
// record and its registry side.
#include "source/system/Settings.h"

// Where a default comes from when it is not a fixed number.
enum class SettingDefault : std::uint8_t { Fixed, BestResolution, SystemLanguage, SystemPadDecide };

struct SettingInfo {
    const char* name;
    const char* subkey;
    std::uint32_t maximum;
    std::uint32_t recordDefault;
    SettingDefault kind;  // the default for a missing or out-of-range stored value
    std::uint32_t fixed;  // that default when kind is Fixed
};

const SettingInfo& InfoOf(SettingId id);
// The default for a missing or out-of-range stored value.
std::uint32_t FallbackOf(SettingId id);
