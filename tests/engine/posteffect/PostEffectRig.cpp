/*
 * Builds the small world the post-effect tests run in: a system and a texture creator on a
 * null-backend device, a scene texture and a minimal package. SimplePackage describes an effect in
 * memory, a test may alter it, and Make turns its written bytes into a post effect through the
 * system, while Load builds just the shader. CountingFunctor dirties render state on purpose, so
 * tests can check what a technique puts back. Whatever Make or Load returns must be dropped before
 * the rig goes.
 */
#include "tests/engine/posteffect/PostEffectRig.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/shader/ShaderStateCommands.h"

namespace posteffecttest {

int CountingFunctor::runs = 0;

bool CountingFunctor::Execute(fzgl::CPostEffectParamContainer*, fzgl::CDX11SynergisticGraphicsContext* context,
                              fzgl::CPostEffectShader*) {
    ++runs;
    fzgl::RecordBlendEnable(context, 0, true);
    fzgl::RecordAlphaTest(context, true);
    fzgl::SetBlendStateAllTargetsCached(context, 0x111100u);
    fzgl::RecordScissorEnable(context, true);
    // The scissor rectangle belongs to the current target entry, so it is changed just when a
    // target has been pushed.
    if (context->CurrentEntry()) {
        const std::int32_t rect[4] = {1, 2, 3, 4};
        context->SetScissorRect(rect);
    }
    // Reports failure on each run, which lets a test show that the technique still goes on to its
    // next pass.
    return false;
}

namespace {
fzgl::CPostEffectFunctorCreator<CountingFunctor> g_countingCreator("CountingFunctor");
}

fixtures::PostEffectPackage SimplePackage(std::size_t passes, const char* functor) {
    fixtures::PostEffectPackage p;
    fixtures::PostEffectConstant threshold;
    threshold.name = "fThreshold";
    threshold.size = 4;
    threshold.value = {0, 0, 0x80, 0x3F}; // 1.0
    p.constants = {threshold};
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0}};
    p.textureSizes = {{1}};
    p.samplers = {{"smpScene", "", 0, {1, 1, 1, 1}}};
    fixtures::PostEffectTechnique t{"Main", {}};
    for (std::size_t i = 0; i < passes; ++i) {
        fixtures::PostEffectPass pass;
        pass.name = "Pass" + std::to_string(i);
        pass.functor = functor;
        pass.constants = {0};
        pass.samplers = {0};
        t.passes.push_back(pass);
    }
    p.techniques = {t};
    p.pixelPrograms = {TestProgram("Params.ps.cso")};
    p.vertexPrograms = {{4, 0, EngineProgram("PostEffectSampling1.vs.cso")}};
    return p;
}

PostEffectRig::PostEffectRig() {
    system = fzgl::CPostEffectSystem::Create(heap, gfx);
    creator = fzgl::CPostEffectTextureCreator::Create(heap, gfx, 32);
    system->SetTextureCreator(creator);
    system->AddFunctorCreator(&g_countingCreator);
    scene = gfx->CreateRenderTexture(64, 32, 1, 1, 0, 0);
    // Fixed slot 0 is where the texScene entry of SimplePackage, kind 0 with id 0, finds its
    // texture. It must be filled before a package is made.
    creator->SetTexture(scene, 0);
}

PostEffectRig::~PostEffectRig() {
    fzgl::PostEffectDropShared(scene);
    fzgl::PostEffectDrop(creator);
    fzgl::PostEffectDrop(system);
}

fzgl::CPostEffect* PostEffectRig::Make(const fixtures::Bytes& bytes, const fzgl::S_POSTEFFECT_SIZE* size) {
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(bytes.data(), 0, bytes.size())) return nullptr;
    return system->CreatePostEffect(&stream, size);
}

fzgl::CPostEffectShader* PostEffectRig::Load(const fixtures::Bytes& bytes) {
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(bytes.data(), 0, bytes.size())) return nullptr;
    return fzgl::CPostEffectShader::Create(heap, gfx, &stream);
}

} // namespace posteffecttest
