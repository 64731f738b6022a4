/*
 * Solves a whole scene's awake constraints on several threads. The links of the contact graph are
 * split into blocks, each with its own CPhysLcp, and the blocks into colours such that two blocks
 * of one colour never hold the same dynamic body. Blocks of a colour can then run at the same
 * time, with a wait before the next colour. Bodies meet through the global delta arrays: a job
 * copies its bodies' slots in, sweeps, and copies them out. SolveParallel builds the partition
 * once per step, then integrates, loads, solves and writes back for each sub-step.
 */
#include "engine/physics/SolverBlocks.h"

#include <cstring>
#include <new>

#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysMemory.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverLinks.h"
#include "engine/physics/SolverIntegration.h"
#include "engine/physics/SolverIsland.h"
#include "engine/physics/SolverRows.h"
#include "engine/physics/WorkerPool.h"

namespace fzgl {

namespace {

// Bodies handed to one integration job at most.
constexpr uint32_t kBlockGroupSize = 100;

// Bodies joined into a rigid cluster are solved as one, so claims, local indices and open-link
// counts are kept on the representative. Code that looks at a link's end must go through here
// first.
S_PHYS_GRAPH_NODE* BlockRepresentative(S_PHYS_GRAPH_NODE* node) {
    return node->clusterRepresentative != nullptr ? node->clusterRepresentative : node;
}

// Stricter than BlockDynamic: the node must also have a body that is integrated. Seeds and the
// final shape update use this test.
bool BlockMoves(const S_PHYS_GRAPH_NODE* node) { return node->dynamic != 0 && IsIntegratedBody(node->body); }

// A dynamic node takes part in a block; static, kinematic and not-simulated ones are
// shared and never written.
bool BlockDynamic(const S_PHYS_GRAPH_NODE* node) { return node->dynamic != 0; }

// Growing blocks read a link's taken flag while a neighbour's job may set it.
bool BlockTaken(S_PHYS_GRAPH_EDGE* link) { return std::atomic_ref<uint8_t>(link->taken).load(std::memory_order_relaxed) != 0; }
// Relaxed order is enough, since the claim marks on a link's ends decide which block may take it;
// the flag only says that it is gone.
void BlockTake(S_PHYS_GRAPH_EDGE* link) { std::atomic_ref<uint8_t>(link->taken).store(1, std::memory_order_relaxed); }

// A link with one contact and one hinge counts 3 + 6 = 9 rows; a rigid joint adds none.
int32_t BlockLinkRows(const S_PHYS_GRAPH_EDGE* link) {
    int32_t rows = 0;
    ForEachLinkConstraint(link, [&](CPhysConstraint* c) { rows += CountConstraintRows(c->m_kind); });
    return rows;
}

}  // namespace

// The solver arrays stay empty until Allocate, because the body and row counts are known only once
// the block has finished growing.
CPhysLcpBlock::CPhysLcpBlock(CPhysParallelSolver* solver, IMemoryAllocator* allocator, int32_t colour, int32_t index)
    : m_solver(solver),
      m_lcp(allocator),
      m_colour(colour),
      m_index(index),
      m_bodies(allocator),
      m_bodyMap(allocator),
      m_sharedMap(allocator),
      m_links(allocator),
      m_entries(allocator),
      m_queue(allocator) {}

bool CPhysLcpBlock::Init(uint32_t sharedCount, uint32_t queueRoom) {
    // Room for a block at its row limit, so that growing on a worker never reallocates.
    if (!m_bodies.Reserve(200) || !m_bodyMap.Reserve(200) || !m_links.Reserve(100) || !m_entries.Reserve(100))
        return false;
    // The queue serves grown blocks; ColourLinks asks for no room because it does not use one.
    if (queueRoom > 0 && !m_queue.Reserve(queueRoom)) return false;
    // One entry per shared body of the scene, holding its local index in this block or -1 while
    // the block has not met it.
    return sharedCount == 0 || m_sharedMap.Resize(sharedCount, -1);
}

// Uses the counts AddLinkToBlock has gathered, so the block must not gain links afterwards. It
// runs again in each sub-step and gives a fresh set of arrays.
bool CPhysLcpBlock::Allocate() {
    return m_lcp.Setup(int32_t(m_bodies.Count()), m_rowCount, int32_t(m_entries.Count()));
}

// Copies the six used floats of each slot. Shared bodies are mapped to -1 and skipped: they have
// no global slot, and blocks of one colour may hold the same one.
void CPhysLcpBlock::Gather(bool positionPass) {
    float* local = positionPass ? m_lcp.m_posDelta : m_lcp.m_velDelta;
    for (uint64_t i = 0; i < m_bodies.Count(); ++i) {
        const int32_t slot = m_bodyMap[i];
        if (slot < 0) continue;
        const float* global = positionPass ? m_solver->GlobalPosition(slot) : m_solver->GlobalVelocity(slot);
        std::memcpy(local + 8 * i, global, 6 * sizeof(float));
    }
}

// The reverse of Gather. It takes no lock because, within a colour, no other block has these
// slots.
void CPhysLcpBlock::Scatter(bool positionPass) {
    const float* local = positionPass ? m_lcp.m_posDelta : m_lcp.m_velDelta;
    for (uint64_t i = 0; i < m_bodies.Count(); ++i) {
        const int32_t slot = m_bodyMap[i];
        if (slot < 0) continue;
        float* global = positionPass ? m_solver->GlobalPosition(slot) : m_solver->GlobalVelocity(slot);
        std::memcpy(global, local + 8 * i, 6 * sizeof(float));
    }
}

void CPhysLcpBlock::LoadJob(void* argument) {
    auto* block = static_cast<CPhysLcpBlock*>(argument);
    // A block without constraints has nothing to load.
    if (block->m_entries.Count() > 0) block->m_lcp.LoadBodiesAndRows(block->m_bodies.Data(), block->m_entries.Data());
}

void CPhysLcpBlock::WarmStartJob(void* argument) {
    auto* block = static_cast<CPhysLcpBlock*>(argument);
    if (!block->m_positionPass) return;
    CPhysLcp& lcp = block->m_lcp;
    if (block->m_warmStart) {
        // Impulses add up across colours: a body already pushed by an earlier colour must be
        // fetched first, or the scatter below would overwrite that share.
        block->Gather(true);
        WarmStartLcpRows(&lcp, 1.0f);
    } else {
        // A cold start scatters zeros, which changes nothing, because the global arrays are
        // cleared before the passes.
        for (int32_t i = 0; i < lcp.m_rowCount; ++i) lcp.m_impulse[i] = 0.0f;
        std::memset(lcp.m_posDelta, 0, sizeof(float) * 8 * uint64_t(lcp.m_bodyCount));
    }
    block->Scatter(true);
}

// Gathering on each sweep is what lets a block see the work other colours have done on its bodies
// since its last turn.
void CPhysLcpBlock::SweepJob(void* argument) {
    auto* block = static_cast<CPhysLcpBlock*>(argument);
    CPhysLcp& lcp = block->m_lcp;
    const bool positionPass = block->m_positionPass != 0;
    float* d = positionPass ? lcp.m_posDelta : lcp.m_velDelta;
    block->Gather(positionPass);
    SweepLcpRows(&lcp, d, block->m_iterations, positionPass, true);
    block->Scatter(positionPass);
    // A body held by blocks of several colours is copied once per block. Colours run in order, so
    // the copy that remains is from the last one, which has gathered the work of those before it.
    if (positionPass && block->m_lastSweep) {
        // The velocity pass starts from the position pass's result.
        for (uint64_t i = 0; i < block->m_bodies.Count(); ++i) {
            const int32_t slot = block->m_bodyMap[i];
            if (slot >= 0) std::memcpy(block->m_solver->GlobalVelocity(slot), lcp.m_posDelta + 8 * i, 6 * sizeof(float));
        }
    }
}

void CPhysLcpBlock::StoreImpulsesJob(void* argument) {
    auto* block = static_cast<CPhysLcpBlock*>(argument);
    CPhysLcp& lcp = block->m_lcp;
    // The solver's own constraint count also bounds the loop, because m_firstRow is valid only for
    // entries Setup made room for.
    for (uint64_t i = 0; i < block->m_entries.Count() && int64_t(i) < lcp.m_constraintCount; ++i) {
        CPhysConstraint* c = block->m_entries[i];
        c->SetImpulses(lcp.m_impulse + lcp.m_firstRow[i], CountConstraintRows(c->m_kind));
    }
}

CPhysParallelSolver::CPhysParallelSolver(CPhysScene* scene)
    : m_scene(scene),
      m_allocator(scene->GetPhysicsAllocator()),
      m_blocks(scene->GetPhysicsAllocator()),
      m_groups(scene->GetPhysicsAllocator()),
      m_nodes(scene->GetPhysicsAllocator()),
      m_linkScratch(scene->GetPhysicsAllocator()) {}

// The blocks and groups are freed first, while the arrays that point to them still exist.
CPhysParallelSolver::~CPhysParallelSolver() {
    ReleaseStepObjects();
    m_blocks.Free();
    m_groups.Free();
    m_nodes.Free();
    m_linkScratch.Free();
}

// Blocks own arrays and were built by placement new, so they need a destructor call before their
// memory goes; groups are just freed. Clearing the pointers and the colour count lets this run
// repeatedly.
void CPhysParallelSolver::ReleaseStepObjects() {
    for (uint64_t i = 0; i < m_blocks.Count(); ++i) {
        m_blocks[i]->~CPhysLcpBlock();
        PhysFree(m_allocator, m_blocks[i]);
    }
    m_blocks.Resize(0);
    for (uint64_t i = 0; i < m_groups.Count(); ++i) PhysFree(m_allocator, m_groups[i]);
    m_groups.Resize(0);
    PhysFree(m_allocator, m_globalBlock);
    m_globalBlock = nullptr;
    m_globalVel = m_globalPos = nullptr;
    m_colourCount = 0;
}

// Results of posted jobs may be read only after this returns.
void CPhysParallelSolver::RunAndWait() {
    CPhysWorkerPool* pool = m_scene->GetWorkerPool();
    pool->KickAll();
    pool->WaitAll();
}

// A pool with one active worker counts as no pool, since handing work over would gain nothing.
bool PoolSplitsWork(const CPhysWorkerPool* pool) { return pool != nullptr && pool->GetActiveCount() > 1; }

// Compares the estimated cost with the price of handing over, both in tenths of a nanosecond. At
// 50 tenths per unit and an m_handOverNs of 2000, 200 units cost 10000 against 20000 and stay on
// this thread, while 400 units are worth posting.
bool PassStaysHere(const CPhysScene& scene, uint64_t units, uint64_t unitTenthNs) {
    return units * unitTenthNs < uint64_t(scene.m_handOverNs) * 10 || !PoolSplitsWork(scene.GetWorkerPool());
}

// With here set, the job has finished when this returns; otherwise it is only queued, and its
// argument must stay alive until FinishJobs.
void CPhysParallelSolver::RunJob(bool here, void (*job)(void*), void* argument) {
    if (here) {
        job(argument);
    } else {
        m_scene->GetWorkerPool()->Post(job, argument);
    }
}

// Must get the same value of here as the RunJob calls before it, or posted jobs would go unwaited.
void CPhysParallelSolver::FinishJobs(bool here, bool any) {
    if (!here && any) RunAndWait();
}

bool CPhysParallelSolver::PrepareNodes() {
    CPhysContactGraph* graph = m_scene->GetContactGraph();
    CPhysRefList& list = graph->GetNodeList();
    // Counts the frozen nodes as well, so it is an upper bound for m_nodes and for a block's
    // queue.
    m_nodeCount = uint32_t(list.Count());
    m_nodes.Resize(0);
    if (m_nodeCount > m_nodes.Capacity() && !m_nodes.Reserve(m_nodeCount)) return false;
    for (PhysCell* c = list.First(); c != list.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        // Stops at the first frozen node, so awake nodes must come before frozen ones in the list.
        if (node->frozen) break;
        m_nodes.PushBack(node);
    }
    // Shuffled before the numbering below, so global slots and shared indices follow the shuffled
    // order.
    if (m_scene->m_randomOrder) ShuffleWithScene(m_nodes.Data(), m_nodes.Count(), &m_scene->m_shuffleState);
    m_sharedCount = 0;
    for (uint64_t i = 0; i < m_nodes.Count(); ++i) {
        S_PHYS_GRAPH_NODE* node = m_nodes[i];
        node->ownerBlock = nullptr;
        node->localIndex = -1;
        node->claimMark.store(0, std::memory_order_relaxed);
        // Rigid links are left out because the partition does not take them.
        node->openLinks.store(node->edgeCount - node->rigidEdgeCount, std::memory_order_relaxed);
        node->sharedIndex = -1;
        // Only bodies that are not dynamic but do have links to solve get a shared index; it
        // selects their entry in each block's m_sharedMap.
        if (!BlockDynamic(node) && node->edgeCount - node->rigidEdgeCount > 0) node->sharedIndex = int32_t(m_sharedCount++);
        // Every build numbers the bodies: the island path may have renumbered them.
        node->body->m_globalIndex = int32_t(i);
    }
    // Adds each member's open links to its cluster representative. This needs a loop of its own:
    // the one above stores openLinks afresh and could wipe out a sum already added to a later
    // node.
    for (uint64_t i = 0; i < m_nodes.Count(); ++i) {
        S_PHYS_GRAPH_NODE* node = m_nodes[i];
        if (node->clusterRepresentative != nullptr && node->clusterRepresentative != node)
            node->clusterRepresentative->openLinks.fetch_add(node->openLinks.load(std::memory_order_relaxed),
                                                              std::memory_order_relaxed);
    }
    m_openRowsTotal = 0;
    m_constraintsTotal = 0;
    m_openLinks = 0;
    CPhysRefList& links = graph->GetEdgeList();
    for (PhysCell* c = links.First(); c != links.End(); c = c->next) {
        auto* link = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (link->disabled) {
            link->taken = 1;
            break;
        }
        m_openRowsTotal += BlockLinkRows(link);
        m_constraintsTotal += int32_t(link->constraintCount);
        // A link is open when at least one end is dynamic, it is not rigid and it has constraints.
        // The rest are marked as taken from the start, so the partition passes over them.
        const bool open = (BlockDynamic(link->nodeA) || BlockDynamic(link->nodeB)) && link->kind != kPhysEdgeRigid &&
                          link->constraintCount > 0;
        link->taken = open ? 0 : 1;
        if (open) ++m_openLinks;
    }
    // Rows of links that are not open are included, so this serves as an estimate for choosing the
    // batch size; m_openLinks decides when the partition is done.
    m_openRows = m_openRowsTotal;
    return true;
}

// One allocation holds both arrays, velocities first. Three nodes need 2 * 3 * 8 = 48 floats, with
// positions from float 24. Slots are addressed by m_globalIndex, so PrepareNodes has to come
// first.
bool CPhysParallelSolver::MakeGlobalArrays() {
    PhysFree(m_allocator, m_globalBlock);
    const uint64_t slots = m_nodes.Count() > 0 ? m_nodes.Count() : 1;
    m_globalBlock = PhysAlloc(m_allocator, 2 * slots * 8 * sizeof(float));
    if (m_globalBlock == nullptr) return false;
    m_globalVel = static_cast<float*>(m_globalBlock);
    m_globalPos = m_globalVel + 8 * slots;
    std::memset(m_globalBlock, 0, 2 * slots * 8 * sizeof(float));
    return true;
}

// Needed in each sub-step, since the deltas of the one before would otherwise be added to by the
// warm start.
void CPhysParallelSolver::ClearGlobalArrays() {
    if (m_globalBlock != nullptr)
        std::memset(m_globalBlock, 0, 2 * (m_nodes.Count() > 0 ? m_nodes.Count() : 1) * 8 * sizeof(float));
}

// Splits the integrated bodies into jobs that do not depend on the colours: 250 bodies give groups
// of 100, 100 and 50. A body is in one group only, so groups may run side by side.
bool CPhysParallelSolver::MakeBodyGroups() {
    for (uint64_t i = 0; i < m_groups.Count(); ++i) PhysFree(m_allocator, m_groups[i]);
    m_groups.Resize(0);
    S_PHYS_BODY_GROUP* current = nullptr;
    for (uint64_t i = 0; i < m_nodes.Count(); ++i) {
        CPhysEntity* body = m_nodes[i]->body;
        if (!IsIntegratedBody(body)) continue;
        if (current == nullptr || current->count == kBlockGroupSize) {
            void* memory = PhysAlloc(m_allocator, sizeof(S_PHYS_BODY_GROUP));
            if (memory == nullptr || !m_groups.PushBack(static_cast<S_PHYS_BODY_GROUP*>(memory))) {
                // The new group is not in m_groups at this point, so it is freed on its own before
                // the rest.
                PhysFree(m_allocator, memory);
                for (uint64_t g = 0; g < m_groups.Count(); ++g) PhysFree(m_allocator, m_groups[g]);
                m_groups.Resize(0);
                return false;
            }
            current = new (memory) S_PHYS_BODY_GROUP{};
            current->solver = this;
            // GroupJob does nothing for this kind; the integration and write-back passes set 3 or
            // 4 before they hand the group over.
            current->kind = 5;
        }
        current->bodies[current->count++] = body;
    }
    return true;
}

CPhysLcpBlock* CPhysParallelSolver::MakeBlock(int32_t index, uint32_t queueRoom) {
    void* memory = PhysAlloc(m_allocator, sizeof(CPhysLcpBlock));
    if (memory == nullptr) return nullptr;
    // The block gets the colour under construction, because m_colourCount rises only when that
    // colour is complete.
    auto* block = new (memory) CPhysLcpBlock(this, m_allocator, int32_t(m_colourCount), index);
    if (!block->Init(m_sharedCount, queueRoom) || !m_blocks.PushBack(block)) {
        block->~CPhysLcpBlock();
        PhysFree(m_allocator, memory);
        return nullptr;
    }
    return block;
}

void CPhysParallelSolver::DropBlock(uint64_t at) {
    CPhysLcpBlock* block = m_blocks[at];
    block->~CPhysLcpBlock();
    PhysFree(m_allocator, block);
    // Moves the later blocks down rather than filling the gap with the last one, because ColourEnd
    // needs the blocks of a colour to lie side by side.
    for (uint64_t i = at + 1; i < m_blocks.Count(); ++i) m_blocks[i - 1] = m_blocks[i];
    m_blocks.Resize(m_blocks.Count() - 1);
}

// Adds the link's bodies, constraints and row counts to the block. The caller must already hold
// the claims on the dynamic ends. On failure the block is left half changed, which is acceptable
// because the callers then give up the whole build.
bool CPhysParallelSolver::AddLinkToBlock(CPhysLcpBlock* block, S_PHYS_GRAPH_EDGE* link) {
    int32_t local[2] = {-1, -1};
    S_PHYS_GRAPH_NODE* ends[2] = {BlockRepresentative(link->nodeA), BlockRepresentative(link->nodeB)};
    for (int e = 0; e < 2; ++e) {
        S_PHYS_GRAPH_NODE* r = ends[e];
        if (BlockDynamic(r)) {
            if (r->ownerBlock == block) {
                local[e] = r->localIndex;
                continue;
            }
            // The owner may be a block of an earlier colour. Overwriting it does no harm, because
            // that block's constraints already hold their local indices; localIndex is valid only
            // for the owner named here.
            r->ownerBlock = block;
            r->localIndex = int32_t(block->m_bodies.Count());
            local[e] = r->localIndex;
            if (!block->m_bodies.PushBack(r->body) || !block->m_bodyMap.PushBack(r->body->m_globalIndex)) return false;
        } else {
            // A shared body has no slot of its own in the global arrays (its node's
            // local index stays the -1 the preparation gave it: blocks grow at once).
            if (r->sharedIndex < 0 || uint64_t(r->sharedIndex) >= block->m_sharedMap.Count()) return false;
            int32_t& entry = block->m_sharedMap[uint64_t(r->sharedIndex)];
            if (entry < 0) {
                entry = int32_t(block->m_bodies.Count());
                if (!block->m_bodies.PushBack(r->body) || !block->m_bodyMap.PushBack(-1)) return false;
            }
            local[e] = entry;
        }
    }
    if (!block->m_links.PushBack(link)) return false;
    bool ok = true;
    ForEachLinkConstraint(link, [&](CPhysConstraint* c) {
        // Entries follow the constraint's own bodies, whichever end of the link they are.
        const bool straight = BlockRepresentative(c->m_bodyA->m_graphNode) == ends[0];
        // With the ends at local indices 4 and 7, a constraint whose body A sits at the second end
        // gets A = 7 and B = 4.
        c->m_bodyIndexA = straight ? local[0] : local[1];
        c->m_bodyIndexB = straight ? local[1] : local[0];
        ok = ok && block->m_entries.PushBack(c);
    });
    if (!ok) return false;
    const int32_t rows = BlockLinkRows(link);
    block->m_constraintCount += int32_t(link->constraintCount);
    block->m_rowCount += rows;
    // These two count what was added since the last tally. They stay on the block so that a
    // growing job need not touch the solver's totals.
    block->m_edgesAdded += 1;
    block->m_rowsAdded += rows;
    // Atomic because a static body can be an end of links that several blocks add at the same
    // time.
    ends[0]->openLinks.fetch_sub(1, std::memory_order_relaxed);
    ends[1]->openLinks.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

// Partition made on the calling thread. Each colour takes the links whose dynamic ends are still
// unclaimed in it, so even two links of one block share no dynamic body. Bodies 1-2, 2-3 and 3-4
// in that order give 1-2 and 3-4 the first colour and 2-3 the second.
bool CPhysParallelSolver::ColourLinks() {
    CPhysContactGraph* graph = m_scene->GetContactGraph();
    CPhysRefList& list = graph->GetEdgeList();
    m_linkScratch.Resize(0);
    if (list.Count() > m_linkScratch.Capacity() && !m_linkScratch.Reserve(list.Count())) return false;
    // Awake links only: asleep ones sit at the end of the list.
    for (PhysCell* c = list.First(); c != list.End(); c = c->next) {
        auto* link = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (link->disabled) break;
        m_linkScratch.PushBack(link);
    }
    // The order decides which links share a colour. This shuffle does not depend on m_randomOrder,
    // and it advances the scene's shuffle state.
    ShuffleWithScene(m_linkScratch.Data(), m_linkScratch.Count(), &m_scene->m_shuffleState);
    while (m_openLinks > 0) {
        // Claims last for one colour, so the bodies are free again for the next.
        for (uint64_t i = 0; i < m_nodes.Count(); ++i) m_nodes[i]->claimMark.store(0, std::memory_order_relaxed);
        const uint64_t firstOfColour = m_blocks.Count();
        int32_t index = 0;
        for (uint64_t l = 0; l < m_linkScratch.Count(); ++l) {
            S_PHYS_GRAPH_EDGE* link = m_linkScratch[l];
            S_PHYS_GRAPH_NODE* ra = BlockRepresentative(link->nodeA);
            S_PHYS_GRAPH_NODE* rb = BlockRepresentative(link->nodeB);
            if (link->taken || (BlockDynamic(ra) && ra->claimMark.load(std::memory_order_relaxed) != 0) ||
                (BlockDynamic(rb) && rb->claimMark.load(std::memory_order_relaxed) != 0))
                continue;
            // A block takes links until it has passed the soft limit, so it can end above it by
            // part of one link. It may be cut at any link, because the links of a colour are
            // independent.
            if (m_blocks.Count() == firstOfColour || m_blocks[m_blocks.Count() - 1]->m_rowCount > kPhysBlockSoftRows) {
                if (m_blocks.Count() > firstOfColour && m_blocks[m_blocks.Count() - 1]->m_bodies.Count() == 0)
                    DropBlock(m_blocks.Count() - 1);
                if (MakeBlock(index, 0) == nullptr) return false;
                ++index;
            }
            link->taken = 1;
            if (!AddLinkToBlock(m_blocks[m_blocks.Count() - 1], link)) return false;
            // Only zero or non-zero matters to this partition. The top bit keeps the mark from
            // being zero when both indices are 0.
            const uint32_t mark = (uint32_t(rb->body->m_globalIndex) << 16) | (uint32_t(ra->body->m_globalIndex) & 0xFFFFu);
            for (S_PHYS_GRAPH_NODE* r : {ra, rb})
                if (BlockDynamic(r)) r->claimMark.store(mark | 1u << 31, std::memory_order_relaxed);
        }
        int32_t placed = 0;
        for (uint64_t b = firstOfColour; b < m_blocks.Count(); ++b) {
            placed += m_blocks[b]->m_edgesAdded;
            m_openRows -= m_blocks[b]->m_rowsAdded;
            m_blocks[b]->m_edgesAdded = m_blocks[b]->m_rowsAdded = 0;
        }
        // Nothing placed (only links the partition cannot take are left): stop.
        if (placed == 0) break;
        // Folded in after the break above, so a round that placed nothing adds no empty colour.
        m_openLinks -= placed;
        ++m_colourCount;
    }
    m_linkScratch.Resize(0);
    return true;
}

// Hands a growing block another start node. The cursor is shared by the running jobs, so a node is
// offered to one of them per round, and a node that is passed over is not offered again until the
// cursor is reset.
S_PHYS_GRAPH_NODE* CPhysParallelSolver::FindSeed(uint32_t mark) {
    for (;;) {
        const uint32_t i = m_seedCursor.fetch_add(1, std::memory_order_relaxed);
        if (i >= m_nodes.Count()) return nullptr;
        S_PHYS_GRAPH_NODE* node = m_nodes[i];
        if (!BlockMoves(node) || node->clusterRepresentative != nullptr ||
            node->openLinks.load(std::memory_order_relaxed) <= 0 || node->claimMark.load(std::memory_order_relaxed) != 0)
            continue;
        if (node->openLinks.load(std::memory_order_relaxed) == 1 && m_batchSize > 1 && mark != 0xFFFFFFFFu) {
            // A lone link to a body another block holds would leave the seed alone.
            const S_PHYS_GRAPH_EDGE* open = nullptr;
            S_PHYS_GRAPH_EDGE* e = node->firstEdge;
            for (int32_t k = 0; k < node->edgeCount && e != nullptr && open == nullptr; ++k, e = e->NextAround(node))
                if (!BlockTaken(e) && e->kind != kPhysEdgeRigid) open = e;
            if (open == nullptr) continue;
            // A far end that is unclaimed or already in the caller's block is fine; a static one
            // has mark 0 and passes as well.
            const uint32_t far = BlockRepresentative(open->Other(node))->claimMark.load(std::memory_order_relaxed);
            if (far != 0 && far != mark) continue;
        }
        uint32_t expected = 0;
        // The exchange settles a race with a block that reaches this node through a link. 0xFFFF
        // only reserves it; the caller then writes its own mark.
        if (node->claimMark.compare_exchange_strong(expected, 0xFFFFu, std::memory_order_acq_rel)) return node;
    }
}

// Grows breadth first: it takes a node from the queue, adds the links it may have and queues the
// newly claimed bodies at their far ends. Returns the number of links added, or -1 when an array
// could not grow.
int32_t CPhysParallelSolver::GrowFrom(CPhysLcpBlock* block) {
    const uint32_t mark = block->m_queue[0]->claimMark.load(std::memory_order_relaxed);
    for (;;) {
        if (block->m_queueHead >= block->m_queue.Count()) {
            // A block that got nothing from its start node ends here and does not look for
            // another.
            if (block->m_rowsAdded == 0) break;
            block->m_queue.Resize(0);
            block->m_queueHead = 0;
            // Once past the soft limit, no new seed is taken; the bodies already queued have been
            // worked off by then.
            if (block->m_rowCount > kPhysBlockSoftRows) break;
            S_PHYS_GRAPH_NODE* seed = FindSeed(mark);
            if (seed == nullptr) break;
            seed->claimMark.store(mark, std::memory_order_release);
            block->m_queue.PushBack(seed);
        }
        S_PHYS_GRAPH_NODE* n = block->m_queue[block->m_queueHead++];
        const uint32_t own = BlockRepresentative(n)->claimMark.load(std::memory_order_relaxed);
        // A rigid cluster's links are those of all its members.
        S_PHYS_GRAPH_NODE* single[1] = {n};
        // A cluster member's links hang on the member and not on the representative, so the whole
        // member list is walked. A body without a cluster is a list of one.
        PhysCell* memberCell = n->rigidCluster != nullptr ? n->rigidCluster->payload.firstNodeCell : nullptr;
        const uint32_t members = n->rigidCluster != nullptr ? n->rigidCluster->payload.nodeCount : 1;
        for (uint32_t m = 0; m < members; ++m) {
            S_PHYS_GRAPH_NODE* member = memberCell != nullptr ? static_cast<S_PHYS_GRAPH_NODE*>(memberCell->payload) : single[0];
            if (memberCell != nullptr) memberCell = memberCell->next;
            S_PHYS_GRAPH_EDGE* link = member->firstEdge;
            const int32_t around = member->edgeCount;
            for (int32_t k = 0; k < around && link != nullptr; ++k) {
                S_PHYS_GRAPH_EDGE* following = link->NextAround(member);
                S_PHYS_GRAPH_EDGE* current = link;
                link = following;
                if (BlockTaken(current) || current->kind == kPhysEdgeRigid || current->disabled) continue;
                S_PHYS_GRAPH_NODE* r = BlockRepresentative(current->Other(member));
                const int32_t rows = BlockLinkRows(current);
                // The hard limit ends growth at once. The link is not marked as taken, so a later
                // round can place it.
                if (rows + block->m_rowCount > kPhysBlockHardRows) {
                    block->m_queue.Resize(0);
                    block->m_queueHead = 0;
                    return block->m_edgesAdded;
                }
                const uint32_t c = r->claimMark.load(std::memory_order_relaxed);
                if (c != own && c != 0) continue;  // another block of this colour holds it
                if (c == 0 && BlockDynamic(r)) {
                    uint32_t expected = 0;
                    // A full block claims no further bodies but still takes links between bodies
                    // it holds, or to shared ones. A failed exchange means another block claimed
                    // the body first.
                    if (block->m_full || !r->claimMark.compare_exchange_strong(expected, own, std::memory_order_acq_rel))
                        continue;
                    // A dynamic body that is not integrated is claimed but not queued, so the
                    // block does not spread through it.
                    if (IsIntegratedBody(r->body) && !block->m_queue.PushBack(r)) return -1;
                }
                // Both ends are now either held by this block or shared, so no other block can be
                // taking the same link.
                BlockTake(current);
                if (!AddLinkToBlock(block, current)) return -1;
                if (block->m_rowCount > kPhysBlockSoftRows) block->m_full = 1;
            }
        }
    }
    return block->m_edgesAdded;
}

void CPhysParallelSolver::GrowJob(void* argument) {
    auto* block = static_cast<CPhysLcpBlock*>(argument);
    // Jobs return nothing, so a failure travels as -1 in m_edgesAdded, which EndBatch reads after
    // the wait.
    if (block->m_solver->GrowFrom(block) < 0) block->m_edgesAdded = -1;
}

bool CPhysParallelSolver::EndBatch(uint64_t posted) {
    RunAndWait();
    // Blocks whose seed found nothing are dropped.
    for (uint64_t k = 0; k < posted && k < m_blocks.Count(); ++k) {
        const uint64_t at = m_blocks.Count() - 1 - k;
        if (m_blocks[at]->m_bodies.Count() == 0 && m_blocks[at]->m_edgesAdded >= 0) DropBlock(at);
    }
    // Several batches can belong to one colour. Setting the counters to zero after adding them
    // keeps the next call from counting an earlier batch again.
    for (uint64_t b = 0; b < m_blocks.Count(); ++b) {
        CPhysLcpBlock* block = m_blocks[b];
        if (block->m_colour != int32_t(m_colourCount)) continue;
        if (block->m_edgesAdded < 0) return false;
        m_openLinks -= block->m_edgesAdded;
        m_openRows -= block->m_rowsAdded;
        block->m_edgesAdded = block->m_rowsAdded = 0;
    }
    return true;
}

// Partition made by the workers. Each round is one colour: it clears the claims, starts a block at
// each suitable free node in batches, and repeats until no open link is left. Claims stay in place
// between the batches of a round, so blocks of different batches are kept apart as well.
bool CPhysParallelSolver::GrowBlocks() {
    CPhysWorkerPool* pool = m_scene->GetWorkerPool();
    bool narrow = false;  // the last round placed nothing with a wider batch
    while (m_openLinks > 0) {
        const int32_t before = m_openLinks;
        // Remaining rows divided by the soft limit, rounded up: exactly one limit's worth gives 1
        // and one row more gives 2. At most 12 blocks grow at once.
        const int32_t wanted = m_openRows > 0 ? (m_openRows - 1) / kPhysBlockSoftRows + 1 : 1;
        // A batch of one also switches off the lone-link test in FindSeed.
        m_batchSize = narrow ? 1u : uint32_t(wanted < 12 ? wanted : 12);
        for (uint64_t i = 0; i < m_nodes.Count(); ++i) m_nodes[i]->claimMark.store(0, std::memory_order_relaxed);
        m_seedCursor.store(0, std::memory_order_relaxed);
        int32_t index = 0;
        uint64_t posted = 0;
        const uint64_t firstOfColour = m_blocks.Count();
        for (uint64_t i = 0; i < m_nodes.Count() && m_openLinks > 0; ++i) {
            S_PHYS_GRAPH_NODE* node = m_nodes[i];
            if (!BlockMoves(node) || node->clusterRepresentative != nullptr ||
                node->openLinks.load(std::memory_order_relaxed) <= 0)
                continue;
            uint32_t expected = 0;
            if (!node->claimMark.compare_exchange_strong(expected, 0xFFFFu, std::memory_order_acq_rel)) continue;
            // Blocks are made on this thread, so the workers do not change m_blocks. The queue
            // gets room for the whole node list, as a node enters it only when claimed.
            CPhysLcpBlock* block = MakeBlock(index, m_nodeCount);
            if (block == nullptr) return false;
            ++index;
            // The index has just been raised, so marks start at 1 and 0 keeps meaning unclaimed.
            // Mark and queue entry must be in place before the job is posted, because GrowFrom
            // begins by reading them.
            node->claimMark.store(uint32_t(index), std::memory_order_relaxed);
            block->m_queue.PushBack(node);
            pool->Post(&GrowJob, block);
            if (++posted == m_batchSize) {
                if (!EndBatch(posted)) return false;
                posted = 0;
            }
        }
        if (posted > 0 && !EndBatch(posted)) return false;
        if (m_blocks.Count() > firstOfColour) ++m_colourCount;
        if (m_openLinks == before) {
            // Neighbouring seeds can skip each other's links for ever: one narrower try,
            // then what is left is not solved this step.
            if (narrow) break;
            narrow = true;
        } else {
            narrow = false;
        }
    }
    return true;
}

// The order is fixed: PrepareNodes collects and numbers the bodies that the global arrays are
// sized for and the groups are made from, and the partition needs its open-link counts.
bool CPhysParallelSolver::BuildBlocks(bool parallelPartition) {
    ReleaseStepObjects();
    if (!PrepareNodes() || !MakeGlobalArrays() || !MakeBodyGroups()) return false;
    if (!(parallelPartition ? GrowBlocks() : ColourLinks())) return false;
    // Changes only the order in which a block's rows are solved. It has to happen before loading,
    // which numbers the rows in entry order.
    if (m_scene->m_randomOrder) {
        for (uint64_t b = 0; b < m_blocks.Count(); ++b) {
            CPhysLcpBlock* block = m_blocks[b];
            if (block->m_entries.Count() >= 2)
                ShuffleConstraintEntries(block->m_entries.Data(), block->m_entries.Count(), &m_scene->m_shuffleState);
        }
    }
    return true;
}

// Kind 3 applies forces and updates the angular velocity; kind 4 moves the bodies by the solved
// deltas and passes over excluded ones.
void CPhysParallelSolver::GroupJob(void* argument) {
    auto* group = static_cast<S_PHYS_BODY_GROUP*>(argument);
    for (uint32_t i = 0; i < group->count; ++i) {
        CPhysEntity* body = group->bodies[i];
        if (group->kind == 3) {
            IntegrateForces(body, group->subStepTime, group->gravity);
            UpdateAngularVelocity(body);
        } else if (group->kind == 4 && !body->m_excluded) {
            if (group->singlePass) {
                IntegrateSinglePass(body, group->subStepTime);
            } else {
                IntegrateSplit(body, group->subStepTime);
            }
        }
    }
}

uint64_t CPhysParallelSolver::GroupedBodies() const {
    uint64_t bodies = 0;
    for (uint64_t g = 0; g < m_groups.Count(); ++g) bodies += m_groups[g]->count;
    return bodies;
}

void CPhysParallelSolver::IntegrateForcesParallel(float subStepTime, const Vector4& gravity) {
    const bool here = PassStaysHere(*m_scene, GroupedBodies(), kPhysIntegrateBodyTenthNs);
    for (uint64_t g = 0; g < m_groups.Count(); ++g) {
        // The settings are written into the group before it is handed over, so the job needs
        // nothing but its argument.
        S_PHYS_BODY_GROUP* group = m_groups[g];
        group->subStepTime = subStepTime;
        group->gravity = gravity;
        group->kind = 3;
        RunJob(here, &GroupJob, group);
    }
    FinishJobs(here, m_groups.Count() > 0);
}

bool CPhysParallelSolver::LoadBlocks(bool singlePass) {
    // All blocks are allocated before a job is started, so a failure can return with nothing left
    // running.
    for (uint64_t b = 0; b < m_blocks.Count(); ++b)
        if (!m_blocks[b]->Allocate()) return false;
    // Colours play no part here, because LoadJob does not touch the global delta arrays.
    const bool here = PassStaysHere(*m_scene, BlockRows(0, m_blocks.Count()), kPhysLoadRowTenthNs);
    for (uint64_t b = 0; b < m_blocks.Count(); ++b) {
        CPhysLcpBlock* block = m_blocks[b];
        // One sweep per job: the repetition lies in RunPassParallel, so that the colours exchange
        // results between sweeps.
        block->m_iterations = 1;
        block->m_warmStart = m_scene->m_warmStart;
        block->m_singlePass = singlePass ? 1 : 0;
        block->m_lcp.SetStepParameters(*m_scene);
        RunJob(here, &CPhysLcpBlock::LoadJob, block);
    }
    FinishJobs(here, m_blocks.Count() > 0);
    return true;
}

void CPhysParallelSolver::RunPassParallel(bool positionPass) {
    // Blocks are in colour order; a wait between colours keeps each body's writer unique.
    const auto byColour = [&](auto prepare, void (*job)(void*), uint64_t rowTenthNs) {
        uint64_t b = 0;
        for (uint32_t c = 0; c < m_colourCount; ++c) {
            const uint64_t end = ColourEnd(b, int32_t(c));
            // Decided for each colour, so a small colour can run on this thread while a large one
            // goes to the pool.
            const bool here = PassStaysHere(*m_scene, BlockRows(b, end), rowTenthNs);
            const bool any = end > b;
            for (; b < end; ++b) {
                prepare(m_blocks[b]);
                RunJob(here, job, m_blocks[b]);
            }
            FinishJobs(here, any);
        }
    };
    // The warm start finishes for all colours before the first sweep, which therefore starts from
    // the sum of the stored impulses.
    if (positionPass) {
        byColour(
            [](CPhysLcpBlock* block) {
                block->m_positionPass = 1;
                block->m_lastSweep = 0;
            },
            &CPhysLcpBlock::WarmStartJob, kPhysWarmRowTenthNs);
    }
    // One round is a sweep over all colours. The last round of the position pass makes SweepJob
    // copy the result into the velocity array.
    for (int32_t k = 0; k < m_outerIterations; ++k) {
        const uint8_t last = k == m_outerIterations - 1 ? 1 : 0;
        byColour(
            [&](CPhysLcpBlock* block) {
                block->m_positionPass = positionPass ? 1 : 0;
                block->m_lastSweep = last;
            },
            &CPhysLcpBlock::SweepJob, kPhysSweepRowTenthNs);
    }
}

void CPhysParallelSolver::SolvePasses(int32_t iterations, bool singlePass) {
    m_outerIterations = iterations;
    RunPassParallel(true);
    if (singlePass) return;
    // The velocity pass runs half as many rounds but at least 4: 20 gives 10 and 6 gives 4. Its
    // starting deltas are already in the global velocity array.
    m_outerIterations = iterations / 2 > 4 ? iterations / 2 : 4;
    RunPassParallel(false);
}

// Copies each body's six velocity and six position deltas into its motion on this thread, then
// lets the group job integrate them. In single-pass mode the velocity array holds the position
// pass's result.
void CPhysParallelSolver::WriteBackParallel(float subStepTime, bool singlePass) {
    const bool here = PassStaysHere(*m_scene, GroupedBodies(), kPhysIntegrateBodyTenthNs);
    for (uint64_t g = 0; g < m_groups.Count(); ++g) {
        S_PHYS_BODY_GROUP* group = m_groups[g];
        group->singlePass = singlePass ? 1 : 0;
        group->subStepTime = subStepTime;
        group->kind = 4;
        for (uint32_t i = 0; i < group->count; ++i) {
            CPhysEntity* body = group->bodies[i];
            S_PHYS_MOTION& m = *body->GetMotion();
            const float* v = GlobalVelocity(body->m_globalIndex);
            const float* p = GlobalPosition(body->m_globalIndex);
            m.m_deltaLinearVelocity = Vector4{v[0], v[1], v[2], 0.0f};
            m.m_deltaAngularVelocity = Vector4{v[3], v[4], v[5], 0.0f};
            m.m_positionDeltaLinear = Vector4{p[0], p[1], p[2], 0.0f};
            m.m_positionDeltaAngular = Vector4{p[3], p[4], p[5], 0.0f};
        }
        RunJob(here, &GroupJob, group);
    }
    FinishJobs(here, m_groups.Count() > 0);
}

// Runs after the last pass, so what is stored is the state of the block's impulses at the end of
// the solve.
void CPhysParallelSolver::StoreImpulses() {
    for (uint64_t b = 0; b < m_blocks.Count();) {
        const uint64_t end = ColourEnd(b, m_blocks[b]->m_colour);
        const bool here = PassStaysHere(*m_scene, BlockRows(b, end), kPhysStoreRowTenthNs);
        for (; b < end; ++b) RunJob(here, &CPhysLcpBlock::StoreImpulsesJob, m_blocks[b]);
        FinishJobs(here, true);
    }
}

// Returns one past the last block of the run that starts at from, or from itself when that block
// has another colour or does not exist.
uint64_t CPhysParallelSolver::ColourEnd(uint64_t from, int32_t colour) const {
    uint64_t end = from;
    while (end < m_blocks.Count() && m_blocks[end]->m_colour == colour) ++end;
    return end;
}

// Gives the amount of work PassStaysHere weighs; a negative row count adds nothing.
uint64_t CPhysParallelSolver::BlockRows(uint64_t from, uint64_t end) const {
    uint64_t rows = 0;
    for (uint64_t b = from; b < end; ++b) rows += uint64_t(m_blocks[b]->m_rowCount > 0 ? m_blocks[b]->m_rowCount : 0);
    return rows;
}

// The partition is kept for the whole step, but rows are loaded again in each sub-step because the
// bodies have moved. Storing the impulses last gives the next load its starting values. Returns
// false without a pool or when memory runs out, and in the latter case earlier sub-steps may
// already have moved bodies.
bool CPhysParallelSolver::SolveParallel(bool singlePass) {
    if (m_scene->GetWorkerPool() == nullptr) return false;
    if (!BuildBlocks(m_scene->m_parallelPartition != 0)) return false;
    const int32_t subSteps = m_scene->m_substepCount > 0 ? m_scene->m_substepCount : 1;
    const float sub = m_scene->m_timeStep / float(subSteps);
    const Vector4 gravity{m_scene->m_gravity.x, m_scene->m_gravity.y, m_scene->m_gravity.z, 0.0f};
    // Every sub-step is solved: one solve per step would run time slow.
    for (int32_t s = 0; s < subSteps; ++s) {
        IntegrateForcesParallel(sub, gravity);
        if (!LoadBlocks(singlePass)) return false;
        ClearGlobalArrays();
        SolvePasses(m_scene->m_iterationCount, singlePass);
        WriteBackParallel(sub, singlePass);
        StoreImpulses();
    }
    // Shapes are brought up to date once, after the last sub-step.
    for (uint64_t i = 0; i < m_nodes.Count(); ++i)
        if (BlockMoves(m_nodes[i])) m_nodes[i]->body->SyncShapeFromMotion();
    return true;
}

// Created on first use and kept on the scene for later steps. After a failed allocation the
// pointer stays null, so the next call tries again.
CPhysParallelSolver* GetBlockSolver(CPhysScene* scene) {
    if (scene->m_blockSolver == nullptr) {
        void* memory = PhysAlloc(scene->GetPhysicsAllocator(), sizeof(CPhysParallelSolver));
        if (memory == nullptr) return nullptr;
        scene->m_blockSolver = new (memory) CPhysParallelSolver(scene);
    }
    return scene->m_blockSolver;
}

void DestroyBlockSolver(CPhysScene* scene) {
    if (scene->m_blockSolver == nullptr) return;
    scene->m_blockSolver->~CPhysParallelSolver();
    PhysFree(scene->GetPhysicsAllocator(), scene->m_blockSolver);
    // Reset so that a second call does nothing and GetBlockSolver can make a new one.
    scene->m_blockSolver = nullptr;
}

bool SolveParallel(CPhysScene* scene, bool singlePass) {
    CPhysParallelSolver* solver = GetBlockSolver(scene);
    return solver != nullptr && solver->SolveParallel(singlePass);
}

}  // namespace fzgl
