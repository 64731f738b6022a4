/*
 * Builds the block image in memory and hands it to GameParameterBlocks through a loader callback
 * that answers for block 2 alone; each call replaces the words of the call before.
 */
#pragma once
// Parameter block 2 (the common words) loaded with the given words, every other word 0.
#include "game/data/GameParameterBlocks.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <map>

inline void LoadCommonWordsForTest(const std::map<std::uint32_t, std::int32_t>& words) {
    // Static, so the lambda below can read the words without capturing anything.
    static std::map<std::uint32_t, std::int32_t> s_words;
    s_words = words;
    GameParameterBlocks::Create();
    GameParameterBlocks::GetInstance()->LoadBlocks([](std::uint32_t fileId, std::uint32_t* size) -> void* {
        if (fileId != GameParameterBlocks::GetBlockFileId(2)) return nullptr;
        const std::uint32_t bytes = GameParameterBlocks::GetBlockSize(2) * 4;
        auto* block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, bytes));
        if (block == nullptr) return nullptr;
        std::memset(block, 0, bytes);
        for (const auto& [word, value] : s_words) {
            for (std::uint32_t b = 0; b < 4 && word * 4 + b < bytes; ++b) {
                // Low byte first: value 300 at word 2 puts 0x2C in byte 8 and 0x01 in byte 9.
                block[word * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * b));
            }
        }
        *size = bytes;
        return block;
    });
}
