// The primitives' flag word, the colour rule and the draw list's state cache read on
// the recorded command words; every expected word is typed from the command layout
// (opcode low, operand high): 7 colour-write mask (target bits 16-23, red-green-blue
// bits 24-26, alpha bit 28), 10 blend word for target mask 255, 22 depth function,
// 23 alpha test, 70 built-in 2D pixel shader.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"
#include "tests/game/ui/PrimFixture.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

TEST(PrimFlagWord, FieldsLandInTheirBitsAndEveryKindStartsFromItsWord) {
    struct Case {
        std::uint32_t kind, shader, blend, depth, outline, want;
    } cases[] = {
        {0, 9, 0, 3, 0, 0x80300900u},
        {2, 12, 0, 3, 0, 0x80300C02u},
        {9, 4, 12, 6, 3, 0x836C0409u},
        {0x85, 9, 0, 3, 0, 0x80300985u}, // the kind byte whole: starts hidden
        {3, 0x1FF, 0x1D, 0x27, 0x32, 0x827DFF03u}, // only the low bits of each field
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrimFlagWord(c.kind, c.shader, c.blend, c.depth, c.outline), c.want) << std::hex << c.want;
    }
    struct Kind {
        const char* name;
        std::uint32_t flags, want;
    } kinds[] = {
        {"sprite", CPrimSprt().flags, 0x80300900u},       {"quad", CPrimQuad().flags, 0xC0300901u},
        {"line", CPrimLine().flags, 0x80300C02u},         {"three-slice", CPrimStretch3().flags, 0x80300903u},
        {"nine-slice", CPrimStretch9().flags, 0x80300904u}, {"25-slice", CPrimStretch25().flags, 0x80300905u},
        {"transform", CPrimVSTrans2D().flags, 0x80300906u}, {"scissor", CPrimScissor().flags, 0x80300907u},
        {"begin scene", CPrimBeginScene().flags, 0x80300908u}, {"end scene", CPrimEndScene().flags, 0x80300909u},
    };
    for (const Kind& k : kinds) EXPECT_EQ(k.flags, k.want) << k.name;

    const CPrimStretch3 bar;
    EXPECT_EQ(bar.texture, nullptr);
    EXPECT_EQ(bar.uv[0], 0.0f);
    EXPECT_EQ(bar.uv[3], 1.0f);
    EXPECT_EQ(bar.color, (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(bar.rect[2], 0.0f);
    EXPECT_EQ(bar.capA + bar.middle + bar.capB + bar.capScale, 0.0f);
    EXPECT_EQ(bar.horizontal, 0u) << "vertical until a style is set";
    EXPECT_EQ(bar.scale, 1.0f);
    EXPECT_EQ(bar.rotation, 0.0f);
}

TEST(PrimColourRule, RedGreenBlueAreGammaEncodedAndAlphaKept) {
    // trunc((c / 255)^2.2 x 255) in single precision: 64 gives 12.18, 128 55.98, 192 136.59.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0}, {64, 12}, {128, 55}, {192, 136}, {255, 255}};
    for (const auto& [in, out] : cases) EXPECT_EQ(GammaExpand(in), out) << int(in);
    EXPECT_EQ(GammaColor(192, 128, 64, 200), (Rgba8{136, 55, 12, 200}));
}

class PrimStateCacheTest : public PrimFixture {
protected:
    // The state commands one sprite records with the given flags over the list's
    // default 2D states, as their words.
    std::vector<std::vector<std::uint32_t>> StatesOf(void (*change)(CPrimSprt&, std::uint32_t), std::uint32_t value,
                                                      std::initializer_list<std::uint32_t> ops) {
        Enter2D();
        CPrimSprt s;
        change(s, value);
        const auto words = Record([&] { s.Draw(gfx, list); });
        Leave2D();
        std::vector<std::vector<std::uint32_t>> out;
        for (const auto& c : words) {
            if (std::find(ops.begin(), ops.end(), c.op) != ops.end()) out.push_back(c.words);
        }
        return out;
    }
};

using Words = std::vector<std::vector<std::uint32_t>>;
constexpr std::uint32_t kMaskAlpha = 0x10000007u, kMaskRgb = 0x07000007u, kMaskNone = 7u;
constexpr std::uint32_t kTestOff = 0x00000017u;
constexpr std::uint32_t kBlendAll = 0x00FF000Au;

TEST_F(PrimStateCacheTest, EachBlendModeRecordsItsMaskAlphaTestAndWord) {
    // From the default 2D states: mode 0, every channel written, alpha test on, 0x554400.
    const Words want[13] = {
        {},
        {{kBlendAll, 0x114400u}},
        {{kBlendAll, 0x114422u}},
        {{kBlendAll, 0x998800u}},
        {{kBlendAll, 0x118800u}},
        {{kTestOff}, {kBlendAll, 0x4400u}},
        {{kMaskAlpha}, {kTestOff}, {kBlendAll, 0x1100u}},
        {{kMaskAlpha}, {kBlendAll, 0x1100u}},
        {{kMaskRgb}},
        {{kBlendAll, 0x111100u}},
        {{kBlendAll, 0x4400u}},
        {{kMaskNone}, {kTestOff}, {kBlendAll, 0x1100u}},
        {{kBlendAll, 0x6600u}},
    };
    for (std::uint32_t m = 0; m < 13; ++m) {
        EXPECT_EQ(StatesOf([](CPrimSprt& s, std::uint32_t v) { s.SetBlendMode(v); }, m,
                           {fzgl::kGfxSetColorWriteMask, fzgl::kGfxSetAlphaTest, fzgl::kGfxSetBlendFunc}),
                  want[m])
            << "mode " << m;
    }
}

TEST_F(PrimStateCacheTest, ShadersAndDepthModesMapThroughTheirTables) {
    // Built-in 2D pixel shaders {3, 4, 1, 0} with a zero program reference; the UI's
    // programs 4-14 stand in slot 5 from the list's default 9; 15 records nothing.
    const std::pair<std::uint32_t, Words> shaders[] = {
        {0, {{0x00030046u, 0, 0}}}, {1, {{0x00040046u, 0, 0}}}, {2, {{0x00010046u, 0, 0}}},
        {3, {{0x00000046u, 0, 0}}}, {15, {}},
    };
    for (const auto& [index, want] : shaders) {
        EXPECT_EQ(StatesOf([](CPrimSprt& s, std::uint32_t v) { s.SetPixelShader(v); }, index,
                           {fzgl::kGfxSet2DPixelShader}),
                  want)
            << "shader " << index;
    }
    // Depth-compare modes {7, 1, 2, 3, 4, 5, 6}; 3 is the default's and records nothing.
    const std::pair<std::uint32_t, Words> depths[] = {
        {0, {{0x00070016u}}}, {1, {{0x00010016u}}}, {2, {{0x00020016u}}}, {3, {}},
        {4, {{0x00040016u}}}, {5, {{0x00050016u}}}, {6, {{0x00060016u}}},
    };
    for (const auto& [index, want] : depths) {
        EXPECT_EQ(StatesOf([](CPrimSprt& s, std::uint32_t v) { s.SetDepthFunc(v); }, index, {fzgl::kGfxSetDepthFunc}),
                  want)
            << "depth mode " << index;
    }
}

TEST_F(PrimStateCacheTest, TheListsRememberedValueComesFirstThenTheContextsState) {
    Enter2D();
    CPrimSprt run[4];
    run[0].SetBlendMode(6);
    run[1].SetBlendMode(7); // same mask and word as 6: only the alpha test changes
    run[2].SetBlendMode(7);
    run[3].SetPixelShader(15);
    const auto first = Record([&] { list->DrawBlock(gfx, run, run + 2); });
    const auto blendOps = [](const std::vector<gfxtest::DecodedCommand>& in) {
        Words out;
        for (const auto& c : in) {
            if (c.op == fzgl::kGfxSetColorWriteMask || c.op == fzgl::kGfxSetAlphaTest || c.op == fzgl::kGfxSetBlendFunc)
                out.push_back(c.words);
        }
        return out;
    };
    EXPECT_EQ(blendOps(first), (Words{{kMaskAlpha}, {kTestOff}, {kBlendAll, 0x1100u}, {0x00010017u}}));
    // Other drawing code puts the context back to mode 0's word behind the list: the
    // list still remembers mode 7, so a further mode-7 sprite records nothing.
    RecordPrimBlendMode(gfx, 0);
    const auto second = Record([&] { run[2].Draw(gfx, list); });
    EXPECT_TRUE(blendOps(second).empty());
    // Shader 15 changes nothing and is remembered.
    EXPECT_TRUE(Only(Record([&] { run[3].Draw(gfx, list); }), fzgl::kGfxSet2DPixelShader).empty());
    EXPECT_EQ(list->cachedPixelShader, 15u);
    Leave2D();
}

} // namespace
