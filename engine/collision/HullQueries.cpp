/*
 * Answers questions about a placed convex hull by moving the question, not the hull: world points,
 * directions and rays go through the instance's inverse matrix, the stored vertices and faces are
 * scanned in hull space, and the winning point or normal is carried back. The local support,
 * support triple and local bounds queries skip both moves and stay in hull space. The ray queries
 * first ask the containment query where the ray starts, then scan the full face list. World bounds
 * and half extents build on the local bounds. Nothing is cached, so each call reads the hull
 * again.
 */
#include "engine/collision/HullQueries.h"

#include <cfloat>
#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

Vector4 HullToWorld(const S_SHAPE_INSTANCE& hull, const Vector4& local) {
    return TransformInstancePoint(hull.matrix, local, 0.0f);
}

// Calls visit(face) for the faces of the octant's list, or every face without a table;
// stops when visit answers false.
template <typename Visit>
void ForHullFacesOfOctant(const S_HULL_VIEW& hull, uint32_t octant, Visit visit) {
    if (hull.faceTable != 0) {
        const S_HULL_LIST list = HullFaceList(hull, octant);
        for (uint32_t i = 0; i < list.count; ++i) {
            if (!visit(ReadHullListEntry(hull, list, i))) return;
        }
        return;
    }
    for (uint32_t f = 0; f < hull.faceCount; ++f) {
        if (!visit(f)) return;
    }
}

// Running result of one face search. The direction must be set, in hull space, before the search
// starts. best holds the vertex indices of the leading face, ties counts the faces level with it
// (0 means none was accepted), and largest and smallest follow the extreme vertices of that whole
// group along the direction.
struct FaceSearchState {
    Vector4 direction;
    uint16_t best[3] = {0, 0, 0};
    uint32_t ties = 0;
    float bestDot = -FLT_MAX;
    float largest = -FLT_MAX, smallest = FLT_MAX;
    uint32_t largestVertex = 0, smallestVertex = 0;
};

// Ranks faces by the dot of their normal with the direction, dropping those that point against it.
// The first face with d >= 0 is accepted because bestDot starts at -FLT_MAX.
void SearchHullFaces(const S_HULL_VIEW& hull, FaceSearchState* s) {
    ForHullFacesOfOctant(hull, DirectionOctant(s->direction), [&](uint32_t f) {
        S_TRIANGLE t;
        GetHullFaceTriangle(hull, f, &t);
        const float d = Dot3V(t.plane.nd, s->direction);
        if (d < 0.0f) return true;
        uint16_t idx[3];
        ReadHullFace(hull, f, idx);
        // A clear winner opens a new group, so both extremes restart; otherwise vertices of a
        // beaten face could survive as largest or smallest.
        if (d > s->bestDot + COLLISION_EPSILON) {
            s->ties = 1;
            for (int k = 0; k < 3; ++k) s->best[k] = idx[k];
            s->bestDot = d;
            s->largest = -FLT_MAX;
            s->smallest = FLT_MAX;
        } else if (std::fabs(d - s->bestDot) <= COLLISION_FINE_EPSILON) {
            // A tie leaves bestDot alone: later faces are still measured against the face that
            // opened the group, so a chain of small differences cannot drift.
            ++s->ties;
        } else {
            return true;
        }
        for (int k = 0; k < 3; ++k) {
            const float p = Dot3V(ReadHullVertex(hull, idx[k]), s->direction);
            if (p > s->largest) {
                s->largest = p;
                s->largestVertex = idx[k];
            }
            if (p < s->smallest) {
                s->smallest = p;
                s->smallestVertex = idx[k];
            }
        }
        return true;
    });
}

}  // namespace

void GetHullFaceTriangle(const S_HULL_VIEW& hull, uint32_t face, S_TRIANGLE* out) {
    uint16_t idx[3];
    ReadHullFace(hull, face, idx);
    for (int k = 0; k < 3; ++k) out->vertex[k] = ReadHullVertex(hull, idx[k]);
    // The plane is derived from the vertices, so they have to be filled in first.
    UpdateTrianglePlane(out);
}

// Multiplies the direction as a row vector by the upper rows of the inverse and leaves out row 3,
// the translation, which must not shift a direction. A placement that scales also changes the
// length, so a caller that needs a unit vector normalises the result.
Vector4 DirectionToMeshLocal(const S_SHAPE_INSTANCE& record, const Vector4& direction) {
    Matrix44 inverse = GetInstanceInverse(record);
    const float(*m)[4] = inverse.m;
    return Vector4{direction.x * m[0][0] + direction.y * m[1][0] + direction.z * m[2][0],
                   direction.x * m[0][1] + direction.y * m[1][1] + direction.z * m[2][1],
                   direction.x * m[0][2] + direction.y * m[1][2] + direction.z * m[2][2], direction.w};
}

// Keeps the vertex with the largest dot; the strict comparison lets the first of equal vertices
// win. Only the order of the dots matters, so the direction need not be unit length. Vertex 0 is
// read even when nothing was considered, so the hull needs at least one vertex.
Vector4* ConvexMeshSupportLocal(const S_SHAPE_INSTANCE& record, Vector4* out, const Vector4& direction,
                                uint32_t* vertex) {
    const S_HULL_VIEW& hull = HullOf(record);
    float best = -FLT_MAX;
    uint32_t bestVertex = 0;
    auto consider = [&](uint32_t i) {
        const float d = Dot3V(ReadHullVertex(hull, i), direction);
        if (d > best) {
            best = d;
            bestVertex = i;
        }
    };
    if (hull.hasVertexTable) {
        const S_HULL_LIST list = HullVertexList(hull, DirectionOctant(direction));
        for (uint32_t i = 0; i < list.count; ++i) consider(ReadHullListEntry(hull, list, i));
    } else {
        for (uint32_t i = 0; i < hull.vertexCount; ++i) consider(i);
    }
    *out = ReadHullVertex(hull, bestVertex);
    if (vertex != nullptr) *vertex = bestVertex;
    return out;
}

Vector4* ConvexMeshSupport(const S_SHAPE_INSTANCE& hull, Vector4* out, const Vector4& direction, uint32_t* vertex) {
    Vector4 local;
    ConvexMeshSupportLocal(hull, &local, DirectionToMeshLocal(hull, direction), vertex);
    *out = HullToWorld(hull, local);
    return out;
}

// Direction and points are both in hull space here. The three best vertices are kept in falling
// order: dots 2, 5, 3, 4 leave {2}, {5, 2}, {5, 3, 2} and finally {5, 4, 3}.
void ConvexMeshSupportTriple(const S_SHAPE_INSTANCE& record, S_HULL_SUPPORT_TRIPLE* out, const Vector4& direction) {
    const S_HULL_VIEW& hull = HullOf(record);
    float best[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    uint32_t which[3] = {0, 0, 0};
    uint32_t entered = 0;
    for (uint32_t i = 0; i < hull.vertexCount; ++i) {
        const float d = Dot3V(ReadHullVertex(hull, i), direction);
        int slot = -1;
        for (int k = 0; k < 3 && slot < 0; ++k) {
            if (d > best[k]) slot = k;
        }
        if (slot < 0) continue;
        // Shifts from the end, so no entry is overwritten before it has moved down.
        for (int k = 2; k > slot; --k) {
            best[k] = best[k - 1];
            which[k] = which[k - 1];
        }
        best[slot] = d;
        which[slot] = i;
        if (entered < 3) ++entered;
    }
    // A hull of two vertices gives a count of 2; points past the count are left unwritten.
    for (uint32_t k = 0; k < entered; ++k) out->points[k] = ReadHullVertex(hull, which[k]);
    out->count = static_cast<uint8_t>(entered);
}

// Yields the three vertices of a single best face, two extreme vertices when several faces are
// level, one when those coincide, or none. Only the first count entries of points and vertices are
// written.
void ConvexMeshContactFaceIndexed(const S_SHAPE_INSTANCE& record, S_HULL_POINTS* out, uint32_t vertices[3],
                                  const Vector4& direction) {
    const S_HULL_VIEW& hull = HullOf(record);
    FaceSearchState s;
    Vector4 local = WithW(DirectionToMeshLocal(record, direction), 0.0f);
    // The search compares dots with fixed tolerances, so the direction is brought to unit length
    // first; a zero direction is passed on as it is to avoid dividing by zero.
    const float len = std::sqrt(Dot3V(local, local));
    s.direction = len > 0.0f ? local * (1.0f / len) : local;
    SearchHullFaces(hull, &s);
    uint32_t chosen[3];
    uint32_t count;
    if (s.ties == 0) {
        count = 0;  // no face faces the direction
    } else if (s.ties == 1) {
        count = 3;
        for (int k = 0; k < 3; ++k) chosen[k] = s.best[k];
    } else {
        // With a zero direction each vertex projects to 0, so both extremes stay on the first
        // vertex visited and the count is 1.
        chosen[0] = s.largestVertex;
        chosen[1] = s.smallestVertex;
        count = s.largestVertex == s.smallestVertex ? 1 : 2;
    }
    for (uint32_t k = 0; k < count; ++k) {
        out->points[k] = HullToWorld(record, ReadHullVertex(hull, chosen[k]));
        if (vertices != nullptr) vertices[k] = chosen[k];
    }
    out->count = count;
}

void ConvexMeshContactFace(const S_SHAPE_INSTANCE& hull, S_HULL_POINTS* out, const Vector4& direction) {
    ConvexMeshContactFaceIndexed(hull, out, nullptr, direction);
}

bool ConvexMeshContainsPoint(const S_SHAPE_INSTANCE& record, const Vector4& point) {
    const S_HULL_VIEW& hull = HullOf(record);
    const Vector4 p = TransformInstancePoint(GetInstanceInverse(record), point, 0.0f);
    bool inside = true;
    // The local point doubles as the direction from the hull's origin that selects the octant.
    ForHullFacesOfOctant(hull, DirectionOctant(p), [&](uint32_t f) {
        S_TRIANGLE t;
        GetHullFaceTriangle(hull, f, &t);
        // The plane value is positive outside, so a point exactly on a face counts as inside. One
        // positive face settles the answer and ends the walk; with no face visited the answer
        // stays true.
        if (Dot3V(t.plane.nd, p) + t.plane.nd.w > 0.0f) inside = false;
        return inside;
    });
    return inside;
}

// Compares squared distances in hull space to the triangles of the visited faces, so a point
// inside the hull is also moved to the surface. If no face is visited, the point itself comes back
// with face 0.
Vector4* ConvexMeshClosestPoint(const S_SHAPE_INSTANCE& record, Vector4* out, const Vector4& point, uint32_t* face) {
    const S_HULL_VIEW& hull = HullOf(record);
    const Vector4 p = TransformInstancePoint(GetInstanceInverse(record), point, 0.0f);
    float best = FLT_MAX;
    Vector4 bestPoint = p;
    uint32_t bestFace = 0;
    ForHullFacesOfOctant(hull, DirectionOctant(p), [&](uint32_t f) {
        S_TRIANGLE t;
        GetHullFaceTriangle(hull, f, &t);
        Vector4 q;
        GetClosestPointOnTriangle(t, &q, p);
        const Vector4 d = WithW(q - p, 0.0f);
        const float dd = Dot3V(d, d);
        if (dd < best) {
            best = dd;
            bestPoint = q;
            bestFace = f;
        }
        return true;
    });
    *out = HullToWorld(record, bestPoint);
    if (face != nullptr) *face = bestFace;
    return out;
}

void ConvexMeshLocalBounds(const S_HULL_VIEW& hull, S_AABB* out) {
    Vector4 mx{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}, mn{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    for (uint32_t i = 0; i < hull.vertexCount; ++i) {
        const Vector4 v = ReadHullVertex(hull, i);
        mx = Vector4{std::fmax(mx.x, v.x), std::fmax(mx.y, v.y), std::fmax(mx.z, v.z), std::fmax(mx.w, v.w)};
        mn = Vector4{std::fmin(mn.x, v.x), std::fmin(mn.y, v.y), std::fmin(mn.z, v.z), std::fmin(mn.w, v.w)};
    }
    // Half extents grow by 0.1 percent about the centre: x from -2 to 4 has centre 1 and half
    // 3.003, giving -2.003 to 4.003.
    const Vector4 half = (mx - mn) * (0.5f * 1.001f);
    const Vector4 centre = (mx + mn) * 0.5f;
    out->maximum = centre + half;
    out->minimum = centre - half;
}

// Encloses the transformed local box rather than the transformed vertices, so under rotation the
// result can be looser than the hull itself.
void ConvexMeshWorldBounds(const S_SHAPE_INSTANCE& hull, S_AABB* out) {
    S_AABB local;
    ConvexMeshLocalBounds(HullOf(hull), &local);
    S_ORIENTED_BOX box;
    AabbToOrientedBox(&box, local);
    TransformOrientedBox(&box, hull.matrix);
    GetOrientedBoxAabb(box, out);
}

void ConvexMeshHalfExtents(const S_SHAPE_INSTANCE& hull, Vector4* out) {
    S_AABB world;
    ConvexMeshWorldBounds(hull, &world);
    *out = (world.maximum - world.minimum) * 0.5f;
}

// Returns the first face hit without comparing distances. This relies on convexity: a ray from
// outside enters through one facing side, and a ray from inside leaves through one side facing
// away. The outputs stay untouched on a miss.
bool CastRayConvexMesh(Vector4* point, Vector4* normal, const S_SHAPE_INSTANCE& record, const S_RAY& ray) {
    const S_HULL_VIEW& hull = HullOf(record);
    const bool inside = ConvexMeshContainsPoint(record, ray.origin);
    S_RAY local = ray;
    TransformRay(&local, GetInstanceInverse(record));
    for (uint32_t f = 0; f < hull.faceCount; ++f) {
        S_TRIANGLE t;
        GetHullFaceTriangle(hull, f, &t);
        const bool facingAway = Dot3V(t.plane.nd, local.direction) > 0.0f;
        // From inside, only faces pointing along the ray are tried; from outside, only the others.
        if (facingAway != inside) continue;
        Vector4 hit;
        if (!IntersectRayTriangle(&hit, t, local)) continue;
        // w 1 lets the matrix translation act on the point, w 0 keeps it off the normal.
        Vector4 p = WithW(hit, 1.0f), n = WithW(t.plane.nd, 0.0f), wp, wn;
        Vector4Transform(&wp, &record.matrix, &p);
        Vector4Transform(&wn, &record.matrix, &n);
        const float len = std::sqrt(Dot3V(wn, wn));
        *point = WithW(wp, 1.0f);
        *normal = len > 0.0f ? WithW(wn * (1.0f / len), 0.0f) : WithW(wn, 0.0f);
        return true;
    }
    return false;
}

// A start inside the hull is a hit at once, whereas the cast above still has to find an exit face.
bool RayHitsConvexMesh(const S_SHAPE_INSTANCE& record, const S_RAY& ray) {
    if (ConvexMeshContainsPoint(record, ray.origin)) return true;
    const S_HULL_VIEW& hull = HullOf(record);
    S_RAY local = ray;
    TransformRay(&local, GetInstanceInverse(record));
    for (uint32_t f = 0; f < hull.faceCount; ++f) {
        S_TRIANGLE t;
        GetHullFaceTriangle(hull, f, &t);
        if (Dot3V(t.plane.nd, local.direction) > 0.0f) continue;
        Vector4 hit;
        if (IntersectRayTriangle(&hit, t, local)) return true;
    }
    return false;
}

void SetAabbHalfExtents(S_AABB* box, const Vector4& halfExtents) {
    // The centre is taken before either corner is overwritten.
    const Vector4 centre = (box->maximum + box->minimum) * 0.5f;
    box->maximum = centre + halfExtents;
    box->minimum = centre - halfExtents;
}

float ClampFloat(float x, float low, float high) {
    // NaN fails both comparisons and would otherwise be returned, so it is sent to low explicitly.
    if (x < low || std::isnan(x)) return low;
    if (x >= high) return high;
    return x;
}

}  // namespace fzgl
