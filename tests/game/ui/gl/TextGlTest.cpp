// Text through OpenGL with the generated font pages: per language a system panel with
// its message and answers over its frame, and below it a glyph sample drawn large with
// an outline ("Ag", a Hangul syllable, a Chinese character), against golden images
// kept beside this test. OVT_UPDATE_GOLDEN=1 writes the images anew; look at them
// before committing them.
#include "game/ui/FreeWin.h"
#include "game/ui/TextDrawer.h"
#include "platform/TextCodePage.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tools/datagen/FontPageWriter.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {

using uigltest::kUiHeight;
using uigltest::kUiWidth;
using uigltest::UiRgb;

// Golden images: "RGBZ", width and height (u32, little-endian), then the RGB rows
// deflated.
bool ReadGolden(const std::string& path, std::vector<std::uint8_t>* rgb) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RGBZ", 4) != 0) return false;
    const auto u32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    if (u32(4) != static_cast<std::uint32_t>(kUiWidth) || u32(8) != static_cast<std::uint32_t>(kUiHeight)) return false;
    rgb->assign(std::size_t{kUiWidth} * kUiHeight * 3, 0);
    uLongf size = static_cast<uLongf>(rgb->size());
    return uncompress(rgb->data(), &size, bytes.data() + 12, static_cast<uLong>(bytes.size() - 12)) == Z_OK &&
           size == rgb->size();
}

void WriteGolden(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(rgb.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 9) != Z_OK) return;
    std::ofstream out(path, std::ios::binary);
    const std::uint8_t header[12] = {'R', 'G', 'B', 'Z', kUiWidth & 0xFF, kUiWidth >> 8, 0, 0,
                                     kUiHeight & 0xFF, kUiHeight >> 8, 0, 0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
}

// The game's own bytes of a text: UTF-8, or code page 949 / 950.
std::string GameBytes(std::uint32_t language, const char16_t* text) {
    if (language != kLanguageKorean && language != kLanguageTraditionalChinese) {
        std::string out;
        for (const char16_t* p = text; *p; ++p) {
            const std::uint32_t c = *p;
            if (c < 0x80) out += static_cast<char>(c);
            else if (c < 0x800) {
                out += static_cast<char>(0xC0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | c >> 12);
                out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    char out[256] = {};
    const std::uint32_t page = language == kLanguageKorean ? plat::kCodePageKorean : plat::kCodePageTraditionalChinese;
    return plat::Utf16ToMultiByte(page, text, out, sizeof out) >= 0 ? out : "";
}

class TextGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        CTextDrawer::Destroy();
        ReleaseTexture(&font);
        CommonSheet = nullptr;
        SetTextLanguage(kLanguageEnglish);
        UiGlFixture::TearDown();
    }

    // Draws the scene of a language and compares it with its golden image.
    void DrawAndCompare(std::uint32_t language, const char16_t* message, const char16_t* sample, const char* name) {
        SetTextLanguage(language);
        CTextDrawer::Destroy();
        CTextDrawer* drawer = CTextDrawer::Create();
        ASSERT_NE(drawer, nullptr);
        const std::uint32_t page = language == kLanguageKorean            ? datagen::kKoreanFontPageId
                                   : language == kLanguageTraditionalChinese ? datagen::kChineseFontPageId
                                                                             : datagen::kLatinFontPageId;
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(datagen::CachedFontPage(page, &file, error)) << error;
        ReleaseTexture(&font);
        font = CreateTextureFromMemory(file.data(), file.size());
        ASSERT_NE(font, nullptr);
        drawer->UseFontTexture(TextureOfList(font, 0));
        CommonSheet = sheet;

        const std::string text = GameBytes(language, message);
        static CFreeWin panel;
        panel.Reset();
        float pos[2], size[2];
        CFreeWin::MeasurePanel(text.c_str(), true, pos, size);
        pos[1] = 60.0f;
        panel.SetLayout(pos, size);
        panel.SetMessage(text.c_str(), true);
        panel.SetChoices(true, true, true, true, true);
        panel.Open(true);

        // The sample: large, light grey with the eight-way outline in blue.
        static CPrimSprt glyphs[8];
        const std::string sampleText = GameBytes(language, sample);
        const float at[2] = {760.0f, 560.0f};
        const float glyph[2] = {192.0f, 192.0f};
        drawer->Begin(at, glyph, 14, 2);
        drawer->outlineMode = 2;
        ASSERT_GE(drawer->Draw(glyphs, sampleText.c_str(), 8), 1u);

        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        panel.Draw();
        list->Add(glyphs, 0);
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        ASSERT_EQ(shown.width, static_cast<std::uint32_t>(kUiWidth));

        std::vector<std::uint8_t> rgb(std::size_t{kUiWidth} * kUiHeight * 3);
        std::uint32_t lit = 0;
        for (int y = 0; y < kUiHeight; ++y) {
            for (int x = 0; x < kUiWidth; ++x) {
                const UiRgb c = Pixel(x, y);
                std::uint8_t* p = &rgb[(std::size_t{static_cast<std::uint32_t>(y)} * kUiWidth + x) * 3];
                p[0] = static_cast<std::uint8_t>(c.r);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b);
                // The sample's box: ink in it shows the glyphs reached the screen.
                if (x >= 256 && x < 256 + 128 && y >= 188 && y < 188 + 64 && c.r + c.g + c.b > 300) ++lit;
            }
        }
        EXPECT_GT(lit, 200u) << "the sample's glyphs show ink";
        const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name + ".rgbz";
        if (const char* update = std::getenv("OVT_UPDATE_GOLDEN"); update && *update == '1') {
            WriteGolden(path, rgb);
            return;
        }
        std::vector<std::uint8_t> golden;
        ASSERT_TRUE(ReadGolden(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
        std::uint32_t differing = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                if (std::abs(static_cast<int>(rgb[i + k]) - static_cast<int>(golden[i + k])) > uigltest::kUiTolerance) {
                    ++differing;
                    break;
                }
            }
        }
        // The rasteriser's edges may move a pixel here and there.
        EXPECT_LE(differing, 64u) << name;
        if (differing > 64u) WritePpm((std::string(name) + ".ppm").c_str());
    }

    TextureList* font = nullptr;
};

TEST_F(TextGlTest, PanelsAndGlyphsInEnglishKoreanAndChinese) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    DrawAndCompare(kLanguageEnglish, u"No save data was found.\nCreate new save data?", u"Ag", "text_english");
    DrawAndCompare(kLanguageKorean, u"저장 데이터가 없습니다.\n새 저장 데이터를 만드시겠습니까?", u"한", "text_korean");
    DrawAndCompare(kLanguageTraditionalChinese, u"找不到存檔資料。\n要建立新的存檔資料嗎？", u"字", "text_chinese");
}

} // namespace
