// The stage's dynamic models on the null backend: a batch of generated rocks read into
// the container's shared buffers back to back, the capacities at and one past their
// edges, the texture file's count below the capacity, and the set handing out its two
// containers.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "game/stage/StageDynamicModel.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The vertex bytes and indices one generated rock puts into the shared buffers.
struct SMeshBytes {
    // The units differ: vertexBytes counts bytes, indices counts elements, so a capacity for
    // 16-bit indices is indices * 2.
    std::uint32_t vertexBytes = 0, indices = 0;
};
// Sums the buffers of all the model's geometry before it is written to a file, which gives the
// tests an expected size independent of the reader.
SMeshBytes RockBytes(const fixtures::G1mModel& model) {
    SMeshBytes b;
    for (const fixtures::G1mGeometry& g : model.geometry) {
        for (const fixtures::G1mVertexBuffer& v : g.vertexBuffers) b.vertexBytes += static_cast<std::uint32_t>(v.data.size());
        for (const fixtures::G1mIndexBuffer& i : g.indexBuffers) b.indices += static_cast<std::uint32_t>(i.indices.size());
    }
    return b;
}

// Supplies the null device, the rock and the stream. The containers are locals of the tests, so
// they are destroyed before the device.
class StageDynamicModels : public ::testing::Test {
protected:
    // `count` rocks one after the other, as the model reader reads a batch.
    void Batch(std::uint32_t count, const fixtures::G1mModel& model) {
        // Replaces the previous batch instead of adding to it; the stream has to be attached again
        // because the bytes and their length change.
        m_bytes.clear();
        const fixtures::Bytes one = fixtures::WriteG1m(model);
        for (std::uint32_t i = 0; i < count; ++i) m_bytes.insert(m_bytes.end(), one.begin(), one.end());
        // A failed assertion here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(m_stream.Attach(m_bytes.data(), 0, m_bytes.size()));
    }
    // Both buffer capacities are in bytes, the model capacity is a count. Arena size and texture
    // capacity are the set's own, so tests vary only the other three.
    void SetupFor(CStageDynamicModel& container, std::uint32_t vertexCapacity, std::uint32_t indexCapacity,
                  std::uint32_t modelCapacity) {
        container.Setup(0, CStageDynamicModelSet::kArenaSize, vertexCapacity, indexCapacity,
                        CStageDynamicModelSet::kTextureCapacity, modelCapacity, nullptr);
    }

    fixtures::NullGraphics m_device{64ull << 20};
    fixtures::Bytes m_bytes;
    fzgl::CByteArrayInputStream m_stream;
    const fixtures::G1mModel m_rock = datagen::StageRockModel();
};

TEST_F(StageDynamicModels, ABatchLiesBackToBackInTheSharedBuffersAndAnotherReusesThem) {
    const SMeshBytes rock = RockBytes(m_rock);
    ASSERT_GT(rock.vertexBytes, 0u);
    ASSERT_GT(rock.indices, 0u);
    CStageDynamicModel container;
    // Room for exactly three rocks, at two bytes an index.
    SetupFor(container, 3 * rock.vertexBytes, 3 * rock.indices * 2, 3);
    Batch(3, m_rock);
    ASSERT_TRUE(container.LoadModels(&m_stream, 3));
    EXPECT_EQ(container.GetVertexBytesUsed(), 3 * rock.vertexBytes);
    EXPECT_EQ(container.GetIndicesUsed(), 3 * rock.indices);
    // Nothing is handed out before the batch is bound to its shaders.
    EXPECT_EQ(container.GetModel(0), nullptr);
    EXPECT_EQ(container.GetModelCount(), 0u);
    container.BindShaders();
    ASSERT_TRUE(container.IsReady());
    EXPECT_EQ(container.GetModelCount(), 3u);
    ASSERT_NE(container.GetModel(2), nullptr);
    // The last model of the batch keeps its place in it as its index; 3 is one past the end and
    // gives null.
    EXPECT_EQ(container.GetModel(2)->index, 2u);
    EXPECT_EQ(container.GetModel(3), nullptr);
    // Released, the same buffers take the next batch from their start.
    container.ReleaseModels();
    EXPECT_FALSE(container.IsReady());
    EXPECT_EQ(container.GetVertexBytesUsed(), 0u);
    // No new Setup is needed after a release. As the buffers hold just three rocks, this second
    // load can succeed only if the fill positions went back to 0.
    Batch(3, m_rock);
    EXPECT_TRUE(container.LoadModels(&m_stream, 3));
    EXPECT_EQ(container.GetVertexBytesUsed(), 3 * rock.vertexBytes);
}

TEST_F(StageDynamicModels, CapacitiesHoldTheirEdgeAndRefuseOneMore) {
    const SMeshBytes rock = RockBytes(m_rock);
    struct Case {
        const char* name;
        std::uint32_t vertexCapacity, indexCapacity, modelCapacity, count;
        bool loads;
    };
    // Each refused case breaks one limit and leaves the others wide enough. If a rock had 100
    // indices, two would need 400 bytes; the short case offers 398, room for 199 of the 200. The
    // case past the model capacity has buffers for three rocks, so only the count can refuse it.
    const Case cases[] = {
        {"vertices end at the capacity", 2 * rock.vertexBytes, 2 * rock.indices * 2, 2, 2, true},
        {"one vertex byte short", 2 * rock.vertexBytes - 1, 2 * rock.indices * 2, 2, 2, false},
        {"indices end at the capacity", 2 * rock.vertexBytes, 2 * rock.indices * 2, 2, 2, true},
        {"one index short", 2 * rock.vertexBytes, 2 * rock.indices * 2 - 2, 2, 2, false},
        {"count at the model capacity", 2 * rock.vertexBytes, 2 * rock.indices * 2, 2, 2, true},
        {"count past the model capacity", 3 * rock.vertexBytes, 3 * rock.indices * 2, 2, 3, false},
        {"count 0", rock.vertexBytes, rock.indices * 2, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new container for each case, so no fill position or model carries over from the one
        // before.
        CStageDynamicModel container;
        SetupFor(container, c.vertexCapacity, c.indexCapacity, c.modelCapacity);
        Batch(c.count, m_rock);
        EXPECT_EQ(container.LoadModels(&m_stream, c.count), c.loads);
    }
    // The set's own capacity: 257 models are refused before a byte is read.
    CStageDynamicModelSet set;
    set.Setup(nullptr);
    Batch(1, m_rock);
    // The stream holds a single rock, so the unmoved position and the zero bytes used show that
    // the count is checked before reading begins.
    EXPECT_FALSE(set.Container(0).LoadModels(&m_stream, CStageDynamicModelSet::kModelCapacity + 1));
    EXPECT_EQ(set.Container(0).GetVertexBytesUsed(), 0u);
    EXPECT_EQ(m_stream.m_position, 0u);
}

TEST_F(StageDynamicModels, ABatchMissingAModelHandsOutNone) {
    CStageDynamicModel container;
    // Buffers of the set's full size and four model slots leave the cut stream as the only reason
    // to refuse.
    SetupFor(container, CStageDynamicModelSet::kVertexCapacity, CStageDynamicModelSet::kIndexCapacity, 4);
    // The second model's bytes end halfway.
    Batch(2, m_rock);
    // Two equal rocks lose a quarter of the total: at 1000 bytes each, 1500 of 2000 remain, the
    // first rock whole and the second half there.
    m_bytes.resize(m_bytes.size() - m_bytes.size() / 4);
    ASSERT_TRUE(m_stream.Attach(m_bytes.data(), 0, m_bytes.size()));
    EXPECT_FALSE(container.LoadModels(&m_stream, 2));
    // Binding after a failed load must not make the container ready. Model 0 was complete in the
    // stream, yet it is withheld as well.
    container.BindShaders();
    EXPECT_FALSE(container.IsReady());
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(container.GetModel(i), nullptr) << i;
    EXPECT_EQ(container.GetModelCount(), 0u);
}

TEST_F(StageDynamicModels, AMeshOfAnotherIndexWidthThanTheBatchsFirstIsRefused) {
    // A copy, as the fixture's rock is const; only the index width changes, so vertices and index
    // counts stay equal.
    fixtures::G1mModel wide = m_rock;
    for (fixtures::G1mGeometry& g : wide.geometry)
        for (fixtures::G1mIndexBuffer& i : g.indexBuffers) i.width = 32;
    CStageDynamicModel container;
    SetupFor(container, CStageDynamicModelSet::kVertexCapacity, CStageDynamicModelSet::kIndexCapacity, 4);
    // A batch of 32-bit indices alone is read (its buffer made for that width) ...
    Batch(1, wide);
    EXPECT_TRUE(container.LoadModels(&m_stream, 1));
    // ... but not behind 16-bit ones.
    container.ReleaseModels();
    // The release also forgets the width: the container that just held 32-bit indices now accepts
    // 16-bit ones.
    Batch(1, m_rock);
    ASSERT_TRUE(container.LoadModels(&m_stream, 1));
    const fixtures::Bytes second = fixtures::WriteG1m(wide);
    // No release comes before this load, so the wide rock meets the 16-bit batch still held by the
    // container.
    ASSERT_TRUE(m_stream.Attach(second.data(), 0, second.size()));
    EXPECT_FALSE(container.LoadModels(&m_stream, 1));
}

TEST_F(StageDynamicModels, TexturesLoadBelowTheCapacityOnly) {
    // The highest count that loads and the first that is refused: the file's count must stay
    // strictly below the capacity.
    for (const std::uint32_t count : {127u, 128u}) {
        SCOPED_TRACE(count);
        fixtures::G1tFile file;
        file.textures.assign(count, fixtures::G1tPlainTexture(0, 1, 1, 1));
        const fixtures::Bytes bytes = fixtures::WriteG1t(file);
        CStageDynamicModel container;
        SetupFor(container, CStageDynamicModelSet::kVertexCapacity, CStageDynamicModelSet::kIndexCapacity, 4);
        EXPECT_EQ(container.LoadTextures(bytes.data(), bytes.size()), count == 127u);
        // The models load whether or not the textures did. With the container ready in both
        // rounds, a null texture set can only come from the refused file.
        Batch(1, m_rock);
        ASSERT_TRUE(container.LoadModels(&m_stream, 1));
        container.BindShaders();
        EXPECT_EQ(container.GetTextureSet() != nullptr, count == 127u);
    }
}

TEST_F(StageDynamicModels, TheSetHandsOutItsTwoContainersAndTakesThemBack) {
    CStageDynamicModelSet set;
    set.Setup(nullptr);
    // Starting at 7, a value Acquire does not give here, shows that the failing third call also
    // writes its output, setting it to kNone.
    std::uint32_t a = 7, b = 7, c = 7;
    EXPECT_TRUE(set.Acquire(&a));
    EXPECT_TRUE(set.Acquire(&b));
    EXPECT_FALSE(set.Acquire(&c));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(c, CStageDynamicModelSet::kNone);
    EXPECT_EQ(set.FirstFree(), CStageDynamicModelSet::kNone);
    // Release takes the number by pointer and overwrites it with kNone, so the caller does not
    // keep a number that may be handed out again.
    set.Release(&a);
    EXPECT_EQ(a, CStageDynamicModelSet::kNone);
    EXPECT_TRUE(set.Acquire(&c));
    // Container 1 is still taken, so the freed 0 comes back.
    EXPECT_EQ(c, 0u);
    // Numbers outside the set and containers not ready answer nothing.
    EXPECT_EQ(set.GetModel(2, 0), nullptr);
    // Container 0 is acquired at this point but has no models loaded; being acquired does not make
    // it ready.
    EXPECT_EQ(set.GetModel(0, 0), nullptr);
    EXPECT_EQ(set.GetTextureSet(5), nullptr);
    EXPECT_EQ(set.GetModelCount(1), 0u);
    std::uint32_t invalid = 9;
    // 9 names no container, yet the caller's number is still reset to kNone.
    set.Release(&invalid);
    EXPECT_EQ(invalid, CStageDynamicModelSet::kNone);
}

} // namespace
