#include "game/stage/GimmickManager.h"

#include "game/battle/BattleObjects.h"

#include <cstring>
#include <new>

namespace {

CGimmickManager* g_gimmicks = nullptr;

// A battle object's gimmick is a slot of the gimmick array: on asks for state 1, off
// for state 0.
class CObjectGimmickSwitch final : public IBattleObjectGimmicks {
public:
    void SetGimmickSwitch(std::int32_t gimmick, bool on) override {
        CGimmickBasic* g = g_gimmicks != nullptr ? g_gimmicks->GetGimmick(static_cast<std::uint32_t>(gimmick)) : nullptr;
        if (g != nullptr) (void)g->RequestState(on ? 1 : 0);
    }
};
CObjectGimmickSwitch g_objectSwitch;

CGimmickBasic* EventGimmick(std::uint32_t i) { return g_gimmicks != nullptr ? g_gimmicks->GetThreeState(i) : nullptr; }

template <class F>
void ForEachGimmick(F&& f) {
    for (std::uint32_t s = 0; g_gimmicks != nullptr && s < g_gimmicks->GetCount(); ++s) f(*g_gimmicks->GetGimmick(s));
}

} // namespace

void CGimmickBasic::Update() {
    if (requestedState >= 0) {
        state = requestedState;
        requestedState = -1;
    }
    if (IsTower() && towerRequest >= 0) towerLevel = towerRequest;
}

CGimmickBasic* CGimmickManager::AddGimmick(std::int32_t type, std::int16_t gimmickId) {
    if (m_count >= kGimmicks) return nullptr;
    CGimmickBasic& g = m_gimmicks[m_count++];
    g = CGimmickBasic{};
    g.type = type;
    g.gimmickId = gimmickId;
    if ((type == 45 || type == 62) && gimmickId >= 0 && static_cast<std::uint32_t>(gimmickId) < kThreeStateGimmicks)
        m_threeState[gimmickId] = &g;
    return &g;
}

void CGimmickManager::Update() {
    for (std::uint32_t s = 0; s < m_count; ++s) m_gimmicks[s].Update();
}

void CGimmickManager::Clear() {
    m_count = 0;
    for (CGimmickBasic*& g : m_threeState) g = nullptr;
}

CGimmickManager* GetGimmickManager() { return g_gimmicks; }

bool CreateGimmickManager() {
    if (g_gimmicks == nullptr) g_gimmicks = new (std::nothrow) CGimmickManager;
    if (g_gimmicks != nullptr) SetBattleObjectGimmicks(&g_objectSwitch);
    return g_gimmicks != nullptr;
}

void DestroyGimmickManager() {
    if (g_gimmicks != nullptr) SetBattleObjectGimmicks(nullptr);
    delete g_gimmicks;
    g_gimmicks = nullptr;
}

bool ActivateEventGimmick(std::uint32_t i) {
    CGimmickBasic* g = EventGimmick(i);
    return g != nullptr && g->RequestState(1);
}

// The Part leaves the deactivation's state open: the breakable's standing state 0.
bool DeactivateEventGimmick(std::uint32_t i) {
    CGimmickBasic* g = EventGimmick(i);
    return g != nullptr && g->RequestState(0);
}

bool IsEventGimmickActive(std::uint32_t i) {
    const CGimmickBasic* g = EventGimmick(i);
    return g != nullptr && (g->state == 1 || g->state == 3);
}

void SetGimmickPartState(std::uint32_t i, std::int32_t part, const std::uint8_t* dropSource) {
    CGimmickBasic* g = EventGimmick(i);
    if (g == nullptr) return;
    if (dropSource != nullptr) std::memcpy(g->dropRecord, dropSource, CGimmickBasic::kDropRecordBytes);
    constexpr std::int32_t kParts = 3;
    g->SetState(part >= 0 && part < kParts ? 0 : 3);
    g->activePart = part;
    if (part >= 0 && part < kParts) g->shownParts = 1u << part;
}

void RequestAllTowerLevels(std::int32_t request) {
    ForEachGimmick([request](CGimmickBasic& g) {
        if (g.IsTower()) g.towerRequest = request;
    });
}

bool AreAllTowersAtLevel(std::int32_t request) {
    bool any = false;
    for (std::uint32_t s = 0; g_gimmicks != nullptr && s < g_gimmicks->GetCount(); ++s) {
        const CGimmickBasic& g = *g_gimmicks->GetGimmick(s);
        if (!g.IsTower()) continue;
        if (g.towerLevel != request) return false;
        any = true;
    }
    return any;
}

void SetAllTowerMoveDuration(float seconds) {
    ForEachGimmick([seconds](CGimmickBasic& g) {
        if (g.IsTower()) g.towerMoveDuration = seconds;
    });
}

void SetAppearGimmicksState(std::int32_t gimmickId, std::int32_t state) {
    ForEachGimmick([gimmickId, state](CGimmickBasic& g) {
        if (g.type == 13 && g.gimmickId == gimmickId) g.SetState(state);
    });
}
