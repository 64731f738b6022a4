// The HUD's depth-cut fills through OpenGL: a large gauge at ratio 0.5 with its trail at
// 0.7 and the special orb at fill 0.3, drawn with the generated HUD sheets. Each fill
// must show exactly up to where its mask puts the value, and the orb only where no fan
// covers it.
#include "engine/graphics/Texture.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/ui/hud/ArmsHud.h"
#include "game/ui/hud/BannerPattern.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/DestinationSelect.h"
#include "game/ui/hud/OperationGuide.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/ObjectiveAnnouncement.h"
#include "game/ui/hud/MiniMapWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/hud/OrbGauge.h"
#include "game/ui/hud/SkillPalette.h"
#include "game/ui/hud/UnitGauges.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/HudPartyStandIn.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tests/game/ui/HudViewStandIn.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tests/game/ui/StageMapStandIn.h"
#include "tools/datagen/HudSheetWriter.h"

#include <memory>

namespace {

using uigltest::kUiWidth;
using uigltest::UiRgb;

// A sheet painted from its generated layout, point-sampled; its texture 0's pixels.
TextureList* MakeGeneratedHudSheet(const char* name, bool srgb, std::vector<std::uint8_t>* texture0Pixels) {
    datagen::SheetLayout layout;
    std::string error;
    std::vector<std::uint8_t> file;
    if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + name, false, &layout, error) ||
        !datagen::HudSheetFile(layout, srgb, &file, error) || !datagen::HudSheetPixels(layout, 0, texture0Pixels, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    TextureList* list = CreateTexContextFromMemory(file.data(), file.size());
    if (!list) return nullptr;
    for (std::uint32_t i = 0; i < list->m_count; ++i) {
        fzgl::S_TEXTURE_BINDING* t = list->Slot(i);
        t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
    }
    return list;
}

class HudGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        ForgetBannerPatternImage();
        ReleaseBannerPatternTargets();
        ReleaseTexture(&HudSheet);
        ReleaseTexture(&HudGaugeSheet);
        UiGlFixture::TearDown();
    }
    TextureList* MakeSheet(const char* name, std::vector<std::uint8_t>* texture0Pixels) {
        return MakeGeneratedHudSheet(name, srgb, texture0Pixels);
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

// A recharging palette slot at 0.3. The fans are laid out with angle 0 straight down
// and 90 to the right; from 180 (straight up) they cover 0.7 of the turn, through the
// left and the bottom to 72 degrees (right, a little below). The overlay shows only over
// the rest, 72..180: right of the centre and above it. Each probe must match the slot
// drawn recharged (1.0: overlay everywhere) or just used (0.0: underlay everywhere).
TEST_F(HudGlTest, APaletteSlotAtAThirdShowsItsOverlayOnlyOverTheRechargedPart) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    ASSERT_NE(HudSheet, nullptr);
    const PrimVec2 centre{960.0f, 540.0f};
    // Inside the display (100 x 24 virtual units about the centre, at half size). Pixel
    // (x, y) is virtual (3x + 1.5, 3y + 1.5); the angles are atan2(dx, dy).
    struct Spot {
        const char* what;
        int x, y;
        bool recharged;
    } spots[] = {{"right, 87 degrees", 330, 180, true},
                 {"upper right, 114 degrees", 325, 177, true},
                 {"lower right, 54 degrees", 323, 182, false},
                 {"left, 279 degrees", 310, 181, false},
                 {"below, 329 degrees", 318, 182, false}};
    constexpr int kSpots = sizeof(spots) / sizeof(spots[0]);
    const auto draw = [&](float sweep, UiRgb out[kSpots]) {
        SkillSlotPrims slot;
        LayoutRecastIndicator(slot, centre, sweep);
        // The frame lies over the whole display: the probes watch underlay and overlay.
        slot.iconFrame.SetHidden(true);
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->Add(slot, 0);
        list->DrawLayer(0);
        Present();
        for (int i = 0; i < kSpots; ++i) out[i] = Pixel(spots[i].x, spots[i].y);
    };
    UiRgb full[kSpots], none[kSpots], part[kSpots];
    draw(1.0f, full);
    draw(0.0f, none);
    draw(0.3f, part);
    for (int i = 0; i < kSpots; ++i) {
        EXPECT_FALSE(Near(full[i], none[i])) << spots[i].what << ": the overlay must differ from the underlay";
        const UiRgb want = spots[i].recharged ? full[i] : none[i];
        EXPECT_TRUE(Near(part[i], want)) << spots[i].what << ": " << part[i].r << " " << part[i].g << " "
                                         << part[i].b << " against " << want.r << " " << want.g << " " << want.b;
    }
    if (HasFailure()) WritePpm("palette.ppm");
}

// The banner pattern drawn into its target and the target shown over the screen: the
// pattern lies only where the mask (HUD definition 138, a disc in its cell, stretched
// over virtual 0..1320 x 0..184) has alpha; elsewhere the target keeps its clear black.
TEST_F(HudGlTest, TheBannerTargetHoldsThePatternOnlyUnderItsMask) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    ASSERT_NE(HudSheet, nullptr);
    CreateBannerPatternTargets();
    ASSERT_NE(BannerPatternTexture, nullptr);
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    RenderBannerPattern();
    CPrimSprt shown;
    const float screen[4] = {0.0f, 0.0f, 1920.0f, 1080.0f}, whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    shown.SetPicture(&BannerPatternTexture->m_binding, screen, whole, 255);
    shown.SetBlendMode(5);
    list->Add(shown, 0);
    list->DrawLayer(0);
    Present();
    const UiRgb black{0, 0, 0};
    struct Probe {
        const char* what;
        int x, y;
        bool pattern;
    } probes[] = {
        {"the mask's middle", 220, 30, true},
        {"left of the middle", 150, 30, true},
        {"right of the middle", 290, 30, true},
        {"the mask cell's top-left corner", 2, 2, false},
        {"the mask cell's bottom-right corner", 437, 58, false},
        {"below the mask", 220, 80, false},
        {"right of the mask", 500, 30, false},
        {"the screen's far corner", 630, 350, false},
    };
    for (const Probe& p : probes) {
        const UiRgb got = Pixel(p.x, p.y);
        EXPECT_EQ(!Near(got, black), p.pattern) << p.what << " (" << p.x << ", " << p.y << "): " << got.r << " "
                                                << got.g << " " << got.b;
    }
    if (HasFailure()) WritePpm("banner.ppm");
}

// The objective announcement 40 frames in: the sign at full size with its glow, and
// over it the sheen, the screen copy's pattern cut to the sign's shape, laid whole from
// the sign's top-left corner.
TEST_F(HudGlTest, TheAnnouncementsSheenLaysTheScreenCopyOverItsSign) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    ASSERT_NE(HudSheet, nullptr);
    SetFrameStep(1);
    auto announcement = std::make_unique<CObjectiveAnnouncement>();
    announcement->StartObjectiveAnnouncement(false);
    for (int i = 0; i < 40; ++i) announcement->Update(false);
    // Without the screen copy the sheen stays hidden.
    list->SetDefaultLayer(4);
    announcement->Draw(false);
    list->ClearDefaultLayer();
    EXPECT_TRUE(announcement->prims.sheen.IsHidden());
    list->ResetQueue();

    CreateBannerPatternTargets();
    ASSERT_NE(BannerPatternTexture, nullptr);
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    // The pattern's offset lives for the run: passes until it stands at 4, as after a
    // fresh program's first.
    for (int i = 0; i < 48; ++i) {
        RenderBannerPattern();
        if (GetBannerPatternOffset() == 4.0f) break;
    }
    ASSERT_EQ(GetBannerPatternImage(), &BannerPatternTexture->m_binding);
    list->SetDefaultLayer(4);
    announcement->Draw(false);
    list->ClearDefaultLayer();
    list->DrawLayer(4);
    Present();
    ASSERT_FALSE(announcement->prims.sheen.IsHidden());
    EXPECT_FLOAT_EQ(announcement->prims.sheen.rect[0], 300.0f);
    EXPECT_FLOAT_EQ(announcement->prims.sheen.rect[1], 448.0f);
    // Outside the sign (and its glow) nothing.
    const UiRgb corner = Pixel(5, 5);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "nothing in the corner";
    // Edges may move a pixel here and there: at most 64 pixels beyond the tolerance.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "objective_sheen", 64u);
    if (HasFailure()) WritePpm("objective_sheen.ppm");
    ForgetBannerPatternImage();
}

// The world pass's damage numbers over a cleared depth buffer, as over the scene: a
// near hit of 1234 mid-bounce, a farther and smaller 56, a recovery of 7 and a zero
// (its label only), each in its colour, with their labels.
TEST_F(HudGlTest, DamageNumbersBounceInTheirColoursAndShrinkWithDistance) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    HudGaugeSheet = MakeSheet("hud_gauge.txt", &gaugePixels);
    ASSERT_NE(HudSheet, nullptr);
    ASSERT_NE(HudGaugeSheet, nullptr);
    SetUIViewQuery(ForwardHudView);
    auto layer = std::make_unique<CDamagePopupLayer>();
    const float nearHit[3] = {-500.0f, 100.0f, 700.0f}, farHit[3] = {300.0f, 150.0f, 1700.0f};
    const float healed[3] = {-300.0f, -250.0f, 700.0f}, missed[3] = {450.0f, -250.0f, 700.0f};
    layer->AddPopup(1234, nearHit, 0.0f, 536, {0, 0, 0, 0}, false, false);
    layer->AddPopup(56, farHit, 0.0f, 536, {0, 0, 0, 0}, false, false);
    layer->AddPopup(7, healed, 0.0f, 536, {0, 1, 0, 0}, false, false);
    layer->AddPopup(0, missed, 0.0f, 536, {0, 0, 0, 0}, false, false);
    for (int i = 0; i < 8; ++i) layer->Update();
    // Colour and depth cleared (the colour flags and both depth-stencil flags).
    ASSERT_TRUE(BeginSceneRender(0x3F, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(2);
    layer->Draw();
    list->ClearDefaultLayer();
    list->DrawLayer(2);
    Present();
    SetUIViewQuery(nullptr);
    ASSERT_EQ(layer->drawSetsUsed, 4u);

    // The near number's digits span virtual x 356..565 above y 440: ink there.
    std::uint32_t lit = 0;
    for (int y = 115; y < 147; ++y) {
        for (int x = 119; x < 188; ++x) {
            const UiRgb c = Pixel(x, y);
            lit += c.r + c.g + c.b > 150 ? 1u : 0u;
        }
    }
    EXPECT_GT(lit, 300u) << "the digits show";
    const UiRgb corner = Pixel(5, 5);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "nothing else";
    // Edges may move a pixel here and there: at most 64 pixels beyond the tolerance.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "damage_numbers", 64u);
    if (HasFailure()) WritePpm("damage_numbers.ppm");
}

// Two objective markers under the forward view: a gold one level at virtual (960, 540)
// and a red one turned a quarter at (560, 300), each its strip of the gauge sheet.
TEST_F(HudGlTest, TheObjectiveMarkerStandsOverItsPointTurnedByItsHeading) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudGaugeSheet = MakeSheet("hud_gauge.txt", &gaugePixels);
    ASSERT_NE(HudGaugeSheet, nullptr);
    SetUIViewQuery(ForwardHudView);
    HudPartyStandIn party;
    SetHudParty(&party);
    SHudMarkerPoint level, turned;
    level.position[1] = -120.0f, level.position[2] = 100.0f;
    turned.position[0] = -400.0f, turned.position[1] = 120.0f, turned.position[2] = 100.0f;
    turned.headingDegrees = 90, turned.kind = 1;
    party.markerPoints[0] = level;
    party.markerPoints[1] = turned;
    auto displays = std::make_unique<CPlayerInfoDisp[]>(2);
    for (std::int32_t i = 0; i < 2; ++i) {
        displays[i].Reset();
        displays[i].markerPoint = i;
    }
    ASSERT_TRUE(BeginSceneRender(0x3F, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(4);
    for (std::int32_t i = 0; i < 2; ++i) displays[i].DrawObjectiveMarker();
    list->ClearDefaultLayer();
    list->DrawLayer(4);
    Present();
    SetHudParty(nullptr);
    SetUIViewQuery(nullptr);

    // Three virtual units a pixel: the level strip spans output x 300..340, y 173..187;
    // the turned one x 180..194, y 80..120.
    auto litIn = [this](int x0, int x1, int y0, int y1) {
        std::uint32_t lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const UiRgb c = Pixel(x, y);
                lit += c.r + c.g + c.b > 60 ? 1u : 0u;
            }
        return lit;
    };
    EXPECT_GT(litIn(302, 338, 175, 185), 200u) << "the level strip";
    EXPECT_GT(litIn(182, 192, 82, 118), 200u) << "the turned strip stands upright";
    EXPECT_EQ(litIn(150, 230, 60, 75), 0u) << "nothing above the turned strip";
    EXPECT_EQ(litIn(250, 296, 173, 187), 0u) << "nothing left of the level strip";
    const UiRgb gold = Pixel(320, 180), red = Pixel(187, 100);
    EXPECT_GT(gold.g, red.g) << "the kinds' tints";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "objective_marker", 64u);
    if (HasFailure()) WritePpm("objective_marker.ppm");
}

TEST_F(HudGlTest, ThePartyPanelsMidSwitchShowTheOutgoingLeaderFadingAndTheRowsSliding) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    HudGaugeSheet = MakeSheet("hud_gauge.txt", &gaugePixels);
    ASSERT_NE(HudSheet, nullptr);
    ASSERT_NE(HudGaugeSheet, nullptr);
    SetFrameStep(1);
    HudPartyStandIn party;
    for (std::uint32_t i = 0; i < 4; ++i) party.AddMember(10 + i, static_cast<std::int32_t>(i));
    for (auto& [unit, m] : party.members) m.name = nullptr; // no fonts in this fixture
    party.members[11].hp = 40;
    party.members[12].hp = 15;
    SetHudParty(&party);
    auto panel = std::make_unique<CUnitInfoPanel>();
    panel->Init();
    for (int k = 0; k < 4; ++k) panel->Update();
    party.controlledIndex = 1;
    party.controlled = 11;
    panel->StartPartySwitch();
    for (int k = 0; k < 8; ++k) panel->Update(); // steps 0..7
    ASSERT_EQ(panel->switchCountdown, 42);
    ASSERT_TRUE(BeginSceneRender(0x3F, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(4);
    panel->Draw(nullptr, true);
    list->ClearDefaultLayer();
    list->DrawLayer(4);
    Present();
    SetHudParty(nullptr);

    // The outgoing leader at 60 % alpha, 35 lower: its large gauge's frame (virtual
    // x 248.., y 707 + 72 + 128) shows; the incoming one at alpha 17 is drawn only above 64.
    std::uint32_t lit = 0;
    for (int y = 305; y < 320; ++y)
        for (int x = 90; x < 150; ++x) lit += Pixel(x, y).r + Pixel(x, y).g + Pixel(x, y).b > 60 ? 1u : 0u;
    EXPECT_GT(lit, 100u) << "the outgoing leader's gauge";
    const UiRgb corner = Pixel(630, 5);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "nothing at the upper right";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "party_switch", 64u);
    if (HasFailure()) WritePpm("party_switch.ppm");
}

// The field's stage map on the large mini-map: the picture turned by 30 degrees with
// its revealed tiles, clipped inside the frame, the player's arrow, an ally, two
// enemies (one a boss shown by its rank icon), a ping, a flag and the destination pin.
class MiniMapGlWorld : public IHudMiniMapWorld {
public:
    std::uint32_t GetPlayer0Unit() const override { return 0; }
    std::uint32_t GetPlayer0Side() const override { return 0; }
    bool IsPlayerSide(std::uint32_t side) const override { return side == 0; }
    bool GetUnit(std::uint32_t slot, SUnit& out) const override {
        if (slot >= 4) return false;
        out = SUnit{};
        out.active = true;
        out.hp = out.maxHp = 10;
        out.inActiveArea = true;
        const float at[4][2] = {{33000.0f, 32000.0f}, {32000.0f, 32500.0f}, {35000.0f, 31000.0f}, {30500.0f, 34500.0f}};
        out.position[0] = at[slot][0];
        out.position[2] = at[slot][1];
        out.side = slot >= 2 ? 1 : 0;
        out.facing = 0.5f;
        if (slot == 3) out.kind = 2, out.typeId = 24, out.roleClass = 2;
        return true;
    }
    std::uint32_t GetPartyUnit(std::uint32_t) const override { return kNoUnit; }
    std::uint32_t GetSideMember(std::uint32_t) const override { return kNoUnit; }
    std::uint32_t GetMapRevealMask() const override { return 0b1101; }
};

TEST_F(HudGlTest, TheMiniMapShowsTheTurnedFieldWithItsUnitsAndMarkers) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    HudSheet = MakeSheet("hud.txt", &hudPixels);
    HudGaugeSheet = MakeSheet("hud_gauge.txt", &gaugePixels);
    ASSERT_NE(HudSheet, nullptr);
    ASSERT_NE(HudGaugeSheet, nullptr);
    CBattleEnv env;
    InstallCombatScene(env);
    MiniMapGlWorld world;
    SetHudMiniMapWorld(&world);
    const std::vector<std::uint8_t> texture = datagen::GeneratedStageMapTexture(0);
    TextureList* pictures = CreateTexContextFromMemory(texture.data(), texture.size());
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(UseGeneratedStageMap(pictures));

    auto map = std::make_unique<CBattleMiniMap>();
    map->Setup();
    map->SetSize(true);
    map->AddPing(34000.0f, 34000.0f, CBattleMiniMap::kNoUnit);
    map->SetFlagMarker(0, 31000.0f, 31000.0f, 1);
    map->SetDestination(36000.0f, 33500.0f);
    for (int i = 0; i < 20; ++i) map->Update();
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(4);
    map->Draw();
    list->ClearDefaultLayer();
    list->DrawLayer(4);
    Present();
    EXPECT_EQ(map->ownCount, 1u);
    EXPECT_EQ(map->otherCount, 2u);
    EXPECT_EQ(map->pingDrawn, 1u);

    // The large map: virtual (1368, 76)-(1848, 436), output (456, 25)-(616, 145); the
    // clip 18 inside it. Outside the frame nothing; the picture's ground inside.
    const UiRgb outside = Pixel(300, 200);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0) << "nothing beside the map";
    const UiRgb ground = Pixel(560, 60);
    EXPECT_GT(ground.g, ground.r) << "the field's green ground " << ground.r << " " << ground.g << " " << ground.b;
    // Edges of turned quads may move a pixel here and there: at most 64 pixels beyond
    // the tolerance.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "mini_map", 64u);
    if (HasFailure()) WritePpm("mini_map.ppm");
    map.reset();
    ResetStageMapRecords();
    SetHudMiniMapWorld(nullptr);
    CBattleEnv::SetInstance(nullptr);
}

// The destination choice over three points of the field: two choosable ones with their
// icons, name plates and names (the one under the cursor larger and in the warning
// colour), the prompt cursor beside it, and a third not choosable, which is not drawn.
class DestinationGlWorld : public IHudDestinationWorld {
public:
    static constexpr std::uint32_t kCount = 3;
    bool GetPlayerPosition(float out[3]) const override {
        out[0] = 0.0f, out[1] = 0.0f, out[2] = 3000.0f;
        return true;
    }
    bool GetPoint(std::uint32_t i, SPoint& out) const override {
        if (i >= kCount) return false;
        const float at[kCount][2] = {{-500.0f, 4000.0f}, {400.0f, 1000.0f}, {0.0f, 3000.0f}};
        out = SPoint{};
        out.id = static_cast<std::int32_t>(i);
        out.state = i == 2 ? 1 : 2;
        out.position[0] = at[i][0], out.position[2] = at[i][1];
        return true;
    }
    const char* GetPointName(std::uint32_t i) const override { return GameTextSet().GetGameText(2430 + i); }
    void MarkPointUsed(std::uint32_t) override {}
    void HoldMovingUnits() override {}
    void MovePartyToPoint(std::int32_t, const float[4]) override {}
    std::uint32_t GetStagePointCount() const override { return kCount; }
    // The ground rises towards the camera's far side: the points stand at different heights
    // on screen under the forward view.
    float GetGroundHeight(float, float z) const override { return (z - 3000.0f) / 10.0f; }
    void SetParagraphStateBits(std::uint32_t) override {}
};

class DestinationGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    void TearDown() override {
        SetHudDestinationWorld(nullptr);
        SetUIViewQuery(nullptr);
        CBattleEnv::SetInstance(nullptr);
        ReleaseTexture(&HudSheet);
        ReleaseTexture(&HudGaugeSheet);
        GeneratedTextGlFixture::TearDown();
    }
    std::vector<std::uint8_t> hudPixels, gaugePixels;
};

TEST_F(DestinationGlTest, TheChoiceShowsTheChoosablePointsWithTheirPlatesAndTheCursorOnTheNearest) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    UseLanguage(kLanguageEnglish);
    HudSheet = MakeGeneratedHudSheet("hud.txt", srgb, &hudPixels);
    HudGaugeSheet = MakeGeneratedHudSheet("hud_gauge.txt", srgb, &gaugePixels);
    ASSERT_NE(HudSheet, nullptr);
    ASSERT_NE(HudGaugeSheet, nullptr);
    SetFrameStep(1);
    CBattleEnv env;
    InstallCombatScene(env);
    SetUIViewQuery(ForwardHudView);
    DestinationGlWorld world;
    SetHudDestinationWorld(&world);
    COperationGuide guide;
    auto select = std::make_unique<CDestinationSelect>();
    select->Begin();
    select->StartSelecting(guide);
    // Point 1 stands at virtual (1360, 740): the cursor 50 away picks it.
    select->cursor[0] = 1330.0f, select->cursor[1] = 700.0f;
    select->Step({}, guide);
    ASSERT_EQ(select->selected, 1);
    DrawDefaultLayer([&] { select->Draw(); });
    ASSERT_EQ(select->shownPoints, 2u);

    // Point 0's plate spans virtual x 250..670 from y 490 (output 83..223 from 163): the
    // strip's ink there; nothing where the third point would be, at (960, 540).
    std::uint32_t lit = 0;
    for (int y = 165; y < 175; ++y) {
        for (int x = 90; x < 215; ++x) {
            const UiRgb c = Pixel(x, y);
            lit += c.r + c.g + c.b > 60 ? 1u : 0u;
        }
    }
    EXPECT_GT(lit, 400u) << "point 0's plate shows";
    const UiRgb empty = Pixel(320, 180);
    EXPECT_EQ(empty.r + empty.g + empty.b, 0) << "the state-1 point is not drawn";
    // Glyph edges may move a pixel here and there: at most 64 pixels beyond the tolerance.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "destination_choice", 64u);
    if (HasFailure()) WritePpm("destination_choice.ppm");
}

// The battle's hint row with the monster strip usable and a full gauge: the card hint's
// bar and text at the anchor (60, 980), the lit gauge hint 836 to its right, nothing
// between them.
class HintRowGlTest : public uigltest::GeneratedTextGlFixture {};

TEST_F(HintRowGlTest, TheCardHintStandsAtTheAnchorAndTheLitGaugeHintPastIt) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    UseLanguage(kLanguageEnglish);
    auto guide = std::make_unique<COperationGuide>();
    COperationGuide::SHintState state;
    state.monsterCardsUsable = true;
    state.gaugeFull = true;
    DrawDefaultLayer([&] { guide->DrawHintRow(state); });
    ASSERT_EQ(guide->hintsDrawn, 2u);
    ASSERT_GT(guide->hints[0].glyphCount, 0u) << "the hint's text is generated";
    ASSERT_LT(60.0f + guide->hints[0].width, 896.0f) << "the card hint ends before the gauge hint";

    // Output pixels are three virtual units: the bars' tops at virtual 968 are row 322.
    auto ink = [&](int x0, int x1) {
        std::uint32_t lit = 0;
        for (int y = 324; y < 338; ++y) {
            for (int x = x0; x < x1; ++x) {
                const UiRgb c = Pixel(x, y);
                lit += c.r + c.g + c.b > 60 ? 1u : 0u;
            }
        }
        return lit;
    };
    const int cardEnd = static_cast<int>((60.0f + guide->hints[0].width) / 3.0f);
    EXPECT_GT(ink(22, 40), 100u) << "the card hint shows at the anchor";
    EXPECT_GT(ink(300, 318), 100u) << "the gauge hint shows 836 past it";
    EXPECT_EQ(ink(cardEnd + 2, 296), 0u) << "nothing between the hints";
    // Glyph edges may move a pixel here and there: at most 64 pixels beyond the tolerance.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "operation_guide_hint_row", 64u);
    if (HasFailure()) WritePpm("operation_guide_hint_row.ppm");
}

} // namespace
