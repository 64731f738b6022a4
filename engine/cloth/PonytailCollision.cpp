/*
 * Keeps a chain of segments out of collision shapes, either as a swept test within a step or as a
 * direct push when the chain is placed anew. The end of segment i is stored as the origin (row 3)
 * of segment i + 1, so both functions work on that row and handle the last end through a separate
 * point. A pinned last end is not pushed.
 */
#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/math/MathMatrix.h"

#include <cstring>

namespace fzgl {

namespace {

// The predicted point of segment i lives in row 3 of its inverse until the move.
Vector4 Predicted(const S_PONYTAIL_JOINT& J) { return ClothRow(J.inverse, 3); }

} // namespace

void CollidePonytail(std::uint32_t n, S_PONYTAIL_JOINT* segments, std::uint32_t shapeCount, S_CLOTH_CONTACT* contacts,
                     S_CLOTH_COLLISION_SHAPE* shapes, float h, float friction, Vector4* end, bool pinned) {
    const float c = h > 0.0f ? 1.0f / h : 0.0f;
    const auto predict = [h](const Vector4& from, const Vector4& v) {
        return Vector4{from.x + h * v.x, from.y + h * v.y, from.z + h * v.z, from.w + h * v.w};
    };
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        contacts[i].position = Vector4{0, 0, 0, 0};
        // This overwrites part of the inverse, so it cannot serve as an inverse again until
        // MovePonytailJoint has rebuilt it.
        ClothSetRow(&segments[i].inverse, 3, predict(ClothRow(segments[i + 1].matrix, 3), segments[i].velocity));
    }
    Vector4 last{0, 0, 0, 0};
    if (!pinned) {
        contacts[n - 1].position = Vector4{0, 0, 0, 0};
        last = predict(*end, segments[n - 1].velocity);
        ClothSetRow(&segments[n - 1].inverse, 3, last);
    }
    for (std::uint32_t s = 0; s < shapeCount; ++s) {
        S_CLOTH_COLLISION_SHAPE& shape = shapes[s];
        // Written as a negated test so that a NaN is skipped along with negative values.
        if (!(shape.enable >= 0.0f)) continue;
        AdvanceCollisionShapeFrame(&shape);
        const ClothSweptContact test = ClothSweptContactOf(shape.kind);
        if (test == nullptr) continue;
        for (std::uint32_t i = 0; i + 1 < n; ++i)
            (void)test(&contacts[i], ClothRow(segments[i + 1].matrix, 3), Predicted(segments[i]), friction, shape);
        if (!pinned) (void)test(&contacts[n - 1], *end, last, friction, shape);
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        const S_CLOTH_CONTACT& k = contacts[i];
        if (k.position.w == 0.0f) continue;
        // The end is set back by the displacement and given the velocity that covers it in h, so
        // the following move lands on the contact position. With h = 0.01 and a displacement of 2,
        // the velocity is 200 and the move adds the 2 back.
        ClothSetRow(&segments[i + 1].matrix, 3, ClothSub(k.position, k.displacement));
        segments[i].velocity = Vector4{k.displacement.x * c, k.displacement.y * c, k.displacement.z * c, 0.0f};
    }
    if (!pinned && contacts[n - 1].position.w != 0.0f) {
        const S_CLOTH_CONTACT& k = contacts[n - 1];
        *end = ClothSub(k.position, k.displacement);
        segments[n - 1].velocity = Vector4{k.displacement.x * c, k.displacement.y * c, k.displacement.z * c, 0.0f};
    }
}

void PushPonytailOutOfShapes(std::uint32_t n, S_PONYTAIL_JOINT* segments, std::uint32_t shapeCount,
                             S_CLOTH_COLLISION_SHAPE* shapes, bool pinned) {
    S_PONYTAIL_JOINT& L = segments[n - 1];
    const Vector4 x = ClothRow(L.matrix, 0), s = ClothRow(L.matrix, 3);
    Vector4 E{s.x + L.restLength * x.x, s.y + L.restLength * x.y, s.z + L.restLength * x.z,
              s.w + L.restLength * x.w};
    for (std::uint32_t k = 0; k < shapeCount; ++k) {
        S_CLOTH_COLLISION_SHAPE& shape = shapes[k];
        if (!(shape.enable >= 0.0f)) continue;
        AdvanceCollisionShapeFrame(&shape);
        const ClothPushOut push = ClothPushOutOf(shape.kind);
        if (push != nullptr) {
            for (std::uint32_t i = 0; i + 1 < n; ++i) {
                S_PONYTAIL_JOINT& next = segments[i + 1];
                Vector4 p = ClothRow(next.matrix, 3);
                push(&p, ClothRow(next.matrix, 1), shape);
                ClothSetRow(&next.matrix, 3, p);
                // The pushed origin has to be stored first, then segment i is aimed at it, so the
                // two segments still meet.
                AimPonytailJoint(&segments[i], p);
                Matrix44InverseOrthonormal(&segments[i].inverse, &segments[i].matrix);
            }
            if (!pinned) push(&E, ClothRow(L.matrix, 1), shape);
        }
        // The last segment's start may have been pushed by this shape, so it is aimed again at E
        // before the next shape reads its axes.
        AimPonytailJoint(&L, E);
        Matrix44InverseOrthonormal(&L.inverse, &L.matrix);
    }
}

} // namespace fzgl
