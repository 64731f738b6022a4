// The commands that tell allies: events 10 and 11 raised on up to p1 of them, near the
// sender or along its side's list, filtered by unit key and leader target.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"

namespace algact {

namespace {

// The senders below fill these fields by position, so changing their order would silently change
// which allies hear an event.
struct SEventFilter {
    bool sameKey;
    bool nearby;
    bool sameTarget;
    std::uint32_t kind; // 1: event 10, 2: event 11
};

bool SameKey(const CUnitKey& a, const CUnitKey& b) { return a.id == b.id && a.kind == b.kind && a.partySlot == b.partySlot; }

// Whether the army of slot s hears the sender's event.
bool IsEventReceiver(std::uint32_t s, std::uint32_t target, const CArmy& senderUnit, const CAlgArmy& sender, CAlgArmy& r,
                     const SEventFilter& filter, bool distance, bool sideBit) {
    if (!IsUnitAvailableForAI(s) || !r.IsRunning()) return false;
    // Only the nearby search asks for this: sender and receiver must agree on flag 2, both set or
    // both clear.
    if (sideBit && r.HasFlag(2) != sender.HasFlag(2)) return false;
    // A receiver must fail check 1, be under a leader's command and pass check 2; missing one of
    // these is enough to leave it out.
    if (r.TestCheck(1) || r.GetGroupLeaderCommand() == 0 || !r.TestCheck(2)) return false;
    if (filter.sameTarget && r.GetGroupLeaderTarget() != target) return false;
    if (filter.sameKey) {
        const CArmy* unit = alg::UnitAt(s);
        if (unit == nullptr || !SameKey(unit->GetKey(), senderUnit.GetKey())) return false;
    }
    if (distance) {
        const float dx = r.m_position.x - sender.m_position.x, dz = r.m_position.z - sender.m_position.z;
        // 250000 is 500 squared, which spares a square root; height is ignored. Offsets of 300 and
        // 400 give exactly 250000 and still pass.
        if (dx * dx + dz * dz > 250000.0f) return false;
    }
    return true;
}

// The count is tested after each raise, so p1 = 0 still raises once.
void SendEventToAllies(const SAlgCommandCall& call, const SEventFilter& filter) {
    CAlgArmy& sender = *call.army;
    const std::uint32_t n = Param(call, 1);
    const std::uint32_t target = sender.GetGroupLeaderTarget();
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* senderUnit = alg::UnitAt(sender.m_unitSlot);
    // A leader target is needed even by the senders that do not filter on it, so codes 19, 22, 57
    // and 58 also raise nothing without one.
    if (target >= kNoSlot || battle == nullptr || senderUnit == nullptr) return;
    std::uint32_t count = 0;
    if (filter.nearby) {
        std::uint32_t slots[kNoSlot];
        const std::int32_t side = senderUnit->GetSide();
        // A negative side searches group 0, since the cast alone would give a huge group number.
        const std::uint32_t found = CollectNear(side < 0 ? 0u : static_cast<std::uint32_t>(side), sender.m_position, 500.0f, slots);
        for (std::uint32_t i = 0; i < found; ++i) {
            CAlgArmy* r = alg::ArmyAt(slots[i]);
            if (r == nullptr || !IsEventReceiver(slots[i], target, *senderUnit, sender, *r, filter, true, true)) continue;
            r->RaiseAllyEvent(filter.kind, sender.m_unitSlot);
            // Only units that passed the filter count: with p1 = 2 and five found, of which the
            // second, third and fifth pass, the raise on the third ends the search.
            if (++count >= n) return;
        }
        return;
    }
    for (std::uint32_t k = 0; k < CBattle::kSideCount; ++k) {
        const S_BATTLE_SIDE* side = battle->GetSide(k);
        if (static_cast<std::int32_t>(side->sideIndex) != senderUnit->GetSide()) continue;
        for (std::int32_t i = 0; i < side->units.GetCount(); ++i) {
            const std::uint32_t s = side->units.Get(i);
            CAlgArmy* r = alg::ArmyAt(s);
            // The sender is skipped before the filter, so it neither hears its own event nor uses
            // up one of the p1 raises.
            if (s == sender.m_unitSlot || r == nullptr) continue;
            if (!IsEventReceiver(s, target, *senderUnit, sender, *r, filter, false, false)) continue;
            r->RaiseAllyEvent(filter.kind, sender.m_unitSlot);
            if (++count >= n) break;
        }
    }
}

} // namespace

void SendEvent17(const SAlgCommandCall& call) { SendEventToAllies(call, {true, false, true, 1}); }
void SendEvent18(const SAlgCommandCall& call) { SendEventToAllies(call, {false, true, true, 1}); }
void SendEvent19(const SAlgCommandCall& call) { SendEventToAllies(call, {false, true, false, 1}); }
// With all three filters off, the side's list is searched at any distance and whatever target each
// ally's leader has.
void SendEvent57(const SAlgCommandCall& call) { SendEventToAllies(call, {false, false, false, 1}); }
// Codes 20, 21, 22 and 58 repeat the filters of 17, 18, 19 and 57 and differ only in raising kind
// 2.
void SendEvent20(const SAlgCommandCall& call) { SendEventToAllies(call, {true, false, true, 2}); }
void SendEvent21(const SAlgCommandCall& call) { SendEventToAllies(call, {false, true, true, 2}); }
void SendEvent22(const SAlgCommandCall& call) { SendEventToAllies(call, {false, true, false, 2}); }
void SendEvent58(const SAlgCommandCall& call) { SendEventToAllies(call, {false, false, false, 2}); }

} // namespace algact
