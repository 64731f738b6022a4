// The settings' registry side: per-value reads with their defaults, saving, the
// validity check of the configuration tool and the compatibility-layer value.
#include "platform/Registry.h"
#include "platform/WorkingFolder.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "source/system/SettingsTable.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::uint32_t kPathChars = 260;
constexpr char kLayersKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
constexpr char kLayerOn[] = "WIN7RTM";

// The thirteen quality values of the custom preset, in reading order.
constexpr SettingId kCustomValues[] = {
    SettingId::Character, SettingId::Fog,  SettingId::LOD, SettingId::Texture, SettingId::Shadow,
    SettingId::Shader,    SettingId::LightShaft, SettingId::MotionBlur, SettingId::DOF, SettingId::FXAA,
    SettingId::RLR,       SettingId::HBAO, SettingId::PARTICLE,
};

bool FormatSettingsKeyPath(const char* subkey, char* out) {
    const int n = std::snprintf(out, kPathChars, "Software\\Brenmoor\\Orvanthe\\%s", subkey);
    return n > 0 && static_cast<std::uint32_t>(n) < kPathChars;
}

// Opens the subkey's key and queries the value; the "Get Reg Value" line is written
// whenever the key opened. *value is 0 after a failed query.
enum class ReadResult { NoKey, NoValue, Ok };
ReadResult QueryValue(const char* name, const char* subkey, std::uint32_t* value) {
    *value = 0;
    char path[kPathChars];
    plat::RegKey* key = nullptr;
    if (!FormatSettingsKeyPath(subkey, path) || plat::RegOpenKey(path, &key) != plat::RegStatus::Ok) return ReadResult::NoKey;
    const bool ok = plat::RegQueryDword(key, name, value) == plat::RegStatus::Ok;
    if (!ok) *value = 0;
    plat::RegCloseKey(key);
    OpenLogFile();
    LogPrintf(GetLog(), "Get Reg Value %s : %d\n", name, static_cast<int>(*value));
    return ok ? ReadResult::Ok : ReadResult::NoValue;
}

bool LayerValueName(char* out) {
    char folder[kPathChars];
    if (!plat::GetWorkingFolder(folder, sizeof folder)) return false;
    const int n = std::snprintf(out, kPathChars, "%s\\OVT.exe", folder);
    return n > 0 && static_cast<std::uint32_t>(n) < kPathChars;
}

// A store that cannot be written (a read-only config folder) loses every change: the
// log says so once, and again only after a write has gone through in between. A
// damaged store is never written, and its own line has said so already.
std::atomic<bool> g_unkeptSaid{false};
bool NoteStoreWrite(bool written) {
    if (written) {
        g_unkeptSaid.store(false);
        return true;
    }
    if (g_unkeptSaid.exchange(true) || plat::RegCheckStore() != plat::RegStatus::Ok) return false;
    char store[1024] = "the settings store";
    plat::GetRegistryStorePath(store, sizeof store);
    OpenLogFile();
    LogPrintf(GetLog(), "Settings store %s cannot be written: the settings will not be kept\n", store);
    return false;
}

} // namespace

// The value to use: the stored one in range, the fallback out of range (not written),
// or the fallback written back when the value or its key is missing.
std::uint32_t ReadSettingValue(SettingId id) {
    const SettingInfo& info = InfoOf(id);
    std::uint32_t value = 0;
    if (QueryValue(info.name, info.subkey, &value) == ReadResult::Ok)
        return value <= info.maximum ? value : FallbackOf(id);
    value = FallbackOf(id);
    WriteRegistryValue(info.name, info.subkey, value);
    return value;
}

void WriteSettingValue(SettingId id, std::uint32_t value) {
    const SettingInfo& info = InfoOf(id);
    WriteRegistryValue(info.name, info.subkey, value <= info.maximum ? value : FallbackOf(id));
}

bool WriteRegistryValue(const char* valueName, const char* subkey, std::uint32_t value) {
    char path[kPathChars];
    if (!valueName || !subkey || !FormatSettingsKeyPath(subkey, path)) return false;
    plat::RegKey* key = nullptr;
    plat::RegDisposition disposition;
    if (plat::RegCreateKey(path, &key, &disposition) != plat::RegStatus::Ok) return NoteStoreWrite(false);
    const bool ok = NoteStoreWrite(plat::RegSetDword(key, valueName, value) == plat::RegStatus::Ok);
    plat::RegCloseKey(key);
    OpenLogFile();
    LogPrintf(GetLog(), "Set Reg Value %s : %d\n", valueName, static_cast<int>(value));
    return ok;
}

bool ReadRegistryValue(const char* valueName, const char* subkey, std::uint32_t* value) {
    std::uint32_t read = 0;
    if (!valueName || !subkey || !value || QueryValue(valueName, subkey, &read) != ReadResult::Ok) return false;
    *value = read;
    return true;
}

void LoadAllSettings(CSystemSettings*, bool withStartValues) {
    CSystemSettings& settings = GameSettings();
    // A damaged store is never overwritten (the player may mend it), so every value
    // below is a default that is not written back: say so once.
    if (plat::RegCheckStore() != plat::RegStatus::Ok) {
        char store[1024] = "the settings store";
        plat::GetRegistryStorePath(store, sizeof store);
        OpenLogFile();
        LogPrintf(GetLog(), "Settings store ignored (%s damaged or unreadable): defaults in use\n", store);
    }
    if (withStartValues) {
        for (SettingId id : {SettingId::Resolution, SettingId::WindowMode, SettingId::Vsync, SettingId::Language})
            settings.Set(id, ReadSettingValue(id)); // Vsync through SetVsyncSetting
    }
    settings.Set(SettingId::Filter, ReadSettingValue(SettingId::Filter));
    const std::uint32_t preset = ReadSettingValue(SettingId::Setting);
    if (preset == 3) {
        settings.Set(SettingId::Setting, 3);
        for (SettingId id : kCustomValues) settings.Set(id, ReadSettingValue(id));
    } else {
        ApplyGraphicsPreset(preset);
    }
    for (SettingId id : {SettingId::MovieMode, SettingId::PadDecide, SettingId::WarningAnnounce})
        settings.Set(id, ReadSettingValue(id));
    const bool layerOn = ReadCompatLayerSetting() == 0;
    OpenLogFile();
    LogPrintf(GetLog(), "Windows 7 Compatible Mode %s\n", layerOn ? "ON" : "OFF");
}

void SaveResolutionSetting(std::uint32_t index) {
    WriteRegistryValue(SettingName(SettingId::Resolution), SettingSubkey(SettingId::Resolution),
                       index < 7 ? index : FindBestResolutionIndex());
}

void SaveLanguageSetting(std::uint32_t index) { WriteSettingValue(SettingId::Language, index); }
void SavePadDecideSetting(std::uint32_t value) { WriteSettingValue(SettingId::PadDecide, value); }

void SaveAllSettings(const CSystemSettings*) {
    const CSystemSettings& settings = GameSettings();
    SaveResolutionSetting(settings.Get(SettingId::Resolution));
    static constexpr SettingId kOrder[] = {
        SettingId::Filter,    SettingId::Setting,    SettingId::Character,  SettingId::Fog,
        SettingId::LOD,       SettingId::Texture,    SettingId::Shadow,     SettingId::Shader,
        SettingId::MovieMode, SettingId::WindowMode, SettingId::Vsync,      SettingId::Language,
        SettingId::LightShaft, SettingId::MotionBlur, SettingId::DOF,       SettingId::FXAA,
        SettingId::RLR,       SettingId::HBAO,       SettingId::PARTICLE,   SettingId::PadDecide,
        SettingId::WarningAnnounce,
    };
    for (SettingId id : kOrder) WriteSettingValue(id, settings.Get(id));
}

bool AreRegistrySettingsValid() {
    std::uint32_t preset = 0;
    if (!ReadRegistryValue(SettingName(SettingId::Setting), SettingSubkey(SettingId::Setting), &preset)) return false;
    if (preset >= 4) return false;
    if (preset < 3) return true;
    for (SettingId id : kCustomValues) {
        std::uint32_t value = 0;
        if (!ReadRegistryValue(SettingName(id), SettingSubkey(id), &value) || value > SettingMaximum(id)) return false;
    }
    return true;
}

std::uint32_t ReadCompatLayerSetting() {
    char name[kPathChars];
    if (!LayerValueName(name)) return 1;
    plat::RegKey* key = nullptr;
    bool queried = false;
    char data[kPathChars] = {};
    if (plat::RegOpenKey(kLayersKey, &key) == plat::RegStatus::Ok) {
        std::uint32_t size = sizeof data;
        queried = plat::RegQueryString(key, name, data, &size) == plat::RegStatus::Ok;
        plat::RegCloseKey(key);
    }
    if (!queried) {
        WriteCompatLayerValue(true);
        return 1;
    }
    return std::memcmp(data, kLayerOn, sizeof kLayerOn) == 0 ? 0 : 1;
}

std::int32_t WriteCompatLayerValue(bool off) {
    char name[kPathChars];
    if (!LayerValueName(name)) return 1;
    plat::RegKey* key = nullptr;
    if (plat::RegCreateKey(kLayersKey, &key, nullptr) != plat::RegStatus::Ok) return 1;
    const bool ok = plat::RegSetString(key, name, off ? "" : kLayerOn) == plat::RegStatus::Ok;
    plat::RegCloseKey(key);
    return ok ? 0 : 1;
}
