#pragma once
// Storing a counted object in a slot that holds a reference of its own (the character
// shaders' slots): the new object gains one before the old loses one, so storing the
// slot's own object again keeps it alive.
#include "engine/core/Resource.h"

#include <concepts>

template <class T>
concept CountsItself = requires(T* object) {
    object->AddRef();
    object->Release();
};

// Objects that keep their own count (shaders, constant sets, parameter blocks); the
// last Release destroys the object.
template <CountsItself T> void SetRefCountedPointer(T*& slot, T* object) {
    if (object != nullptr) object->AddRef();
    T* old = slot;
    slot = object;
    if (old != nullptr) old->Release();
}

// Other engine resources, whose counts change under the resource lock; the last
// reference destroys the object.
template <class T>
    requires(std::derived_from<T, fzgl::CResource> && !CountsItself<T>)
void SetRefCountedPointer(T*& slot, T* object) {
    if (object != nullptr) (void)fzgl::AddRefLocked(object);
    T* old = slot;
    slot = object;
    if (old != nullptr) (void)fzgl::ReleaseRefLocked(old);
}
