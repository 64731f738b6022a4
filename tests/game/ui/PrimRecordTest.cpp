/*
 * Draws UI primitives on a null graphics device and checks the commands they record, from shader
 * constants and state changes to quads. The device tests bracket drawing with Enter2D and Leave2D.
 * The first sets the default states and the second clears the list's cache, so a state command
 * shows up only where a primitive differs from the defaults or from the one before it. Record
 * captures the words one call wrote, and Only and OpsOf reduce them to what a test compares. The
 * tests declared with plain TEST need no device and read the primitives' fields directly.
 */
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"
#include "tests/game/ui/PrimFixture.h"

#include <cmath>

namespace {

using fzgl::kGfxDrawQuad2DColors;

class PrimRecordTest : public PrimFixture {};

// Every later test draws with these programs, so a null program or a zero register here explains
// failures further down.
TEST_F(PrimRecordTest, TheShaderFileLoadsEveryProgramWithItsConstants) {
    ASSERT_NE(list->defaultShader, nullptr);
    ASSERT_NE(list->transformShader, nullptr);
    EXPECT_NE(list->screenSizeReg, 0u);
    EXPECT_NE(list->transformScreenSizeReg, 0u);
    EXPECT_NE(list->transformMatReg, 0u);
    for (std::uint32_t i = 0; i < CPrimDrawList::kLoadedPixelShaders; ++i) EXPECT_NE(list->pixelShaders[i], nullptr) << i;
    // Two scales, then two offsets, from the 1280 x 720 resolution and not the 320 x 200 target: x
    // = 640 gives 640 x 2/1280 - 1 = 0, and y = 720 gives 720 x -2/720 + 1 = -1.
    const float expected[4] = {2.0f / 1280.0f, -2.0f / 720.0f, -1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->screenSize[i], expected[i]);
}

// The sprite's default fields equal the states Enter2D has just set, so no state command is due.
// Draw returns the address just past the sprite, which is how a block of mixed primitives is
// walked.
TEST_F(PrimRecordTest, ADefaultSpriteRecordsOnlyTheScreenSizeAndItsQuad) {
    Enter2D();
    CPrimSprt s;
    s.rect[2] = 16.0f;
    s.rect[3] = 8.0f;
    const auto words = Record([&] { EXPECT_EQ(s.Draw(gfx, list), &s + 1); });
    EXPECT_EQ(gfxtest::OpsOf(words), (std::vector<std::uint32_t>{fzgl::kGfxSetVsConstants, kGfxDrawQuad2DColors}));
    Leave2D();
}

// Each case changes one field of a default sprite and lists the state commands it should add. Copy
// blend needs three because it also changes the colour mask and the alpha test.
TEST_F(PrimRecordTest, EachChangedFieldRecordsItsOwnCommand) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    struct Case {
        const char* name;
        void (*change)(CPrimSprt&, fzgl::CDX11Texture*);
        std::vector<std::uint32_t> states;
    } cases[] = {
        {"pixel shader 12", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetPixelShader(12); }, {fzgl::kGfxSet2DPixelShader}},
        {"built-in shader 0", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetPixelShader(0); }, {fzgl::kGfxSet2DPixelShader}},
        {"pixel shader none", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetPixelShader(15); }, {}},
        {"additive blend", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetBlendMode(1); }, {fzgl::kGfxSetBlendFunc}},
        {"copy blend", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetBlendMode(6); },
         {fzgl::kGfxSetColorWriteMask, fzgl::kGfxSetAlphaTest, fzgl::kGfxSetBlendFunc}},
        {"depth always", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetDepthFunc(0); }, {fzgl::kGfxSetDepthFunc}},
        {"no depth write", [](CPrimSprt& s, fzgl::CDX11Texture*) { s.SetDepthWrite(false); }, {fzgl::kGfxSetDepthWrite}},
        {"texture", [](CPrimSprt& s, fzgl::CDX11Texture* t) { s.texture = &t->m_binding; }, {fzgl::kGfxSetTexture}},
    };
    // Entering and leaving 2D inside the loop resets the cache, so no case inherits a state from
    // the one before.
    for (const Case& c : cases) {
        Enter2D();
        CPrimSprt s;
        c.change(s, texture);
        auto words = Record([&] { s.Draw(gfx, list); });
        std::vector<std::uint32_t> expected = c.states;
        // The order is fixed: screen size first, then the states, then the quad that uses them.
        expected.insert(expected.begin(), fzgl::kGfxSetVsConstants);
        expected.push_back(kGfxDrawQuad2DColors);
        EXPECT_EQ(gfxtest::OpsOf(words), expected) << c.name;
        Leave2D();
    }
    // The recorded words still name the texture, so it is unbound and the list replayed before the
    // reference is dropped.
    Release(texture);
}

// The second sprite matches the cache on texture, blend and shader, so each is recorded once for
// the pair. The screen size is not cached and is written for both.
TEST_F(PrimRecordTest, EqualSpritesRecordTheirStatesOnceAndTheScreenSizeEachTime) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    Enter2D();
    CPrimSprt pair[2];
    for (CPrimSprt& s : pair) {
        s.texture = &texture->m_binding;
        s.SetBlendMode(1);
        s.SetPixelShader(12);
    }
    const auto words = Record([&] { list->DrawBlock(gfx, pair, pair + 2); });
    EXPECT_EQ(Only(words, fzgl::kGfxSetTexture).size(), 1u);
    EXPECT_EQ(Only(words, fzgl::kGfxSetBlendFunc).size(), 1u);
    EXPECT_EQ(Only(words, fzgl::kGfxSet2DPixelShader).size(), 1u);
    EXPECT_EQ(Only(words, fzgl::kGfxSetVsConstants).size(), 2u);
    EXPECT_EQ(Only(words, kGfxDrawQuad2DColors).size(), 2u);
    Leave2D();
    Release(texture);
}

// Hiding must suppress the commands but not the step, or the walk would lose its place in the
// block. The struct lays the primitives end to end, as a real block would.
TEST_F(PrimRecordTest, AHiddenPrimitiveRecordsNothingAndStillSteps) {
    Enter2D();
    struct alignas(8) Block {
        CPrimSprt sprite;
        CPrimQuad quad;
        CPrimLine line;
        CPrimStretch9 box;
        CPrimVSTrans2D transform;
        CPrimScissor scissor;
    } block;
    // Transform and scissor are enabled, and the box gets a shader that draws without a texture,
    // so that being hidden is the only reason left for recording nothing.
    block.transform.enabled = 1;
    block.scissor.enabled = 1;
    block.box.SetPixelShader(12);
    const CPrim* parts[] = {&block.sprite, &block.quad, &block.line, &block.box, &block.transform, &block.scissor};
    for (const CPrim* p : parts) const_cast<CPrim*>(p)->SetHidden(true);
    const auto words = Record([&] {
        const CPrim* p = &block.sprite;
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            EXPECT_EQ(p, parts[i]) << i;
            // Draw on a hidden primitive returns the same address as Next, which depends on the
            // size of its kind.
            EXPECT_EQ(p->Next(), p->Draw(gfx, list)) << i;
            p = p->Next();
        }
        // The last step lands exactly on the end of the block, so the sizes add up with no gap
        // left over.
        EXPECT_EQ(static_cast<const void*>(p), static_cast<const void*>(&block + 1));
    });
    EXPECT_TRUE(words.empty());
    Leave2D();
}

// Outline copies are recorded before the sprite so that it is drawn over them. Mode 3 gives 13
// soft copies and then 8 full ones in English, but just 8 full ones in Korean; mode 7 gives none.
TEST_F(PrimRecordTest, SpritesLandOnWholeUnitsAndOutlinesGoFirst) {
    struct Case {
        std::uint32_t language, mode;
        std::size_t copies, softCopies;
    } cases[] = {
        {kLanguageEnglish, 0, 0, 0}, {kLanguageEnglish, 1, 1, 0}, {kLanguageEnglish, 2, 8, 0},
        {kLanguageEnglish, 3, 21, 13}, {kLanguageKorean, 3, 8, 0}, {kLanguageEnglish, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        Enter2D();
        CPrimSprt s;
        s.rect[0] = 10.7f;
        s.rect[1] = 20.2f;
        s.rect[2] = 40.9f;
        s.rect[3] = 30.5f;
        s.color = {1, 2, 3, 200};
        s.outlineColor = {9, 9, 9, 255};
        s.SetOutlineMode(c.mode);
        const auto quads = Only(Record([&] { s.Draw(gfx, list); }), kGfxDrawQuad2DColors);
        ASSERT_EQ(quads.size(), c.copies + 1) << c.mode;
        for (std::size_t i = 0; i < c.copies; ++i) {
            // Soft copies come first and carry alpha 40; the rest keep the outline colour's own
            // 255.
            EXPECT_EQ(QuadColor(quads[i], 0) >> 24, i < c.softCopies ? 40u : 255u) << c.mode << " copy " << i;
        }
        // The sprite itself is the last quad. Its edges are cut to whole units, not rounded: 10.7
        // becomes 10 and 40.9 becomes 40.
        const auto& main = quads.back();
        EXPECT_EQ(QuadColor(main, 0), 0xC8030201u) << "red in the lowest byte";
        EXPECT_EQ(QuadX(main, 0), 10.0f);
        EXPECT_EQ(QuadY(main, 0), 20.0f);
        EXPECT_EQ(QuadX(main, 3), 40.0f);
        EXPECT_EQ(QuadY(main, 3), 30.0f);
        if (c.mode == 1) {
            EXPECT_EQ(QuadX(quads[0], 0), 12.0f) << "trunc(10.7 + 2)";
            EXPECT_EQ(QuadY(quads[0], 3), 32.0f) << "trunc(30.5 + 2)";
        }
        Leave2D();
    }
}

// The second sprite has no texture, and drawing it neither binds nor unbinds anything. A block can
// thus name its texture once, but an untextured sprite also inherits whatever was bound earlier.
TEST_F(PrimRecordTest, ANullTextureKeepsTheEarlierOneBound) {
    fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    Enter2D();
    CPrimSprt pair[2];
    pair[0].texture = &texture->m_binding;
    const auto words = Record([&] { list->DrawBlock(gfx, pair, pair + 2); });
    EXPECT_EQ(Only(words, fzgl::kGfxSetTexture).size(), 1u);
    EXPECT_EQ(list->cachedTexture, &texture->m_binding);
    Leave2D();
    Release(texture);
}

// The definition places a 16 x 8 sprite at (64, 32) on a 256 x 128 sheet. The divisors are powers
// of two, so the UVs are exact and can be compared with EXPECT_EQ.
TEST(PrimSetters, SpritesFollowTheirDefinitions) {
    const SpriteDef def{2, 0, 64, 32, 16, 8, 256, 128};
    CPrimSprt s;
    s.SetSprite(&def, nullptr);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.uv[2], 1.0f) << "no list: the UVs stay";
    s.SetUV(&def);
    EXPECT_EQ(s.uv[0], 0.25f);
    EXPECT_EQ(s.uv[1], 0.25f);
    // Right edge: (64 + 16) / 256 = 0.3125; the bottom is (32 + 8) / 128, the same value.
    EXPECT_EQ(s.uv[2], 0.3125f);
    EXPECT_EQ(s.uv[3], 0.3125f);
    s.SetRectAt(&def, {100.0f, 50.0f});
    EXPECT_EQ(s.rect[2], 116.0f);
    EXPECT_EQ(s.rect[3], 58.0f);
    // A 4 x 2 grid of 4 x 4 cells; cell 5 is column 1 of row 1.
    s.SetCellUV(&def, 4, 2, 5, 0.0f, 0.0f);
    // Column 1 starts one cell in, at 64 + 4 = 68, and row 1 at 32 + 4 = 36.
    EXPECT_EQ(s.uv[0], 68.0f / 256.0f);
    EXPECT_EQ(s.uv[1], 36.0f / 128.0f);
    EXPECT_EQ(s.uv[2], 72.0f / 256.0f);
    s.SetRectCell(&def, {0.0f, 0.0f}, 3, 3);
    EXPECT_EQ(s.rect[2], 5.0f) << "16 div 3";
    EXPECT_EQ(s.rect[3], 2.0f) << "8 div 3";

    CPrimSprt run[3];
    for (int i = 0; i < 3; ++i) {
        run[i].rect[0] = 10.0f * i;
        run[i].rect[1] = 5.0f;
        run[i].rect[2] = 10.0f * i + 4.0f;
        run[i].rect[3] = 9.0f;
    }
    // The run moves as a whole until its first sprite's top-left corner is at the given point.
    // Sprite 0 starts at (0, 5), so all three shift by (100, 195) and sprite 2 goes from x = 20 to
    // 120.
    MoveSprites(run, 3, {100.0f, 200.0f});
    EXPECT_EQ(run[2].rect[0], 120.0f);
    EXPECT_EQ(run[2].rect[1], 200.0f);
    EXPECT_EQ(run[2].rect[2], 124.0f);
    EXPECT_EQ(run[2].rect[3], 204.0f);
    HideSprites(run, 2);
    EXPECT_TRUE(run[1].IsHidden());
    EXPECT_FALSE(run[2].IsHidden());
}

// The low byte of the flag word is the kind and the next byte the pixel shader: 9 for sprites and
// quads, 12 (0x0C) for lines. The quad also sets bit 30.
TEST(PrimSetters, DefaultsAndRotation) {
    EXPECT_EQ(CPrimSprt().flags, 0x80300900u);
    EXPECT_EQ(CPrimQuad().flags, 0xC0300901u);
    EXPECT_EQ(CPrimLine().flags, 0x80300C02u);
    EXPECT_EQ(CPrimSprt().color, (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(CPrimSprt().outlineColor, (Rgba8{0, 0, 0, 0}));
    CPrimQuad q;
    const float corners[8] = {10, 20, 50, 20, 10, 40, 50, 40};
    for (int i = 0; i < 8; ++i) q.corners[i] = corners[i];
    // Rotation rewrites the corners in place, so the zero turn must leave them as they were for
    // the quarter turn below to start from the right points.
    q.RotateAboutCentre(0.0f);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(q.corners[i], corners[i], 1e-4f) << i;
    // A quarter turn about the centre (30, 30): the top-left corner (10, 20), 20 left
    // and 10 up of it, goes 10 left and 20 down.
    q.RotateAboutCentre(3.14159265f / 2.0f);
    EXPECT_NEAR(q.corners[0], 20.0f, 1e-3f);
    EXPECT_NEAR(q.corners[1], 50.0f, 1e-3f);
}

// --- slice boxes -------------------------------------------------------------------

struct SliceQuad {
    // Corners 0 and 3 of a recorded quad, enough to describe an unrotated slice.
    float x0, y0, x1, y1;
};

class SliceBoxTest : public PrimFixture {
protected:
    // Opens and closes 2D on every call, so one test can draw the same box several times with
    // different fields and start from the default states each time.
    std::vector<SliceQuad> Quads(const CPrim& prim) {
        Enter2D();
        const auto quads = Only(Record([&] { prim.Draw(gfx, list); }), kGfxDrawQuad2DColors);
        Leave2D();
        std::vector<SliceQuad> out;
        for (const auto& q : quads) out.push_back({QuadX(q, 0), QuadY(q, 0), QuadX(q, 3), QuadY(q, 3)});
        return out;
    }
    static void ExpectQuads(const std::vector<SliceQuad>& got, const std::vector<SliceQuad>& want, const char* name) {
        // Stops this helper on a count mismatch, before the loop could index past the shorter
        // list.
        ASSERT_EQ(got.size(), want.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x0, want[i].x0) << name << " " << i;
            EXPECT_EQ(got[i].y0, want[i].y0) << name << " " << i;
            EXPECT_EQ(got[i].x1, want[i].x1) << name << " " << i;
            EXPECT_EQ(got[i].y1, want[i].y1) << name << " " << i;
        }
    }
};

// Two caps of 64 need 128 units. At a length of 100 they are cut to 50 each and the middle is
// still recorded, with zero width; at 200 they fit and the middle gets 200 - 128 = 72.
TEST_F(SliceBoxTest, ThreeSliceCapsShrinkTogether) {
    CPrimStretch3 bar;
    bar.SetPixelShader(12);
    bar.horizontal = 1;
    bar.capA = bar.capB = 64.0f;
    bar.middle = 8.0f;
    bar.capScale = 1.0f;
    bar.sheetWidth = bar.sheetHeight = 256.0f;
    bar.rect[0] = 10.0f;
    bar.rect[1] = 0.0f;
    bar.rect[3] = 20.0f;
    bar.rect[2] = 110.0f; // 100 long: both caps at 50, no middle
    ExpectQuads(Quads(bar), {{10, 0, 60, 20}, {60, 0, 60, 20}, {60, 0, 110, 20}}, "short");
    bar.rect[2] = 210.0f; // 200 long: caps whole, middle 72
    ExpectQuads(Quads(bar), {{10, 0, 74, 20}, {74, 0, 146, 20}, {146, 0, 210, 20}}, "long");
    // Vertical bars follow the same rule along y, with the slices running from top to bottom.
    bar.horizontal = 0;
    bar.rect[0] = 0.0f;
    bar.rect[1] = 0.0f;
    bar.rect[2] = 8.0f;
    bar.rect[3] = 100.0f;
    ExpectQuads(Quads(bar), {{0, 0, 8, 50}, {0, 50, 8, 50}, {0, 50, 8, 100}}, "vertical");
    bar.rect[3] = 0.0f;
    EXPECT_TRUE(Quads(bar).empty()) << "a zero length draws nothing";
}

// Unlike three-slice caps, borders keep their size when the box is too small. The middle column is
// held at zero and the right border runs from 132 to 164, past the box's own edge at 140. The
// height has room: 150 - 50 - 32 leaves 68 for the middle row.
TEST_F(SliceBoxTest, NineSliceBordersNeverShrink) {
    CPrimStretch9 box;
    box.SetPixelShader(12);
    box.left = box.right = 16.0f;
    box.top = box.bottom = 8.0f;
    box.capScale = 1.0f;
    box.scale = 2.0f; // borders of 32 and 16 units
    box.rect[0] = 100.0f;
    box.rect[1] = 50.0f;
    box.rect[2] = 140.0f; // 40 wide, under the 64 of both borders
    box.rect[3] = 150.0f;
    ExpectQuads(Quads(box), {{100, 50, 132, 66}, {132, 50, 132, 66}, {132, 50, 164, 66},
                             {100, 66, 132, 134}, {132, 66, 132, 134}, {132, 66, 164, 134},
                             {100, 134, 132, 150}, {132, 134, 132, 150}, {132, 134, 164, 150}},
                "narrow");
    box.SetPixelShader(9);
    EXPECT_TRUE(Quads(box).empty()) << "a textured box without its texture draws nothing";
}

// The inner columns 10, 20 and 10 share the free 101 units by weight. The side ones get 101 x 10 /
// 40 = 25.25, cut to 25, and the middle takes the other 51, so the slices meet without gaps and
// end exactly at 111.
TEST_F(SliceBoxTest, TwentyFiveSliceRemainderGoesToTheMiddle) {
    CPrimStretch25 box;
    box.SetPixelShader(12);
    const float columns[5] = {4, 10, 20, 10, 6};
    const float rows[5] = {2, 0, 0, 0, 2};
    for (int i = 0; i < 5; ++i) {
        box.columns[i] = columns[i];
        box.rows[i] = rows[i];
    }
    box.capScale = 1.0f;
    box.rect[0] = 0.0f;
    box.rect[1] = 0.0f;
    box.rect[2] = 111.0f; // 101 free between the outer columns of 4 and 6
    box.rect[3] = 14.0f;  // rows without inner sizes: the middle takes all 10
    box.color.a = 128;
    // Index 3 is the bottom-right corner. The other corners keep their default, so the quad's
    // corner 0 and corner 3 show two different products below.
    for (auto& cell : box.cornerAlpha) cell[3] = 128;
    Enter2D();
    const auto quads = Only(Record([&] { box.Draw(gfx, list); }), kGfxDrawQuad2DColors);
    Leave2D();
    ASSERT_EQ(quads.size(), 25u);
    const float xs[6] = {0, 4, 29, 80, 105, 111};
    // Quads are recorded row by row, five to a row: 0 to 4 are the top row, 5 starts the second
    // and 10 the middle one.
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(QuadX(quads[col], 0), xs[col]) << col;
        EXPECT_EQ(QuadX(quads[col], 3), xs[col + 1]) << col;
    }
    EXPECT_EQ(QuadY(quads[10], 0), 2.0f);
    EXPECT_EQ(QuadY(quads[10], 3), 12.0f) << "the middle row";
    EXPECT_EQ(QuadY(quads[5], 3), 2.0f) << "an empty inner row";
    EXPECT_EQ(QuadColor(quads[0], 0) >> 24, 128u) << "255 x 128 / 255";
    // 64.25, cut to 64.
    EXPECT_EQ(QuadColor(quads[0], 3) >> 24, 64u) << "128 x 128 / 255";
}

// --- control primitives ------------------------------------------------------------

class ControlPrimTest : public PrimFixture {};

// An enabled transform switches to the transform program, and the default-built one after the
// sprite switches back. Drawing between them has to be closed by such an exit, or later sprites
// would keep using the matrix.
TEST_F(ControlPrimTest, ATransformRoutesWhatFollowsThroughMatAndADisabledOneOnlyRebinds) {
    Enter2D();
    struct alignas(8) Block {
        CPrimVSTrans2D enter;
        CPrimSprt sprite;
        CPrimVSTrans2D exit;
        CPrimSprt after;
    } block;
    block.enter.enabled = 1;
    block.enter.scale = 0.5f;
    block.enter.alpha = 0.25f;
    // The end pointer is exclusive, so the last sprite is left for the separate recording below.
    const auto words = Record([&] { list->DrawBlock(gfx, &block.enter, &block.after); });
    EXPECT_EQ(gfxtest::OpsOf(words),
              (std::vector<std::uint32_t>{fzgl::kGfxSetVertexShader, fzgl::kGfxSetVsConstants, fzgl::kGfxSetVsConstants,
                                          kGfxDrawQuad2DColors, fzgl::kGfxSetVertexShader}));
    // The second of the two constant uploads. Its word 1 is the register and the 16 matrix values
    // start at word 2, so element n is at 2 + n.
    const auto mat = words[2];
    ASSERT_EQ(mat.High(), 16u);
    EXPECT_EQ(mat.words[1], list->transformMatReg);
    // Row 3 at 1280 x 720 and scale 0.5: the picture shrinks towards the centre.
    EXPECT_EQ(F(mat.words[2 + 12]), 320.0f);
    // 720 x (1 - 0.5) / 2 = 180, the y counterpart of the 320 above.
    EXPECT_EQ(F(mat.words[2 + 13]), 180.0f);
    // The transform's alpha travels in the last matrix element.
    EXPECT_EQ(F(mat.words[2 + 15]), 0.25f);
    EXPECT_FALSE(list->transformActive);
    // With the default program back, the sprite records just what it would have without any
    // transform.
    const auto tail = Record([&] { block.after.Draw(gfx, list); });
    EXPECT_EQ(gfxtest::OpsOf(tail), (std::vector<std::uint32_t>{fzgl::kGfxSetVsConstants, kGfxDrawQuad2DColors}));
    EXPECT_TRUE(Record([&] { block.exit.Draw(gfx, list); }).empty()) << "the default program is bound already";
    Leave2D();
}

// At time 0 of 12 the transition holds its starting alpha, scale and offset; at 12 of 12 it has
// reached the target alpha of 0.8, full scale and no offset.
TEST(ControlPrims, TransitionsAndTheMatrix) {
    CPrimVSTrans2D t;
    t.TransitionIn(0.0f, 12.0f, 0.0f, 0.5f, {-960.0f, 0.0f}, 0.8f);
    EXPECT_EQ(t.enabled, 1u);
    EXPECT_FLOAT_EQ(t.alpha, 0.0f);
    EXPECT_FLOAT_EQ(t.scale, 0.5f);
    EXPECT_FLOAT_EQ(t.offset[0], -960.0f);
    t.TransitionIn(12.0f, 12.0f, 0.0f, 0.5f, {-960.0f, 0.0f}, 0.8f);
    EXPECT_NEAR(t.alpha, 0.8f, 1e-6f);
    EXPECT_NEAR(t.scale, 1.0f, 1e-6f);
    EXPECT_NEAR(t.offset[0], 0.0f, 1e-3f);
    CPrimVSTrans2D identity;
    float m[16];
    // A default-built transform gives the identity, so a matrix built from it changes neither
    // position nor alpha.
    identity.BuildMatrix(1280.0f, 720.0f, m);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
    // A 960 slide is half the picture at any resolution.
    identity.offset[0] = 960.0f;
    identity.BuildMatrix(1280.0f, 720.0f, m);
    // Offsets are in units of a 1920-wide picture: 960 x 1280 / 1920 = 640.
    EXPECT_EQ(m[12], 640.0f);
    // Half as wide about the centre: x = 0.5 x + 320 at 1280 wide, y untouched.
    CPrimVSTrans2D sideways;
    sideways.SetAxisScale(0.5f, 1.0f);
    sideways.BuildMatrix(1280.0f, 720.0f, m);
    const float squeezed[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 320.0f, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], squeezed[i]) << i;
    // Reset also restores the axis scale, so a reused transform does not stay squeezed.
    sideways.Reset();
    EXPECT_EQ(sideways.enabled, 0u);
    EXPECT_EQ(sideways.axisScale[0], 1.0f);
}

// The three draws share one 2D section, so each is compared with the state the last one left. The
// first finds the scissor already off, the second turns it on and sets the rectangle, and the
// third only turns it off and leaves the rectangle alone.
TEST_F(ControlPrimTest, AScissorRecordsOnlyWhatChanges) {
    Enter2D();
    CPrimScissor off;
    EXPECT_TRUE(Record([&] { off.Draw(gfx, list); }).empty());
    CPrimScissor on;
    on.enabled = 1;
    on.width = 100;
    on.height = 50;
    EXPECT_EQ(gfxtest::OpsOf(Record([&] { on.Draw(gfx, list); })),
              (std::vector<std::uint32_t>{fzgl::kGfxSetScissorEnable, fzgl::kGfxSetScissorRect}));
    EXPECT_EQ(gfxtest::OpsOf(Record([&] { off.Draw(gfx, list); })),
              (std::vector<std::uint32_t>{fzgl::kGfxSetScissorEnable}));
    Leave2D();
}

} // namespace
