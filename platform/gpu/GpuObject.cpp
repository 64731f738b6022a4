/*
 * Counts references and ties an object's lifetime to its device's object count: construction adds
 * one, destruction takes it away after the backing is gone.
 */
#include "platform/gpu/GpuObject.h"

#include "platform/gpu/GpuDevice.h"

#include <cstring>

namespace plat {

GpuObject::GpuObject(GpuDevice* device) : m_device(device) {
    if (m_device) m_device->CountObject(+1);
}

GpuObject::~GpuObject() {
    delete m_backing;
    if (m_device) m_device->CountObject(-1);
}

std::uint32_t GpuObject::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

bool GpuObject::TryAddRef() {
    std::uint32_t n = m_refs.load(std::memory_order_acquire);
    // A failed exchange reloads n, so a count that drops to 0 meanwhile ends the loop and a dying
    // object is not revived.
    while (n != 0)
        if (m_refs.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    return false;
}

std::uint32_t GpuObject::Release() {
    const std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

void GpuObject::SetBacking(GpuBacking* backing) {
    if (backing == m_backing) return;
    delete m_backing;
    m_backing = backing;
}

void GpuObject::SetDebugName(const char* name) {
    if (!name) name = "";
    // strncpy adds no terminator when it cuts a name, hence the next line.
    std::strncpy(m_name, name, sizeof(m_name) - 1);
    m_name[sizeof(m_name) - 1] = 0;
}

} // namespace plat
