/*
 * Connects the configuration tool to the game's own settings code: preparation before the first
 * read, the compatibility-layer value, the check for a running game and the spreading of a
 * graphics preset over single values.
 */
#include "config/ConfigSettings.h"

#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"

const SettingId kQualityValues[kQualityValueCount] = {
    SettingId::Character, SettingId::Fog,        SettingId::Texture,  SettingId::Shadow, SettingId::HBAO,
    SettingId::RLR,       SettingId::LightShaft, SettingId::PARTICLE, SettingId::Shader,
};

void PrepareToolSettings() {
    AttachLogStream(nullptr);
    std::int32_t width = 0, height = 0;
    plat::GetScreenSize(&width, &height);
    // A negative size becomes 0 here; a plain cast would wrap it to a huge unsigned number.
    SetPrimaryScreenMetrics(width > 0 ? static_cast<std::uint32_t>(width) : 0,
                            height > 0 ? static_cast<std::uint32_t>(height) : 0);
}

std::uint32_t ReadWin7CompatMode() { return ReadCompatLayerSetting(); }
void WriteWin7CompatMode(std::uint32_t value) { WriteCompatLayerValue(value != 0); }

bool IsGameRunning() { return plat::WindowOfClassExists(kGameWindowClass); }

void ApplyQualityPreset(std::uint32_t preset, std::uint32_t values[kQualityValueCount]) {
    for (std::uint32_t i = 0; i < kQualityValueCount; ++i)
        values[i] = GraphicsPresetValue(preset, kQualityValues[i], values[i]);
}
