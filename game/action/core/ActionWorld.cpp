/*
 * Keeps the installed world behind an atomic pointer, with a base-class object answering while
 * there is none. The two queries convert between army slots and actor indices, since sides, flags
 * and areas are looked up by slot but hit points by actor.
 */
#include "game/action/core/ActionWorld.h"

#include "game/action/core/ActorQueries.h"

#include <atomic>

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
    // The player manager names the player's unit by its actor index: its side and its
    // own army slot come from that actor. Read as an army slot it named another army
    // (or none), so the list came out empty and a press turned to no enemy.
    std::uint32_t playerActor = 316;
    // Actor indices run from 0 to 315, so the initial 316 means no unit.
    if (!GetPlayerUnitSlot(0, &playerActor) || playerActor > 315) return 0;
    const std::uint32_t playerSlot = GetArmySlotOfUnit(playerActor);
    const std::int32_t side = GetSideOfUnit(playerActor);
    std::uint32_t id = 0;
    std::uint32_t hostile = 0;
    if (side < 0 || side > 1 || !GetSideRecord(static_cast<std::uint32_t>(side), &id, &hostile)) return 0;
    std::uint32_t n = 0;
    // Slots are taken in ascending order without ranking, so a small max keeps the lowest ones.
    for (std::uint32_t slot = 0; slot < 536 && n < max; ++slot) {
        const std::int32_t other = GetArmySide(slot);
        const std::int32_t actor = GetArmyActorId(slot);
        if (slot == playerSlot || other < 0 || other > 1 || actor < 0 || actor > 315) continue;
        // One bit per side: with hostile at 2, side 1 is listed and side 0 skipped.
        if ((hostile & (1u << static_cast<std::uint32_t>(other))) != 0) slots[n++] = slot;
    }
    return n;
}

bool IActionWorld::GetAssistTarget(std::uint32_t unitSlot, SAssistTarget* target) const {
    std::uint64_t flags = 0;
    const std::int32_t actor = GetArmyActorId(unitSlot);
    // Failure returns before the target is touched, leaving the caller's contents as they were.
    if (actor < 0 || actor > 315 || !GetArmyFlags(unitSlot, &flags)) return false;
    const std::uint32_t index = static_cast<std::uint32_t>(actor);
    *target = SAssistTarget{};
    target->active = (flags & 1u) != 0;
    target->flags = flags;
    target->actorIndex = actor;
    target->hp = static_cast<float>(GetHpByActorIndex(index));
    const std::int32_t maxHp = GetMaxHpByActorIndex(index);
    // 50 of 200 gives 0.25; a maximum of zero or less gives 0 instead of a division.
    target->hpRatio = maxHp > 0 ? target->hp / static_cast<float>(maxHp) : 0.0f;
    target->position = GetActorPosition(actor);
    const std::int32_t area = GetArmyAreaIndex(unitSlot);
    // 160, one past the last area, stands for none and skips the lookup below, so areaState keeps
    // its initial value.
    target->area = area >= 0 && area < 160 ? static_cast<std::uint32_t>(area) : 160;
    SAreaRecord record;
    if (target->area < 160 && GetArea(target->area, &record)) target->areaState = record.state;
    return true;
}
