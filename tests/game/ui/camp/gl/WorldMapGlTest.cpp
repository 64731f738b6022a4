// The world map at zoom 0.5 through the OpenGL backend: the map picture, the icons with
// the selected one highlighted, the name plates, the badges, the cursor, the zoom hint
// bar, the guide box frame and the screen frame, against a golden image.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/main/Main.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/camp/WorldMapSheet.h"
#include "game/ui/camp/WorldMapShow.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/ScenarioPictureWriter.h"
#include "tools/datagen/TextSetWriter.h"
#include "tools/datagen/WorldMapPicture.h"
#include "tools/fixtures/StoredRecords.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

using uigltest::UiRgb;

// A layout's place among the menu sheets: its cells' colours follow it.
std::uint32_t MenuSheetIndex(const char* layout) {
    for (std::uint32_t k = 0; k < std::size(datagen::kMenuSheetFiles); ++k) {
        if (std::string(datagen::kMenuSheetFiles[k].layout) == layout) return k;
    }
    return 0;
}
std::uint32_t WorldMapSheetIndex() { return MenuSheetIndex("worldmap.txt"); }

class WorldMapGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    // Frames counted by their step: the guide's words type out at the same pace however
    // fast the machine runs.
    void SetUp() override {
        GeneratedTextGlFixture::SetUp();
        fixedStep = CMain::Instance()->IsFixedFrameStep();
        CMain::Instance()->SetFixedFrameStep(true);
        CMain::Instance()->UpdateDeltaTime();
    }
    void TearDown() override {
        CMain::Instance()->SetFixedFrameStep(fixedStep);
        CUIWorldMapShow::Destroy();
        CUIPrimPool::Destroy();
        ClearScenarioPictures();
        ReleaseTexture(&WorldMapSheet);
        ReleaseTexture(&WorldMapBannerSheet);
        SetCurrentGameData(nullptr);
        CAllBtlSnFixData::Destroy();
        GeneratedTextGlFixture::TearDown();
    }
    bool MakeSheet() {
        datagen::SheetLayout layout;
        std::string error;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/worldmap.txt", false, &layout, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        std::vector<std::uint8_t> pixels[7];
        for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t) pixels[t] = datagen::MenuSheetPixels(layout, WorldMapSheetIndex(), t);
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
        WorldMapSheet = CreateTexContextFromMemory(file.data(), file.size());
        return WorldMapSheet != nullptr;
    }
    void Offer(std::int16_t battle, std::int16_t location, std::uint8_t kind) {
        CBtlSnFixData r;
        r.Reset();
        r.id = battle;
        r.dungeonId = location;
        r.type = kind;
        CAllBtlSnFixData::Create();
        ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(r), true));
        block->scenarioStates[battle] = 1;
    }
    // The map's frame in the screen pass's layer, presented.
    bool DrawMap(CUIWorldMapShow& map) {
        if (!BeginSceneRender(15, 0xFF000000u, 1.0f, 0)) return false;
        list->SetDefaultLayer(4);
        map.Draw();
        list->ClearDefaultLayer();
        list->DrawLayer(4);
        Present();
        return true;
    }
    // The map picture's colour under output pixel (x, y) at half zoom with no scroll:
    // the mean of the texels round its middle. Neighbouring texels differ by the brush's
    // grain (up to 9 a channel), so the drawn pixel lies within 6 of it.
    bool NearPicture(UiRgb drawn, std::uint32_t x, std::uint32_t y) const {
        const datagen::WorldMapPicture& picture = datagen::SheetWorldMapPicture();
        const std::uint32_t u = static_cast<std::uint32_t>((static_cast<float>(x) + 0.5f) * 1.5f - 0.5f);
        const std::uint32_t v = static_cast<std::uint32_t>((static_cast<float>(y) + 0.5f) * 1.5f - 0.5f);
        int mean[3] = {};
        for (std::uint32_t t = 0; t < 4; ++t)
            for (int c = 0; c < 3; ++c) mean[c] += picture.rgba[(std::size_t{v + t / 2} * picture.width + u + t % 2) * 4 + c];
        const int at[3] = {drawn.r, drawn.g, drawn.b};
        for (int c = 0; c < 3; ++c)
            if (std::abs(at[c] - mean[c] / 4) > 6) return false;
        return true;
    }
    // Output pixels of [x0, x1) x [y0, y1) that pass the test.
    template <class Test>
    std::uint32_t Count(int x0, int y0, int x1, int y1, Test test) const {
        std::uint32_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(Pixel(x, y)) ? 1u : 0u;
        return n;
    }
    bool Near(UiRgb a, UiRgb b) const {
        return std::abs(a.r - b.r) <= uigltest::kUiTolerance && std::abs(a.g - b.g) <= uigltest::kUiTolerance &&
               std::abs(a.b - b.b) <= uigltest::kUiTolerance;
    }

    std::unique_ptr<CGameSaveData> block = std::make_unique<CGameSaveData>();
    bool fixedStep = false;
};

TEST_F(WorldMapGlTest, TheWholeMapAtHalfZoomWithIconsPlatesAndTheGuideBox) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    // The generated English text: the plates' names, the guide's description and the
    // zoom hint; the common sheet for the guide box's talk frame.
    UseLanguage(kLanguageEnglish);
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    CUIPrimPool::Get()->Open();
    ASSERT_TRUE(MakeSheet());
    SetCurrentGameData(block.get());
    SetFrameStep(1);
    // Locations 3, 9 and 10 offer battles (3 one of kind 1, 10 one of kind 2); the map
    // is wide and tall, so it may be zoomed out to show all of it.
    Offer(40, 3, 1);
    Offer(41, 9, 1);
    Offer(42, 10, 2);
    block->mapWide = block->mapTall = 1;
    block->currentLocation = 3;
    CUIWorldMapShow::Create();
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    ASSERT_NE(map, nullptr);
    map->Start();
    for (int i = 0; i < 400 && map->GetState() != 9; ++i) map->Update();
    ASSERT_EQ(map->GetState(), 9u);
    map->SetZoom(0.5f);
    map->SetScroll(0, 0);
    // The cursor 20 px left of location 3's icon at half zoom: it is selected, and after
    // 30 frames of rest its guide box shows.
    map->SetCursor(977.0f * 0.5f - 20.0f, 597.0f * 0.5f);
    for (int i = 0; i < 40; ++i) map->Update();
    ASSERT_EQ(map->GetView().selected, 3);
    // The description types out in the box's text body at the talk's pace, 0.8 of a
    // character a frame (a glyph sprite each) with no wait before the first: 1.25
    // frames a glyph, and at most one frame more at each space (typing stops after it,
    // dropping what it had of the next glyph) and at each line end (an update's wait).
    // It never shows more than a glyph more from one update to the next.
    const CTalkTextBox& guide = map->GetGuideText();
    const std::uint32_t glyphs = guide.glyphCount[0], lines = guide.lineCount[0];
    const char* cell = GameTextSet().GetGameTextCell(2233, 2);
    const std::string description = cell != nullptr ? cell : "";
    const float spaces = static_cast<float>(std::count(description.begin(), description.end(), ' '));
    ASSERT_GT(glyphs, 40u) << "the description is laid out";
    const std::uint32_t typed = guide.revealedCount;
    EXPECT_GT(typed, 0u) << "typing by now";
    EXPECT_LT(typed, 10u) << "typed at once";
    std::uint32_t frames = 0, shown = typed;
    while (!guide.pageDone && frames < 1000) {
        map->Update();
        ++frames;
        EXPECT_LE(guide.revealedCount, shown + 1) << "frame " << frames;
        shown = guide.revealedCount;
    }
    const float left = static_cast<float>(glyphs - typed) / 0.8f;
    EXPECT_GE(static_cast<float>(frames), left - 1.0f) << glyphs << " glyphs, " << typed << " typed before";
    EXPECT_LE(static_cast<float>(frames), left + spaces + static_cast<float>(lines) + 2.0f) << glyphs << " glyphs, " << typed << " typed before";
    EXPECT_EQ(guide.revealedCount, glyphs) << "the whole description";

    ASSERT_TRUE(DrawMap(*map));

    // Output pixels are three virtual pixels. The map's four tiles each fill a quarter
    // of the screen at half zoom, so the picture shows whole, each output pixel one and
    // a half of its texels: tile 1 upper right (plain land by the north-east coast),
    // tile 2 lower left (the south-western sea).
    EXPECT_TRUE(NearPicture(Pixel(600, 40), 600, 40)) << "upper right tile";
    EXPECT_TRUE(NearPicture(Pixel(40, 320), 40, 320)) << "lower left tile";
    // Location 3 selected: its highlighted icon (7 + 1) at (977, 597) / 2 / 3 stands in
    // its golden glow, which the additive copy over it brightens further: above the
    // stones, where the plain icon leaves the field showing (some 190, 180, 125), the
    // field turns bright gold.
    const UiRgb glow = Pixel(163, 96);
    EXPECT_GT(glow.r, 235) << "the selected icon's glow";
    EXPECT_GT(glow.g, 215);
    EXPECT_GT(glow.r, glow.b + 60);
    // Location 9's plain icon (21) at (2425, 310) / 6: the grey stone of its castle
    // where the field about it is yellow-green.
    const UiRgb castle = Pixel(404, 52);
    EXPECT_LE(std::max({castle.r, castle.g, castle.b}) - std::min({castle.r, castle.g, castle.b}), 16) << "an unselected icon";
    EXPECT_TRUE(castle.r > 110 && castle.r < 200) << castle.r;
    // Location 3's name plate is centred on its label point (489, 299): its lettered
    // band, 96 x 24 at half zoom, lies 28..52 px below the point, under the badge row
    // (6..26 px below): output row 113 crosses the band's dark fill.
    EXPECT_GE(Count(147, 113, 180, 114, [](UiRgb c) { return std::max({c.r, c.g, c.b}) < 90; }), 12u) << "the plate's band";
    EXPECT_EQ(Count(147, 119, 180, 120, [](UiRgb c) { return std::max({c.r, c.g, c.b}) < 60; }), 0u) << "nothing below it";
    // The guide box wears the talk frame, its fill dark; the description's two lines
    // stand right of where the guide's face goes, from (382, 908) virtual.
    const UiRgb box = Pixel(280, 335);
    EXPECT_LT(std::max({box.r, box.g, box.b}), 90) << "the guide box";
    EXPECT_FALSE(NearPicture(box, 280, 335));
    const auto light = [](UiRgb c) { return c.r + c.g + c.b > 450; };
    EXPECT_GT(Count(127, 303, 290, 313, light), 80u) << "the description's first line";
    EXPECT_GT(Count(127, 315, 290, 324, light), 80u) << "its second line, 8 px below the first";
    EXPECT_EQ(Count(70, 300, 120, 330, light), 0u) << "no text where the face stands";
    // The zoom hint's bar from (1420, 968) virtual runs past the right edge: its left end
    // at output x 473, the picture showing just left of it, its text on it.
    EXPECT_TRUE(NearPicture(Pixel(470, 330), 470, 330)) << "left of the bar";
    EXPECT_LT(std::max({Pixel(476, 330).r, Pixel(476, 330).g, Pixel(476, 330).b}), 90) << "the bar's left end";
    EXPECT_GT(Count(490, 324, 640, 338, light), 60u) << "the hint's text";
    // The frame's eight pieces, each from its own cell, 48 px corners and 24 px edges
    // at half zoom (16 and 8 output pixels): each corner turns its outline to the map
    // and its rim to the screen's edge; the light from the upper left shows the top and
    // left edges lighter than the bottom and right ones.
    const auto luma = [&](int x, int y) { return (Pixel(x, y).r * 3 + Pixel(x, y).g * 6 + Pixel(x, y).b) / 10; };
    EXPECT_LT(luma(15, 8), 40) << "the top left corner's outline towards the map";
    EXPECT_GT(luma(0, 8), 60) << "its rim at the screen's edge";
    EXPECT_LT(luma(624, 352), 40) << "the bottom right corner's outline towards the map";
    EXPECT_GT(luma(639, 352), 45) << "its rim at the screen's edge";
    EXPECT_GT(luma(320, 4), luma(320, 355) + 15) << "top edge against bottom edge";
    EXPECT_GT(luma(4, 180), luma(635, 180) + 8) << "left edge against right edge";
    // Edges of the turned cursor may move a pixel here and there: at most 64 pixels
    // beyond the per-channel tolerance.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "world_map_half_zoom", 64u);
    if (HasFailure()) WritePpm("world_map_half_zoom.ppm");
}

// A scene that decides once when asked and shows a still as the preview.
struct PreviewScene : IWorldMapScene {
    bool decide = false;
    TextureList* still = nullptr;
    SWorldMapPad ReadPad() override {
        SWorldMapPad pad;
        pad.decide = std::exchange(decide, false);
        return pad;
    }
    TextureList* GetPreviewPicture() override { return still; }
};

TEST_F(WorldMapGlTest, AFullyShownPreviewBurstsIntoSixteenCopiesOverTheStill) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_TRUE(MakeSheet());
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/preview_still.txt", false, &layout, error));
    std::vector<std::uint8_t> pixels[7];
    pixels[0] = datagen::MenuSheetPixels(layout, 0, 0);
    const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
    PreviewScene scene;
    scene.still = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(scene.still, nullptr);
    SetCurrentGameData(block.get());
    SetFrameStep(1);
    Offer(40, 3, 1);
    block->currentLocation = 3;
    CUIWorldMapShow::Create();
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    map->SetScene(&scene);
    map->Start();
    for (int i = 0; i < 400 && map->GetState() != 9; ++i) map->Update();
    ASSERT_EQ(map->GetState(), 9u);
    map->Update();
    ASSERT_EQ(map->GetView().selected, 3);
    scene.decide = true;
    for (int i = 0; i < 10 && map->GetState() != 12; ++i) map->Update();
    ASSERT_EQ(map->GetState(), 12u);
    for (int i = 0; i < 40; ++i) map->Update();
    ASSERT_EQ(map->GetPreviewAlpha(), 1.0f);

    ASSERT_TRUE(DrawMap(*map));
    EXPECT_EQ(map->GetBurstCopies(), 16u) << "copies 0..16 would be seventeen: the burst holds sixteen";
    // The still covers the screen at full alpha: the screen's middle shows the scene's
    // middle texel.
    std::uint8_t c[4];
    datagen::MenuSceneTexel(240, 135, 480, 270, c);
    EXPECT_TRUE(Near(Pixel(320, 180), UiRgb{c[0], c[1], c[2]})) << Pixel(320, 180).r << " " << Pixel(320, 180).g;
    map->Term();
    ReleaseTexture(&scene.still);
}

// Forty frames into the preview the title stands: the banner of the banner sheet at its
// full 960 px centred at (960, 100), and the location's name picture over it in
// (780, 52)-(1140, 124).
TEST_F(WorldMapGlTest, ThePreviewsTitleIsTheBannerWithTheLocationsName) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_TRUE(MakeSheet());
    datagen::SheetLayout still, banner;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/preview_still.txt", false, &still, error));
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/worldmap_banner.txt", false, &banner, error));
    std::vector<std::uint8_t> pixels[7];
    pixels[0] = datagen::MenuSheetPixels(still, 0, 0);
    std::vector<std::uint8_t> file = datagen::SheetFileOf(still, pixels, srgb);
    PreviewScene scene;
    scene.still = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(scene.still, nullptr);
    const std::uint32_t bannerIndex = MenuSheetIndex("worldmap_banner.txt");
    pixels[0] = datagen::MenuSheetPixels(banner, bannerIndex, 0);
    file = datagen::SheetFileOf(banner, pixels, srgb);
    WorldMapBannerSheet = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(WorldMapBannerSheet, nullptr);
    // Location 3's name picture as the generator letters it.
    std::vector<std::string> names;
    ASSERT_TRUE(datagen::ReadMainTextColumn(OVT_DATAGEN_SOURCES, 0, datagen::kLocationNameTextRow, 4, 0, &names, error))
        << error;
    file = datagen::ScenarioPictureFile(3, 0, names[3].c_str());
    TextureList* name = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(name, nullptr);
    SetScenarioPicture(3, TextureOfList(name, 0), 512, 96);
    SetCurrentGameData(block.get());
    SetFrameStep(1);
    Offer(40, 3, 1);
    block->currentLocation = 3;
    CUIWorldMapShow::Create();
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    map->SetScene(&scene);
    map->Start();
    for (int i = 0; i < 400 && map->GetState() != 9; ++i) map->Update();
    map->Update();
    scene.decide = true;
    for (int i = 0; i < 10 && map->GetState() != 12; ++i) map->Update();
    ASSERT_EQ(map->GetState(), 12u);
    for (int i = 0; i < 40; ++i) map->Update();

    ASSERT_TRUE(DrawMap(*map));
    std::uint8_t b[4];
    datagen::MenuSheetColour(bannerIndex, 0, b);
    const UiRgb bannerColour{b[0], b[1], b[2]};
    // Output pixels are three virtual pixels.
    EXPECT_TRUE(Near(Pixel(200, 33), bannerColour)) << "the banner at (600, 100)";
    EXPECT_TRUE(Near(Pixel(400, 29), bannerColour)) << "the banner right of the name, at (1200, 88)";
    // The name's light letters over the banner in (780, 52)-(1140, 124), none outside it.
    const UiRgb letter{datagen::kScenarioNameLetter[0], datagen::kScenarioNameLetter[1], datagen::kScenarioNameLetter[2]};
    std::uint32_t inside = 0, outside = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 150; x < 490; ++x) {
            if (!Near(Pixel(x, y), letter)) continue;
            const bool in = x >= 260 && x < 380 && y >= 17 && y < 42;
            ++(in ? inside : outside);
        }
    }
    EXPECT_GT(inside, 60u) << "the name's letters";
    EXPECT_EQ(outside, 0u);
    datagen::MenuSceneTexel(105, 24, 480, 270, b);
    EXPECT_TRUE(Near(Pixel(140, 33), UiRgb{b[0], b[1], b[2]})) << "the still left of the banner's 480";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "world_map_preview_title", 64u);
    if (HasFailure()) WritePpm("world_map_preview_title.ppm");
    map->Term();
    ClearScenarioPictures();
    ReleaseTexture(&name);
    ReleaseTexture(&scene.still);
}

} // namespace
