#pragma once
// The 22 user settings of the game. They live in the per-user settings store as
// DWORD values (subkeys "Graphic Setting" and "Game Setting"), are read once at start
// with LoadAllSettings and written back by the configuration menus with
// SaveAllSettings. Every other part of the game only reads the record; each value is
// one 32-bit word written whole, so other threads may read single values.
#include <atomic>
#include <cstdint>

// In record order; each value's registry name is SettingName(id).
enum class SettingId : std::uint8_t {
    MovieMode,
    Resolution,
    WindowMode,
    Filter,
    Setting,
    Character,
    Fog,
    LOD,
    Texture,
    Shadow,
    Shader,
    Vsync,
    LightShaft,
    MotionBlur,
    DOF,
    FXAA,
    RLR,
    HBAO,
    PARTICLE,
    Language,
    PadDecide,
    WarningAnnounce,
};
constexpr std::uint32_t kSettingCount = 22;

// Language indices of the Language setting.
enum TextLanguage : std::uint32_t {
    kLanguageEnglish,
    kLanguageFrench,
    kLanguageGerman,
    kLanguageItalian,
    kLanguageKorean,
    kLanguageSpanish,
    kLanguageTraditionalChinese,
};

class CSystemSettings {
public:
    CSystemSettings() { ResetToDefaults(); }
    void ResetToDefaults();

    std::uint32_t Get(SettingId id) const {
        return m_values[static_cast<std::uint32_t>(id)].load(std::memory_order_relaxed);
    }
    // Stores the value only when it lies in the setting's range. Vsync goes through
    // SetVsyncSetting, so the frame step follows it; Setting stores the number only
    // (ApplyGraphicsPreset applies a preset).
    void Set(SettingId id, std::uint32_t value);

private:
    friend void SetVsyncSetting(std::uint32_t value);
    void Store(SettingId id, std::uint32_t value) {
        m_values[static_cast<std::uint32_t>(id)].store(value, std::memory_order_relaxed);
    }
    // Written on the main thread, read from any: each value is one word on its own.
    std::atomic<std::uint32_t> m_values[kSettingCount];
};

// The one record, created with its defaults on first use.
CSystemSettings& GameSettings();

const char* SettingName(SettingId id);
const char* SettingSubkey(SettingId id);
std::uint32_t SettingMaximum(SettingId id);

// Registry side. The record arguments are not used: the one record is filled/saved.
void LoadAllSettings(CSystemSettings* record, bool withStartValues);
void SaveAllSettings(const CSystemSettings* record);
bool WriteRegistryValue(const char* valueName, const char* subkey, std::uint32_t value);
bool ReadRegistryValue(const char* valueName, const char* subkey, std::uint32_t* value);
// One value as the game and the configuration tool read it: the stored value within
// its range; out of range, the default without rewriting the store; missing or
// unreadable, the default, which is then written.
std::uint32_t ReadSettingValue(SettingId id);
// Writes the value, or the default when it lies outside the range.
void WriteSettingValue(SettingId id, std::uint32_t value);
void SaveResolutionSetting(std::uint32_t index);
void SaveLanguageSetting(std::uint32_t index);
void SavePadDecideSetting(std::uint32_t value);
// Reads Setting and, for the custom preset, the thirteen quality values; writes nothing.
bool AreRegistrySettingsValid();
// 0 when the compatibility layer of the game's executable is on, 1 when it is off
// (a missing value is then created empty).
std::uint32_t ReadCompatLayerSetting();
// Writes the layer value: empty when off, on otherwise. 0 on success.
std::int32_t WriteCompatLayerValue(bool off);

// Presets 0-2 set the thirteen quality values and Filter; 3 (custom) keeps them. A
// preset of 4 or more is taken as 1.
void ApplyGraphicsPreset(std::uint32_t preset);
// The value a quality preset 0-2 gives a setting; `current` for preset 3 (custom), or
// for a setting no preset sets.
std::uint32_t GraphicsPresetValue(std::uint32_t preset, SettingId id, std::uint32_t current);
void SetVsyncSetting(std::uint32_t value);
void ReapplyVsyncSetting();
std::uint32_t GetVsyncFrameStep();
void SetTextLanguage(std::uint32_t language);
std::uint32_t GetTextLanguage();

std::uint32_t GetResolutionIndex();
std::uint32_t GetResolutionWidth();
std::uint32_t GetResolutionHeight();
std::uint32_t GetResolutionWidthOf(std::uint32_t index);
std::uint32_t GetResolutionHeightOf(std::uint32_t index);

float GetDrawDistanceScale();
float GetLodScale();
float GetShadowScale();
float GetShaderScale();
float GetParticleScale();
bool AreMoviesEnabled();
std::uint32_t GetTextureQuality();

// From the user's default language: 0 English unless the language is one of the
// game's own; every Chinese gives Traditional Chinese.
std::uint32_t LanguageFromSystem();
std::uint32_t DefaultPadDecide();
// The largest resolution that fits the primary screen, 0 at the least.
std::uint32_t FindBestResolutionIndex();
std::uint32_t ClassifyAspectRatio(std::uint32_t width, std::uint32_t height);
std::uint32_t GetScreenAspectClass();
std::uint32_t GetResolutionAspectClass();

// The size of the primary screen, told by the display layer before the settings are
// loaded. Until then it reads 0 x 0, as an unanswered screen query would.
void SetPrimaryScreenMetrics(std::uint32_t width, std::uint32_t height);
