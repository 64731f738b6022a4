#pragma once
// How graphics objects let go: platform references are dropped and cleared; an engine
// object's last release runs its destructor and returns its block to the device.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"

namespace fzgl {

template <class T>
void ReleaseGpuObject(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Another holder of a platform object: one more reference, the same pointer.
template <class T>
T* ShareGpuObject(T* object) {
    if (object) object->AddRef();
    return object;
}

template <class T>
void ReturnObjectToDevice(T* object) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    object->~T();
    if (device && device->m_allocator) device->m_allocator->Free(object);
}

} // namespace fzgl
