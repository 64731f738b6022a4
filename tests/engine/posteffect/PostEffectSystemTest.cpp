// Post effects built by the system: functors in place, pooled and private targets,
// parameter containers, shared vertex programs and techniques that restore state.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/posteffect/PostEffectRig.h"

#include <cstring>

namespace {

using namespace posteffecttest;
using fixtures::Bytes;

TEST(PostEffectSystem, FunctorsSitInTheirPassesSlots) {
    PostEffectRig rig;
    EXPECT_EQ(fzgl::CPostEffectSystem::Create(rig.heap, rig.gfx), rig.system) << "one system";
    fixtures::PostEffectPackage p = SimplePackage(3);
    // A pass without a functor name keeps its slot, which stays null. The slots are not packed, so
    // the functor of pass 2 is found at index 2 and not at 1.
    p.techniques[0].passes[1].functor.clear();
    p.techniques[0].passes[0].arguments[0] = 5.0f;
    p.techniques[0].passes[2].functorOptions[1] = 7;
    fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(p));
    ASSERT_NE(effect, nullptr);
    fzgl::CPostEffectTechnique* t = effect->Technique(0);
    ASSERT_EQ(t->m_functorCount, 3u);
    ASSERT_NE(t->m_functors[0], nullptr);
    EXPECT_EQ(t->m_functors[1], nullptr);
    ASSERT_NE(t->m_functors[2], nullptr);
    // Shows that Configure has run with the package's arguments by the time the effect is
    // returned.
    EXPECT_EQ(static_cast<CountingFunctor*>(t->m_functors[0])->configured, 5.0f);
    EXPECT_EQ(t->m_functors[2]->m_pass, 2u);
    EXPECT_EQ(t->m_functors[2]->m_options[1], 7u);
    // An option the test leaves alone reads 0xFF, so 0 can be told apart from a value that was not
    // given.
    EXPECT_EQ(t->m_functors[2]->m_options[0], 0xFFu);
    fzgl::PostEffectDrop(effect);
}

TEST(PostEffectSystem, UnknownFunctorsAndBadProgramsRefuseThePackage) {
    PostEffectRig rig;
    struct Case {
        const char* what;
        const char* functor;
        std::uint32_t variant;
        std::int32_t kind;
        bool made;
    } const cases[] = {
        {"a known functor", "CountingFunctor", 4, 0, true},
        {"a misspelt functor", "CountingFunctorX", 4, 0, false},
        {"variant 5", "CountingFunctor", 5, 0, false},
        {"kind 9", "CountingFunctor", 4, 9, false},
    };
    for (const Case& c : cases) {
        fixtures::PostEffectPackage p = SimplePackage(1, c.functor);
        p.vertexPrograms[0].variant = c.variant;
        p.vertexPrograms[0].kind = c.kind;
        fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(p));
        EXPECT_EQ(effect != nullptr, c.made) << c.what;
        // A refused package gives null here, and the drop accepts that.
        fzgl::PostEffectDrop(effect);
    }
    // Starts at 1 so that the 0 expected after the failed call proves that CreateFunctor wrote it.
    std::uint32_t size = 1;
    // CreateFunctor builds the functor in memory the caller supplies, hence the aligned buffer. A
    // null buffer has to fail even for a name that is known.
    alignas(16) std::uint8_t memory[256];
    EXPECT_EQ(rig.system->CreateFunctor(memory, "ImageBasedColorCorrect", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rig.system->CreateFunctor(nullptr, "CountingFunctor", &size), nullptr) << "no memory";
}

TEST(PostEffectSystem, RenderNeedsAnInputSceneOnce) {
    PostEffectRig rig;
    fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(SimplePackage(2)));
    ASSERT_NE(effect, nullptr);
    // The package's scene texture comes from fixed slot 0.
    EXPECT_EQ(effect->TextureList()->FindBySemantic("INPUT_SCENE"), rig.scene);
    fzgl::PostEffectDropShared(rig.scene);
    fzgl::CPostEffectParamContainer* container = effect->CreateParamContainer(0);
    ASSERT_NE(container, nullptr);
    // The counter is static and outlives the rig, so runs of earlier tests would be counted
    // without this reset.
    CountingFunctor::runs = 0;
    EXPECT_FALSE(effect->Render(nullptr, 1, container)) << "no such technique";
    EXPECT_TRUE(effect->Render(nullptr, 0, container));
    // Two passes give two runs. The count also covers the refused call for technique 1, which must
    // not have run a functor.
    EXPECT_EQ(CountingFunctor::runs, 2) << "a failing functor does not stop the technique";
    // The failed request for technique 1 must not show up as the current technique.
    EXPECT_EQ(effect->CurrentTechnique(), 0u);
    fzgl::PostEffectDrop(container);
    fzgl::PostEffectDrop(effect);

    // A package whose scene comes only from the caller.
    fixtures::PostEffectPackage p = SimplePackage(1);
    // Kind 3 without a semantic takes the scene entry out of the list. The texture that does carry
    // INPUT_SCENE is of kind 5, which gets no list entry, so Render finds no place for a scene.
    p.textures[0].kind = 3;
    p.textures[0].semantic.clear();
    p.textures.push_back({"texIn", "INPUT_SCENE", 5, 0xFFFF});
    effect = rig.Make(fixtures::WritePostEffectPackage(p));
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->Render(nullptr, 0, nullptr)) << "the list has no INPUT_SCENE entry";
    // The texture passed here is a valid one, so the refusal comes from the absent entry and not
    // from a null argument.
    EXPECT_FALSE(effect->Render(effect->TextureList()->Find(0), 0, nullptr)) << "nor can it take one";
    fzgl::PostEffectDrop(effect);
}

TEST(PostEffectSystem, PooledTargetsAreSharedBetweenPostEffects) {
    PostEffectRig rig;
    fixtures::PostEffectPackage one = SimplePackage(1);
    one.textureSizes.push_back({1, 256, 256});
    one.textures.push_back({"texWork", "", 3, 1});
    // A copy of the first package plus a second texture of the same kind and size, so that one
    // creation asks the pool twice for the same thing.
    fixtures::PostEffectPackage two = one;
    two.textures.push_back({"texWork2", "", 3, 1});
    fzgl::CPostEffect* a = rig.Make(fixtures::WritePostEffectPackage(one));
    fzgl::CPostEffect* b = rig.Make(fixtures::WritePostEffectPackage(one));
    fzgl::CPostEffect* c = rig.Make(fixtures::WritePostEffectPackage(two));
    fzgl::CPostEffect* d = rig.Make(fixtures::WritePostEffectPackage(two));
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->TextureList()->Find(1), b->TextureList()->Find(1));
    // Equal descriptions within one post effect must not meet in one texture, because its passes
    // may read one while they write the other.
    EXPECT_NE(c->TextureList()->Find(1), c->TextureList()->Find(2)) << "two within one creation";
    // The next creation starts over at the front of the pool and takes the same two textures in
    // the same order.
    EXPECT_EQ(c->TextureList()->Find(1), d->TextureList()->Find(1));
    EXPECT_EQ(c->TextureList()->Find(2), d->TextureList()->Find(2));
    EXPECT_EQ(a->TextureList()->Find(1)->m_binding.m_width, 256u);
    for (fzgl::CPostEffect* e : {a, b, c, d}) fzgl::PostEffectDrop(e);
}

TEST(PostEffectSystem, TextureCreatorPoolAndSizes) {
    PostEffectRig rig;
    // The last argument is the pool's capacity. With room for one, the second texture below has to
    // push out the first.
    fzgl::CPostEffectTextureCreator* pool = fzgl::CPostEffectTextureCreator::Create(rig.heap, rig.gfx, 1);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CreateTexture(16, 16, 1, 1, 1, 0, 0), nullptr) << "nothing in fixed slot 0";
    // Marks the start of one creation, so the two requests that follow belong together and cannot
    // be given the same texture.
    pool->BeginCreate();
    fzgl::CDX11Texture* first = pool->CreateTexture(32, 32, 1, 1, 1, 0, 3);
    fzgl::CDX11Texture* second = pool->CreateTexture(64, 64, 1, 1, 1, 0, 3);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(pool->SlotTexture(3), second) << "a pool of 1 is replaced";
    // The pool has let go of its reference, and the one left is the test's own from CreateTexture.
    // Both results therefore have to be dropped below.
    EXPECT_EQ(first->m_refCount, 1u) << "the first stays its holder's";
    fzgl::PostEffectDropShared(first);
    fzgl::PostEffectDropShared(second);
    fzgl::PostEffectDrop(pool);

    // 1,281 x 0.5 truncates to 640; scale 0 and width 0 take the base width.
    fixtures::PostEffectPackage p = SimplePackage(1);
    p.textureSizes.push_back({1, 0, 0, 0.5f, 0.0f});
    p.textures.push_back({"texHalf", "", 3, 1});
    // The odd width makes the truncation visible: 1281 * 0.5 = 640.5, which rounding up would turn
    // into 641.
    const fzgl::S_POSTEFFECT_SIZE base{1281, 99};
    fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(p), &base);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->TextureList()->Find(1)->m_binding.m_width, 640u);
    // A scale of 0 counts as no scaling, so the height is the full 99 and not 0.
    EXPECT_EQ(effect->TextureList()->Find(1)->m_binding.m_height, 99u);
    fzgl::PostEffectDrop(effect);
}

TEST(PostEffectSystem, ContainersSetParametersByTheirExactSize) {
    PostEffectRig rig;
    fixtures::PostEffectPackage p = SimplePackage(1);
    fixtures::PostEffectConstant colour;
    colour.name = "vColour";
    colour.type = 25; // float4
    colour.size = 16;
    p.constants.push_back(colour);
    p.textures.push_back({"texBlur", "", 5, 0xFFFF});
    p.textures.push_back({"texPrivA", "", 4, 0});
    p.textures.push_back({"texPrivB", "", 4, 0});
    fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(p));
    ASSERT_NE(effect, nullptr);
    fzgl::CPostEffectParamContainer* c = effect->CreateParamContainer(40);
    ASSERT_NE(c, nullptr);
    // The entries are fThreshold, vColour and texBlur, in that order. The scene and the two
    // private textures of kind 4 take none.
    EXPECT_EQ(c->EntryCount(), 3u);
    std::uint32_t size = 0, type = 0, count = 0;
    // Points into the container's storage and is no copy, which is why the same pointer shows 0.5
    // after SetValue below.
    const float* threshold = static_cast<float*>(c->GetValueByName("fThreshold", &size, &type, &count));
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(*threshold, 1.0f) << "the package's default";
    const float value[4] = {0.5f, 1, 1, 1};
    const float wide[2] = {2, 2};
    EXPECT_TRUE(c->SetValue("fThreshold", value, 4));
    EXPECT_FALSE(c->SetValue("fThreshold", wide, 8)) << "not the constant's size";
    EXPECT_EQ(*threshold, 0.5f);
    EXPECT_FALSE(c->SetValue("fNothing", value, 4));
    // Just the low 8 bits of the index count: 257 = 256 + 1 lands on entry 1, vColour, whose size
    // is 16.
    EXPECT_TRUE(c->SetValueByIndex(257, value, 16)) << "position 257 is 1";
    EXPECT_EQ(static_cast<float*>(c->GetValueByIndex(1, nullptr, nullptr, nullptr))[0], 0.5f);
    // The low byte here is 255, which is beyond the three entries, so the wrapping does not make
    // it valid.
    EXPECT_FALSE(c->SetValueByIndex(0xFFFFFFFFu, value, 4));
    fzgl::S_TEXTURE_BINDING binding;
    EXPECT_FALSE(c->SetTexture("fThreshold", &binding)) << "not a texture entry";
    EXPECT_TRUE(c->SetTexture("texBlur", &binding));
    // Position 2 is texBlur. The container hands back the very address it was given, so the
    // binding has to live as long as the container may use it.
    EXPECT_EQ(c->GetTextureByIndex(2), &binding);
    // Three entries wait to be copied in (a value set twice counts once); a pass copies
    // them all, and the next pass has nothing to walk until a value is set again.
    // The shader's constant data need not be aligned.
    const auto shaderThreshold = [&] {
        float v = 0;
        // Copies the bytes out because a float read through a cast pointer would need an aligned
        // address.
        std::memcpy(&v, effect->Shader()->GetConstantDataByName("fThreshold", nullptr), 4);
        return v;
    };
    EXPECT_EQ(c->DirtyEntries(), 3u);
    effect->Shader()->CopyParameters(c);
    EXPECT_EQ(c->DirtyEntries(), 0u);
    EXPECT_EQ(shaderThreshold(), 0.5f);
    // The first 4 bytes of wide are a single float 2, which fits the constant. The same array was
    // refused above for its size of 8.
    EXPECT_TRUE(c->SetValue("fThreshold", wide, 4));
    EXPECT_EQ(c->DirtyEntries(), 1u);
    effect->Shader()->CopyParameters(c);
    EXPECT_EQ(shaderThreshold(), 2.0f);

    // The extra 40 bytes hold one float of the application's own, and no second.
    const std::uint32_t own = c->AddParameter("fOwn", 21, 1);
    // Positions 0 to 2 are taken by the package's entries, so the first added parameter gets 3.
    EXPECT_EQ(own, 3u);
    // SetValue checks the size against a package constant, and this parameter has none. Its value
    // is reached through the pointer from GetValueByName instead.
    EXPECT_FALSE(c->SetValue("fOwn", value, 4)) << "no package constant behind it";
    EXPECT_NE(c->GetValueByName("fOwn", nullptr, nullptr, nullptr), nullptr);
    EXPECT_LT(c->Capacity() - c->Used(), 40u);
    // The first parameter has used up too much of the spare room, and a container does not grow,
    // so the failure is reported as a position.
    EXPECT_EQ(c->AddParameter("fMore", 21, 1), fzgl::kPostEffectNoPosition);

    ASSERT_EQ(c->PrivateCount(), 2u);
    EXPECT_NE(c->PrivateRecord(0)->texture, c->PrivateRecord(1)->texture);
    // Two equal ids are refused, here even though a record of 3 exists.
    EXPECT_FALSE(c->SwapPrivateTextures(3, 3));
    // The ids are positions in the package: texScene 0, texBlur 1, texPrivA 2 and texPrivB 3. The
    // swap exchanges the ids in the records, so record 0 answers to 3 afterwards.
    EXPECT_TRUE(c->SwapPrivateTextures(2, 3));
    EXPECT_EQ(c->PrivateRecord(0)->index, 3u);
    EXPECT_FALSE(c->SwapPrivateTextures(2, 9)) << "no record of 9";
    fzgl::PostEffectDrop(c);
    fzgl::PostEffectDrop(effect);
}

TEST(PostEffectSystem, SamplingProgramsAreSharedPerSet) {
    PostEffectRig rig;
    fzgl::CPostEffectVertexShaderCache& cache = rig.system->VertexShaders();
    const Bytes eight = EngineProgram("PostEffectSampling8.vs.cso");
    const Bytes own = TestProgram("TexParamOnly.vs.cso");
    fzgl::CPostEffectVertexShader* a = cache.Get(1, 2, eight.data(), 0 + static_cast<std::uint32_t>(eight.size()), rig.gfx, rig.heap);
    // No program bytes are needed when the set is already cached: variant 1 and kind 2 were filled
    // by the call above.
    fzgl::CPostEffectVertexShader* b = cache.Get(1, 2, nullptr, 0, rig.gfx, rig.heap);
    fzgl::CPostEffectVertexShader* c = cache.Get(4, 2, eight.data(), static_cast<std::uint32_t>(eight.size()), rig.gfx, rig.heap);
    // Kind 256 marks a program of the package's own. These are not shared, so two calls with equal
    // bytes give two objects.
    fzgl::CPostEffectVertexShader* u1 = cache.Get(0, 256, own.data(), static_cast<std::uint32_t>(own.size()), rig.gfx, rig.heap);
    fzgl::CPostEffectVertexShader* u2 = cache.Get(0, 256, own.data(), static_cast<std::uint32_t>(own.size()), rig.gfx, rig.heap);
    ASSERT_TRUE(a && c && u1 && u2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_refCount, 3u) << "the cache's and two callers'";
    EXPECT_NE(a, c);
    EXPECT_NE(u1, u2);
    // The bytes are a valid program, so the null comes from kind 9 alone.
    EXPECT_EQ(cache.Get(0, 9, eight.data(), static_cast<std::uint32_t>(eight.size()), rig.gfx, rig.heap), nullptr);

    // A program without "g_vPosOffset" records only the texture parameter: 24 bytes.
    EXPECT_EQ(u1->m_positionOffsetHandle, 0u);
    const std::uint32_t* from = rig.gfx->m_write;
    u1->UploadConstants(rig.gfx);
    // The pointers count 32-bit words, so 24 bytes are 6 words. An upload of the position offset
    // would make it more.
    EXPECT_EQ((rig.gfx->m_write - from) * 4, 24);
    // Eight taps upload four registers, with no target the offset is left out.
    from = rig.gfx->m_write;
    a->UploadConstants(rig.gfx);
    const std::vector<gfxtest::DecodedCommand> words = gfxtest::DecodeWords(from, rig.gfx->m_write);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back().op, fzgl::kGfxSetVsConstantArray);
    // A register holds two x, y offsets, so eight taps need 8 / 2 = 4 registers.
    EXPECT_EQ(words.back().words[2] >> 16, 4u);
    // Kinds are not in order of their tap count: kind 3 has 16 taps and kind 4 has 5.
    EXPECT_EQ(fzgl::PostEffectSamplingTaps(3), 16u);
    EXPECT_EQ(fzgl::PostEffectSamplingTaps(4), 5u);
    // a and b are one object, dropped twice because each Get gave out a reference of its own.
    for (fzgl::CPostEffectVertexShader* s : {a, b, c, u1, u2}) fzgl::PostEffectDrop(s);
}

TEST(PostEffectSystem, TechniquesRestoreOnlyWhatDiffers) {
    PostEffectRig rig;
    fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(SimplePackage(2)));
    ASSERT_NE(effect, nullptr);
    fzgl::CDX11Texture* target = rig.gfx->CreateRenderTexture(32, 16, 1, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    // The functors set a scissor rectangle just when a target entry exists, so without this push
    // there would be no rectangle to restore.
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    const std::int32_t scissor[4] = {0, 0, 30, 14};
    rig.gfx->SetScissorRect(scissor);
    fzgl::RecordDepthTest(rig.gfx, true);
    fzgl::RecordBlendEnable(rig.gfx, 3, true);
    // This is a copy, while after below refers to the live mirror. A reference here would compare
    // the state with itself.
    const fzgl::S_RENDER_STATE_MIRROR before = rig.gfx->m_states;
    const std::uint32_t* from = rig.gfx->m_write;
    EXPECT_TRUE(effect->Render(nullptr, 0, nullptr));
    const fzgl::S_RENDER_STATE_MIRROR& after = rig.gfx->m_states;
    for (int t = 0; t < 8; ++t) EXPECT_EQ(after.blendEnable[t], before.blendEnable[t]) << t;
    EXPECT_EQ(after.blendWord[0], before.blendWord[0]);
    EXPECT_EQ(after.alphaTest, before.alphaTest);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_EQ(after.depthWrite, before.depthWrite);
    // Depth test off and blend, alpha and blend word set once by the first functor;
    // back: blend enable 0, blend word, alpha test, depth test. Target 3 never changed.
    std::size_t blendEnables = 0;
    for (const gfxtest::DecodedCommand& c : gfxtest::DecodeWords(from, rig.gfx->m_write))
        blendEnables += c.op == fzgl::kGfxSetBlendEnable ? 1 : 0;
    // One command turns target 0 on in the first functor and one turns it off at the end. The
    // second functor's request matches the mirror and records nothing, and writing back all eight
    // targets would record more than two.
    EXPECT_EQ(blendEnables, 2u);
    EXPECT_EQ(after.scissorEnable, before.scissorEnable);
    EXPECT_EQ(std::memcmp(rig.gfx->CurrentEntry()->scissor, scissor, sizeof scissor), 0) << "the rectangle is back";
    // The target leaves the stack before the reference to its texture is given up.
    rig.gfx->PopRenderTargets(0);
    fzgl::PostEffectDropShared(target);
    fzgl::PostEffectDrop(effect);
}

} // namespace

namespace {

TEST(PostEffectSystem, ReleasingGivesEveryByteBack) {
    using namespace posteffecttest;
    PostEffectRig rig;
    fixtures::PostEffectPackage p = SimplePackage(2);
    p.textures.push_back({"texPriv", "", 4, 0});
    const fixtures::Bytes bytes = fixtures::WritePostEffectPackage(p);
    // The first post effect fills the cache and the pool, which stay.
    fzgl::CPostEffect* warm = rig.Make(bytes);
    ASSERT_NE(warm, nullptr);
    fzgl::PostEffectDrop(warm);
    // Measured after the first effect is gone, so that what the cache and the pool keep is part of
    // the baseline and does not look like a leak.
    const std::uint64_t before = rig.heap->GetUsedBytes();
    fzgl::CPostEffect* effect = rig.Make(bytes);
    ASSERT_NE(effect, nullptr);
    fzgl::CPostEffectParamContainer* container = effect->CreateParamContainer(0);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(effect->Render(nullptr, 0, container));
    fzgl::PostEffectDrop(container);
    fzgl::PostEffectDrop(effect);
    // Memory named by recorded commands is given back after they are replayed, so the frame has to
    // be submitted before the bytes are compared.
    rig.gfx->SubmitFrame(nullptr);
    EXPECT_EQ(rig.heap->GetUsedBytes(), before);
}

} // namespace

namespace {

TEST(PostEffectSystem, TextureListsSwapAndTakeTheSceneByTheirEntries) {
    using namespace posteffecttest;
    PostEffectRig rig;
    alignas(16) std::uint8_t memory[512];
    // The list and its entries are built inside this buffer, so the size for three entries is
    // checked before anything is constructed.
    ASSERT_LE(fzgl::CPostEffectTextureList::SizeFor(3), sizeof memory);
    fzgl::CPostEffectTextureList* list = fzgl::CPostEffectTextureList::Construct(memory, 3);
    fzgl::CDX11Texture* other = rig.gfx->CreateRenderTexture(8, 8, 1, 1, 0, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(list->Swap(4, other), nullptr) << "an empty list";
    // The first argument is an id and not a position: 4 takes the first of the three entries, and
    // a second Set with 4 finds it again.
    EXPECT_TRUE(list->Set(4, rig.scene, "texA", nullptr));
    EXPECT_TRUE(list->Set(7, nullptr, "texIn", "INPUT_SCENE"));
    EXPECT_TRUE(list->Set(4, rig.scene, "texA2", nullptr)) << "replaces, takes no entry";
    EXPECT_TRUE(list->Set(9, nullptr, nullptr, nullptr));
    EXPECT_FALSE(list->Set(10, nullptr, nullptr, nullptr)) << "full";
    EXPECT_EQ(list->m_used, 3u);
    EXPECT_EQ(list->Swap(5, other), nullptr) << "no entry of 5";
    EXPECT_EQ(list->Find(4), rig.scene);
    // The entry is found by its INPUT_SCENE semantic, here the one with id 7, which was set up
    // without a texture.
    EXPECT_TRUE(list->SetInputScene(other));
    EXPECT_EQ(list->Find(7), other);
    EXPECT_EQ(list->Find(4), rig.scene) << "only the scene's entry";
    // Swap returns the texture that was in the entry. An id without an entry gives null, as above,
    // and changes nothing.
    EXPECT_EQ(list->Swap(4, other), rig.scene);
    EXPECT_EQ(list->Find(4), other);
    fzgl::PostEffectDrop(list);
    // By now other sat in entries 7 and 4. Both references went with the list, which leaves the
    // one from CreateRenderTexture.
    EXPECT_EQ(other->m_refCount, 1u) << "the list's references are gone";
    fzgl::PostEffectDropShared(other);
}

TEST(PostEffectSystem, FiveTapsFillThreeRegisters) {
    using namespace posteffecttest;
    PostEffectRig rig;
    const Bytes five = EngineProgram("PostEffectSampling5.vs.cso");
    fzgl::CPostEffectVertexShader* s =
        rig.system->VertexShaders().Get(0, 4, five.data(), static_cast<std::uint32_t>(five.size()), rig.gfx, rig.heap);
    ASSERT_NE(s, nullptr);
    // Five x, y pairs are 10 floats, which need three registers of four. The last two floats are
    // padding.
    const float taps[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 0, 0}};
    // The count is in registers, not in taps: 3 here, although there are five taps.
    s->SetSampleOffsets(&taps[0][0], 3);
    const std::uint32_t* from = rig.gfx->m_write;
    s->UploadConstants(rig.gfx);
    const std::vector<gfxtest::DecodedCommand> words = gfxtest::DecodeWords(from, rig.gfx->m_write);
    ASSERT_FALSE(words.empty());
    const gfxtest::DecodedCommand& array = words.back();
    ASSERT_EQ(array.op, fzgl::kGfxSetVsConstantArray);
    // Three words come before the data, then 3 * 4 = 12 floats. Float 8 is the x of the fifth tap,
    // 9, and float 11 is padding that is uploaded as well.
    ASSERT_EQ(array.words.size(), 3u + 12u);
    EXPECT_EQ(fzgl::GfxBitsFloat(array.words[3 + 8]), 9.0f);
    EXPECT_EQ(fzgl::GfxBitsFloat(array.words[3 + 11]), 0.0f);
    fzgl::PostEffectDrop(s);
}

} // namespace
