#pragma once
// The stage's look at every moment. A table of 13 parameter sets read from the stage's
// data (four times of day stored whole; weather, four locations and the other set as
// overlays against time 0; three damage zones whole) is combined every step, per view,
// by seven controllers that each fade between the sets of their ids: the time of day for
// the whole stage, and per view weather, location, special area, damage zone, sky and
// other. The time of day cycles and rain rolls by chance where the automatic words of
// the area header allow it; regions pick locations and say where rain falls. The
// combined set of each view is what the light manager and the renderers are given.
#include "engine/math/MathTypes.h"
#include "game/stage/StageEnvParamSet.h"

#include <cstdint>

class CLightManager;
class CStageAreaData;

// What the controllers select from: the system's table, the empty set of ids without a
// set, the time controller's current set and the area's special-area locations.
struct SStageEnvTable {
    static constexpr std::uint32_t kSets = 13;
    SStageEnvParam sets[kSets];
    SStageEnvParam empty;
    const SStageEnvParam* timeCurrent = nullptr;
    std::int8_t specialAreaLocation[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

template <class T>
class CStageEnvCtrlBasic {
public:
    explicit CStageEnvCtrlBasic(const SStageEnvTable* table = nullptr) : m_table(table) {}
    void SetTable(const SStageEnvTable* table) { m_table = table; }
    virtual ~CStageEnvCtrlBasic() = default;
    virtual void Reset();
    // True when settled (state other than 1) or when the transition has just ended.
    virtual bool Update(float dt);
    // Immediate: the id's set at once, settled. Otherwise the id waits for the next
    // transition; false when it already is the target.
    virtual bool SetEnv(T id, bool immediate);
    // The pending id becomes the target, over the transition time of the set now shown.
    virtual bool StartTransition();
    // Handed to the blend as its cyclic-angle flag: with it, directional light 0 turns
    // towards decreasing azimuths only.
    virtual bool IsEnabled() const { return false; }
    virtual bool IsTransitionActive() const = 0;
    virtual const SStageEnvParam& GetParamSet(T id) const = 0;
    // 1 - remainingTime / max(duration, 1): the share of the running transition done.
    float GetTransitionRate() const;

    T currentId = static_cast<T>(-1);
    T targetId = static_cast<T>(-1);
    T queuedId = static_cast<T>(-1);
    std::int32_t state = -1;
    float remainingTime = 0.0f;
    float duration = 0.0f;
    SStageEnvParam activeParam;
    SStageEnvParam startParam;

protected:
    const SStageEnvTable* m_table;
};

using STG_TIME_ID = std::int32_t;
using ENV_WEATHER = std::int32_t;
using STG_SYSDMGZONE_ENV = std::int32_t;

// Time of day 0..3: set (id mod 4); a negative id the empty set.
class CTimeEnvCtrl final : public CStageEnvCtrlBasic<STG_TIME_ID> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsEnabled() const override { return true; }
    bool IsTransitionActive() const override { return static_cast<std::uint32_t>(currentId) <= 3 && state == 1; }
    const SStageEnvParam& GetParamSet(STG_TIME_ID id) const override;
};
// Weather: 0 none, any other id the weather set.
class CWeatherEnvCtrl final : public CStageEnvCtrlBasic<ENV_WEATHER> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsTransitionActive() const override { return currentId == 1 || state == 1; }
    const SStageEnvParam& GetParamSet(ENV_WEATHER id) const override;
};
// Location 0..3.
class CLocationEnvCtrl final : public CStageEnvCtrlBasic<std::int32_t> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsTransitionActive() const override { return currentId >= 0 || state == 1; }
    const SStageEnvParam& GetParamSet(std::int32_t id) const override;
};
// Special area 0..7: the location its header byte names.
class CSpecialAreaEnvCtrl final : public CStageEnvCtrlBasic<std::int32_t> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsTransitionActive() const override { return currentId >= 0 || state == 1; }
    const SStageEnvParam& GetParamSet(std::int32_t id) const override;
};
// Damage zone 0..2; any other id the time of day's current set, to fade back to.
class CSysDmgZoneEnvCtrl final : public CStageEnvCtrlBasic<STG_SYSDMGZONE_ENV> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsTransitionActive() const override { return static_cast<std::uint32_t>(currentId) <= 2 || state == 1; }
    const SStageEnvParam& GetParamSet(STG_SYSDMGZONE_ENV id) const override;
};
// Sky on: any nonzero id (0xFF after a reset is negative: off).
class CSkyEnvCtrl final : public CStageEnvCtrlBasic<std::int8_t> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsTransitionActive() const override { return currentId > 0 || state == 1; }
    const SStageEnvParam& GetParamSet(std::int8_t id) const override;
};
// The other environment: any nonzero id.
class COtherEnvCtrl final : public CStageEnvCtrlBasic<std::int8_t> {
public:
    using CStageEnvCtrlBasic::CStageEnvCtrlBasic;
    bool IsTransitionActive() const override { return currentId > 0 || state == 1; }
    const SStageEnvParam& GetParamSet(std::int8_t id) const override;
};

class CStageEnvSystem {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kStoredSets = 9;
    static constexpr std::uint32_t kLights = 256;
    static constexpr std::uint32_t kPointLightBytes = 64;
    static constexpr std::uint32_t kSpotLightBytes = 80;
    static constexpr std::uint8_t kNoHandle = 255;
    // How long each time of day holds before the next transition starts; the sets'
    // transition times are the day's pace.
    static constexpr float kTimeHold = 0.01667f;
    // Flags.
    static constexpr std::uint32_t kTimePending = 0x1, kWeatherPending = 0x2, kLocationPending = 0x4,
                                   kSpecialAreaPending = 0x8, kHasGrass = 0x80, kHasFarObjects = 0x400,
                                   kWaterGroups = 0x800, kDamageZonePending = 0x1000, kSkyPending = 0x2000;
    enum EChange : std::int32_t { kNoChange, kTimeChange, kWeatherChange, kLocationChange, kSpecialAreaChange,
                                  kDamageZoneChange, kSkyChange };

    struct SViewRecord {
        SStageEnvParam env;
        std::int32_t viewIndex = -1;
        std::int32_t playerRegion = -1;
        std::int32_t eyeRegion = -1;
        std::uint8_t dirty = 1;
        std::int32_t weatherEffect = 0;
        std::uint8_t outdoors = 1;
        float effectFade = 0.0f;
        CWeatherEnvCtrl* weather = nullptr;
        CLocationEnvCtrl* location = nullptr;
        CSpecialAreaEnvCtrl* specialArea = nullptr;
        CSysDmgZoneEnvCtrl* damageZone = nullptr;
        CSkyEnvCtrl* sky = nullptr;
        COtherEnvCtrl* other = nullptr;

        void SetViewEnvValue(std::int32_t id) { weatherEffect = id; }
        bool IsFirstUpdatePending() const { return dirty != 0; }
        void SetFirstUpdatePending(bool on) { dirty = on ? 1 : 0; }
        void SetViewFloat(float value) { effectFade = value; }
    };

    CStageEnvSystem();
    CStageEnvSystem(const CStageEnvSystem&) = delete;
    CStageEnvSystem& operator=(const CStageEnvSystem&) = delete;

    // The tables back to their defaults, the controllers reset.
    void ResetTables();
    // The area whose header words (automatic time and weather, rain effect, special
    // areas) and regions the system reads; null: none.
    void SetArea(const CStageAreaData* area);
    // Nine sets of 1,120 bytes; answers the position after them.
    const std::uint8_t* ReadParamSets(const std::uint8_t* data);
    void ReadOtherParamSet(const std::uint8_t* data);
    // count records; the first 256 are kept and registered, the position moves past all.
    const std::uint8_t* ReadPointLights(const std::uint8_t* data, std::uint32_t count);
    const std::uint8_t* ReadSpotLights(const std::uint8_t* data, std::uint32_t count);
    // The light manager the stage's lights and each view's lighting go to; the lights
    // read so far are registered with it, those of a manager going away are dropped.
    void SetLightManager(CLightManager* lights);

    void Update(float dt);
    // The view's combined set to the light manager (its sun, fill lights and ambient),
    // darkened by the scene director's light.
    void ApplyToRenderer(std::uint32_t view);

    void ResetEnvironment();
    void SetTimeWeatherRow(std::int32_t row);
    std::int32_t GetTimeWeatherRow() const;
    bool SetTimeOfDay(STG_TIME_ID id, bool immediate);
    void SetWeather(ENV_WEATHER id, bool immediate);
    // Rain for any non-zero id, else clear, held for the weather's own time: the views
    // outdoors (all of them for clear) take it at once, then both are recombined.
    void SetWeatherAtOnce(ENV_WEATHER id);
    void SetViewWeather(std::uint32_t view, ENV_WEATHER id, bool immediate);
    void SetLocation(std::uint32_t view, std::int32_t id, bool immediate);
    void SetSpecialArea(std::uint32_t view, std::int32_t id, bool immediate);
    void SetDamageZone(std::uint32_t view, STG_SYSDMGZONE_ENV id, bool immediate);
    void SetSky(std::uint32_t view, std::int8_t id, bool immediate);
    void SetOther(std::uint32_t view, std::int8_t id, bool immediate);
    void RecombineViews(bool force);
    void Recombine(std::uint32_t view);

    // Where each view's player stands and its camera looks from, read by the region
    // tracking: each step takes the view's player actor and camera, unless positions
    // were given here (a scene without actors), which then hold.
    void SetViewPositions(std::uint32_t view, const Vector4& player, const Vector4& eye);

    CTimeEnvCtrl& GetTimeCtrl() { return m_time; }
    const CTimeEnvCtrl& GetTimeCtrl() const { return m_time; }
    const SViewRecord& GetViewRecord(std::uint32_t view) const { return m_views[view % kViews]; }
    SViewRecord& GetViewRecord(std::uint32_t view) { return m_views[view % kViews]; }
    const SStageEnvParam& GetParamSetEntry(std::uint32_t index) const {
        return m_table.sets[index % SStageEnvTable::kSets];
    }
    const SStageEnvParam& GetEmptySet() const { return m_table.empty; }
    std::uint32_t GetFlags() const { return m_flags; }
    bool TestEnvFlag(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    void SetEnvFlag(std::uint32_t mask, bool on) { m_flags = on ? m_flags | mask : m_flags & ~mask; }
    // Each view's controllers as the step left them; the view's environment value is the
    // weather effect its special area, region or weather chose (-1 or 0: none).
    bool IsViewWeatherOne(std::uint32_t view) const { return GetViewRecord(view).weather->currentId == 1; }
    std::int32_t GetViewLocationId(std::uint32_t view) const { return GetViewRecord(view).location->currentId; }
    std::int32_t GetViewSpecialAreaId(std::uint32_t view) const { return GetViewRecord(view).specialArea->currentId; }
    std::int32_t GetViewEnvValue(std::uint32_t view) const { return GetViewRecord(view).weatherEffect; }
    // Set by the stage object load when a group is water: the water query answers only then.
    void SetWaterGroups(bool on) { m_flags = on ? m_flags | kWaterGroups : m_flags & ~kWaterGroups; }
    std::int32_t GetWeather() const { return m_weather; }
    std::int32_t GetWeatherMode() const { return m_weatherMode; }
    float GetWeatherTimer() const { return m_weatherTimer; }
    float GetWeatherLimit() const { return m_weatherLimit; }
    std::int32_t GetLastChange() const { return m_lastChange; }
    float GetStarFade() const { return m_starFade; }
    bool IsSkyNight() const { return m_skyNight; }
    std::uint32_t GetPointLightCount() const { return m_pointCount; }
    std::uint32_t GetSpotLightCount() const { return m_spotCount; }
    std::uint8_t GetPointLightHandle(std::uint32_t i) const { return m_pointHandles[i % kLights]; }
    std::uint8_t GetSpotLightHandle(std::uint32_t i) const { return m_spotHandles[i % kLights]; }
    // Changes of the time of day and of the stage's weather since the system was made.
    std::uint32_t GetTimeChanges() const { return m_timeChanges; }
    std::uint32_t GetWeatherChanges() const { return m_weatherChanges; }

    // Step side, per view: what the renderer's passes take of the view's set (the
    // deferred-renderer block, the rain values and whether it rains) kept for the frame
    // buffer being recorded; the draw side hands it on with ApplyStageEnvDrawView.
    void RecordDrawView(std::uint32_t view, std::uint32_t buffer) const;

    // The paragraph command's refresh: both views recombined from the controllers.
    void RefreshLighting();
    std::int32_t GetLightingSet() const { return m_lightingSet; }
    std::uint32_t GetRefreshCount() const { return m_refreshes; }

private:
    bool IsViewEnabled(std::uint32_t view) const;
    std::uint16_t HeaderWord(std::uint32_t offset) const;
    std::int32_t TrackRegion(std::int32_t stored, const Vector4& position, bool eye) const;
    void TrackView(std::uint32_t view);
    void UpdateWeatherEffect(std::uint32_t view);
    bool StepTimeOfDay(float dt);
    bool StepWeather(float dt);
    void SetSkyNight(bool on);
    void SetStarFade(float value);
    void AfterImmediateTime();
    void RegisterLights();
    void ReleaseLights(bool points, bool spots);
    void LogTimeChange(STG_TIME_ID from, STG_TIME_ID to, float seconds);

    SStageEnvTable m_table;
    CTimeEnvCtrl m_time;
    SViewRecord m_views[kViews];
    // The six per-view controllers of both views, made with the system.
    CWeatherEnvCtrl m_weatherCtrl[kViews];
    CLocationEnvCtrl m_locationCtrl[kViews];
    CSpecialAreaEnvCtrl m_specialAreaCtrl[kViews];
    CSysDmgZoneEnvCtrl m_damageZoneCtrl[kViews];
    CSkyEnvCtrl m_skyCtrl[kViews];
    COtherEnvCtrl m_otherCtrl[kViews];
    Vector4 m_playerPosition[kViews] = {};
    Vector4 m_eyePosition[kViews] = {};
    bool m_positionsGiven[kViews] = {};
    const CStageAreaData* m_area = nullptr;
    CLightManager* m_lights = nullptr;

    std::int32_t m_weather = 2;
    std::int32_t m_weatherMode = 2;
    float m_weatherTimer = 0.0f;
    float m_weatherLimit = 0.0f;
    std::int32_t m_lastChange = 0;
    std::uint32_t m_flags = 0;
    bool m_skyNight = false;
    float m_starFade = 1.0f;

    std::uint8_t m_pointRecords[kLights][kPointLightBytes] = {};
    std::uint8_t m_pointHandles[kLights] = {};
    std::uint32_t m_pointCount = 0;
    std::uint8_t m_spotRecords[kLights][kSpotLightBytes] = {};
    std::uint8_t m_spotHandles[kLights] = {};
    std::uint32_t m_spotCount = 0;

    std::uint32_t m_timeChanges = 0;
    std::uint32_t m_weatherChanges = 0;
    std::int32_t m_lightingSet = -1;
    std::uint32_t m_refreshes = 0;
};

CStageEnvSystem* GetStageEnvSystem();
// A stage spot's cone (outer and inner full angles in degrees, as its record holds them)
// in the light pools' spot-cone form: (bias, inner angle, outer angle in radians, scale).
Vector4 SpotConeOfAngles(float outerDegrees, float innerDegrees);
bool CreateStageEnvSystem();
void DestroyStageEnvSystem();
// The scene's light manager for the environment system there is and the one made
// later; null when the manager goes away.
void SetStageEnvLightManager(CLightManager* lights);
CLightManager* GetStageEnvLightManager();
// Draw side: the frame buffer's record of the view to the deferred renderer (its
// propagation values always, the rain values while it rains).
void ApplyStageEnvDrawView(std::uint32_t view, std::uint32_t buffer);
// Whether the stage rains in the frame buffer: view 0's weather effect is the rain's (2)
// and the battle does not draw the stage reduced. False once the system is gone.
bool IsStageEnvRaining(std::uint32_t buffer);
// A forced time of day asked from another thread: the next step sets it as the
// paragraph command does (SetStageTimeOfDay). A negative time asks nothing.
void RequestStageTimeOfDay(STG_TIME_ID time);
// The step's side of the request: the time asked since the last call, or -1.
STG_TIME_ID TakeRequestedStageTimeOfDay();
// A parameter set's directional lights (direction from elevation and azimuth, colour,
// intensity) to the light manager's four default lights of the view, and its fog and sky
// blocks to the view's three light records.
void ApplyEnvironmentLights(CLightManager* lights, std::uint32_t view, const SStageEnvParam& set);
// The scene director's darkening of the view's environment under a scene light (1: none),
// and the view's four default lights and ambient scaled by such a factor.
float GetSceneEnvironmentDim(std::uint32_t view);
void DimEnvironmentLights(CLightManager* lights, std::uint32_t view, float dim);
// A post-effect block (16 words) to the post-effect manager's setters for the view (its
// current slot), while the manager is created; gamma 0 or less is taken as 2.2 and a
// negative bloom weight as 0.
void ApplyEnvironmentPostEffects(std::uint32_t view, const std::uint32_t* block);
