#pragma once
// The replay mirror's own references on the engine objects it names (vertex and index
// streams, vertex declarations, shaders). Their owners create and free them on other
// threads, so every step is one atomic step of the object's count.
#include "engine/core/Resource.h"

namespace fzgl {

// The mirror's reference moves from `previous` to `next`. The new one is taken first: an
// object named by both never passes through zero.
inline void MirrorHoldObject(CResource* next, CResource* previous) {
    if (next == previous) return;
    if (next) AddRefLocked(next);
    if (previous) ReleaseRefLocked(previous);
}

// Stores `value` in the mirror's `slot` and moves the slot's reference with it. The slot
// names the new object before the old one can be destroyed.
template <class T>
void MirrorHold(T*& slot, T* value) {
    T* previous = slot;
    slot = value;
    MirrorHoldObject(value, previous);
}

} // namespace fzgl
