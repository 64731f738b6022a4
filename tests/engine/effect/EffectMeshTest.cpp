/*
 * Checks that effect mesh files become vertex streams, index streams and declarations on a
 * graphics device, and that damaged files are refused without leaking. Each test starts from the
 * two geometries and two parts of TwoGeometries, changes a field where needed, writes the bytes
 * and loads them through the fixture's LoadMeshes. The loaded container belongs to the test, which
 * calls Destroy on it and then expects the heap to be empty.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tools/fixtures/EffectMeshWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace fzgl;
using namespace effecttest;

// Each test has a device of its own: a process holds one device at a time, so one kept
// for the whole program would refuse the devices of every test that runs after these.
class EffectMesh : public ::testing::Test {
protected:
    CEffectMeshContainer* LoadMeshes(const fixtures::Bytes& bytes, IMemoryAllocator* heap) {
        CByteArrayInputStream stream;
        // An empty vector may return null from data(), so the cut to zero bytes attaches a pointer
        // that is not null, with a size of 0.
        stream.Attach(bytes.empty() ? reinterpret_cast<const std::uint8_t*>("") : bytes.data(), 0, bytes.size());
        return CEffectMeshContainer::CreateEffectMeshContainer(m_device.gfx, &stream, heap, nullptr);
    }

    fixtures::NullGraphics m_device{64ull << 20};
};

// The parts are laid out so that small changes break them. The second starts at index 3 and takes
// 3, which uses up the six indices of geometry 1, so a count of 4 is one too many. The largest
// index is 3 with four vertices, so an index of 4 is the first bad one.
fixtures::EffectMeshDesc TwoGeometries() {
    fixtures::EffectMeshDesc desc;
    desc.geometries.resize(2);
    desc.geometries[0].elements[0].stream = 3;
    desc.geometries[1].vertexCount = 4;
    desc.geometries[1].indices = {0, 1, 2, 2, 1, 3};
    desc.parts = {{0, 4, 1, 2, 0, 3}, {1, 4, 0, 0, 3, 3}};
    return desc;
}

TEST_F(EffectMesh, LoadsGeometriesBehindTheInstanceElements) {
    EffectHeap heap;
    CEffectMeshContainer* meshes = LoadMeshes(fixtures::WriteEffectMesh(TwoGeometries()), &heap.heap);
    ASSERT_NE(meshes, nullptr);
    EXPECT_EQ(meshes->m_refCount, 1u);
    ASSERT_EQ(meshes->m_geometryCount, 2u);
    ASSERT_EQ(meshes->m_meshCount, 2u);
    const S_EFFECT_MESH_GEOMETRY& g = meshes->m_geometries[0];
    // Five instance elements come first on stream 1, and the single element from the file follows
    // at position 5.
    ASSERT_EQ(g.declaration->m_elementCount, 6u);
    for (std::uint32_t e = 0; e < 5; ++e) {
        EXPECT_EQ(g.declaration->m_elements[e].stream, 1);
        EXPECT_EQ(g.declaration->m_elements[e].offset, kEffectMeshInstanceLayout[e].offset);
    }
    EXPECT_EQ(g.declaration->m_elements[5].stream, 0) << "the stored stream 3 is forced to 0";
    EXPECT_EQ(g.stride, 12u);
    // Three vertices of 12 bytes each.
    EXPECT_EQ(g.vertices->m_size, 36u);
    EXPECT_EQ(meshes->m_meshes[1].geometry, &meshes->m_geometries[1]);
    EXPECT_EQ(meshes->m_meshes[1].firstIndex, 3);
    EXPECT_EQ(meshes->m_meshes[0].value1, 2);
    meshes->Destroy();
    EXPECT_EQ(heap.Used(), 0u);
}

TEST_F(EffectMesh, EveryDamageIsRefusedWithoutALeak) {
    struct Case {
        const char* name;
        std::function<void(fixtures::EffectMeshDesc&)> change;
        bool loads;
    };
    // Five instance elements and 11 from the file make 16 and load, while 12 make 17 and are
    // refused. The case without vertices also drops indices and parts, so that nothing else is
    // left to refuse. In the cap case 0x10000 * 0x10000 is 0 in 32 bits, so the product needs a
    // wider type; its single stored vertex byte keeps the fixture small.
    const Case cases[] = {
        {"version 1", [](fixtures::EffectMeshDesc& d) { d.version = 1; }, false},
        {"11 file elements", [](fixtures::EffectMeshDesc& d) { d.geometries[0].elements.resize(11); }, true},
        {"12 file elements", [](fixtures::EffectMeshDesc& d) { d.geometries[0].elements.resize(12); }, false},
        {"geometry index G", [](fixtures::EffectMeshDesc& d) { d.parts[1].geometry = 2; }, false},
        {"part past the indices", [](fixtures::EffectMeshDesc& d) { d.parts[1].indexCount = 4; }, false},
        {"index at the vertex count", [](fixtures::EffectMeshDesc& d) { d.geometries[1].indices[5] = 4; }, false},
        {"topology a draw cannot carry", [](fixtures::EffectMeshDesc& d) { d.parts[0].topology = 8; }, false},
        {"no vertices", [](fixtures::EffectMeshDesc& d) { d.geometries[0].vertexCount = 0; d.geometries[0].indices.clear(); d.parts.clear(); }, false},
        {"vertex bytes past the cap", [](fixtures::EffectMeshDesc& d) { d.geometries[1].stride = 0x10000; d.geometries[1].vertexCount = 0x10000; d.geometries[1].vertices = {1}; }, false},
        {"no geometries, no meshes", [](fixtures::EffectMeshDesc& d) { d.geometries.clear(); d.parts.clear(); }, true},
    };
    for (const Case& c : cases) {
        EffectHeap heap;
        fixtures::EffectMeshDesc desc = TwoGeometries();
        c.change(desc);
        CEffectMeshContainer* meshes = LoadMeshes(fixtures::WriteEffectMesh(desc), &heap.heap);
        EXPECT_EQ(meshes != nullptr, c.loads) << c.name;
        if (meshes) meshes->Destroy();
        EXPECT_EQ(heap.Used(), 0u) << c.name;
    }
    const fixtures::Bytes whole = fixtures::WriteEffectMesh(TwoGeometries());
    // Cuts the file at every seventh length from 0 up. Each prefix lacks at least the last byte
    // and must be refused, wherever in the records the stream ends.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
        EffectHeap heap;
        EXPECT_EQ(LoadMeshes(fixtures::Bytes(whole.begin(), whole.begin() + cut), &heap.heap), nullptr) << cut;
        EXPECT_EQ(heap.Used(), 0u) << cut;
    }
}

// 4-byte indices stay 32-bit; 2-byte ones are 16-bit; 1-byte ones are widened to 16.
TEST_F(EffectMesh, IndexFormatsReadTheirWidth) {
    const std::pair<std::uint32_t, plat::GpuFormat> formats[] = {
        {2, plat::GpuFormat::R32Uint}, {1, plat::GpuFormat::R16Uint}, {0, plat::GpuFormat::R16Uint}};
    for (const auto& [format, gpu] : formats) {
        EffectHeap heap;
        fixtures::EffectMeshDesc desc = TwoGeometries();
        // Just geometry 1 changes its format. Its indices run over 0 to 3, so they fit all three
        // widths and the same range is expected each time.
        desc.geometries[1].indexFormat = format;
        CEffectMeshContainer* meshes = LoadMeshes(fixtures::WriteEffectMesh(desc), &heap.heap);
        ASSERT_NE(meshes, nullptr) << format;
        CDX11IndexStream* indices = meshes->m_geometries[1].indices;
        EXPECT_EQ(indices->m_format, gpu) << format;
        EXPECT_EQ(indices->m_indexCount, 6u) << format;
        // Read back: the values 0..3 survived the widening.
        ASSERT_TRUE(indices->ComputeIndexRange(7)) << format;
        EXPECT_EQ(indices->m_minIndex, 0u) << format;
        // The span counts both ends: 3 - 0 + 1.
        EXPECT_EQ(indices->m_indexSpan, 4u) << format;
        meshes->Destroy();
    }
}

} // namespace
