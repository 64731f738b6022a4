#include "engine/shader/AccessoryConstants.h"

#include "engine/core/System.h"
#include "platform/Sync.h"

namespace fzgl {

CResourceLockHold::CResourceLockHold() {
    CDX11System* system = GetSystem();
    if (!system) return;
    system->m_resourceLock.Enter();
    m_lock = &system->m_resourceLock;
}

CResourceLockHold::~CResourceLockHold() {
    if (m_lock) static_cast<plat::CriticalSection*>(m_lock)->Leave();
}

IMemoryAllocator* AccessoryAllocator(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

} // namespace fzgl
