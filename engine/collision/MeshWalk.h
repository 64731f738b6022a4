#pragma once
// The walks of a triangle-mesh tree, one template per walk shape, each keeping one visit
// order: within a node, leaf children are scanned at once in slot order and inner
// children that pass the node test are noted, then descended in slot order. Hit order
// is observable (first hits, ties), so every query of a shape shares its walk.

#include <cstdint>

#include "engine/collision/MeshImage.h"

namespace fzgl {

// Triangles of one leaf in order, built in the instance's winding; stops (true) at the
// first step that answers true. The step gets the triangle, its index and the stored
// (unmirrored) index triple.
template <typename Step>
bool ScanMeshLeaf(const S_MESH_VIEW& mesh, const S_MESH_NODE& leaf, bool mirrored, Step& step) {
    for (uint32_t i = 0; i < leaf.triangleCount; ++i) {
        const uint32_t t = leaf.firstTriangle + i;
        S_TRIANGLE triangle;
        GetMeshTriangle(mesh, t, mirrored, &triangle);
        uint16_t indices[3];
        ReadMeshTriangleIndices(mesh, t, indices);
        if (step(triangle, t, indices)) return true;
    }
    return false;
}

namespace meshwalk {

template <typename Enter, typename EnterLeaf, typename Step>
bool DescendMeshNodes(const S_MESH_VIEW& mesh, uint32_t offset, const S_MESH_NODE& node, bool mirrored,
                     Enter& enter, EnterLeaf& enterLeaf, Step& step) {
    uint32_t noted[kMeshMaxChildren];
    uint32_t count = 0;
    const uint32_t first = offset + node.firstChild * kMeshNodeSize;
    for (uint32_t c = 0; c < node.childCount; ++c) {
        const uint32_t at = first + c * kMeshNodeSize;
        const S_MESH_NODE child = ReadMeshNode(mesh, at);
        if (child.childCount == 0) {
            if (enterLeaf(child.box) && ScanMeshLeaf(mesh, child, mirrored, step)) return true;
        } else if (enter(child.box)) {
            noted[count++] = at;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (DescendMeshNodes(mesh, noted[i], ReadMeshNode(mesh, noted[i]), mirrored, enter, enterLeaf, step)) {
            return true;
        }
    }
    return false;
}

// A point's descent: inner children are entered when the point lies strictly inside
// their box widened by COLLISION_EPSILON; leaf children are visited at once.
template <typename LeafVisit>
bool DescendMeshNodesForPoint(const S_MESH_VIEW& mesh, uint32_t offset, const S_MESH_NODE& node, const Vector4& p,
                             LeafVisit& leafVisit) {
    uint32_t noted[kMeshMaxChildren];
    uint32_t count = 0;
    const float e = COLLISION_EPSILON;
    const uint32_t first = offset + node.firstChild * kMeshNodeSize;
    for (uint32_t c = 0; c < node.childCount; ++c) {
        const uint32_t at = first + c * kMeshNodeSize;
        const S_MESH_NODE child = ReadMeshNode(mesh, at);
        if (child.childCount == 0) {
            if (!leafVisit(child)) return true;
            continue;
        }
        const S_AABB& b = child.box;
        if (b.minimum.x - e < p.x && p.x < b.maximum.x + e && b.minimum.y - e < p.y && p.y < b.maximum.y + e &&
            b.minimum.z - e < p.z && p.z < b.maximum.z + e) {
            noted[count++] = at;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (DescendMeshNodesForPoint(mesh, noted[i], ReadMeshNode(mesh, noted[i]), p, leafVisit)) return true;
    }
    return false;
}

}  // namespace meshwalk

// Depth first from the root: enter(box) decides for inner nodes (the root included),
// enterLeaf(box) for leaves (shape queries scan every leaf they meet and let the
// per-triangle step cull; rays test the leaf box first). True when a step stopped it.
template <typename Enter, typename EnterLeaf, typename Step>
bool WalkMeshTree(const S_MESH_VIEW& mesh, bool mirrored, Enter enter, EnterLeaf enterLeaf, Step step) {
    const S_MESH_NODE root = ReadMeshNode(mesh, mesh.root);
    if (root.childCount == 0) return enterLeaf(root.box) && ScanMeshLeaf(mesh, root, mirrored, step);
    if (!enter(root.box)) return false;
    return meshwalk::DescendMeshNodes(mesh, mesh.root, root, mirrored, enter, enterLeaf, step);
}

// The point walk (mesh space): leafVisit(leaf node) answers false to end the search.
// The root is always entered (a root leaf is visited directly). True when a leaf ended
// the search.
template <typename LeafVisit>
bool WalkMeshTreeForPoint(const S_MESH_VIEW& mesh, const Vector4& point, LeafVisit leafVisit) {
    const S_MESH_NODE root = ReadMeshNode(mesh, mesh.root);
    if (root.childCount == 0) return !leafVisit(root);
    return meshwalk::DescendMeshNodesForPoint(mesh, mesh.root, root, point, leafVisit);
}

inline bool MeshWalkAlways(const S_AABB&) { return true; }

}  // namespace fzgl
