#pragma once
// The render side's shadow records as the actors fill them: per record the casters'
// boxes and objects, which the shadow channels cull; per kind (0 main, 1 cascades) the
// shadow system's caster array of 256 and the record taken once it is full.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskMainModelObject;
class CVeskModuleModelBase;

struct SShadowCaster {
    // 0 visible, 2 not.
    std::uint32_t flag = 0;
    const CVeskModuleModelBase* model = nullptr;
};

struct SShadowCasterArray {
    static constexpr std::uint32_t kCapacity = 256;
    SShadowCaster casters[kCapacity];
    SShadowCaster overflow;
    std::uint32_t count = 0;
    // The next record: the overflow one once all are used.
    SShadowCaster* Take() { return count < kCapacity ? &casters[count] : &overflow; }
};

struct SShadowCasterRecord {
    static constexpr std::uint32_t kCapacity = 256;
    Vector4 boxMin[kCapacity];
    Vector4 boxMax[kCapacity];
    std::uint32_t boxCount = 0;
    CVeskMainModelObject* objects[kCapacity] = {};
    const SShadowCaster* casters[kCapacity] = {};
    std::uint32_t objectCount = 0;
    void Clear() { boxCount = objectCount = 0; }
};
