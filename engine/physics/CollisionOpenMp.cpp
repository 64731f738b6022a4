#include "engine/physics/CollisionOpenMp.h"

#ifdef _OPENMP
#include <omp.h>
#endif

#if defined(__SANITIZE_THREAD__)
// The runtime's barriers are invisible to the race detector: the fork and the join of
// every region are announced by hand, so that what the caller wrote before the loop and
// what the bodies wrote are ordered as they really are.
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define OVT_OMP_RELEASE(token) __tsan_release(token)
#define OVT_OMP_ACQUIRE(token) __tsan_acquire(token)
#else
#define OVT_OMP_RELEASE(token) (void)(token)
#define OVT_OMP_ACQUIRE(token) (void)(token)
#endif

namespace fzgl {

uint32_t GetCollisionProcessorCount() {
#ifdef _OPENMP
    const int count = omp_get_num_procs();
    return count > 0 ? uint32_t(count) : 1u;
#else
    return 1;
#endif
}

void RunCollisionOpenMpLoop(uint64_t count, uint32_t threads, CollisionLoopBody body, void* context) {
    if (count == 0) return;
#ifdef _OPENMP
    char fork = 0, join = 0;
    const int team = int(threads == 0 ? 1 : threads);
    const int64_t last = int64_t(count);
    OVT_OMP_RELEASE(&fork);
#pragma omp parallel num_threads(team)
    {
        OVT_OMP_ACQUIRE(&fork);
#pragma omp for schedule(dynamic, 1)
        for (int64_t i = 0; i < last; ++i) body(context, uint64_t(i));
        OVT_OMP_RELEASE(&join);
    }
    OVT_OMP_ACQUIRE(&join);
#else
    (void)threads;
    for (uint64_t i = 0; i < count; ++i) body(context, i);
#endif
}

}  // namespace fzgl
