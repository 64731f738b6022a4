#pragma once
// The stage's object groups filed under the eye regions their boxes touch, so that a view
// walks only the groups of the regions seen from the camera's region whose ground
// rectangle meets its frustum, each group once. Far, mid-distance and always-listed groups
// sit on lists of their own that every view takes; the water groups have a list for the
// water-height query. One fixed record, built once per stage load.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CStageAreaData;
struct SStageObjectGroup;

struct SStageSectorGrid {
    static constexpr std::uint32_t kNodes = 10240;
    static constexpr std::uint32_t kRegions = 128;
    // The visited sets hold one bit a group: groups from here on are never filed.
    static constexpr std::uint32_t kMaxGroups = 5120;
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint16_t kNone = 0xFFFF;
    static constexpr float kCellSize = 500.0f;
    static constexpr float kRegionTop = 30000.0f;

    struct SNode {
        std::uint16_t group;
        std::uint16_t next;
        std::uint16_t viewNext[kViews];
        std::uint16_t self;
    };

    SNode nodes[kNodes];
    std::uint16_t regionHead[kRegions];
    std::uint16_t farHead;
    std::uint16_t midHead;
    std::uint16_t alwaysHead;
    std::uint16_t freeHead;
    std::uint16_t waterHead;
    std::uint16_t visibleHead[kViews];
    std::uint16_t nextFresh;
    std::uint64_t visited[kViews][kMaxGroups / 64];
    // Per region: min cell x, min cell z, max cell x, max cell z; (255, 255, 0, 0) empty.
    std::uint8_t regionRect[kRegions][4];
    SStageObjectGroup* groups;
    std::uint32_t groupCount;
    std::uint8_t rectanglesValid;

    void Clear();
    // Cleared, then the region rectangles from the area's cells and every group filed in
    // index order. Without area data no group can be placed in a region: the groups that
    // would go there are filed on the always list instead, so that they still draw.
    void Build(SStageObjectGroup* groupArray, std::uint32_t count, const CStageAreaData* area);
    void ComputeSectorRects(const CStageAreaData& area);
    // False when a node could not be had (the group is then missing from some list).
    bool Insert(const SStageObjectGroup& group, const CStageAreaData* area);
    // The view's visible list: the regions the eye region sees (every region for -1 or
    // while the alternate lighting is on) whose rectangle meets the frustum of
    // viewProjection, then the far, mid and always lists.
    void BuildVisible(std::uint32_t view, const Matrix44& viewProjection, std::int32_t eyeRegion, bool alternateLighting,
                      const CStageAreaData* area);

    // Walking a list: from its head along next (or the view's link) to kNone.
    SStageObjectGroup* GroupOf(std::uint16_t node) const;
    std::uint16_t NextVisible(std::uint32_t view, std::uint16_t node) const {
        return node < kNodes ? nodes[node].viewNext[view % kViews] : kNone;
    }
    std::uint16_t Next(std::uint16_t node) const { return node < kNodes ? nodes[node].next : kNone; }
    std::uint32_t CountNodesInUse() const;

private:
    std::uint16_t Allocate(std::uint16_t group);
    bool Push(std::uint16_t* head, std::uint16_t group);
    void Append(std::uint32_t view, std::uint16_t head);
};
