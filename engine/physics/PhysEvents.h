#pragma once
// Collision events held back to just before or just after a physics step. A listener
// slot whose handler is a scene's agent names, in its first description word, the
// handler that finally hears the event; that handler's byte picks the queue.
#include <cstdint>

#include "engine/physics/CollisionListenerTable.h"
#include "engine/physics/CollisionPairRecords.h"

namespace fzgl {

class CPhysScene;

class CPhysDeferredHandler : public ICollisionEventHandler {
public:
    // Set: heard after the next successful step; clear: before the next step.
    uint8_t m_deliverAfterStep = 0;
};

// The receiver gets the two bodies where the world passes shapes, and the address of
// the queued copy of the pair result.
struct S_PHYS_DEFERRED_EVENT {
    const S_LISTENER_SLOT* slot;
    void* ownerA;
    void* ownerB;
    uint64_t frameCount;
    S_CE_BNP_OUTPUT result;
};

class IPhysEventHandlerAgent final : public ICollisionEventHandler {
public:
    void OnPair(const S_LISTENER_SLOT* slot, CCollisionShape* a, CCollisionShape* b, uint64_t frameCount,
                void* result) override;
};

}  // namespace fzgl
