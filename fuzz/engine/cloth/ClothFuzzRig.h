#pragma once
// What the cloth fuzz targets share: one null graphics device and heap for every input,
// and a cloth-container object built from untrusted bytes (its header, then its arrays
// in file order, each as long as the header's counts say; bytes past the input read as
// zeros).
#include "engine/core/SafeMemoryAllocator.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

struct SClothFuzzRig {
    SClothFuzzRig() : device(64ull << 20), memory(32u << 20) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

inline SClothFuzzRig& ClothFuzzRig() {
    static SClothFuzzRig rig;
    return rig;
}

inline void ClothFuzzObject(const std::uint8_t* data, std::size_t size, std::uint32_t type, std::size_t headerBytes,
                            std::initializer_list<std::uint64_t> arrayBytes, fixtures::G1mObject* object) {
    object->type = type;
    object->headerWords.assign(headerBytes / 4, 0);
    std::memcpy(object->headerWords.data(), data, size < headerBytes ? size : headerBytes);
    std::size_t at = headerBytes;
    object->arrays.clear();
    for (std::uint64_t n : arrayBytes) {
        fixtures::Bytes array(n, 0);
        for (std::uint64_t i = 0; i < n && at < size; ++i) array[i] = data[at++];
        object->arrays.push_back(array);
    }
}
