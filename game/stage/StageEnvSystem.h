#pragma once
// The stage's environment system as far as the battle's rules drive it: the one
// time-of-day controller and the lighting it refreshes from. A controller holds one
// parameter set of the system's table, chosen by an id, and moves to the set of a new
// id over a transition; the sets are named here by their table index (-1 the empty
// set) until the parameter sets themselves are read.
#include <cstdint>

template <class T>
class CStageEnvCtrlBasic {
public:
    virtual ~CStageEnvCtrlBasic() = default;
    virtual void Reset();
    // True when settled (state other than 1) or when the transition has just ended.
    virtual bool Update(float dt);
    // Immediate: the id's set at once, settled. Otherwise the id waits for the next
    // transition; false when it already is the target.
    virtual bool SetEnv(T id, bool immediate);
    virtual bool StartTransition();
    virtual bool UsesForwardAzimuth() const { return false; }
    virtual bool IsActive() const = 0;
    virtual std::int32_t GetParamSet(T id) const = 0;

    T currentId = static_cast<T>(-1);
    T targetId = static_cast<T>(-1);
    T pendingId = static_cast<T>(-1);
    std::int32_t state = -1;
    float remaining = 0.0f;
    float duration = 0.0f;
    // The table set shown and the one the transition left, with the share of the
    // target reached (1 when settled).
    std::int32_t currentSet = -1;
    std::int32_t previousSet = -1;
    float blend = 1.0f;
};

using STG_TIME_ID = std::int32_t;

// Time of day 0..3: ids of 0 and above select set (id mod 4); a negative id the empty
// set. Active only while a transition runs towards a time of 0..3.
class CTimeEnvCtrl final : public CStageEnvCtrlBasic<STG_TIME_ID> {
public:
    bool UsesForwardAzimuth() const override { return true; }
    bool IsActive() const override { return static_cast<std::uint32_t>(currentId) <= 3 && state == 1; }
    std::int32_t GetParamSet(STG_TIME_ID id) const override { return id >= 0 ? id % 4 : -1; }
};

class CStageEnvSystem {
public:
    CStageEnvSystem() { m_time.Reset(); }
    CTimeEnvCtrl& GetTimeCtrl() { return m_time; }
    const CTimeEnvCtrl& GetTimeCtrl() const { return m_time; }
    // The lighting values are taken again from the controllers' current sets.
    void RefreshLighting();
    std::int32_t GetLightingSet() const { return m_lightingSet; }
    std::uint32_t GetRefreshCount() const { return m_refreshes; }

private:
    CTimeEnvCtrl m_time;
    std::int32_t m_lightingSet = -1;
    std::uint32_t m_refreshes = 0;
};

// The stage manager makes the system with itself; null without a stage.
CStageEnvSystem* GetStageEnvSystem();
bool CreateStageEnvSystem();
void DestroyStageEnvSystem();
// The time-of-day controller set to the time at once, then the lighting refreshed;
// nothing without the system.
void SetStageTimeOfDay(STG_TIME_ID time);
