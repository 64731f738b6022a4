/*
 * Holds the settings record and turns its small numbers into what other code uses: sizes, scales,
 * a frame step, a language. kSettings describes each setting and bounds what Set accepts; presets
 * go through Set value by value, while Vsync takes its own path so that the frame step changes
 * with it. FallbackOf supplies the value for a stored setting that is missing or out of range, in
 * some cases from the user's language or the primary screen. SetPrimaryScreenMetrics therefore has
 * to run before a fallback for Resolution is asked for, or the smallest size is chosen.
 */
#include "source/system/Settings.h"

#include "engine/graphics/GraphicsDevice.h"
#include "platform/Locale.h"
#include "source/system/FrameStep.h"
#include "source/system/SettingsTable.h"

#include <atomic>

namespace {

constexpr char kGraphic[] = "Graphic Setting";
constexpr char kGame[] = "Game Setting";

// Rows are found by position, so they must stay in the order of SettingId. The two defaults can
// differ: Resolution starts at 6 in a new record, but its fallback for the store is the best fit
// for the screen.
constexpr SettingInfo kSettings[kSettingCount] = {
    {"MovieMode", kGraphic, 1, 0, SettingDefault::Fixed, 0},
    {"Resolution", kGraphic, 6, 6, SettingDefault::BestResolution, 0},
    {"WindowMode", kGraphic, 1, 0, SettingDefault::Fixed, 0},
    {"Filter", kGraphic, 3, 1, SettingDefault::Fixed, 1},
    {"Setting", kGraphic, 3, 1, SettingDefault::Fixed, 1},
    {"Character", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"Fog", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"LOD", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"Texture", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"Shadow", kGraphic, 3, 1, SettingDefault::Fixed, 1},
    {"Shader", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"Vsync", kGraphic, 2, 0, SettingDefault::Fixed, 0},
    {"LightShaft", kGraphic, 1, 0, SettingDefault::Fixed, 0},
    {"MotionBlur", kGraphic, 1, 0, SettingDefault::Fixed, 0},
    {"DOF", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"FXAA", kGraphic, 1, 0, SettingDefault::Fixed, 0},
    {"RLR", kGraphic, 3, 1, SettingDefault::Fixed, 1},
    {"HBAO", kGraphic, 3, 1, SettingDefault::Fixed, 1},
    {"PARTICLE", kGraphic, 2, 1, SettingDefault::Fixed, 1},
    {"Language", kGraphic, 6, 0, SettingDefault::SystemLanguage, 0},
    {"PadDecide", kGame, 1, 0, SettingDefault::SystemPadDecide, 0},
    {"WarningAnnounce", kGame, 1, 0, SettingDefault::Fixed, 0},
};

struct Resolution {
    std::uint32_t width, height;
};
// Must run from small to large in both dimensions for the search in FindBestResolutionIndex. The
// Resolution setting is an index into this table, so a new entry also changes kResolutionCount,
// the maximum of 6 in kSettings and the 7 in SaveResolutionSetting.
constexpr Resolution kResolutions[] = {{640, 360},  {800, 450},  {1024, 576}, {1280, 720},
                                       {1360, 765}, {1600, 900}, {1920, 1080}};
constexpr std::uint32_t kResolutionCount = 7;

// Quality values set by presets 0, 1 and 2, in this order.
constexpr SettingId kPresetValues[] = {
    SettingId::Filter, SettingId::Character, SettingId::Fog,   SettingId::LOD,  SettingId::Texture,
    SettingId::Shadow, SettingId::Shader,    SettingId::LightShaft, SettingId::MotionBlur, SettingId::DOF,
    SettingId::FXAA,   SettingId::RLR,       SettingId::HBAO,  SettingId::PARTICLE,
};
// Each column belongs to the entry of kPresetValues at the same position: the sixth number of
// preset 1 sets Shadow to 2. A number above its setting's maximum would be dropped silently by
// Set.
constexpr std::uint8_t kPresets[3][14] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 2, 1, 0, 0, 1, 0, 1, 1, 1},
    {2, 2, 2, 2, 2, 3, 2, 1, 1, 2, 1, 3, 3, 2},
};

std::atomic<std::uint32_t> g_screenWidth{0};
std::atomic<std::uint32_t> g_screenHeight{0};

// The graphics device, when it exists, keeps a present sync interval of 1 whatever
// the Vsync value: the pacing is the frame step's. That call joins here with the
// device.
void ApplyFrameStep() { SetFrameStep(GetVsyncFrameStep()); }

float ScaleOf(SettingId id, const float (&scales)[4]) {
    const std::uint32_t value = GameSettings().Get(id);
    return value < 4 ? scales[value] : 1.0f;
}

} // namespace

const SettingInfo& InfoOf(SettingId id) { return kSettings[static_cast<std::uint32_t>(id)]; }

std::uint32_t FallbackOf(SettingId id) {
    const SettingInfo& info = InfoOf(id);
    switch (info.kind) {
    case SettingDefault::BestResolution: return FindBestResolutionIndex();
    case SettingDefault::SystemLanguage: return LanguageFromSystem();
    case SettingDefault::SystemPadDecide: return DefaultPadDecide();
    case SettingDefault::Fixed: break;
    }
    return info.fixed;
}

void CSystemSettings::ResetToDefaults() {
    // Writes m_values directly because the constructor runs this. Set would pass Vsync to
    // SetVsyncSetting, which calls GameSettings while its static is still being built.
    for (std::uint32_t i = 0; i < kSettingCount; ++i) m_values[i].store(kSettings[i].recordDefault);
}

void CSystemSettings::Set(SettingId id, std::uint32_t value) {
    if (id == SettingId::Vsync) {
        SetVsyncSetting(value);
        return;
    }
    if (value <= InfoOf(id).maximum) Store(id, value);
}

CSystemSettings& GameSettings() {
    static CSystemSettings settings;
    return settings;
}

const char* SettingName(SettingId id) { return InfoOf(id).name; }
const char* SettingSubkey(SettingId id) { return InfoOf(id).subkey; }
std::uint32_t SettingMaximum(SettingId id) { return InfoOf(id).maximum; }

void ApplyGraphicsPreset(std::uint32_t preset) {
    CSystemSettings& settings = GameSettings();
    if (preset >= 4) preset = 1;
    settings.Set(SettingId::Setting, preset);
    // The custom preset stores only its number. Past this line preset is 0, 1 or 2, which keeps
    // the index into kPresets in range.
    if (preset == 3) return;
    for (std::uint32_t i = 0; i < sizeof kPresetValues / sizeof kPresetValues[0]; ++i)
        settings.Set(kPresetValues[i], kPresets[preset][i]);
}

std::uint32_t GraphicsPresetValue(std::uint32_t preset, SettingId id, std::uint32_t current) {
    // Unlike in ApplyGraphicsPreset, a preset of 4 or more is not taken as 1 here: it returns
    // current, as 3 does.
    if (preset >= 3) return current;
    for (std::uint32_t i = 0; i < sizeof kPresetValues / sizeof kPresetValues[0]; ++i)
        if (kPresetValues[i] == id) return kPresets[preset][i];
    return current;
}

void SetVsyncSetting(std::uint32_t value) {
    if (value >= 3) return;
    // Store and not Set, which would call this function again without end.
    GameSettings().Store(SettingId::Vsync, value);
    ApplyFrameStep();
    // The present always waits one refresh; the frame step paces the slower settings.
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) device->SetSyncInterval(1);
}

void ReapplyVsyncSetting() { ApplyFrameStep(); }

std::uint32_t GetVsyncFrameStep() {
    const std::uint32_t vsync = GameSettings().Get(SettingId::Vsync);
    // Vsync 0, 1 and 2 give steps of 1, 2 and 3.
    return vsync == 1 ? 2 : vsync == 2 ? 3 : 1;
}

void SetTextLanguage(std::uint32_t language) { GameSettings().Set(SettingId::Language, language); }
std::uint32_t GetTextLanguage() { return GameSettings().Get(SettingId::Language); }

std::uint32_t GetResolutionIndex() { return GameSettings().Get(SettingId::Resolution); }
std::uint32_t GetResolutionWidthOf(std::uint32_t index) {
    // An index past the table reads as 1280 x 720; the width here and the height below have to
    // stay a pair.
    return index < kResolutionCount ? kResolutions[index].width : 1280;
}
std::uint32_t GetResolutionHeightOf(std::uint32_t index) {
    return index < kResolutionCount ? kResolutions[index].height : 720;
}
std::uint32_t GetResolutionWidth() { return GetResolutionWidthOf(GetResolutionIndex()); }
std::uint32_t GetResolutionHeight() { return GetResolutionHeightOf(GetResolutionIndex()); }

float GetDrawDistanceScale() { return ScaleOf(SettingId::Fog, {1.0f, 0.8f, 0.5f, 1.0f}); }
float GetLodScale() { return ScaleOf(SettingId::LOD, {2.0f, 1.0f, 0.5f, 1.0f}); }
// Shadow goes up to 3, so all four entries are in use: preset 1 sets it to 2 and gets 0.5, preset
// 2 sets it to 3 and gets 1.0.
float GetShadowScale() { return ScaleOf(SettingId::Shadow, {1.0f, 0.5f, 0.5f, 1.0f}); }
float GetShaderScale() { return ScaleOf(SettingId::Shader, {1.0f, 0.5f, 0.0f, 1.0f}); }
float GetParticleScale() { return ScaleOf(SettingId::PARTICLE, {1.0f, 0.5f, 0.25f, 1.0f}); }
bool AreMoviesEnabled() { return GameSettings().Get(SettingId::MovieMode) != 1; }
std::uint32_t GetTextureQuality() { return GameSettings().Get(SettingId::Texture); }

std::uint32_t LanguageFromSystem() {
    // The low 10 bits of a Windows language identifier are the primary language, so regional
    // variants fall together: 0x0C0C, Canadian French, gives 0x0C.
    switch (plat::GetUserDefaultLanguageId() & 0x3FF) {
    case 0x04: return kLanguageTraditionalChinese;
    case 0x07: return kLanguageGerman;
    case 0x0A: return kLanguageSpanish;
    case 0x0C: return kLanguageFrench;
    case 0x10: return kLanguageItalian;
    case 0x12: return kLanguageKorean;
    default: return kLanguageEnglish;
    }
}

std::uint32_t DefaultPadDecide() {
    // Follows the system's language and not the Language setting, so choosing another text
    // language leaves this default alone.
    const std::uint32_t language = LanguageFromSystem();
    return (language == kLanguageKorean || language == kLanguageTraditionalChinese) ? 1 : 0;
}

void SetPrimaryScreenMetrics(std::uint32_t width, std::uint32_t height) {
    g_screenWidth.store(width);
    g_screenHeight.store(height);
}

std::uint32_t FindBestResolutionIndex() {
    const std::uint32_t width = g_screenWidth.load(), height = g_screenHeight.load();
    // Steps down from the largest entry until both dimensions fit. A 1366 x 768 screen rejects
    // 1920 and 1600 and stops at 1360 x 765, index 4. Index 0 is taken untested, so the loop ends
    // even for 0 x 0.
    std::uint32_t index = kResolutionCount - 1;
    while (index > 0 && (kResolutions[index].width > width || kResolutions[index].height > height)) --index;
    return index;
}

std::uint32_t ClassifyAspectRatio(std::uint32_t width, std::uint32_t height) {
    // Cross-multiplying keeps the test in integers, so only exact ratios match. 1280 x 1024 gives
    // 5120 on both sides of the third test and returns 2. 1366 x 768 fails the first by 12294 to
    // 12288, matches no other and ends at the last line, so 0 means either 16:9 or no known ratio.
    if (width * 9 == height * 16) return 0;
    if (width * 3 == height * 4) return 1;
    if (width * 4 == height * 5) return 2;
    if (width * 9 == height * 15) return 3;
    if (width * 10 == height * 16) return 4;
    return 0;
}

std::uint32_t GetScreenAspectClass() { return ClassifyAspectRatio(g_screenWidth.load(), g_screenHeight.load()); }
// Gives 0 for each size in kResolutions, as all are exactly 16:9, even 1360 x 765 with 12240 on
// both sides.
std::uint32_t GetResolutionAspectClass() { return ClassifyAspectRatio(GetResolutionWidth(), GetResolutionHeight()); }
