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
