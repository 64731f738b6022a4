#pragma once
// A stage file read whole from the archive into a system-heap block for a parser that
// takes bytes (the loaders' parsers are also fed by the fuzz targets), freed after it.
#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"

#include <cstdint>

// False when the entry is empty, the block cannot be had, the read fails or `parse`
// answers false; `parse` is called as parse(std::uint8_t* bytes, std::uint32_t size).
template <class Parse>
bool ParseStageFile(std::int32_t fileId, Parse parse) {
    const std::uint32_t size = GetArchiveFileSize(fileId);
    if (size == 0) return false;
    void* block = SystemHeapAllocAligned(16, size);
    if (block == nullptr) return false;
    bool parsed = false;
    if (ReadArchiveFile(fileId, block, 0, size, nullptr) != nullptr) parsed = parse(static_cast<std::uint8_t*>(block), size);
    SystemHeapFree(block);
    return parsed;
}
