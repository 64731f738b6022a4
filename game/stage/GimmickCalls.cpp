#include "game/stage/GimmickCalls.h"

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
} // namespace

void SetGimmickMotionState(std::int32_t gimmick, std::int32_t state, std::int32_t flag) {
    LogGimmickCall(GimmickCallKind::kMotionState, gimmick, state, flag);
}

bool IsGimmickMotionDone(std::int32_t /*gimmick*/) { return true; }

void RequestGimmickEffect(std::int32_t gimmick, std::int32_t request) {
    LogGimmickCall(GimmickCallKind::kEffect, gimmick, request, 0);
}

void StopGimmickEffects(std::int32_t gimmick) { LogGimmickCall(GimmickCallKind::kStopEffects, gimmick, 0, 0); }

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
