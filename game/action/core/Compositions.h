#pragma once
// The actor kinds' compositions: which of the 75 composition classes each kind 0..80
// is built as, their sizes for the pools, and the factory that builds them in place.
#include <cstddef>
#include <cstdint>

class CVeskDataBase;

struct SActorFactory {
    // Builds the kind's composition in the block; null for a kind without one.
    CVeskDataBase* (*construct)(std::int32_t kind, void* block);
    // The object size of the kind's composition; 0 for a kind without one.
    std::size_t (*sizeOfKind)(std::int32_t kind);
};

const SActorFactory& GetDefaultActorFactory();
// A stable number of the kind's composition class (kinds sharing one answer the same
// number); -1 for a kind without one.
std::int32_t GetCompositionIndex(std::int32_t kind);
