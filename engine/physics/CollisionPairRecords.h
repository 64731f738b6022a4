#pragma once
// The records the collision world hands to its callbacks and keeps in its job queues.
#include <cstdint>

#include "engine/collision/ContactRecord.h"
#include "engine/math/MathTypes.h"

namespace fzgl {

class CCollisionShape;

// Argument of a pair filter: objectA has the larger index in the world's array.
struct CCollisionBpPair {
    CCollisionShape* objectA;
    CCollisionShape* objectB;
    uint64_t word;
};

inline constexpr int64_t kPairNoRequest = -1;
inline constexpr int64_t kPairOverlap = 0;
inline constexpr int64_t kPairContact = 1;
inline constexpr int64_t kPairOverride = 3;
// The kind the world stamps on its contact-queue records: their output is a
// S_CONTACT_MANIFOLD, not a S_CE_BNP_OUTPUT.
inline constexpr int64_t kPairManifold = 2;

struct S_CE_BNP_INPUT {
    CCollisionShape* objectA;
    CCollisionShape* objectB;
    uint64_t userWord;
    int64_t kind;
};

// Output of a pair test (overlap: hit only; contact: points, hit and normal).
struct alignas(16) S_CE_BNP_OUTPUT {
    Vector4 pointA;
    Vector4 pointB;
    uint8_t hit;
    float normal[3];
};

// One queued pair test; the contact queue's records carry a manifold instead.
struct alignas(16) S_PAIR_TEST_RECORD {
    S_CE_BNP_INPUT input;
    S_CE_BNP_OUTPUT output;
};

struct alignas(16) S_CONTACT_JOB_RECORD {
    S_CE_BNP_INPUT input;
    S_CONTACT_MANIFOLD output;
};

}  // namespace fzgl
