// The HUD's depth-cut fills through OpenGL: a large gauge at ratio 0.5 with its trail at
// 0.7 and the special orb at fill 0.3, drawn with the generated HUD sheets. Each fill
// must show exactly up to where its mask puts the value, and the orb only where no fan
// covers it.
#include "game/ui/hud/ArmsHud.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/OrbGauge.h"
#include "game/ui/hud/UnitGauges.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tools/datagen/HudSheetWriter.h"

namespace {

using uigltest::kUiWidth;
using uigltest::UiRgb;

class HudGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        ReleaseTexture(&HudSheet);
        ReleaseTexture(&HudGaugeSheet);
        UiGlFixture::TearDown();
    }
    // A sheet painted from its generated layout, point-sampled; its texture 0's pixels.
    TextureList* MakeSheet(const char* name, std::vector<std::uint8_t>* texture0Pixels) {
        datagen::SheetLayout layout;
        std::string error;
        std::vector<std::uint8_t> file;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + name, false, &layout, error) ||
            !datagen::HudSheetFile(layout, srgb, &file, error) ||
            !datagen::HudSheetPixels(layout, 0, texture0Pixels, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        TextureList* list = CreateTextureFromMemory(file.data(), file.size());
        if (!list) return nullptr;
        for (std::uint32_t i = 0; i < list->m_count; ++i) {
            fzgl::S_TEXTURE_BINDING* t = list->Slot(i);
            t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
        }
        return list;
    }
    // The texel of HUD-sheet texture 0 under output pixel (x, y) for a definition drawn
    // at its own size from a virtual position (three virtual units a pixel).
    UiRgb HudTexel(std::int32_t def, PrimVec2 at, int x, int y) const {
        const SpriteDef& d = HudSpriteTable(true)[def];
        const int u = static_cast<int>(3.0f * (x + 0.5f) - at.x), v = static_cast<int>(3.0f * (y + 0.5f) - at.y);
        const std::uint8_t* p = hudPixels.data() + (std::size_t(d.y + v) * 1024 + d.x + u) * 4;
        return {p[0], p[1], p[2]};
    }
    UiRgb WrittenColour(Rgba8 c) const { return {Written(c.r), Written(c.g), Written(c.b)}; }

    std::vector<std::uint8_t> hudPixels, gaugePixels;
};

TEST_F(HudGlTest, GaugeFillsAndTheOrbShowExactlyUpToTheirValues) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    HudGaugeSheet = MakeSheet("hud_gauge.txt", &gaugePixels);
    ASSERT_NE(HudSheet, nullptr);
    ASSERT_NE(HudGaugeSheet, nullptr);

    GaugeBlock gauge;
    LayoutLargeGauge(gauge, 0.5f, 500, 0.7f, 1.0f, {96.0f, 96.0f}, 0);
    SpecialOrbPrims orb;
    const PrimVec2 orbAt{1200.0f, 300.0f};
    LayoutSpecialOrb(orb, orbAt, 135.0f, 0.3f, -1);

    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->Add(gauge, 0);
    list->Add(orb, 0);
    list->DrawLayer(0);
    Present();

    // The main fill runs from virtual x 104 over 672, 32 high (output rows 35..45). Its
    // mask's edge (32 texels of the 48-texel ramp, from texel 16) starts at
    // 104 + trunc(320 + 32) - 32 = 424 and cuts where the ramp reaches one half, at its
    // texel 24: virtual 432, output pixel 144. The trail's edge starts at
    // 104 + trunc(448 + 32) - 32 = 552 and cuts at 560: output 186.67. Beyond it the frame
    // (HUD definition 2, its middle slice) shows.
    const UiRgb mainColour = WrittenColour(gauge.main.color), trailColour = WrittenColour(gauge.trail.color);
    const SpriteDef& frame = HudSpriteTable(true)[2];
    const std::uint8_t* f = hudPixels.data() + (std::size_t(frame.y + 25) * 1024 + frame.x + 56) * 4;
    const UiRgb frameColour{f[0], f[1], f[2]};
    ASSERT_FALSE(Near(mainColour, trailColour));
    struct Probe {
        const char* what;
        int x, y;
        UiRgb want;
    } probes[] = {
        {"main fill start", 36, 40, mainColour},     {"main fill middle", 90, 40, mainColour},
        {"main fill end", 143, 40, mainColour},      {"trail after the main value", 144, 40, trailColour},
        {"trail end", 186, 40, trailColour},         {"frame after the trail value", 187, 40, frameColour},
        {"frame far right", 240, 40, frameColour},   {"main fill lower row", 100, 44, mainColour},
        // The orb: fans cover 176..306.2 degrees about (1320, 424); the filled orb (white)
        // shows elsewhere, the empty orb (definition 6) under the fans.
        {"orb right of the fans", 446, 141, UiRgb{Written(255), Written(255), Written(255)}},
        {"orb below the fans", 431, 159, UiRgb{Written(255), Written(255), Written(255)}},
        {"orb under the top fans", 425, 127, HudTexel(6, orbAt, 425, 127)},
        {"orb under the shortened fan", 424, 147, HudTexel(6, orbAt, 424, 147)},
    };
    for (const Probe& p : probes) {
        const UiRgb got = Pixel(p.x, p.y);
        EXPECT_TRUE(Near(got, p.want)) << p.what << " (" << p.x << ", " << p.y << "): " << got.r << " " << got.g
                                       << " " << got.b << " against " << p.want.r << " " << p.want.g << " "
                                       << p.want.b;
    }
    if (HasFailure()) WritePpm("hud.ppm");
}

// The arms reticle at charge 0.6: quarter fans cover 180..324 degrees about the centre,
// so the ring overlay shows right of the centre (charged) and not left of it (still
// charging). Each probe must match the same reticle drawn fully charged (overlay
// everywhere) or just fired (no overlay), which must differ there.
TEST_F(HudGlTest, TheReticlesOverlayShowsOnlyOverTheChargedPart) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    ASSERT_NE(HudSheet, nullptr);
    const PrimVec2 centre{960.0f, 540.0f};
    const int left = 308, right = 331, row = 180; // virtual 925 and 995, 540
    const auto draw = [&](float charge, UiRgb* atLeft, UiRgb* atRight) {
        ArmsReticlePrims reticle;
        LayoutArmsReticle(reticle, centre, false, charge);
        // The additive reticle and glow lie over the same square and would saturate it:
        // the probes watch the ring and its overlay alone.
        reticle.reticle.SetHidden(true);
        reticle.centreGlow.SetHidden(true);
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->Add(reticle, 0);
        list->DrawLayer(0);
        Present();
        *atLeft = Pixel(left, row);
        *atRight = Pixel(right, row);
    };
    UiRgb fullLeft, fullRight, noneLeft, noneRight, partLeft, partRight;
    draw(1.0f, &fullLeft, &fullRight);
    draw(0.0f, &noneLeft, &noneRight);
    draw(0.6f, &partLeft, &partRight);
    EXPECT_FALSE(Near(fullRight, noneRight)) << "the overlay adds to the ring";
    EXPECT_FALSE(Near(fullLeft, noneLeft));
    EXPECT_TRUE(Near(partLeft, noneLeft)) << partLeft.r << " " << partLeft.g << " " << partLeft.b;
    EXPECT_TRUE(Near(partRight, fullRight)) << partRight.r << " " << partRight.g << " " << partRight.b;
    if (HasFailure()) WritePpm("reticle.ppm");
}

} // namespace
