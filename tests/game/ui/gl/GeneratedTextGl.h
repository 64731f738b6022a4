#pragma once
// The UI's GL tests with words: the generated game text read in place by the text
// set's loader, and a text drawer over the language's generated font page.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/main/PackedContainer.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/Settings.h"
#include "tests/game/ui/GeneratedTextFixture.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/TextSetWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace uigltest {

// The generated text archive and its in-place loader are the non-GL tests' own.
using ::LoadGeneratedTextContainer;

// The language's game text loaded and a drawer made over its font page (*font holds
// the page's texture, released first); the common sheet set to `sheet`. Null when the
// text or the page cannot be had.
inline CTextDrawer* UseGlLanguage(std::uint32_t language, TextureList** font, TextureList* sheet) {
    SetTextLanguage(language);
    CTextDrawer::Destroy();
    GameTextSet().Unload();
    GameTextSet().Load(language, LoadGeneratedTextContainer);
    if (!GameTextSet().IsLoaded()) return nullptr;
    CTextDrawer* drawer = CTextDrawer::Create();
    if (drawer == nullptr) return nullptr;
    const std::uint32_t page = language == kLanguageKorean            ? datagen::kKoreanFontPageId
                               : language == kLanguageTraditionalChinese ? datagen::kChineseFontPageId
                                                                         : datagen::kLatinFontPageId;
    std::vector<std::uint8_t> file;
    std::string error;
    if (!datagen::CachedFontPage(page, &file, error)) return nullptr;
    ReleaseTexture(font);
    *font = CreateTexContextFromMemory(file.data(), file.size());
    if (*font == nullptr) return nullptr;
    drawer->UseFontTexture(TextureOfList(*font, 0));
    CommonSheet = sheet;
    return drawer;
}

class GeneratedTextGlFixture : public UiGlFixture {
protected:
    void TearDown() override {
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        ReleaseTexture(&font);
        CommonSheet = nullptr;
        SetTextLanguage(kLanguageEnglish);
        UiGlFixture::TearDown();
    }

    // The language's drawer over its generated font page, its game text and the sheet.
    void UseLanguage(std::uint32_t language) {
        drawer = UseGlLanguage(language, &font, SheetFor(language));
        ASSERT_NE(drawer, nullptr);
        ASSERT_NE(font, nullptr);
    }

    // Draws what `queue` puts on the default layer and presents the frame.
    void DrawDefaultLayer(const std::function<void()>& queue) {
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        queue();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
    }

    // The yes/no window's two answers as the running screen opens it, three virtual units
    // an output pixel: yes from virtual y 772, no from 820, their text from x 1172.
    void ExpectYesNoAnswersShow() const {
        auto ink = [&](int y0, int y1) {
            std::uint32_t lit = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = 391; x < 410; ++x) {
                    const UiRgb c = Pixel(x, y);
                    lit += c.r + c.g + c.b > 300 ? 1u : 0u;
                }
            }
            return lit;
        };
        EXPECT_GT(ink(259, 271), 10u) << "the yes row's text shows";
        EXPECT_GT(ink(275, 281), 10u) << "the no row's text shows";
    }

    CTextDrawer* drawer = nullptr;
    TextureList* font = nullptr;
};

} // namespace uigltest
