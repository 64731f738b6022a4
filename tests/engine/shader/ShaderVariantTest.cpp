#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderFile.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;
using fixtures::ShaderLibrary;

// A library holding only variant tables (one pass, no programs), read back.
struct VariantFile {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 18);
    CMemoryAllocator heap;
    CShaderFile* file = nullptr;
    explicit VariantFile(ShaderLibrary lib) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
        lib.samplerTables = {{}};
        std::size_t records = 1;
        for (std::size_t n : {lib.techniques.size(), lib.variant1.size(), lib.skinning.size(), lib.colorSources.size(),
                              lib.textureStages.size(), lib.variant5.size()})
            records *= n ? n : 1;
        lib.passes.resize(records);
        const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        file = CShaderFile::CreateFromStream(&stream, &heap, &heap);
    }
    ~VariantFile() {
        if (file) file->Release();
    }
};

std::uint32_t Pack5(std::int8_t a, std::int8_t b, std::int8_t c) {
    return static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b) << 8 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 | 0xAB000000u;
}

TEST(ShaderVariants, EmptyTablesAnswerNoneAndAClearFlag) {
    VariantFile v{ShaderLibrary{}};
    ASSERT_NE(v.file, nullptr);
    const std::uint32_t key[12] = {};
    const std::int8_t key5[3] = {};
    bool exact = true;
    EXPECT_EQ(v.file->FindTechnique(key, &exact), -1);
    EXPECT_FALSE(exact);
    exact = true;
    EXPECT_EQ(v.file->FindVariant1(0, &exact), -1);
    EXPECT_FALSE(exact);
    EXPECT_EQ(v.file->FindSkinningVariant(key, nullptr), -1) << "no place for the flag: none written";
    EXPECT_EQ(v.file->FindColorSourceVariant(key, nullptr), -1);
    EXPECT_EQ(v.file->FindTextureStageVariant(key, nullptr), -1);
    EXPECT_EQ(v.file->FindVariant5(key5, nullptr), -1);
}

TEST(ShaderVariants, TechniquesWeighMainScoreThenSurplus) {
    using Rec = std::array<std::uint32_t, 12>;
    struct Case {
        const char* what;
        std::vector<Rec> records;
        Rec key;
        std::int32_t index;
        bool exact;
    } cases[] = {
        // Key flag 0x10. Record 0: tolerant of one more point light plus a foreign bit
        // (surplus 1 + 2); record 1: surplus 1 + 1; record 2 matches with surplus 0 and
        // ends the search before record 3.
        {"smaller surplus, zero stops", {Rec{0x11, 2}, Rec{0x11, 1}, Rec{0x10}, Rec{0x10}}, Rec{0x10}, 2, true},
        {"surplus only", {Rec{0x11, 2}, Rec{0x11, 1}}, Rec{0x10}, 1, true},
        {"more tolerated lights: main score 0", {Rec{0x1, 3}}, Rec{0, 1}, 0, true},
        // Key asks one light more (0x100 each) and word 8 of 4. Record 1 has word 8 of
        // 9 with flag 0x100: 0x100 - 5 beats record 0's 0x100.
        {"word 8 lowers by 5", {Rec{0x100, 0, 0, 0, 0, 0, 0, 0, 4}, Rec{0x100, 0, 0, 0, 0, 0, 0, 0, 9}},
         Rec{0, 1, 0, 0, 0, 0, 0, 0, 4}, 1, false},
        {"first of equal main scores", {Rec{0, 0, 0, 0, 0, 1}, Rec{0, 0, 0, 0, 0, 1}}, Rec{}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderLibrary lib;
        lib.techniques = c.records;
        VariantFile v{lib};
        ASSERT_NE(v.file, nullptr);
        bool exact = !c.exact;
        EXPECT_EQ(v.file->FindTechnique(c.key.data(), &exact), c.index);
        EXPECT_EQ(exact, c.exact);
    }
}

TEST(ShaderVariants, SmallTablesPickTheLowestScore) {
    ShaderLibrary lib;
    lib.variant1 = {5, 3, 3, 0x10};
    // Key {0, 3, 0, 2}: 0x1000000 (no bones for a skinned key), 0x11001, 0x2000.
    lib.skinning = {{0, 3, 0, 0}, {0, 2, 0, 1}, {1, 1, 0, 2}};
    // Key {0, 0}: record 0 relaxes two nibbles (exact, 2), record 1 one (exact, 1).
    lib.colorSources = {{0x3, 0x21}, {0x1, 0x01}, {0x0, 0x01}};
    // Stage counts with bit 0: surplus counts 1 each; 12 and 3 are both below 16.
    lib.textureStages = {{1, 12}, {1, 3}, {1, 20}};
    lib.variant5 = {Pack5(0, -2, 3), Pack5(1, -2, 3)};
    VariantFile v{lib};
    ASSERT_NE(v.file, nullptr);
    bool exact = true;
    EXPECT_EQ(v.file->FindVariant1(0, &exact), 1) << "first of equal scores";
    EXPECT_FALSE(exact);
    EXPECT_EQ(v.file->FindVariant1(0x14, &exact), 3) << "bit 2 is not compared";
    EXPECT_TRUE(exact);
    const std::uint32_t skin[4] = {0, 3, 0, 2};
    EXPECT_EQ(v.file->FindSkinningVariant(skin, &exact), 2);
    EXPECT_FALSE(exact);
    const std::uint32_t skinExact[4] = {1, 1, 0, 2};
    EXPECT_EQ(v.file->FindSkinningVariant(skinExact, &exact), 2);
    EXPECT_TRUE(exact);
    const std::uint32_t color[2] = {0, 0};
    exact = false;
    EXPECT_EQ(v.file->FindColorSourceVariant(color, &exact), 1);
    EXPECT_TRUE(exact);
    std::uint32_t stage[10] = {};
    exact = false;
    EXPECT_EQ(v.file->FindTextureStageVariant(stage, &exact), 1);
    EXPECT_TRUE(exact);
    const std::int8_t near5[3] = {1, -2, 4};
    const std::int8_t same5[3] = {1, -2, 3};
    EXPECT_EQ(v.file->FindVariant5(near5, &exact), 1);
    EXPECT_FALSE(exact);
    EXPECT_EQ(v.file->FindVariant5(same5, &exact), 1);
    EXPECT_TRUE(exact);
}

TEST(ShaderVariants, ATextureStageScoreOf16IsNotExact) {
    ShaderLibrary lib;
    lib.textureStages = {{1, 20}, {1, 16}};
    VariantFile v{lib};
    ASSERT_NE(v.file, nullptr);
    const std::uint32_t stage[10] = {};
    bool exact = true;
    EXPECT_EQ(v.file->FindTextureStageVariant(stage, &exact), 1);
    EXPECT_FALSE(exact);
}

// A record's bone count of 0x7FFFFFFF is one below the 32-bit limit: the record takes
// more bones than the key asks and costs nothing, where a wrapped count would make it
// tolerate none and lose to record 1.
TEST(ShaderVariants, TheLargestBoneCountInAFileDoesNotWrap) {
    ShaderLibrary lib;
    lib.skinning = {{1, 0x7FFFFFFFu, 0, 0}, {1, 2, 0, 0}};
    VariantFile v{lib};
    ASSERT_NE(v.file, nullptr);
    const std::uint32_t key[4] = {1, 4, 0, 0};
    bool exact = false;
    EXPECT_EQ(v.file->FindSkinningVariant(key, &exact), 0);
    EXPECT_TRUE(exact);
    const std::uint32_t largestKey[4] = {1, 0x7FFFFFFFu, 0, 0};
    EXPECT_EQ(v.file->FindSkinningVariant(largestKey, &exact), 0);
    EXPECT_TRUE(exact);
}

} // namespace
