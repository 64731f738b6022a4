#pragma once
// Rows, boards and letters over the generated game text, a fresh game data block and
// the frame's sprite pool, with empty texture lists in every sheet handle (sprites then
// take their definitions' coordinates without a texture) and a font stand-in, so laid
// out glyphs show with their colours and positions.
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <cstdint>
#include <memory>

class PlateFixture : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        const SGeneratedTextOnce& text = GeneratedTextOnce();
        ASSERT_TRUE(text.written) << text.sink.Error();
        CloseDataArchive();
        WriteArchive(text.sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        block->equipmentBag.SetUsableCapacity(999);
        block->materialBag.SetUsableCapacity(150);
        UseLanguage(kLanguageEnglish);
        pool = CUIPrimPool::Create(CUIPrimPool::kDefaultSprites);
        ASSERT_NE(pool, nullptr);
        pool->Open();
        TextureList* empty = EmptyHudSheet();
        FaceIconSheet = MonsterIconSheet = HudGaugeSheet = MenuPartsSheet = LetterSheet = PortraitSheet = empty;
        CommendationIconSheet = DiarySheet = ResultSheet = empty;
        savedCommonSheet = CommonSheet;
        CommonSheet = empty;
    }
    void TearDown() override {
        FaceIconSheet = MonsterIconSheet = HudGaugeSheet = MenuPartsSheet = LetterSheet = PortraitSheet = nullptr;
        CommendationIconSheet = DiarySheet = ResultSheet = nullptr;
        CommonSheet = savedCommonSheet;
        CUIPrimPool::Destroy();
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        SetCurrentGameData(nullptr);
        PrimFixture::TearDown();
    }
    // Binds a plate to a line at (x, y) over the data, as a list update does.
    template <class Plate>
    void Bind(Plate& plate, CListLineCtrlWithFont& line, const void* data, float x, float y, bool enabled = true) {
        line.x = x;
        line.y = y;
        line.data = data;
        line.SetPlate(&plate);
        plate.enabled = enabled;
        plate.Update(data, enabled);
    }
    // A frame: the queue and the pool emptied.
    void NewFrame() {
        list->ResetQueue();
        pool->Open();
    }

    static bool Shown(const CPrim& p) { return !p.IsHidden(); }
    static std::uint32_t CountShown(const CPrimSprt* s, std::uint32_t n) {
        std::uint32_t shown = 0;
        for (std::uint32_t i = 0; i < n; ++i) shown += Shown(s[i]) ? 1 : 0;
        return shown;
    }
    // The colour of the first shown glyph, as a text colour index (-1 for none).
    static std::int32_t ColourOf(const CPrimSprt* s, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!Shown(s[i])) continue;
            for (std::uint32_t c = 0; c < 57; ++c) {
                if (s[i].color == GetTextColor(c)) return static_cast<std::int32_t>(c);
            }
            return -2;
        }
        return -1;
    }
    // Shown glyphs that are not the drawer's blank (padding shows blanks).
    static std::uint32_t CountInked(const CPrimSprt* s, std::uint32_t n) {
        const CTextDrawer* drawer = CTextDrawer::Get();
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < n; ++i) k += Shown(s[i]) && !drawer->IsSpaceGlyphSprite(s[i]) ? 1 : 0;
        return k;
    }
    // The left edge of the first inked glyph, and a text's measured width: a text
    // right-aligned at x starts at x less its width.
    static float LeftOfInked(const CPrimSprt* s, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (Shown(s[i]) && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i])) return s[i].rect[0];
        }
        return -1.0f;
    }
    static float TextWidth(const char* text, float w, float h) {
        const float size[2] = {w, h};
        float extent[2] = {0.0f, 0.0f};
        CTextDrawer::Get()->Measure(text, size, 0.0f, extent, 1920.0f);
        return extent[0];
    }
    // Whether the draw list queued a block that starts at p.
    bool Queued(const void* p) const {
        for (std::uint32_t i = 0; i < list->Count(); ++i) {
            if (list->Entries()[i].first == p) return true;
        }
        return false;
    }
    // Whether a sprite shows definition d (its texel rectangle).
    static bool ShowsDef(const CPrimSprt& s, const SpriteDef& d) {
        const float sw = d.sheetWidth, sh = d.sheetHeight;
        const auto near = [](float a, float b) { return a - b < 1e-5f && b - a < 1e-5f; };
        return near(s.uv[0], d.x / sw) && near(s.uv[1], d.y / sh) && near(s.uv[2], (d.x + d.w) / sw) &&
               near(s.uv[3], (d.y + d.h) / sh);
    }
    static bool ShowsCommon(const CPrimSprt& s, std::int32_t n) { return Shown(s) && ShowsDef(s, GetCommonSpriteDef(n)); }

    std::unique_ptr<CGameSaveData> block;
    CUIPrimPool* pool = nullptr;
    TextureList* savedCommonSheet = nullptr;
};
