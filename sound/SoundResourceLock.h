#pragma once
// The lock every sound front-end reference count and the device table change under:
// the system object's resource lock, or a process-wide lock of its own before the
// system object exists.
#include <cstdint>

namespace plat {
class CriticalSection;
}
namespace fzgl {
class CResource;

plat::CriticalSection& SoundResourceLock();

// Counts of objects used only from the thread that runs the sound managers.
std::uint32_t SoundAddRef(CResource* object);
// Runs the object's Destroy when the count reaches 0; answers the count left.
std::uint32_t SoundReleaseRef(CResource* object);

} // namespace fzgl
