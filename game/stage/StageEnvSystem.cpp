/*
 * Keeps each view's current look up to date and hands it to the renderer. One time-of-day
 * controller shared by the views supplies the base set; per-view controllers supply overlays, of
 * which Recombine lays at most one on the base before mixing in a damage zone. Requests either act
 * at once or set a pending flag; Update tracks regions, steps the controllers and starts waiting
 * transitions. ApplyToRenderer feeds the light and post-effect managers, while RecordDrawView
 * copies what drawing needs into per-buffer records behind a lock, which ApplyStageEnvDrawView
 * reads.
 */
#include "game/stage/StageEnvSystem.h"

#include "game/action/core/ActorQueries.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/LightManager.h"
#include "game/render/PostEffectManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvBlocks.h"
#include "game/stage/StageEffects.h"
#include "game/stage/StageGrass.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace {

CStageEnvSystem* g_envSystem = nullptr;

// What the draw side takes of each view's set, per frame buffer: written by the step as it
// records a buffer, read by the draw of that buffer.
constexpr std::uint32_t kDrawBuffers = 3;
constexpr std::uint32_t kRainEffect = 2;
// Byte offsets into the set, all within the range that is added and blended as plain floats, so
// rain changes smoothly along with the rest.
constexpr std::uint32_t kRainSpeedX = 868, kRainSpeedY = 872, kRainScale = 880;
// A self-contained copy, so that drawing never reads a view's set while the step is changing it. A
// record with valid false has not been filled since the last clear and is ignored by the draw.
struct SDrawRecord {
    std::uint32_t deferred[16] = {};
    float injection[3] = {};
    std::uint32_t reflection[7] = {};
    std::uint32_t occlusion[7] = {};
    float rainScale[4] = {};
    float rainSpeed[2] = {};
    bool raining = false;
    bool valid = false;
};
// Guards g_drawRecords. It is held for copying or clearing records and not across calls into the
// renderer.
std::mutex g_drawLock;
SDrawRecord g_drawRecords[kDrawBuffers][CStageEnvSystem::kViews];
// A one-place mailbox for a requested time; -1 means empty.
std::atomic<STG_TIME_ID> g_requestedTime{-1};

void ClearDrawRecords() {
    std::lock_guard<std::mutex> lock(g_drawLock);
    for (auto& buffer : g_drawRecords)
        for (SDrawRecord& r : buffer) r = SDrawRecord{};
}
// Remembered apart from the system so that a system created later can still be given the manager.
CLightManager* g_envLights = nullptr;
IStageEffects* g_stageEffects = nullptr;

// The table's indices.
constexpr std::uint32_t kWeatherSet = 4, kLocationSets = 5, kSkySet = 8, kDamageZoneSets = 9, kOtherSet = 12;
// The area header's words the system reads.
constexpr std::uint32_t kAutoTimeWord = 28, kAutoWeatherWord = 30, kGrassWord = 46, kFarObjectWord = 40,
                        kRainEffectWord = 68, kSpecialAreas = 88;
constexpr float kClearHold = 180.0f, kRainHold = 600.0f;

float WeatherHold(std::int32_t weather) {
    // Any weather but 0 and 1 gets a limit the timer will not reach in practice, so it is held.
    return weather == 0 ? kClearHold : (weather == 1 ? kRainHold : FLT_MAX);
}

const char* WeatherName(std::int32_t weather) { return weather == 1 ? "rain" : (weather == 0 ? "clear" : "held"); }

// The cast restores the sign: bytes FF FF give 65535 and then -1.
std::int16_t LeI16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }
float LeF32(const std::uint8_t* p) {
    const std::uint32_t w = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &w, sizeof f);
    // Infinities and NaNs from the data become 0 here, so the light arithmetic further on starts
    // from finite numbers.
    return std::isfinite(f) ? f : 0.0f;
}
Vector4 LeVector(const std::uint8_t* p, float w) { return {LeF32(p), LeF32(p + 4), LeF32(p + 8), w}; }

} // namespace

// --- controllers ---

template <class T>
void CStageEnvCtrlBasic<T>::Reset() {
    // No id is current, wanted or waiting, so a first request for id 0 or higher differs from the
    // target and is accepted.
    currentId = targetId = queuedId = static_cast<T>(-1);
    state = -1;
    remainingTime = duration = 0.0f;
    MakeDefaultParamSet(&activeParam);
    MakeDefaultParamSet(&startParam);
}

template <class T>
float CStageEnvCtrlBasic<T>::GetTransitionRate() const {
    // Runs from 0 at the start to 1 at the end: with a duration of 4 and 3 remaining it is 0.25.
    // The divisor is at least 1, so a controller just reset gives 1 and not a division by zero. It
    // may pass 1 slightly on the last step, which the blend clamps.
    return 1.0f - remainingTime / (duration > 1.0f ? duration : 1.0f);
}

template <class T>
bool CStageEnvCtrlBasic<T>::SetEnv(T id, bool immediate) {
    // An immediate request overwrites the start set and the three ids as well, so no earlier
    // transition or queued id can take effect afterwards.
    if (immediate) {
        CopyParamSet(&activeParam, GetParamSet(id));
        CopyParamSet(&startParam, activeParam);
        state = 0;
        remainingTime = 0.0f;
        currentId = targetId = queuedId = id;
        duration = 1.0f;
        return true;
    }
    // A request for the present target changes nothing, not even the queued id. Otherwise the id
    // waits until StartTransition; a later request before then replaces it.
    if (id == targetId) return false;
    queuedId = id;
    return true;
}

template <class T>
bool CStageEnvCtrlBasic<T>::StartTransition() {
    if (queuedId == targetId) return false;
    targetId = queuedId;
    // Starts from the values shown now, so a transition begun in the middle of another continues
    // without a jump.
    CopyParamSet(&startParam, activeParam);
    state = 1;
    // The length comes from the set being left.
    duration = remainingTime = activeParam.TransitionTime();
    return true;
}

template <class T>
bool CStageEnvCtrlBasic<T>::Update(float dt) {
    if (state != 1) return true;
    remainingTime -= dt;
    // Written as a negation so that a NaN also ends the transition. The small tolerance allows one
    // more blended step when rounding leaves the time just below zero.
    if (!(remainingTime >= -0.01f)) {
        state = 0;
        currentId = targetId;
        // The table's set is copied rather than blended at full weight, so the settled values are
        // exactly the target's, free of rounding.
        CopyParamSet(&activeParam, GetParamSet(targetId));
        return true;
    }
    // The target is fetched again each step: a table change shows at once.
    BlendParamSets(&activeParam, startParam, GetParamSet(targetId), GetTransitionRate(), IsEnabled(), false);
    return false;
}

// The member functions are defined in this source file, so each id type needs its instantiation
// here; a controller with another id type would not link without one more line.
template class CStageEnvCtrlBasic<std::int32_t>;
template class CStageEnvCtrlBasic<std::int8_t>;

const SStageEnvParam& CTimeEnvCtrl::GetParamSet(STG_TIME_ID id) const {
    // A negative id has no time of day: the neutral set.
    if (m_table == nullptr || id < 0) return GetDefaultParamSet();
    // Ids beyond the four times wrap: 5 uses set 1.
    return m_table->sets[id % 4];
}
const SStageEnvParam& CWeatherEnvCtrl::GetParamSet(ENV_WEATHER id) const {
    if (m_table == nullptr) return GetDefaultParamSet();
    // Clear weather is the empty overlay; any other id uses the single weather set.
    return id == 0 ? m_table->empty : m_table->sets[kWeatherSet];
}
const SStageEnvParam& CLocationEnvCtrl::GetParamSet(std::int32_t id) const {
    if (m_table == nullptr) return GetDefaultParamSet();
    return id >= 0 && id <= 3 ? m_table->sets[kLocationSets + static_cast<std::uint32_t>(id)] : m_table->empty;
}
const SStageEnvParam& CSpecialAreaEnvCtrl::GetParamSet(std::int32_t id) const {
    if (m_table == nullptr) return GetDefaultParamSet();
    if (id < 0 || id > 7) return m_table->empty;
    // A special area has no set of its own. It borrows the set of the location named in the area
    // data, or the empty one when that location is outside 0 to 3.
    const std::int32_t location = m_table->specialAreaLocation[id];
    return location >= 0 && location <= 3 ? m_table->sets[kLocationSets + static_cast<std::uint32_t>(location)]
                                          : m_table->empty;
}
const SStageEnvParam& CSysDmgZoneEnvCtrl::GetParamSet(STG_SYSDMGZONE_ENV id) const {
    if (m_table == nullptr) return GetDefaultParamSet();
    if (id >= 0 && id <= 2) return m_table->sets[kDamageZoneSets + static_cast<std::uint32_t>(id)];
    // Outside a zone the target is the time of day's set as it is blended at this moment, so
    // leaving a zone heads for the present look even while the time is changing.
    return m_table->timeCurrent != nullptr ? *m_table->timeCurrent : GetDefaultParamSet();
}
const SStageEnvParam& CSkyEnvCtrl::GetParamSet(std::int8_t id) const {
    if (m_table == nullptr) return GetDefaultParamSet();
    return id == 0 ? m_table->empty : m_table->sets[kSkySet];
}
const SStageEnvParam& COtherEnvCtrl::GetParamSet(std::int8_t id) const {
    if (m_table == nullptr) return GetDefaultParamSet();
    return id == 0 ? m_table->empty : m_table->sets[kOtherSet];
}

// --- the system ---

CStageEnvSystem::CStageEnvSystem() {
    m_time.SetTable(&m_table);
    // The table points at a member of this same object, and the view records point at others, so
    // the system must stay at its address. ResetTables follows these pointers and so has to come
    // last.
    m_table.timeCurrent = &m_time.activeParam;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        SViewRecord& r = m_views[v];
        r.viewIndex = static_cast<std::int32_t>(v);
        r.weather = &m_weatherCtrl[v];
        r.location = &m_locationCtrl[v];
        r.specialArea = &m_specialAreaCtrl[v];
        r.damageZone = &m_damageZoneCtrl[v];
        r.sky = &m_skyCtrl[v];
        r.other = &m_otherCtrl[v];
        r.weather->SetTable(&m_table);
        r.location->SetTable(&m_table);
        r.specialArea->SetTable(&m_table);
        r.damageZone->SetTable(&m_table);
        r.sky->SetTable(&m_table);
        r.other->SetTable(&m_table);
    }
    ResetTables();
}

void CStageEnvSystem::ResetTables() {
    for (SStageEnvParam& set : m_table.sets) MakeDefaultParamSet(&set);
    // The empty set: all zero, so that as an overlay it leaves the base's values, its
    // wind classes none and its transition two time units.
    m_table.empty = SStageEnvParam{};
    m_table.empty.SetI(SStageEnvParam::kWindStrength, -1);
    m_table.empty.SetI(SStageEnvParam::kWindDirection, -1);
    m_table.empty.SetI(SStageEnvParam::kTransitionTime, 2);
    for (std::int8_t& location : m_table.specialAreaLocation) location = -1;
    m_time.Reset();
    for (SViewRecord& r : m_views) {
        MakeDefaultParamSet(&r.env);
        r.playerRegion = r.eyeRegion = -1;
        r.dirty = 1;
        r.weatherEffect = 0;
        r.outdoors = 1;
        r.effectFade = 0.0f;
        r.weather->Reset();
        r.location->Reset();
        r.specialArea->Reset();
        r.damageZone->Reset();
        r.sky->Reset();
        r.other->Reset();
    }
    // Weather 2 is neither clear nor rain, and mode 2 is not the mode that rolls. The tracking
    // passes on just 0 and 1, so the weather rests until a request or ResetEnvironment changes it.
    m_weather = 2;
    m_weatherMode = 2;
    m_weatherTimer = m_weatherLimit = 0.0f;
    m_flags = 0;
    m_lastChange = 0;
    // Must precede the lines below: they wipe the handles, through which the light manager is
    // asked to take the lights back.
    ReleaseLights(true, true);
    std::memset(m_pointRecords, 0, sizeof m_pointRecords);
    std::memset(m_spotRecords, 0, sizeof m_spotRecords);
    std::memset(m_pointHandles, kNoHandle, sizeof m_pointHandles);
    std::memset(m_spotHandles, kNoHandle, sizeof m_spotHandles);
    m_pointCount = m_spotCount = 0;
}

void CStageEnvSystem::SetArea(const CStageAreaData* area) {
    // Set before the flags are worked out, because HeaderWord reads through m_area.
    m_area = area;
    for (std::uint32_t i = 0; i < 8; ++i)
        m_table.specialAreaLocation[i] =
            area != nullptr ? static_cast<std::int8_t>(area->GetHeader()[kSpecialAreas + 2 * i + 1]) : -1;
    if (area == nullptr) return;
    // Replaces just the two content bits and leaves the pending requests in the same word alone. A
    // zero header word means that the area has none of that content.
    m_flags = (m_flags & ~(kHasGrass | kHasFarObjects)) | (HeaderWord(kGrassWord) != 0 ? kHasGrass : 0u) |
              (HeaderWord(kFarObjectWord) != 0 ? kHasFarObjects : 0u);
}

std::uint16_t CStageEnvSystem::HeaderWord(std::uint32_t offset) const {
    return m_area != nullptr ? m_area->GetHeaderU16(offset) : 0;
}

bool CStageEnvSystem::IsViewEnabled(std::uint32_t view) const {
    const CViewManager* views = CViewManager::Get();
    // Without a view manager the first view alone counts as enabled.
    return views != nullptr ? views->IsViewEnabled(view) : view == 0;
}

// Takes kStoredSets records of 1,120 bytes from data and returns the position after them; the
// caller must make sure that many bytes are there, since nothing here is told the length.
const std::uint8_t* CStageEnvSystem::ReadParamSets(const std::uint8_t* data) {
    SStageEnvParam set;
    for (std::uint32_t i = 0; i < 4; ++i) {
        set.ReadFrom(data + i * SStageEnvParam::kBytes);
        NormalisePostEffectBlock(&set);
        CopyParamSet(&m_table.sets[i], set);
    }
    for (std::uint32_t i = 4; i < kStoredSets; ++i) {
        set.ReadFrom(data + i * SStageEnvParam::kBytes);
        // The overlays are differences from time set 0, so that set must be read and normalised
        // first. Adding one to another time of day shifts that time by the same amounts.
        DeriveParamSet(&m_table.sets[i], set, m_table.sets[0]);
    }
    // The sky and the three damage zones have no stored sets: the sky is location 3's
    // record, the zones start as the neutral set until their data is read.
    for (std::uint32_t i = kDamageZoneSets; i < kDamageZoneSets + 3; ++i) MakeDefaultParamSet(&m_table.sets[i]);
    // ResetEnvironment sets these to -1. Putting them back lets UpdateWeatherEffect still know
    // which effect is playing, so it can stop it, or leave it running when the new stage wants the
    // same one.
    const std::int32_t keep[kViews] = {m_views[0].weatherEffect, m_views[1].weatherEffect};
    ResetEnvironment();
    for (std::uint32_t v = 0; v < kViews; ++v) {
        (void)m_views[v].sky->SetEnv(0, true);
        (void)m_views[v].other->SetEnv(0, true);
        m_views[v].weatherEffect = keep[v];
        Recombine(v);
    }
    return data + kStoredSets * SStageEnvParam::kBytes;
}

void CStageEnvSystem::ReadOtherParamSet(const std::uint8_t* data) {
    SStageEnvParam set;
    set.ReadFrom(data);
    // Relies on time set 0 already being in the table, so it belongs after ReadParamSets.
    DeriveParamSet(&m_table.sets[kOtherSet], set, m_table.sets[0]);
    RecombineViews(true);
}

const std::uint8_t* CStageEnvSystem::ReadPointLights(const std::uint8_t* data, std::uint32_t count) {
    // The last stage's lights leave the light manager first.
    ReleaseLights(true, false);
    // Records beyond the capacity are not kept, yet the returned position still passes all of
    // them, so whatever follows in the data is read from the right place.
    const std::uint32_t kept = count < kLights ? count : kLights;
    for (std::uint32_t i = 0; i < kept; ++i) std::memcpy(m_pointRecords[i], data + i * kPointLightBytes, kPointLightBytes);
    m_pointCount = kept;
    RegisterLights();
    // Widened before multiplying, so a large count does not overflow 32 bits.
    return data + static_cast<std::uint64_t>(count) * kPointLightBytes;
}

const std::uint8_t* CStageEnvSystem::ReadSpotLights(const std::uint8_t* data, std::uint32_t count) {
    ReleaseLights(false, true);
    const std::uint32_t kept = count < kLights ? count : kLights;
    for (std::uint32_t i = 0; i < kept; ++i) std::memcpy(m_spotRecords[i], data + i * kSpotLightBytes, kSpotLightBytes);
    m_spotCount = kept;
    RegisterLights();
    return data + static_cast<std::uint64_t>(count) * kSpotLightBytes;
}

void CStageEnvSystem::SetLightManager(CLightManager* lights) {
    if (lights == m_lights) return;
    // The handles belong to the old manager and must go back to it before the pointer changes.
    // That manager therefore has to be alive still at this call; passing null just releases.
    ReleaseLights(true, true);
    m_lights = lights;
    RegisterLights();
}

// Point record: colour, a third vector, position (each 16 bytes), range, inner ratio,
// exponent, light group (i16 at 60: the intensity preset), no shadow (i16 at 62). Spot record: position,
// direction, colour, range, ratio, exponent, group (i16 at 60), no shadow (i16 at 62),
// outer and inner cone angles in degrees at 64 and 68.
//
// The light pools hold a spot's cone in the engine's spot-cone form: bias, inner angle,
// outer angle (full angles, radians), scale, with bias - scale x cos(angle off the axis)
// 1 at the inner edge and 0 at the outer one. The cluster lists read the two angles.
Vector4 SpotConeOfAngles(float outerDegrees, float innerDegrees) {
    constexpr float kDegrees = 3.14159265f / 180.0f;
    // Angles from the file: a NaN or a negative one is none, the outer at most 179 degrees
    // and the inner no wider than the outer.
    const float outerClamped = outerDegrees > 0.0f ? std::min(outerDegrees, 179.0f) : 0.0f;
    const float outer = outerClamped * kDegrees;
    const float inner = (innerDegrees > 0.0f ? std::min(innerDegrees, outerClamped) : 0.0f) * kDegrees;
    // The file gives full angles while the cosine is measured from the axis, hence the halves.
    const float co = std::cos(0.5f * outer), ci = std::cos(0.5f * inner);
    // Equal angles give a hard edge rather than a division by zero.
    const float difference = std::fabs(co - ci) > 1e-4f ? co - ci : -1e-4f;
    const float scale = 1.0f / difference;
    // For an outer angle of 60 and an inner one of 0 degrees the cosines are about 0.866 and 1, so
    // scale is about -7.46 and the bias about -6.46. On the axis -6.46 + 7.46 = 1, and at 30
    // degrees off it the result is 0.
    return {scale * co, inner, outer, scale};
}

// Can be called repeatedly: a record that already has a handle is skipped, so reading the spots
// does not add the points a second time.
void CStageEnvSystem::RegisterLights() {
    if (m_lights == nullptr) return;
    for (std::uint32_t i = 0; i < m_pointCount; ++i) {
        if (m_pointHandles[i] != kNoHandle) continue;
        const std::uint8_t* r = m_pointRecords[i];
        SPointLightDescription d;
        d.position = LeVector(r + 32, 1.0f);
        d.colour = LeVector(r, 1.0f);
        d.third = LeVector(r + 16, 1.0f);
        SetPointLightAttenuation(&d, LeF32(r + 48), LeF32(r + 52), LeF32(r + 56));
        // The record's light group is the intensity cycle it joins (-1 none: a steady light,
        // 13 a fire's flicker), as the light manager animates its presets; the switch at 62
        // turns the shadow off, every other stage light casts one.
        const std::uint32_t h =
            m_lights->AddPointLightFromDescription(d, LeI16(r + 60), 0, LeI16(r + 62) != 0 ? 0u : 1u);
        // Handles are kept in one byte. A result of kNoHandle or above is stored as kNoHandle, so
        // the record counts as unregistered and the next call tries again.
        m_pointHandles[i] = h < kNoHandle ? static_cast<std::uint8_t>(h) : kNoHandle;
    }
    for (std::uint32_t i = 0; i < m_spotCount; ++i) {
        if (m_spotHandles[i] != kNoHandle) continue;
        const std::uint8_t* r = m_spotRecords[i];
        SSpotLightDescription d;
        d.position = LeVector(r, 1.0f);
        d.direction = LeVector(r + 16, 0.0f);
        d.colour = LeVector(r + 32, 1.0f);
        const float range = LeF32(r + 48), ratio = LeF32(r + 52), inner = range * ratio;
        // A range of 10 with a ratio of 0.5 gives an inner distance of 5, so the first value is 1
        // / 25 = 0.04 and the last is 100. An inner distance of 0 gives 0 instead of dividing by
        // it.
        d.attenuation = {inner > 0.0f ? 1.0f / (inner * inner) : 0.0f, LeF32(r + 56) + 1.0f, 0.0f, range * range};
        d.cone = SpotConeOfAngles(LeF32(r + 64), LeF32(r + 68));
        const std::uint32_t h = m_lights->AddSpotLight(d, LeI16(r + 62) != 0 ? 8 : 0);
        m_spotHandles[i] = h < kNoHandle ? static_cast<std::uint8_t>(h) : kNoHandle;
    }
}

void CStageEnvSystem::ReleaseLights(bool points, bool spots) {
    for (std::uint32_t i = 0; i < kLights; ++i) {
        if (points && m_lights != nullptr && m_pointHandles[i] != kNoHandle)
            m_lights->ReleaseLight(m_pointHandles[i], false);
        if (spots && m_lights != nullptr && m_spotHandles[i] != kNoHandle)
            m_lights->GetSpotLights().Release(m_spotHandles[i]);
        // Forgotten even when there is no manager, so that a later RegisterLights adds the records
        // afresh.
        if (points) m_pointHandles[i] = kNoHandle;
        if (spots) m_spotHandles[i] = kNoHandle;
    }
}

void CStageEnvSystem::SetViewPositions(std::uint32_t view, const Vector4& player, const Vector4& eye) {
    if (view >= kViews) return;
    m_playerPosition[view] = player;
    m_eyePosition[view] = eye;
    // While this is set, Update takes these positions and does not look up the player and the
    // camera for the view.
    m_positionsGiven[view] = true;
}

// --- requests ---

void CStageEnvSystem::SetSkyNight(bool on) { m_skyNight = on; }
void CStageEnvSystem::SetStarFade(float value) { m_starFade = value; }

void CStageEnvSystem::AfterImmediateTime() {
    // Restarts the hold, during which the remaining time counts down to the next time of day
    // instead of measuring a blend.
    m_time.duration = m_time.remainingTime = kTimeHold;
    SetSkyNight(m_time.currentId == 3);
    SetStarFade(1.0f);
    RecombineViews(true);
}

bool CStageEnvSystem::SetTimeOfDay(STG_TIME_ID id, bool immediate) {
    // Read first, because an immediate SetEnv overwrites the current id that the log needs.
    const STG_TIME_ID before = m_time.currentId;
    if (!m_time.SetEnv(id, immediate)) return false;
    if (immediate) {
        if (before != id) LogTimeChange(before, id, 0.0f);
        AfterImmediateTime();
    } else {
        m_flags |= kTimePending;
    }
    return true;
}

void CStageEnvSystem::LogTimeChange(STG_TIME_ID from, STG_TIME_ID to, float seconds) {
    ++m_timeChanges;
    const SStageEnvParam& set = m_time.GetParamSet(to);
    // Offsets 16 and 20 within light 0's record are its elevation and azimuth, taken from the set
    // being moved to.
    LogPrintf(GetLog(), "Stage Env : time %d -> %d over %.0f s, sun elevation %.0f, azimuth %.0f\n", from, to, seconds,
              set.F(SStageEnvParam::kLights + 16), set.F(SStageEnvParam::kLights + 20));
}

void CStageEnvSystem::SetViewWeather(std::uint32_t view, ENV_WEATHER id, bool immediate) {
    if (view >= kViews) return;
    if (!immediate) m_flags |= kWeatherPending;
    (void)m_views[view].weather->SetEnv(id, immediate);
    if (immediate) Recombine(view);
}

void CStageEnvSystem::SetWeather(ENV_WEATHER id, bool immediate) {
    if (id != m_weather) {
        ++m_weatherChanges;
        LogPrintf(GetLog(), "Stage Env : weather %s -> %s\n", WeatherName(m_weather), WeatherName(id));
    }
    m_weather = id;
    // Mode 1 suspends the automatic rolls until the views' weather has settled; StepWeather then
    // returns to mode 0 with a fresh hold.
    m_weatherMode = 1;
    m_weatherTimer = 0.0f;
    // A view under a roof gets clear weather when rain is asked for, while m_weather still says
    // rain. TrackView uses that to bring the rain in once the view is outdoors.
    for (std::uint32_t v = 0; v < kViews; ++v)
        SetViewWeather(v, id == 1 && m_views[v].outdoors == 0 ? 0 : id, immediate);
}

// Update compares the target with the location of the player's region, so a location set here
// gives way to the tracked one if they differ.
void CStageEnvSystem::SetLocation(std::uint32_t view, std::int32_t id, bool immediate) {
    if (view >= kViews) return;
    if (!immediate) m_flags |= kLocationPending;
    (void)m_views[view].location->SetEnv(id, immediate);
    if (immediate) Recombine(view);
}

void CStageEnvSystem::SetSpecialArea(std::uint32_t view, std::int32_t id, bool immediate) {
    if (view >= kViews) return;
    if (!immediate) m_flags |= kSpecialAreaPending;
    (void)m_views[view].specialArea->SetEnv(id, immediate);
    if (immediate) Recombine(view);
}

void CStageEnvSystem::SetDamageZone(std::uint32_t view, STG_SYSDMGZONE_ENV id, bool immediate) {
    if (view >= kViews) return;
    if (!immediate) m_flags |= kDamageZonePending;
    (void)m_views[view].damageZone->SetEnv(id, immediate);
    if (immediate) Recombine(view);
}

void CStageEnvSystem::SetSky(std::uint32_t view, std::int8_t id, bool immediate) {
    if (view >= kViews) return;
    if (!immediate) m_flags |= kSkyPending;
    (void)m_views[view].sky->SetEnv(id, immediate);
    if (immediate) Recombine(view);
}

void CStageEnvSystem::SetOther(std::uint32_t view, std::int8_t id, bool immediate) {
    if (view >= kViews) return;
    // The update neither steps nor starts this controller: only an immediate request
    // changes what it shows.
    (void)m_views[view].other->SetEnv(id, immediate);
    if (immediate) Recombine(view);
}

void CStageEnvSystem::ResetEnvironment() {
    const STG_TIME_ID before = m_time.currentId;
    if (m_time.SetEnv(0, true)) {
        // After ResetTables the time id is -1; that first setting is not logged as a change.
        if (before != 0 && before >= 0) LogTimeChange(before, 0, 0.0f);
        m_time.duration = m_time.remainingTime = kTimeHold;
        SetSkyNight(false);
        SetStarFade(1.0f);
        RecombineViews(true);
    }
    // Clear weather with a full hold, so an automatic roll cannot come before 180 time units have
    // passed.
    m_weatherLimit = kClearHold;
    m_weather = m_weatherMode = 0;
    m_weatherTimer = 0.0f;
    for (SViewRecord& r : m_views) (void)r.weather->SetEnv(0, true);
    RecombineViews(true);
    for (std::uint32_t v = 0; v < kViews; ++v) {
        SViewRecord& r = m_views[v];
        (void)r.location->SetEnv(-1, true);
        Recombine(v);
        (void)r.specialArea->SetEnv(-1, true);
        Recombine(v);
        (void)r.damageZone->SetEnv(-1, true);
        Recombine(v);
        r.weatherEffect = -1;
    }
}

void CStageEnvSystem::SetTimeWeatherRow(std::int32_t row) {
    if (row < 0 || row > 7) row = 0;
    // Each time of day has a clear row and a rain row: row 5 is time 2 with rain. Rows outside 0
    // to 7 count as 0.
    const STG_TIME_ID time = row / 2;
    const STG_TIME_ID before = m_time.currentId;
    if (m_time.SetEnv(time, true)) {
        if (before != time) LogTimeChange(before, time, 0.0f);
        AfterImmediateTime();
    }
    const std::int32_t weather = row % 2;
    if (weather != m_weather) {
        ++m_weatherChanges;
        LogPrintf(GetLog(), "Stage Env : weather %s -> %s\n", WeatherName(m_weather), WeatherName(weather));
    }
    m_weather = weather;
    // Nothing has to fade after an immediate change, so the automatic rolls may run again straight
    // away, beginning with a full hold.
    m_weatherMode = 0;
    m_weatherTimer = 0.0f;
    m_weatherLimit = WeatherHold(weather);
    for (SViewRecord& r : m_views) (void)r.weather->SetEnv(weather == 1 && r.outdoors == 0 ? 0 : weather, true);
    RecombineViews(true);
}

void CStageEnvSystem::SetWeatherAtOnce(ENV_WEATHER id) {
    // Any nonzero id becomes rain, so the held state cannot be set this way.
    const std::int32_t weather = id != 0 ? 1 : 0;
    if (weather != m_weather) {
        ++m_weatherChanges;
        LogPrintf(GetLog(), "Stage Env : weather %s -> %s\n", WeatherName(m_weather), WeatherName(weather));
    }
    m_weather = weather;
    m_weatherMode = 0;
    m_weatherTimer = 0.0f;
    m_weatherLimit = WeatherHold(weather);
    // Rain is given to outdoor views alone; an indoor view keeps the weather it has, where
    // SetTimeWeatherRow would set it to clear.
    for (SViewRecord& r : m_views)
        if (weather == 0 || r.outdoors != 0) (void)r.weather->SetEnv(weather, true);
    RecombineViews(true);
}

std::int32_t CStageEnvSystem::GetTimeWeatherRow() const {
    STG_TIME_ID time = m_time.currentId;
    // Under the automatic clock the second half of a transition already counts as the coming time:
    // from 1 to 2 at a rate of 0.6 with rain gives 2 * 2 + 1 = row 5.
    if (HeaderWord(kAutoTimeWord) != 0 && m_time.state == 1 && m_time.GetTransitionRate() >= 0.5f) time = m_time.targetId;
    // Held weather and an unset time have no row, which -1 tells the caller.
    if (time < 0 || time > 3 || m_weather < 0 || m_weather > 1) return -1;
    return time * 2 + m_weather;
}

void CStageEnvSystem::RefreshLighting() {
    m_lightingSet = m_time.currentId >= 0 ? m_time.currentId % 4 : -1;
    RecombineViews(true);
    ++m_refreshes;
}

// --- combining ---

void CStageEnvSystem::RecombineViews(bool force) {
    // Force includes disabled views, so that a view switched on later does not show a set from
    // before the change.
    for (std::uint32_t v = 0; v < kViews; ++v)
        if (force || IsViewEnabled(v)) Recombine(v);
}

void CStageEnvSystem::Recombine(std::uint32_t view) {
    // The index wraps to stay inside the records.
    SViewRecord& r = m_views[view % kViews];
    const SStageEnvParam& time = m_time.activeParam;
    // Overlays never stack: the first active one of other, sky, special area, weather,
    // location.
    const SStageEnvParam* overlay = nullptr;
    if (r.other->IsTransitionActive()) overlay = &r.other->activeParam;
    else if (r.sky->IsTransitionActive()) overlay = &r.sky->activeParam;
    else if (r.specialArea->IsTransitionActive()) overlay = &r.specialArea->activeParam;
    else if (r.weather->IsTransitionActive()) overlay = &r.weather->activeParam;
    else if (r.location->IsTransitionActive()) overlay = &r.location->activeParam;
    if (overlay != nullptr) AddParamSet(&r.env, time, *overlay);
    else CopyParamSet(&r.env, time);
    const CSysDmgZoneEnvCtrl& zone = *r.damageZone;
    if (zone.IsTransitionActive()) {
        const float w = zone.GetTransitionRate();
        // The unsigned cast folds two tests into one: -1 becomes a very large number and so counts
        // as leaving the zone.
        if (static_cast<std::uint32_t>(zone.targetId) <= 2) {
            const SStageEnvParam from = r.env;
            // Entering a zone moves fog, height fog and post effects from the view's own look to
            // the zone's; once settled the zone has full weight. Lights and sky stay those of the
            // time and overlay.
            BlendParamSets(&r.env, from, zone.activeParam, zone.state == 1 ? w : 1.0f, false, true);
        } else {
            const SStageEnvParam to = r.env;
            // Leaving runs the other way, from the zone's values at the moment of leaving back to
            // the view's fresh look. After the transition the rate is at least 1 and the look is
            // entirely the view's own.
            BlendParamSets(&r.env, zone.startParam, to, w, false, true);
        }
    }
    r.dirty = 0;
}

// --- the step ---

std::int32_t CStageEnvSystem::TrackRegion(std::int32_t stored, const Vector4& p, bool eye) const {
    if (m_area == nullptr) return -1;
    // The eye and the player use different region lookups, but the same rule for crossing a
    // border.
    auto at = [&](const Vector4& q) { return eye ? m_area->GetEyeRegion(q) : m_area->GetRegion(q); };
    const std::int32_t now = at(p);
    if (now == stored) return stored;
    // A border is crossed only when the point stands 10 units inside the new region
    // every way round: no flicker along it.
    const Vector4 probes[4] = {{p.x, p.y, p.z + 10.0f, 1}, {p.x + 10.0f, p.y, p.z, 1}, {p.x, p.y, p.z - 10.0f, 1},
                               {p.x - 10.0f, p.y, p.z, 1}};
    for (const Vector4& q : probes)
        if (at(q) != now) return stored;
    // With a border at x = 100 crossed in the positive direction, a point at 105 stays in the old
    // region because the probe at 95 is still there; at 111 the four probes agree and the region
    // changes. Stepping out of every region follows the same rule.
    return now;
}

void CStageEnvSystem::TrackView(std::uint32_t view) {
    SViewRecord& r = m_views[view];
    r.playerRegion = TrackRegion(r.playerRegion, m_playerPosition[view], false);
    // Outside the regions the location is -1, for which the controller gives the empty overlay.
    const std::int32_t location = r.playerRegion >= 0 && m_area != nullptr ? m_area->GetRegionLocation(r.playerRegion) : -1;
    if (location != r.location->targetId) {
        m_flags |= kLocationPending;
        (void)r.location->SetEnv(location, false);
    }
    // Without an area or a region the view counts as outdoors, so rain can reach it.
    r.outdoors = r.playerRegion < 0 || m_area == nullptr || m_area->IsRegionOpen(r.playerRegion) ? 1 : 0;
    // Catches up with the stage's weather after a view leaves a roof. The limits on m_weather keep
    // the held state from being passed on as an id.
    if (r.outdoors != 0 && m_weather != r.weather->targetId && m_weather >= 0 && m_weather <= 1) {
        m_flags |= kWeatherPending;
        (void)r.weather->SetEnv(m_weather, false);
    } else if (r.outdoors == 0 && r.weather->targetId == 1) {
        // Rain ends for this view alone when it comes under a roof; the stage's weather is
        // untouched.
        m_flags |= kWeatherPending;
        (void)r.weather->SetEnv(0, false);
    }
    r.eyeRegion = TrackRegion(r.eyeRegion, m_eyePosition[view], true);
    // A damage zone stays only while gameplay asks for it again between steps.
    if (r.damageZone->targetId != -1) {
        m_flags |= kDamageZonePending;
        (void)r.damageZone->SetEnv(-1, false);
    }
    // Special areas come only from requests: the tracking lets one fade out again.
    if (r.specialArea->targetId != -1) {
        m_flags |= kSpecialAreaPending;
        (void)r.specialArea->SetEnv(-1, false);
    }
    UpdateWeatherEffect(view);
}

// Chooses one effect by priority: an active damage zone, then a special area, then the player's
// region, then the stage's rain. An earlier choice is final where the code below ends the search,
// and otherwise just a fallback.
void CStageEnvSystem::UpdateWeatherEffect(std::uint32_t view) {
    SViewRecord& r = m_views[view];
    std::int32_t effect = -1;
    const std::uint8_t* header = m_area != nullptr ? m_area->GetHeader() : nullptr;
    if (r.damageZone->IsTransitionActive() && static_cast<std::uint32_t>(r.damageZone->targetId) <= 2) {
        effect = r.damageZone->targetId == 1 ? 17 : 15;
    } else {
        bool done = false;
        if (header != nullptr && r.specialArea->IsTransitionActive() && static_cast<std::uint32_t>(r.specialArea->targetId) <= 7) {
            const std::uint8_t byte = header[kSpecialAreas + 2 * static_cast<std::uint32_t>(r.specialArea->targetId)];
            effect = static_cast<std::int8_t>(byte);
            // A byte of 32 or more, for example 255, which reads as -1, leaves the region and the
            // rain free to replace it.
            done = byte < 32;
        }
        if (!done && r.playerRegion != -1 && m_area != nullptr) {
            const std::int32_t e = m_area->GetRegionWeatherEffect(r.playerRegion);
            effect = e;
            // A region's effect is final indoors. Outdoors it yields to rain, so an open region
            // with effect 3 switches to the area's rain effect while it rains.
            done = static_cast<std::uint8_t>(e) < 32 && r.outdoors == 0;
        }
        if (!done && r.weather->targetId == 1) effect = m_area != nullptr ? static_cast<std::int16_t>(HeaderWord(kRainEffectWord)) : -1;
    }
    // Comparing with the last choice keeps an effect from being restarted at every step.
    if (effect == r.weatherEffect) return;
    if (g_stageEffects != nullptr) {
        // Numbers of 0 and below stand for no effect. The old one is stopped before the new one
        // starts.
        if (r.weatherEffect > 0) g_stageEffects->StopWeatherEffect(view, r.weatherEffect);
        if (effect > 0) g_stageEffects->PlayWeatherEffect(view, effect);
    }
    // Stored even when no effects object is set, because RecordDrawView decides from this number
    // whether it rains.
    r.weatherEffect = effect;
}

bool CStageEnvSystem::StepTimeOfDay(float dt) {
    if (HeaderWord(kAutoTimeWord) == 0 || (m_flags & kTimePending) != 0) return m_time.state != 1;
    if (m_time.state != 1) {
        // While settled, the remaining time is the hold. When it falls below 0 the next time of
        // day is requested, and 3 is followed by 0.
        m_time.remainingTime -= dt;
        if (m_time.remainingTime < 0.0f && m_time.SetEnv((m_time.currentId + 1) % 4, false)) m_flags |= kTimePending;
        return true;
    }
    const STG_TIME_ID from = m_time.currentId;
    if (m_time.Update(dt)) {
        // The night sky lasts through the whole transition out of time 3 and ends on arrival at 0;
        // it was switched on when the transition towards 3 began.
        if (m_time.currentId == 0) SetSkyNight(false);
        m_time.remainingTime = m_time.duration = kTimeHold;
        return true;
    }
    // Stars come in during the evening's transition and go out during the night's.
    if (from == 2) SetStarFade(m_time.GetTransitionRate());
    else if (from == 3) SetStarFade(1.0f - m_time.GetTransitionRate());
    return false;
}

bool CStageEnvSystem::StepWeather(float dt) {
    // A fade in progress is not stepped while a request waits. Reporting it as settled lets Update
    // start the new transition, which begins from the values reached so far.
    if ((m_flags & kWeatherPending) != 0) return true;
    // Update is called on the left of the && below, so a view that is still fading does not stop
    // the next one from being stepped.
    bool settled = true;
    for (std::uint32_t v = 0; v < kViews; ++v)
        if (IsViewEnabled(v)) settled = m_views[v].weather->Update(dt) && settled;
    if (m_weatherMode == 1) {
        // A requested weather starts its hold when the fade is over, so the full hold is spent in
        // the finished weather.
        if (settled) {
            m_weatherMode = 0;
            m_weatherTimer = 0.0f;
            m_weatherLimit = WeatherHold(m_weather);
        }
        return settled;
    }
    if (m_weatherMode != 0 || HeaderWord(kAutoWeatherWord) == 0) return settled;
    m_weatherTimer += dt;
    if (m_weatherTimer < m_weatherLimit) return settled;
    m_weatherTimer = 0.0f;
    std::int32_t next = m_weather;
    // Rain always ends after its hold. Clear weather ends with a draw under 30; otherwise the
    // limit stays and the draw is repeated after another 180 time units.
    if (m_weather == 1) {
        next = 0;
        m_weatherLimit = kClearHold;
    } else if (const auto roll = static_cast<std::int32_t>(RandomInt(100)); roll < 30) {
        next = 1;
        m_weatherLimit = kRainHold;
    } else {
        // A roll that keeps the sky is told too, so a run shows the weather rolling
        // whatever the seeded sequence draws.
        LogPrintf(GetLog(), "Stage Env : weather stays %s (drew %d of 100, rain under 30)\n", WeatherName(m_weather), roll);
    }
    if (next == m_weather) return settled;
    ++m_weatherChanges;
    LogPrintf(GetLog(), "Stage Env : weather %s -> %s\n", WeatherName(m_weather), WeatherName(next));
    m_weather = next;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (!IsViewEnabled(v)) continue;
        m_flags |= kWeatherPending;
        // A view under a roof is not sent the rain. TrackView hands it over when the view comes
        // outdoors.
        if (next == 0 || m_views[v].outdoors != 0) (void)m_views[v].weather->SetEnv(next, false);
    }
    return settled;
}

void CStageEnvSystem::Update(float dt) {
    // A negative, NaN or infinite step becomes 0, so the controllers and timers do not move on a
    // bad time.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (!IsViewEnabled(v)) continue;
        if (!m_positionsGiven[v]) {
            m_playerPosition[v] = GetPlayerActorPositionRef(v);
            // The eye falls back to the player's position when there is no view manager or no
            // camera for the view.
            m_eyePosition[v] = m_playerPosition[v];
            if (const CViewManager* views = CViewManager::Get())
                if (const fzgl::CCamera* camera = views->GetCamera(v)) m_eyePosition[v] = camera->eye;
        }
        // Runs before the controllers are stepped, so that a region change found now can start its
        // transition in this same call.
        TrackView(v);
    }
    const bool timeSettled = StepTimeOfDay(dt);
    bool settled = StepWeather(dt);
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (!IsViewEnabled(v)) continue;
        SViewRecord& r = m_views[v];
        // As with the weather, Update stands before the && so that each controller advances even
        // when another is still moving.
        settled = r.location->Update(dt) && settled;
        settled = r.specialArea->Update(dt) && settled;
        settled = r.damageZone->Update(dt) && settled;
        settled = r.sky->Update(dt) && settled;
    }
    if (timeSettled && settled) m_lastChange = kNoChange;
    else RecombineViews(false);
    // The time of day does not wait for the views' overlays; it needs just its own controller to
    // be settled.
    if (timeSettled && (m_flags & kTimePending) != 0) {
        const STG_TIME_ID from = m_time.currentId;
        if (m_time.StartTransition()) {
            LogTimeChange(from, m_time.targetId, m_time.duration);
            if (m_time.targetId == 3) SetSkyNight(true);
        }
        m_flags &= ~kTimePending;
        m_lastChange = kTimeChange;
    }
    auto start = [this](auto member) {
        // The flag is shared by the views, so both are tried; a view whose queued id is already
        // its target returns false and stays as it is.
        for (std::uint32_t v = 0; v < kViews; ++v)
            if (IsViewEnabled(v)) (void)(m_views[v].*member)->StartTransition();
    };
    // At most one of these four kinds starts in a step, and none while a view is still fading. If
    // weather and location are both pending, the weather starts now and the location keeps its
    // flag until that fade is over.
    if (settled) {
        if ((m_flags & kSkyPending) != 0) {
            start(&SViewRecord::sky);
            m_flags &= ~kSkyPending;
            m_lastChange = kSkyChange;
        } else if ((m_flags & kWeatherPending) != 0) {
            start(&SViewRecord::weather);
            m_flags &= ~kWeatherPending;
            m_lastChange = kWeatherChange;
        } else if ((m_flags & kLocationPending) != 0) {
            start(&SViewRecord::location);
            m_flags &= ~kLocationPending;
            m_lastChange = kLocationChange;
        } else if ((m_flags & kSpecialAreaPending) != 0) {
            start(&SViewRecord::specialArea);
            m_flags &= ~kSpecialAreaPending;
            m_lastChange = kSpecialAreaChange;
        }
    }
    // Damage zones are outside that queue: they start even while other transitions run, since
    // Recombine mixes them in separately.
    if ((m_flags & kDamageZonePending) != 0) {
        start(&SViewRecord::damageZone);
        m_flags &= ~kDamageZonePending;
        m_lastChange = kDamageZoneChange;
    }
    // The sky, ocean and vegetation wind objects step here once they exist.
}

void CStageEnvSystem::ApplyToRenderer(std::uint32_t view) {
    if (view >= kViews || m_lights == nullptr) return;
    const SStageEnvParam& env = m_views[view].env;
    ApplyEnvironmentLights(m_lights, view, env);
    ApplyAmbient(m_lights, view, &env.words[SStageEnvParam::kAmbient / 4]);
    // Multiplies the values the light manager holds, so it must follow the calls that write them,
    // and run once for each writing: two runs at 0.5 would leave a quarter.
    DimEnvironmentLights(m_lights, view, GetSceneEnvironmentDim(view));
    ApplyEnvironmentPostEffects(view, &env.words[SStageEnvParam::kPostEffect / 4]);
}

float GetSceneEnvironmentDim(std::uint32_t view) {
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    // Without an initialised director the factor is 1, which leaves the lights unchanged.
    return director != nullptr && director->IsInitialized() ? director->GetEnvironmentDim(view) : 1.0f;
}

void DimEnvironmentLights(CLightManager* lights, std::uint32_t view, float dim) {
    // Outside a scene light the environment is as the set gives it.
    if (lights == nullptr || !(dim < 1.0f)) return;
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The light's index is looked up per view, and a light without a record is passed over.
        // The fourth component of the colour is not dimmed.
        SDirectionalLight* record = set.GetRecord(view, set.GetDefaultLightIndex(view, i));
        if (record != nullptr) record->colour.x *= dim, record->colour.y *= dim, record->colour.z *= dim;
    }
    Vector4 ambient = lights->GetEnvironmentColour(view);
    ambient.x *= dim, ambient.y *= dim, ambient.z *= dim;
    lights->SetEnvironmentColour(view, ambient);
}

void CStageEnvSystem::RecordDrawView(std::uint32_t view, std::uint32_t buffer) const {
    if (view >= kViews) return;
    const SStageEnvParam& env = m_views[view].env;
    SDrawRecord r;
    // Copied as raw words because the block starts with packed 16-bit values, which a conversion
    // through float could damage.
    std::memcpy(r.deferred, &env.words[SStageEnvParam::kDeferred / 4], sizeof r.deferred);
    for (std::uint32_t i = 0; i < 3; ++i) r.injection[i] = env.F(SStageEnvParam::kInjection + 4 * i);
    std::memcpy(r.reflection, &env.words[SStageEnvParam::kReflection / 4], sizeof r.reflection);
    std::memcpy(r.occlusion, &env.words[SStageEnvParam::kOcclusion / 4], sizeof r.occlusion);
    const float scale = env.F(kRainScale);
    r.rainScale[0] = r.rainScale[1] = r.rainScale[2] = scale;
    r.rainScale[3] = 1.0f;
    r.rainSpeed[0] = env.F(kRainSpeedX);
    r.rainSpeed[1] = env.F(kRainSpeedY);
    // A battle drawing the stage reduced takes the deferred block but no rain.
    r.raining = m_views[0].weatherEffect == static_cast<std::int32_t>(kRainEffect) && !IsReducedStageDetail();
    r.valid = true;
    // The record is filled before the lock is taken, so the draw waits for one copy at most and
    // never sees half a record.
    std::lock_guard<std::mutex> lock(g_drawLock);
    g_drawRecords[buffer % kDrawBuffers][view] = r;
}

void ApplyStageEnvDrawView(std::uint32_t view, std::uint32_t buffer) {
    if (view >= CStageEnvSystem::kViews) return;
    SDrawRecord r;
    {
        std::lock_guard<std::mutex> lock(g_drawLock);
        // Copied out so that the renderer's setters below run without the lock.
        r = g_drawRecords[buffer % kDrawBuffers][view];
    }
    if (!r.valid) return;
    // When it is not raining the rain parameters are left as they were, while the propagation and
    // screen-space values are set for every valid record.
    if (r.raining) SetRainParameters(r.rainScale, r.rainSpeed[0], r.rainSpeed[1]);
    SetPropagationParameters(r.deferred);
    SetPropagationInjection(r.injection);
    SetScreenSpaceRecords(view, r.reflection, r.occlusion);
}

bool IsStageEnvRaining(std::uint32_t buffer) {
    std::lock_guard<std::mutex> lock(g_drawLock);
    // Reads view 0's record; a cleared one says no rain.
    return g_drawRecords[buffer % kDrawBuffers][0].raining;
}

void RequestStageTimeOfDay(STG_TIME_ID time) {
    // Negative times are dropped because -1 marks the mailbox as empty. A second request before
    // the first is taken replaces it.
    if (time >= 0) g_requestedTime.store(time, std::memory_order_release);
}

// Reading and emptying are one atomic operation, so a request is handed out once.
STG_TIME_ID TakeRequestedStageTimeOfDay() { return g_requestedTime.exchange(-1, std::memory_order_acq_rel); }

void ApplyEnvironmentLights(CLightManager* lights, std::uint32_t view, const SStageEnvParam& set) {
    if (lights == nullptr) return;
    // The sun as the set gives it; the three fill lights turn with the view's camera. The
    // intensities are the words at 704..716.
    for (std::uint32_t i = 0; i < 4; ++i)
        ApplyDirectionalLight(lights, view, &set.words[(SStageEnvParam::kLights + i * SStageEnvParam::kLightRecord) / 4], i,
                              i != 0, set.F(704 + 4 * i));
    // The view's light records: the fog block fills the first two, the sky block the third.
    ApplySpotLight(lights, view, &set.words[SStageEnvParam::kFog / 4]);
    // Takes the sky block as it stands in the set, so it follows the blending of the other words.
    ApplySpotLightRecord2(lights, view, &set.words[SStageEnvParam::kSky / 4]);
}

// The view's post-effect block, value by value, into the manager's setters of the
// view's current slot, while the manager is created.
void ApplyEnvironmentPostEffects(std::uint32_t view, const std::uint32_t* block) {
    CPostEffectManager* manager = GetPostEffectManager();
    if (manager == nullptr || !manager->IsCreated() || block == nullptr) return;
    // The first 14 of the block's 16 words; index n is byte offset 4 * n, so f[11] is the value
    // clamped at offset 44.
    float f[14];
    std::memcpy(f, block, sizeof f);
    CFZGLPfxManager& pfx = manager->Pfx();
    constexpr std::int32_t kCurrentSlot = -1;
    // The neutral set holds 0 here and can reach a view without being normalised, in which case
    // 2.2 is used.
    pfx.SetGamma(f[11] > 0.0f ? f[11] : 2.2f, kCurrentSlot, view);
    pfx.SetColorScale(f[0], f[1], f[2], kCurrentSlot, view);
    pfx.SetSaturationScale(f[4], f[5], f[6], kCurrentSlot, view);
    pfx.SetBloomThreshold(f[12], kCurrentSlot, view);
    pfx.SetBloomWeight(f[13] > 0.0f ? f[13] : 0.0f, kCurrentSlot, view);
    pfx.SetMiddleGray(f[8], kCurrentSlot, view);
    // After normalising, f[9] is at most 1 and f[10] at least 1, so the range cannot be reversed.
    pfx.SetExposureRange(f[9], f[10], kCurrentSlot, view);
}

// --- statics ---

CStageEnvSystem* GetStageEnvSystem() { return g_envSystem; }

bool CreateStageEnvSystem() {
    if (g_envSystem == nullptr) {
        g_envSystem = new (std::nothrow) CStageEnvSystem;
        // Covers a light manager that was set before the system existed; with null nothing is
        // registered.
        if (g_envSystem != nullptr) g_envSystem->SetLightManager(g_envLights);
    }
    return g_envSystem != nullptr;
}

void DestroyStageEnvSystem() {
    // Returns the stage's lights while the system still holds their handles. The light manager
    // must therefore outlive this call, or have been replaced by null before.
    if (g_envSystem != nullptr) g_envSystem->SetLightManager(nullptr);
    // Without this the next stage's first frames could draw with the old stage's records, which
    // would still be marked valid.
    ClearDrawRecords();
    (void)TakeRequestedStageTimeOfDay();
    delete g_envSystem;
    g_envSystem = nullptr;
}

void SetStageEnvLightManager(CLightManager* lights) {
    // Kept whether or not the system exists. Before a light manager is destroyed, null should be
    // passed here so that the lights are released through it.
    g_envLights = lights;
    if (g_envSystem != nullptr) g_envSystem->SetLightManager(lights);
}

CLightManager* GetStageEnvLightManager() { return g_envLights; }

// The pointer is borrowed and not deleted here; with null, effects are neither played nor stopped.
void SetStageEffects(IStageEffects* effects) { g_stageEffects = effects; }
IStageEffects* GetStageEffects() { return g_stageEffects; }
