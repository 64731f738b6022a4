// Untrusted bytes as a post-effect package: whatever the system builds gets a
// parameter container, its values set by name and position, one render of each
// technique (through the engine's functors where the package names them) and its
// release; every post-effect block (tag 25) must be back. The
// device's own tables grow with the programs an input brings and are not counted.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectPrograms.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <thread>

namespace {

// A function-local static: built on the first call and shared by all inputs, so what the device
// keeps from one input is still there for the next.
fixtures::NullGraphics& PackageFuzzDevice() {
    static fixtures::NullGraphics device(64ull << 20);
    return device;
}

// Reads every texture of the list a pass could name, so a bad id shows.
class PackageFuzzFunctor final : public fzgl::CPostEffectFunctor {
public:
    // Ignores the container and the context and walks just the shader's own texture list.
    // Returning true reports success to the caller whatever the slots held.
    bool Execute(fzgl::CPostEffectParamContainer*, fzgl::CDX11SynergisticGraphicsContext*,
                 fzgl::CPostEffectShader* shader) override {
        for (std::uint32_t i = 0; i < shader->TextureCount(); ++i) shader->GetTextureSlot(i);
        return true;
    }
    // Reads the first and the fourth float, so the caller has to hand over at least four. The sum
    // is stored in a member to give both reads a use.
    void Configure(const float* arguments) override { m_sum = arguments[0] + arguments[3]; }
    float m_sum = 0.0f;
};
// Lives at namespace scope and so outlasts each input's system, which is handed its address. The
// string is the functor name the seeds write into their passes; the two must stay equal.
fzgl::CPostEffectFunctorCreator<PackageFuzzFunctor> g_packageFuzzCreator("PackageFuzzFunctor");

// Copies an embedded program into a byte array. An unknown name gives an empty array and no error,
// so a misspelt name would quietly produce a seed with an empty program.
fixtures::Bytes PackageFuzzProgram(const char* name) {
    const fzgl::S_EMBEDDED_FILE* f = fzgl::FindPostEffectProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

} // namespace

// libFuzzer calls this once before the inputs, so the device is set up before an input first asks
// the system for its allocator.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackageFuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fzgl;
    // Empty input and anything above 65,536 bytes is dropped before the first allocation; exactly
    // 65,536 still runs.
    if (size == 0 || size > (1u << 16)) return 0;
    fixtures::NullGraphics& d = PackageFuzzDevice();
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    // Taken before the system and the texture creator exist, so their blocks are part of the
    // comparison at the end as well.
    const std::uint64_t before = heap->GetUsedBytesByTag(25);
    CPostEffectSystem* system = CPostEffectSystem::Create(heap, d.gfx);
    CPostEffectTextureCreator* creator = CPostEffectTextureCreator::Create(heap, d.gfx, 4);
    // Neither call has seen the input yet, so a null here is a failure of the setup and not a
    // rejected package.
    if (!system || !creator) __builtin_trap();
    // The system gets its texture creator, its functor creator and the scene before the package is
    // read, so they are in place when the package's textures and functors are set up.
    system->SetTextureCreator(creator);
    system->AddFunctorCreator(&g_packageFuzzCreator);
    CDX11Texture* scene = d.gfx->CreateRenderTexture(32, 16, 1, 1, 0, 0);
    creator->SetTexture(scene, 0);
    CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    const S_POSTEFFECT_SIZE base{64, 32};
    // The base size is 64 by 32 while the scene is 32 by 16, so the two differ. A null effect is
    // the normal answer to a damaged package and goes straight to the shared teardown.
    if (CPostEffect* effect = system->CreatePostEffect(&stream, &base)) {
        if (CPostEffectParamContainer* container = effect->CreateParamContainer(64)) {
            // The four given values are followed by twelve zeros, 64 bytes in all, which is the
            // limit the loop below compares against.
            const float values[16] = {1, 2, 3, 4};
            container->SetValue("fThreshold", values, 4);
            // Goes one position past the last entry on purpose: with 5 entries, i runs from 0 to
            // 5, and the last round tests how the container handles an index out of range.
            for (std::uint32_t i = 0; i < container->EntryCount() + 1; ++i) {
                std::uint32_t bytes = 0;
                container->GetValueByIndex(i, &bytes, nullptr, nullptr);
                // Writes back as many bytes as the entry reported, capped by the source array: 64
                // is passed on, 80 becomes 0. Since bytes starts at 0, a lookup that leaves it
                // alone also writes nothing.
                container->SetValueByIndex(i, values, bytes <= sizeof values ? bytes : 0);
            }
            // Added after the loop, so the loop does not visit it, but in time for the renders and
            // for Reprepare.
            container->AddParameter("fOwn", 21, 1);
            container->SwapPrivateTextures(0, 1);
            // The bound is inclusive: with two techniques, t takes 0, 1 and 2, and the last call
            // asks for a technique the effect does not have.
            for (std::uint32_t t = 0; t <= effect->TechniqueCount(); ++t) effect->Render(scene, t, container);
            system->Reprepare(effect, container);
            // The recorded passes name the effect's programs and targets: replayed
            // before they go (a fence could be dropped with a full buffer).
            d.gfx->Kick(false);
            while (!d.gfx->IsDispatcherIdle()) std::this_thread::yield();
            PostEffectDrop(container);
        }
        PostEffectDrop(effect);
    }
    // Reached with or without an effect. The effect is gone by now, so the scene, the creator and
    // the system go after the object that was built on them.
    PostEffectDropShared(scene);
    PostEffectDrop(creator);
    PostEffectDrop(system);
    // Comes before the count is read, so that whatever the device gives back when a frame is
    // submitted is already in the figure.
    d.gfx->SubmitFrame(nullptr);
    // Tests for inequality, so a block released once too often stops the run just as a leaked one
    // does.
    if (heap->GetUsedBytesByTag(25) != before) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::PostEffectPackage p;
    fixtures::PostEffectConstant threshold;
    threshold.name = "fThreshold";
    // The little-endian bytes of 0x3F800000, which is 1.0f.
    threshold.value = {0, 0, 0x80, 0x3F};
    threshold.annotationIndex = 0;
    fixtures::PostEffectConstant offsets;
    offsets.name = "g_vSampleOffsets";
    offsets.type = 25;
    offsets.elementCount = 2;
    // Two elements of 16 bytes each; elementCount and size have to change together.
    offsets.size = 32;
    offsets.isParameter = 0;
    p.constants = {threshold, offsets};
    p.annotations = {{{"UIName", "", "Threshold"}, {}}};
    p.textureSizes = {{1}, {1, 8, 8, 0.5f, 0.25f}, {1, 16, 16, 0, 0, 0, 1, 0}};
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0}, {"texWork", "", 3, 1}, {"texPrivA", "", 4, 2},
                  {"texPrivB", "", 4, 1}, {"texUser", "USER", 5, 0xFFFF}};
    p.samplers = {{"smpInput", "", 0, {1, 1, 1, 1}}, {"smpWork", "", 1, {0, 2, 3, 1}}};
    fixtures::PostEffectTechnique main{"Main", {}};
    // Three passes that differ in a few fields. P0 has the test functor, vertex program 0 and
    // target 1; P1 has no functor and vertex program 1; P2 has the functor and program 0 again,
    // but 0xFFFF as its target.
    for (int k = 0; k < 3; ++k) {
        fixtures::PostEffectPass pass;
        pass.name = "P" + std::to_string(k);
        pass.functor = k == 1 ? "" : "PackageFuzzFunctor";
        pass.vertexShader = static_cast<std::uint32_t>(k % 2);
        pass.targetId = k == 2 ? 0xFFFF : 1;
        pass.referenceId = 0;
        pass.clear = 1;
        pass.clearOnce = 1;
        // Only P0 gets 1, which is the position of offsets in p.constants; the other two passes
        // get 0x7FFFFFFF.
        pass.samplingConstant = k == 0 ? 1 : 0x7FFFFFFF;
        pass.functorOptions[0] = 3;
        pass.constants = {0, 1};
        pass.samplers = {static_cast<std::uint32_t>(k % 2)};
        main.passes.push_back(pass);
    }
    // Built after the loop because it copies the finished P0. The copy is independent: later
    // changes to the first technique's pass do not reach it.
    p.techniques = {main, {"Second", {main.passes[0]}}};
    p.pixelPrograms = {PackageFuzzProgram("PostEffectCopy.ps.cso")};
    p.vertexPrograms = {{4, 0, PackageFuzzProgram("PostEffectSampling1.vs.cso")},
                        {1, 2, PackageFuzzProgram("PostEffectSampling8.vs.cso")}};
    // The same content under two version strings. p.version stays at 3100 afterwards, so the seeds
    // that follow are written as that version.
    for (const char* version : {"4100", "3100"}) {
        p.version = version;
        seeds.push_back(fixtures::WritePostEffectPackage(p));
    }
    // Changes the second vertex program's kind for a single seed; it is put back to 2 before the
    // functor seeds are made.
    p.vertexPrograms[1].kind = 256;
    seeds.push_back(fixtures::WritePostEffectPackage(p));
    // The first pass on each engine functor: arguments name the scene and the work
    // target, options the other passes.
    p.vertexPrograms[1].kind = 2;
    std::uint32_t count = 0;
    fzgl::IPostEffectFunctorCreator* const* engine = fzgl::EngineFunctorCreators(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A fresh copy for each functor, so names, arguments and options set for one do not carry
        // over to the next seed.
        fixtures::PostEffectPackage named = p;
        fixtures::PostEffectPass& first = named.techniques[0].passes[0];
        // Taken from the creator itself, so the seeds follow the engine's list. The Second
        // technique still names PackageFuzzFunctor, so each of these packages mixes both kinds.
        first.functor = engine[i]->Name();
        first.arguments[0] = 2.0f;
        first.arguments[1] = 0.0f;
        first.arguments[2] = 1.0f;
        first.functorOptions[0] = 1;
        first.functorOptions[1] = 2;
        first.functorOptions[2] = 0;
        seeds.push_back(fixtures::WritePostEffectPackage(named));
    }
}
