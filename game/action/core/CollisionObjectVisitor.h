#pragma once
// The object record of the battle collision world as a cast's visitor sees it, and
// the visitor interface. The collision world belongs to the battle, above this layer;
// the actor layer's casts filter its objects, so the record and the interface live here.
#include <cstdint>

struct SBattleCollisionObject {
    // Group bits: 8 and 16 are the character groups.
    std::uint64_t groupFlags = 0;
    // Bits 16-31: the stage model index of an object that belongs to a stage model.
    std::uint32_t idWord = 0xFFFFFFFFu;
    // 1 for a body.
    std::int32_t kind = 0;
    std::uint16_t tag = 0xFFFF;
};

class ICollisionObjectVisitor {
public:
    virtual ~ICollisionObjectVisitor() = default;
    // True to let the cast stop at the object.
    virtual bool Visit(const SBattleCollisionObject& object) = 0;
};
