/*
 * Expands two design palettes into stored colours at start-up, hands them out by index, and picks
 * status colour indices from a ratio and a value. The palettes are constant afterwards, so
 * returned references stay valid. The status rules read their thresholds from the game parameter
 * blocks on each call and keep no copy. Gauge and slot colours share GaugeLevel, while the HP text
 * rule has its own chain because it also tells an empty ratio apart.
 */
#include "game/ui/prim/UIColor.h"

#include "game/data/GameParameterBlocks.h"

#include <algorithm>
#include <array>

namespace {

struct DesignRgb {
    std::uint8_t r, g, b;
};

// An entry's position is its colour number, so inserting or removing one renumbers all that
// follow. Equal neighbours such as 20 and 21 are still separate numbers.
constexpr DesignRgb kTextDesign[kTextPaletteSize] = {
    {8, 8, 8},       {200, 200, 200}, {80, 130, 240},  {240, 80, 80},   {210, 180, 100}, {80, 180, 90},
    {200, 130, 70},  {180, 80, 190},  {160, 160, 160}, {88, 88, 88},    {212, 24, 24},   {252, 216, 80},
    {248, 236, 96},  {172, 240, 80},  {224, 224, 224}, {20, 20, 20},    {248, 192, 32},  {248, 128, 32},
    {240, 72, 72},   {152, 152, 152}, {255, 228, 72},  {255, 228, 72},  {128, 40, 40},   {255, 144, 40},
    {96, 96, 96},    {224, 192, 144}, {112, 96, 72},   {218, 224, 200}, {144, 48, 48},   {120, 192, 248},
    {248, 72, 72},   {200, 232, 255}, {12, 12, 184},   {212, 212, 212}, {248, 200, 16},  {232, 72, 72},
    {208, 220, 160}, {255, 248, 200}, {96, 72, 48},    {64, 48, 12},    {255, 228, 72},  {224, 224, 224},
    {0, 0, 0},       {160, 160, 160}, {128, 72, 56},   {255, 160, 72},  {96, 8, 8},      {80, 56, 16},
    {84, 48, 8},     {224, 192, 160}, {56, 40, 40},    {240, 160, 80},  {64, 40, 24},    {184, 168, 128},
    {255, 232, 120}, {104, 64, 24},   {224, 212, 128},
};

constexpr DesignRgb kUIDesign[kUIPaletteSize] = {
    {8, 8, 8},       {200, 200, 200}, {80, 130, 240},  {240, 80, 80},   {210, 180, 100}, {80, 180, 90},
    {200, 130, 70},  {180, 80, 190},  {160, 160, 160}, {88, 88, 88},    {0, 0, 0},       {255, 255, 255},
    {106, 66, 45},   {255, 232, 176}, {128, 220, 12},  {248, 200, 64},  {248, 80, 24},   {128, 32, 12},
    {160, 72, 208},  {72, 176, 220},  {48, 104, 164},  {255, 188, 24},  {255, 80, 80},   {255, 176, 96},
    {252, 144, 84},  {128, 255, 96},  {96, 240, 204},  {240, 76, 76},   {255, 212, 104}, {64, 220, 252},
    {184, 72, 232},  {160, 160, 160}, {255, 192, 48},  {248, 64, 64},   {208, 144, 48},  {255, 120, 40},
    {255, 176, 80},  {220, 72, 4},    {248, 232, 144}, {232, 72, 72},   {232, 232, 72},  {184, 162, 46},
    {255, 104, 72},  {112, 160, 24},  {255, 224, 120}, {176, 112, 48},  {120, 232, 248}, {240, 30, 0},
    {255, 208, 96},  {208, 255, 144}, {194, 74, 30},   {255, 160, 48},  {128, 248, 240}, {132, 204, 248},
    {255, 152, 40},  {160, 160, 160}, {120, 232, 248}, {248, 64, 64},   {240, 208, 104}, {208, 118, 66},
    {87, 81, 77},    {176, 255, 72},  {248, 104, 40},  {255, 240, 184}, {224, 228, 40},  {248, 80, 80},
    {88, 128, 224},  {220, 88, 212},  {248, 240, 96},  {224, 224, 192}, {248, 144, 80},  {192, 48, 48},
    {148, 132, 32},  {255, 36, 36},   {255, 224, 120}, {172, 255, 100}, {128, 216, 255}, {252, 204, 96},
    {244, 112, 236}, {254, 240, 114}, {162, 140, 116}, {255, 152, 40},  {216, 204, 152}, {255, 228, 72},
    {255, 128, 80},  {192, 160, 40},  {0, 0, 0},       {94, 77, 108},
};

// N is deduced from the table, so the result always has the table's length. The design colours
// carry no alpha; every entry becomes opaque here.
template <std::size_t N>
std::array<Rgba8, N> ExpandPalette(const DesignRgb (&design)[N]) {
    std::array<Rgba8, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = GammaColor(design[i].r, design[i].g, design[i].b, 255);
    return out;
}

// Computed once during static initialisation, before the game starts.
const std::array<Rgba8, kTextPaletteSize> g_textPalette = ExpandPalette(kTextDesign);
// Both arrays hold zeros until their initialisers have run, so static initialisers in other source
// files cannot rely on them.
const std::array<Rgba8, kUIPaletteSize> g_uiPalette = ExpandPalette(kUIDesign);
constexpr Rgba8 kPaletteDefault{0, 0, 0, 255};

constexpr std::uint32_t kGaugeParameterBlock = 3;
// The block's entries, by index.
constexpr std::uint32_t GaugeHealthyPercent = 0;
constexpr std::uint32_t GaugeDangerPercent = 1;
constexpr std::uint32_t GaugeHealthyValue = 2;
constexpr std::uint32_t GaugeDangerValue = 3;

struct GaugeThresholds {
    float danger, healthy;
    std::int32_t dangerValue, healthyValue;
};

GaugeThresholds ReadGaugeThresholds() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without the blocks each entry reads 0, so all thresholds are 0 and any positive ratio with a
    // positive value counts as healthy.
    const auto element = [&](std::uint32_t i) { return blocks ? blocks->Get(kGaugeParameterBlock, i) : 0; };
    const auto fraction = [](std::int32_t percent) {
        // 35 gives 0.35 and 150 is held at 1.0.
        return std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f);
    };
    return {fraction(element(GaugeDangerPercent)), fraction(element(GaugeHealthyPercent)),
            std::clamp(element(GaugeDangerValue), 0, 999999), std::clamp(element(GaugeHealthyValue), 0, 999999)};
}

// 0 healthy, 1 warning, 2 danger, by the gauge rule.
int GaugeLevel(float ratio, std::int32_t value) {
    const GaugeThresholds t = ReadGaugeThresholds();
    // Ratio and value must both exceed a threshold; equality falls to the worse level. With danger
    // at 0.25 and 100, healthy at 0.5 and 200, a ratio of 0.6 with value 150 passes danger on both
    // counts but misses 200, so it is level 1.
    if (ratio > 0.0f && ratio > t.danger && value > t.dangerValue) {
        return ratio > t.healthy && value > t.healthyValue ? 0 : 1;
    }
    return 2;
}

} // namespace

const Rgba8& GetTextColor(std::uint32_t index) {
    return index < kTextPaletteSize ? g_textPalette[index] : kPaletteDefault;
}

const Rgba8& GetUIColor(std::uint32_t index) { return index < kUIPaletteSize ? g_uiPalette[index] : kPaletteDefault; }

void GetGaugeThresholds(float* danger, float* healthy, std::int32_t* dangerValue, std::int32_t* healthyValue) {
    const GaugeThresholds t = ReadGaugeThresholds();
    *danger = t.danger;
    *healthy = t.healthy;
    *dangerValue = t.dangerValue;
    *healthyValue = t.healthyValue;
}

std::int32_t GetHpTextColor(float ratio, std::int32_t value) {
    // Empty has its own colour and is settled before the thresholds are read. The next test is the
    // reverse of GaugeLevel's danger test, so both rules change at the same points.
    if (ratio <= 0.0f) return 18;
    const GaugeThresholds t = ReadGaugeThresholds();
    if (ratio <= t.danger || value <= t.dangerValue) return 17;
    if (ratio > t.healthy && value > t.healthyValue) return 14;
    return 16;
}

std::int32_t GetGaugeColor(float ratio, std::int32_t value) {
    static constexpr std::int32_t kGaugeColors[3] = {14, 15, 16};
    return kGaugeColors[GaugeLevel(ratio, value)];
}

std::int32_t GetSlotAlertColor(float ratio, std::int32_t value) {
    // -1 means no alert colour. It is no palette index: GetUIColor would turn it into opaque
    // black, so test for it before a lookup.
    static constexpr std::int32_t kSlotColors[3] = {-1, 21, 22};
    return kSlotColors[GaugeLevel(ratio, value)];
}
