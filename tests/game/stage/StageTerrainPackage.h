#pragma once
// A stage terrain package for the tests: the base textures (items 0 and 4) and the
// pattern (item 3) as one-texture files, the other items as given (empty by default).
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <array>

namespace fixtures {

inline Bytes OneTextureFile() {
    G1tFile file;
    G1tTexture t = G1tPlainTexture(0, 1, 1, 1);
    t.pixels = Bytes(16, 0x80);
    file.textures = {t};
    return WriteG1t(file);
}

inline Bytes StageTerrainPackage(std::array<Bytes, 9> items = {}) {
    for (const std::size_t i : {std::size_t{0}, std::size_t{3}, std::size_t{4}})
        if (items[i].empty()) items[i] = OneTextureFile();
    PackedContainerWriter package(0);
    for (const Bytes& item : items) package.Add(item);
    return package.Build();
}

} // namespace fixtures
