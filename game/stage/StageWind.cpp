/*
 * Moves one wind vector per view through random segments of strength and direction, and separately
 * steps the engine's gust, grass and tree winds. SetWind picks the table rows and restarts the
 * segment timers; Update then advances the vectors and gathers time, which Apply spends on the
 * engine winds in one go. The vector is not handed to the gust, whose direction comes from
 * ApplyGustPreset. RecordFrame and ReadFrame carry the grass values over to drawing. The vectors
 * move even before Create has made any engine wind.
 */
#include "game/stage/StageWind.h"

#include "engine/environment/GrassWind.h"
#include "engine/environment/Gust.h"
#include "engine/environment/TreeWind.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfRoot = 0.70710677f;

// `spread` is a percentage of `base` by which a new target may differ; `range` is the bound given
// to RandomFloat for a segment's length, for strength and direction alike.
struct SLevelRow {
    float base, spread, range;
};
constexpr SLevelRow kLevels[5] = {{0, 0, 0}, {100, 0, 20}, {300, 0, 20}, {1000, 0, 20}, {100, 400, 3}};

// `spread` is a percentage of a half turn: 100 hands RandomSigned 1.0, and the result is scaled by
// pi.
struct SDirectionRow {
    Vector4 vector;
    float spread;
};
const SDirectionRow kDirections[9] = {
    {{0, 0, 1, 0}, 0},         {{kHalfRoot, 0, kHalfRoot, 0}, 0},   {{1, 0, 0, 0}, 0},
    {{kHalfRoot, 0, -kHalfRoot, 0}, 0}, {{0, 0, -1, 0}, 0},         {{-kHalfRoot, 0, -kHalfRoot, 0}, 0},
    {{-1, 0, 0, 0}, 0},        {{-kHalfRoot, 0, kHalfRoot, 0}, 0},  {{0, 0, 1, 0}, 100},
};

constexpr fzgl::S_GUST_PARAM kGustPreset{99.0f, 5.0f, 8.0f, 1.0f, 0.1f, 0.01f};
constexpr float kGrassPreset[7] = {1.0f, 2.0f, 0.5f, 1.0f, 5.0f, 0.3f, 0.5f};

// A class outside the table's rows is "not set".
std::int32_t LevelOf(std::int32_t level) { return level >= 0 && level < 5 ? level : CStageWind::kNoLevel; }
std::int32_t DirectionOf(std::int32_t d) { return d >= 0 && d < 9 ? d : CStageWind::kNoDirection; }

// Turns the row's vector by a random j about the vertical axis and tilts it by k, a tenth of j, so
// the wind swings mostly sideways: j = 90 degrees tilts by 9. Each rotation works on the result of
// the one before, so their order matters.
Vector4 StartDirection(std::int32_t direction) {
    const SDirectionRow& row = kDirections[direction % 9];
    const float j = RandomSigned(row.spread / 100.0f) * kPi;
    const float k = j * 0.1f;
    const Vector4 v = row.vector;
    // (y, z) by k, then (x, z) by j, then (x, y) by k.
    const float y1 = v.y * std::cos(k) - v.z * std::sin(k);
    const float z1 = v.z * std::cos(k) + v.y * std::sin(k);
    const float x2 = v.x * std::cos(j) + z1 * std::sin(j);
    const float z2 = z1 * std::cos(j) - v.x * std::sin(j);
    const float x3 = x2 * std::cos(k) - y1 * std::sin(k);
    const float y3 = x2 * std::sin(k) + y1 * std::cos(k);
    return {x3, y3, z2, v.w};
}

} // namespace

const fzgl::S_TREE_WIND_PARAM& GetDefaultTreeWindParameters() {
    static const fzgl::S_TREE_WIND_PARAM record = [] {
        constexpr float values[26] = {1.0f, 0.0f, 0.0f, 100.0f, 1.0f, 0.8f, 1.2f, 0.8f, 1.0f, 0.6f, 1.5f, 10.0f, 0.2f,
                                      1.0f, 10.0f, 20.0f, 1.0f, 0.7f, 1.2f, 7.0f, 15.0f, 1.0f, 0.5f, 1.2f, 1.0f, 3.0f};
        fzgl::S_TREE_WIND_PARAM r;
        // The record is filled as a flat array of floats. The assert catches a change of its size
        // but not a reordering of its fields, which would silently shift the values.
        static_assert(sizeof(r) == sizeof(values));
        std::copy(values, values + 26, reinterpret_cast<float*>(&r));
        return r;
    }();
    return record;
}

// The level only decides whether anything is applied. With level or direction not set, the gust
// keeps its earlier parameters and target.
void ApplyGustPreset(std::int32_t level, std::int32_t direction, fzgl::CGust* gust) {
    if (level < 0 || level >= 5 || direction < 0 || direction >= 9 || gust == nullptr) return;
    gust->SetParameters(kGustPreset);
    gust->SetTargetDirection(kDirections[direction].vector);
}

void ApplyTreeWindPreset(std::int32_t level, fzgl::tree::CWind* treeWind) {
    if (level < 0 || level >= 5 || treeWind == nullptr) return;
    treeWind->SetParameters(GetDefaultTreeWindParameters());
}

void ApplyGrassWindPreset(std::int32_t level, fzgl::grass::CWind* grassWind) {
    if (level < 0 || level >= 5 || grassWind == nullptr) return;
    grassWind->m_attribute = Vector4{kGrassPreset[0], kGrassPreset[1], kGrassPreset[2], kGrassPreset[3]};
    // The three single values: the frequency (calm and gust alike), the calm and the gust
    // amplitude.
    grassWind->m_calmFrequency = grassWind->m_gustFrequency = kGrassPreset[4];
    grassWind->m_calmAmplitude = kGrassPreset[5];
    grassWind->m_gustAmplitude = kGrassPreset[6];
}

// Also run by the constructor, when the member initialisers have already nulled the pointers, so
// nothing is released then. The enabled flags are left as they are.
void CStageWind::Reset() {
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (m_gust[v] != nullptr) m_gust[v]->Release();
        if (m_treeWind[v] != nullptr) m_treeWind[v]->Release();
        if (m_grassWind[v] != nullptr) m_grassWind[v]->Release();
        m_gust[v] = nullptr;
        m_treeWind[v] = nullptr;
        m_grassWind[v] = nullptr;
        m_level[v] = kNoLevel;
        m_direction[v] = kNoDirection;
        m_windVector[v] = m_currentDir[v] = m_previousDir[v] = Vector4{0, 0, 0, 0};
        m_targetStrength[v] = m_previousStrength[v] = 0.0f;
        // 1.0 everywhere: the first update starts new segments.
        m_strengthTimer[v] = m_strengthDuration[v] = m_strengthHold[v] = 1.0f;
        m_dirTimer[v] = m_dirDuration[v] = m_dirHold[v] = 1.0f;
    }
    m_pendingTime = 0.0f;
    m_allocator = nullptr;
}

// The engine winds get the level 0 presets, but the view's level and direction stay "not set"
// after Reset, so a first SetWind(view, 0, 0) still counts as a change.
void CStageWind::Create(fzgl::IMemoryAllocator* allocator) {
    Reset();
    m_allocator = allocator;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        m_gust[v] = fzgl::CGust::Create(allocator);
        ApplyGustPreset(0, 0, m_gust[v]);
        m_treeWind[v] = fzgl::tree::CWind::Create(allocator);
        if (m_treeWind[v] != nullptr) m_treeWind[v]->SetParameters(GetDefaultTreeWindParameters());
        m_grassWind[v] = fzgl::grass::CWind::Create(allocator);
        ApplyGrassWindPreset(0, m_grassWind[v]);
    }
}

void CStageWind::SetWind(std::uint32_t view, std::int32_t level, std::int32_t direction) {
    view %= kViews;
    level = LevelOf(level);
    direction = DirectionOf(direction);
    // An unchanged pair must leave the running segments alone; otherwise repeated calls with the
    // same values would restart them each time.
    if (level == m_level[view] && direction == m_direction[view]) return;
    m_level[view] = level;
    m_direction[view] = direction;
    // Timer equal to duration ends both segments at the next UpdateView. The old target strength
    // and direction are kept, so the new segments start from them and blend towards the new class.
    m_strengthTimer[view] = m_strengthDuration[view] = 1.0f;
    m_dirTimer[view] = m_dirDuration[view] = 1.0f;
    // The "not set" values equal the table sizes, so the modulo wraps them to row 0: 9 % 9 = 0 and
    // 5 % 5 = 0. An unset level therefore gives strength 0.
    const SDirectionRow& row = kDirections[direction % 9];
    const float strength = kLevels[level % 5].base;
    m_windVector[view] = Vector4{row.vector.x * strength, row.vector.y * strength, row.vector.z * strength, row.vector.w};
    ApplyGustPreset(level, direction, m_gust[view]);
    ApplyTreeWindPreset(level, m_treeWind[view]);
    ApplyGrassWindPreset(level, m_grassWind[view]);
}

void CStageWind::Update(float dt) {
    // A NaN would stick in the timers, where every comparison fails and no segment would end
    // again.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    m_pendingTime += dt;
    for (std::uint32_t v = 0; v < kViews; ++v)
        if (m_enabled[v]) UpdateView(v, dt);
}

void CStageWind::UpdateView(std::uint32_t view, float dt) {
    view %= kViews;
    m_strengthTimer[view] += dt;
    m_dirTimer[view] += dt;
    const SLevelRow& level = kLevels[m_level[view] % 5];
    float g = 0.0f;
    // A segment has three phases: on expiry the reached target becomes the start value and a new
    // target is drawn, then the start value is held, then it eases to the target. Returning the
    // old target on expiry keeps the strength continuous.
    if (m_strengthTimer[view] >= m_strengthDuration[view]) {
        m_previousStrength[view] = m_targetStrength[view];
        g = m_previousStrength[view];
        m_strengthTimer[view] = 0.0f;
        // With base 100, a draw of 200 gives 100 * (200 / 100 + 1) = 300.
        m_targetStrength[view] = level.base * (RandomSigned(level.spread) / 100.0f + 1.0f);
        // The floor of 0.1 keeps level 0, whose range is 0, from ending a segment on every step.
        m_strengthDuration[view] = std::max(RandomFloat(level.range), 0.1f);
        m_strengthHold[view] = RandomFloat(0.6f) * m_strengthDuration[view];
    } else if (m_strengthTimer[view] <= m_strengthHold[view]) {
        g = m_previousStrength[view];
    } else {
        // With duration 10, hold 4 and timer 7 the blend stands at (7 - 4) / (10 - 4) = 0.5.
        const float span = m_strengthDuration[view] - m_strengthHold[view];
        g = EaseInOutCosine(m_previousStrength[view], m_targetStrength[view],
                            span > 0.0f ? (m_strengthTimer[view] - m_strengthHold[view]) / span : 1.0f);
    }
    Vector4 dir;
    // Same three phases as the strength, on a timer of its own, so the two drift apart.
    if (m_dirTimer[view] >= m_dirDuration[view]) {
        dir = m_currentDir[view];
        m_previousDir[view] = m_currentDir[view];
        m_currentDir[view] = StartDirection(m_direction[view]);
        m_dirTimer[view] = 0.0f;
        m_dirDuration[view] = std::max(RandomFloat(level.range), 0.1f);
        m_dirHold[view] = RandomFloat(0.6f) * m_dirDuration[view];
    } else if (m_dirTimer[view] <= m_dirHold[view]) {
        dir = m_previousDir[view];
    } else {
        const float span = m_dirDuration[view] - m_dirHold[view];
        const float t = span > 0.0f ? (m_dirTimer[view] - m_dirHold[view]) / span : 1.0f;
        const Vector4& a = m_previousDir[view];
        const Vector4& b = m_currentDir[view];
        // The blend is not normalised: halfway between (0, 0, 1) and (1, 0, 0) it is (0.5, 0,
        // 0.5), about 0.71 long, so the wind weakens while it turns.
        dir = Vector4{t * b.x + (1 - t) * a.x, t * b.y + (1 - t) * a.y, t * b.z + (1 - t) * a.z,
                      t * b.w + (1 - t) * a.w};
    }
    m_windVector[view] = Vector4{dir.x * g, dir.y * g, dir.z * g, dir.w};
}

void CStageWind::Apply(std::uint32_t view, const fzgl::S_CAMERA* const cameras[kViews]) {
    // One call steps both views and uses up the gathered time, so the call for view 1 has nothing
    // left to do.
    if (view != 0) return;
    // Seconds become half frames: at a frame rate of 60, a gathered 1/60 s gives a step of 0.5.
    const float step = GetFrameRate() * m_pendingTime * 0.5f;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (!m_enabled[v] || m_gust[v] == nullptr) continue;
        // The gust goes first because the grass and tree winds are derived from its new state.
        m_gust[v]->Update(step);
        if (m_grassWind[v] != nullptr) m_grassWind[v]->UpdateFromGust(*m_gust[v]);
        if (m_treeWind[v] != nullptr) m_treeWind[v]->UpdateFromGust(*m_gust[v], cameras != nullptr ? cameras[v] : nullptr);
    }
    // Cleared even if no view was stepped, so a view enabled later does not catch up on old time.
    m_pendingTime = 0.0f;
    // The tree wind goes to the deferred renderer's tree shaders when that renderer exists.
}

void CStageWind::RecordFrame(SStageWindFrame* frame) const {
    for (std::uint32_t v = 0; v < kViews; ++v) {
        SStageWindFrame::SGrass& out = frame->grass[v];
        const fzgl::grass::CWind* wind = m_grassWind[v];
        // A view without a grass wind only has `valid` cleared; its other values may be left from
        // an earlier frame and must not be read.
        out.valid = wind != nullptr;
        if (wind == nullptr) continue;
        out.attribute = wind->m_attribute;
        out.direction = wind->m_direction;
        out.strength = wind->m_strength;
        out.calmFrequency = wind->m_calmFrequency;
        out.gustFrequency = wind->m_gustFrequency;
        out.calmAmplitude = wind->m_calmAmplitude;
        out.gustAmplitude = wind->m_gustAmplitude;
        out.phase = wind->m_phase;
    }
}

// Mirrors RecordFrame field by field, so a value added there has to be added here too. On false,
// `out` is untouched.
bool CStageWind::ReadFrame(const SStageWindFrame& frame, std::uint32_t view, fzgl::grass::CWind* out) {
    const SStageWindFrame::SGrass& in = frame.grass[view % kViews];
    if (!in.valid || out == nullptr) return false;
    out->m_attribute = in.attribute;
    out->m_direction = in.direction;
    out->m_strength = in.strength;
    out->m_calmFrequency = in.calmFrequency;
    out->m_gustFrequency = in.gustFrequency;
    out->m_calmAmplitude = in.calmAmplitude;
    out->m_gustAmplitude = in.gustAmplitude;
    out->m_phase = in.phase;
    return true;
}
