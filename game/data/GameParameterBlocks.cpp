/*
 * Builds a table of integer blocks and fills it from consecutive archive files. Create allocates
 * the zeroed blocks first and loads them second, because loading passes over a block that has no
 * memory. Get then answers single elements until Destroy frees the blocks.
 */
#include "game/data/GameParameterBlocks.h"

#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace {

constexpr std::uint32_t kNoFile = 0xFFFFFFFFu;

// Elements per block; the non-empty blocks take archive files 76.. in block order.
constexpr std::uint32_t kBlockSizes[GameParameterBlocks::kBlockCount] = {
    58, 83, 331, 21, 20, 20, 20, 20, 20, 20, // 0..9
    7,  7,  7,   0,  0,  1,  0,  0,  0,  0,  // 10..19
    1,  0,  0,   6,  6,  6,  6,  6,  6,  0,  // 20..29
    0,  0,  0,   5,  5,  5,  5,  0,  3,  3,  // 30..39
    3,  3,  0,   5,  6,  0,  0,  3,  0,  0,  // 40..49
    6,  6,  6,   0,  0,  7,  7,  0,  0,  0,  // 50..59
    216, 40, 39, 4,  23, 18,                 // 60..65
};

struct FileTable {
    std::uint32_t ids[GameParameterBlocks::kBlockCount];
    constexpr FileTable() : ids() {
        std::uint32_t next = 76;
        // Only a non-empty block uses up an id: blocks 0 to 12 take 76 to 88, block 13 takes none
        // and block 15 takes 89.
        for (std::uint32_t i = 0; i < GameParameterBlocks::kBlockCount; ++i) ids[i] = kBlockSizes[i] != 0 ? next++ : kNoFile;
    }
};
constexpr FileTable kFiles;
// Giving one empty block a size, or emptying one, shifts the later ids and stops the build here.
static_assert(kFiles.ids[65] == 118, "the blocks take archive files 76 to 118");

void* ReadWholeArchiveFile(std::uint32_t fileId, std::uint32_t* size) {
    *size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    if (*size == 0) return nullptr;
    return ReadArchiveFile(static_cast<std::int32_t>(fileId), nullptr, 0, 0, nullptr);
}

} // namespace

std::uint32_t GameParameterBlocks::GetBlockSize(std::uint32_t block) { return block < kBlockCount ? kBlockSizes[block] : 0; }

std::uint32_t GameParameterBlocks::GetBlockFileId(std::uint32_t block) { return block < kBlockCount ? kFiles.ids[block] : kNoFile; }

void GameParameterBlocks::Create() {
    static GameParameterBlocks object; // lives for the whole run; Destroy frees the blocks
    s_instance = &object;
    object.AllocateBlocks();
    object.LoadBlocks(ReadWholeArchiveFile);
}

void GameParameterBlocks::Destroy() {
    if (s_instance == nullptr) return;
    s_instance->FreeBlocks();
    s_instance = nullptr;
}

void GameParameterBlocks::AllocateBlocks() {
    for (std::uint32_t i = 0; i < kBlockCount; ++i) {
        // Blocks already present are kept, so a second call allocates only what is missing.
        if (m_blocks[i] != nullptr || kBlockSizes[i] == 0) continue;
        const std::uint32_t bytes = kBlockSizes[i] * 4;
        m_blocks[i] = static_cast<std::int32_t*>(SystemHeapAllocAligned(16, bytes));
        // A missing file must not leave whatever the heap held.
        if (m_blocks[i] != nullptr) std::memset(m_blocks[i], 0, bytes);
    }
}

void GameParameterBlocks::LoadBlocks(FileReader reader) {
    for (std::uint32_t i = 0; i < kBlockCount; ++i) {
        if (kFiles.ids[i] == kNoFile || m_blocks[i] == nullptr) continue;
        std::uint32_t size = 0;
        void* file = reader(kFiles.ids[i], &size);
        if (file == nullptr) continue;
        const std::uint32_t bytes = kBlockSizes[i] * 4;
        // A longer file is cut at the block's end; the part a short one does not reach keeps its
        // zeros or earlier values.
        const std::uint32_t n = size < bytes ? size : bytes;
        const auto* in = static_cast<const std::uint8_t*>(file);
        // Elements are stored little-endian; a short file fills what it covers.
        for (std::uint32_t at = 0; at < n; ++at) {
            auto& element = reinterpret_cast<std::uint32_t&>(m_blocks[i][at / 4]);
            // Byte 5 goes to element 1 with shift 8. Working by shifts gives the same numbers
            // whatever the machine's byte order.
            const std::uint32_t shift = 8 * (at % 4);
            element = (element & ~(0xFFu << shift)) | static_cast<std::uint32_t>(in[at]) << shift;
        }
        // The reader hands over its buffer, so it is freed here before the next file.
        SystemHeapFree(file);
    }
}

void GameParameterBlocks::FreeBlocks() {
    for (std::int32_t*& block : m_blocks) {
        if (block == nullptr) continue;
        SystemHeapFree(block);
        // Null again, so that a later AllocateBlocks fills the slot anew and a second FreeBlocks
        // passes over it.
        block = nullptr;
    }
}

std::int32_t GameParameterBlocks::Get(std::uint32_t block, std::uint32_t element) const {
    const std::int32_t* b = GetBlock(block);
    // The null test comes first because it also proves that block lies inside kBlockSizes.
    return b != nullptr && element < kBlockSizes[block] ? b[element] : 0;
}
