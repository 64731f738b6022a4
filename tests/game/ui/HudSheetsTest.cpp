#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "source/system/Settings.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/SheetLayoutCheck.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/HudSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

datagen::SheetLayout ReadHudLayout(const char* name, bool asian) {
    datagen::SheetLayout layout;
    std::string error;
    EXPECT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + name, asian, &layout, error))
        << error;
    return layout;
}

TEST(HudSheetTablesTest, TheGeneratorsLayoutsMatchTheGamesTables) {
    for (std::uint32_t i = 0; i < kHudGaugeSpriteCount; ++i) EXPECT_EQ(HudGaugeSpriteTable()[i].cell, i);
    for (std::uint32_t i = 0; i < kHudSpriteCount; ++i) EXPECT_EQ(HudSpriteTable(false)[i].cell, i);
    ExpectLayoutMatches(ReadHudLayout("hud_gauge.txt", false), HudGaugeSpriteTable(), kHudGaugeSpriteCount);
    ExpectLayoutMatches(ReadHudLayout("hud.txt", false), HudSpriteTable(true), kHudSpriteCount);
    ExpectLayoutMatches(ReadHudLayout("hud.txt", true), HudSpriteTable(false), kHudSpriteCount);
    ExpectLayoutMatches(ReadHudLayout("ally_icons.txt", false), AllyIconSpriteTable(), kAllyIconCount);
    ExpectLayoutMatches(ReadHudLayout("faces.txt", false), FaceIconSpriteTable(), kFaceIconCount);
    ExpectLayoutMatches(ReadHudLayout("monster_icons.txt", false), MonsterIconSpriteTable(), kMonsterIconCount);
    ExpectLayoutMatches(ReadHudLayout("guest_icons.txt", false), GuestIconSpriteTable(), kGuestIconCount);
}

TEST(HudSheetTablesTest, NamedRowsHaveTheirSizesAndOnlyTheLanguageRowsDiffer) {
    struct Row {
        std::uint32_t index, w, h, asianH;
    } rows[] = {{0, 96, 104, 104},  {1, 96, 32, 32},    {2, 112, 56, 56},   {3, 76, 24, 24},   {4, 96, 48, 48},
                {5, 160, 224, 224}, {6, 160, 224, 224}, {16, 104, 104, 104}, {24, 32, 40, 40}, {27, 80, 80, 80},
                {28, 72, 72, 72},   {60, 144, 224, 224}, {100, 184, 64, 64}, {102, 172, 64, 64}, {104, 72, 72, 72},
                {105, 72, 160, 128}, {108, 224, 224, 224}, {111, 256, 256, 256}, {128, 468, 40, 40},
                {139, 128, 96, 96}, {157, 288, 40, 40}, {159, 508, 40, 40}, {162, 144, 40, 40}, {176, 48, 72, 72},
                {177, 64, 72, 72},  {178, 24, 72, 72}};
    const SpriteDef* latin = HudSpriteTable(true);
    const SpriteDef* asian = HudSpriteTable(false);
    for (const Row& r : rows) {
        EXPECT_EQ(latin[r.index].w, r.w) << r.index;
        EXPECT_EQ(latin[r.index].h, r.h) << r.index;
        EXPECT_EQ(asian[r.index].h, r.asianH) << r.index;
    }
    const std::uint32_t own[] = {104, 105, 121, 122, 123, 126, 127, 134, 151, 154, 156, 158, 161, 165, 168, 169, 170};
    for (std::uint32_t i = 0; i < kHudSpriteCount; ++i) {
        const bool differs = std::memcmp(&latin[i], &asian[i], sizeof(SpriteDef)) != 0;
        EXPECT_EQ(differs, std::find(std::begin(own), std::end(own), i) != std::end(own)) << i;
    }
    // Gauge rows the pieces name.
    EXPECT_EQ(HudGaugeSpriteDef(6).w, 384);
    EXPECT_EQ(HudGaugeSpriteDef(9).w, 864);
    EXPECT_EQ(HudGaugeSpriteDef(30).sheetWidth, 64);
    for (std::uint32_t i = 0; i < kAllyIconCount; ++i) {
        const std::uint32_t w = AllyIconSpriteTable()[i].w;
        EXPECT_TRUE(w == 64 || w == 128 || w == 192) << i;
        EXPECT_EQ(AllyIconSpriteTable()[i].h, 64) << i;
    }
}

TEST(HudSheetTablesTest, UnitFramesBySizeClass) {
    struct Case {
        std::uint32_t sizeClass;
        bool emphasised;
        std::uint32_t def;
    } cases[] = {{0, false, 23}, {0, true, 24}, {1, false, 25}, {1, true, 26},
                 {2, false, 27}, {2, true, 28}, {3, true, 23}, {9, false, 23}};
    for (const Case& c : cases) EXPECT_EQ(SelectUnitFrameSprite(c.sizeClass, c.emphasised), c.def) << c.sizeClass;
}

// The gauge mask's soft edge: alpha rising over 48 texels, crossing one half between
// columns 23 and 24, and white so the cut-out writes only depth.
TEST(HudSheetTablesTest, TheMaskEdgeIsA48TexelRampAndTheDigitsAreTheirGlyphsAlone) {
    const datagen::SheetLayout layout = ReadHudLayout("hud_gauge.txt", false);
    std::vector<std::uint8_t> ramp, strips;
    std::string error;
    ASSERT_TRUE(datagen::HudSheetPixels(layout, 4, &ramp, error)) << error;
    const auto alpha = [&](std::uint32_t u, std::uint32_t v) { return ramp[(v * 64 + u) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 10), 0);
    EXPECT_EQ(alpha(47, 10), 255);
    EXPECT_LT(alpha(23, 0), 128);
    EXPECT_GE(alpha(24, 47), 128);
    for (std::uint32_t u = 1; u < 48; ++u) EXPECT_GT(alpha(u, 5), alpha(u - 1, 5)) << u;
    EXPECT_EQ(alpha(50, 5), 0) << "outside the ramp";
    // Each of the ten digit cells of the small strip (texture 0, 24 x 36 cells) and the
    // big one (texture 2, 72 x 96) holds its glyph's ink and nothing round it: the HUD
    // tints the whole cell, so a plate under the glyph drew each figure as a block of
    // its own colour with the digit barely showing.
    std::vector<std::uint8_t> big;
    ASSERT_TRUE(datagen::HudSheetPixels(layout, 0, &strips, error)) << error;
    ASSERT_TRUE(datagen::HudSheetPixels(layout, 2, &big, error)) << error;
    struct Strip {
        const std::vector<std::uint8_t>& rgba;
        std::uint32_t sheetWidth, cellWidth, cellHeight;
    } const both[] = {{strips, 512, 24, 36}, {big, 1024, 72, 96}};
    for (const Strip& s : both) {
        for (std::uint32_t c = 0; c < 10; ++c) {
            const auto alphaAt = [&](std::uint32_t u, std::uint32_t v) {
                return s.rgba[(std::size_t{v} * s.sheetWidth + s.cellWidth * c + u) * 4 + 3];
            };
            std::uint32_t inked = 0;
            for (std::uint32_t v = 0; v < s.cellHeight; ++v)
                for (std::uint32_t u = 0; u < s.cellWidth; ++u) inked += alphaAt(u, v) > 128;
            EXPECT_GT(inked, s.cellWidth * s.cellHeight / 40) << s.cellWidth << " wide, digit " << c;
            EXPECT_LT(inked, s.cellWidth * s.cellHeight / 2) << s.cellWidth << " wide, digit " << c;
            EXPECT_EQ(alphaAt(1, 1), 0) << s.cellWidth << " wide, digit " << c << ": the cell's corner";
            EXPECT_EQ(alphaAt(s.cellWidth - 2, s.cellHeight - 2), 0) << s.cellWidth << " wide, digit " << c;
        }
    }
    // The small strip's cell 11 is the mini-map clock's colon, and its wide cells 12 and
    // 14 are the leader panel's labels before its figures: "HP" and "MP" in the Latin
    // face, side by side at the cell's left, where the figure's digits do not reach
    // (they read "%/" and "x:" before, and the clock showed a dash).
    struct Letter {
        std::uint32_t x;
        char glyph;
        std::uint32_t pixels, width;
    } const letters[] = {{264, ':', 28, 24}, {290, 'H', 22, 17}, {307, 'P', 22, 17}, {338, 'M', 22, 17}, {355, 'P', 22, 17}};
    for (const Letter& l : letters) {
        std::vector<std::uint8_t> tile;
        ASSERT_TRUE(datagen::LatinGlyphTile(static_cast<unsigned char>(l.glyph), l.pixels, l.width, 36, &tile, error)) << error;
        std::uint32_t differing = 0, inked = 0;
        for (std::uint32_t v = 0; v < 36; ++v) {
            for (std::uint32_t u = 0; u < l.width; ++u) {
                const std::uint8_t a = strips[(std::size_t{v} * 512 + l.x + u) * 4 + 3];
                differing += (a > 128) != (tile[std::size_t{v} * l.width + u] > 128);
                inked += a > 128;
            }
        }
        EXPECT_GT(inked, 8u) << l.glyph << " at " << l.x;
        EXPECT_EQ(differing, 0u) << l.glyph << " at " << l.x;
    }
}

// The party member pictures the result page and the status plates show are drawn
// faces: skin at the face's middle and two dark eyes, in every member cell of all three
// textures; a corner keeps the cell's own colour.
TEST(HudSheetTablesTest, TheMemberPicturesAreDrawnFaces) {
    const datagen::SheetLayout layout = ReadHudLayout("faces.txt", false);
    std::vector<std::uint8_t> pixels[3];
    std::string error;
    for (std::uint32_t t = 0; t < 3; ++t) ASSERT_TRUE(datagen::HudSheetPixels(layout, t, &pixels[t], error)) << error;
    const auto same = [](const std::uint8_t* p, const std::uint8_t* c) { return p[0] == c[0] && p[1] == c[1] && p[2] == c[2]; };
    std::uint32_t cells = 0;
    for (const datagen::SheetCell& cell : layout.cells) {
        ASSERT_LT(cell.texture, 3u);
        const std::vector<std::uint8_t>& rgba = pixels[cell.texture];
        const auto at = [&](std::uint32_t u, std::uint32_t v) {
            return &rgba[(std::size_t{cell.y + v} * layout.width[cell.texture] + cell.x + u) * 4];
        };
        EXPECT_TRUE(same(at(cell.w / 2, cell.h * 62 / 100), datagen::kMenuFaceSkin)) << cell.number;
        std::uint32_t eyes = 0;
        for (std::uint32_t v = 0; v < cell.h; ++v)
            for (std::uint32_t u = 0; u < cell.w; ++u) eyes += same(at(u, v), datagen::kMenuFaceEyes) ? 1u : 0u;
        EXPECT_GT(eyes, cell.w * cell.h / 400) << cell.number;
        EXPECT_FALSE(same(at(3, 3), datagen::kMenuFaceSkin)) << cell.number;
        ++cells;
    }
    EXPECT_EQ(cells, kFaceIconCount);
}

// The name plates' kind icons (ally monster, arms unit and marked foe, destination,
// enemy leader, marked friend) are shapes a player tells apart: the plates cut each out of
// its alpha, and no cut-out is the round dot a missing icon looks like, nor another's.
TEST(HudSheetTablesTest, ThePlateKindIconsAreShapesOfTheirOwn) {
    const datagen::SheetLayout layout = ReadHudLayout("hud.txt", false);
    std::vector<std::uint8_t> pixels[3];
    std::string error;
    for (std::uint32_t t = 0; t < 3; ++t) ASSERT_TRUE(datagen::HudSheetPixels(layout, t, &pixels[t], error)) << error;
    constexpr std::uint32_t kIcons[] = {34, 36, 37, 41, 132};
    constexpr std::uint32_t kGrid = 24;
    // Each cut-out sampled on a 24 x 24 grid over its cell, so the wide cell compares too.
    std::vector<std::vector<bool>> masks;
    for (std::uint32_t number : kIcons) {
        const auto found = std::find_if(layout.cells.begin(), layout.cells.end(),
                                        [&](const datagen::SheetCell& c) { return c.number == number; });
        ASSERT_NE(found, layout.cells.end()) << number;
        const datagen::SheetCell& cell = *found;
        std::vector<bool> mask(kGrid * kGrid);
        std::uint32_t onDisc = 0, differ = 0, inked = 0;
        for (std::uint32_t j = 0; j < kGrid; ++j) {
            for (std::uint32_t i = 0; i < kGrid; ++i) {
                const std::uint32_t u = (2 * i + 1) * cell.w / (2 * kGrid), v = (2 * j + 1) * cell.h / (2 * kGrid);
                const std::uint8_t* p =
                    &pixels[cell.texture][(std::size_t{cell.y + v} * layout.width[cell.texture] + cell.x + u) * 4];
                const bool on = p[3] >= 128;
                const float x = (i + 0.5f) / kGrid - 0.5f, y = (j + 0.5f) / kGrid - 0.5f;
                const bool disc = x * x + y * y <= 0.2f;
                mask[j * kGrid + i] = on;
                inked += on;
                onDisc += disc;
                differ += on != disc;
            }
        }
        EXPECT_GT(inked, kGrid * kGrid / 10) << number << " is all but empty";
        EXPECT_GT(differ, onDisc / 4) << number << " is drawn as a round dot";
        masks.push_back(mask);
    }
    for (std::size_t a = 0; a < masks.size(); ++a)
        for (std::size_t b = a + 1; b < masks.size(); ++b) {
            std::uint32_t differ = 0;
            for (std::size_t k = 0; k < masks[a].size(); ++k) differ += masks[a][k] != masks[b][k];
            EXPECT_GT(differ, kGrid * kGrid / 10) << kIcons[a] << " and " << kIcons[b] << " look alike";
        }
}

class HudSheetLoadTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        fixtures::LinkDataWriter w;
        w.SetRaw(datagen::kUiShaderFileId, datagen::UiShaderFile());
        std::vector<std::uint8_t> gauge, hud;
        std::string error;
        ASSERT_TRUE(datagen::HudSheetFile(ReadHudLayout("hud_gauge.txt", false), false, &gauge, error)) << error;
        // Six small blank textures stand for the HUD sheet: the fixture's heap holds no
        // 2048 x 2048 texture.
        datagen::SheetLayout small;
        for (int t = 0; t < 6; ++t) small.width[t] = small.height[t] = 8;
        ASSERT_TRUE(datagen::HudSheetFile(small, false, &hud, error)) << error;
        // German files only: a load that picked another language would find nothing.
        w.SetRaw(datagen::kHudGaugeSheetFirstId + kLanguageGerman, gauge);
        w.SetRaw(datagen::kHudSheetFirstId + kLanguageGerman, hud);
        SetTextLanguage(kLanguageGerman);
        CPrimDrawList::Destroy();
        WriteArchive(w);
        ASSERT_TRUE(OpenDataArchive());
        list = CPrimDrawList::Create();
    }
    void TearDown() override {
        ReleaseBannerPatternTargets();
        ReleaseHudGaugeSheet();
        ReleaseHudSheet();
        PrimFixture::TearDown();
    }
};

TEST_F(HudSheetLoadTest, LoadsTheTextLanguagesFilesOnceAndReleasesOnce) {
    LoadHudGaugeSheet();
    LoadHudSheet();
    ASSERT_NE(HudGaugeSheet, nullptr);
    ASSERT_NE(HudSheet, nullptr);
    EXPECT_EQ(HudGaugeSheet->m_count, 5u);
    EXPECT_EQ(HudSheet->m_count, 6u);
    TextureList* first = HudSheet;
    LoadHudSheet();
    EXPECT_EQ(HudSheet, first);
    EXPECT_EQ(HudSheet->m_refCount, 1u);
    // A language change shows only after a release.
    SetTextLanguage(kLanguageEnglish);
    LoadHudSheet();
    EXPECT_EQ(HudSheet, first);
    ReleaseHudSheet();
    EXPECT_EQ(HudSheet, nullptr);
    ReleaseHudSheet();
    EXPECT_EQ(HudSheet, nullptr);
    LoadHudSheet();
    EXPECT_EQ(HudSheet, nullptr) << "no English file";
}

TEST_F(HudSheetLoadTest, BannerTargetsExistOnlyWhileTheHudSheetIsLoaded) {
    CreateBannerPatternTargets();
    EXPECT_EQ(BannerPatternTexture, nullptr);
    EXPECT_EQ(BannerPatternSurface, nullptr);
    LoadHudSheet();
    ASSERT_NE(HudSheet, nullptr);
    CreateBannerPatternTargets();
    ASSERT_NE(BannerPatternTexture, nullptr);
    ASSERT_NE(BannerPatternSurface, nullptr);
    fzgl::CDX11Texture* texture = BannerPatternTexture;
    CreateBannerPatternTargets();
    EXPECT_EQ(BannerPatternTexture, texture) << "made once";
    EXPECT_EQ(texture->m_binding.m_width, 1280u) << "the Resolution setting's size";
    ReleaseBannerPatternTargets();
    EXPECT_EQ(BannerPatternTexture, nullptr);
    EXPECT_EQ(BannerPatternSurface, nullptr);
    ReleaseBannerPatternTargets();
}

} // namespace
