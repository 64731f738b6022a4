/*
 * Holds the sprite definition tables of six menu sheets, the pointers to their textures, and the
 * lookups that turn an actor or a monster into a cell. The tables are computed at compile time, so
 * definitions can be fetched whether or not a texture is loaded; the sheet pointers are separate
 * state, filled and cleared by the load and release pairs at the end. Drawing code combines the
 * two halves, taking a definition from here and the matching sheet pointer. The Get...Sprite(n)
 * accessors assert their index, while the actor and monster lookups report a missing picture with
 * null or -1.
 */
#include "game/ui/hud/MenuSheets.h"

#include "game/data/CharacterFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/main/Main.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"
#include "source/system/Settings.h"

#include <array>

// These pointers are the state shared between the load and release functions and the layout code.
// The functions take their addresses, so a null check on the pointer tells whether there is a
// sheet to draw from.
TextureList* MenuPartsSheet = nullptr;
TextureList* LetterSheet = nullptr;
TextureList* PortraitSheet = nullptr;
TextureList* CommendationIconSheet = nullptr;
TextureList* DiarySheet = nullptr;
TextureList* ResultSheet = nullptr;

namespace {

using U16 = std::uint16_t;

// Arguments follow the field order of SpriteDef: texture index within the sheet, definition
// number, cell rectangle, then the size of the whole texture. In the tables below the number
// equals the array index.
constexpr SpriteDef Cell(U16 texture, U16 n, U16 x, U16 y, U16 w, U16 h, U16 sw, U16 sh) {
    return {texture, n, x, y, w, h, sw, sh};
}

// One 1024 x 512 texture: the badges and mail icons along the top, the small parts,
// the balloon and the recipe slot cells under them, the two banners at the bottom.
constexpr std::array<SpriteDef, kMenuPartsSpriteCount> kMenuParts = [] {
    std::array<SpriteDef, kMenuPartsSpriteCount> t{};
    // Writes by definition number, so the calls can follow the texture's layout instead of numeric
    // order. All 28 numbers must be covered, since one left out would stay a zero-sized cell. A
    // number past the end does not compile, because the table is a constant expression.
    auto put = [&t](U16 n, U16 x, U16 y, U16 w, U16 h) { t[n] = Cell(0, n, x, y, w, h, 1024, 512); };
    put(0, 0, 0, 96, 96);
    put(1, 96, 0, 96, 96);
    put(5, 192, 0, 96, 96);
    put(6, 288, 0, 96, 96);
    put(2, 384, 0, 48, 48);
    put(3, 432, 0, 40, 40);
    put(4, 472, 0, 40, 40);
    put(11, 512, 0, 72, 60);
    put(18, 584, 0, 48, 48);
    // Definitions 7..10 stand at x = 632, 680, 728 and 776; the next loop continues the row with
    // 12..15 from 824 and ends at 1016, inside the 1024-wide texture.
    for (U16 i = 0; i < 4; ++i) put(static_cast<U16>(7 + i), static_cast<U16>(632 + 48 * i), 0, 48, 48);
    for (U16 i = 0; i < 4; ++i) put(static_cast<U16>(12 + i), static_cast<U16>(824 + 48 * i), 0, 48, 48);
    // The five 48 x 48 cells that open the second row. Their numbers have gaps because 18 and 20
    // have other sizes or places and are put separately.
    const U16 small[] = {16, 17, 19, 21, 22};
    for (U16 i = 0; i < 5; ++i) put(small[i], static_cast<U16>(48 * i), 96, 48, 48);
    put(20, 240, 96, 256, 128);
    // Definitions 25..27 at x = 496, 592 and 688, directly right of the balloon, which ends at 240
    // + 256 = 496.
    for (U16 k = 0; k < 3; ++k) put(static_cast<U16>(25 + k), static_cast<U16>(496 + 96 * k), 96, 96, 60);
    put(23, 0, 224, 384, 96);
    put(24, 384, 224, 384, 96);
    return t;
}();

// The paper on its own 1024 x 1024 texture; the notice picture, the stamp and the
// small icons on a 1024 x 512 one.
constexpr std::array<SpriteDef, kLetterSpriteCount> kLetter = {
    Cell(0, 0, 0, 0, 960, 624, 1024, 1024),   Cell(1, 1, 384, 0, 408, 408, 1024, 512),
    Cell(1, 2, 0, 0, 384, 456, 1024, 512),    Cell(1, 3, 792, 0, 60, 60, 1024, 512),
    Cell(1, 4, 852, 0, 60, 60, 1024, 512),    Cell(1, 5, 912, 0, 60, 60, 1024, 512),
};

// 288 x 288, seven to a row of one 2048 x 2048 texture.
constexpr std::array<SpriteDef, kPortraitCount> kPortraits = [] {
    std::array<SpriteDef, kPortraitCount> t{};
    // Column is i % 7 and row is i / 7: cell 9 is column 2, row 1, at (576, 288). Seven cells take
    // 2016 of the 2048 pixels, so an eighth would not fit.
    for (U16 i = 0; i < kPortraitCount; ++i)
        t[i] = Cell(0, i, static_cast<U16>(288 * (i % 7)), static_cast<U16>(288 * (i / 7)), 288, 288, 2048, 2048);
    return t;
}();

// 120 x 120, seventeen to a row of one 2048 x 1024 texture.
constexpr std::array<SpriteDef, kCommendationIconCount> kCommendationIcons = [] {
    std::array<SpriteDef, kCommendationIconCount> t{};
    // Cell 20 is column 3, row 1, at (360, 120). Seventeen cells take 2040 of the 2048 pixels in a
    // row.
    for (U16 i = 0; i < kCommendationIconCount; ++i)
        t[i] = Cell(0, i, static_cast<U16>(120 * (i % 17)), static_cast<U16>(120 * (i / 17)), 120, 120, 2048, 1024);
    return t;
}();

// The panels (11, 12) and labels (13, 14) the diary rows name; the others are small
// parts of the diary screens.
constexpr std::array<SpriteDef, kDiarySpriteCount> kDiary = [] {
    std::array<SpriteDef, kDiarySpriteCount> t{};
    for (U16 i = 0; i < 11; ++i) t[i] = Cell(0, i, static_cast<U16>(48 * i), 192, 48, 48, 1024, 512);
    t[11] = Cell(0, 11, 0, 0, 492, 120, 1024, 512);
    t[12] = Cell(0, 12, 492, 0, 492, 120, 1024, 512);
    t[13] = Cell(0, 13, 0, 120, 360, 72, 1024, 512);
    t[14] = Cell(0, 14, 360, 120, 360, 72, 1024, 512);
    t[15] = Cell(0, 15, 0, 240, 372, 128, 1024, 512);
    t[16] = Cell(0, 16, 372, 240, 398, 156, 1024, 512);
    // Each pass adds a pair of labels side by side, 160 x 48 and 200 x 40. The first pass fills 17
    // and 18 at x = 0 and 160, the second 19 and 20 at x = 360 and 520.
    for (U16 k = 0; k < 2; ++k) {
        t[17 + 2 * k] = Cell(0, static_cast<U16>(17 + 2 * k), static_cast<U16>(360 * k), 400, 160, 48, 1024, 512);
        t[18 + 2 * k] = Cell(0, static_cast<U16>(18 + 2 * k), static_cast<U16>(360 * k + 160), 400, 200, 40, 1024, 512);
    }
    // The one cell of this table on the sheet's second texture, which is 512 x 512, so its texture
    // index and size differ from the rest.
    t[21] = Cell(1, 21, 0, 0, 480, 270, 512, 512);
    return t;
}();

// The result sheet: 0 the result menu's background, 1 the gold icon the result rows
// draw, 2..5 the page headers of pages 0..3.
constexpr std::array<SpriteDef, kResultSpriteCount> kResultSheet = {
    Cell(0, 0, 0, 0, 1080, 732, 2048, 1024),     Cell(0, 1, 1800, 0, 120, 108, 2048, 1024),
    Cell(0, 2, 1080, 0, 360, 72, 2048, 1024),    Cell(0, 3, 1440, 0, 360, 72, 2048, 1024),
    Cell(0, 4, 1080, 72, 360, 72, 2048, 1024),   Cell(0, 5, 1440, 72, 360, 72, 2048, 1024)};

// Base monster ids 0..112 to commendation icons; -1 none.
constexpr std::array<std::int8_t, 113> kCommendationIconOf = [] {
    std::array<std::int8_t, 113> t{};
    // Zero is a valid icon, so every entry is set to -1 before the runs; ids they skip, such as 10
    // or 13, then report no icon.
    for (auto& v : t) v = -1;
    std::int8_t next = 0;
    // Gives consecutive icons to consecutive ids, with `next` carrying over from run to run. Ids
    // 0..9 get icons 0..9, 11 and 12 get 10 and 11, and 16 gets 12. The order of the calls
    // therefore matters: widening one run shifts the icons of all later ones. The last run ends at
    // icon 82, which matches the 83 cells of the sheet.
    auto run = [&](int from, int to) {
        for (int id = from; id <= to; ++id) t[id] = next++;
    };
    run(0, 9);
    run(11, 12);
    run(16, 16);
    run(18, 31);
    run(34, 34);
    run(36, 36);
    run(39, 40);
    run(42, 68);
    run(71, 72);
    run(75, 77);
    run(79, 80);
    run(82, 84);
    run(86, 88);
    run(90, 93);
    run(95, 102);
    // The remaining ids reuse icons the runs have already given out and do not advance `next`. Id
    // 74 shares icon 74 with id 93, and id 78 shares icon 42 with id 53.
    t[74] = 74;
    t[78] = 42;
    t[81] = 32;
    t[108] = 73;
    t[109] = 78;
    t[110] = 55;
    t[111] = 81;
    t[112] = 54;
    return t;
}();

} // namespace

// The five accessors from here on return references into constant tables, so the result stays
// valid for the whole run and does not depend on the sheet being loaded.
const SpriteDef& GetMenuPartsSprite(std::uint32_t n) {
    OVT_ASSERT(n < kMenuPartsSpriteCount);
    return kMenuParts[n];
}
const SpriteDef& GetLetterSprite(std::uint32_t n) {
    OVT_ASSERT(n < kLetterSpriteCount);
    return kLetter[n];
}
const SpriteDef& GetPortraitSprite(std::uint32_t n) {
    OVT_ASSERT(n < kPortraitCount);
    return kPortraits[n];
}
const SpriteDef& GetCommendationIconSprite(std::uint32_t n) {
    OVT_ASSERT(n < kCommendationIconCount);
    return kCommendationIcons[n];
}
const SpriteDef& GetDiarySprite(std::uint32_t n) {
    OVT_ASSERT(n < kDiarySpriteCount);
    return kDiary[n];
}
const SpriteDef& GetResultGoldIconSprite() { return kResultSheet[1]; }
// The pointer carries no length, so callers must keep their index below kResultSpriteCount. The
// same holds for the tables returned below and their own counts.
const SpriteDef* ResultSheetSpriteTable() { return kResultSheet.data(); }

const SpriteDef* MenuPartsSpriteTable() { return kMenuParts.data(); }
const SpriteDef* LetterSpriteTable() { return kLetter.data(); }
const SpriteDef* PortraitSpriteTable() { return kPortraits.data(); }
const SpriteDef* CommendationIconSpriteTable() { return kCommendationIcons.data(); }
const SpriteDef* DiarySpriteTable() { return kDiary.data(); }

// Goes from actor id to record, to the record's icon kind, to a cell. Each stage that fails ends
// in null: an id out of range, no table, no record, a record with its own id out of range, or a
// kind without a picture.
const SpriteDef* GetActorFaceSprite(std::int32_t actorId) {
    if (actorId < 0 || actorId > 99) return nullptr;
    const CAllActorFixData* table = CAllActorFixData::GetInstance();
    const CActorFixData* actor = table ? table->GetById(actorId) : nullptr;
    if (!actor || actor->id < 0 || actor->id > 99) return nullptr;
    const std::int32_t kind = actor->icon;
    if (kind < 0 || kind > 37 || kind == 18) return nullptr;
    // Kind 18 has no cell, so the kinds above it move down by one: 17 stays cell 17, 19 becomes
    // 18, and 37 becomes 36, the last of the 37 cells.
    return &kPortraits[static_cast<std::uint32_t>(kind < 18 ? kind : kind - 1)];
}

std::int32_t GetCommendationIcon(std::int32_t baseMonsterId) {
    if (baseMonsterId < 0 || baseMonsterId >= static_cast<std::int32_t>(kCommendationIconOf.size())) return -1;
    return kCommendationIconOf[static_cast<std::uint32_t>(baseMonsterId)];
}

// Resolves the id to its base monster first, so monsters with the same base share an icon. The -1
// of GetCommendationIcon becomes null here.
const SpriteDef* GetMonsterIconSpriteC(std::int32_t monsterId) {
    const std::int32_t icon =
        GetCommendationIcon(static_cast<std::int32_t>(ResolveMonsterBaseId(static_cast<std::uint32_t>(monsterId))));
    return icon < 0 || icon >= static_cast<std::int32_t>(kCommendationIconCount) ? nullptr
                                                                                 : &kCommendationIcons[static_cast<std::uint32_t>(icon)];
}

void LoadMenuPartsSheet() { LoadSharedUiHandle(&MenuPartsSheet, kHandleMenuPartsSheet); }
void ReleaseMenuPartsSheet() { ReleaseTexture(&MenuPartsSheet); }
void LoadLetterSheet() { LoadSharedUiHandle(&LetterSheet, kHandleLetterSheet); }
void ReleaseLetterSheet() { ReleaseTexture(&LetterSheet); }
// Fills PortraitSheet, the pointer that goes with GetPortraitSprite and GetActorFaceSprite.
void LoadFaceSheet() { LoadSharedUiHandle(&PortraitSheet, kHandlePortraitSheet); }
void ReleaseFaceSheet() { ReleaseTexture(&PortraitSheet); }
// Fills CommendationIconSheet, the texture behind both GetCommendationIconSprite and
// GetMonsterIconSpriteC.
void LoadMonsterIconSheetC() { LoadSharedUiHandle(&CommendationIconSheet, kHandleCommendationIconSheet); }
void ReleaseMonsterIconSheetC() { ReleaseTexture(&CommendationIconSheet); }
// Fills DiarySheet. The diary and the candidate panels share this one pointer, so a release
// affects both.
void LoadCandidateSheet() { LoadSharedUiHandle(&DiarySheet, kHandleDiarySheet); }
void ReleaseCandidateSheet() { ReleaseTexture(&DiarySheet); }
// Fills ResultSheet, which goes with ResultSheetSpriteTable and GetResultGoldIconSprite.
void LoadLanguagePicture() { LoadSharedUiHandle(&ResultSheet, kHandleResultSheet); }
void ReleaseLanguagePicture() { ReleaseTexture(&ResultSheet); }
