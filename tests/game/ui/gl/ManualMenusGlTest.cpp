// The manual through OpenGL on the generated common sheet, font page and English text,
// against golden images beside this test at the fixture's tolerance of 2 with at most 64
// pixels off: the chapter list, a chapter's page list and a page shown with its arrows
// (the generated picture of the page). OVT_UPDATE_GOLDEN=1 writes the images anew; look
// at them before committing them.
#include "game/action/model/ModelRscManagers.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/ManualMenu.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/ManualPageWriter.h"

#include <cmath>
#include <memory>

namespace {

using uigltest::UiRgb;

class ManualMenusGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    void SetUp() override {
        UiGlFixture::SetUp();
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 1; // a battle: the music is left alone
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
        SetListElementPool(kGlElements, glElements);
        ASSERT_TRUE(CreateMenuValuePool(512));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
    }
    void TearDown() override {
        if (manual) {
            manual->Clear();
            manual->Terminate();
            manual.reset();
        }
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        CBattleEnv::SetInstance(nullptr);
        GeneratedTextGlFixture::TearDown();
    }
    bool Start() {
        if (!StartUi()) return false;
        PointSampleSheet();
        UseLanguage(kLanguageEnglish);
        if (HasFatalFailure()) return false;
        manual = std::make_unique<CMenuManualMain>();
        manual->Initialize();
        manual->Open(true, true);
        manual->SetInputFocus(true);
        return true;
    }
    void DrawAndCompare(CPartWindow& window, const char* name) {
        DrawDefaultLayer([&] { window.DrawMain(); });
        if (HasFatalFailure()) return;
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }
    // Chapter `chapter`'s page list, up with the focus and the cursor on `page`.
    CMenuManualSub& OpenChapter(std::int32_t chapter, std::int32_t page) {
        CMenuManualSub& pages = manual->pages;
        manual->list.SelectValue(chapter);
        manual->OnDecideRow(chapter);
        pages.currentPage = page;
        pages.Update();
        pages.Open(true, true);
        pages.Update();
        return pages;
    }
    int Shown(std::uint8_t painted) const {
        return srgb ? painted : static_cast<int>(std::lround(SrgbDecode(painted / 255.0) * 255.0));
    }
    UiRgb ShownColour(const std::uint8_t c[4]) const { return {Shown(c[0]), Shown(c[1]), Shown(c[2])}; }

    static constexpr std::uint32_t kGlElements = 1024;
    static inline CListElement glElements[kGlElements];
    CBattleEnv env;
    std::unique_ptr<CMenuManualMain> manual;
};

// The six chapters under the manual's title, the cursor on the third.
TEST_F(ManualMenusGlTest, TheChapterList) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    manual->list.SelectValue(2);
    manual->Update();
    DrawAndCompare(*manual, "manual_chapters");
}

// Chapter 2's eleven pages (12..22), the cursor on page 18.
TEST_F(ManualMenusGlTest, AChaptersPageList) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CMenuManualSub& pages = OpenChapter(2, 18);
    ASSERT_EQ(pages.viewerState, CMenuManualSub::kPageList);
    ASSERT_EQ(pages.list.count, 11u);
    EXPECT_EQ(pages.GetCursorValue(), 18);
    DrawAndCompare(pages, "manual_pages");
}

// Page 8 shown: the generated picture 11 fills the screen, and since the picture is the
// one page 8 shows it carries the number 9 (pages count from 1 on the pictures); the
// arrows sit at their quarter swing.
TEST_F(ManualMenusGlTest, AShownPage) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CMenuManualSub& pages = OpenChapter(0, 8);
    const std::vector<std::uint8_t> file = datagen::ManualPageFile(11, 0);
    pages.pageTexture = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(pages.PageTexture(), nullptr);
    pages.viewerState = pages.pendingState = CMenuManualSub::kShowing;
    pages.arrowCounter = 15;
    DrawAndCompare(pages, "manual_page");
    // One screen pixel is three virtual ones. The 9 lights the top segment (virtual
    // 880..1039 x 432..463) and leaves the lower left one (880..911 x 576..719) dark.
    std::uint8_t field[4];
    datagen::ManualFieldColor(0, field);
    const struct {
        const char* what;
        int x, y;
        const std::uint8_t* colour;
    } probes[] = {
        {"field", 160, 250, field},
        {"band", 600, 20, datagen::kManualBandColor},
        {"first language mark", 26, 26, datagen::kManualMarkColor},
        {"no second mark", 58, 26, datagen::kManualBandColor},
        {"top segment", 320, 149, datagen::kManualDigitColor},
        {"lower left segment dark", 298, 216, field},
    };
    for (const auto& p : probes) {
        const UiRgb got = Pixel(p.x, p.y), want = ShownColour(p.colour);
        EXPECT_TRUE(Near(got, want)) << p.what << ": " << got.r << " " << got.g << " " << got.b << " against "
                                     << want.r << " " << want.g << " " << want.b;
    }
}

} // namespace
