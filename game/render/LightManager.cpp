/*
 * Fills the light preset tables from a packed file, turns preset numbers into point lights, and
 * once a frame step animates those lights and builds the light lists of the shown views. A point
 * light takes its colour and range rows once, when it is added, while its intensity row is looked
 * up again at each step, so the tables must be loaded before lights are added. UpdateFrame
 * animates first and lists afterwards, because the lists leave out lights whose colour has reached
 * black.
 */
#include "game/render/LightManager.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/main/PackedContainer.h"
#include "game/main/XLSBinary.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/Random.h"

#include <cmath>
#include <cstring>

namespace {
const Vector4 kDefaultEnvironment{0.4f, 0.47f, 0.55f, 1.0f};
constexpr std::uint32_t kTables = 4;
constexpr std::uint32_t kHighestPreset = 16;

// The table's cells in row order as 32-bit words; false unless it holds `words` of them.
bool ReadWords(const void* table, std::size_t length, std::uint32_t* out, std::uint32_t words) {
    CXLSBinary xl;
    if (table == nullptr || !xl.Attach(table, length)) return false;
    const std::uint32_t columns = xl.GetColumnCount();
    // The product is taken in 64 bits so that a huge row count cannot wrap round and pass the
    // test. A table with no columns is refused here, before the copy below divides by the column
    // count.
    if (columns == 0 || std::uint64_t{xl.GetRowCount()} * columns < words) return false;
    for (std::uint32_t c = 0; c < columns; ++c)
        if (CXLSBinary::CellWidth(xl.GetColumnType(c)) != 4) return false;
    // Only the number of cells matters, not the table's shape: with 3 columns, word 7 comes from
    // row 2, column 1.
    for (std::uint32_t i = 0; i < words; ++i) out[i] = xl.GetUInt32Unaligned(i / columns, i % columns);
    return true;
}

// Reinterprets the cell's bits as a float. Infinities and NaN become 0, so a bad cell cannot
// spread through the colour and range arithmetic.
float AsFloat(std::uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

CLightManager::CLightManager() {
    m_driftPeriod = 10;
    m_fogBlend = 1.0f;
}

// Reset comes first because it zeroes the environment colours, which then get their defaults. The
// preset tables and the view tests are left alone, so presets loaded earlier survive.
void CLightManager::Init() {
    Reset();
    m_environment[0] = m_environment[1] = kDefaultEnvironment;
    m_directional.Init();
    m_points.Init();
    m_spots.Init();
    for (auto& view : m_fog)
        for (EngineFogRecord& fog : view)
            SetEngineFogKind4(&fog, 0.0f, 55408.8984375f, Vector4{0.259f, 0.243f, 0.241f, 0.0f},
                              Vector4{0.733f, 1.516f, 2.139f, 0.0f}, 0.8f, 0.5f, 1.0f);
    m_driftPeriod = 10;
    m_fogBlend = 1.0f;
}

// Empties the lights and blacks out both environment colours. Fog records, fog blend and presets
// keep their values; only Init puts the fog back.
void CLightManager::Reset() {
    m_directional.Reset();
    m_points.Init();
    m_spots.Reset();
    m_environment[0] = m_environment[1] = Vector4{};
}

bool CLightManager::LoadPresets() {
    CPackedContainer container;
    return container.LoadFile(0, kPresetFile) && FillPresets(container);
}

bool CLightManager::LoadPresetsFrom(const void* data, std::size_t length) {
    if (data == nullptr || length == 0) return false;
    CPackedContainer container;
    (void)container.Attach(0, const_cast<void*>(data), length);
    // The result of Attach is not needed: FillPresets checks the item count and each table before
    // it changes a preset.
    return FillPresets(container);
}

bool CLightManager::FillPresets(const CPackedContainer& container) {
    // Everything is read into these local arrays first, so a fourth table that turns out short
    // leaves the first three members untouched as well.
    std::uint32_t colours[kPresetRows * 3], ranges[kPresetRows * 3], intensities[kPresetRows * 6], kinds[kKindRows * 3];
    // All four tables whole, or nothing changes.
    if (container.GetCountHeld() < kTables ||
        !ReadWords(container.GetItem(0), container.GetItemSize(0), colours, kPresetRows * 3) ||
        !ReadWords(container.GetItem(1), container.GetItemSize(1), ranges, kPresetRows * 3) ||
        !ReadWords(container.GetItem(2), container.GetItemSize(2), intensities, kPresetRows * 6) ||
        !ReadWords(container.GetItem(3), container.GetItemSize(3), kinds, kKindRows * 3))
        return false;
    for (std::uint32_t r = 0; r < kPresetRows; ++r) {
        m_colours[r] = {AsFloat(colours[r * 3]), AsFloat(colours[r * 3 + 1]), AsFloat(colours[r * 3 + 2])};
        m_ranges[r] = {AsFloat(ranges[r * 3]), AsFloat(ranges[r * 3 + 1]), AsFloat(ranges[r * 3 + 2])};
        const std::uint32_t* w = &intensities[r * 6];
        // The sixth word is a flag and stays an integer; passing it through AsFloat would turn a 1
        // into a tiny fraction.
        m_intensities[r] = {AsFloat(w[0]), AsFloat(w[1]), AsFloat(w[2]), AsFloat(w[3]), AsFloat(w[4]), w[5]};
    }
    for (std::uint32_t r = 0; r < kKindRows; ++r)
        m_kinds[r] = {static_cast<std::int32_t>(kinds[r * 3]), static_cast<std::int32_t>(kinds[r * 3 + 1]),
                      static_cast<std::int32_t>(kinds[r * 3 + 2])};
    return true;
}

std::uint32_t CLightManager::PresetRow(std::int32_t preset) {
    // Preset p is row p + 1; anything outside -1..16 reads row 0, as -1 does.
    return preset >= -1 && preset <= static_cast<std::int32_t>(kHighestPreset) ? static_cast<std::uint32_t>(preset + 1)
                                                                                : 0u;
}

std::uint32_t CLightManager::AddPointLight(const Vector4& position, std::int32_t colourPreset, std::int32_t rangePreset,
                                           std::int32_t intensityPreset, std::uint32_t shadowFlag) {
    const SColourPreset& c = m_colours[PresetRow(colourPreset)];
    const SRangePreset& r = m_ranges[PresetRow(rangePreset)];
    const Vector4 colour{c.red, c.green, c.blue, 1.0f};
    const std::uint32_t index =
        m_points.Add(position, colour, Vector4{}, r.range, r.ratio, r.exponent, intensityPreset, shadowFlag);
    // A full pool returns kLights as the index, which ApplyIntensityPreset ignores, so the result
    // needs no test here.
    ApplyIntensityPreset(index, intensityPreset);
    return index;
}

std::uint32_t CLightManager::AddPointLightFromDescription(const SPointLightDescription& description,
                                                          std::int32_t intensityPreset, std::uint8_t flagByte,
                                                          std::uint32_t shadowFlag) {
    const std::uint32_t index = m_points.AddFromDescription(description, intensityPreset, shadowFlag, flagByte, false);
    ApplyIntensityPreset(index, intensityPreset);
    return index;
}

// Starts the light at its preset's minimum brightness. It scales the base colour, not the current
// one, so applying a preset twice does not dim the light twice: a base red of 0.8 with a minimum
// of 0.5 gives 0.4 each time. Preset -1 leaves the light as it was added.
void CLightManager::ApplyIntensityPreset(std::uint32_t index, std::int32_t intensityPreset) {
    if (index >= CPointLightPool::kLights || intensityPreset < 0 ||
        intensityPreset > static_cast<std::int32_t>(kHighestPreset))
        return;
    const SIntensityPreset& p = m_intensities[PresetRow(intensityPreset)];
    SPointLight& light = m_points.GetRecord(index);
    const Vector4& base = light.baseColour;
    light.colour = Vector4{base.x * p.minimumScale, base.y * p.minimumScale, base.z * p.minimumScale,
                           base.w * p.minimumScale};
    light.oneShot = p.oneShot != 0;
}

float CLightManager::GetPresetCycleLength(std::int32_t intensityPreset) const {
    if (intensityPreset < -1 || intensityPreset > static_cast<std::int32_t>(kHighestPreset)) return 0.0f;
    const SIntensityPreset& p = m_intensities[PresetRow(intensityPreset)];
    // One full cycle is the rise and the fall together, so 10 and 20 give 30. A preset outside
    // -1..16 gives 0 instead of row 0's length.
    return p.rise + p.fall;
}

void CLightManager::UpdateFrame() {
    m_points.SetTimeStep(GetFrameStepAsFloat());
    for (std::uint32_t i = 0; i < CPointLightPool::kLights; ++i) {
        const SPointLight& light = m_points.GetRecord(i);
        if (!light.alive) continue;
        const std::uint32_t preset = static_cast<std::uint32_t>(light.intensityPreset);
        // As an unsigned number, preset -1 is far above 16, so one comparison catches both ends of
        // the range. Such a light is steady and is skipped, unless it is fading out: then it must
        // still be animated, and it uses row 0.
        if (!light.fadeOut && preset > kHighestPreset) continue;
        const SIntensityPreset& p = m_intensities[light.fadeOut && preset > kHighestPreset ? 0u : preset + 1];
        // The range test keeps the conversion to an integer defined. A jitter of 3.7 gives a bound
        // of 4; one below 1 gives 0, and the phase then stays 0 without drawing a random number.
        const std::int32_t bound =
            p.phaseJitter >= 1.0f && p.phaseJitter < 65535.0f ? static_cast<std::int32_t>(p.phaseJitter) + 1 : 0;
        const float phase = bound >= 2 ? static_cast<float>(RandomInt(bound)) : 0.0f;
        m_points.Animate(i, p.rise, p.fall, phase, p.minimumScale, p.positionJitter, m_driftPeriod);
    }
    // View 1 keeps its last list while it is not shown.
    const CViewManager* views = CViewManager::Get();
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (v != 0 && (views == nullptr || !views->IsViewEnabled(v))) continue;
        (void)m_directional.Publish(v);
        // Distances are from the view's eye; without views, from the render manager's camera.
        Vector4 eye{0, 0, 0, 1};
        if (views != nullptr) eye = views->GetView(v)->eye;
        else if (const IActionRenderManager* render = GetActionRenderManager()) (void)render->GetViewCameraPosition(v, &eye.x);
        (void)m_points.BuildVisibleList(v, eye, m_viewTests);
        (void)m_spots.BuildVisibleList(v, eye, m_viewTests);
    }
}
