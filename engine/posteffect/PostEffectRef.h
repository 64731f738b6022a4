#pragma once
// Reference drops of the post-effect objects. The post effects' own objects are used by
// one thread and count plainly; the device, textures, programs and declarations are
// shared with the rest of the engine and count under the system's resource lock.
#include "engine/core/Resource.h"

namespace fzgl {

template <class T>
void PostEffectDrop(T*& object) {
    if (object && --object->m_refCount == 0) object->Destroy();
    object = nullptr;
}

template <class T>
void PostEffectDropShared(T*& object) {
    if (object) ReleaseRefLocked(object);
    object = nullptr;
}

// Takes a shared reference on `next` before dropping the held one.
template <class T>
void PostEffectHoldShared(T*& held, T* next) {
    if (next) AddRefLocked(next);
    PostEffectDropShared(held);
    held = next;
}

} // namespace fzgl
