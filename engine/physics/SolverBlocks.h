#pragma once
// The parallel solve path: the awake graph cut into blocks of about 230 rows, coloured
// so that no two blocks of a colour move the same body, each block solved by a worker
// job; blocks read and write the bodies' deltas through two global arrays, one slot
// per awake node, and colours run one after another.
#include <atomic>
#include <cstdint>

#include "engine/math/MathTypes.h"
#include "engine/physics/PhysArray.h"
#include "engine/physics/PhysGraphTypes.h"
#include "engine/physics/Solver.h"

namespace fzgl {

class CPhysParallelSolver;
class CPhysConstraint;
class CPhysEntity;
class CPhysScene;
class CPhysWorkerPool;
class IMemoryAllocator;

class CPhysLcpBlock {
public:
    CPhysLcpBlock(CPhysParallelSolver* solver, IMemoryAllocator* allocator, int32_t colour, int32_t index);
    ~CPhysLcpBlock() = default;
    CPhysLcpBlock(const CPhysLcpBlock&) = delete;
    CPhysLcpBlock& operator=(const CPhysLcpBlock&) = delete;

    // The shared-body map, one entry per shared node; false when it cannot be had.
    bool Init(uint32_t sharedCount, uint32_t queueRoom);
    bool Allocate();
    void Gather(bool positionPass);
    void Scatter(bool positionPass);

    static void LoadJob(void* block);
    static void WarmStartJob(void* block);
    static void SweepJob(void* block);
    static void StoreImpulsesJob(void* block);

    CPhysParallelSolver* m_solver;
    CPhysLcp m_lcp;
    int32_t m_colour;
    int32_t m_index;
    CPhysArray<CPhysEntity*> m_bodies;
    CPhysArray<int32_t> m_bodyMap;  // global slot of each local body; -1 for a shared one
    CPhysArray<int32_t> m_sharedMap;
    CPhysArray<S_PHYS_GRAPH_EDGE*> m_links;
    CPhysArray<CPhysConstraint*> m_entries;
    // The growth's queue of claimed bodies still to walk.
    CPhysArray<S_PHYS_GRAPH_NODE*> m_queue;
    uint64_t m_queueHead = 0;
    int32_t m_rowCount = 0;
    int32_t m_constraintCount = 0;
    int32_t m_edgesAdded = 0;
    int32_t m_rowsAdded = 0;
    int32_t m_iterations = 1;
    uint8_t m_full = 0;
    uint8_t m_positionPass = 0;
    uint8_t m_lastSweep = 0;
    uint8_t m_warmStart = 1;
    uint8_t m_singlePass = 0;
};

// Up to 100 bodies integrated by one worker job.
struct S_PHYS_BODY_GROUP {
    CPhysEntity* bodies[100];
    uint32_t count;
    CPhysParallelSolver* solver;
    Vector4 gravity;
    float subStepTime;
    int32_t kind;  // 3 integrate forces, 4 write back and integrate
    uint8_t singlePass;
};

inline constexpr int32_t kPhysBlockSoftRows = 230;
inline constexpr int32_t kPhysBlockHardRows = 270;

// What one unit of each pass costs on the stepping thread, in tenths of a nanosecond,
// timed over the game-sized and 1,000-box pile steps (release build, two cores, load 21).
// A pass whose units cost less than the scene's hand-over (m_handOverNs) runs there.
// Blocks grow only on the pool: their growth was not timed.
inline constexpr uint64_t kPhysIntegrateBodyTenthNs = 830;  // forces or write-back, a body
inline constexpr uint64_t kPhysLoadRowTenthNs = 360;        // loading a block's solver, a row
inline constexpr uint64_t kPhysWarmRowTenthNs = 77;         // warm-starting a colour, a row
inline constexpr uint64_t kPhysSweepRowTenthNs = 105;       // one colour's sweep, a row
inline constexpr uint64_t kPhysStoreRowTenthNs = 39;        // storing a colour's impulses, a row
inline constexpr uint64_t kPhysNarrowPairTenthNs = 5600;    // one pair of boxes' contacts
// With one active worker the stepping thread only waits while it works: a hand-over
// never shortens a pass, whatever its size.
bool PoolSplitsWork(const CPhysWorkerPool* pool);
// True when `units` of a pass at `unitTenthNs` cost less than the scene's hand-over, or
// nobody would share them.
bool PassStaysHere(const CPhysScene& scene, uint64_t units, uint64_t unitTenthNs);

class CPhysParallelSolver {
public:
    explicit CPhysParallelSolver(CPhysScene* scene);
    ~CPhysParallelSolver();
    CPhysParallelSolver(const CPhysParallelSolver&) = delete;
    CPhysParallelSolver& operator=(const CPhysParallelSolver&) = delete;

    // The whole solve of one step over the awake graph; false (nothing integrated)
    // when the blocks or their solvers cannot be built.
    bool SolveParallel(bool singlePass);
    bool BuildBlocks(bool parallelPartition);
    bool PrepareNodes();
    bool MakeGlobalArrays();
    // Every sub-step's passes start from zero deltas.
    void ClearGlobalArrays();
    bool MakeBodyGroups();
    bool GrowBlocks();
    bool ColourLinks();
    bool AddLinkToBlock(CPhysLcpBlock* block, S_PHYS_GRAPH_EDGE* link);
    void IntegrateForcesParallel(float subStepTime, const Vector4& gravity);
    bool LoadBlocks(bool singlePass);
    void SolvePasses(int32_t iterations, bool singlePass);
    void RunPassParallel(bool positionPass);
    void WriteBackParallel(float subStepTime, bool singlePass);
    void StoreImpulses();
    void ReleaseStepObjects();
    static void GroupJob(void* group);
    static void GrowJob(void* block);
    S_PHYS_GRAPH_NODE* FindSeed(uint32_t mark);
    bool EndBatch(uint64_t posted);

    float* GlobalVelocity(int32_t slot) { return m_globalVel + 8 * slot; }
    float* GlobalPosition(int32_t slot) { return m_globalPos + 8 * slot; }
    CPhysScene* GetScene() const { return m_scene; }
    uint32_t GetColourCount() const { return m_colourCount; }
    const CPhysArray<CPhysLcpBlock*>& GetBlocks() const { return m_blocks; }
    const CPhysArray<S_PHYS_GRAPH_NODE*>& GetNodes() const { return m_nodes; }
    int32_t GetOpenRows() const { return m_openRows; }

private:
    CPhysLcpBlock* MakeBlock(int32_t index, uint32_t queueRoom);
    int32_t GrowFrom(CPhysLcpBlock* block);
    void RunAndWait();
    // The pool's batches go to the workers only when their work outweighs a hand-over:
    // below it the jobs run on the stepping thread, in the order they would be posted
    // (the order one worker runs them in, so the results are the same bits).
    void RunJob(bool here, void (*job)(void*), void* argument);
    void FinishJobs(bool here, bool any);
    uint64_t GroupedBodies() const;
    // The first block past `from` of another colour, and the rows of blocks [from, end).
    uint64_t ColourEnd(uint64_t from, int32_t colour) const;
    uint64_t BlockRows(uint64_t from, uint64_t end) const;
    void DropBlock(uint64_t at);

    CPhysScene* m_scene;
    IMemoryAllocator* m_allocator;
    void* m_globalBlock = nullptr;
    float* m_globalVel = nullptr;
    float* m_globalPos = nullptr;
    int32_t m_openRowsTotal = 0;
    uint32_t m_nodeCount = 0;
    int32_t m_constraintsTotal = 0;
    uint32_t m_colourCount = 0;
    int32_t m_outerIterations = 0;
    int32_t m_openLinks = 0;
    int32_t m_openRows = 0;
    uint32_t m_sharedCount = 0;
    uint32_t m_batchSize = 1;
    std::atomic<uint32_t> m_seedCursor{0};
    CPhysArray<CPhysLcpBlock*> m_blocks;
    CPhysArray<S_PHYS_BODY_GROUP*> m_groups;
    CPhysArray<S_PHYS_GRAPH_NODE*> m_nodes;
    CPhysArray<S_PHYS_GRAPH_EDGE*> m_linkScratch;
};

// The scene's block solver, made on first use over the scene's worker pool.
CPhysParallelSolver* GetBlockSolver(CPhysScene* scene);
void DestroyBlockSolver(CPhysScene* scene);
// The parallel path of one step (the scene's step calls it instead of the islands).
bool SolveParallel(CPhysScene* scene, bool singlePass);

}  // namespace fzgl
