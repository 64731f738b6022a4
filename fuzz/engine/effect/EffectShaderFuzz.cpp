// Untrusted bytes as an effect shader library (archive file 4371's items 0 and 1): what
// is made is begun, switched through a pass of every writer kind with one entry each,
// ended, submitted and released; the system's heap must be as it was.
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/shaderlib/EffectLibraries.h"

namespace {

fixtures::NullGraphics& EffectShaderFuzzDevice() {
    static fixtures::NullGraphics device(32ull << 20);
    return device;
}

void Exercise(const std::uint8_t* data, std::size_t size) {
    using namespace fzgl;
    fixtures::NullGraphics& d = EffectShaderFuzzDevice();
    if (CFZGLEffectShader* shader = CreateEffectShaderFromMemory(data, size)) {
        EffectDrawContext draw{};
        draw.context = d.gfx;
        const S_EFFECT_SCENE scene{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        const S_EFFECT_FOG fog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
        if (shader->Begin(draw, scene, fog, nullptr, nullptr, size & 0xFF)) {
            for (std::uint32_t pass : {0u, 9u, 17u, 29u, 33u, 46u, 58u, 62u, 97u, 200u}) {
                if (shader->BeginPass(draw, pass)) {
                    shader->DrawItem(draw, EffectDrawItem{(7u << 20) | (2u << 6) | 4u, 0, nullptr, 1, nullptr});
                }
                shader->EndPass(draw);
            }
            shader->End(draw);
        }
        // The recorded frame names the shader's programs: it is replayed before they go.
        d.gfx->SubmitFrame(nullptr);
        shader->Release();
    }
    d.gfx->SubmitFrame(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    // The first shader made fills the device's lasting caches: the heap is compared from
    // after one made from the generated library.
    static bool warmed = false;
    if (!warmed) {
        warmed = true;
        OvtFuzzSeedList seeds;
        OvtFuzzSeeds(seeds);
        if (!seeds.empty()) Exercise(seeds[0].data(), seeds[0].size());
    }
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
    const std::uint64_t before = heap->GetUsedBytes();
    Exercise(data, size);
    if (heap->GetUsedBytes() != before) __builtin_trap();
    return 0;
}

// The generated library itself, and the same with its version lowered.
void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const shaderlib::BuildResult built =
        shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription("EffectShader"), shaderlib::EffectShaderPrograms());
    if (!built.ok) return;
    seeds.push_back(built.file);
    OvtFuzzInput older = built.file;
    older[4] = '3';
    older[5] = '0';
    seeds.push_back(older);
}
