// The detail views through OpenGL at 640 x 360 with the generated common sheet: the
// material view's frame and text box show their sprites' insides where the view puts
// them, and nothing lies outside the frame; the equipment view shows the generated
// accessory sheet's cell of its accessory over the picture's rectangle.
#include "game/action/model/ModelRscManagers.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/menu/ItemDetail.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <memory>

namespace {

using uigltest::UiRgb;

class DetailViewGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        CommonSheet = nullptr;
        SetGoodsPictureSheets(nullptr, nullptr, nullptr);
        ReleaseTexture(&accessories);
        UiGlFixture::TearDown();
    }
    // The middle texel of a common sprite, as the generator painted it.
    UiRgb Inside(std::int32_t number) const {
        const SpriteDef& d = GetCommonSpriteDef(number);
        bool opaque = false;
        const UiRgb c = SheetTexel(number, d.w / 2u, d.h / 2u, &opaque);
        EXPECT_TRUE(opaque) << number;
        return c;
    }
    // The generator's accessory sheet (file 5651), point-sampled, in the library's slot.
    bool UseAccessorySheet() {
        datagen::SheetLayout layout;
        std::string error;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/accessory_pictures.txt", false,
                                      &layout, error))
            return false;
        std::vector<std::uint8_t> pixels[7];
        for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t)
            pixels[t] = datagen::MenuSheetPixels(layout, kAccessorySheetIndex, t);
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
        accessories = CreateTexContextFromMemory(file.data(), file.size());
        if (accessories == nullptr) return false;
        for (std::uint32_t i = 0; i < accessories->m_count; ++i) {
            fzgl::S_TEXTURE_BINDING* t = accessories->Slot(i);
            t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
        }
        SetGoodsPictureSheets(accessories, nullptr, nullptr);
        return true;
    }
    static UiRgb AccessoryColour(std::uint32_t cell) {
        std::uint8_t c[4];
        datagen::MenuSheetColour(kAccessorySheetIndex, cell, c);
        return {c[0], c[1], c[2]};
    }
    // One frame of the view on the default layer, presented.
    template <class Record>
    void DrawAndPresent(Record& view) {
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        view.panel.Draw(view);
        list->ClearDefaultLayer();
        list->DrawLayer(0);
        Present();
    }
    // The accessory pictures' place in the generator's list of menu sheets.
    static constexpr std::uint32_t kAccessorySheetIndex = 7;
    TextureList* accessories = nullptr;
};

TEST_F(DetailViewGlTest, TheMaterialViewShowsItsFrameAndTextBoxWhereItStands) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    CommonSheet = sheet;
    auto view = std::make_unique<SMaterialDetailRecord>();
    view->pos[0] = 624.0f;
    view->pos[1] = 132.0f;
    DrawAndPresent(*view);
    // A pixel is three virtual units. Virtual (1000, 600): inside the frame (624..1296 x
    // 132..844), clear of its boxes and bars.
    const UiRgb frame = Inside(41), textBox = Inside(5);
    ASSERT_FALSE(Near(frame, UiRgb{0, 0, 0}) || Near(textBox, UiRgb{0, 0, 0})) << "told apart from the clear colour";
    EXPECT_TRUE(Near(Pixel(333, 200), frame))
        << Pixel(333, 200).r << " " << Pixel(333, 200).g << " " << Pixel(333, 200).b << " against " << frame.r << " "
        << frame.g << " " << frame.b;
    // Virtual (960, 744): the middle of the text box (656..1264 x 680..804).
    EXPECT_TRUE(Near(Pixel(320, 248), textBox))
        << Pixel(320, 248).r << " " << Pixel(320, 248).g << " " << Pixel(320, 248).b << " against " << textBox.r
        << " " << textBox.g << " " << textBox.b;
    // Virtual (450, 450) and (1350, 450): left and right of the frame.
    EXPECT_TRUE(Near(Pixel(150, 150), UiRgb{0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(450, 150), UiRgb{0, 0, 0}));
    if (HasFailure()) WritePpm("material_detail.ppm");
}

TEST_F(DetailViewGlTest, TheEquipmentViewShowsTheAccessorysPictureOverItsRectangle) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_STREQ(datagen::kMenuSheetFiles[kAccessorySheetIndex].layout, "accessory_pictures.txt");
    ASSERT_TRUE(UseAccessorySheet());
    PointSampleSheet();
    CommonSheet = sheet;
    auto view = std::make_unique<SItemDetailRecord>();
    view->pos[0] = 372.0f;
    view->pos[1] = 132.0f;
    const ItemRef accessory{3, 17};
    view->SetItem(&accessory);
    DrawAndPresent(*view);
    // The picture covers virtual 412..652 x 276..516, pixels 137.3..217.3 x 92..172:
    // cell 17's colour at its middle and just inside two opposite corners, and not
    // its neighbour's.
    const UiRgb cell = AccessoryColour(17);
    ASSERT_FALSE(Near(cell, AccessoryColour(16)) || Near(cell, AccessoryColour(18))) << "cells told apart";
    for (const auto& [px, py] : {std::pair{177, 132}, std::pair{138, 93}, std::pair{216, 171}}) {
        const UiRgb got = Pixel(px, py);
        EXPECT_TRUE(Near(got, cell)) << px << "," << py << ": " << got.r << " " << got.g << " " << got.b << " against "
                                     << cell.r << " " << cell.g << " " << cell.b;
    }
    // Just outside it (virtual 658.5, 400.5): the picture does not reach there.
    EXPECT_FALSE(Near(Pixel(219, 133), cell));
    if (HasFailure()) WritePpm("equipment_detail.ppm");
}

} // namespace
