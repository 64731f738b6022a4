// Text through OpenGL with the generated font pages and game text: per language a
// system panel with its message and answers over its frame, and below it a glyph
// sample drawn large with an outline ("Ag", a Hangul syllable, a Chinese character),
// and a message-window page, against golden images kept beside this test. OVT_UPDATE_GOLDEN=1 writes the images anew; look at them
// before committing them.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/GameTextSet.h"
#include "game/ui/FreeWin.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/settings/BtlConfigMenu.h"
#include "game/ui/flow/NameEntryKeyboard.h"
#include "game/ui/flow/NewDiaryPanel.h"
#include "game/ui/menu/ProtagonistCards.h"
#include "game/ui/menu/ActionTypeMenu.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/window/SkillEditWnd.h"
#include "game/ui/menu/CharaEquipMenu.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BattleFixData.h"
#include "game/ui/menu/BattleInfoMenu.h"
#include "game/ui/menu/BattleSpoilsMenu.h"
#include "tools/fixtures/StoredRecords.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/menu/BattleResultMenu.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/window/ShopOperateWnd.h"
#include "game/battle/BattleEndRecord.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/TalkBoxes.h"
#include "game/ui/hud/TitleCard.h"
#include "game/data/CharacterFixData.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/datagen/ScenarioPictureWriter.h"
#include "game/data/GameSaveData.h"
#include "tests/game/ui/SkillTreeFixture.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/SkillSheetWriter.h"
#include "platform/TextCodePage.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/TextSetWriter.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using uigltest::kUiHeight;
using uigltest::kUiWidth;
using uigltest::UiRgb;

// Twelve rows named by their value over six line objects.
class GlTestMenu : public CMenuWindow {
public:
    GlTestMenu() : CMenuWindow(12, 6) {}
    void BuildItems() override {
        for (std::int32_t v = 0; v < 12; ++v) list.AddValueItem(v);
    }
    const char* GetItemText(const MenuValueRecord* r) override {
        static const char* const kNames[12] = {"Sword", "Spear", "Axe",   "Bow",    "Staff", "Shield",
                                               "Helm",  "Boots", "Cloak", "Gloves", "Ring",  "Amulet"};
        return r != nullptr && r->value >= 0 && r->value < 12 ? kNames[r->value] : nullptr;
    }
    const char* GetTitleText() override { return "Weapons"; }
};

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

class TextGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    // Draws what `queue` puts on the default layer and compares the frame with the
    // golden image `name`; ink must show inside the box (x, y, w, h) of the screen: more
    // than `minInk` light pixels (no box: the caller checks its own pixels). On a dark
    // plate only the glyphs are light, so a box round a short name there holds fewer
    // than a light plate lit.
    void DrawAndCompare(const std::function<void()>& queue, const char* name, const int inkBox[4],
                        std::uint32_t minInk = 200) {
        DrawDefaultLayer(queue);
        if (HasFatalFailure()) return;
        ASSERT_EQ(shown.width, static_cast<std::uint32_t>(kUiWidth));

        if (inkBox) {
            std::uint32_t lit = 0;
            for (int y = inkBox[1]; y < inkBox[1] + inkBox[3]; ++y) {
                for (int x = inkBox[0]; x < inkBox[0] + inkBox[2]; ++x) {
                    const UiRgb c = Pixel(x, y);
                    if (c.r + c.g + c.b > 300) ++lit;
                }
            }
            EXPECT_GT(lit, minInk) << name << ": the glyphs show ink";
        }
        // The rasteriser's edges may move a pixel here and there: at most 64 pixels
        // differ by more than the tolerance.
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }

    // A system panel with its message and the two answers of the game text over its
    // frame, and below it a glyph sample drawn large with an outline.
    void PanelScene(std::uint32_t language, const char16_t* message, const char16_t* sample, const char* name) {
        UseLanguage(language);
        if (HasFatalFailure()) return;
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
        EXPECT_STREQ(panel.GetChoiceText(0), GameTextSet().GetGameText(2800));

        static CPrimSprt glyphs[8];
        const std::string sampleText = GameBytes(language, sample);
        const float at[2] = {760.0f, 560.0f};
        const float glyph[2] = {192.0f, 192.0f};
        drawer->Begin(at, glyph, 14, 2);
        drawer->outlineMode = 2;
        ASSERT_GE(drawer->Draw(glyphs, sampleText.c_str(), 8), 1u);
        const int sampleBox[4] = {256, 188, 128, 64};
        DrawAndCompare(
            [&] {
                panel.Draw();
                list->Add(glyphs, 0);
            },
            name, sampleBox);
        EXPECT_GE(CountShownGlyphs(panel.ChoiceGlyphs(0)), 1u) << name << ": the first answer";
        EXPECT_GE(CountShownGlyphs(panel.ChoiceGlyphs(1)), 1u) << name << ": the second answer";
    }

    // A message-window page typed out, its continue prompt showing.
    void TalkScene(std::uint32_t language, const char16_t* message, const char* name) {
        UseLanguage(language);
        if (HasFatalFailure()) return;
        const std::string text = GameBytes(language, message);
        static CTalkWindow window;
        window.Reset();
        window.ShowMessage(-1, text.c_str(), 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1.0f, 0, 31.0f, 0, 0);
        for (int i = 0; i < 8; ++i) window.Step(TalkTick{1.0f / 60.0f, 1, 0, 0});
        ASSERT_EQ(window.state, CTalkWindow::kShown);
        ASSERT_TRUE(window.textBox.pageDone) << name;
        float pos[2], size[2];
        CTalkWindow::GetStandardRect(pos, size);
        // The first line of the page, in 640 x 360 pixels.
        const int lineBox[4] = {static_cast<int>(pos[0] / 3), static_cast<int>(pos[1] / 3), static_cast<int>(size[0] / 3), 40};
        DrawAndCompare([&] { window.Draw(); }, name, lineBox);
        window.Reset();
    }

    static std::uint32_t CountShownGlyphs(const CPrimSprt* glyphs) {
        std::uint32_t shown = 0;
        for (std::uint32_t i = 0; i < CFreeWin::kChoiceGlyphs; ++i) shown += glyphs[i].IsHidden() ? 0 : 1;
        return shown;
    }

    // A menu halfway through a one-row scroll down: the sliding rows cut by the list's
    // clip, the cursor row highlighted, the title over its bar.
    void MenuScene(const char* name) {
        UseLanguage(kLanguageEnglish);
        if (HasFatalFailure()) return;
        static CListElement elements[64];
        SetListElementPool(64, elements);
        ASSERT_TRUE(CreateMenuValuePool(64));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
        static GlTestMenu menu;
        menu.Initialize();
        menu.list.frameX = 300.0f;
        menu.list.frameY = 60.0f;
        menu.list.frameWidth = 640.0f;
        menu.list.frameHeight = 520.0f;
        menu.list.rectLeft = 316;
        menu.list.rectTop = 140;
        menu.list.rectRight = 924;
        menu.SetLinePitch(72.0f);
        menu.list.rectBottom = 140 + 5 * 72;
        menu.Open(true, true);
        menu.SetInputFocus(true);
        menu.list.PlaceCursor(4);
        menu.Update();
        // Drawn once at rest: the row frames keep that setting while the rows slide.
        menu.Draw();
        list->ResetQueue();
        ASSERT_TRUE(menu.list.MoveDown());
        menu.Update();
        menu.Update(); // two of the scroll's four frames
        ASSERT_TRUE(menu.list.IsScrolling());
        const int rowsBox[4] = {316 / 3, 140 / 3, 600 / 3, 360 / 3};
        DrawAndCompare([&] { menu.Draw(); }, name, rowsBox);
        EXPECT_FALSE(menu.list.promptCursor.IsHidden());
        menu.Open(false, true);
        menu.Terminate();
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
    }

    // A settings menu open at once with the cursor on a row, stepped `steps` times after
    // `prepare` (a capture, a question, a scroll), against its golden image.
    void SettingsScene(CSettingsMenu& menu, std::int32_t row, const char* name,
                       const std::function<void()>& prepare = {}, int steps = 2) {
        UseLanguage(kLanguageEnglish);
        if (HasFatalFailure()) return;
        static CListElement elements[256];
        SetListElementPool(256, elements);
        ASSERT_TRUE(CreateMenuValuePool(64));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
        menu.Initialize();
        menu.Setup();
        menu.Open(true, true);
        menu.SetInputFocus(true);
        menu.list.SelectValue(row);
        menu.Update();
        menu.Draw();
        list->ResetQueue();
        if (prepare) prepare();
        for (int i = 0; i < steps; ++i) menu.Update();
        const int windowBox[4] = {static_cast<int>(menu.windowX / 3), static_cast<int>(menu.windowY / 3), 200, 150};
        DrawAndCompare([&] { menu.Draw(); }, name, windowBox);
        menu.Open(false, true);
        menu.Terminate();
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
    }

    // A texture of a generated sheet, point-sampled so probes read its flat cells.
    using SheetPainter = std::function<std::vector<std::uint8_t>(const datagen::SheetLayout&)>;
    TextureList* SheetTexture(const char* layoutFile, const SheetPainter& paint) {
        datagen::SheetLayout layout;
        std::string error;
        const std::string path = std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + layoutFile;
        if (!datagen::ReadSheetLayout(path, false, &layout, error)) return nullptr;
        std::vector<std::uint8_t> pixels[1] = {paint(layout)};
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
        TextureList* texture = CreateTexContextFromMemory(file.data(), file.size());
        for (std::uint32_t i = 0; texture != nullptr && i < texture->m_count; ++i) {
            fzgl::S_TEXTURE_BINDING* t = texture->Slot(i);
            t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
        }
        return texture;
    }

    // The church's skill window on the small tree, centred on the screen, with the
    // member's 13 skill points, as `prepare` leaves it.
    void SkillScene(const char* name, const std::function<void(CUISkillEditWnd&, CCharacterRecord&)>& prepare,
                    const int inkBox[4], std::uint32_t minInk = 200) {
        UseLanguage(kLanguageEnglish);
        if (HasFatalFailure()) return;
        SmallSkillWorld world;
        world.Start();
        CCharacterRecord& record = world.Record();
        record.skillPoints = 13;
        SkillSheet = SheetTexture("skill.txt", [](const datagen::SheetLayout& l) {
            return datagen::SkillSheetPixels(l, datagen::kSkillSheetFirstId + 1);
        });
        ASSERT_NE(SkillSheet, nullptr);
        PortraitSheet = SheetTexture("portraits.txt", [](const datagen::SheetLayout& l) {
            return datagen::MenuSheetPixels(l, 2, 0);
        });
        ASSERT_NE(PortraitSheet, nullptr);
        static CListElement elements[64];
        SetListElementPool(64, elements);
        static CUISkillEditWnd window;
        window.Init();
        window.windowPos[0] = 152.0f;
        window.windowPos[1] = 74.0f;
        prepare(window, record);
        if (!HasFatalFailure()) DrawAndCompare([&] { window.DrawMain(); }, name, inkBox, minInk);
        // A locked cell (slot 32) shows the sheet's locked icon flat; outside the frame
        // nothing shows.
        std::uint8_t locked[4];
        datagen::SkillSheetColour(datagen::kSkillSheetFirstId + 1, CUISkillEditWnd::kLockedIcon, locked);
        EXPECT_TRUE(Near(Pixel((152 + 932) / 3, (74 + 156) / 3), UiRgb{locked[0], locked[1], locked[2]}));
        EXPECT_TRUE(Near(Pixel(20, 10), UiRgb{0, 0, 0}));
        window.Init();
        ClearListElementPool();
        ReleaseTexture(&PortraitSheet);
        ReleaseSkillSheet();
        world.Stop();
    }
};

// The twins' choice of a new adventure (the second twin chosen): both cards, the title
// bar and the guide bar at the lower right; no pictures without the showcase's work
// textures.
TEST_F(TextGlTest, TheNewAdventuresTwinsChoice) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    static CNewDiaryPanel panel;
    panel.state = 5;
    panel.chosen = 1;
    // The second card, in 640 x 360 pixels.
    const int cardBox[4] = {static_cast<int>(CProtagonistCard::kX / 3.0f), static_cast<int>(CProtagonistCard::kY[1] / 3.0f),
                            static_cast<int>(CProtagonistCard::kWidth / 3.0f), static_cast<int>(CProtagonistCard::kHeight / 3.0f)};
    // The name's glyphs on the card's dark plate: an empty card has no light pixel.
    DrawAndCompare([&] { panel.Draw(); }, "new_diary_choice", cardBox, 40);

    // The names shown: the chosen (second) twin's label and name on the left, the other's
    // on the right.
    panel.state = 12;
    std::strcpy(panel.names[0], "Kael");
    std::strcpy(panel.names[1], "Mira");
    // The labels' heading bars are dark plates too: only their glyphs are light.
    const int labelBox[4] = {52, 280, 380, 50};
    DrawAndCompare([&] { panel.Draw(); }, "new_diary_names", labelBox, 40);
}

// A showcase whose views render into work textures: generated scenario pictures (a
// flat colour with a darker band, in the upper left of a padded texture) stand in for
// the rendered twins of views 0 and 1.
class GlPreviewWorld final : public IProtagonistPreviewWorld {
public:
    void Build() override {}
    void TearDown(bool) override {}
    void LoadResources() override {}
    void SpawnActors() override {}
    void UpdateShowcase() override {}
    void DrawShowcase() override {}
    bool IsPlayerModelReady(std::int32_t) override { return true; }
    std::int32_t GetFirstWorkTexture() override { return 0; }
    TextureHandle GetWorkTexture(std::int32_t slot) override { return slot == 0 ? views[0] : slot == 2 ? views[1] : nullptr; }
    void SetDisplayBytes(std::uint8_t) override {}
    TextureHandle views[2] = {};
};

// The new-adventure panel with its name keyboard (English; Korean with the keyboard's
// guide bar), and the names shown over both twins' pictures once they have faded in.
TEST_F(TextGlTest, TheNewAdventurePanelsKeyboardAndPictures) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    struct Scene {
        std::uint32_t language;
        const char* name;
    } const scenes[] = {{kLanguageEnglish, "new_diary_keyboard_latin"}, {kLanguageKorean, "new_diary_keyboard_korean"}};
    for (const Scene& s : scenes) {
        UseLanguage(s.language);
        if (HasFatalFailure()) return;
        static CNewDiaryPanel panel;
        panel.keyboard.Reset();
        panel.keyboard.BeginEntry(true, true);
        panel.keyboard.hidden = 0;
        panel.keyboard.UpdateScrollBar();
        panel.state = 7;
        panel.chosen = 0;
        const int keysBox[4] = {150, 200, 340, 120};
        DrawAndCompare([&] { panel.Draw(); }, s.name, keysBox);
    }
    UseLanguage(kLanguageEnglish);
    TextureList* pictures[2] = {};
    // Two flat blocks of the picture set stand for the twins' views (no words painted in).
    const std::uint32_t kViewPictures[2] = {53, 0};
    GlPreviewWorld world;
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::vector<std::uint8_t> file = datagen::ScenarioPictureFile(kViewPictures[k], 0);
        pictures[k] = CreateTexContextFromMemory(file.data(), file.size());
        ASSERT_NE(pictures[k], nullptr);
        world.views[k] = TextureOfList(pictures[k], 0);
    }
    CProtagonistPreview::SetWorld(&world);
    static CNewDiaryPanel panel;
    panel.state = 12;
    panel.chosen = 1;
    panel.preview.timers[0] = panel.preview.timers[1] = 8.0f;
    std::strcpy(panel.names[0], "Kael");
    std::strcpy(panel.names[1], "Mira");
    const int labelBox[4] = {52, 280, 380, 50};
    DrawAndCompare([&] { panel.Draw(); }, "new_diary_pictures", labelBox);
    // The chosen twin (view 1) from virtual x 358 - 960, then the other (view 0) from
    // 922 - 960 over it: the top-left corner shows view 0's colour.
    std::uint8_t c[2][4];
    for (std::uint32_t k = 0; k < 2; ++k) datagen::ScenarioPictureColour(kViewPictures[k], c[k]);
    EXPECT_TRUE(Near(Pixel(2, 2), UiRgb{c[0][0], c[0][1], c[0][2]}))
        << Pixel(2, 2).r << " " << Pixel(2, 2).g << " " << Pixel(2, 2).b;
    CProtagonistPreview::SetWorld(nullptr);
    for (TextureList*& p : pictures) ReleaseTexture(&p);
}

TEST_F(TextGlTest, PanelsAndGlyphsInEnglishKoreanAndChinese) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PanelScene(kLanguageEnglish, u"No save data was found.\nCreate new save data?", u"Ag", "text_english");
    PanelScene(kLanguageKorean, u"저장 데이터가 없습니다.\n새 저장 데이터를 만드시겠습니까?", u"한", "text_korean");
    PanelScene(kLanguageTraditionalChinese, u"找不到存檔資料。\n要建立新的存檔資料嗎？", u"字", "text_chinese");
}

TEST_F(TextGlTest, AMessageWindowPageInEnglishKoreanAndChinese) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    TalkScene(kLanguageEnglish, u"The hills remember the old road, and the road\nremembers who walked it.", "talk_english");
    TalkScene(kLanguageKorean, u"언덕은 옛길을 기억하고,\n길은 그 길을 걸은 이를 기억한다.", "talk_korean");
    TalkScene(kLanguageTraditionalChinese, u"山丘記得那條舊路，\n而路記得走過它的人。", "talk_chinese");
}

// The skill window caught at frame 24 of learning slot 0 (the cell grown to 1.5 times,
// the flash at 9/13, the cursor hidden) with the information panel on that slot; and
// the reset view 27 frames into forgetting slots 0 and 6 (their learned icons half
// faded into the available ones), the refund of 6 points still to come.
TEST_F(TextGlTest, TheChurchSkillWindowLearningAndResetting) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    const std::int32_t ids[1] = {0};
    // The panel's name line, in 640 x 360 pixels, on the panel's dark plate: only the
    // glyphs of "Rising Cut" are light there (about a hundred pixels).
    const int nameBox[4] = {(152 + 1020 + 52) / 3, (74 + 320 + 28) / 3, 150, 12};
    SkillScene(
        "skill_learning_english",
        [&ids](CUISkillEditWnd& window, CCharacterRecord& record) {
            window.SetViewMode(0);
            window.ShowMembers(ids, 1, 0);
            window.mode = window.requestedMode = 0;
            ASSERT_TRUE(record.LearnSkillSlot(0));
            window.cursorCol = 1;
            window.cursorRow = 0;
            window.infoPanel.familyId = 0;
            window.infoPanel.slot = 0;
            window.infoPanel.treeRow = window.treeRow;
            window.infoPanel.treeColumn = window.treeColumn;
            window.learnSlot = 0;
            window.learnFrames = 24.0f;
            window.learnSoundPlayed = true;
        },
        nameBox, 60);
    // The refund line's label, in 640 x 360 pixels, on the window's dark plate.
    const int refundBox[4] = {(152 + 1040 + 24) / 3, (74 + 504 + 20) / 3, 100, 12};
    SkillScene(
        "skill_reset_english",
        [&ids](CUISkillEditWnd& window, CCharacterRecord& record) {
            window.SetViewMode(0);
            window.ShowMembers(ids, 1, 0);
            ASSERT_TRUE(record.LearnSkillSlot(0));
            ASSERT_TRUE(record.LearnSkillSlot(6));
            window.SetViewMode(1);
            window.ShowMembers(ids, 1, 0);
            ASSERT_EQ(window.refundLeft, 6);
            window.ForgetAllSkills();
            window.resetTimer = CUISkillEditWnd::kResetTimer - 27;
        },
        refundBox, 100);
}

// The battle HUD's screen pass, its two parts never shown at once: the hero's speaker
// box with portrait, name plate and its whole line; then the scenario's title card
// with its title and subtitle pictures held.
TEST_F(TextGlTest, TheSpeakerBoxAndTheTitleCard) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    PortraitSheet = SheetTexture("portraits.txt", [](const datagen::SheetLayout& l) {
        return datagen::MenuSheetPixels(l, 2, 0);
    });
    ASSERT_NE(PortraitSheet, nullptr);
    CActorFixData hero;
    hero.Reset();
    hero.id = 0;
    hero.icon = 3;
    querytest::AddFixtureRecord<CAllActorFixData>(hero);
    static CBattleMessagePanel panel;
    panel.Init();
    panel.ShowSpeaker(0, GameTextSet().GetExtraText(0, 0), false, true, 0);
    for (int i = 0; i < 200; ++i) panel.Step(TalkTick{1.0f / 60.0f, 1, 0, 0});
    ASSERT_EQ(panel.speaker.state, 2u);
    // The box is a dark plate: only the line's glyphs are light in it.
    const int speakerInk[4] = {80, 60, 230, 50};
    DrawAndCompare([] { panel.Draw(); }, "speaker_box_english", speakerInk, 100);
    // The portrait (sheet cell 3, its flat colour) left of the box.
    std::uint8_t face[4];
    datagen::MenuSheetColour(2, 3, face);
    EXPECT_TRUE(Near(Pixel((156 - 116 + 96) / 3, (188 - 72 + 40) / 3), UiRgb{face[0], face[1], face[2]}));

    TextureList* pictures[2] = {CreateTexContextFromMemory(datagen::ScenarioPictureFile(51, 0).data(),
                                                        datagen::ScenarioPictureFile(51, 0).size()),
                                CreateTexContextFromMemory(datagen::ScenarioPictureFile(151, 0).data(),
                                                        datagen::ScenarioPictureFile(151, 0).size())};
    ASSERT_NE(pictures[0], nullptr);
    ASSERT_NE(pictures[1], nullptr);
    SetScenarioPicture(51, TextureOfList(pictures[0], 0), 1152, 108);
    SetScenarioPicture(151, TextureOfList(pictures[1], 0), 780, 84);
    CTitleCard card;
    ASSERT_TRUE(card.ShowTitleCard(1, 1));
    card.timer = 100.0f;
    const int cardInk[4] = {150, 110, 340, 40};
    DrawAndCompare([&card] { card.Draw(false, true); }, "title_card_english", cardInk);
    std::uint8_t gold[4];
    datagen::ScenarioPictureColour(51, gold);
    EXPECT_TRUE(Near(Pixel(320, (324 + 20) / 3), UiRgb{gold[0], gold[1], gold[2]})) << "the title picture";
    EXPECT_TRUE(Near(Pixel(10, 120), UiRgb{0, 0, 0})) << "nothing beside it";
    ClearScenarioPictures();
    ReleaseTexture(&pictures[0]);
    ReleaseTexture(&pictures[1]);
    ReleaseTexture(&PortraitSheet);
    CAllActorFixData::Destroy();
}

// The conversation box's name plate is cut from common sprite 56 with caps of 64 and 4
// texels on the 1024-texel sheet, beside the talking side's portrait.
TEST_F(TextGlTest, TheConversationBoxWithItsNamePlate) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    static CConversationBox box;
    box.Show(0, 1, 0, GameTextSet().GetExtraText(0, 0), false, false, 0);
    for (int i = 0; i < 200; ++i) box.Update(TalkTick{1.0f / 60.0f, 1, 0, 0}, false);
    ASSERT_EQ(box.state, 2u);
    DrawAndCompare([] { box.Draw(); }, "conversation_box_english", nullptr);
    // The plate: 312 x 72 at (box x - 220, 988), a third of that on the 640 x 360 frame,
    // dark under the light name wherever the caps and the middle meet (no name is
    // loaded here, so only the plate shows).
    std::uint32_t dark = 0;
    const int plate[4] = {static_cast<int>(box.pos[0] - 220.0f) / 3, 988 / 3, 104, 24};
    for (int y = plate[1]; y < plate[1] + plate[3]; ++y) {
        for (int x = plate[0]; x < plate[0] + plate[2]; ++x) {
            const UiRgb c = Pixel(x, y);
            const int sum = c.r + c.g + c.b;
            if (sum > 60 && sum < 300) ++dark;
        }
    }
    EXPECT_GT(dark, static_cast<std::uint32_t>(plate[2] * plate[3] * 9 / 10)) << "the plate under the name";
}

// The box's top border is drawn over the name plate's lower rows: the speaker's name
// stands whole above it in every script, the two-byte pages' glyphs reaching lower in
// their cells than the Latin page's letters. The plate and the name are drawn without
// the box, so the name's lowest ink row shows.
TEST_F(TextGlTest, TheSpeakersNameStandsWholeAboveTheBoxsTopBorder) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    int latinLowest = 0;
    for (const std::uint32_t language : {kLanguageEnglish, kLanguageKorean, kLanguageTraditionalChinese}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        if (HasFatalFailure()) return;
        const std::string name = GameBytes(language, language == kLanguageKorean ? u"\uC624\uB534 \uC218\uB140"
                                                     : language == kLanguageEnglish ? u"Aren"
                                                                                     : u"\u4E9E\u502B");
        static CTalkBoxFrame frame;
        float pos[2], size[2];
        CTalkWindow::GetStandardRect(pos, size);
        frame.SetStandard(pos, size, name.c_str(), 0, false);
        const auto* first = reinterpret_cast<const unsigned char*>(&frame.plate[0]);
        const auto* end = reinterpret_cast<const unsigned char*>(&frame.box);
        DrawDefaultLayer([&] { list->Add(first, static_cast<std::uint32_t>(end - first), CPrimDrawList::kNoLayer); });
        if (HasFatalFailure()) return;
        // The plate is dark: the name's ink (its light fill) is what is light there,
        // from the plate's top to its bottom.
        const int left = static_cast<int>(pos[0] + 96.0f) / 3, right = static_cast<int>(frame.plate[1].corners[2]) / 3;
        int lowest = -1;
        for (int y = static_cast<int>(pos[1] - 44.0f) / 3; y < static_cast<int>(pos[1] + 28.0f) / 3; ++y) {
            for (int x = left; x < right; ++x) {
                const UiRgb c = Pixel(x, y);
                if (c.r + c.g + c.b > 300) lowest = y;
            }
        }
        ASSERT_GE(lowest, 0) << "the name shows";
        if (language == kLanguageEnglish) latinLowest = lowest;
        EXPECT_LE(lowest, latinLowest) << "the name's lowest ink row lies no lower than a Latin name's";
        EXPECT_LE(lowest, static_cast<int>(pos[1]) / 3) << "nor below the box's top";
    }
}

// The HUD's pictures are made on the "BackRead" thread while the scene waits: a
// picture texture created there by a background-read job draws as one made here.
std::atomic<TextureList*> g_backReadPicture{nullptr};
void MakePictureOnBackRead() {
    const std::vector<std::uint8_t> file = datagen::ScenarioPictureFile(51, 0);
    g_backReadPicture.store(CreateTexContextFromMemory(file.data(), file.size()));
}

TEST_F(TextGlTest, APictureMadeOnTheLoadingThreadDraws) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_TRUE(CBackReadScheduler::Initialize());
    g_backReadPicture.store(nullptr);
    CBackReadScheduler::AddRequest(MakePictureOnBackRead, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CBackReadScheduler::GetRequestState(MakePictureOnBackRead) != CBackReadScheduler::kFinished &&
           std::chrono::steady_clock::now() < deadline) {
        CBackReadScheduler::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CBackReadScheduler::RemoveRequest(MakePictureOnBackRead);
    CBackReadScheduler::Terminate();
    TextureList* picture = g_backReadPicture.load();
    ASSERT_NE(picture, nullptr);
    SetScenarioPicture(51, TextureOfList(picture, 0), 1152, 108);
    CTitleCard card;
    ASSERT_TRUE(card.ShowTitleCard(1, -1));
    card.timer = 100.0f;
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(0);
    card.Draw(false, true);
    list->DrawLayer(0);
    list->ClearDefaultLayer();
    Present();
    std::uint8_t gold[4];
    datagen::ScenarioPictureColour(51, gold);
    EXPECT_TRUE(Near(Pixel(320, (324 + 20) / 3), UiRgb{gold[0], gold[1], gold[2]}));
    ClearScenarioPictures();
    ReleaseTexture(&picture);
}

// The battle result's four pages over the generated result sheet (a party of two, the
// second of whom did not fight; a weapon, an item stack and a recipe obtained), each
// caught once its page turn has run; then the bag message in a message window.
TEST_F(TextGlTest, TheBattleResultPagesAndTheBagMessage) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    ResultSheet = SheetTexture("result.txt", [](const datagen::SheetLayout& l) { return datagen::MenuSheetPixels(l, 4, 0); });
    ASSERT_NE(ResultSheet, nullptr);
    static CListElement elements[512];
    SetListElementPool(512, elements);
    ASSERT_TRUE(CreateMenuValuePool(300));
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    CUIPrimPool::Get()->Open();
    auto data = std::make_unique<CGameSaveData>();
    data->Reset();
    data->party.Reset();
    data->party.positions[0] = 0;
    data->party.positions[1] = 3;
    data->characters[0].experience = 1250;
    data->characters[0].level = 4;
    data->characters[0].skillPoints = 37;
    data->gold = 5400;
    CWorldProgress& progress = data->worldProgress;
    progress.Reset();
    progress.scenarioId = 3;
    progress.snapshots[0].experience[0] = 900;
    progress.snapshots[1].experience[0] = 1250;
    progress.snapshots[0].skillPoints[0] = 30;
    progress.snapshots[1].skillPoints[0] = 37;
    progress.snapshots[0].gold = 5000;
    progress.snapshots[1].gold = 5400;
    ASSERT_TRUE(progress.AddObtainedItem(CBagItem::Make(0, 1, 1)));
    ASSERT_TRUE(progress.AddObtainedItem(CBagItem::Make(3, 10, 3)));
    ASSERT_TRUE(progress.MarkBit(2));
    SetCurrentGameData(data.get());

    auto menu = std::make_unique<CMenuBtlResult>();
    menu->Initialize();
    menu->SetResultData();
    const char* const names[CMenuBtlResult::kPages] = {"result_experience", "result_skill_points", "result_gold",
                                                       "result_obtained"};
    // The window, in 640 x 360 pixels.
    const int windowBox[4] = {450 / 3, 132 / 3, 1080 / 3, 732 / 3};
    for (std::uint32_t page = 0; page < CMenuBtlResult::kPages; ++page) {
        menu->SetPage(page);
        menu->Rebuild();
        if (page == 0) menu->Open(true, true);
        for (int i = 0; i < CMenuBtlResult::kTransitionLength; ++i) menu->Update();
        DrawAndCompare([&] { menu->Draw(); }, names[page], windowBox);
        if (HasFatalFailure()) break;
        // The page's own header cell, its plate beside the lettered name, and the name's
        // light ink at the middle of its place.
        std::uint8_t header[4];
        datagen::MenuSheetColour(4, 2 + page, header);
        EXPECT_TRUE(Near(Pixel((450 + 354 + 12) / 3, (132 + 78 + 36) / 3), UiRgb{header[0], header[1], header[2]})) << page;
        std::uint32_t lettered = 0;
        for (int x = (450 + 354 + 60) / 3; x < (450 + 354 + 300) / 3; ++x)
            lettered += Near(Pixel(x, (132 + 78 + 36) / 3), UiRgb{header[0], header[1], header[2]}) ? 0u : 1u;
        EXPECT_GT(lettered, 4u) << page;
    }
    // The background shows the light page the names and figures are written on.
    const std::uint8_t* background = datagen::kMenuSheetPaper;
    EXPECT_TRUE(Near(Pixel((450 + 20) / 3, (132 + 700) / 3), UiRgb{background[0], background[1], background[2]}));
    menu->Open(false, true);
    menu->Terminate();
    menu.reset();

    static CTalkWindow window;
    window.Reset();
    window.ShowMessage(-1, GameTextSet().GetGameText(3115), 1, 1, 0, 0, 0, 0, 1.0f, 0, 31.0f, 0, 0);
    for (int i = 0; i < 600 && !window.textBox.pageDone; ++i) window.Step(TalkTick{1.0f / 60.0f, 1, 0, 0});
    ASSERT_TRUE(window.textBox.pageDone);
    float pos[2], size[2];
    CTalkWindow::GetStandardRect(pos, size);
    const int lineBox[4] = {static_cast<int>(pos[0] / 3), static_cast<int>(pos[1] / 3), static_cast<int>(size[0] / 3), 40};
    DrawAndCompare([&] { window.Draw(); }, "result_bag_message", lineBox);
    window.Reset();

    SetCurrentGameData(nullptr);
    CUIPrimPool::Destroy();
    DestroyMenuValuePool();
    ClearListElementPool();
    ReleaseTexture(&ResultSheet);
}

// The battle end's choice window after a side scenario's battle, with main scenario 10
// and side scenario 21 waiting: kind 8, two rows without texts, the cursor on row 0.
TEST_F(TextGlTest, TheBattleEndsChoiceBetweenAMainAndASideScenario) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    static CListElement elements[64];
    SetListElementPool(64, elements);
    ASSERT_TRUE(CreateMenuValuePool(64));
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    CUIPrimPool::Get()->Open();
    CBattleEnv env;
    S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
    setup.scenarioId = 20;
    setup.scenarioWord30 = 1;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    for (const auto& [id, type] : {std::pair<std::int16_t, std::uint8_t>{10, 0}, {20, 1}, {21, 1}}) {
        CBtlSnFixData scenario;
        scenario.Reset();
        scenario.id = id;
        scenario.type = type;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(scenario));
    }
    auto block = std::make_unique<CGameSaveData>();
    block->Reset();
    block->SetScenarioState(10, 1);
    block->SetScenarioState(21, 1);
    SetCurrentGameData(block.get());

    CUIBattleEndCtrl* ctrl = CUIBattleEndCtrl::Instance();
    ASSERT_NE(ctrl, nullptr);
    ctrl->Reset();
    ctrl->Start(CBattleEndRecord{});
    for (int i = 0; i < 10 && ctrl->GetState() != CUIBattleEndCtrl::kWaitingForScene; ++i) ctrl->Update();
    ctrl->RequestNext();
    ctrl->Update();
    CUIShopOperateWnd& choice = ctrl->ChoiceWindow();
    ASSERT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kSavingAndChoosing);
    ASSERT_EQ(choice.kind, 8);
    ASSERT_EQ(choice.list.count, 2u);
    for (int i = 0; i < 30 && choice.IsBusy(); ++i) choice.Update();
    choice.Update();
    // The window, in 640 x 360 pixels: x 384, its bottom 132 below the anchor at 540.
    const int windowBox[4] = {384 / 3, (540 + 132 - 128) / 3, 384 / 3, 128 / 3};
    DrawAndCompare([&] { choice.Draw(); }, "battle_end_choice", windowBox);
    ctrl->Stop();
    ctrl->Close();
    CUIBattleEndCtrl::Destroy();

    SetCurrentGameData(nullptr);
    CAllBtlSnFixData::Destroy();
    CBattleEnv::SetInstance(nullptr);
    CUIPrimPool::Destroy();
    DestroyMenuValuePool();
    ClearListElementPool();
}

TEST_F(TextGlTest, AMenuHalfwayThroughARowScroll) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    MenuScene("menu_scroll_english");
}

} // namespace

// Each settings menu with the cursor on a middle row; the key menu waiting for a key
// (its row lit) and asking to swap; the graphics menu halfway through a row scroll.
TEST_F(TextGlTest, TheSettingsMenusWithTheirPlates) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    static CMenuBtlConfig hub; // the six menus as the hub holds them
    SettingsScene(hub.systemMenu, 3, "settings_system");
    SettingsScene(hub.cameraMenu, 4, "settings_camera");
    SettingsScene(hub.soundMenu, 2, "settings_sound");
    SettingsScene(hub.mouseMenu, 7, "settings_mouse");
    SettingsScene(hub.keyMenu, 6, "settings_key_waiting", [] {
        hub.keyMenu.OnDecideRow(6);
    });
    ASSERT_EQ(hub.keyMenu.captureState, CBindingConfigMenu::kWaiting);
    hub.keyMenu.EndCapture();
    SettingsScene(
        hub.keyMenu, 6, "settings_key_question",
        [] {
            hub.keyMenu.AskSwap("Guard", "Q", "Jump", "Space");
            for (int i = 0; i < 240 && !hub.keyMenu.messageWindow.textBox.pageDone; ++i)
                hub.keyMenu.messageWindow.Step(TalkTick{1.0f / 60.0f, 1, 0, 0});
        },
        CPartWindow::kOpenFrames + 2);
    hub.keyMenu.CloseQuestion();
    SettingsScene(
        hub.graphicMenu, 10, "settings_graphics_scroll",
        [] {
            ASSERT_TRUE(hub.graphicMenu.list.MoveDown());
        },
        2);
}

// The name keyboards and the action type menu. The Chinese candidates need the archive,
// which this program does not open: the Chinese image shows the Bopomofo grid.
TEST_F(TextGlTest, TheNameKeyboardsAndTheActionTypeMenu) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    struct Scene {
        std::uint32_t language;
        const char* name;
        std::function<void(CNameEntryKeyboard&)> prepare;
    } const scenes[] = {
        {kLanguageEnglish, "name_entry_latin",
         [](CNameEntryKeyboard& kb) {
             kb.page = 1, kb.row = 2, kb.column = 3;
         }},
        {kLanguageKorean, "name_entry_korean_modes", [](CNameEntryKeyboard& kb) { kb.mode = 1; }},
        {kLanguageKorean, "name_entry_korean_candidates",
         [](CNameEntryKeyboard& kb) {
             kb.inputState = 2, kb.candidateGroup = 0, kb.candidateOffset = 989, kb.firstRow = 2, kb.row = 4,
             kb.column = 7;
             kb.mode = 0;
         }},
        {kLanguageTraditionalChinese, "name_entry_chinese",
         [](CNameEntryKeyboard& kb) {
             kb.inputState = 1, kb.row = 1, kb.column = 5;
         }},
    };
    for (const Scene& s : scenes) {
        UseLanguage(s.language);
        if (HasFatalFailure()) return;
        static CNameEntryKeyboard kb;
        kb.BeginEntry(true, true);
        s.prepare(kb);
        kb.UpdateScrollBar();
        const float at[2] = {0.0f, 0.0f};
        const int keysBox[4] = {150, 200, 340, 120};
        DrawAndCompare([&] { kb.Draw(at); }, s.name, keysBox);
    }
    // The action type page in each Latin-script language: the title plates carry the
    // language's own words on its own common file, and the title and descriptions are
    // its texts, each inside its plate.
    static CListElement elements[64];
    SetListElementPool(64, elements);
    ASSERT_TRUE(CreateMenuValuePool(64));
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    struct Page {
        std::uint32_t language;
        const char* name;
    } const pages[] = {
        {kLanguageEnglish, "action_type_menu"},
        {kLanguageFrench, "action_type_menu_french"},
        {kLanguageGerman, "action_type_menu_german"},
        {kLanguageItalian, "action_type_menu_italian"},
        {kLanguageSpanish, "action_type_menu_spanish"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        UseLanguage(page.language);
        if (HasFatalFailure()) return;
        CommonSheet = LetteredSheetFor(page.language);
        ASSERT_NE(CommonSheet, nullptr);
        CUIPrimPool::Get()->Open();
        static CMenuDiaryActionType menu;
        menu.Initialize();
        menu.Setup();
        menu.Open(true, true);
        menu.SetInputFocus(true);
        ASSERT_TRUE(menu.list.SelectValue(1));
        menu.Update();
        menu.Draw();
        list->ResetQueue();
        menu.Update();
        menu.Update();
        const int menuBox[4] = {532 / 3, 316 / 3, 856 / 3, 448 / 3};
        DrawAndCompare([&] { menu.Draw(); }, page.name, menuBox);
        menu.Open(false, true);
        menu.Terminate();
    }
    UseLanguage(kLanguageEnglish);
    CUIPrimPool::Destroy();
    DestroyMenuValuePool();
    ClearListElementPool();
}

// A name typed in mixed case ("Kai": a capital, then small letters) stands whole in the
// name box: no empty run between its letters as wide as a typed space (a window once drew
// it "K ai"). The letters are dark on the light name box.
TEST_F(TextGlTest, ATypedMixedCaseNameStandsWholeInTheNameBox) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    CTextDrawer* drawer = CTextDrawer::Get();
    ASSERT_NE(drawer, nullptr);
    const float glyph[2] = {32.0f, 32.0f};
    float spaced[2] = {}, joined[2] = {};
    drawer->Measure("a a", glyph, 0.0f, spaced, 1920.0f, true, false);
    drawer->Measure("aa", glyph, 0.0f, joined, 1920.0f, true, false);
    // A typed space on this screen, a third of the full-size layout.
    const float space = (spaced[0] - joined[0]) / 3.0f;
    ASSERT_GT(space, 1.0f);
    static CNameEntryKeyboard kb;
    kb.BeginEntry(true, true);
    kb.SetName("Kai");
    kb.UpdateScrollBar();
    const float at[2] = {0.0f, 0.0f};
    DrawDefaultLayer([&] { kb.Draw(at); });
    if (HasFatalFailure()) return;
    // The name's glyphs start 34 right of the box's left edge (766) and 24 below its top
    // (552), 32 high; the caret under them is left out.
    std::vector<bool> ink;
    for (int x = 800 / 3 - 4; x < 1150 / 3 - 2; ++x) {
        bool any = false;
        for (int y = 576 / 3; y < 604 / 3; ++y) {
            const UiRgb c = Pixel(x, y);
            any |= c.r + c.g + c.b < 250;
        }
        ink.push_back(any);
    }
    const auto first = std::find(ink.begin(), ink.end(), true);
    const auto last = std::find(ink.rbegin(), ink.rend(), true);
    ASSERT_NE(first, ink.end()) << "no glyph drawn in the name box";
    int runs = 0, widest = 0, gap = 0;
    for (auto it = first; it != last.base(); ++it) {
        if (*it) {
            runs += gap > 0 ? 1 : 0;
            gap = 0;
        } else {
            widest = std::max(widest, ++gap);
        }
    }
    EXPECT_LT(static_cast<float>(widest), space) << "an empty run as wide as a space inside the name";
    // Three letters, at most as many inked runs; and the whole name narrower than the
    // three letters with a space.
    EXPECT_LE(runs + 1, 3);
    float name[2] = {};
    drawer->Measure("Kai", glyph, 0.0f, name, 1920.0f, true, false);
    EXPECT_LE(static_cast<float>(last.base() - first), name[0] / 3.0f + 2.0f);
}

// The two-byte name keyboards' mode list: the label the cursor stands on reads as well
// as it does with the cursor elsewhere (the cursor lies under the labels).
TEST_F(TextGlTest, TheNameKeyboardsModeCursorLeavesItsLabelLegible) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    for (const std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        if (HasFatalFailure()) return;
        static CNameEntryKeyboard kb;
        const auto labelInk = [&](std::int32_t cursorMode) {
            kb.BeginEntry(true, true);
            kb.mode = cursorMode;
            const float at[2] = {0.0f, 0.0f};
            DrawDefaultLayer([&] { kb.Draw(at); });
            // The second label: four glyphs of 20 at (252, 720), a third of that here.
            std::uint32_t dark = 0;
            for (int y = 716 / 3; y < 744 / 3; ++y) {
                for (int x = 248 / 3; x < 340 / 3; ++x) {
                    const UiRgb c = Pixel(x, y);
                    dark += c.r + c.g + c.b < 250 ? 1 : 0;
                }
            }
            return dark;
        };
        const std::uint32_t elsewhere = labelInk(2), under = labelInk(1);
        EXPECT_GT(elsewhere, 10u) << "the label shows";
        EXPECT_GE(under * 5, elsewhere * 4) << "under the cursor: " << under << " of " << elsewhere;
    }
}

// A pad button written in a guide line stands beside the word after it: a clear column
// of the 640-wide screen between the button's picture and the word's first glyph, in
// the Latin page and in the two-byte pages, whose glyphs fill their cells (the twins'
// guide bar in Korean had its stick picture touching "선택").
TEST_F(TextGlTest, APadButtonStandsBesideTheWordItNames) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    for (const std::uint32_t language : {kLanguageEnglish, kLanguageKorean, kLanguageTraditionalChinese}) {
        UseLanguage(language);
        if (HasFatalFailure()) return;
        // The twins' guide bar's two texts; the name keyboard's three in the two-byte pages.
        std::vector<std::uint32_t> rows = {4319, 4341};
        if (language != kLanguageEnglish) rows.insert(rows.end(), {4343, 4344, 4345});
        for (const std::uint32_t row : rows) {
            SCOPED_TRACE("language " + std::to_string(language) + ", text " + std::to_string(row));
            const char* text = GameTextSet().GetGameText(row);
            ASSERT_NE(text, nullptr);
            static CPrimSprt sprites[16];
            const float at[2] = {600.0f, 540.0f};
            const float glyph[2] = {32.0f, 32.0f};
            drawer->Begin(at, glyph, 25, 15);
            const std::uint32_t count = drawer->Draw(sprites, text, 16);
            ASSERT_GE(count, 2u);
            // The lit columns of the sprites [first, last): light ink on the cleared screen.
            const auto litColumns = [&](std::uint32_t first, std::uint32_t last, int* left, int* right) {
                DrawDefaultLayer([&] {
                    list->Add(&sprites[first], static_cast<std::uint32_t>((last - first) * sizeof(CPrimSprt)),
                              CPrimDrawList::kNoLayer);
                });
                *left = kUiWidth;
                *right = -1;
                for (int y = 520 / 3; y < 600 / 3; ++y) {
                    for (int x = 560 / 3; x < 900 / 3; ++x) {
                        const UiRgb c = Pixel(x, y);
                        if (c.r + c.g + c.b <= 150) continue;
                        *left = std::min(*left, x);
                        *right = std::max(*right, x);
                    }
                }
            };
            int buttonLeft = 0, buttonRight = 0, wordLeft = 0, wordRight = 0;
            litColumns(0, 1, &buttonLeft, &buttonRight);
            if (HasFatalFailure()) return;
            litColumns(1, count, &wordLeft, &wordRight);
            if (HasFatalFailure()) return;
            ASSERT_GE(buttonRight, 0) << "the button shows";
            ASSERT_GE(wordRight, 0) << "the word shows";
            EXPECT_GE(wordLeft - buttonRight, 3) << "the button's last lit column " << buttonRight
                                                 << ", the word's first " << wordLeft;
        }
    }
}

namespace {

// The hero (family 0, level 12) with the long sword, the leather vest and the iron
// charm on, a spare main weapon (weapon 2, class 1 here) in the bag.
struct EquipGlWorld {
    std::unique_ptr<CGameSaveData> block;
    void Start() {
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        querytest::AddFixtureRecord<CAllFamilyData>(querytest::ClassTwoFamily(0));
        for (std::uint16_t id : {1, 2}) {
            CWeaponFixData w = querytest::Weapon(id, id == 1 ? 2 : 1, 10, 5);
            w.bytes36to38[0] = 0x04;
            querytest::AddFixtureRecord<CAllWeaponFixData>(w);
        }
        querytest::AddFixtureRecord<CAllGuardFixData>(querytest::ClassTwoGuard(5));
        CAccessoryFixData charm;
        charm.Reset();
        charm.id = 7;
        charm.bonusType = -1;
        querytest::AddFixtureRecord<CAllAccessoryFixData>(charm);
        for (const CBagItem& piece : {CBagItem::Make(CBagItem::kWeapon, 1, 1), CBagItem::Make(CBagItem::kGuard, 5, 1),
                                      CBagItem::Make(CBagItem::kAccessory, 7, 1), CBagItem::Make(CBagItem::kWeapon, 2, 1)})
            block->equipmentBag.AddEquipment(piece);
        CCharacterRecord& hero = block->characters[0];
        hero.Reset(0);
        hero.joined = 1;
        hero.level = 12;
        hero.UnequipAll();
        hero.EquipSlot(0, 0);
        hero.EquipSlot(2, 1);
        hero.EquipSlot(3, 2);
    }
    void Stop() {
        SetCurrentGameData(nullptr);
        for (void (*destroy)() : {&CAllFamilyData::Destroy, &CAllWeaponFixData::Destroy, &CAllGuardFixData::Destroy,
                                  &CAllAccessoryFixData::Destroy})
            destroy();
        block.reset();
    }
};

} // namespace

// The equipment screen's three faces: the view with its board on the guard, the main
// weapon's change list with the spare under the cursor, and the weapon preview panel
// with the change list's arrows.
TEST_F(TextGlTest, TheEquipmentViewChangeListAndWeaponPreview) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    EquipGlWorld world;
    world.Start();
    static CListElement elements[2048];
    SetListElementPool(2048, elements);
    ASSERT_TRUE(CreateMenuValuePool(2048));
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    static CMenuCharaEquip menu;
    menu.Initialize();
    // The menu's frame draws from x 296 (virtual), a third of that on the screen.
    const int frameBox[4] = {100, 50, 200, 150};

    CMenuEquipView& view = menu.view;
    view.SetMember(0, 2);
    view.Open(true, true);
    view.SetInputFocus(true);
    CUIPrimPool::Get()->Open();
    view.Update();
    ASSERT_TRUE(view.boardShown);
    DrawAndCompare([&] { view.Draw(); }, "equip_view_english", frameBox);
    view.Open(false, true);

    CMenuEquipChange& change = menu.change;
    ItemRef sword{kItemRefStoredPiece, 999};
    change.Set(0, 0, &sword);
    change.Open(true, true);
    change.SetInputFocus(true);
    const ItemRef spare{kItemRefStoredPiece, 999 + 3};
    ASSERT_TRUE(change.list.SelectByData(&spare, sizeof spare));
    CUIPrimPool::Get()->Open();
    change.Update();
    change.Update();
    DrawAndCompare([&] { change.Draw(); }, "equip_change_english", frameBox);
    // The rows start right under the list frame's top: a list title there would be
    // written over the first row's name, and its bar across the rows.
    EXPECT_EQ(change.list.titleGlyphCount, 0u) << "nothing but the row's name on the first row";

    // The preview as the screen draws it in the change list: the panel of the piece
    // under the hidden cursor and the list's blinking arrows.
    change.state = CPartWindow::kClosed;
    menu.previewOn = 1;
    menu.subMode = CMenuCharaEquip::kSubChange;
    menu.mode = CMenuCharaBase::kModeModel;
    menu.preview.ref = spare;
    const int panelBox[4] = {130, 60, 200, 150};
    CUIPrimPool::Get()->Open();
    DrawAndCompare([&] { menu.DrawMain(); }, "equip_preview_english", panelBox);
    EXPECT_FALSE(change.upArrow.IsHidden()) << "the spare is not the first row";

    change.state = CPartWindow::kOpen;
    change.Open(false, true);
    menu.Clear();
    CUIPrimPool::Destroy();
    DestroyMenuValuePool();
    ClearListElementPool();
    world.Stop();
}

namespace {

// A reward player 0 keeps until the battle's end.
void CollectForPause(std::uint8_t kind, std::uint16_t id, std::int32_t amount) {
    ASSERT_TRUE(CPlayerManager::GetInstance()->GetPlayer(0)->AddCollectedItem(MakeRewardForTest(kind, id, amount)));
}

} // namespace

// The pause screen's spoils page over a battle's gains (medals, two items, gold) and
// its battle information page of the generated test battle (a long title, the story
// step's note), each open at rest.
TEST_F(TextGlTest, ThePauseScreensSpoilsAndBattleInformation) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    static CListElement elements[512];
    SetListElementPool(512, elements);
    ASSERT_TRUE(CreateMenuValuePool(512));
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    CUIPrimPool::Get()->Open();
    CBattleEnv env;
    S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
    setup.scenarioId = 0;
    setup.sceneType = 1;
    setup.scenarioWord30 = 1;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    CBtlSnFixData scenario;
    scenario.Reset();
    scenario.id = 0;
    scenario.type = 1;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(scenario));
    auto block = std::make_unique<CGameSaveData>();
    block->Reset();
    block->gold = 1500;
    block->medals = 7;
    block->descriptionIndex = 1;
    SetCurrentGameData(block.get());
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetPlayer(0, 0, 0);
    CollectForPause(5, 0, 3);
    CollectForPause(1, 1, 4);
    CollectForPause(1, 2, 1);
    CollectForPause(0, 0, 250);

    auto bag = std::make_unique<CMenuBtlBag>();
    bag->Initialize();
    bag->Open(true, true);
    bag->Update();
    ASSERT_EQ(bag->list.count, 3u);
    const int titleBox[4] = {408 / 3, 144 / 3, 1020 / 3, 48 / 3};
    // The title's heading bar is a dark plate: only its glyphs are light.
    DrawAndCompare([&] { bag->Draw(); }, "pause_spoils", titleBox, 40);
    bag->Terminate();
    bag.reset();

    auto info = std::make_unique<CMenuBtlInfo>();
    info->Initialize();
    info->Open(true, true);
    info->Update();
    const int bodyBox[4] = {588 / 3, 392 / 3, 736 / 3, 40 / 3};
    DrawAndCompare([&] { info->Draw(); }, "pause_battle_information", bodyBox);
    info->Terminate();
    info.reset();

    CPlayerManager::Destroy();
    SetCurrentGameData(nullptr);
    CAllBtlSnFixData::Destroy();
    CBattleEnv::SetInstance(nullptr);
    CUIPrimPool::Destroy();
    DestroyMenuValuePool();
    ClearListElementPool();
}
