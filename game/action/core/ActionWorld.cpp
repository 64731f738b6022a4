#include "game/action/core/ActionWorld.h"

#include "game/action/core/ActorQueries.h"

#include <atomic>
#include <cmath>

namespace {
IActionWorld g_neutralWorld;
std::atomic<IActionWorld*> g_actionWorld{nullptr};
} // namespace

void SetActionWorld(IActionWorld* world) { g_actionWorld.store(world, std::memory_order_release); }

IActionWorld& GetActionWorld() {
    IActionWorld* world = g_actionWorld.load(std::memory_order_acquire);
    return world != nullptr ? *world : g_neutralWorld;
}

bool HasActionWorld() { return g_actionWorld.load(std::memory_order_acquire) != nullptr; }

std::uint32_t IActionWorld::GetTargetCandidates(std::uint32_t* slots, std::uint32_t max) const {
    std::uint32_t playerSlot = 536;
    if (!GetPlayerUnitSlot(0, &playerSlot)) return 0;
    const std::int32_t side = GetArmySide(playerSlot);
    std::uint32_t id = 0;
    std::uint32_t hostile = 0;
    if (side < 0 || side > 1 || !GetSideRecord(static_cast<std::uint32_t>(side), &id, &hostile)) return 0;
    std::uint32_t n = 0;
    for (std::uint32_t slot = 0; slot < 536 && n < max; ++slot) {
        const std::int32_t other = GetArmySide(slot);
        const std::int32_t actor = GetArmyActorId(slot);
        if (slot == playerSlot || other < 0 || other > 1 || actor < 0 || actor > 315) continue;
        if ((hostile & (1u << static_cast<std::uint32_t>(other))) != 0) slots[n++] = slot;
    }
    return n;
}

bool IActionWorld::GetAssistTarget(std::uint32_t unitSlot, SAssistTarget* target) const {
    std::uint64_t flags = 0;
    const std::int32_t actor = GetArmyActorId(unitSlot);
    if (actor < 0 || actor > 315 || !GetArmyFlags(unitSlot, &flags)) return false;
    const std::uint32_t index = static_cast<std::uint32_t>(actor);
    *target = SAssistTarget{};
    target->active = (flags & 1u) != 0;
    target->flags = flags;
    target->actorIndex = actor;
    target->hp = static_cast<float>(GetHpByActorIndex(index));
    const std::int32_t maxHp = GetMaxHpByActorIndex(index);
    target->hpRatio = maxHp > 0 ? target->hp / static_cast<float>(maxHp) : 0.0f;
    target->position = GetActorPosition(actor);
    const std::int32_t area = GetArmyAreaIndex(unitSlot);
    target->area = area >= 0 && area < 160 ? static_cast<std::uint32_t>(area) : 160;
    SAreaRecord record;
    if (target->area < 160 && GetArea(target->area, &record)) target->areaState = record.state;
    return true;
}

bool IActionWorld::PickNavPointFacingUnit(std::uint32_t actorIndex, float radius, Vector4* point) const {
    if (actorIndex > 315) return false;
    const Vector4 from = GetActorPosition(static_cast<std::int32_t>(actorIndex));
    std::uint32_t slots[64];
    const std::uint32_t n = GetTargetCandidates(slots, 64);
    bool found = false;
    float best = radius;
    for (std::uint32_t i = 0; i < n; ++i) {
        SAssistTarget t;
        if (!GetAssistTarget(slots[i], &t) || !t.active) continue;
        const float dx = t.position.x - from.x;
        const float dz = t.position.z - from.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > best) continue;
        best = d;
        *point = t.position;
        found = true;
    }
    return found;
}
