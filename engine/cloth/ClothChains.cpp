/*
 * Strings cloth particles into column and row chains and removes the stretch of an open chain in
 * one tridiagonal solve rather than link by link. The builders walk the neighbour table and lay
 * the chains one behind the other; MeasureChainWork makes the same walk beforehand to size that
 * area. UpdateChainLinks then stores each link's direction, stretch and bend in the nodes, and the
 * position, velocity and stretch-limit passes read those stored values. It therefore has to run
 * before them, and again once the points have moved.
 */
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothTridiagonal.h"

#include <cmath>

namespace fzgl {

namespace {

bool ChainNext(std::uint32_t next, std::uint32_t N) { return next != kClothNoNeighbour && next < N; }

// Walks one chain from s (the walk bounded by N); appends nodes when `out` is given.
std::uint32_t WalkChain(std::int32_t start, std::uint32_t N, const S_CLOTH_NEIGHBOURS* nb, bool column,
                        S_CLOTH_CHAIN_NODE* out, bool* ring) {
    *ring = false;
    // A negative or out-of-range start gives an empty chain, which the solvers skip because they
    // need at least two nodes.
    if (start < 0 || static_cast<std::uint32_t>(start) >= N) return 0;
    const std::uint32_t s = static_cast<std::uint32_t>(start);
    std::uint32_t p = s, count = 0;
    // The count also ends a walk that loops back to a node other than its start: with links 0, 1,
    // 2, 1 and N = 3 it stops after three nodes.
    while (count < N) {
        const S_CLOTH_NEIGHBOURS& n = nb[p];
        if (out != nullptr) {
            out[count] = S_CLOTH_CHAIN_NODE{};
            out[count].particle = p;
            out[count].restLength = column ? n.restToNextInColumn : n.restToNextInRow;
        }
        ++count;
        const std::uint32_t next = column ? n.nextInColumn : n.nextInRow;
        // Tested before ChainNext because the start is itself a valid index; otherwise a ring
        // would be walked again until N nodes were counted.
        if (next == s) {
            *ring = true;
            break;
        }
        if (!ChainNext(next, N)) break;
        p = next;
    }
    return count;
}

S_CLOTH_CHAIN* BuildChains(S_CLOTH_CHAIN* area, std::uint32_t count, std::uint32_t F, std::uint32_t N,
                           const S_CLOTH_NEIGHBOURS* neighbours, const std::int32_t* starts, bool column) {
    S_CLOTH_CHAIN* chain = area;
    for (std::uint32_t c = 0; c < count; ++c) {
        const std::int32_t s = starts[c];
        bool ring = false;
        // The node count is stored before ClothNextChain moves on, since chains differ in length.
        chain->nodeCount = WalkChain(s, N, neighbours, column, ClothChainNodes(chain), &ring);
        // A negative start becomes a huge unsigned value here, so an empty chain is not flagged as
        // fixed. Only the first node is compared with F; the solvers treat every later node as
        // free to move.
        chain->flags = (static_cast<std::uint32_t>(s) < F ? kClothChainFixedFirst : 0u) | (ring ? kClothChainRing : 0u);
        chain->unused[0] = chain->unused[1] = 0;
        chain = ClothNextChain(chain);
    }
    return chain;
}

// One chain's corrections from its link multipliers (positions or velocities).
void ApplyChainCorrections(S_CLOTH_CHAIN* chain, Vector4* points, const S_CLOTH_TRIDIAGONAL_ROW* rows, std::uint32_t m) {
    S_CLOTH_CHAIN_NODE* nodes = ClothChainNodes(chain);
    const bool fixed = (chain->flags & kClothChainFixedFirst) != 0;
    if (!fixed) points[nodes[0].particle] = ClothAdd(points[nodes[0].particle], ClothScale(nodes[0].direction, rows[0].rhs));
    // A link pulls its first end forward along its direction and its second end back, so an inner
    // node gets its own link's share minus that of the link before it.
    for (std::uint32_t k = 1; k < m; ++k) {
        Vector4& p = points[nodes[k].particle];
        p = ClothSub(ClothAdd(p, ClothScale(nodes[k].direction, rows[k].rhs)), ClothScale(nodes[k - 1].direction, rows[k - 1].rhs));
    }
    points[nodes[m].particle] = ClothSub(points[nodes[m].particle], ClothScale(nodes[m - 1].direction, rows[m - 1].rhs));
}

} // namespace

// The start list holds the column chains first, then the row chains. The walk is the builders'
// own, so the byte count matches what they write for the same section.
std::uint64_t MeasureChainWork(const S_CLOTH_SECTION& section, std::uint32_t* longest) {
    const std::uint32_t chains = section.columnChainCount + section.rowChainCount;
    std::uint64_t nodes = 0;
    std::uint32_t most = 0;
    for (std::uint32_t c = 0; c < chains; ++c) {
        bool ring = false;
        const std::uint32_t n =
            WalkChain(section.chainStarts[c], section.particleCount, section.neighbours, c < section.columnChainCount, nullptr, &ring);
        nodes += n;
        if (n > most) most = n;
    }
    if (longest != nullptr) *longest = most;
    return std::uint64_t{chains} * sizeof(S_CLOTH_CHAIN) + nodes * sizeof(S_CLOTH_CHAIN_NODE);
}

S_CLOTH_CHAIN* BuildColumnChains(S_CLOTH_CHAIN* area, std::uint32_t count, std::uint32_t F, std::uint32_t N,
                                 const S_CLOTH_NEIGHBOURS* neighbours, const std::int32_t* starts) {
    return BuildChains(area, count, F, N, neighbours, starts, true);
}

S_CLOTH_CHAIN* BuildRowChains(S_CLOTH_CHAIN* area, std::uint32_t count, std::uint32_t F, std::uint32_t N,
                              const S_CLOTH_NEIGHBOURS* neighbours, const std::int32_t* starts) {
    return BuildChains(area, count, F, N, neighbours, starts, false);
}

void UpdateChainLinks(S_CLOTH_CHAIN* chain, const Vector4* points) {
    const std::uint32_t count = chain->nodeCount;
    if (count < 2) return;
    const bool ring = (chain->flags & kClothChainRing) != 0;
    // A ring has one link more than an open chain: the last node connects back to node 0, which
    // the modulo below picks out.
    const std::uint32_t links = ring ? count : count - 1;
    S_CLOTH_CHAIN_NODE* nodes = ClothChainNodes(chain);
    for (std::uint32_t k = 0; k < links; ++k) {
        S_CLOTH_CHAIN_NODE& node = nodes[k];
        const Vector4 d = ClothSub(points[nodes[(k + 1) % count].particle], points[node.particle]);
        const float l2 = ClothLengthSq3(d);
        float L = l2;
        // Points within about 0.001 of each other give no usable direction, so the raw difference
        // is kept and the division avoided. The stretch then comes out close to minus the rest
        // length.
        if (l2 > 1e-6f) {
            L = std::sqrt(l2);
            node.direction = ClothScale(d, 1.0f / L);
        } else {
            node.direction = d;
        }
        node.stretch = L - node.restLength;
        // The first link has no predecessor yet and uses itself; an open chain's solve does not
        // read that value, and a ring's is replaced after the loop, once the last direction is
        // known.
        const Vector4& previous = k == 0 ? node.direction : nodes[k - 1].direction;
        node.negatedCosine = -ClothDot3(node.direction, previous);
    }
    if (ring) nodes[0].negatedCosine = -ClothDot3(nodes[0].direction, nodes[links - 1].direction);
}

void SolveChainPositions(S_CLOTH_CHAIN* chain, Vector4* points, S_CLOTH_TRIDIAGONAL_ROW* rows, float ringStiffness) {
    const std::uint32_t count = chain->nodeCount;
    if (count < 2) return;
    S_CLOTH_CHAIN_NODE* nodes = ClothChainNodes(chain);
    // The closing link would break the tridiagonal form, so a ring is only relaxed: each link
    // moves both ends by half its stored stretch times the stiffness, 0.1 each for a stretch of
    // 0.2 at stiffness 1.
    if (chain->flags & kClothChainRing) {
        for (std::uint32_t k = 0; k < count; ++k) {
            const Vector4 c = ClothScale(nodes[k].direction, 0.5f * ringStiffness * nodes[k].stretch);
            Vector4& a = points[nodes[k].particle];
            Vector4& b = points[nodes[(k + 1) % count].particle];
            a = ClothAdd(a, c);
            b = ClothSub(b, c);
        }
        return;
    }
    const std::uint32_t m = count - 1;
    // With a single link the system is one equation, solved here directly: the free end takes the
    // whole stretch, or two free ends take half each.
    if (m == 1) {
        const float s = nodes[0].stretch;
        Vector4& a = points[nodes[0].particle];
        Vector4& b = points[nodes[1].particle];
        if (chain->flags & kClothChainFixedFirst) {
            b = ClothSub(b, ClothScale(nodes[0].direction, s));
        } else {
            a = ClothAdd(a, ClothScale(nodes[0].direction, s * 0.5f));
            b = ClothSub(b, ClothScale(nodes[0].direction, s * 0.5f));
        }
        return;
    }
    // The diagonal counts the link's movable ends, and the neighbours couple through the negated
    // cosine. Points at x = 0, 1.5 and 3 with rest lengths 1 and the first fixed give the rows (1,
    // -1) and (-1, 2) with right sides 0.5; the solution 1.5 and 1 moves them to 0, 1 and 2.
    for (std::uint32_t k = 0; k < m; ++k) {
        rows[k].lower = k > 0 ? nodes[k].negatedCosine : 0.0f;
        rows[k].diagonal = k == 0 && (chain->flags & kClothChainFixedFirst) ? 1.0f : 2.0f;
        rows[k].upper = k + 1 < m ? nodes[k + 1].negatedCosine : 0.0f;
        rows[k].rhs = nodes[k].stretch;
    }
    SolveTridiagonal(rows, m);
    ApplyChainCorrections(chain, points, rows, m);
}

// Uses the position solve's matrix with the speed at which each link's ends separate as the right
// side, so that the correction cancels motion along the links. Rings are left unchanged.
void SolveChainVelocities(S_CLOTH_CHAIN* chain, Vector4* velocities, S_CLOTH_TRIDIAGONAL_ROW* rows) {
    const std::uint32_t count = chain->nodeCount;
    if (count < 2 || (chain->flags & kClothChainRing)) return;
    S_CLOTH_CHAIN_NODE* nodes = ClothChainNodes(chain);
    const std::uint32_t m = count - 1;
    const auto relative = [&](std::uint32_t k) {
        return ClothDot3(ClothSub(velocities[nodes[k + 1].particle], velocities[nodes[k].particle]), nodes[k].direction);
    };
    if (m == 1) {
        const float r = relative(0);
        Vector4& a = velocities[nodes[0].particle];
        Vector4& b = velocities[nodes[1].particle];
        if (chain->flags & kClothChainFixedFirst) {
            b = ClothSub(b, ClothScale(nodes[0].direction, r));
        } else {
            a = ClothAdd(a, ClothScale(nodes[0].direction, r * 0.5f));
            b = ClothSub(b, ClothScale(nodes[0].direction, r * 0.5f));
        }
        return;
    }
    for (std::uint32_t k = 0; k < m; ++k) {
        rows[k].lower = k > 0 ? nodes[k].negatedCosine : 0.0f;
        rows[k].diagonal = k == 0 && (chain->flags & kClothChainFixedFirst) ? 1.0f : 2.0f;
        rows[k].upper = k + 1 < m ? nodes[k + 1].negatedCosine : 0.0f;
        rows[k].rhs = relative(k);
    }
    SolveTridiagonal(rows, m);
    ApplyChainCorrections(chain, velocities, rows, m);
}

// Walks from the first node, which is not moved. The first link stretched beyond the limit, say by
// more than 0.2 for limit 0.1 and rest length 2, starts a snap that lasts to the chain's end,
// because each later node must follow its moved predecessor. Directions are kept; only lengths
// return to rest.
bool LimitChainStretch(S_CLOTH_CHAIN* chain, Vector4* positions, float stretchLimit) {
    const std::uint32_t count = chain->nodeCount;
    if (count < 2) return false;
    S_CLOTH_CHAIN_NODE* nodes = ClothChainNodes(chain);
    bool snapping = false;
    for (std::uint32_t k = 0; k + 1 < count; ++k) {
        positions[nodes[k].particle].w = 1.0f;
        if (!snapping && nodes[k].stretch > stretchLimit * nodes[k].restLength) snapping = true;
        if (snapping) {
            positions[nodes[k + 1].particle] =
                ClothAdd(positions[nodes[k].particle], ClothScale(nodes[k].direction, nodes[k].restLength));
            nodes[k].stretch = 0.0f;
        }
    }
    positions[nodes[count - 1].particle].w = 1.0f;
    return snapping;
}

} // namespace fzgl
