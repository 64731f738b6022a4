// The tessellated hair shaders on recorded words: the group counts of a draw, the
// views and constants a query sets, the precomputed path's single indirect draw, the
// shadow form's thinner, wider strands, and the colour form's noise texture.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/model/MeshDraw.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/render/TessellatedHairShader.h"
#include "tests/engine/shader/AccessoryRig.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::OfOp;
using shadertest::ShaderRig;

// Builds the bytes of a minimal hair library: the accessory test shader's library with one added
// sampler, tHairNoise at kNoiseSampler, which is where the colour form binds its noise. The words
// become the library's parameter words; an empty list skips that step and leaves the library's
// parameters as the accessory fixture made them.
fixtures::Bytes HairLibrary(std::vector<std::uint32_t> words) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{CTessellatedHairShader::kNoiseSampler, 0, 3, 3, "tHairNoise"}});
    if (!words.empty()) shadertest::SetParameterWords(lib, words);
    return fixtures::WriteShaderLibrary(lib);
}

// Makes a shader of class T inside the rig from a fresh hair library. The caller picks the
// constant table, and it has to suit T: the colour and shadow tables hold the hair constants at
// different indices. Callers check the result for null before using it.
template <class T>
T* MakeHair(ShaderRig& rig, const CShaderConstantTable* table, std::vector<std::uint32_t> words = {}) {
    return static_cast<T*>(rig.Make<T>(HairLibrary(std::move(words)), table));
}

// Distinct buffers the test only compares by address.
struct SHairFixture {
    // The first eight are the hair's ordinary views. Tests that need them use 8 as the precomputed
    // vertex view and 9 as the indirect argument buffer.
    CDX11Buffer buffers[10];
    S_HAIR_TESSELLATION hair;
    // Gives each shape value a different number, so that a constant written to the wrong index
    // shows up. Density and the precomputed flag keep the struct's own defaults, and tests set
    // them when they matter. The views point into this object's own buffers, so a copied fixture
    // would still refer to the original's.
    SHairFixture(std::uint32_t segments, std::uint32_t guides) {
        hair.segmentCount = segments;
        hair.guideCount = guides;
        hair.densityLod = 0.5f;
        hair.widthLod = 2.0f;
        hair.maxHairLength = 30.0f;
        hair.centre = {1, 2, 3, 1};
        for (std::uint32_t i = 0; i < 8; ++i) hair.views[i] = &buffers[i];
    }
};

// Reads only the first component, which is where a scalar constant lives.
float FloatAt(const CShaderConstantSet* set, std::uint32_t index) {
    return shadertest::AccessoryShader::Get(set, index)[0];
}
// Reads an integer constant by copying its four raw bytes. Going through FloatAt would interpret
// the same bits as a float and give an unrelated number.
std::int32_t IntAt(const CShaderConstantSet* set, std::uint32_t index) {
    std::int32_t v = 0;
    std::memcpy(&v, set->Slot(index)->value.bytes, 4);
    return v;
}

TEST(TessellatedHairShader, GroupCountsFollowSegmentsAndStrands) {
    // Both counts round up to groups of 64, the first from segments - 1. So 65 segments give 127
    // >> 6 = 1 group and 66 give 128 >> 6 = 2, while a single segment gives 63 >> 6 = 0 and
    // nothing to draw. Ten guides at density 80 are 800 strands, and 863 >> 6 = 13. A negative
    // density is harmless to the count: trunc(-3) + 63 = 60, which shifts to 0.
    struct Case {
        std::uint32_t segments, guides;
        float density;
        std::uint32_t groups, strandGroups;
    };
    // (segments + 62) >> 6 and (trunc(density x guides) + 63) >> 6.
    for (const Case& c : {Case{1, 10, 80.0f, 0, 13}, Case{2, 10, 80.0f, 1, 13}, Case{65, 1, 64.0f, 1, 1},
                          Case{66, 1, 65.0f, 2, 2}, Case{66, 0, 80.0f, 2, 0}, Case{2, 3, -1.0f, 1, 0}}) {
        SCOPED_TRACE(c.segments);
        ShaderRig rig;
        auto* shader = MakeHair<CTessellatedHairShader>(rig, TessellatedHairConstantTable());
        ASSERT_NE(shader, nullptr);
        SHairFixture f(c.segments, c.guides);
        f.hair.density = c.density;
        // Starts from 99 so that an expected 0 passes only if the query really wrote it.
        std::uint32_t groups = 99, strands = 99;
        shader->TessellationQuery(&f.hair, &groups, &strands);
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(strands, c.strandGroups);
        // Ends the query while the fixture still exists, because the shader keeps a pointer to the
        // hair between the query and this call.
        shader->EndTessellation();
    }
}

TEST(TessellatedHairShader, AQueryBindsTheViewsAndSetsTheShapeOnlyWhenItMoves) {
    ShaderRig rig;
    auto* shader = MakeHair<CTessellatedHairShader>(rig, TessellatedHairConstantTable());
    ASSERT_NE(shader, nullptr);
    CShaderConstantSet* set = shader->m_constantSet;
    // The enum values index the constant set directly, so they must agree with the positions the
    // names have in the table. The literal positions below pin the layout itself.
    EXPECT_EQ(CShaderConstantTable::FindIndex(set->m_table, "vWCenter"), std::uint32_t{kHairWCenter});
    EXPECT_EQ(CShaderConstantTable::FindIndex(set->m_table, "nFirstPatchHair"), 13u);
    EXPECT_EQ(CShaderConstantTable::FindIndex(set->m_table, "nSubHairFirstVert"), 14u);
    EXPECT_EQ(CShaderConstantTable::FindIndex(set->m_table, "vWCenter"), 22u);
    // 130 segments make (130 + 62) >> 6 = 3 segment groups, so pass 2 further down is the last
    // one.
    SHairFixture f(130, 10);
    const std::uint32_t* mark = rig.Mark();
    std::uint32_t groups = 0, strands = 0;
    shader->TessellationQuery(&f.hair, &groups, &strands);
    const auto views = OfOp(rig.Since(mark), kGfxSetBufferResource);
    ASSERT_EQ(views.size(), 8u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The first two views go to stage 1 at slots 0 and 1, the other six to stage 2 at slots 0
        // to 5. The slot sits above the low byte and the stage in it: view 3 is slot 1 of stage 2,
        // (1 << 8) | 2 = 258.
        const std::uint32_t stage = i < 2 ? 1u : 2u, slot = i < 2 ? i : i - 2;
        EXPECT_EQ(views[i].High(), (slot << 8) | stage) << i;
        EXPECT_EQ(views[i].Operand64(1), reinterpret_cast<std::uintptr_t>(&f.buffers[i])) << i;
    }
    EXPECT_EQ(FloatAt(set, kHairNumLod), 0.5f);
    EXPECT_EQ(IntAt(set, kHairMaxHairVerts), 130);
    EXPECT_EQ(FloatAt(set, kHairWidthLod), 2.0f);
    EXPECT_EQ(FloatAt(set, kHairMaxHairLength), 30.0f);
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, kHairWCenter), (shadertest::Float4{1, 2, 3, 1}));
    // The same hair again: nothing is marked.
    set->m_dirtyMask = 0;
    shader->TessellationQuery(&f.hair, &groups, &strands);
    EXPECT_EQ(set->m_dirtyMask, 0u);
    // Changes a single value, so exactly one bit may appear in the mask, at the position of that
    // constant's index. The mask was still zero after the repeated query.
    f.hair.widthLod = 3.0f;
    shader->TessellationQuery(&f.hair, &groups, &strands);
    EXPECT_EQ(set->m_dirtyMask, std::uint64_t{1} << kHairWidthLod);

    // The draw loop: group firsts at 64 steps, one patch draw a strand group, then
    // every view unbound.
    mark = rig.Mark();
    // The calls nest in this order: the pass picks the segment group and the sub-pass the strand
    // group, and each writes its first index as 64 times its number before the draw. Pass 2 gives
    // 128 and sub-pass 1 gives 64.
    ASSERT_TRUE(shader->BeginTessellation());
    ASSERT_TRUE(shader->BeginTessellationPass(2));
    ASSERT_TRUE(shader->BeginTessellationSubPass(1));
    EXPECT_EQ(IntAt(set, kHairSubHairFirstVert), 128);
    EXPECT_EQ(IntAt(set, kHairFirstPatchHair), 64);
    shader->DrawTessellationPatch(nullptr);
    shader->EndTessellation();
    EXPECT_EQ(shader->m_currentHair, nullptr);
    // Taken after EndTessellation so that it holds both the draw and the unbinding. The mark was
    // renewed after the queries, so their view bindings are not counted here.
    const auto words = rig.Since(mark);
    const auto draws = OfOp(words, kGfxDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].High(), 8u) << "patches";
    EXPECT_EQ(draws[0].words[1], 0u);
    EXPECT_EQ(draws[0].words[2], 64u);
    const auto unbinds = OfOp(words, kGfxSetBufferResource);
    ASSERT_EQ(unbinds.size(), 8u);
    for (const auto& u : unbinds) EXPECT_EQ(u.Operand64(1), 0u);
}

TEST(TessellatedHairShader, APrecomputedHairIsOneIndirectDraw) {
    ShaderRig rig;
    auto* shader = MakeHair<CTessellatedHairShader>(rig, TessellatedHairConstantTable());
    ASSERT_NE(shader, nullptr);
    // By the ordinary formulas this hair would need 562 >> 6 = 8 segment groups, and more than one
    // strand group at the default density. The precomputed path ignores both and reports 1 and 1,
    // so a caller looping over the counts issues its one draw exactly once.
    SHairFixture f(500, 40);
    f.hair.precomputed = 1;
    f.hair.vertexView = &f.buffers[8];
    f.hair.arguments = &f.buffers[9];
    const std::uint32_t* mark = rig.Mark();
    std::uint32_t groups = 0, strands = 0;
    shader->TessellationQuery(&f.hair, &groups, &strands);
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(strands, 1u);
    ASSERT_TRUE(shader->BeginTessellation());
    shader->DrawTessellationPatch(nullptr);
    shader->EndTessellation();
    const auto words = rig.Since(mark);
    EXPECT_TRUE(OfOp(words, kGfxDraw).empty());
    // The argument buffer's address is carried in the indirect draw's own words, so it needs no
    // view binding.
    const auto indirect = OfOp(words, kGfxDrawInstancedIndirect);
    ASSERT_EQ(indirect.size(), 1u);
    EXPECT_EQ(indirect[0].High(), 4u);
    EXPECT_EQ(indirect[0].Operand64(2), reinterpret_cast<std::uintptr_t>(&f.buffers[9]));
    const auto views = OfOp(words, kGfxSetBufferResource);
    // Vertex slot 16 bound and unbound around the draw, then the end's unbinding.
    ASSERT_EQ(views.size(), 10u);
    // Ten view words in all, with this one first, also show that the query bound none of the eight
    // ordinary views: two belong to the draw and eight to EndTessellation.
    EXPECT_EQ(views[0].High(), (16u << 8) | 0u);
    EXPECT_EQ(views[0].Operand64(1), reinterpret_cast<std::uintptr_t>(&f.buffers[8]));
    EXPECT_EQ(views[1].Operand64(1), 0u);
}

TEST(TessellatedHairShadowMapShader, DrawsAFifthOfTheStrandsFiveTimesAsWide) {
    ShaderRig rig;
    auto* shader = MakeHair<CTessellatedHairShadowMapShader>(rig, TessellatedHairShadowConstantTable());
    ASSERT_NE(shader, nullptr);
    CShaderConstantSet* set = shader->m_constantSet;
    SHairFixture f(66, 10);
    // The shadow form never takes the precomputed path.
    f.hair.precomputed = 1;
    const std::uint32_t* mark = rig.Mark();
    std::uint32_t groups = 0, strands = 0;
    shader->TessellationQuery(&f.hair, &groups, &strands);
    // The group counts are the same as the colour form's for this hair: 128 >> 6 = 2 and 863 >> 6
    // = 13. The thinning is carried by the lod constant, not by fewer strand groups.
    EXPECT_EQ(groups, 2u);
    EXPECT_EQ(strands, 13u);
    EXPECT_EQ(OfOp(rig.Since(mark), kGfxSetBufferResource).size(), 8u);
    // The shadow table places the hair constants seven indices earlier than the colour table,
    // hence the - 7. The lod is divided by five, 0.5 to 0.1, and the width multiplied by five, 2
    // to 10, so the product of the two is unchanged.
    EXPECT_EQ(FloatAt(set, kHairNumLod - 7), 0.1f);
    EXPECT_EQ(FloatAt(set, kHairWidthLod - 7), 10.0f);
    EXPECT_EQ(IntAt(set, kHairMaxHairVerts - 7), 66);
    EXPECT_EQ(FloatAt(set, kHairMaxHairLength - 7), 0.0f) << "no length in the shadow form";
    mark = rig.Mark();
    // Although the precomputed flag is set, this records an ordinary patch draw, just as the query
    // bound the eight ordinary views.
    shader->DrawTessellationPatch(nullptr);
    EXPECT_EQ(OfOp(rig.Since(mark), kGfxDraw).size(), 1u);
    shader->EndTessellation();
}

// For the first texel the masked hash is 2^31 - 771171059 = 1376312589. Then (2 - 1.28179) x 0.5 x
// 255 is about 91.57, which is truncated, not rounded, to 91.
TEST(TessellatedHairShader, NoiseTexelsFollowTheIntegerHash) {
    // Texel (0, 0): n = 0, v = ((0 - 771171059) and 0x7fffffff) / 2^30 = 1.28179..., byte 91.
    EXPECT_EQ(HairNoiseByte(0, 0), 91);
    // Texel (1, 0): n = 1 ^ 8192 = 8193, worked out in 32-bit unsigned arithmetic.
    const std::uint32_t n = 8193u;
    // Unsigned arithmetic wraps modulo 2^32, which the hash relies on; the same products in signed
    // integers would overflow, which is undefined. The mask clears the top bit, so the quotient
    // below lies in [0, 2).
    const std::uint32_t h = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    const double v = h / 1073741824.0;
    EXPECT_EQ(HairNoiseByte(1, 0), static_cast<std::uint8_t>(std::min(255.0, std::trunc((2.0 - v) * 0.5 * 255.0))));
    // v near 0 gives the largest byte, 255 at most.
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 128; ++c) EXPECT_LE(HairNoiseByte(c, r), 255);
}

TEST(TessellatedHairShader, ApplyMakesTheNoiseOnceAndBindsItAtItsSampler) {
    ShaderRig rig;
    auto* shader = MakeHair<CTessellatedHairShader>(rig, TessellatedHairConstantTable());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->m_noiseTexture, nullptr);
    // Drawing applies the shader, and the first apply creates the texture; until then the pointer
    // is null.
    rig.Draw(shader);
    ASSERT_NE(shader->m_noiseTexture, nullptr);
    auto* texture = static_cast<CDX11Texture*>(shader->m_noiseTexture);
    EXPECT_EQ(shader->m_noiseView, &texture->m_binding);
    // The shader holds the only reference.
    EXPECT_EQ(texture->m_refCount, 1u);
    void* bits = nullptr;
    // The pitch is the byte distance between rows and may exceed the width times four, so row
    // offsets have to use it.
    const std::uint32_t pitch = texture->LockRect(&bits, 0, 0);
    ASSERT_NE(bits, nullptr);
    const auto* texels = static_cast<const std::uint8_t*>(bits);
    for (std::uint32_t ch = 0; ch < 4; ++ch) EXPECT_EQ(texels[ch], 91u);
    // Row 5, column 7, at four bytes a texel. The hash function takes the column first and then
    // the row.
    EXPECT_EQ(texels[std::uint64_t{pitch} * 5 + 4 * 7], HairNoiseByte(7, 5));
    texture->UnlockRect(0);
    rig.Draw(shader);
    EXPECT_EQ(shader->m_noiseTexture, texture) << "made once";

    // Another texture set as resource 128 replaces it; other ids go to the base.
    shadertest::CountedOwner owner;
    // This one reference is the test's own, so the count shows what the shader takes and gives
    // back.
    owner.m_refCount = 1;
    S_TEXTURE_BINDING other{};
    shader->SetResource(CTessellatedHairShader::kNoiseResource, &other, &owner);
    EXPECT_EQ(owner.m_refCount, 2u);
    EXPECT_EQ(shader->m_noiseView, &other);
    // Setting null drops the shader's reference and clears the view. It also has to happen before
    // the test ends: the owner is a local declared after the rig, so it is destroyed first.
    shader->SetResource(CTessellatedHairShader::kNoiseResource, nullptr, nullptr);
    EXPECT_EQ(owner.m_refCount, 1u);
    EXPECT_EQ(shader->m_noiseView, nullptr);
}

TEST(TessellatedHairShader, WithoutADeviceTheNoiseIsTriedAgainNextApply) {
    ShaderRig rig;
    auto* shader = MakeHair<CTessellatedHairShader>(rig, TessellatedHairConstantTable());
    ASSERT_NE(shader, nullptr);
    // A failed build returns false and leaves the texture pointer null. That null is what lets the
    // next apply try again.
    EXPECT_FALSE(shader->BuildNoiseTexture(nullptr));
    EXPECT_EQ(shader->m_noiseTexture, nullptr);
    rig.Draw(shader);
    EXPECT_NE(shader->m_noiseTexture, nullptr);
}

TEST(TessellatedHairShadowMapShader, MadeFromMemoryItKeepsTheMapperAndTheHairNames) {
    ShaderRig rig;
    CShadowMapper mapper;
    mapper.m_refCount = 1;
    const fixtures::Bytes bytes = HairLibrary({});
    // Both classes are made from the same bytes here, so the difference in their constant tables
    // comes from the class being created and not from the library.
    auto* shadow = CreateShadowMapShaderFromMemory<CTessellatedHairShadowMapShader>(bytes.data(), bytes.size(),
                                                                                    &mapper, false, 0, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_currentHair, nullptr);
    EXPECT_EQ(shadow->m_constantSet->m_table, TessellatedHairShadowConstantTable());
    EXPECT_EQ(CShaderConstantTable::FindIndex(shadow->m_constantSet->m_table, "fMaxHairLength"), 13u);
    EXPECT_EQ(shadow->GetShadowMapper(), &mapper);
    // The shader gives back whatever reference it held on the mapper, leaving the test's own.
    shadow->Release();
    EXPECT_EQ(mapper.m_refCount, 1u);

    auto* colour = CreateShaderFromMemory<CTessellatedHairShader>(bytes.data(), bytes.size(), false, 0, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->m_constantSet->m_table, TessellatedHairConstantTable())
        << "the hair names after the anisotropic base's, not the base's alone";
    colour->Release();
}

TEST(TessellatedHairShadowMapShader, ParameterSetsMatchOnTheirSecondWordToo) {
    ShaderRig rig;
    // Three zero words give the library a parameter set of twelve bytes.
    auto* shader = MakeHair<CTessellatedHairShadowMapShader>(rig, TessellatedHairShadowConstantTable(), {0, 0, 0});
    ASSERT_NE(shader, nullptr);
    // The comparisons below pass twelve-byte arrays and change bytes up to offset 8, so the set
    // must really cover three words.
    ASSERT_GE(shader->m_shaderFile->GetParameterSetSize(), 12u);
    std::uint8_t a[12] = {}, b[12] = {};
    EXPECT_TRUE(shader->MatchesParameterSet(a, b));
    // Word 2 is neither the base's nor the hair's: still a match.
    b[8] = 1;
    EXPECT_TRUE(shader->MatchesParameterSet(a, b));
    // Byte 4 is the start of word 1. Word 2 still differs from before and was just shown not to
    // matter, so this change alone causes the mismatch.
    b[4] = 1;
    EXPECT_FALSE(shader->MatchesParameterSet(a, b));
}

// The hair pass's draw with the generated row's library: the four programs bound (the
// hull and domain ones only around the hair), every segment group of every strand group
// one patch draw after its constants went out.
TEST(TessellatedHairDraw, DrawsEachGroupOfEachStrandGroupWithTheHullAndDomainPrograms) {
    // The library is built once and shared by all the cases, while each case gets its own rig and
    // so its own recorded words.
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(datagen::TessellatedHairDescription("Hair"),
                                                                       shaderlib::StandardMaterialPrograms());
    ASSERT_TRUE(built.ok) << built.message;
    // The patches are segment groups times strand groups: 130 segments and 10 guides give 3 x 13 =
    // 39, and 66 segments with 3 guides give 2 x 4 = 8.
    struct Case {
        std::uint32_t segments, guides, patches;
    };
    // Density 80: 10 guides are 800 hairs, 13 strand groups; 3 guides 240 hairs, 4.
    // (segments + 62) >> 6 segment groups: 1 -> 0, 2 -> 1, 65 -> 1, 66 -> 2, 130 -> 3.
    for (const Case& c : {Case{1, 10, 0}, Case{2, 10, 13}, Case{65, 3, 4}, Case{66, 3, 8}, Case{130, 10, 39}}) {
        SCOPED_TRACE(c.segments);
        ShaderRig rig;
        auto* shader = static_cast<CTessellatedHairShader*>(
            rig.Make<CTessellatedHairShader>(built.file, TessellatedHairConstantTable(), true));
        ASSERT_NE(shader, nullptr);
        SHairFixture f(c.segments, c.guides);
        const std::uint32_t* mark = rig.Mark();
        EXPECT_EQ(DrawTessellatedHair(shader, f.hair), c.patches);
        const auto words = rig.Since(mark);
        std::uint32_t draws = 0;
        std::uint64_t hull = 0, domain = 0;
        bool boundAtEveryDraw = true;
        // Walks the words in recorded order and keeps the latest hull and domain programs, so each
        // draw is judged by what was bound at that moment. A zero address means unbound.
        for (const auto& w : words) {
            if (w.op == kGfxSetHullShader) hull = w.Operand64(1);
            if (w.op == kGfxSetDomainShader) domain = w.Operand64(1);
            if (w.op != kGfxDraw) continue;
            ++draws;
            EXPECT_EQ(w.High(), 8u) << "patches";
            EXPECT_EQ(w.words[2], 64u) << "a control point a strand of the group";
            boundAtEveryDraw = boundAtEveryDraw && hull != 0 && domain != 0;
        }
        EXPECT_EQ(draws, c.patches);
        EXPECT_TRUE(boundAtEveryDraw);
        // With no segment groups no pass begins, and the unsigned group count minus one below
        // would wrap around. For 130 segments the last group starts at 64 x 2 = 128.
        if (c.patches != 0) {
            // The last group's first segment.
            EXPECT_EQ(IntAt(shader->m_constantSet, kHairSubHairFirstVert),
                      static_cast<std::int32_t>(64 * (((c.segments + 62) >> 6) - 1)));
        }
        // The later draws have no hull or domain program.
        EXPECT_EQ(hull, 0u);
        EXPECT_EQ(domain, 0u);
        EXPECT_EQ(shader->m_currentHair, nullptr);
        // The words name the programs: replayed before the rig releases them.
        rig.gfx->WaitFence(rig.gfx->InsertFence());
    }
}

} // namespace
