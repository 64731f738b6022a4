#pragma once
// The stage's wind: per view a gust, a tree wind and a grass wind of the engine, driven by
// the wind level (0..4) and direction (0..8) the environment's sets give the view. The
// strength wanders in eased segments of random length, the direction (only the turning
// class 8) jumps by random angles and blends back linearly; each frame the engine winds
// are stepped from the gust. Presets: every level hands the same gust, tree and grass
// values, the gust's direction by the direction class.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CGust;
class IMemoryAllocator;
struct S_CAMERA;
struct S_TREE_WIND_PARAM;
namespace grass {
class CWind;
}
namespace tree {
class CWind;
}
} // namespace fzgl

// Levels past 4 and directions past 8 mean "not set" (5 and 9).
void ApplyGustPreset(std::int32_t level, std::int32_t direction, fzgl::CGust* gust);
void ApplyTreeWindPreset(std::int32_t level, fzgl::tree::CWind* treeWind);
void ApplyGrassWindPreset(std::int32_t level, fzgl::grass::CWind* grassWind);
// The 26 values every new tree wind starts from, built once.
const fzgl::S_TREE_WIND_PARAM& GetDefaultTreeWindParameters();

// What a frame's draw reads of each view's grass wind, as the step that recorded the frame
// left it: the step thread moves the winds on while an older frame is still drawn.
struct SStageWindFrame {
    struct SGrass {
        bool valid = false;
        Vector4 attribute{0, 0, 0, 0};
        Vector4 direction{0, 0, 0, 0};
        float strength = 0.0f, calmFrequency = 0.0f, gustFrequency = 0.0f, calmAmplitude = 0.0f, gustAmplitude = 0.0f,
              phase = 0.0f;
    };
    SGrass grass[2];
};

class CStageWind {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::int32_t kNoLevel = 5, kNoDirection = 9;

    CStageWind() { Reset(); }
    ~CStageWind() { Reset(); }
    CStageWind(const CStageWind&) = delete;
    CStageWind& operator=(const CStageWind&) = delete;

    // Every object made anew with the level 0, direction 0 presets; a failed one stays null.
    void Create(fzgl::IMemoryAllocator* allocator);
    void Reset();
    // Level and direction of the sets (-1 and other values outside 0..4 / 0..8: not set).
    void SetWind(std::uint32_t view, std::int32_t level, std::int32_t direction);
    // The step: time gathered for the engine winds, each enabled view's vector moved on.
    void Update(float dt);
    void UpdateView(std::uint32_t view, float dt);
    // Per view as a frame is recorded on the update side: view 0 steps every enabled
    // view's engine winds by the time gathered (cameras: each view's, null for none).
    void Apply(std::uint32_t view, const fzgl::S_CAMERA* const cameras[kViews]);
    // The grass winds as they stand, for the frame being recorded; and a frame's values
    // written into a grass wind the draw hands the grass (false when the view had none).
    void RecordFrame(SStageWindFrame* frame) const;
    static bool ReadFrame(const SStageWindFrame& frame, std::uint32_t view, fzgl::grass::CWind* out);

    const Vector4& GetWindVector(std::uint32_t view) const { return m_windVector[view % kViews]; }
    std::int32_t GetLevel(std::uint32_t view) const { return m_level[view % kViews]; }
    std::int32_t GetDirection(std::uint32_t view) const { return m_direction[view % kViews]; }
    fzgl::CGust* GetGust(std::uint32_t view) const { return m_gust[view % kViews]; }
    fzgl::grass::CWind* GetGrassWind(std::uint32_t view) const { return m_grassWind[view % kViews]; }
    fzgl::tree::CWind* GetTreeWind(std::uint32_t view) const { return m_treeWind[view % kViews]; }
    float GetPendingTime() const { return m_pendingTime; }
    // Which views the step and the draw treat as enabled (view 0 only by default).
    void SetViewEnabled(std::uint32_t view, bool on) { m_enabled[view % kViews] = on; }

    // Segment state, read by the tests.
    float GetTargetStrength(std::uint32_t view) const { return m_targetStrength[view % kViews]; }
    float GetStrengthDuration(std::uint32_t view) const { return m_strengthDuration[view % kViews]; }

private:
    fzgl::CGust* m_gust[kViews] = {};
    fzgl::tree::CWind* m_treeWind[kViews] = {};
    fzgl::grass::CWind* m_grassWind[kViews] = {};
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    std::int32_t m_level[kViews] = {};
    std::int32_t m_direction[kViews] = {};
    Vector4 m_windVector[kViews] = {};
    Vector4 m_currentDir[kViews] = {};
    Vector4 m_previousDir[kViews] = {};
    float m_targetStrength[kViews] = {};
    float m_previousStrength[kViews] = {};
    float m_strengthTimer[kViews] = {};
    float m_strengthDuration[kViews] = {};
    float m_strengthHold[kViews] = {};
    float m_dirTimer[kViews] = {};
    float m_dirDuration[kViews] = {};
    float m_dirHold[kViews] = {};
    float m_pendingTime = 0.0f;
    bool m_enabled[kViews] = {true, false};
};
