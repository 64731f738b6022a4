/*
 * Picks the lock shared by the sound front end and changes reference counts for its callers.
 */
#include "sound/SoundResourceLock.h"

#include "engine/core/Resource.h"
#include "engine/core/System.h"
#include "platform/Sync.h"

namespace fzgl {

plat::CriticalSection& SoundResourceLock() {
    static plat::CriticalSection s_earlyLock;
    CDX11System* system = GetSystem();
    return system ? system->m_resourceLock : s_earlyLock;
}

std::uint32_t SoundAddRef(CResource* object) { return ++object->m_refCount; }

std::uint32_t SoundReleaseRef(CResource* object) {
    // The count is kept in a local because Destroy may free the object.
    const std::uint32_t left = --object->m_refCount;
    if (left == 0) object->Destroy();
    return left;
}

} // namespace fzgl
