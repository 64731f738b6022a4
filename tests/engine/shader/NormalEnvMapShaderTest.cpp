// Normal-mapped and environment-mapped shaders: the parameter words following the
// material's normal map, the Fresnel terms from the refractive index, the texture's own
// brightness and the environment texture's owner.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/EnvMapShader.h"
#include "engine/shader/MultiBRDFShader.h"
#include "engine/shader/NDFShader.h"
#include "engine/shader/NormalMapShader.h"
#include "engine/shader/SkinShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Gives shaders hand-made materials or textures and reads back the parameter words and constants
// that result. The normal-map cases build a library holding the on/off combinations of chosen
// words, write a material record, draw, and compare the desired and active blocks. The
// environment-map cases go through EnvRig, which owns a rig and one shader and can pretend that
// the programs do or do not read the Fresnel constants. MatchesParameterSet is also called
// directly on packed words, since it decides when one set may serve the request for another.
fixtures::Bytes Words(std::initializer_list<std::uint32_t> words) {
    fixtures::Bytes b;
    for (std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return b;
}

// Every on/off combination of the words `bits` (others 0) of a block of `size` words.
fixtures::ShaderLibrary SetLibrary(std::uint32_t size, std::initializer_list<std::uint32_t> bits, bool stageBit3,
                                   std::uint32_t others = 0) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{3, 0, 0, 0, "sNormal"}, {6, 0, 1, 1, "sEnv"}});
    lib.parameterSetSize = 4 * size;
    lib.parameterSets.clear();
    // Two bits give four sets. An empty list gives 1 << 0 = 1, a single set with nothing to choose
    // from, which is what the environment-map rig uses.
    const std::uint32_t n = 1u << bits.size();
    for (std::uint32_t c = 0; c < n; ++c) {
        std::vector<std::uint32_t> w(size, others);
        // Word 0 stays 0 even when the other words are filled with all ones.
        w[0] = 0;
        std::uint32_t k = 0;
        // k moves on once per listed word, so the first listed word takes the lowest bit of c.
        // With words 1 and 2, c = 2 gives word 1 = 0 and word 2 = 1.
        for (std::uint32_t bit : bits) w[bit] = (c >> k++) & 1u;
        fixtures::Bytes b(4 * size);
        std::memcpy(b.data(), w.data(), b.size());
        lib.parameterSets.push_back(b);
    }
    // One pass for each parameter set, so the passes must be counted after the sets are known.
    lib.passes.assign(n, lib.passes[0]);
    // The value 8 is bit 3 of the first word of the stage record, the bit that keeps the
    // coordinate word on.
    if (stageBit3) lib.textureStages = {std::array<std::uint32_t, 10>{8}};
    return lib;
}

// A material of one stage entry and a normal map (entry 1: code A 3) on `coordinates`,
// its second code `codeB`.
void SetNormalMap(CShader* s, std::uint16_t coordinates, std::uint16_t codeB, std::uint16_t codeA = 3) {
    shadertest::SetMaterialEntries(s, 2, 1, {{1, coordinates, codeA, codeB}});
}

void Draw(CShader* s) { shadertest::ApplyPassZero(s); }

// Active reads the block of the set in use, Desired the block the rules asked for. They can
// differ, because a set may serve a request that is not identical to it.
std::uint32_t Active(const CShader* s, std::uint32_t word) { return ParameterBlockWord(s, s->m_parameterBlock, word); }
std::uint32_t Desired(const CShader* s, std::uint32_t word) { return ParameterBlockWord(s, s->m_desiredParameters, word); }

TEST(NormalMapShader, TheCoordinateAndCodeWordsFollowTheNormalMap) {
    // Both runs share the same materials; only the stage bit differs, and with it the expected
    // coordinate word once a map on set 1 has been seen.
    for (bool bit3 : {false, true}) {
        ShaderRig rig;
        CShader* s = rig.Make<CNormalMapShader>(fixtures::WriteShaderLibrary(SetLibrary(3, {1, 2}, bit3)));
        ASSERT_NE(s, nullptr);
        SetNormalMap(s, 1, 0);
        Draw(s);
        EXPECT_EQ(Active(s, 1), 1u) << "a map on set 1 before the first draw";
        EXPECT_EQ(Active(s, 2), 0u);
        SetNormalMap(s, 0, 0);
        Draw(s);
        // (The active set on its own coordinates may still serve the map on set 0.)
        EXPECT_EQ(Desired(s, 1), bit3 ? 1u : 0u) << "back to 0 unless the stage record keeps it";
        // The library holds only 0 and 1 in word 2, so a set with 1 there has to serve code B 2.
        SetNormalMap(s, 0, 2);
        Draw(s);
        EXPECT_EQ(Active(s, 2), 1u) << "code B 2";
        // A foreign entry (code A not 3) counts as no map: set 0, code 0.
        SetNormalMap(s, 1, 2, 7);
        Draw(s);
        EXPECT_EQ(Active(s, 2), 0u);
        EXPECT_EQ(Desired(s, 1), bit3 ? 1u : 0u);
    }
}

TEST(NormalMapShader, OneParameterSetIsLeftAlone) {
    ShaderRig rig;
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{3, 0, 0, 0, "sNormal"}});
    // With a single set there is no choice to make, so even a map on set 1 with code 2 must leave
    // the desired words at 0.
    shadertest::SetParameterWords(lib, {0, 0, 0});
    CShader* s = rig.Make<CNormalMapShader>(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(s, nullptr);
    SetNormalMap(s, 1, 2);
    Draw(s);
    EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 1), 0u);
    EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 2), 0u);
}

TEST(NormalMapShader, ASetForItsOwnCoordinatesServesSetZero) {
    ShaderRig rig;
    CShader* s = rig.Make<CNormalMapShader>(fixtures::WriteShaderLibrary(SetLibrary(3, {1, 2}, false)));
    ASSERT_NE(s, nullptr);
    // Here a is the set on offer and b the request. Coordinate word 1 may serve 0, but 0 may not
    // serve 1, and 2 may not serve 0. The code word is compared as zero or nonzero, so 5 serves 1,
    // and word 0 must be equal.
    struct Case {
        std::array<std::uint32_t, 3> a, b;
        bool match;
    } cases[] = {
        {{0, 1, 0}, {0, 0, 0}, true},  {{0, 0, 0}, {0, 1, 0}, false}, {{0, 2, 0}, {0, 0, 0}, false},
        {{0, 0, 5}, {0, 0, 1}, true},  {{0, 0, 1}, {0, 0, 0}, false}, {{1, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const fixtures::Bytes a = Words({c.a[0], c.a[1], c.a[2]}), b = Words({c.b[0], c.b[1], c.b[2]});
        EXPECT_EQ(s->MatchesParameterSet(a.data(), b.data()), c.match) << c.a[0] << c.a[1] << c.a[2];
    }
}

// The normal map's words sit where each base class has room: (coordinate set, code) at
// (3, 4) over the NDF shader, (4, 5) over skin and multi-BRDF; the word before them is
// compared exactly.
TEST(NormalMapShader, EachBaseClassKeepsTheWordsInItsOwnPlace) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one pairs
        // the shader class with the constant table of its own base.
        CShader* (*make)(ShaderRig&, const fixtures::Bytes&);
        std::uint32_t size, coordinates, code, others;
    } cases[] = {
        {"NDF", [](ShaderRig& r, const fixtures::Bytes& b) { return r.Make<CNDFNormalMapShader>(b, &CNDFShader::ConstantTable()); }, 5, 3, 4, 0},
        {"skin", [](ShaderRig& r, const fixtures::Bytes& b) { return r.Make<CSkinNormalMapShader>(b, &CSkinShader::ConstantTable()); }, 6, 4, 5, 0},
        // Without code-128 and code-129 maps its words 1 and 2 are all ones.
        {"multi-BRDF", [](ShaderRig& r, const fixtures::Bytes& b) {
             return r.Make<CMultiBRDFNormalMapShader>(b, &CMultiBRDFShader::ConstantTable());
         }, 6, 4, 5, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        ShaderRig rig;
        // The filler goes into the words that are not switched. It has to equal what the shader
        // itself asks for there, or no set in the library would match.
        CShader* s = c.make(rig, fixtures::WriteShaderLibrary(SetLibrary(c.size, {c.coordinates, c.code}, false, c.others)));
        ASSERT_NE(s, nullptr) << c.what;
        SetNormalMap(s, 1, 2);
        // The rule runs in Apply, outside a pass (the skin's first pass needs its targets).
        ASSERT_TRUE(s->Begin());
        s->Apply();
        s->End();
        EXPECT_EQ(Active(s, c.coordinates), 1u) << c.what;
        EXPECT_EQ(Active(s, c.code), 1u) << c.what;
        std::vector<std::uint32_t> a(c.size, c.others), b(c.size, c.others);
        a[0] = b[0] = 0;
        // The offered block has (1, 2) in the coordinate and code words and the request has (0,
        // 1). Both differences are allowed, so this pair matches until the word before them is
        // changed.
        a[c.coordinates] = 1;
        b[c.coordinates] = 0;
        b[c.code] = 1;
        a[c.code] = 2;
        const auto bytes = [](const std::vector<std::uint32_t>& w) { return reinterpret_cast<const std::uint8_t*>(w.data()); };
        EXPECT_TRUE(s->MatchesParameterSet(bytes(a), bytes(b))) << c.what << ": set 1 serves 0, code as true/false";
        // For skin the coordinate word is 4, so this sets word 3 to 9 on one side only, and the
        // match must fail.
        a[c.coordinates - 1] = 9;
        EXPECT_FALSE(s->MatchesParameterSet(bytes(a), bytes(b))) << c.what << ": the word before exact";
    }
}

// --- environment map ---

struct EnvRig {
    ShaderRig rig;
    CShader* s = nullptr;
    explicit EnvRig(bool normalMap = false) {
        // The last word of the block is the one the texture's intensity switches: word 6 of 7 with
        // a normal map, word 3 of 4 without.
        const fixtures::Bytes lib = fixtures::WriteShaderLibrary(SetLibrary(normalMap ? 7 : 4, {}, false));
        const CShaderConstantTable* table = &S_ENV_MAP_STATE::ConstantTable();
        s = normalMap ? rig.Make<CNormalMapEnvMapShader>(lib, table) : rig.Make<CStandardEnvMapShader>(lib, table);
    }
    Float4 Get(std::uint32_t i) const { return AccessoryShader::Get(s->m_constantSet, i); }
    void Set(std::uint32_t i, Float4 v) const { SetConstantVectorCached(s->m_constantSet, i, v.data()); }
    // A draw whose programs read (or not) "cF0" and "rRefIdx".
    void Draw(bool used) const {
        ASSERT_TRUE(s->Begin());
        ASSERT_TRUE(s->BeginPass(0));
        const std::uint64_t bits = (std::uint64_t{1} << S_ENV_MAP_STATE::kF0) | (std::uint64_t{1} << S_ENV_MAP_STATE::kRRefIdx);
        // The mask is edited between BeginPass and Apply, so Apply works from exactly these two
        // bits, whatever the pass set up. Other bits are left as they were.
        if (used) s->m_constantSet->m_usedMask |= bits;
        else s->m_constantSet->m_usedMask &= ~bits;
        s->Apply();
        s->EndPass();
        s->End();
    }
};

TEST(EnvMapShader, FresnelTermsFromTheRefractiveIndex) {
    EnvRig e;
    ASSERT_NE(e.s, nullptr);
    EXPECT_EQ(e.Get(S_ENV_MAP_STATE::kRefIdx), (Float4{1.4f, 1.4f, 1.4f, 1.0f}));
    // F0 is (n - 1) / (n + 1). In the first row w is 1 and n is 1.4, giving 0.4 / 2.4 = 0.16667;
    // in the second w is 2 and takes the place of 1.5, giving 1 / 3. The fourth component is 1 /
    // n, and the reciprocal's first three are 1 / 1.4 and 1 / 1.5.
    struct Row {
        Float4 index, f0, reciprocal;
    } rows[] = {
        {{1.4f, 1.4f, 1.4f, 1.0f}, {0.16667f, 0.16667f, 0.16667f, 0.71429f}, {0.71429f, 0.71429f, 0.71429f, 0.71429f}},
        {{1.5f, 1.5f, 1.5f, 2.0f}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 0.5f}, {2 / 3.0f, 2 / 3.0f, 2 / 3.0f, 0.5f}},
    };
    for (const Row& r : rows) {
        // The first row equals the shader's default index, so zeros go in first to make the real
        // write a change that marks the constant dirty.
        e.Set(S_ENV_MAP_STATE::kRefIdx, {0, 0, 0, 0});
        e.Set(S_ENV_MAP_STATE::kRefIdx, r.index);
        e.Draw(true);
        shadertest::ExpectNear4(e.Get(S_ENV_MAP_STATE::kF0), r.f0, 1e-5f, "cF0");
        shadertest::ExpectNear4(e.Get(S_ENV_MAP_STATE::kRRefIdx), r.reciprocal, 1e-5f, "rRefIdx");
    }
}

TEST(EnvMapShader, AnUnreadFresnelWaitsForTheIndexToChangeAgain) {
    EnvRig e;
    ASSERT_NE(e.s, nullptr);
    e.Set(S_ENV_MAP_STATE::kRefIdx, {1.5f, 1.5f, 1.5f, 2.0f});
    // This draw uses up the index's dirty mark without computing anything, because neither Fresnel
    // constant is read.
    e.Draw(false);
    const Float4 untouched = e.Get(S_ENV_MAP_STATE::kF0);
    // An index with w = 2 would have left 1 / 2 in the fourth component, so any other value shows
    // that F0 was not computed.
    EXPECT_NE(untouched[3], 0.5f);
    e.Draw(true);
    EXPECT_EQ(e.Get(S_ENV_MAP_STATE::kF0), untouched) << "the index is no longer dirty";
    e.Set(S_ENV_MAP_STATE::kRefIdx, {1.5f, 1.5f, 1.5f, 4.0f});
    e.Draw(true);
    // Changing w to 4 makes the index dirty again, and F0 becomes 3 / 5 = 0.6.
    EXPECT_FLOAT_EQ(e.Get(S_ENV_MAP_STATE::kF0)[0], 0.6f);
}

TEST(EnvMapShader, TheTexturesUserChunkGivesTheIntensity) {
    for (bool normalMap : {false, true}) {
        EnvRig e(normalMap);
        ASSERT_NE(e.s, nullptr);
        const std::uint32_t word = normalMap ? 6 : 3;
        std::uint32_t bits;
        const float bright = 2.5f;
        std::memcpy(&bits, &bright, 4);
        // Bit 0 of the second word switches the intensity on and the third word carries the bits
        // of the float 2.5. Both chunks hold the same 2.5, so falling back to 1 can only come from
        // the cleared bit.
        const std::uint32_t on[3] = {(2u << 16) | (1u << 24), 1, bits}, off[3] = {(2u << 16) | (1u << 24), 0, bits};
        shadertest::CountedOwner owner;
        S_TEXTURE_BINDING texture;
        texture.m_userChunks = on;
        e.s->SetResource(6, &texture, &owner);
        EXPECT_EQ(ParameterBlockWord(e.s, e.s->m_desiredParameters, word), 1u);
        e.Draw(false);
        EXPECT_EQ(e.Get(S_ENV_MAP_STATE::kRl), (Float4{1, 1, 1, 2.5f}));
        // SetLibrary places the sampler with code 6 at slot 1, hence the index.
        EXPECT_EQ(e.s->m_pendingTextures[1], &texture) << "at code 6's slot";
        texture.m_userChunks = off;
        e.s->SetResource(6, &texture, &owner);
        EXPECT_EQ(owner.m_refCount, 1u) << "the same owner twice stays held once";
        EXPECT_EQ(owner.destroyed, 0);
        EXPECT_EQ(ParameterBlockWord(e.s, e.s->m_desiredParameters, word), 0u);
        e.Draw(false);
        EXPECT_EQ(e.Get(S_ENV_MAP_STATE::kRl)[3], 1.0f) << "bit 0 clear";
        e.s->SetResource(5, nullptr, nullptr);
        EXPECT_EQ(owner.m_refCount, 1u) << "another id is ignored";
        // Clearing the resource gives up the shader's hold, which must happen while owner, a local
        // of this loop, still exists.
        e.s->SetResource(6, nullptr, nullptr);
        EXPECT_EQ(owner.m_refCount, 0u);
    }
}

} // namespace
