/*
 * Holds hits on linked units in a fixed array until the stage can take them. Any thread may queue
 * under the lock; delivery empties the queue and passes each hit to the gimmicks that share its
 * id.
 */
#include "game/stage/GimmickLinkedHits.h"

#include "game/stage/GimmickBreak.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/GimmickManager.h"

#include <mutex>

namespace {

// A step of a large fight: every abstract attacker of the two sides striking bound units.
constexpr std::uint32_t kQueued = 64;

struct SLinkedHit {
    std::int32_t id;
    SGimmickAttack attack;
};

// Guards both the array and its count; neither may be touched without it.
std::mutex g_lock;
SLinkedHit g_hits[kQueued];
std::uint32_t g_count = 0;

} // namespace

bool TakesLinkedUnitHits(std::int32_t type) { return type == 18 || type == 55 || type == 56; }

bool QueueLinkedGimmickHit(std::int32_t id, const SGimmickAttack& attack) {
    if (id < 0) return false;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_count >= kQueued) return false;
    g_hits[g_count++] = {id, attack};
    return true;
}

std::uint32_t GetQueuedLinkedGimmickHits() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_count;
}

void ClearLinkedGimmickHits() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_count = 0;
}

std::uint32_t DeliverLinkedGimmickHits() {
    SLinkedHit hits[kQueued];
    std::uint32_t count = 0;
    {
        // The hits are copied out and the lock released before any gimmick is called. The mutex is
        // not recursive, so a gimmick that queued a new hit in its handler would otherwise lock
        // up; such a hit waits for the next delivery.
        std::lock_guard<std::mutex> lock(g_lock);
        count = g_count;
        for (std::uint32_t i = 0; i < count; ++i) hits[i] = g_hits[i];
        g_count = 0;
    }
    const CGimmickManager* manager = CGimmickManager::Instance();
    if (manager == nullptr) return 0;
    std::uint32_t taken = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t slot = 0; slot < CGimmickManager::kGimmicks; ++slot) {
            CGimmickBasic* g = manager->GetGimmick(slot);
            // Several gimmicks can share an id, so one hit may be taken, and counted, more than
            // once.
            if (g == nullptr || g->id != hits[i].id || !TakesLinkedUnitHits(g->type)) continue;
            if (auto* wall = dynamic_cast<CGimmickBreak*>(g)) wall->OnAttackHit(-1, &hits[i].attack);
            else if (auto* gate = dynamic_cast<CGimmickAllBreakGate*>(g)) gate->OnAttackHit(&hits[i].attack);
            else continue;
            ++taken;
        }
    return taken;
}
