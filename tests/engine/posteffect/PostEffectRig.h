#pragma once
// A null-backend device with the post-effect system, a texture creator, and packages
// written by the fixture writer with the engine's own programs.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectPrograms.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace posteffecttest {

inline fixtures::Bytes EngineProgram(const char* name) {
    const fzgl::S_EMBEDDED_FILE* f = fzgl::FindPostEffectProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

inline fixtures::Bytes TestProgram(const char* name) {
#ifdef OVT_POSTEFFECT_TEST_PROGRAMS
    std::ifstream in(std::string(OVT_POSTEFFECT_TEST_PROGRAMS) + "/" + name, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#else
    (void)name;
    return {};
#endif
}

// A functor that only counts its runs and may change blending and depth on the way.
class CountingFunctor : public fzgl::CPostEffectFunctor {
public:
    bool Execute(fzgl::CPostEffectParamContainer*, fzgl::CDX11SynergisticGraphicsContext* context,
                 fzgl::CPostEffectShader*) override;
    void Configure(const float* arguments) override { configured = arguments[0]; }
    static int runs;
    float configured = 0.0f;
};

// One technique "Main" of `passes` passes on the copy program and the 1-tap program,
// an "INPUT_SCENE" texture of kind 0 and a scalar parameter "fThreshold".
fixtures::PostEffectPackage SimplePackage(std::size_t passes, const char* functor = "CountingFunctor");

struct PostEffectRig {
    fixtures::NullGraphics rig{96ull << 20};
    fzgl::CDX11GraphicsDevice* gfx = rig.gfx;
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
    fzgl::CPostEffectSystem* system = nullptr;
    fzgl::CPostEffectTextureCreator* creator = nullptr;
    fzgl::CDX11Texture* scene = nullptr;

    PostEffectRig();
    ~PostEffectRig();
    fzgl::CPostEffect* Make(const fixtures::Bytes& bytes, const fzgl::S_POSTEFFECT_SIZE* size = nullptr);
    fzgl::CPostEffectShader* Load(const fixtures::Bytes& bytes);
};

} // namespace posteffecttest
