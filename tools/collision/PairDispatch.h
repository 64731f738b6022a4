#pragma once
// The pair-query cells called by the kinds of two generated shapes, so that one suite
// covers the whole pair table.

#include "tools/collision/ShapeGenerators.h"

namespace collisiontest {

enum class PairOp : uint8_t { Overlap, ClosestPoints, Penetration };

struct PairResult {
    bool answer = false;
    Vector4 pA{}, pB{}, normal{};
};

// False when the library has no cell for this ordered pair and query.
bool RunPair(PairOp op, const AnyShape& a, const AnyShape& b, PairResult* out);

}  // namespace collisiontest

namespace fzgl {
struct S_CONTACT;
}

namespace collisiontest {

// The contact-with-features cell of an ordered pair; false when there is none.
bool RunContactWithFeatures(const AnyShape& a, const AnyShape& b, fzgl::S_CONTACT* out, bool* answer);
// Vertex count of the geometry a feature word names on a shape (0 for an unknown word).
int FeatureVertexCount(const AnyShape& s, uint64_t feature);

}  // namespace collisiontest
