// The viewport functor: its arguments, the viewport of its pass against the render
// target, which modes bind and resolve, and its creator's single registration.
#include "game/render/PostEffectFunctorSetVP.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/game/render/PostEffectTestPrograms.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using posteffectgame::EngineProgram;

// A plain array cannot be a vector element, so the four arguments are wrapped; `p` can still be
// handed to Configure as it is.
struct Args {
    float p[4];
};

// One technique whose passes are viewport functors with the given arguments; pass
// outputs "texOut" (id 1, 1280 x 720).
fixtures::PostEffectPackage SetVpPackage(const std::vector<Args>& passes) {
    fixtures::PostEffectPackage p;
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0}, {"texOut", "", 3, 1}};
    p.textureSizes = {{1}, {1, 1280, 720}};
    p.samplers = {{"smpScene", "", 0, {1, 1, 1, 1}}};
    fixtures::PostEffectTechnique t{"Main", {}};
    // Passes keep the order of `passes`, so the index given to SetVpRig::Functor is the index in
    // that vector. An empty vector gives a technique without passes, which is enough for the
    // registration test.
    for (const Args& a : passes) {
        fixtures::PostEffectPass pass;
        pass.name = "Pass";
        pass.functor = "PostEffectFunctorSetVP";
        for (int i = 0; i < 4; ++i) pass.arguments[i] = a.p[i];
        // Id 1 is texOut. Its 1280 x 720 is the size the fractions are taken of, so 0.5 means 640
        // across and 360 down.
        pass.targetId = 1;
        pass.samplers = {0};
        t.passes.push_back(pass);
    }
    p.techniques = {t};
    p.pixelPrograms = {EngineProgram("PostEffectCopy.ps.cso")};
    p.vertexPrograms = {{4, 0, EngineProgram("PostEffectSampling1.vs.cso")}};
    return p;
}

// `rig` must stay the first member: `gfx` is initialised from it, and members are destroyed in
// reverse order after the destructor body, so the device outlives everything dropped there.
struct SetVpRig {
    fixtures::NullGraphics rig{96ull << 20};
    fzgl::CDX11GraphicsDevice* gfx = rig.gfx;
    fzgl::CPostEffectSystem* system = nullptr;
    fzgl::CPostEffectTextureCreator* creator = nullptr;
    fzgl::CDX11Texture* scene = nullptr;
    fzgl::CPostEffect* effect = nullptr;
    fzgl::CPostEffectParamContainer* container = nullptr;

    explicit SetVpRig(const std::vector<Args>& passes) {
        fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
        system = fzgl::CPostEffectSystem::Create(heap, gfx);
        creator = fzgl::CPostEffectTextureCreator::Create(heap, gfx, 32);
        system->SetTextureCreator(creator);
        // Registered before the effect is created, because the package's passes refer to the
        // functor by name.
        RegisterPostEffectFunctorSetVP(system);
        scene = gfx->CreateRenderTexture(1280, 720, 1, 1, 0, 0);
        creator->SetTexture(scene, 0);
        const fixtures::Bytes bytes = fixtures::WritePostEffectPackage(SetVpPackage(passes));
        fzgl::CByteArrayInputStream stream;
        // If the package cannot be read, `effect` and `container` stay null. The tests that draw
        // therefore assert on Functor before calling Run, which uses `effect` unchecked.
        if (stream.Attach(bytes.data(), 0, bytes.size())) effect = system->CreatePostEffect(&stream, nullptr);
        if (effect) container = effect->CreateParamContainer(0);
    }
    ~SetVpRig() {
        // Dropped in the reverse order of creation, so the effect goes while the system that made
        // it still exists.
        fzgl::PostEffectDrop(container);
        fzgl::PostEffectDrop(effect);
        fzgl::PostEffectDropShared(scene);
        fzgl::PostEffectDrop(creator);
        fzgl::PostEffectDrop(system);
    }
    CPostEffectFunctorSetVP* Functor(std::uint32_t pass) const {
        // Null stands for a failed effect as well as for a pass whose functor is of another type,
        // so one assertion covers both.
        return effect ? dynamic_cast<CPostEffectFunctorSetVP*>(effect->GetFunctor(0, pass)) : nullptr;
    }
    // The technique run inside a bound 1280 x 720 target with a 100 x 50 viewport.
    std::vector<gfxtest::DecodedCommand> Run() {
        fzgl::CDX11Surface* surface = scene->m_surfaces;
        EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
        // A size that differs from the full target and from the fractions the tests ask for, so
        // the viewport put back afterwards can be recognised.
        gfx->SetViewport({100, 50, 0, 0, 0.0f, 1.0f});
        // The start is taken after the outer push and viewport, and the words are decoded before
        // the outer pop. The counts therefore hold only what the technique itself recorded, and a
        // mode that binds nothing shows 0 pushes and 0 pops.
        const std::uint32_t* from = gfx->m_write;
        effect->Render(nullptr, 0, container);
        std::vector<gfxtest::DecodedCommand> words = gfxtest::DecodeWords(from, gfx->m_write);
        gfx->PopRenderTargets(1);
        return words;
    }
};

std::size_t Count(const std::vector<gfxtest::DecodedCommand>& words, std::uint32_t op) {
    std::size_t n = 0;
    for (const auto& c : words) n += c.op == op ? 1 : 0;
    return n;
}

TEST(PostEffectFunctorSetVP, ArgumentsGiveTheModeAndTheFractionsOfModesZeroToThree) {
    // The tens of the first argument are the mode and are taken off the fractions: 13.0 gives mode
    // 1 and 3.0, and 39.0 gives mode 3 and 9.0, so a fraction may exceed 1. The others lose their
    // tens too, 30.75 leaving 0.75.
    struct Case {
        Args args;
        std::uint32_t mode;
        float fractions[4];
    } cases[] = {
        {{13.0f, 10.5f, 10.25f, 10.0f}, 1, {3.0f, 0.5f, 0.25f, 0.0f}},
        {{0.5f, 0.5f, 0.5f, 0.0f}, 0, {0.5f, 0.5f, 0.5f, 0.0f}},
        {{39.0f, 30.75f, 30.0f, 30.25f}, 3, {9.0f, 0.75f, 0.0f, 0.25f}},
        // Mode 4: the fractions of before (the constructed ones) are kept.
        {{45.0f, 2.0f, 3.0f, 4.0f}, 4, {1.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // A new functor for each case, so that the mode 4 case shows the constructed fractions and
        // not those of the case before it.
        CPostEffectFunctorSetVP f;
        f.Configure(c.args.p);
        EXPECT_EQ(f.m_mode, c.mode) << c.args.p[0];
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.m_fractions[i], c.fractions[i]) << c.args.p[0] << " " << i;
    }
    // The same object is configured twice here: 0.25 from the first call must survive the second,
    // whose mode 4 leaves the fractions alone although its own second argument is 0.
    CPostEffectFunctorSetVP kept;
    const float first[4] = {0.5f, 0.25f, 0.125f, 0.0f};
    kept.Configure(first);
    const float later[4] = {45.0f, 0.0f, 0.0f, 0.0f};
    kept.Configure(later);
    EXPECT_EQ(kept.m_mode, 4u);
    EXPECT_FLOAT_EQ(kept.m_fractions[1], 0.25f);
}

TEST(PostEffectFunctorSetVP, TheViewportIsTheFractionOfTheTargetAndIsPutBackAfterwards) {
    // Mode 0 with the first two fractions as size and the last two as position: 0.5 x 1280 = 640
    // wide, 0.5 x 720 = 360 high, starting at x = 640, y = 0.
    SetVpRig r(std::vector<Args>{{{0.5f, 0.5f, 0.5f, 0.0f}}});
    ASSERT_NE(r.Functor(0), nullptr);
    const auto words = r.Run();
    std::vector<std::vector<std::uint32_t>> viewports;
    for (const auto& c : words)
        if (c.op == fzgl::kGfxSetViewport) viewports.push_back({c.words[1], c.words[2], c.words[3], c.words[4]});
    // With a single command, front and back would be the same one, and the two checks below could
    // not tell setting from putting back.
    ASSERT_GE(viewports.size(), 2u);
    EXPECT_EQ(viewports.front(), (std::vector<std::uint32_t>{640, 0, 640, 360})) << "x, y, width, height";
    EXPECT_EQ(viewports.back(), (std::vector<std::uint32_t>{0, 0, 100, 50})) << "the saved viewport";
    EXPECT_EQ(Count(words, fzgl::kGfxDraw), 1u);
    // Mode 0 is complete in itself: one pass binds its target, draws and releases it again.
    EXPECT_EQ(Count(words, fzgl::kGfxPushRenderTargets), 1u);
    EXPECT_EQ(Count(words, fzgl::kGfxPopRenderTargets), 1u);
}

TEST(PostEffectFunctorSetVP, ModesBindAndResolveAsTheySay) {
    // Mode 1 binds and leaves bound, 2 draws into it, 3 draws and resolves: one push,
    // one pop for the three passes.
    {
        // The tens give modes 1, 2 and 3 in turn. What remains asks for three 640 x 360 quarters
        // of one target, at (0, 0), (640, 0) and (0, 360), which is why the passes share a single
        // binding.
        SetVpRig chain(std::vector<Args>{{{10.5f, 10.5f, 10.0f, 10.0f}}, {{20.5f, 20.5f, 20.5f, 20.0f}},
                                         {{30.5f, 30.5f, 30.0f, 30.5f}}});
        // Asking for the last pass shows that the package was read and that its third pass has a
        // viewport functor.
        ASSERT_NE(chain.Functor(2), nullptr);
        const auto words = chain.Run();
        EXPECT_EQ(Count(words, fzgl::kGfxDraw), 3u);
        EXPECT_EQ(Count(words, fzgl::kGfxPushRenderTargets), 1u);
        EXPECT_EQ(Count(words, fzgl::kGfxPopRenderTargets), 1u);
    }

    // Mode 4 neither binds nor resolves, draws into what is bound and succeeds.
    SetVpRig other(std::vector<Args>{{{45.0f, 0.0f, 0.0f, 0.0f}}});
    CPostEffectFunctorSetVP* f = other.Functor(0);
    ASSERT_NE(f, nullptr);
    const auto words = other.Run();
    EXPECT_EQ(Count(words, fzgl::kGfxDraw), 1u);
    EXPECT_EQ(Count(words, fzgl::kGfxPushRenderTargets), 0u);
    EXPECT_EQ(Count(words, fzgl::kGfxPopRenderTargets), 0u);
    // Run does not report what Execute returns, so the functor is called directly. Mode 4 binds
    // nothing itself, so a target has to be bound around the call and popped after it.
    fzgl::CDX11Surface* surface = other.scene->m_surfaces;
    ASSERT_TRUE(other.gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
    EXPECT_TRUE(f->Execute(other.container, other.gfx, other.effect->Shader()));
    other.gfx->PopRenderTargets(1);
}

TEST(PostEffectFunctorSetVP, RegisteringTwiceLeavesOneEntry) {
    SetVpRig r(std::vector<Args>{});
    // The rig's constructor has already registered the creator once; this is the second time on
    // the same system.
    RegisterPostEffectFunctorSetVP(r.system);
    std::size_t found = 0;
    // The whole list is walked without stopping at the first match, as only a full count can show
    // a duplicate. A result of 0 would mean that the first registration was lost.
    for (fzgl::IPostEffectFunctorCreator* c = r.system->FirstCreator(); c; c = c->GetNext())
        found += c->Hash() == fzgl::HashName("PostEffectFunctorSetVP") ? 1 : 0;
    EXPECT_EQ(found, 1u);
}

} // namespace
