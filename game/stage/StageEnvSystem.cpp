#include "game/stage/StageEnvSystem.h"

#include <new>

namespace {

CStageEnvSystem* g_envSystem = nullptr;

} // namespace

template <class T>
void CStageEnvCtrlBasic<T>::Reset() {
    currentId = targetId = pendingId = static_cast<T>(-1);
    state = -1;
    remaining = duration = 0.0f;
    currentSet = previousSet = GetParamSet(static_cast<T>(-1));
    blend = 1.0f;
}

template <class T>
bool CStageEnvCtrlBasic<T>::SetEnv(T id, bool immediate) {
    if (immediate) {
        currentSet = previousSet = GetParamSet(id);
        blend = 1.0f;
        state = 0;
        remaining = 0.0f;
        currentId = targetId = pendingId = id;
        duration = 1.0f;
        return true;
    }
    if (id == targetId) return false;
    pendingId = id;
    return true;
}

template <class T>
bool CStageEnvCtrlBasic<T>::StartTransition() {
    if (pendingId == targetId) return false;
    targetId = pendingId;
    previousSet = currentSet;
    state = 1;
    // The sets carry no transition time yet: the default of one time unit.
    duration = remaining = 1.0f;
    blend = 0.0f;
    return true;
}

template <class T>
bool CStageEnvCtrlBasic<T>::Update(float dt) {
    if (state != 1) return true;
    remaining -= dt;
    if (remaining < -0.01f) {
        state = 0;
        currentId = targetId;
        currentSet = GetParamSet(targetId);
        blend = 1.0f;
        return true;
    }
    currentSet = GetParamSet(targetId);
    blend = 1.0f - remaining / (duration > 1.0f ? duration : 1.0f);
    return false;
}

template class CStageEnvCtrlBasic<STG_TIME_ID>;

void CStageEnvSystem::RefreshLighting() {
    m_lightingSet = m_time.currentSet;
    ++m_refreshes;
}

CStageEnvSystem* GetStageEnvSystem() { return g_envSystem; }

bool CreateStageEnvSystem() {
    if (g_envSystem == nullptr) g_envSystem = new (std::nothrow) CStageEnvSystem;
    return g_envSystem != nullptr;
}

void DestroyStageEnvSystem() {
    delete g_envSystem;
    g_envSystem = nullptr;
}

void SetStageTimeOfDay(STG_TIME_ID time) {
    if (g_envSystem == nullptr) return;
    (void)g_envSystem->GetTimeCtrl().SetEnv(time, true);
    g_envSystem->RefreshLighting();
}
