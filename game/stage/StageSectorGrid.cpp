/*
 * Files object groups into singly linked lists that share one node array, then strings together a
 * list of what each view can see. Build runs first, because it clears the heads and links that
 * Insert pushes onto and sets the rectangles that BuildVisible tests. BuildVisible can then run
 * for each view, since it rewrites only that view's head, visited bits and links. GroupOf turns a
 * node of any list back into its group through the array given to Build, which must outlive the
 * grid's use.
 */
#include "game/stage/StageSectorGrid.h"

#include "engine/collision/Frustum.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageObjectManager.h"

#include <cstring>

void SStageSectorGrid::Clear() {
    for (std::uint32_t i = 0; i < kNodes; ++i)
        nodes[i] = SNode{kNone, kNone, {kNone, kNone}, static_cast<std::uint16_t>(i)};
    for (std::uint16_t& head : regionHead) head = kNone;
    farHead = midHead = alwaysHead = freeHead = waterHead = kNone;
    visibleHead[0] = visibleHead[1] = kNone;
    nextFresh = 0;
    std::memset(visited, 0, sizeof visited);
    // The empty rectangle is inverted, so the first cell of a region lowers the minimum and raises
    // the maximum in one pass.
    for (auto& rect : regionRect) {
        rect[0] = rect[1] = 255;
        rect[2] = rect[3] = 0;
    }
    groups = nullptr;
    groupCount = 0;
    rectanglesValid = 1;
}

void SStageSectorGrid::ComputeSectorRects(const CStageAreaData& area) {
    // Cell coordinates are stored in bytes, so columns and rows past 255 are left out rather than
    // wrapped.
    const std::uint32_t width = area.GetWidth() < 256 ? area.GetWidth() : 256;
    const std::uint32_t height = area.GetHeight() < 256 ? area.GetHeight() : 256;
    for (std::uint32_t z = 0; z < height; ++z) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* triple = area.GetCell(x, z).EyeRegionTriple();
            // Only the second and third bytes of the triple widen rectangles; a negative value
            // means no region, and the signed byte keeps the index below 128.
            for (std::uint32_t k = 1; k <= 2; ++k) {
                const auto region = static_cast<std::int8_t>(triple[k]);
                if (region < 0) continue;
                std::uint8_t* rect = regionRect[region];
                const auto cx = static_cast<std::uint8_t>(x), cz = static_cast<std::uint8_t>(z);
                if (cx < rect[0]) rect[0] = cx;
                if (cz < rect[1]) rect[1] = cz;
                if (cx > rect[2]) rect[2] = cx;
                if (cz > rect[3]) rect[3] = cz;
            }
        }
    }
}

void SStageSectorGrid::Build(SStageObjectGroup* groupArray, std::uint32_t count, const CStageAreaData* area) {
    Clear();
    groups = groupArray;
    groupCount = count;
    if (area != nullptr) ComputeSectorRects(*area);
    rectanglesValid = 1;
    for (std::uint32_t g = 0; g < count && groupArray != nullptr; ++g) (void)Insert(groupArray[g], area);
}

std::uint16_t SStageSectorGrid::Allocate(std::uint16_t group) {
    std::uint16_t node = kNone;
    if (freeHead != kNone) {
        node = freeHead;
        freeHead = nodes[node].next;
    } else if (nextFresh < kNodes) {
        node = nextFresh++;
    } else {
        return kNone;
    }
    nodes[node] = SNode{group, kNone, {kNone, kNone}, node};
    return node;
}

bool SStageSectorGrid::Push(std::uint16_t* head, std::uint16_t group) {
    const std::uint16_t node = Allocate(group);
    if (node == kNone) return false;
    // Pushing at the front means a list runs in the reverse of filing order.
    nodes[node].next = *head;
    *head = node;
    return true;
}

bool SStageSectorGrid::Insert(const SStageObjectGroup& group, const CStageAreaData* area) {
    // Groups past the visited sets could be listed twice in a view: they are left out.
    if (group.index < 0 || static_cast<std::uint32_t>(group.index) >= kMaxGroups) return false;
    const auto index = static_cast<std::uint16_t>(group.index);
    bool ok = true;
    if ((group.flags & SStageObjectGroup::kWater) != 0) ok &= Push(&waterHead, index);
    // The push stands before ok so that a group whose water node failed is still filed here. Far
    // wins over mid, and mid over always.
    if ((group.flags & SStageObjectGroup::kFarClass) != 0) return Push(&farHead, index) && ok;
    if ((group.flags & SStageObjectGroup::kMidClass) != 0) return Push(&midHead, index) && ok;
    if ((group.flags & SStageObjectGroup::kAlwaysListed) != 0 || area == nullptr) return Push(&alwaysHead, index) && ok;
    std::uint32_t mask[4];
    area->CollectRegions(mask, group.boxMin, group.boxMax);
    for (std::uint32_t r = 0; r < kRegions; ++r)
        if ((mask[r / 32] >> (r % 32) & 1u) != 0) ok &= Push(&regionHead[r], index);
    return ok;
}

// A group touching several regions has a node in each, and the visited bit lets only the first one
// met join the view. Group 130, for example, is bit 2 of word 2. The visible chain uses viewNext,
// so the filed lists stay intact for the other view.
void SStageSectorGrid::Append(std::uint32_t view, std::uint16_t head) {
    for (std::uint16_t node = head; node != kNone && node < kNodes; node = nodes[node].next) {
        const std::uint16_t g = nodes[node].group;
        if (g >= kMaxGroups) continue;
        std::uint64_t& word = visited[view][g / 64];
        const std::uint64_t bit = std::uint64_t{1} << (g % 64);
        if ((word & bit) != 0) continue;
        word |= bit;
        nodes[node].viewNext[view] = visibleHead[view];
        visibleHead[view] = node;
    }
}

void SStageSectorGrid::BuildVisible(std::uint32_t view, const Matrix44& viewProjection, std::int32_t eyeRegion,
                                    bool alternateLighting, const CStageAreaData* area) {
    view %= kViews;
    std::uint32_t mask[4] = {~0u, ~0u, ~0u, ~0u};
    if (!alternateLighting && eyeRegion >= 0 && area != nullptr) area->GetRegionRecordA(mask, eyeRegion);
    visibleHead[view] = kNone;
    std::memset(visited[view], 0, sizeof visited[view]);
    fzgl::S_FRUSTUM frustum;
    fzgl::BuildFrustum(&frustum, viewProjection, false, fzgl::FRUSTUM_NEAR_Z_ZERO);
    for (std::uint32_t r = 0; r < kRegions; ++r) {
        // Region 37 is bit 5 of mask word 1.
        if ((mask[r / 32] >> (r % 32) & 1u) == 0 || regionHead[r] == kNone) continue;
        if (rectanglesValid != 0) {
            const std::uint8_t* rect = regionRect[r];
            // A region no cell names keeps the empty rectangle: nothing of it is seen.
            if (rect[0] > rect[2] || rect[1] > rect[3]) continue;
            fzgl::S_AABB box;
            // The maximum cell is inclusive, hence the added one: cells 2 to 4 in x span 1000 to
            // 2500.
            box.minimum = Vector4{rect[0] * kCellSize, 0.0f, rect[1] * kCellSize, 1.0f};
            box.maximum = Vector4{(rect[2] + 1) * kCellSize, kRegionTop, (rect[3] + 1) * kCellSize, 1.0f};
            if (!fzgl::IsAabbInFrustum(box, frustum)) continue;
        }
        Append(view, regionHead[r]);
    }
    // These three lists skip the region mask and the frustum test, but still pass through the
    // visited bits.
    Append(view, farHead);
    Append(view, midHead);
    Append(view, alwaysHead);
}

SStageObjectGroup* SStageSectorGrid::GroupOf(std::uint16_t node) const {
    if (node >= kNodes || groups == nullptr) return nullptr;
    const std::uint16_t g = nodes[node].group;
    return g < groupCount ? &groups[g] : nullptr;
}

// Nodes are handed out from nextFresh upwards, so those in use are the ones ever taken less those
// on the free list.
std::uint32_t SStageSectorGrid::CountNodesInUse() const {
    std::uint32_t free = 0;
    for (std::uint16_t node = freeHead; node != kNone && node < kNodes; node = nodes[node].next) ++free;
    return nextFresh - free;
}
