/*
 * Builds a bounding-box tree over triangles, serialises such a tree to bytes, and generates
 * terrain to fill one. The builder reorders triangles while it splits them, so the layout's own
 * triangle list, not the caller's, matches the leaf ranges. The writer takes the layout as given
 * and checks nothing, so counts and ranges must already be right if the image is to be well
 * formed.
 */
#include "tools/collision/MeshImageWriter.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "tools/collision/HeightFieldWriter.h"
#include "tools/collision/ImageBytes.h"

namespace collisiontest {

namespace {

float MeshLane(const Vector4& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The box must start inverted, at -FLT_MAX and FLT_MAX, so that the first point sets both corners.
void MeshGrowBox(MeshNodeLayout* node, const Vector4& p) {
    node->maximum = Vector4{std::max(node->maximum.x, p.x), std::max(node->maximum.y, p.y), std::max(node->maximum.z, p.z), 0};
    node->minimum = Vector4{std::min(node->minimum.x, p.x), std::min(node->minimum.y, p.y), std::min(node->minimum.z, p.z), 0};
}

// A pending subtree: the node number already reserved for it and its range in the triangle list.
struct MeshTreeWork {
    uint32_t node, first, count;
};

}  // namespace

std::vector<uint8_t> WriteMeshImage(const MeshImageLayout& layout) {
    const size_t nodesAt = 48;
    const size_t indexAt = nodesAt + 48 * layout.nodes.size();
    // Rounds up to 16 bytes. With one node and 3 triangles the indices start at 96 and end at 114,
    // so the vertices start at 128.
    const size_t vertexAt = (indexAt + 6 * layout.triangles.size() + 15) / 16 * 16;
    const size_t total = vertexAt + 16 * layout.vertices.size();
    std::vector<uint8_t> out(total, 0);
    std::memcpy(out.data(), "HVB_", 4);
    PutImageU32(out, 4, layout.version);
    PutImageU32(out, 12, static_cast<uint32_t>(total));
    PutImageU32(out, 20, static_cast<uint32_t>(nodesAt));
    PutImageU32(out, 24, static_cast<uint32_t>(layout.triangles.size()));
    PutImageU32(out, 28, static_cast<uint32_t>(indexAt));
    PutImageU32(out, 36, static_cast<uint32_t>(vertexAt));
    PutImageU32(out, 40, layout.planeOffsetField);
    for (size_t n = 0; n < layout.nodes.size(); ++n) {
        const MeshNodeLayout& node = layout.nodes[n];
        const size_t at = nodesAt + 48 * n;
        PutImagePoint(out, at, node.maximum);
        PutImagePoint(out, at + 16, node.minimum);
        PutImageU32(out, at + 32, node.childCount);
        // Stored as a distance in nodes from the parent: node 1 with its first child at 5 stores
        // 4. A leaf stores 0.
        PutImageU32(out, at + 36, node.childCount == 0 ? 0u : static_cast<uint32_t>(node.firstChild - n));
        PutImageU32(out, at + 40, node.triangleCount);
        PutImageU32(out, at + 44, node.firstTriangle);
    }
    for (size_t t = 0; t < layout.triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) PutImageU16(out, indexAt + 6 * t + 2 * k, layout.triangles[t][k]);
    }
    for (size_t v = 0; v < layout.vertices.size(); ++v) PutImagePoint(out, vertexAt + 16 * v, layout.vertices[v]);
    return out;
}

MeshImageLayout BuildMeshTree(const std::vector<Vector4>& vertices, std::vector<MeshTriangleIndices> triangles,
                            uint32_t fanOut, uint32_t leafSize) {
    MeshImageLayout layout;
    layout.vertices = vertices;
    // The sum of three coordinates is three times the centroid. Leaving out the division does not
    // matter, as the values are used just for ordering.
    auto centroid = [&](const MeshTriangleIndices& t, int axis) {
        return MeshLane(vertices[t[0]], axis) + MeshLane(vertices[t[1]], axis) + MeshLane(vertices[t[2]], axis);
    };
    layout.nodes.push_back(MeshNodeLayout{});
    // Breadth first, so the children of each node are consecutive.
    std::vector<MeshTreeWork> queue{{0, 0, static_cast<uint32_t>(triangles.size())}};
    for (size_t q = 0; q < queue.size(); ++q) {
        // Taken by value, because the push_back calls below can reallocate the queue.
        const MeshTreeWork w = queue[q];
        MeshNodeLayout node;
        node.maximum = Vector4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0};
        node.minimum = Vector4{FLT_MAX, FLT_MAX, FLT_MAX, 0};
        for (uint32_t t = w.first; t < w.first + w.count; ++t) {
            for (uint16_t i : triangles[t]) MeshGrowBox(&node, vertices[i]);
        }
        // An empty mesh also ends here, as a root leaf with no triangles and its box still
        // inverted.
        if (w.count <= leafSize) {
            node.triangleCount = w.count;
            node.firstTriangle = w.first;
            layout.nodes[w.node] = node;
            continue;
        }
        const Vector4 extent{node.maximum.x - node.minimum.x, node.maximum.y - node.minimum.y,
                             node.maximum.z - node.minimum.z, 0};
        // Ties prefer x, then y.
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
        // The sort stays within this node's range, so ranges of other subtrees are not disturbed.
        // Being stable, it keeps triangles with equal centroids in their earlier order, which
        // makes the tree reproducible.
        std::stable_sort(triangles.begin() + w.first, triangles.begin() + w.first + w.count,
                         [&](const MeshTriangleIndices& a, const MeshTriangleIndices& b) {
                             return centroid(a, axis) < centroid(b, axis);
                         });
        // No more groups than triangles, so no child is empty. fanOut must be at least 2, or a
        // range would never shrink.
        const uint32_t groups = std::min(fanOut, w.count);
        node.childCount = groups;
        node.firstChild = static_cast<uint32_t>(layout.nodes.size());
        layout.nodes[w.node] = node;
        uint32_t start = w.first;
        for (uint32_t g = 0; g < groups; ++g) {
            // Spreads the remainder evenly: 10 triangles in 4 groups end at 2, 5, 7 and 10. The
            // 64-bit product cannot overflow.
            const uint32_t end = w.first + static_cast<uint32_t>((uint64_t(w.count) * (g + 1)) / groups);
            // The child's number is the current node count, so the placeholder has to be pushed
            // right after. It is overwritten when the queue reaches this entry.
            queue.push_back({static_cast<uint32_t>(layout.nodes.size()), start, end - start});
            layout.nodes.push_back(MeshNodeLayout{});
            start = end;
        }
    }
    layout.triangles = std::move(triangles);
    return layout;
}

// Indices are 16 bits wide, so cells may be at most 255, which gives 256 * 256 vertices.
void MakeTerrainGrid(uint32_t cells, float cellSize, float amplitude, uint32_t seed, std::vector<Vector4>* vertices,
                     std::vector<MeshTriangleIndices>* triangles) {
    const std::vector<float> heights = MakeTerrainHeights(cells, amplitude, seed);
    const uint32_t side = cells + 1;
    const float half = 0.5f * cellSize * static_cast<float>(cells);
    vertices->clear();
    triangles->clear();
    for (uint32_t z = 0; z < side; ++z) {
        for (uint32_t x = 0; x < side; ++x) {
            vertices->push_back(Vector4{float(x) * cellSize - half, heights[z * side + x], float(z) * cellSize - half, 0});
        }
    }
    for (uint32_t z = 0; z < cells; ++z) {
        for (uint32_t x = 0; x < cells; ++x) {
            // With 2 cells a row has 3 vertices, so the first square has corners 0, 1, 3, 4 and
            // yields {0, 3, 1} and {1, 3, 4}.
            const uint16_t a = static_cast<uint16_t>(z * side + x), b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
            // Counter-clockwise seen from above (+y).
            triangles->push_back({a, c, b});
            triangles->push_back({b, c, d});
        }
    }
}

}  // namespace collisiontest
