// A letter page and a quest board row through OpenGL at 640 x 360 with the generated
// letter and common sheets: the paper shows its flat cell where nothing covers it,
// nothing lies outside the window, and a row's quest icon shows its own cell.
#include "game/action/model/ModelRscManagers.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tools/datagen/MenuSheetWriter.h"

namespace {

using uigltest::UiRgb;

class LetterGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        ReleaseTexture(&LetterSheet);
        CommonSheet = nullptr;
        UiGlFixture::TearDown();
    }
    bool MakeLetterSheet() {
        datagen::SheetLayout layout;
        std::string error;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/letter.txt", false, &layout, error))
            return false;
        std::vector<std::uint8_t> pixels[7];
        for (std::uint32_t t = 0; t < 2; ++t) pixels[t] = datagen::MenuSheetPixels(layout, 1, t);
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
        LetterSheet = CreateTexContextFromMemory(file.data(), file.size());
        if (LetterSheet == nullptr) return false;
        for (std::uint32_t i = 0; i < LetterSheet->m_count; ++i) {
            fzgl::S_TEXTURE_BINDING* t = LetterSheet->Slot(i);
            t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
        }
        return true;
    }
    static UiRgb CellColour(std::uint32_t cell) {
        std::uint8_t c[4];
        datagen::MenuSheetColour(1, cell, c); // the letter sheet is the second menu sheet
        return {c[0], c[1], c[2]};
    }
};

TEST_F(LetterGlTest, APageShowsThePaperAndAQuestRowItsIcon) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    CommonSheet = sheet;
    ASSERT_TRUE(MakeLetterSheet());

    CLetterView view;
    view.Open(0, false);
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(0);
    view.Draw();
    list->ClearDefaultLayer();
    list->DrawLayer(0);
    Present();
    // Virtual (500, 300): on the paper (480..1440 x 196..820), left of the ruled lines;
    // the paper is the sheet's light paper colour.
    const UiRgb paper{datagen::kMenuSheetPaper[0], datagen::kMenuSheetPaper[1], datagen::kMenuSheetPaper[2]};
    EXPECT_TRUE(Near(Pixel(166, 100), paper))
        << Pixel(166, 100).r << " " << Pixel(166, 100).g << " " << Pixel(166, 100).b;
    EXPECT_TRUE(Near(Pixel(170, 250), paper)) << "below the ruled lines";
    // Above and left of the window (434, 94): the clear colour.
    EXPECT_TRUE(Near(Pixel(100, 20), UiRgb{0, 0, 0}));

    // A quest row at (300, 600): its icon (cell 3, 60 x 60) from (308, 600).
    CQuestPlate plate;
    CListLineCtrlWithFont line;
    const ItemRef quest{kItemRefNone, 0};
    plate.Init({0.0f, 0.0f, 0});
    line.x = 300.0f;
    line.y = 600.0f;
    line.data = &quest;
    line.SetPlate(&plate);
    plate.enabled = true;
    plate.Update(&quest, true);
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(0);
    plate.Draw();
    list->ClearDefaultLayer();
    list->DrawLayer(0);
    Present();
    EXPECT_TRUE(Near(Pixel(113, 210), CellColour(3)))
        << Pixel(113, 210).r << " " << Pixel(113, 210).g << " " << Pixel(113, 210).b;
    EXPECT_TRUE(Near(Pixel(98, 210), UiRgb{0, 0, 0})) << "left of the icon";
    if (HasFailure()) WritePpm("letter.ppm");
}

TEST_F(LetterGlTest, AShopParameterPageShowsItsPageBoxOverItsFrame) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    CommonSheet = sheet;
    static CListElement elements[256];
    SetListElementPool(256, elements);
    ASSERT_TRUE(CreateMenuValuePool(64));
    static CMenuShopEquipParam menu;
    menu.Setup();
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(0);
    menu.DrawMain();
    list->ClearDefaultLayer();
    list->DrawLayer(0);
    Present();
    // The page box (common sprite 144, 404 x 56 from (164, 164)): its stretched middle
    // shows the sprite's inside; a pixel a third of a virtual unit is virtual (366, 192).
    const SpriteDef& box = GetCommonSpriteDef(144);
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/common.txt", false, &layout, error));
    const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, box.textureIndex);
    const std::uint8_t* p =
        &pixels[(std::size_t{box.y + box.h / 2u} * layout.width[box.textureIndex] + box.x + box.w / 2u) * 4];
    ASSERT_EQ(p[3], 255);
    const UiRgb inside{p[0], p[1], p[2]};
    EXPECT_TRUE(Near(Pixel(122, 64), inside))
        << Pixel(122, 64).r << " " << Pixel(122, 64).g << " " << Pixel(122, 64).b << " against " << inside.r << " "
        << inside.g << " " << inside.b;
    // Left of the window (152, 100): nothing.
    EXPECT_TRUE(Near(Pixel(40, 100), UiRgb{0, 0, 0}));
    if (HasFailure()) WritePpm("shop_param.ppm");
    menu.Terminate();
    DestroyMenuValuePool();
    ClearListElementPool();
}

} // namespace
