/*
 * Finds the pairs of overlapping boxes in which at least one box was refreshed. Update first
 * refreshes the dirty boxes and measures their bounds, mean and deviation, then keeps or rebuilds
 * the grid and sets slab bits. From the measurements it lays 8 by 4 cells over the dirty region,
 * denser around the mean, files the candidates into the 8 primary sub-slabs and lets SweepCell
 * sort and sweep each cell into its own pair list. The stages must run in this order, as each
 * reads what the one before wrote; within a stage the pieces may run side by side because they
 * write to separate data.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionTaskSlices.h"

namespace fzgl {

namespace {

// Must equal the value BoxSlotFromBox writes into an unusable slot, as the tests on box.min[0]
// recognise such slots by it.
constexpr float kBpUpdateHuge = 3.4028235e38f;

// Doubles, because the variance is a small difference between two large numbers. Centres 2 and 4
// give sum 6 and sumSq 20, so mean 3 and variance 10 - 9 = 1.
struct BpAxisStats {
    double sum = 0, sumSq = 0;
};

// Nine ascending bounds for eight sub-slabs, given lo < m < hi. With lo 0, hi 100, m 50 and s 10
// they are 0, 38.5, 43.3, 46.8, 50, 53.2, 56.7, 61.5 and 100. A side shorter than 1.15 deviations
// is cut into quarters instead, which keeps the bounds in order.
void BpSubSlabBounds(float lo, float hi, float m, float s, float* b) {
    const float d1 = m - lo, d2 = hi - m;
    b[0] = lo;
    b[4] = m;
    b[8] = hi;
    if (d1 <= 1.15f * s) {
        b[1] = lo + 0.25f * d1, b[2] = lo + 0.5f * d1, b[3] = lo + 0.75f * d1;
    } else {
        b[1] = m - 1.15f * s, b[2] = m - 0.67f * s, b[3] = m - 0.32f * s;
    }
    if (d2 <= 1.15f * s) {
        b[5] = m + 0.25f * d2, b[6] = m + 0.5f * d2, b[7] = m + 0.75f * d2;
    } else {
        b[5] = m + 0.32f * s, b[6] = m + 0.67f * s, b[7] = m + 1.15f * s;
    }
}

}  // namespace

// The dirty pass runs as at most this many runs of consecutive entries in every form, so
// the three forms sum the statistics in the same order and find the same sub-slabs.
constexpr uint64_t kBpDirtyRuns = 12;

// One per run, so runs share no sums; they are merged afterwards in run order, whichever finished
// first.
struct BpDirtyPart {
    float max[3], min[3];
    BpAxisStats stats[3];
    uint64_t measured;
};

// Pieces may run at the same time and in any order, so a body may write only what belongs to its
// own piece. Only the task form can report failure.
bool CCollisionBroadPhase::RunPieces(IStandardTaskQueue* tasks, uint64_t count, void (*body)(void*, uint64_t),
                                     void* context) {
    if (m_parallel == 0) {
        for (uint64_t i = 0; i < count; ++i) body(context, i);
        return true;
    }
    if (tasks != nullptr) return RunCollisionPiecesOnTasks(m_context, tasks, count, body, context);
    RunCollisionOpenMpLoop(count, m_threadCount, body, context);
    return true;
}

// Grows only, and a refusal leaves the old block and its size in place. The contents carry nothing
// from one update to the next.
bool CCollisionBroadPhase::ReserveCellScratch(uint64_t records) {
    if (records <= m_cellScratchRecords) return true;
    void* block = m_cellScratch;
    if (!m_context->ReallocateBlock(&block, records * sizeof(S_BP_SUBSLAB_RECORD))) return false;
    m_cellScratch = static_cast<S_BP_SUBSLAB_RECORD*>(block);
    m_cellScratchRecords = records;
    return true;
}

bool CCollisionBroadPhase::Update(IStandardTaskQueue* tasks) {
    // Done before anything can fail, so a failed update shows no pairs of the previous one.
    for (auto& list : m_cellPairs) list.count = 0;
    const uint64_t n = *m_objectCount;
    // The headroom spares a reallocation for each added object: 1000 objects with a headroom of
    // 256 reserve 1256.
    if (m_capacity < n && !Reserve(std::min(n + m_growHeadroom, kBroadPhaseMaxObjects))) return false;
    m_boxCount = n;
    for (uint64_t s = 0; s < m_slabCountA; ++s) m_slabBitsA[s].count = n;
    for (uint64_t s = 0; s < m_slabCountB; ++s) m_slabBitsB[s].count = n;
    m_candidateA.count = m_candidateB.count = n;
    if (n == 0) return true;
    m_gridRebuilt = 0;
    // Every cell of a parallel update sweeps in a block of its own.
    if (!ReserveCellScratch((m_parallel != 0 ? kBroadPhaseCellCount : 1) * n)) return false;

    // Dirty pass. Only boxes that refreshed count towards the bounds and the statistics:
    // one huge box would stretch the cells over every float and lose the update's pairs.
    const bool everything = m_dirtyOverflow.load(std::memory_order_acquire) != 0;
    const uint64_t listed = GetDirtyCount();
    const uint64_t total = everything ? n : listed;
    struct DirtyPass {
        CCollisionBroadPhase* self;
        bool everything;
        uint64_t total, perRun, n;
        BpDirtyPart parts[kBpDirtyRuns];
    } pass{this, everything, total, (total + kBpDirtyRuns - 1) / kBpDirtyRuns, n, {}};
    const uint64_t runs = std::min(total, kBpDirtyRuns);
    auto dirtyRun = [](void* context, uint64_t run) {
        auto* p = static_cast<DirtyPass*>(context);
        BpDirtyPart& part = p->parts[run];
        for (int a = 0; a < 3; ++a) part.max[a] = -kBpUpdateHuge, part.min[a] = kBpUpdateHuge;
        // With 25 entries a run takes 3: run 8 gets only entry 24, and runs 9 to 11 start past the
        // end and do nothing.
        const uint64_t first = run * p->perRun, last = std::min(first + p->perRun, p->total);
        for (uint64_t e = first; e < last; ++e) {
            uint64_t index = e;
            if (!p->everything) {
                const CCollisionShape* shape = p->self->m_dirtyList[e];
                // Holes are null, and an index past n has no box slot in this update.
                if (shape == nullptr || shape->GetSlotIndex() >= p->n) continue;
                index = shape->GetSlotIndex();
            }
            p->self->RefreshBox(index);
            const S_BP_BOX& box = p->self->m_boxes[index];
            if (box.min[0] == kBpUpdateHuge) continue;
            ++part.measured;
            for (int a = 0; a < 3; ++a) {
                part.max[a] = std::max(part.max[a], box.max[a]);
                part.min[a] = std::min(part.min[a], box.min[a]);
                const double c = (double(box.max[a]) + double(box.min[a])) * 0.5;
                part.stats[a].sum += c;
                part.stats[a].sumSq += c * c;
            }
        }
    };
    if (!RunPieces(tasks, runs, dirtyRun, &pass)) return false;
    float dMax[3], dMin[3];
    for (int a = 0; a < 3; ++a) dMax[a] = -kBpUpdateHuge, dMin[a] = kBpUpdateHuge;
    BpAxisStats stats[3];
    uint64_t measured = 0;
    for (uint64_t r = 0; r < runs; ++r) {
        const BpDirtyPart& part = pass.parts[r];
        measured += part.measured;
        for (int a = 0; a < 3 && part.measured > 0; ++a) {
            dMax[a] = std::max(dMax[a], part.max[a]);
            dMin[a] = std::min(dMin[a], part.min[a]);
            stats[a].sum += part.stats[a].sum;
            stats[a].sumSq += part.stats[a].sumSq;
        }
    }

    // Grid box.
    bool keep = true;
    // The grid stays only if all changed boxes lie within it and the removed region lies strictly
    // inside. With a grid from 0 to 100, a removed box that reached 100 may have set that edge, so
    // the grid is measured again; one from 10 to 90 cannot have.
    for (int a = 0; a < 3; ++a) {
        if (measured > 0 && (dMax[a] > m_gridMax[a] || dMin[a] < m_gridMin[a])) keep = false;
        const bool removedEmpty = m_removedMax[a] < m_removedMin[a];
        if (!removedEmpty && !(m_gridMax[a] > m_removedMax[a] && m_gridMin[a] < m_removedMin[a])) keep = false;
    }
    if (!keep) {
        for (int a = 0; a < 3; ++a) m_gridMax[a] = -kBpUpdateHuge, m_gridMin[a] = kBpUpdateHuge;
        // Resting boxes count here too, unlike in the dirty pass, since the grid has to cover
        // every usable object.
        for (uint64_t i = 0; i < n; ++i) {
            const S_BP_BOX& box = m_boxes[i];
            if (box.min[0] == kBpUpdateHuge) continue;
            for (int a = 0; a < 3; ++a) {
                m_gridMax[a] = std::max(m_gridMax[a], box.max[a]);
                m_gridMin[a] = std::min(m_gridMin[a], box.min[a]);
            }
        }
        m_gridRebuilt = 1;
    }
    float mean[3] = {0, 0, 0}, dev[3] = {0, 0, 0};
    for (int a = 0; a < 3 && measured > 0; ++a) {
        const double m = stats[a].sum / double(measured);
        const double v = stats[a].sumSq / double(measured) - m * m;
        mean[a] = float(m);
        // Rounding can turn the variance of equal centres slightly negative, and its root would be
        // NaN.
        dev[a] = v > 0 ? float(std::sqrt(v)) : 0.0f;
    }

    // Uniform grid.
    const bool xLong = (m_gridMax[0] - m_gridMin[0]) >= (m_gridMax[2] - m_gridMin[2]);
    m_axisA = xLong ? 0 : 2;
    m_axisB = xLong ? 2 : 0;
    m_gridMinA = m_gridMin[m_axisA], m_gridMaxA = m_gridMax[m_axisA];
    m_gridMinB = m_gridMin[m_axisB], m_gridMaxB = m_gridMax[m_axisB];
    // An unchanged grid box gives the same axes and widths again, so bits set in earlier updates
    // still match their slabs.
    m_slabWidthA = (m_gridMaxA - m_gridMinA) / float(m_slabCountA);
    m_slabWidthB = (m_gridMaxB - m_gridMinB) / float(m_slabCountB);

    // Chosen from the dirty region alone, so the cells' primary axis may differ from the grid's A
    // axis.
    m_axisP = (dMax[0] - dMin[0]) >= (dMax[2] - dMin[2]) ? 0 : 2;
    m_axisS = 2 - m_axisP;
    float primary[9], secondary[5];
    const int P = m_axisP, S = m_axisS;
    const bool primaryUsed = measured > 0 && dMin[P] < mean[P] && mean[P] < dMax[P];
    const bool secondaryUsed = measured > 0 && dMin[S] < mean[S] && mean[S] < dMax[S];
    if (primaryUsed) BpSubSlabBounds(dMin[P], dMax[P], mean[P], dev[P], primary);
    // Five bounds for four parts. With lo 0, hi 100, m 50 and s 10 the inner ones are 43.3, 50 and
    // 56.7; a side no longer than 0.67 deviations is halved.
    if (secondaryUsed) {
        const float lo = dMin[S], hi = dMax[S], m = mean[S], s = dev[S];
        const float d1 = m - lo, d2 = hi - m;
        secondary[0] = lo, secondary[2] = m, secondary[4] = hi;
        secondary[1] = d1 > 0.67f * s ? m - 0.67f * s : lo + 0.5f * d1;
        secondary[3] = d2 > 0.67f * s ? m + 0.67f * s : m + 0.5f * d2;
    }
    for (auto& c : m_subSlabCount) c = 0;

    // Slab bits, the A and the B axis as two pieces: only ever set; the exact box tests
    // behind every user filter stale ones.
    struct SlabPass {
        CCollisionBroadPhase* self;
        bool all;
        // A rebuilt grid has moved its slabs, so all objects need their bits set again; otherwise
        // the listed ones are enough.
        uint64_t listed, n;
    } slabs{this, m_gridRebuilt != 0 || everything, listed, n};
    auto slabAxis = [](void* context, uint64_t axis) {
        auto* p = static_cast<SlabPass*>(context);
        if (p->all) {
            for (uint64_t i = 0; i < p->n; ++i) p->self->SetSlabBits(i, int(axis));
            return;
        }
        for (uint64_t e = 0; e < p->listed; ++e) {
            const CCollisionShape* shape = p->self->m_dirtyList[e];
            if (shape != nullptr && shape->GetSlotIndex() < p->n) p->self->SetSlabBits(shape->GetSlotIndex(), int(axis));
        }
    };
    if (!RunPieces(tasks, 2, slabAxis, &slabs)) return false;
    // Without a measured box there is nothing to pair. This comes after the slab pass because
    // queries read those bits whether or not cells are built.
    if (!primaryUsed || !secondaryUsed) return true;

    // Candidates in the cells' region, filed into the primary sub-slabs.
    S_BP_RECT rect;
    // The rectangle is given in grid axes, so the two ranges change places when the primary axis
    // is B.
    if (P == int(m_axisA)) {
        rect = {primary[0], primary[8], secondary[0], secondary[4]};
    } else {
        rect = {secondary[0], secondary[4], primary[0], primary[8]};
    }
    CollectCandidates(rect, &m_candidateA, &m_candidateB);
    const uint64_t words = (m_candidateA.count + 31) / 32;
    for (uint64_t w = 0; w < words; ++w) {
        uint32_t bits = m_candidateA.words[w];
        while (bits != 0) {
            // Takes the lowest set bit, and the next line clears it. Bits 3 and 5 of word 1 give
            // objects 35 and 37; the loop condition keeps zero away from ctz.
            const uint64_t i = w * 32 + uint64_t(__builtin_ctz(bits));
            bits &= bits - 1;
            const S_BP_BOX& box = m_boxes[i];
            // A box is filed into every sub-slab it overlaps, once in each, so none needs more
            // than n records. The bounds ascend, so the first one at or past the box's end stops
            // the search. An unusable box passes no bound and is not filed.
            for (int k = 0; k < 8 && primary[k] < box.max[P]; ++k) {
                if (!(primary[k + 1] > box.min[P])) continue;
                S_BP_SUBSLAB_RECORD& r = m_subSlabs[k][m_subSlabCount[k]++];
                r.box = box;
                r.key = box.min[P];
                // 9 marks a box that starts before this sub-slab and 1 one that runs past its end,
                // so a sum of two codes reaches 18 only if both started earlier.
                r.codeP = uint8_t((box.min[P] < primary[k] ? 9 : 0) + (box.max[P] > primary[k + 1] ? 1 : 0));
                r.codeS = 0;
                r.index = uint16_t(i);
            }
        }
    }

    struct CellPass {
        CCollisionBroadPhase* self;
        const float* secondary;
        uint64_t stride;  // records between two cells' blocks (0: one shared block)
    } cells{this, secondary, m_parallel != 0 ? n : 0};
    auto cell = [](void* context, uint64_t c) {
        auto* p = static_cast<CellPass*>(context);
        // Cell 13 is sub-slab 3, part 1, and reads secondary[1] and secondary[2]. In serial form
        // the stride is 0, so all cells reuse one block in turn.
        p->self->SweepCell(uint32_t(c), &p->secondary[c % 4], p->self->m_cellScratch + c * p->stride);
    };
    return RunPieces(tasks, kBroadPhaseCellCount, cell, &cells);
}

void CCollisionBroadPhase::SweepCell(uint32_t cell, const float* secondary, S_BP_SUBSLAB_RECORD* scratch) {
    const S_BP_SUBSLAB_RECORD* records = m_subSlabs[cell / 4];
    const uint64_t count = m_subSlabCount[cell / 4];
    const float lo = secondary[0], hi = secondary[1];
    const int P = m_axisP, S = m_axisS;
    // One block of n records: refreshed records fill it from the front, resting ones
    // from the back; a sub-slab never holds more than n.
    S_BP_SUBSLAB_RECORD* dirty = scratch;
    S_BP_SUBSLAB_RECORD* end = scratch + *m_objectCount;
    uint64_t dirtyCount = 0, restingCount = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const S_BP_SUBSLAB_RECORD& r = records[i];
        if (!(lo < r.box.max[S] && r.box.min[S] < hi)) continue;
        // Choosing the end by valid separates refreshed from resting records in one pass, without
        // counting them first.
        S_BP_SUBSLAB_RECORD& copy = r.box.valid ? dirty[dirtyCount++] : *(end - ++restingCount);
        copy = r;
        copy.codeS = uint8_t((r.box.min[S] < lo ? 9 : 0) + (r.box.max[S] > hi ? 1 : 0));
    }
    S_BP_SUBSLAB_RECORD* resting = end - restingCount;
    auto byKey = [](const S_BP_SUBSLAB_RECORD& a, const S_BP_SUBSLAB_RECORD& b) { return a.key < b.key; };
    std::sort(dirty, dirty + dirtyCount, byKey);
    std::sort(resting, resting + restingCount, byKey);
    auto test = [&](const S_BP_SUBSLAB_RECORD& p, const S_BP_SUBSLAB_RECORD& q) {
        // If both boxes start before this cell on one axis, an earlier cell has the pair. It is
        // thus reported only where the later start lies on each axis. One of the two is a
        // refreshed box, which never starts before the first bound, so no pair is skipped
        // everywhere.
        if (p.codeP + q.codeP >= 18 || p.codeS + q.codeS >= 18) return;
        for (int a = 0; a < 3; ++a) {
            if (!(q.box.min[a] < p.box.max[a] && p.box.min[a] < q.box.max[a])) return;
        }
        EmitPair(cell, p.index, q.index);
    };
    for (uint64_t i = 0; i < dirtyCount; ++i) {
        const S_BP_SUBSLAB_RECORD& p = dirty[i];
        // The keys ascend, so the first box starting at or past p's end rules out all later ones.
        // Starting at i + 1 takes each refreshed pair once.
        for (uint64_t j = i + 1; j < dirtyCount && dirty[j].key < p.box.max[P]; ++j) test(p, dirty[j]);
        // Starts from 0 because a resting box that begins before p can still reach into it.
        // Resting boxes are never tested against each other.
        for (uint64_t j = 0; j < restingCount && resting[j].key < p.box.max[P]; ++j) test(p, resting[j]);
    }
}

// At the limit, or when memory is refused, the pair is dropped and the update still succeeds.
void CCollisionBroadPhase::EmitPair(uint32_t cell, uint16_t a, uint16_t b) {
    S_BP_PAIR_LIST& list = m_cellPairs[cell];
    if (list.count >= kBroadPhaseCellPairLimit) return;
    if (list.count == list.capacity) {
        // Steps of 128 reach the limit of 4096 exactly, after 32 of them.
        const uint32_t capacity = list.capacity + 128;
        void* block = list.items;
        if (!m_context->ReallocateBlock(&block, capacity * sizeof(uint32_t))) return;
        list.items = static_cast<uint32_t*>(block);
        list.capacity = capacity;
    }
    // The smaller index goes into the high half, so both orders give the same word: 7 and 3 become
    // 0x00030007.
    const uint32_t small = std::min(a, b), large = std::max(a, b);
    list.items[list.count++] = (small << 16) | large;
}

}  // namespace fzgl
