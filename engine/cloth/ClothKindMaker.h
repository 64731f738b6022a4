#pragma once
// The one way every cloth kind is made: the kind's own bytes, then the collision entries
// of its listed groups and the extra capacity, in one block from the set's allocator;
// the set holds the first reference; a kind whose constructor could not reserve its step
// memory is destroyed again and the set gets a null entry.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/core/MemoryAllocator.h"

#include <new>
#include <utility>

namespace fzgl {

struct SClothKindMaker {
    template <class Kind, class... Args>
    static Kind* Make(CClothObjectSet* set, CModelData* modelData, std::uint32_t tag, std::uint64_t own,
                      std::uint32_t groupCount, const std::int32_t* groups, std::uint32_t extraCollisionCapacity,
                      bool doubleBuffered, Args&&... args) {
        const std::uint32_t shapes = CClothBaseObject::CountCollisionGroupShapes(*modelData, groupCount, groups);
        const std::uint64_t total =
            own + CClothBaseObject::CollisionMemorySize(shapes + extraCollisionCapacity, doubleBuffered);
        void* block = set->GetAllocator()->AllocAlignedZeroed(total, 16, S_ALLOC_INFO{tag, 0, 0});
        if (block == nullptr) return nullptr;
        Kind* object = new (block) Kind(total, own, std::forward<Args>(args)...);
        object->m_refCount = 1; // the set's reference
        if (!object->m_reserved) {
            object->Destroy();
            return nullptr;
        }
        object->RefreshBoneMapMask();
        return object;
    }
};

} // namespace fzgl
