#include "game/stage/GimmickCalls.h"

#include "game/stage/GimmickDevice.h"
#include "game/stage/GimmickManager.h"

namespace {
// Written and read on the thread that steps the screen, as the screens themselves are.
GimmickCall g_gimmickCalls[kGimmickCallLog];
std::uint32_t g_gimmickCallTotal = 0;

void LogGimmickCall(GimmickCallKind kind, std::int32_t gimmick, std::int32_t value, std::int32_t flag) {
    g_gimmickCalls[g_gimmickCallTotal % kGimmickCallLog] = GimmickCall{kind, gimmick, value, flag};
    ++g_gimmickCallTotal;
    // Past the wrap the count stays above the log's size, so the ring keeps its order.
    if (g_gimmickCallTotal == 2 * kGimmickCallLog) g_gimmickCallTotal = kGimmickCallLog;
}
// The animation group filed at the number in the manager's motion list; null without.
CGimmickMotion* MotionGimmick(std::int32_t gimmick) {
    const CGimmickManager* manager = CGimmickManager::Instance();
    CGimmickBasic* g = manager != nullptr && gimmick >= 0 ? manager->GetMotion(static_cast<std::uint32_t>(gimmick)) : nullptr;
    return g != nullptr && g->type == 61 ? static_cast<CGimmickMotion*>(g) : nullptr;
}
} // namespace

void SetGimmickMotionState(std::int32_t gimmick, std::int32_t state, std::int32_t flag) {
    LogGimmickCall(GimmickCallKind::kMotionState, gimmick, state, flag);
    // The flag puts the variant at its end instead of playing it.
    if (CGimmickMotion* motion = MotionGimmick(gimmick)) motion->SetVariant(state, flag != 0);
}

bool IsGimmickMotionDone(std::int32_t gimmick) {
    const CGimmickMotion* motion = MotionGimmick(gimmick);
    return motion == nullptr || motion->IsMotionDone();
}

void RequestGimmickEffect(std::int32_t gimmick, std::int32_t request) {
    LogGimmickCall(GimmickCallKind::kEffect, gimmick, request, 0);
    if (CGimmickMotion* motion = MotionGimmick(gimmick)) motion->StartEffects(request);
}

void StopGimmickEffects(std::int32_t gimmick) {
    LogGimmickCall(GimmickCallKind::kStopEffects, gimmick, 0, 0);
    if (CGimmickMotion* motion = MotionGimmick(gimmick)) motion->StopEffects();
}

std::uint32_t CountGimmickCalls() {
    return g_gimmickCallTotal < kGimmickCallLog ? g_gimmickCallTotal : kGimmickCallLog;
}

const GimmickCall* GetGimmickCall(std::uint32_t index) {
    const std::uint32_t n = CountGimmickCalls();
    if (index >= n) return nullptr;
    const std::uint32_t first = g_gimmickCallTotal < kGimmickCallLog ? 0 : g_gimmickCallTotal % kGimmickCallLog;
    return &g_gimmickCalls[(first + index) % kGimmickCallLog];
}

void ClearGimmickCalls() { g_gimmickCallTotal = 0; }
