/*
 * Answers feature queries from the compiler's CPU detection on x86, and false on every other
 * architecture.
 */
#include "platform/ProcessorFeatures.h"

namespace plat {

bool IsProcessorFeaturePresent(ProcessorFeature feature) {
#if defined(__x86_64__) || defined(__i386__)
    // Fills the data that __builtin_cpu_supports reads; needed when a call comes before
    // constructors have run.
    __builtin_cpu_init();
    switch (feature) {
        case ProcessorFeature::kMmx: return __builtin_cpu_supports("mmx");
        case ProcessorFeature::kSse: return __builtin_cpu_supports("sse");
        case ProcessorFeature::kSse2: return __builtin_cpu_supports("sse2");
        case ProcessorFeature::kSse3: return __builtin_cpu_supports("sse3");
        case ProcessorFeature::k3DNow: return false;  // no current processor has it
    }
    // Reached by values outside the enumerators.
    return false;
#else
    static_cast<void>(feature);
    return false;
#endif
}

} // namespace plat
