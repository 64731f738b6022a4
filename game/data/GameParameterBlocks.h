#pragma once
// 66 blocks of tuning numbers (signed 32-bit), each filled once from its own archive
// file at start-up; readers pick block i, element j.
#include <cstdint>

class GameParameterBlocks {
public:
    static constexpr std::uint32_t kBlockCount = 66;

    // Reads a whole archive file into a new system-heap block; null when it cannot be
    // read. *size receives the bytes read.
    using FileReader = void* (*)(std::uint32_t fileId, std::uint32_t* size);

    // Builds the object once, allocates the blocks and loads them from the archive.
    static void Create();
    static void Destroy();
    static GameParameterBlocks* GetInstance() { return s_instance; }

    static std::uint32_t GetBlockSize(std::uint32_t block);    // elements; 0 for none
    static std::uint32_t GetBlockFileId(std::uint32_t block);  // 0xFFFFFFFF for none

    // Blocks start zeroed; a failed allocation leaves the block null.
    void AllocateBlocks();
    // Copies each block's file into it, at most the file's length; blocks without an
    // allocation or whose file cannot be read keep their contents.
    void LoadBlocks(FileReader reader);
    void FreeBlocks();

    // Null for an empty block or one out of range.
    const std::int32_t* GetBlock(std::uint32_t block) const { return block < kBlockCount ? m_blocks[block] : nullptr; }
    // Element j of block i; 0 when either is out of range or the block is absent.
    std::int32_t Get(std::uint32_t block, std::uint32_t element) const;

private:
    static inline GameParameterBlocks* s_instance = nullptr;
    std::int32_t* m_blocks[kBlockCount] = {};
};
