#pragma once
// Engine objects let go of on a thread other than the recording one (the step, as an
// effect ends) while commands the drawing thread recorded with them may not have been
// replayed yet: the dispatcher's replay reads the objects themselves (a buffer's
// platform handle, a stream's stride), so their last reference must wait. The device's
// frame start, where every command recorded before it has been replayed, lets them go.
//
// The list has two halves: retiring threads fill the current one under a lock, the frame
// start flips it and releases the other outside the lock (a release may take other
// locks). It is open while the device has its objects; closed, or full, a retired
// object goes at once (a full list counts it).
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

// Per half: what other threads let go of in one drawn frame (an effect's particle
// buffers as it ends, a handful each).
constexpr std::uint32_t kRetiredObjectCapacity = 2048;

// Takes over the caller's reference. Any thread.
void RetireResource(CResource* object);
// The device's recording thread at its frame start: what was retired before now goes.
void ReleaseRetiredResources();
// The device's objects made: retiring holds objects from now on.
void OpenRetiredResources();
// The device's objects going: everything retired goes, and later ones go at once.
// Answers how many a full list had to let go of at once since it opened.
std::uint32_t CloseRetiredResources();
// Objects held now, in both halves (tests and the log).
std::uint32_t GetRetiredResourceCount();

// The holder's pointer cleared; its reference retired.
template <class T>
void RetireGpuObject(T*& object) {
    if (object) RetireResource(object);
    object = nullptr;
}

} // namespace fzgl
