// Terrain files from the writer: the version rules, the linked tree, the heightfield slot
// and every refusal of damaged bytes, which must leave nothing allocated.
#include "engine/collision/HeightField.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/Terrain.h"
#include "engine/graphics/TextureContext.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/TerrainWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::TerrainDesc;

// Each test loads from a private heap, so a used-bytes count of zero at its end shows that
// refusals and releases gave everything back.
class TerrainFile : public ::testing::Test {
protected:
    TerrainFile() : m_device(64ull << 20), m_memory(16u << 20) {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
    }
    // The loader slot outlives a test. Clearing it here also covers a test that an ASSERT ended
    // early, and the heightfield test needs the slot empty at its start.
    ~TerrainFile() override { fzgl::SetHeightfieldLoaderHook(nullptr); }

    // Gives null for refused bytes; otherwise the caller releases the terrain. The stream ends
    // with this call and the bytes are often a temporary, so tests look only at what the terrain
    // keeps.
    fzgl::CTerrain* Load(const Bytes& bytes) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CTerrain::Load(&stream, m_device.gfx, &m_heap, nullptr);
    }

    // Holds a single texture, so 0 is the only valid texture index; the damage list below relies
    // on that.
    static Bytes OnePixelPack() {
        fixtures::G1tFile file;
        file.textures = {fixtures::G1tPlainTexture(0, 0, 0, 1)};
        return fixtures::WriteG1t(file);
    }

    fixtures::NullGraphics m_device;
    // The heap's storage, declared before the heap so that it is destroyed after it.
    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
};

// In such a word the last character weighs most: "0620" is 0x30323630, while "0621" is 0x31323630
// and "0419" is 0x39313430, both above it.
TEST_F(TerrainFile, VersionsCompareAsLittleEndianWords) {
    struct Case {
        bool cover;
        const char* version;
        bool accepted;
    };
    // "0500" lies between "0420" and "0620" as text but above "0620" as a little-endian word.
    const Case cases[] = {{false, "0420", true}, {false, "0520", true}, {false, "0620", true},
                          {false, "0500", false}, {false, "0419", false}, {false, "0621", false},
                          {true, "0000", true},   {true, "0200", true},   {true, "0300", false}};
    for (const Case& c : cases) {
        TerrainDesc d;
        d.cover = c.cover;
        // Five bytes: the four characters and the closing zero.
        std::memcpy(d.version, c.version, 5);
        // The pack is supplied for every version, so a null pack after loading means it was not
        // read, not that there was none.
        d.chunkResourcePack = OnePixelPack();
        fzgl::CTerrain* t = Load(fixtures::WriteTerrain(d));
        EXPECT_EQ(t != nullptr, c.accepted) << c.version;
        if (t == nullptr) continue;
        EXPECT_EQ(t->IsCoverKind(), c.cover ? 1u : 0u);
        EXPECT_EQ(t->GetTerrainKind(), c.cover ? 3u : 549u);
        // "0420" and "0000" have no word for the second pack: its bytes are never read.
        const bool hasResourcePack = !(std::strcmp(c.version, "0420") == 0 || std::strcmp(c.version, "0000") == 0);
        EXPECT_EQ(t->m_chunkResourcePack != nullptr, hasResourcePack) << c.version;
        t->Release();
    }
    Bytes wrongMagic = fixtures::WriteTerrain(TerrainDesc{});
    wrongMagic[0] = 'X';
    EXPECT_EQ(Load(wrongMagic), nullptr);
    TerrainDesc cover;
    cover.cover = true;
    fzgl::CByteArrayInputStream stream;
    const Bytes coverBytes = fixtures::WriteTerrain(cover);
    stream.Attach(coverBytes.data(), 0, coverBytes.size());
    // Called directly because the fixture's Load goes through CTerrain, which takes both kinds.
    EXPECT_EQ(fzgl::CBlendMapTerrain::Load(&stream, m_device.gfx, &m_heap, nullptr), nullptr);
    EXPECT_EQ(m_heap.GetUsedBytes(), 0u);
}

TEST_F(TerrainFile, ReadsTheTreePatchesAndDepthBias) {
    TerrainDesc d;
    d.indexSize = 2;
    // 9 x 9 vertices make 8 x 8 cells; 4 x 4 patches then take 2 x 2 cells each. Vertex 40 is row
    // 4, column 4.
    d.heights.assign(9 * 9, 0.0f);
    d.heights[40] = 8.0f;  // the middle vertex raises every box that holds it
    fzgl::CTerrain* t = Load(fixtures::WriteTerrain(d));
    ASSERT_NE(t, nullptr);
    // Three levels of a full quadtree: 1 + 4 + 16 nodes, the last 16 being leaves.
    EXPECT_EQ(t->m_counts.nodeCount, 21u);
    EXPECT_EQ(t->GetLeafCount(), 16u);
    EXPECT_EQ(t->m_header.LevelCount(), 3u);
    EXPECT_FLOAT_EQ(t->m_header.PatchSize(), 100.0f);
    const fzgl::S_TERRAIN_NODE* root = t->Root();
    ASSERT_NE(root, nullptr);
    // Child 3 of the root is (+x, +z): level 1's node (1, 1), index 1 + 3.
    EXPECT_EQ(root->children[3], &t->m_nodes[4]);
    // Child 0 doubles its parent's coordinates: (1, 1) on level 1 leads to (2, 2) on level 2.
    EXPECT_EQ(root->children[3]->children[0], &t->m_nodes[fixtures::TerrainNodeIndex(2, 2, 2)]);
    // Level 2 starts at index 1 + 4 = 5, so this is the first leaf.
    EXPECT_EQ(t->m_nodes[5].children[0], nullptr);
    // Four patches of 100 make a side of 400, half of which is 200. Heights run from 0 to 8, which
    // gives 4 for y.
    EXPECT_FLOAT_EQ(root->halfExtents.x, 200.0f);
    EXPECT_FLOAT_EQ(root->halfExtents.y, 4.0f);
    // Each patch strip: 2 rows of 6 indices and one 2-index join, 14 indices of 2 bytes.
    EXPECT_EQ(t->m_patches[1].baseIndex, 14u);
    // This offset counts bytes, while baseIndex counts indices: the patch before it has 3 x 3
    // vertices of 12 bytes, 108 in all.
    EXPECT_EQ(t->m_patches[1].vertexOffset, 9u * 12u);
    EXPECT_EQ(t->m_vertexStride, 12u);
    std::uint32_t bias;
    // Copies the float's bits, so that the comparison is exact.
    std::memcpy(&bias, &t->m_depthBias, 4);
    EXPECT_EQ(bias, 0x395AC000u);  // the device's default depth format is a 24-bit one
    EXPECT_TRUE(t->IsDepthBiasEnabled());
    t->Release();
    EXPECT_EQ(m_heap.GetUsedBytes(), 0u);
}

TEST_F(TerrainFile, HeightfieldGoesThroughTheLoaderSlotOrIsPassedOver) {
    TerrainDesc d;
    // The 81 samples are the corners of 8 x 8 cells.
    d.heightField = collisiontest::WriteHeightFieldImage(collisiontest::QuantiseHeightField(8, 8, 50.0f, std::vector<float>(81, 1.0f),
                                                              collisiontest::HeightFieldSplits::None));
    d.chunkResourcePack = OnePixelPack();
    const Bytes bytes = fixtures::WriteTerrain(d);
    // With the slot empty the heightfield is stepped over and the load still succeeds.
    fzgl::CTerrain* skipped = Load(bytes);
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->m_heightField, nullptr);
    EXPECT_NE(skipped->m_chunkResourcePack, nullptr);  // read from the right place after the skip
    skipped->Release();

    // The lambda captures nothing, so the slot keeps no reference into this test.
    fzgl::SetHeightfieldLoaderHook([](fzgl::IInputStream* s, fzgl::IMemoryAllocator* a, fzgl::IMemoryAllocator* sc,
                                      std::uint64_t size) { return fzgl::CreateHeightFieldFromStream(s, a, sc, size); });
    ASSERT_TRUE(fzgl::IsHeightfieldLoaderInstalled());
    // The same bytes as before; only the slot has changed.
    fzgl::CTerrain* loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->m_heightField, nullptr);
    EXPECT_NE(loaded->m_chunkResourcePack, nullptr);
    loaded->Release();
    EXPECT_EQ(m_heap.GetUsedBytes(), 0u);
}

TEST_F(TerrainFile, DamagedBytesAreRefusedWithNothingLeft) {
    TerrainDesc d;
    // Two layers make 2 the first layer index out of range.
    d.layerCount = 2;
    d.basePack = OnePixelPack();
    fixtures::TerrainFileLayout l;
    // The writer also reports where each part landed, and the damages below are placed by those
    // offsets.
    const Bytes good = fixtures::WriteTerrain(d, &l);
    // Writes the low byte first whatever the host's byte order: 21 becomes 15 00 00 00 in hex.
    auto u32At = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    };
    auto u16At = [](Bytes& b, std::size_t at, std::uint16_t v) {
        b[at] = std::uint8_t(v);
        b[at + 1] = std::uint8_t(v >> 8);
    };
    // The child indices start 60 bytes into a node record, 4 bytes each, so adding 4 reaches the
    // root's second child.
    const std::size_t rootChildren = l.nodeAt[0] + 60;
    // Item records are 24 bytes long. Item 80 draws from the last strip, whose 14 indices end the
    // data, so a count of 15 runs one index over.
    const std::size_t item0 = l.items;
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    // Many cases sit just past a limit: 21 nodes have indices 0 to 20, so 21 is refused. As a
    // signed value 0xFFFFFFFE is -2, and only -1 marks an absent child. The root's first child is
    // node 1, so writing 1 into its second slot gives that node two parents. The last case leaves
    // 587 bytes, which 2-byte indices cannot fill.
    const Damage damages[] = {
        {"child index beyond the nodes", [&](Bytes& b) { u32At(b, rootChildren, 21); }},
        {"negative child index other than -1", [&](Bytes& b) { u32At(b, rootChildren, 0xFFFFFFFEu); }},
        {"a node with two parents", [&](Bytes& b) { u32At(b, rootChildren + 4, 1); }},
        {"a cycle through the root", [&](Bytes& b) { u32At(b, l.nodeAt[1] + 60, 0); }},
        {"leaf count against inner nodes", [&](Bytes& b) { u32At(b, l.counts + 12, 15); }},
        {"leaf count above node count", [&](Bytes& b) { u32At(b, l.counts + 12, 22); }},
        {"node patch index beyond the patches", [&](Bytes& b) { u32At(b, l.nodeAt[7] + 32, 21); }},
        {"patch items beyond the items", [&](Bytes& b) { u32At(b, l.patches + 20 * 16, 81); }},
        {"patch group bounds out of order", [&](Bytes& b) { u16At(b, l.patches + 6, 3); }},
        {"patch chunk beyond the chunks", [&](Bytes& b) { u16At(b, l.patches + 12, 1); }},
        {"patch level beyond the levels", [&](Bytes& b) { b[l.patches + 14] = 3; }},
        {"item range beyond the index data", [&](Bytes& b) { u32At(b, item0 + 80 * 24 + 20, 15); }},
        {"item first index beyond the index data", [&](Bytes& b) { u32At(b, item0 + 16, 0x7FFFFFFFu); }},
        {"four layers in an item", [&](Bytes& b) { b[item0 + 4] = 4; }},
        {"layer index beyond the layers", [&](Bytes& b) { b[item0 + 6] = 2; }},
        {"layer texture beyond the base pack", [&](Bytes& b) { u16At(b, l.header + 80 + 28, 1); }},
        {"vertex offset beyond the vertex data", [&](Bytes& b) { u32At(b, l.patchSeconds + 8, 0x10000u); }},
        {"index offset not a whole index", [&](Bytes& b) { u32At(b, l.patchSeconds + 12, 3); }},
        {"four vertex elements", [&](Bytes& b) { b[l.header + 81] = 4; }},
        {"node count beyond memory", [&](Bytes& b) { u32At(b, l.counts + 8, 0xFFFFFFFFu); }},
        {"no nodes", [&](Bytes& b) { u32At(b, l.counts + 8, 0); }},
        {"index data not whole indices", [&](Bytes& b) { u32At(b, l.counts + 28, 21u * 28u - 1u); }},
    };
    // The untouched bytes must load first, or the refusals below would prove nothing about the
    // damage.
    fzgl::CTerrain* undamaged = Load(good);
    ASSERT_NE(undamaged, nullptr);
    undamaged->Release();
    for (const Damage& damage : damages) {
        // A fresh copy for each case, so that only one damage is present at a time.
        Bytes b = good;
        damage.apply(b);
        EXPECT_EQ(Load(b), nullptr) << damage.what;
    }
    // Starts with an empty stream and stops short of the full size. A step of 5 is not a multiple
    // of 4, so cuts fall inside 4-byte words as well as between them.
    for (std::size_t size = 0; size < good.size(); size += 5) {
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        // Stops at the first cut that loads, rather than reporting every later one.
        ASSERT_EQ(Load(cut), nullptr) << "cut at " << size;
    }
    // One count for all the refusals above: a single block left by any of them would show here.
    EXPECT_EQ(m_heap.GetUsedBytes(), 0u);
}

TEST_F(TerrainFile, ProgramKeysAreCollectedInOrderOnce) {
    fzgl::CTerrain* t = Load(fixtures::WriteTerrain(TerrainDesc{}));
    ASSERT_NE(t, nullptr);
    // Keys 0x310, 0x120, 0x310 again and 0 (the normal program itself) among the items.
    const std::uint16_t stored[] = {0x310, 0x120, 0x310, 0};
    // The keys are written after loading, so the loader's checks play no part in this test.
    for (std::uint32_t i = 0; i < 4; ++i) t->m_items[i].program = stored[i];
    // The remaining items repeat one key, which keeps the writer's own keys out of the result and
    // tests that duplicates are dropped.
    for (std::uint32_t i = 4; i < t->m_counts.itemCount; ++i) t->m_items[i].program = 0x120;
    struct Case {
        std::uint32_t bytes;
        std::vector<std::uint32_t> expected;
    };
    // The limit is in bytes and only whole keys count: 7 bytes hold one. The two fixed keys come
    // first, then the items' nonzero keys. With 12 bytes there is room for one of those, and it is
    // 0x310, the first met, not the smallest; with room for both they come out in ascending order.
    const Case cases[] = {
        {0, {}},
        {7, {0x10000000u}},
        {8, {0x10000000u, 0x30000000u}},
        {12, {0x10000000u, 0x30000000u, 0x310}},
        {64, {0x10000000u, 0x30000000u, 0x120, 0x310}},
    };
    for (const Case& c : cases) {
        // Sixteen keys are 64 bytes, the largest size among the cases.
        std::uint32_t keys[16] = {};
        const std::uint32_t count = t->CollectProgramKeys(keys, c.bytes);
        // Compares only the entries reported as written.
        EXPECT_EQ(std::vector<std::uint32_t>(keys, keys + count), c.expected) << c.bytes;
    }
    t->Release();

    TerrainDesc coverDesc;
    coverDesc.cover = true;
    std::memcpy(coverDesc.version, "0200", 5);
    fzgl::CTerrain* cover = Load(fixtures::WriteTerrain(coverDesc));
    ASSERT_NE(cover, nullptr);
    std::uint32_t keys[4] = {};
    EXPECT_EQ(cover->CollectProgramKeys(keys, 4), 1u);
    EXPECT_EQ(keys[0], 0x70000000u);
    // Room for two keys gives none at all for a cover, neither the single key of the 4-byte call
    // nor part of the list of three.
    EXPECT_EQ(cover->CollectProgramKeys(keys, 8), 0u);
    EXPECT_EQ(cover->CollectProgramKeys(keys, 16), 3u);
    // These come from the 16-byte call just above; the earlier calls had no room for them.
    EXPECT_EQ(keys[1], 0x10000000u);
    EXPECT_EQ(keys[2], 0x30000000u);
    cover->Release();
}

}  // namespace
