#pragma once
// The area distance tables: for each of four movement classes and each target area,
// every area's cheapest cost towards that target (65535 unreachable). Computed in full
// at a scenario load and, after areas open or close, a bounded share per frame on the
// AI worker; readers see the published (base) tables until a recomputation is done.
// Each single-target run is a Dijkstra over the area links whose step cost is the
// centres' distance in hundreds times the weight of the area entered.
#include <atomic>
#include <cstdint>

struct S_BATTLE_AREA;

class AreaRouteTable {
public:
    static constexpr std::uint32_t kClasses = 4;
    static constexpr std::uint32_t kAreas = 160;
    static constexpr std::uint8_t kNone = 160;
    static constexpr std::uint16_t kUnreachable = 65535;
    static constexpr std::uint16_t kMaxCost = 65534;
    static constexpr std::uint32_t kStepsPerBlock = 24;
    static constexpr std::uint32_t kBlocksPerFrame = 16;
    static constexpr std::uint32_t kPeriodicCalls = 16;
    static constexpr std::uint32_t kPeriodicInterval = 600;

    // Over the 160 areas; the table starts complete and unpublished, so readers see the
    // base tables until the first full computation.
    explicit AreaRouteTable(S_BATTLE_AREA* areas);

    void ComputeAll();
    void Invalidate();
    void StepOnAlgoThread();
    void ComputeTargetNow(std::uint32_t passageClass, std::uint32_t target);
    // 0 finished, 1 finished with the frame's budget spent, 2 unfinished.
    std::int32_t ComputeTargetBudgeted(std::uint32_t passageClass, std::uint32_t target);

    bool IsComplete() const;
    bool IsClassComplete(std::uint32_t passageClass) const {
        return passageClass < kClasses && m_cursors[passageClass].load(std::memory_order_acquire) == kNone;
    }
    bool IsTargetDone(std::uint32_t passageClass, std::uint32_t target) const {
        return passageClass < kClasses && target < kAreas && m_done[passageClass][target] != 0;
    }
    void SetTargetDone(std::uint32_t passageClass, std::uint32_t target, bool value) {
        if (passageClass < kClasses && target < kAreas) m_done[passageClass][target] = value ? 1 : 0;
    }
    bool IsPublished() const { return m_published.load(std::memory_order_acquire) != 0; }
    std::uint32_t GetPendingCount() const { return m_pending; }
    std::uint8_t GetClassCursor(std::uint32_t passageClass) const {
        return passageClass < kClasses ? m_cursors[passageClass].load(std::memory_order_acquire) : kNone;
    }

    // The distance from area `from` towards `target` as a reader sees it: the fresh
    // table once every class is complete and published, else the base table, unless
    // the reader may compute, which finishes the target first. 65535 outside the tables.
    std::uint16_t ReadDistance(std::uint32_t from, std::uint32_t passageClass, std::uint32_t target, bool mayCompute);

    void RegisterPeriodicResets();
    void PeriodicAreaReset(std::uint32_t index);
    void FinishIfComplete();

    bool IsUsable(std::uint32_t area) const;
    bool IsEnterable(std::uint32_t area) const;

private:
    void StartRun(std::uint32_t passageClass, std::uint32_t target);
    // One settle step of the run; false when the run is over.
    bool Step(std::uint32_t passageClass, std::uint32_t target);
    void RelaxFromSettled(std::uint32_t passageClass, std::uint32_t target, std::uint32_t from);
    bool SettleNearest(std::uint32_t passageClass, std::uint32_t target);
    void Publish();
    void SetRouteStatuses();

    S_BATTLE_AREA* m_areas;
    std::uint8_t m_done[kClasses][kAreas];
    std::uint32_t m_pending;
    // The class cursors and the published flag are what readers on other threads look
    // at before choosing a table; the worker moves them with release.
    std::atomic<std::uint8_t> m_cursors[kClasses];
    std::uint8_t m_runCursor;
    std::atomic<std::uint8_t> m_published;
    std::uint8_t m_settled[kClasses][kAreas];
    std::uint8_t m_exhausted;
    std::uint32_t m_budget;
    // The area the last step settled: relaxing only from it gives the same distances as
    // relaxing from every settled area, since a settled area's distance is final.
    std::uint8_t m_lastSettled;
    std::uint8_t m_runSteps;
    // The run's distances and the areas' tests, taken at its start: the area records
    // are large, and a settle step would otherwise touch two lines of each.
    void FinishRun(std::uint32_t passageClass, std::uint32_t target);
    std::uint16_t m_runDistances[kAreas];
    std::uint8_t m_runUsable[kAreas];
    std::uint8_t m_runEnterable[kAreas];
    // The reached, unsettled areas: the nearest is found among them alone.
    std::uint8_t m_open[kAreas];
    std::uint32_t m_openCount;
};

// The battle world's table, from the system heap; null before CBattle::Init.
void CreateAreaRouteTable(S_BATTLE_AREA* areas);
void DestroyAreaRouteTable();
AreaRouteTable* GetAreaRouteTable();
