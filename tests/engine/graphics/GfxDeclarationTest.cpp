// Shared vertex declarations and the input layouts of one input signature.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/ShaderReflection.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using fzgl::S_VERTEX_ELEMENT;

// The null device keeps a layout's shader bytes without reading them.
const std::uint8_t kGfxDeclShaderBytes[4] = {1, 2, 3, 4};

// Describes one shader input that uses all four components (mask 0xF). The name pointer is stored
// as given, so callers pass string literals.
plat::ShaderSignatureElement GfxDeclInput(const char* name, std::uint32_t index, std::uint32_t reg) {
    plat::ShaderSignatureElement e;
    e.semanticName = name;
    e.semanticIndex = index;
    e.reg = reg;
    e.mask = 0xF;
    e.readWriteMask = 0xF;
    return e;
}

// Byte i of the element data weighs 31^(i + 1), and byte 0 is added once more with weight 1. The
// sum wraps at 32 bits, so the expected values are built from unsigned products that wrap the same
// way.
TEST(GfxDeclarationHash, FirstByteCountsTwice) {
    const S_VERTEX_ELEMENT zero{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(fzgl::HashVertexElements(&zero, 1), 0u);
    // Byte 0 = 1, byte 7 = 2: 1 + 1 x 31 + 2 x 31^8.
    const S_VERTEX_ELEMENT e{1, 0, 0, 0, 0, 2};
    const std::uint32_t pow8 = 31u * 31u * 31u * 31u * 31u * 31u * 31u * 31u;
    EXPECT_EQ(fzgl::HashVertexElements(&e, 1), 1u + 31u + 2u * pow8);
    // Bytes are signed: offset -1 gives bytes 0xFF 0xFF, that is -1 x 31^3 - 1 x 31^4.
    const S_VERTEX_ELEMENT n{0, -1, 0, 0, 0, 0};
    EXPECT_EQ(fzgl::HashVertexElements(&n, 1), 0u - 31u * 31u * 31u - 31u * 31u * 31u * 31u);
    EXPECT_EQ(fzgl::UsageFromSemanticName("TEXCOORD", 0), 5u);
    EXPECT_EQ(fzgl::UsageFromSemanticName("SV_Position", 0), 14u);
    // The index takes part in the match for this name: index 0 gives 14, index 1 gives 0.
    EXPECT_EQ(fzgl::UsageFromSemanticName("SV_Position", 1), 0u);
}

class GfxDeclaration : public gfxtest::GfxFixture {};

TEST_F(GfxDeclaration, EqualDeclarationsAreSharedAndStreamsListedOnce) {
    // Streams appear in the order 0, 1, 0, 2, so the declaration lists three of them, and the
    // repeated stream 0 is not listed again.
    const S_VERTEX_ELEMENT elements[4] = {{0, 0, 2, 0, 0, 0}, {1, 0, 13, 0, 10, 0}, {0, 12, 1, 0, 5, 0}, {2, 0, 3, 0, 5, 1}};
    fzgl::CDX11VertexDeclaration* a = gfx->CreateVertexDeclaration(elements, 4);
    fzgl::CDX11VertexDeclaration* b = gfx->CreateVertexDeclaration(elements, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The second create returned the first object with one more reference, so each create needs a
    // release of its own.
    EXPECT_EQ(a->m_refCount, 2u);
    EXPECT_EQ(a->m_streamCount, 3u);
    EXPECT_EQ(a->m_streams[2], 2u);
    fzgl::CDX11VertexDeclaration* shorter = gfx->CreateVertexDeclaration(elements, 3);
    EXPECT_NE(shorter, a);
    // Three elements plus the fourth make up the same list as a, so extending finds the shared
    // declaration and does not build a second one.
    fzgl::CDX11VertexDeclaration* extended = gfx->ExtendVertexDeclaration(shorter, elements + 3, 1);
    EXPECT_EQ(extended, a);
    S_VERTEX_ELEMENT many[33] = {};
    // A declaration of 33 elements is refused. The next check reaches the same total by extending:
    // 4 + 29 = 33.
    EXPECT_EQ(gfx->CreateVertexDeclaration(many, 33), nullptr);
    EXPECT_EQ(gfx->ExtendVertexDeclaration(a, many, 29), nullptr);
    // One release for each successful call: a, b and extended are the same object holding three
    // references, and shorter holds its own.
    for (fzgl::CDX11VertexDeclaration* d : {a, b, extended, shorter}) fzgl::ReleaseRefLocked(d);
    EXPECT_EQ(gfx->m_declarations, nullptr);
}

TEST_F(GfxDeclaration, LayoutsFeedInputsPerSlotNumberAndShareSetsAcrossOrders) {
    plat::ShaderReflection shader;
    shader.inputs = {GfxDeclInput("POSITION", 0, 0), GfxDeclInput("TEXCOORD", 3, 1), GfxDeclInput("COLOR", 0, 2),
                     GfxDeclInput("SV_InstanceID", 0, 3)};
    plat::ShaderReflection reordered = shader;
    // Swaps POSITION and COLOR. The registers move along with their elements, so only the order of
    // the list differs.
    std::swap(reordered.inputs[0], reordered.inputs[2]);
    fzgl::CDX11InputLayoutSet* set = gfx->AcquireInputLayoutSet(shader);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(gfx->AcquireInputLayoutSet(reordered), set);
    EXPECT_EQ(set->m_refCount, 2u);
    plat::ShaderReflection other = shader;
    // Drops SV_InstanceID. The set differs even though that input is never fed by a layout.
    other.inputs.pop_back();
    fzgl::CDX11InputLayoutSet* otherSet = gfx->AcquireInputLayoutSet(other);
    EXPECT_NE(otherSet, set);

    // Position from stream 0 (per vertex), colour from stream 1 (per instance).
    const S_VERTEX_ELEMENT elements[2] = {{0, 4, 2, 0, 0, 0}, {1, 8, 13, 0, 10, 0}};
    fzgl::CDX11VertexDeclaration* decl = gfx->CreateVertexDeclaration(elements, 2);
    ASSERT_NE(decl, nullptr);
    // Indexed by stream: 1 means per vertex, 0 per instance. Stream 0 is per vertex here and
    // stream 1 per instance.
    std::uint32_t perSlot[32] = {1, 0};
    plat::GpuInputLayout* layout = set->GetInputLayout(decl, perSlot, kGfxDeclShaderBytes, 4);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(set->GetInputLayout(decl, perSlot, kGfxDeclShaderBytes, 4), layout) << "built once per slot number";
    // The slot number has one bit per stream, set when the stream is per vertex: only stream 0
    // gives 1, and both streams together give 3.
    ASSERT_EQ(set->m_entries->slots->slot, 1u);
    // Four shader inputs give three elements, as SV_InstanceID is left out. Inputs that the
    // declaration feeds come first, then the unfed one.
    ASSERT_EQ(layout->ElementCount(), 3u);
    EXPECT_STREQ(layout->Element(1).semanticName, "COLOR");
    EXPECT_EQ(layout->Element(1).perInstance, 1u);
    EXPECT_EQ(layout->Element(1).instanceStepRate, 1u);
    EXPECT_EQ(layout->Element(1).format, plat::GpuFormat::R8G8B8A8Unorm);
    // The unfed TEXCOORD3 reads the first element's data; SV_InstanceID is never fed.
    EXPECT_STREQ(layout->Element(2).semanticName, "TEXCOORD");
    EXPECT_EQ(layout->Element(2).semanticIndex, 3u);
    EXPECT_EQ(layout->Element(2).format, plat::GpuFormat::R32G32B32Float);
    // This is the byte offset of the declaration's first element, the position at offset 4 of
    // stream 0.
    EXPECT_EQ(layout->Element(2).alignedByteOffset, 4u);
    perSlot[1] = 1;
    // Same declaration but another slot number, so a second layout is built next to the first, and
    // its node then stands at the head of the list.
    plat::GpuInputLayout* allVertex = set->GetInputLayout(decl, perSlot, kGfxDeclShaderBytes, 4);
    ASSERT_NE(allVertex, nullptr);
    EXPECT_NE(allVertex, layout);
    EXPECT_EQ(set->m_entries->slots->slot, 3u);

    // Releasing the declaration removes its entry from the set.
    EXPECT_EQ(fzgl::ReleaseRefLocked(decl), 0u);
    EXPECT_EQ(set->m_entries, nullptr);
    // Two releases, one for each AcquireInputLayoutSet that returned this set.
    fzgl::ReleaseRefLocked(set);
    fzgl::ReleaseRefLocked(set);
    fzgl::ReleaseRefLocked(otherSet);
    EXPECT_EQ(gfx->m_layoutSets, nullptr);
}

} // namespace

namespace {

// Loaders create and release declarations, buffers and textures while others do too.
TEST_F(GfxDeclaration, FactoriesAndReleasesOnFourThreads) {
    // The baseline includes what the fixture itself created, so the check at the end sees only
    // what the threads left behind.
    const int live = gpu->LiveObjects();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. failures is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([this, t, &failures] {
            // All four threads ask for this same declaration, so its sharing, its reference count
            // and its removal from the device's list are contended.
            const S_VERTEX_ELEMENT shared[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}};
            // The stream index differs from thread to thread, so these declarations are distinct
            // while they enter and leave the same list.
            const S_VERTEX_ELEMENT own[1] = {{static_cast<std::int16_t>(t), 0, 1, 0, 5, 0}};
            for (int i = 0; i < 50; ++i) {
                fzgl::CDX11VertexDeclaration* a = gfx->CreateVertexDeclaration(shared, 2);
                fzgl::CDX11VertexDeclaration* b = gfx->CreateVertexDeclaration(own, 1);
                fzgl::CDX11Buffer* buffer = gfx->CreateBuffer(nullptr, 256, 23, 0, plat::kBindShaderResource, false);
                fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(16, 16, 1, 0, 0);
                // The threads only count, and the expectation runs on the main thread after the
                // join. A round adds 1 however many of its four objects are null.
                if (!a || !b || !buffer || !texture) failures.fetch_add(1);
                void* data = nullptr;
                // Locks a window of 16 bytes within the 256, and the return value has to equal the
                // size asked for before anything is written.
                if (buffer && buffer->Lock(&data, 1, 16, 16) == 16) {
                    std::memset(data, t, 16);
                    buffer->Unlock();
                }
                for (fzgl::CResource* object : std::initializer_list<fzgl::CResource*>{a, b, buffer, texture}) {
                    if (object) fzgl::ReleaseRefLocked(object);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Each create was paired with a release, so the last release of every declaration must have
    // unlinked it.
    EXPECT_EQ(gfx->m_declarations, nullptr);
    EXPECT_EQ(gpu->LiveObjects(), live);
}

} // namespace
