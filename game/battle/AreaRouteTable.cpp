/*
 * Fills the route cost tables held by the battle areas, one movement class and one target at a
 * time, by a search that spreads outward from the target. ComputeAll does every target in one go,
 * while Invalidate sets the class cursors back to 0 and StepOnAlgoThread works through them in
 * budgeted pieces. Both ways share one set of run arrays, so one run at most can be under way. A
 * finished run goes into liveCosts, and Publish then copies the tables into the snapshots that
 * serve readers during the next recomputation.
 */
#include "game/battle/AreaRouteTable.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/RegularCall.h"
#include "source/system/SystemHeap.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

AreaRouteTable* g_areaRouteTable = nullptr;

// The cost per 100 units of distance of entering an area, by its kind.
constexpr std::uint32_t kKindWeights[6] = {10, 10, 15, 50, 1, 10};

// The route status and the periodic flag of an area, written together.
void SetRouteStatus(S_BATTLE_AREA& area) {
    area.smallValues[0] = 2;
    area.smallValues[1] = 0;
}

// Looks the table up when the call fires instead of holding a pointer, so a call that outlives
// DestroyAreaRouteTable does nothing.
void PeriodicAreaResetCall(std::uint32_t index) {
    if (AreaRouteTable* table = GetAreaRouteTable()) table->PeriodicAreaReset(index);
}

} // namespace

AreaRouteTable::AreaRouteTable(S_BATTLE_AREA* areas) : m_areas(areas) {
    std::memset(m_done, 0, sizeof m_done);
    std::memset(m_settled, 0, sizeof m_settled);
    m_pending = 0;
    // Cursors at kNone mean no work is waiting, yet IsComplete stays false while the published
    // flag is 0, so readers that may not compute get the snapshot costs.
    for (auto& cursor : m_cursors) cursor.store(kNone, std::memory_order_relaxed);
    m_runCursor = kNone;
    m_published.store(0, std::memory_order_relaxed);
    m_exhausted = 0;
    m_budget = 0;
    m_lastSettled = kNone;
    m_runSteps = 0;
    m_openCount = 0;
}

// The area's kind is its state byte (0..5; 6 and more no area), its level the kind
// byte (1..3 usable), its closed mark 3.
bool AreaRouteTable::IsUsable(std::uint32_t area) const {
    if (area >= kAreas) return false;
    const S_BATTLE_AREA& a = m_areas[area];
    return a.state >= 0 && a.state < 6 && a.kind >= 1 && a.kind <= 3;
}

bool AreaRouteTable::IsEnterable(std::uint32_t area) const { return IsUsable(area) && m_areas[area].mark != 3; }

bool AreaRouteTable::IsComplete() const {
    for (const auto& cursor : m_cursors)
        if (cursor.load(std::memory_order_acquire) != kNone) return false;
    // Finished cursors are not enough: between the last target and Publish the flag is still 0.
    return m_published.load(std::memory_order_acquire) != 0;
}

void AreaRouteTable::StartRun(std::uint32_t passageClass, std::uint32_t target) {
    std::memset(m_settled, 0, sizeof m_settled);
    m_exhausted = 0;
    m_lastSettled = kNone;
    m_runSteps = 0;
    for (std::uint32_t a = 0; a < kAreas; ++a) {
        m_runDistances[a] = kUnreachable;
        // Both tests are frozen for the whole run, so an area that opens or closes between two
        // budgeted steps cannot change the rules halfway through.
        m_runUsable[a] = IsUsable(a) ? 1 : 0;
        m_runEnterable[a] = IsEnterable(a) ? 1 : 0;
    }
    // The target is seeded without the enterable test, so a closed target still gets costs, while
    // other closed areas stay at 65535.
    m_runDistances[target] = 0;
    m_open[0] = static_cast<std::uint8_t>(target);
    m_openCount = 1;
    (void)passageClass;
}

void AreaRouteTable::FinishRun(std::uint32_t passageClass, std::uint32_t target) {
    // The live column is written only here, so a run that is dropped and restarted leaves the
    // earlier costs in place.
    for (std::uint32_t a = 0; a < kAreas; ++a) StoreRouteCost(m_areas[a].liveCosts[passageClass][target], m_runDistances[a]);
}

void AreaRouteTable::RelaxFromSettled(std::uint32_t passageClass, std::uint32_t /*target*/, std::uint32_t from) {
    // The first step of a run arrives with kNone and relaxes nothing; it only settles the target.
    if (from >= kAreas || m_exhausted != 0 || m_runUsable[from] == 0) return;
    const S_BATTLE_AREA& x = m_areas[from];
    const std::uint32_t base = m_runDistances[from];
    for (const S_AREA_LINK& link : x.links) {
        const std::uint32_t n = link.neighbour;
        if (n >= kAreas || m_settled[passageClass][n] != 0 || m_runEnterable[n] == 0) continue;
        const std::uint8_t passage = link.stateB[passageClass];
        // The link is read from the settled area, the side nearer the target, and any state but 2
        // or 3 blocks this class.
        if (passage != 2 && passage != 3) continue;
        const S_BATTLE_AREA& neighbour = m_areas[n];
        const double dx = static_cast<double>(neighbour.centre.x) - x.centre.x;
        const double dz = static_cast<double>(neighbour.centre.z) - x.centre.z;
        const double distance = std::sqrt(dx * dx + dz * dz);
        // A non-finite centre gives no way through rather than an undefined conversion.
        if (!(distance < 4.0e9)) continue;
        // The division drops the remainder: 250 units into an area of kind 3 are 2 steps at weight
        // 50, so 100 is added to the base. Under 100 units the step costs nothing.
        const std::uint64_t steps = static_cast<std::uint64_t>(distance) / 100;
        std::uint64_t cost = steps * kKindWeights[neighbour.state] + base;
        // The cap stays one below kUnreachable, so a very long route still counts as reached.
        if (cost > kMaxCost) cost = kMaxCost;
        if (cost >= m_runDistances[n]) continue;
        // An area joins the open list only on its first reach, which keeps the list within kAreas
        // entries; later improvements just lower its distance.
        if (m_runDistances[n] == kUnreachable) m_open[m_openCount++] = static_cast<std::uint8_t>(n);
        m_runDistances[n] = static_cast<std::uint16_t>(cost);
    }
}

bool AreaRouteTable::SettleNearest(std::uint32_t passageClass, std::uint32_t /*target*/) {
    // The smallest distance, the lowest index among equals: the same area a scan of
    // every area in index order would settle.
    std::uint32_t bestAt = kAreas;
    for (std::uint32_t k = 0; k < m_openCount; ++k) {
        const std::uint32_t a = m_open[k];
        if (bestAt == kAreas || m_runDistances[a] < m_runDistances[m_open[bestAt]] ||
            (m_runDistances[a] == m_runDistances[m_open[bestAt]] && a < m_open[bestAt]))
            bestAt = k;
    }
    if (bestAt == kAreas) {
        m_exhausted = 1;
        return false;
    }
    const std::uint32_t best = m_open[bestAt];
    // The last entry fills the gap. The order of the list does not matter, because the scan above
    // breaks ties by area index.
    m_open[bestAt] = m_open[--m_openCount];
    m_settled[passageClass][best] = 1;
    m_lastSettled = static_cast<std::uint8_t>(best);
    return true;
}

bool AreaRouteTable::Step(std::uint32_t passageClass, std::uint32_t target) {
    RelaxFromSettled(passageClass, target, m_lastSettled);
    ++m_runSteps;
    // At most 160 steps are needed, as each settles one area; the last one has nothing left to
    // relax.
    return SettleNearest(passageClass, target) && m_runSteps < kAreas;
}

void AreaRouteTable::ComputeTargetNow(std::uint32_t passageClass, std::uint32_t target) {
    if (passageClass >= kClasses || target >= kAreas) return;
    if (m_done[passageClass][target] != 0 || !IsUsable(target)) return;
    StartRun(passageClass, target);
    // A budgeted run in progress starts again from its beginning at its next step.
    m_runCursor = kNone;
    while (Step(passageClass, target)) {
    }
    FinishRun(passageClass, target);
    m_done[passageClass][target] = 1;
}

std::int32_t AreaRouteTable::ComputeTargetBudgeted(std::uint32_t passageClass, std::uint32_t target) {
    if (passageClass >= kClasses || target >= kAreas) return 0;
    // An unusable target counts as finished with its costs untouched, so the class cursor can move
    // past it.
    if (m_done[passageClass][target] != 0 || !IsUsable(target)) {
        m_runCursor = kNone;
        return 0;
    }
    // The run cursor counts steps and does not say which target they belong to, so after a result
    // of 2 the caller must come back with the same class and target.
    if (m_runCursor == kNone) {
        StartRun(passageClass, target);
        m_runCursor = 0;
    }
    std::uint32_t inBlock = 0;
    while (m_runCursor < kNone) {
        ++m_runCursor;
        if (!Step(passageClass, target)) m_runCursor = kNone;
        if (++inBlock == kStepsPerBlock) {
            inBlock = 0;
            // Each full block of 24 steps is charged here and the finish costs one more: a run of
            // 50 steps spends 2 + 1 = 3 of the 16.
            if (m_budget >= kBlocksPerFrame) break;
            ++m_budget;
        }
    }
    if (m_runCursor < kNone) return 2;
    FinishRun(passageClass, target);
    m_done[passageClass][target] = 1;
    ++m_budget;
    return m_budget >= kBlocksPerFrame ? 1 : 0;
}

void AreaRouteTable::Publish() {
    // The copy goes out value by value, then the flag with release: a reader on another
    // thread that sees the flag sees every value, and one that reads the base tables
    // meanwhile sees each value whole, old or new.
    for (std::uint32_t a = 0; a < kAreas; ++a) m_areas[a].SnapshotRouteCosts();
    m_published.store(1, std::memory_order_release);
    // The crossings the pool keeps were chosen on the old distances.
    if (CAlgManager* ai = CAlgManager::GetInstance()) ai->m_pathSearch.Init();
}

void AreaRouteTable::ComputeAll() {
    std::memset(m_done, 0, sizeof m_done);
    std::memset(m_settled, 0, sizeof m_settled);
    for (auto& cursor : m_cursors) cursor.store(0, std::memory_order_release);
    m_runCursor = kNone;
    m_published.store(0, std::memory_order_release);
    for (std::uint32_t c = 0; c < kClasses; ++c) {
        for (std::uint32_t t = 0; t < kAreas; ++t) ComputeTargetNow(c, t);
        // A class counts as complete as soon as its targets are done, but readers keep to the
        // snapshots until Publish.
        m_cursors[c].store(kNone, std::memory_order_release);
    }
    Publish();
    RegisterPeriodicResets();
}

void AreaRouteTable::Invalidate() {
    for (auto& cursor : m_cursors) cursor.store(0, std::memory_order_release);
    std::memset(m_done, 0, sizeof m_done);
    m_runCursor = kNone;
    // With the flag down, readers fall back to the last snapshot while the live costs are
    // rewritten.
    m_published.store(0, std::memory_order_release);
    ++m_pending;
}

void AreaRouteTable::StepOnAlgoThread() {
    m_budget = 0;
    for (std::uint32_t c = 0; c < kClasses; ++c) {
        bool frameSpent = false;
        std::uint8_t cursor = m_cursors[c].load(std::memory_order_relaxed);
        while (cursor < kNone) {
            if (m_done[c][cursor] != 0) {
                m_cursors[c].store(++cursor, std::memory_order_release);
                continue;
            }
            const std::int32_t result = ComputeTargetBudgeted(c, cursor);
            // A result of 2 leaves the cursor where it is, so the next call resumes the same
            // target.
            if (result == 0 || result == 1) m_cursors[c].store(++cursor, std::memory_order_release);
            if (result != 0) {
                frameSpent = true;
                break;
            }
        }
        if (frameSpent) return;
    }
    // If the last target also used up the budget, the return above defers this to the next call,
    // which finds all cursors at kNone.
    if (m_published.load(std::memory_order_relaxed) == 0) Publish();
}

std::uint16_t AreaRouteTable::ReadDistance(std::uint32_t from, std::uint32_t passageClass, std::uint32_t target,
                                           bool mayCompute) {
    if (from >= kAreas || passageClass >= kClasses || target >= kAreas) return kUnreachable;
    if (IsComplete()) return LoadRouteCost(m_areas[from].liveCosts[passageClass][target]);
    if (!mayCompute) return LoadRouteCost(m_areas[from].snapshotCosts[passageClass][target]);
    // This runs on the shared run arrays without a lock, so mayCompute is for callers that cannot
    // overlap another run.
    ComputeTargetNow(passageClass, target);
    return LoadRouteCost(m_areas[from].liveCosts[passageClass][target]);
}

void AreaRouteTable::SetRouteStatuses() {
    for (std::uint32_t a = 0; a < kAreas; ++a)
        if (m_areas[a].state >= 0 && m_areas[a].state < 6) SetRouteStatus(m_areas[a]);
}

void AreaRouteTable::FinishIfComplete() {
    for (std::uint32_t c = 0; c < kClasses; ++c)
        if (!IsClassComplete(c)) return;
    m_pending = 0;
    SetRouteStatuses();
}

void AreaRouteTable::RegisterPeriodicResets() {
    if (CRegularCallManager* calls = CRegularCallManager::GetInstance()) {
        for (std::uint32_t i = 0; i < kPeriodicCalls; ++i) {
            SRegularCall call;
            if (InitCall(&call, i, kPeriodicInterval, &PeriodicAreaResetCall, i)) (void)calls->AddCall(call);
        }
    }
    bool complete = true;
    for (std::uint32_t c = 0; c < kClasses; ++c) complete = complete && IsClassComplete(c);
    if (complete) SetRouteStatuses();
    m_pending = 0;
}

void AreaRouteTable::PeriodicAreaReset(std::uint32_t index) {
    // A pending count left by Invalidate is cleared here once every class is complete, together
    // with the new statuses.
    if (m_pending != 0) FinishIfComplete();
    // Each call covers every sixteenth area: index 3 takes 3, 19, 35 and so on to 147, ten areas
    // in all.
    for (std::uint32_t a = index % kPeriodicCalls; a < kAreas; a += kPeriodicCalls)
        if (m_areas[a].state >= 0 && m_areas[a].state < 6) m_areas[a].smallValues[1] = 0;
}

void CreateAreaRouteTable(S_BATTLE_AREA* areas) {
    if (g_areaRouteTable != nullptr) return;
    void* block = SystemHeapAllocAligned(16, sizeof(AreaRouteTable));
    // Without memory the global stays null, and a later call may try again.
    if (block != nullptr) g_areaRouteTable = new (block) AreaRouteTable(areas);
}

void DestroyAreaRouteTable() {
    if (g_areaRouteTable == nullptr) return;
    // Placement new needs the destructor called by hand before the block is freed.
    g_areaRouteTable->~AreaRouteTable();
    SystemHeapFree(g_areaRouteTable);
    g_areaRouteTable = nullptr;
}

AreaRouteTable* GetAreaRouteTable() { return g_areaRouteTable; }
