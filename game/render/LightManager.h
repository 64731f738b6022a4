#pragma once
// The running scene's light manager: the light presets of archive file 167 (colours,
// ranges, intensity cycles, light kinds), the point-light pool animated once a frame
// step, the directional lights published and the point and spot lights each shown view
// can see listed once a frame step, three fog records and an environment colour per
// view, and the values the stage and the actions set.
#include "engine/shader/EngineFogRecord.h"
#include "game/action/core/ActionLightManager.h"
#include "game/render/DirectionalLightSet.h"
#include "game/render/PointLightPool.h"
#include "game/render/SpotLightPool.h"

#include <cstddef>
#include <cstdint>

class CPackedContainer;

class CLightManager final : public IActionLightManager {
public:
    static constexpr std::uint32_t kPresetFile = 167;
    static constexpr std::uint32_t kPresetRows = 18;
    static constexpr std::uint32_t kKindRows = 33;
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kFogRecords = 3;

    struct SColourPreset {
        float red, green, blue;
    };
    struct SRangePreset {
        float range, ratio, exponent;
    };
    struct SIntensityPreset {
        float rise, fall, phaseJitter, minimumScale, positionJitter;
        std::uint32_t oneShot;
    };
    struct SLightKind {
        std::int32_t colourPreset, rangePreset, intensityPreset;
    };

    CLightManager();
    void Init();
    void Reset();
    // False, the tables as they were, when file 167 is missing or not four whole tables.
    bool LoadPresets();
    // The same from bytes in memory (the file's contents).
    bool LoadPresetsFrom(const void* data, std::size_t length);
    void UpdateFrame();

    std::uint32_t AddPointLight(const Vector4& position, std::int32_t colourPreset, std::int32_t rangePreset,
                                std::int32_t intensityPreset, std::uint32_t shadowFlag) override;
    void ReleaseLight(std::uint32_t index, bool fade) override { m_points.Release(index, fade); }
    void SetPointLightPosition(std::uint32_t index, const Vector4& position) override {
        m_points.SetPosition(index, position);
    }
    // The pool's index, kLights when the pool is full; the description's light with the
    // same preset step as AddPointLight.
    std::uint32_t AddPointLightFromDescription(const SPointLightDescription& description, std::int32_t intensityPreset,
                                               std::uint8_t flagByte, std::uint32_t shadowFlag);
    float GetPresetCycleLength(std::int32_t intensityPreset) const override;
    // Record 0..2 of the view; the index comes first. Effect drawing reads these live.
    EngineFogRecord& GetFogRecord(std::uint32_t index, std::uint32_t view) {
        return m_fog[view % kViews][index % kFogRecords];
    }
    const EngineFogRecord& GetFogRecord(std::uint32_t index, std::uint32_t view) const {
        return m_fog[view % kViews][index % kFogRecords];
    }
    // The stage world's per-view light tests; null (no stage world) lists every lit light.
    void SetViewTests(const ILightViewTests* tests) { m_viewTests = tests; }

    const Vector4& GetEnvironmentColour(std::uint32_t view) const { return m_environment[view % kViews]; }
    void SetEnvironmentColour(std::uint32_t view, const Vector4& colour) { m_environment[view % kViews] = colour; }
    float GetFogBlendFactor() const { return m_fogBlend; }
    void SetFogBlendFactor(float factor) { m_fogBlend = factor; }
    CDirectionalLightSet& GetDirectionalLights() { return m_directional; }
    const CDirectionalLightSet& GetDirectionalLights() const { return m_directional; }
    // The pool's index, kLights when the pool is full.
    std::uint32_t AddSpotLight(const SSpotLightDescription& description, std::int32_t kind) {
        return m_spots.Add(description, kind);
    }
    CSpotLightPool& GetSpotLights() { return m_spots; }
    const CSpotLightPool& GetSpotLights() const { return m_spots; }
    CPointLightPool& GetPointLights() { return m_points; }
    const CPointLightPool& GetPointLights() const { return m_points; }
    // Row p + 1 of each table holds preset p (-1..16).
    const SColourPreset& GetColourRow(std::uint32_t row) const { return m_colours[row % kPresetRows]; }
    const SRangePreset& GetRangeRow(std::uint32_t row) const { return m_ranges[row % kPresetRows]; }
    const SIntensityPreset& GetIntensityRow(std::uint32_t row) const { return m_intensities[row % kPresetRows]; }
    const SLightKind& GetKind(std::uint32_t row) const { return m_kinds[row % kKindRows]; }

private:
    static std::uint32_t PresetRow(std::int32_t preset);
    bool FillPresets(const CPackedContainer& container);
    void ApplyIntensityPreset(std::uint32_t index, std::int32_t intensityPreset);
    EngineFogRecord m_fog[kViews][kFogRecords] = {};
    Vector4 m_environment[kViews] = {};
    CDirectionalLightSet m_directional;
    CPointLightPool m_points;
    CSpotLightPool m_spots;
    SColourPreset m_colours[kPresetRows] = {};
    SRangePreset m_ranges[kPresetRows] = {};
    SIntensityPreset m_intensities[kPresetRows] = {};
    SLightKind m_kinds[kKindRows] = {};
    std::uint32_t m_driftPeriod = 10;
    float m_fogBlend = 1.0f;
    const ILightViewTests* m_viewTests = nullptr;
};
