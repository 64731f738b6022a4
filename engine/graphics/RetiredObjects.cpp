/*
 * Defers dropping references to engine objects: RetireResource parks one in the current half, and
 * the next ReleaseRetiredResources swaps the halves under the lock, then drops what was parked
 * outside it. The single static list starts closed, so before OpenRetiredResources, and again
 * after CloseRetiredResources, a reference is dropped on the spot.
 */
#include "engine/graphics/RetiredObjects.h"

#include <mutex>

namespace fzgl {

namespace {

struct SRetiredObjects {
    std::mutex lock;
    bool open = false;
    std::uint32_t half = 0;
    std::uint32_t count[2] = {};
    std::uint32_t unretired = 0;
    CResource* objects[2][kRetiredObjectCapacity] = {};
};

SRetiredObjects& Retired() {
    static SRetiredObjects retired;
    return retired;
}

// Flips the halves and releases the one that was current.
void ReleaseCurrentHalf() {
    SRetiredObjects& r = Retired();
    std::uint32_t half = 0;
    std::uint32_t count = 0;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        half = r.half;
        count = r.count[half];
        // Emptied before the flip, so the half has no entries when it becomes current again; the
        // local count still covers those to release.
        r.count[half] = 0;
        r.half = half ^ 1u;
    }
    // Retiring threads fill the other half now; this one is the releasing thread's alone
    // until it flips back, which only this thread does.
    for (std::uint32_t i = 0; i < count; ++i) {
        CResource* object = r.objects[half][i];
        r.objects[half][i] = nullptr;
        ReleaseRefLocked(object);
    }
}

} // namespace

void RetireResource(CResource* object) {
    if (object == nullptr) return;
    SRetiredObjects& r = Retired();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.open && r.count[r.half] < kRetiredObjectCapacity) {
            r.objects[r.half][r.count[r.half]++] = object;
            return;
        }
        if (r.open) ++r.unretired;
    }
    // Reached when closed or full. It runs after the lock is gone because a destructor that
    // retires something itself would otherwise lock the same non-recursive mutex twice.
    ReleaseRefLocked(object);
}

void ReleaseRetiredResources() { ReleaseCurrentHalf(); }

void OpenRetiredResources() {
    SRetiredObjects& r = Retired();
    std::lock_guard<std::mutex> hold(r.lock);
    r.open = true;
    r.unretired = 0;
}

std::uint32_t CloseRetiredResources() {
    SRetiredObjects& r = Retired();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.open = false;
    }
    ReleaseCurrentHalf();
    // With the list closed neither half can gain entries, so two flips drain both and leave the
    // index where it began.
    ReleaseCurrentHalf();
    std::lock_guard<std::mutex> hold(r.lock);
    const std::uint32_t unretired = r.unretired;
    r.unretired = 0;
    return unretired;
}

std::uint32_t GetRetiredResourceCount() {
    SRetiredObjects& r = Retired();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.count[0] + r.count[1];
}

} // namespace fzgl
