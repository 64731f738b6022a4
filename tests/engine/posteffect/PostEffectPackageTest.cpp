// Packages written by the fixture writer, loaded, queried and refused.
#include "engine/core/NameHash.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "tests/engine/posteffect/PostEffectRig.h"

#include <cstring>

namespace {

using namespace posteffecttest;
using fixtures::Bytes;

// Worked from the last character to the first, with the first added once more: 99, then 99*31+98 =
// 3167, then 3167*31+97 = 98274, then 98274*31+97 = 3046591. Being a static_assert, it stops the
// build if HashName changes or can no longer run at compile time.
static_assert(fzgl::HashName("abc") == 3046591u, "the hash exists at build time");

// The same values are checked at run time, against both HashName and the fixture writer's own
// hash. A one-character name comes to 32 times its character, so "a" is 97*32 = 3104. Empty and
// null names both hash to 0.
TEST(PostEffectNameHash, MatchesTheWorkedValues) {
    struct Case {
        const char* name;
        std::uint32_t hash;
    } const cases[] = {
        {"a", 3104u},
        {"abc", 3046591u},
        {"\xE9", static_cast<std::uint32_t>(-23 - 23 * 31)}, // a signed byte
        {"", 0u},
        {nullptr, 0u},
    };
    // Read as a signed char, 0xE9 is -23, and -23*32 = -736 wraps to 4294966560. An unsigned read
    // would give 233*32 = 7456 and fail here.
    for (const Case& c : cases) {
        EXPECT_EQ(fzgl::HashName(c.name), c.hash) << (c.name ? c.name : "null");
        // The null case is only put to HashName; the writer's function is never handed a null
        // name.
        if (c.name) {
            EXPECT_EQ(fixtures::PostEffectNameHash(c.name), c.hash) << "the writer agrees";
        }
    }
    // The model's limited form is the same core.
    EXPECT_EQ(fzgl::HashName("abc", 3), 3046591u);
}

// Overwrites two bytes low byte first, whatever the host's byte order. There is no range check, so
// at + 1 must lie inside the buffer.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Four bytes, low byte first: 0x11223344 is stored as 44 33 22 11. The caller keeps at + 3 in
// range.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

using PostEffectPackage = ::testing::Test;

TEST(PostEffectPackage, OnlyTheTwoVersionsLoad) {
    PostEffectRig rig;
    for (const char* version : {"3100", "4100", "3200", "5100"}) {
        // The qualifier matters: in this namespace the bare name PostEffectPackage is an alias of
        // ::testing::Test.
        fixtures::PostEffectPackage p = SimplePackage(1);
        p.version = version;
        fzgl::CPostEffectShader* shader = rig.Load(fixtures::WritePostEffectPackage(p));
        const bool known = std::strcmp(version, "3100") == 0 || std::strcmp(version, "4100") == 0;
        EXPECT_EQ(shader != nullptr, known) << version;
        // For the two refused versions this passes null, so the test also relies on PostEffectDrop
        // accepting it.
        fzgl::PostEffectDrop(shader);
    }
}

// Builds one package of two techniques with three passes each, writes it as "4100" and as "3100",
// and expects the same binding counts from both. The passes differ in what they bind, so a mask
// bit read from the wrong place changes some count.
TEST(PostEffectPackage, NarrowMasksGiveTheSameRunTimeTables) {
    PostEffectRig rig;
    fixtures::PostEffectPackage p = SimplePackage(0);
    for (int t = 0; t < 2; ++t) {
        fixtures::PostEffectTechnique tech{"T" + std::to_string(t), {}};
        for (int k = 0; k < 3; ++k) {
            fixtures::PostEffectPass pass;
            // Constant 0 is bound in passes 0 and 2 of both techniques, while sampler 0 is bound
            // only in the pass whose index equals the technique's.
            pass.constants = (k != 1) ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{};
            pass.samplers = (k == t) ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{};
            tech.passes.push_back(pass);
        }
        p.techniques.push_back(tech);
    }
    p.techniques.erase(p.techniques.begin()); // the simple package's empty technique
    fzgl::CPostEffectShader* loaded[2] = {};
    for (int v = 0; v < 2; ++v) {
        // Index 0 holds the "4100" load and index 1 the "3100" load, which the comparison below
        // calls wide and narrow.
        p.version = v ? "3100" : "4100";
        loaded[v] = rig.Load(fixtures::WritePostEffectPackage(p));
        ASSERT_NE(loaded[v], nullptr) << p.version;
    }
    ASSERT_EQ(loaded[1]->PassCount(), 6u);
    // Run-time passes are numbered across techniques, so r / 3 is the technique and r % 3 the pass
    // within it. For r = 4 that is pass 1 of technique 1: no constant, one sampler.
    for (std::uint32_t r = 0; r < 6; ++r) {
        const fzgl::S_POSTEFFECT_RUNTIME_PASS* wide = loaded[0]->RuntimePass(r);
        const fzgl::S_POSTEFFECT_RUNTIME_PASS* narrow = loaded[1]->RuntimePass(r);
        EXPECT_EQ(narrow->constantBindingCount, wide->constantBindingCount) << r;
        EXPECT_EQ(narrow->samplerBindingCount, wide->samplerBindingCount) << r;
        EXPECT_EQ(narrow->constantBindingCount, r % 3 == 1 ? 0u : 1u) << r;
        EXPECT_EQ(narrow->samplerBindingCount, (r % 3) == r / 3 ? 1u : 0u) << r;
    }
    for (std::uint32_t t = 0; t < 2; ++t) {
        // Bits 0 and 2 stand for the two passes that bind the constant. The later mask words must
        // read as zero for the "3100" package too.
        EXPECT_EQ(loaded[1]->ConstantMask(t, 0)->mask[0], 0b101u);
        EXPECT_EQ(loaded[1]->ConstantMask(t, 0)->mask[1], 0u);
        EXPECT_EQ(loaded[1]->SamplerMask(t, 0)->mask[2], 0u);
    }
    for (fzgl::CPostEffectShader*& s : loaded) fzgl::PostEffectDrop(s);
}

TEST(PostEffectPackage, BodyMayEndExactlyAtItsLength) {
    PostEffectRig rig;
    fixtures::PostEffectPackageOffsets o;
    Bytes bytes = fixtures::WritePostEffectPackage(SimplePackage(1), &o);
    fzgl::CPostEffectShader* exact = rig.Load(bytes);
    EXPECT_NE(exact, nullptr);
    fzgl::PostEffectDrop(exact);
    // The bytes themselves stay as they were; only the recorded end moves, so a refusal here comes
    // from the length check alone.
    PutU32(bytes, 0x54, static_cast<std::uint32_t>(o.bodyEnd - 1)); // tables one byte past the body
    EXPECT_EQ(rig.Load(bytes), nullptr);
}

// With its value cleared, the constant is still in the package but has no storage. Reading gives
// null, and setting fails even though the name exists and 4 bytes would otherwise fit.
TEST(PostEffectPackage, NoConstantDataMeansNoDefaults) {
    PostEffectRig rig;
    fixtures::PostEffectPackage p = SimplePackage(1);
    p.constants[0].value.clear();
    fzgl::CPostEffectShader* shader = rig.Load(fixtures::WritePostEffectPackage(p));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Header().constantDataSize, 0u);
    EXPECT_EQ(shader->GetConstantData(0, nullptr), nullptr);
    const float one = 1.0f;
    EXPECT_FALSE(shader->SetConstantByName("fThreshold", &one, 4));
    fzgl::PostEffectDrop(shader);
}

// One damaged field per bound the reader must hold before anything is used.
TEST(PostEffectPackage, EveryBoundIsCheckedAtLoad) {
    PostEffectRig rig;
    fixtures::PostEffectPackageOffsets o;
    const Bytes good = fixtures::WritePostEffectPackage(SimplePackage(1), &o);
    // Each row overwrites width bytes at offset at. Many values are the first one out of range:
    // the package has one program of each kind, so index 1 is already too far. A 4-byte value
    // moved to offset 1 would end at 5, past the 4 bytes of constant data. Annotation index 0
    // fails because there are no annotations.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;
    } const cases[] = {
        {"header size 99 would wrap the body length", 0x10, 99, 4},
        {"header size past the body end", 0x10, 0xFFFFFF00u, 4},
        {"body end before the header", 0x54, 50, 4},
        {"a huge constant count wraps the mask sizes", 0x34, 0xFFFF, 2},
        {"a huge technique count", 0x3C, 0xFFFF, 2},
        {"technique of 97 passes", o.techniques + 10, 97, 2},
        {"technique not starting at pass 0", o.techniques + 8, 1, 2},
        {"pass range past the pass table", o.techniques + 10, 2, 2},
        {"output description out of range", o.passes + 22, 5, 2},
        {"vertex program out of range", o.passes + 12, 1, 4},
        {"pixel program out of range", o.passes + 16, 1, 4},
        {"sampling constant out of range", o.passDescs + 40, 1, 4},
        {"sampler state naming no texture", o.samplerStates, 1, 4},
        {"sampler naming no state", o.samplers + 16, 1, 2},
        {"size record out of range", o.textures + 20, 1, 2},
        {"annotation out of range", o.constants + 32, 0, 2},
        {"value past the constant data", o.constants + 40, 1, 4},
        {"value size past the constant data", o.constants + 36, 8, 4},
        {"string pool not terminated", o.constants - 1, 'x', 1},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so exactly one field is damaged at a time and an
        // earlier row can't cause a later refusal.
        Bytes bytes = good;
        if (c.width == 4) PutU32(bytes, c.at, c.value);
        if (c.width == 2) PutU16(bytes, c.at, static_cast<std::uint16_t>(c.value));
        if (c.width == 1) bytes[c.at] = static_cast<std::uint8_t>(c.value);
        fzgl::CPostEffectShader* shader = rig.Load(bytes);
        EXPECT_EQ(shader, nullptr) << c.what;
        fzgl::PostEffectDrop(shader);
    }
    // A "3100" technique holds 32 passes.
    fixtures::PostEffectPackage narrow = SimplePackage(1);
    narrow.version = "3100";
    // The offsets are taken again, since those in o belong to the package written before.
    Bytes bytes = fixtures::WritePostEffectPackage(narrow, &o);
    // 33 is one pass more than this version allows. The header field gets the same number, so the
    // two agree.
    PutU16(bytes, o.techniques + 10, 33);
    PutU16(bytes, 0x3A, 33);
    EXPECT_EQ(rig.Load(bytes), nullptr);
}

// Constants 0 and 1 share a name with sizes 4 and 8, constant 2 is no parameter, and index 3
// doesn't exist. Info by name comes from the first match, but setting by name writes to every
// match large enough and succeeds if at least one took the data.
TEST(PostEffectPackage, QueriesByNameTakeTheFirstMatch) {
    PostEffectRig rig;
    fixtures::PostEffectPackage p = SimplePackage(1);
    fixtures::PostEffectConstant twin = p.constants[0];
    twin.size = 8;
    twin.value = Bytes(8, 0);
    fixtures::PostEffectConstant hidden;
    hidden.name = "fHidden";
    hidden.isParameter = 0;
    hidden.value = Bytes(4, 0);
    p.constants.push_back(twin);
    p.constants.push_back(hidden);
    fzgl::CPostEffectShader* shader = rig.Load(fixtures::WritePostEffectPackage(p));
    ASSERT_NE(shader, nullptr);
    const float two[2] = {2.0f, 3.0f};
    EXPECT_FALSE(shader->SetConstantByName("fThreshold", two, 16)) << "larger than both";
    EXPECT_TRUE(shader->SetConstantByName("fThreshold", two, 4)) << "both twins take 4 bytes";
    std::uint32_t size = 0;
    EXPECT_EQ(*reinterpret_cast<float*>(shader->GetConstantData(0, &size)), 2.0f);
    EXPECT_EQ(*reinterpret_cast<float*>(shader->GetConstantData(1, nullptr)), 2.0f);
    // Eight bytes don't fit constant 0, so it is skipped without failing the call; the second
    // float, 3.0, shows up in constant 1.
    EXPECT_TRUE(shader->SetConstantByName("fThreshold", two, 8)) << "only the 8-byte twin";
    EXPECT_EQ(reinterpret_cast<float*>(shader->GetConstantData(1, nullptr))[1], 3.0f);
    EXPECT_FALSE(shader->SetConstantByName(nullptr, two, 4));

    fzgl::S_POSTEFFECT_CONSTANT_INFO info{};
    EXPECT_TRUE(shader->GetConstantInfoByName("fThreshold", &info));
    EXPECT_STREQ(info.name, "fThreshold");
    EXPECT_EQ(info.size, 4u) << "the first of the twins";
    // The 0xAB fill lets the two failures be told apart: a zeroed struct has a null name, an
    // untouched one keeps the pattern.
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_FALSE(shader->GetConstantInfo(2, &info));
    EXPECT_EQ(info.name, nullptr) << "a constant that is no parameter: zeroed";
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_FALSE(shader->GetConstantInfo(3, &info));
    EXPECT_NE(info.name, nullptr) << "out of range: untouched";

    std::uint32_t w = 0, h = 0;
    // There is no override until one is set, and the return value is what tells the caller so.
    EXPECT_FALSE(shader->GetOverrideSize(&w, &h));
    shader->SetOverrideSize(320, 180);
    EXPECT_TRUE(shader->GetOverrideSize(&w, &h));
    EXPECT_EQ(w, 320u);
    fzgl::PostEffectDrop(shader);
}

// The empty technique goes in front, where taking a run-time pass would shift everything after it.
// Technique 1 must therefore still start at pass 0, and run-time passes 0 and 1 must both belong
// to it.
TEST(PostEffectPackage, EmptyTechniquesTakeNoRunTimePass) {
    PostEffectRig rig;
    fixtures::PostEffectPackage p = SimplePackage(2);
    p.techniques.insert(p.techniques.begin(), fixtures::PostEffectTechnique{"Empty", {}});
    fzgl::CPostEffectShader* shader = rig.Load(fixtures::WritePostEffectPackage(p));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Technique(1)->firstPass, 0u);
    EXPECT_EQ(shader->RuntimePass(0)->constantBindingCount, 1u);
    EXPECT_EQ(shader->RuntimePass(1)->samplerBindingCount, 1u);
    fzgl::PostEffectDrop(shader);
}

} // namespace
