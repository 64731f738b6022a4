/*
 * Checks which file fills each parameter block, how file bytes become 32-bit words, and how blocks
 * are allocated, freed and held by a singleton. A map of fake files feeds a reader callback, which
 * LoadBlocks calls with a file id. Blocks must be allocated before they are loaded, and the system
 * heap must exist before either.
 */
#include "game/data/GameParameterBlocks.h"

#include "TableTestSupport.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using namespace tabletest;

// A fake archive: file id -> bytes, read into system-heap blocks as the real reader does.
std::map<std::uint32_t, Bytes>& Files() {
    static std::map<std::uint32_t, Bytes> files;
    return files;
}

void* ReadFake(std::uint32_t fileId, std::uint32_t* size) {
    auto it = Files().find(fileId);
    *size = 0;
    // An absent file and an empty one look alike to the caller: null with size 0.
    if (it == Files().end() || it->second.empty()) return nullptr;
    void* block = SystemHeapAllocAligned(16, it->second.size());
    std::memcpy(block, it->second.data(), it->second.size());
    *size = static_cast<std::uint32_t>(it->second.size());
    return block;
}

Bytes Counting(std::uint32_t bytes) {
    Bytes b(bytes);
    // The values wrap at 256, so byte 1320 holds 1320 - 1280 = 40, or 0x28.
    for (std::uint32_t i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

TEST(GameParameterBlocks, LayoutTakesFiles76To118InBlockOrder) {
    std::uint32_t nonEmpty = 0;
    for (std::uint32_t i = 0; i < GameParameterBlocks::kBlockCount; ++i) {
        const bool empty = GameParameterBlocks::GetBlockSize(i) == 0;
        EXPECT_EQ(GameParameterBlocks::GetBlockFileId(i) == 0xFFFFFFFFu, empty) << i;
        if (!empty) {
            // Empty blocks use up no file id, so ids run on across the gaps. Block 60 has file 113
            // = 76 + 37, meaning 37 filled blocks precede it.
            EXPECT_EQ(GameParameterBlocks::GetBlockFileId(i), 76 + nonEmpty) << i;
            ++nonEmpty;
        }
    }
    EXPECT_EQ(nonEmpty, 43u);
    // Sizes count 32-bit words: 331 words are 1,324 bytes.
    EXPECT_EQ(GameParameterBlocks::GetBlockSize(2), 331u);
    EXPECT_EQ(GameParameterBlocks::GetBlockFileId(2), 78u);
    EXPECT_EQ(GameParameterBlocks::GetBlockSize(60), 216u);
    EXPECT_EQ(GameParameterBlocks::GetBlockFileId(60), 113u);
}

TEST(GameParameterBlocks, BlocksHoldTheirFilesCutOrZeroFilled) {
    EnsureSystemHeap();
    // The map lives as long as the program, so entries from earlier use are removed first.
    Files().clear();
    Files()[78] = Counting(2000);     // longer than block 2: first 1,324 bytes
    Files()[76] = Counting(10);       // shorter than block 0: the rest stays zero
    Files()[77] = {};                 // unreadable: block 1 stays zero
    GameParameterBlocks blocks;
    blocks.AllocateBlocks();
    blocks.LoadBlocks(ReadFake);

    const std::int32_t* b2 = blocks.GetBlock(2);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(blocks.Get(2, 0), 0x03020100);
    EXPECT_EQ(static_cast<std::uint32_t>(blocks.Get(2, 330)), 0x2B2A2928u); // bytes 1320..1323
    EXPECT_EQ(blocks.Get(2, 331), 0);                                    // past the block
    EXPECT_EQ(blocks.Get(0, 1), 0x07060504);
    // The ten-byte file ends inside this word: bytes 8 and 9 fill the low half and the upper half
    // stays zero.
    EXPECT_EQ(blocks.Get(0, 2), 0x00000908);
    EXPECT_EQ(blocks.Get(0, 3), 0);
    EXPECT_EQ(blocks.Get(1, 0), 0);
    EXPECT_EQ(blocks.GetBlock(13), nullptr);
    EXPECT_EQ(blocks.GetBlock(59), nullptr);
    EXPECT_EQ(blocks.GetBlock(66), nullptr);

    blocks.FreeBlocks();
    EXPECT_EQ(blocks.GetBlock(2), nullptr);
    // Freeing again after the blocks are gone must be harmless.
    blocks.FreeBlocks();
}

TEST(GameParameterBlocks, CreateAndDestroyTwice) {
    EnsureSystemHeap();
    GameParameterBlocks::Create();
    ASSERT_NE(GameParameterBlocks::GetInstance(), nullptr);
    EXPECT_NE(GameParameterBlocks::GetInstance()->GetBlock(65), nullptr);
    EXPECT_EQ(GameParameterBlocks::GetInstance()->Get(65, 0), 0); // no archive: zeroed, not heap garbage
    GameParameterBlocks::Destroy();
    EXPECT_EQ(GameParameterBlocks::GetInstance(), nullptr);
    // Destroying without an instance must be harmless as well.
    GameParameterBlocks::Destroy();
}

} // namespace
