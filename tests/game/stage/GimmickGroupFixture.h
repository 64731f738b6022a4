#pragma once
// A stage object group of a few objects in plain memory, as the object manager lays them
// out, for the gimmicks that move their group's objects. Without an object manager the
// objects' collision shows only in their flags.
#include "engine/math/Math.h"
#include "game/stage/StageObjectManager.h"

#include <cstdint>

struct SGimmickGroupFixture {
    static constexpr std::uint32_t kObjects = 6;
    SStageObjectGroup group;
    SStageObject objects[kObjects];

    // Objects at the positions (x, y, z) along x, facing as the group does.
    explicit SGimmickGroupFixture(std::uint32_t count, const Vector4& at = Vector4{0.0f, 0.0f, 0.0f, 1.0f}) {
        group.Clear();
        Matrix44Identity(&group.world);
        group.world.m[3][0] = at.x;
        group.world.m[3][1] = at.y;
        group.world.m[3][2] = at.z;
        group.position = at;
        group.firstObject = objects;
        group.objectCount = count;
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            SStageObject& o = objects[i];
            o.Clear();
            o.group = &group;
            o.index = static_cast<std::int32_t>(i);
            o.position = Vector4{at.x + 100.0f * static_cast<float>(i), at.y, at.z, 1.0f};
            o.localBoxMin = Vector4{-60.0f, 0.0f, -8.0f, 1.0f};
            o.localBoxMax = Vector4{60.0f, 220.0f, 8.0f, 1.0f};
            Matrix44FromQuaternionTranslation(&o.worldMatrix, &o.rotation, &o.position);
        }
    }
    bool Blocks(std::uint32_t i) const { return (objects[i].flags & SStageObject::kCollisionOff) == 0; }
};
