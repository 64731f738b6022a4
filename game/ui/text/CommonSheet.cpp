/*
 * Holds the sprites the menus share: where each numbered sprite lies on its texture, how stretched
 * frames are cut into caps and middle, and the loaded sheet itself. The rectangles are turned once
 * into two tables of sprite definitions, and GetCommonSpriteDef picks the table by text language.
 * The Apply functions copy a style and the sprite's sheet size into a primitive, and
 * SetupScrollBar builds a whole bar that way. InitCommonUIResources has to load CommonSheet before
 * a bar is set up with it, and TermCommonUIResources releases it.
 */
#include "game/ui/text/CommonSheet.h"

#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <cstddef>

// Null while no sheet is loaded. InitCommonUIResources fills it and TermCommonUIResources releases
// it; SetupScrollBar hands its current value to the primitives.
TextureList* CommonSheet = nullptr;

namespace {

// Set while the common resources are initialised: only then does the term release them.
void* g_commonResourcesMarker = nullptr;

// A sprite's place on its texture in pixels: the top left corner, then width and height.
struct SheetRect {
    std::uint16_t x, y, w, h;
};

// The index is the sprite number, so the order is fixed: an entry added in the middle would shift
// the sprites after it. Entries 142 to 145 each start at 0, 0 because they have small textures of
// their own. Entries 146 to 241 lie on the language texture and stay within its 512 pixel width
// here.
constexpr SheetRect kLatinRects[kCommonSpriteCount] = {
    {880, 720, 40, 32}, {252, 714, 32, 40}, {736, 716, 32, 40}, {768, 716, 40, 32}, {880, 672, 64, 48},
    {540, 688, 48, 48}, {688, 640, 72, 64}, {368, 40, 128, 72}, {544, 616, 72, 72}, {688, 704, 48, 48},
    {920, 720, 24, 32}, {968, 752, 32, 32}, {164, 754, 32, 32}, {196, 754, 32, 32}, {228, 754, 32, 32},
    {476, 724, 32, 32}, {872, 752, 32, 32}, {604, 752, 32, 32}, {700, 752, 32, 32}, {904, 752, 32, 32},
    {936, 752, 32, 32}, {412, 724, 32, 32}, {668, 752, 32, 32}, {348, 724, 32, 32}, {284, 724, 32, 32},
    {316, 724, 32, 32}, {380, 724, 32, 32}, {444, 724, 32, 32}, {184, 584, 104, 8}, {880, 172, 40, 16},
    {452, 616, 48, 24}, {648, 556, 24, 32}, {452, 592, 24, 24}, {960, 288, 64, 64}, {960, 352, 64, 64},
    {960, 416, 64, 64}, {960, 480, 64, 64}, {796, 592, 64, 64}, {52, 708, 40, 48}, {92, 708, 40, 48},
    {628, 712, 40, 40}, {920, 0, 96, 96}, {944, 576, 80, 96}, {96, 504, 88, 96}, {480, 520, 88, 96},
    {984, 712, 40, 40}, {172, 714, 40, 40}, {508, 724, 32, 32}, {808, 732, 32, 32}, {840, 732, 32, 32},
    {540, 736, 32, 32}, {0, 748, 32, 32}, {132, 748, 32, 32}, {768, 748, 32, 32}, {572, 752, 32, 32},
    {636, 752, 32, 32}, {616, 640, 72, 72}, {192, 40, 176, 64}, {588, 712, 40, 40}, {212, 714, 40, 40},
    {944, 712, 40, 40}, {132, 708, 40, 40}, {184, 592, 120, 62}, {568, 520, 80, 96}, {976, 192, 48, 48},
    {864, 576, 80, 96}, {648, 520, 24, 36}, {148, 600, 32, 48}, {880, 112, 36, 60}, {32, 756, 56, 16},
    {944, 672, 72, 40}, {0, 708, 52, 40}, {192, 0, 504, 40}, {696, 0, 112, 112}, {808, 0, 112, 112},
    {0, 648, 60, 60}, {60, 648, 60, 60}, {496, 40, 96, 96}, {592, 40, 96, 96}, {920, 96, 96, 96},
    {192, 104, 96, 96}, {288, 112, 96, 96}, {384, 112, 96, 96}, {688, 112, 96, 96}, {784, 112, 96, 96},
    {0, 120, 96, 96}, {96, 120, 96, 96}, {480, 136, 96, 96}, {576, 136, 96, 96}, {880, 192, 96, 96},
    {192, 200, 96, 96}, {288, 208, 96, 96}, {384, 208, 96, 96}, {304, 592, 148, 48}, {672, 208, 96, 96},
    {768, 208, 96, 96}, {0, 216, 96, 96}, {96, 216, 96, 96}, {480, 232, 96, 96}, {576, 232, 96, 96},
    {864, 288, 96, 96}, {192, 296, 96, 96}, {288, 304, 96, 96}, {384, 304, 96, 96}, {672, 304, 96, 96},
    {768, 304, 96, 96}, {0, 312, 96, 96}, {96, 312, 96, 96}, {480, 328, 96, 96}, {576, 328, 96, 96},
    {648, 592, 148, 48}, {864, 384, 96, 96}, {192, 392, 96, 96}, {288, 400, 96, 96}, {384, 400, 96, 96},
    {672, 400, 96, 96}, {768, 400, 96, 96}, {0, 408, 96, 96}, {96, 408, 96, 96}, {480, 424, 96, 96},
    {576, 424, 96, 96}, {864, 480, 96, 96}, {192, 488, 96, 96}, {288, 496, 96, 96}, {384, 496, 96, 96},
    {672, 496, 96, 96}, {768, 496, 96, 96}, {0, 600, 148, 48}, {0, 504, 96, 96}, {120, 648, 60, 60},
    {976, 240, 48, 48}, {304, 640, 240, 24}, {180, 654, 60, 60}, {240, 654, 60, 60}, {760, 656, 60, 60},
    {300, 664, 60, 60}, {360, 664, 60, 60}, {420, 664, 60, 60}, {480, 664, 60, 60}, {820, 672, 60, 60},
    {960, 544, 48, 28}, {0, 0, 192, 120}, {0, 0, 48, 48}, {0, 0, 176, 24}, {0, 0, 24, 56},
    {0, 0, 48, 48}, {80, 828, 80, 72}, {0, 716, 80, 72}, {80, 756, 80, 72}, {160, 764, 80, 72},
    {0, 788, 80, 72}, {96, 684, 80, 72}, {176, 692, 80, 72}, {480, 628, 32, 48}, {480, 580, 32, 48},
    {0, 924, 60, 60}, {0, 156, 96, 80}, {92, 948, 32, 32}, {236, 976, 32, 32}, {480, 152, 32, 32},
    {480, 184, 32, 32}, {124, 964, 32, 32}, {156, 964, 32, 32}, {92, 980, 32, 32}, {188, 980, 32, 32},
    {480, 312, 32, 32}, {480, 376, 32, 32}, {480, 216, 32, 32}, {160, 836, 64, 32}, {0, 860, 64, 32},
    {60, 980, 32, 32}, {160, 868, 64, 32}, {0, 892, 64, 32}, {480, 344, 32, 32}, {60, 948, 32, 32},
    {480, 120, 32, 32}, {256, 692, 40, 32}, {256, 724, 40, 32}, {480, 248, 32, 32}, {480, 280, 32, 32},
    {240, 764, 56, 32}, {240, 796, 56, 32}, {480, 408, 32, 32}, {480, 440, 32, 32}, {480, 472, 32, 32},
    {480, 504, 32, 32}, {488, 548, 24, 32}, {192, 900, 36, 32}, {240, 828, 48, 32}, {96, 156, 96, 80},
    {64, 900, 64, 48}, {128, 900, 64, 32}, {128, 932, 60, 32}, {236, 860, 60, 80}, {356, 664, 12, 24},
    {344, 664, 12, 24}, {192, 180, 96, 96}, {288, 180, 96, 96}, {384, 180, 96, 96}, {0, 236, 96, 96},
    {96, 236, 96, 96}, {192, 276, 96, 96}, {288, 276, 96, 96}, {384, 276, 96, 96}, {0, 332, 96, 96},
    {96, 332, 96, 96}, {192, 372, 96, 96}, {288, 372, 96, 96}, {384, 372, 96, 96}, {0, 428, 96, 96},
    {96, 428, 96, 96}, {192, 468, 96, 96}, {288, 468, 96, 96}, {384, 468, 96, 96}, {0, 524, 96, 96},
    {96, 524, 96, 96}, {192, 564, 96, 96}, {288, 564, 96, 96}, {384, 564, 96, 96}, {0, 620, 96, 96},
    {428, 928, 84, 96}, {188, 932, 48, 48}, {96, 620, 96, 32}, {96, 652, 96, 32}, {192, 660, 96, 32},
    {236, 940, 36, 36}, {440, 844, 72, 84}, {440, 760, 72, 84}, {440, 676, 72, 84}, {368, 844, 72, 84},
    {368, 760, 72, 84}, {368, 676, 72, 84}, {356, 940, 72, 84}, {296, 856, 72, 84}, {296, 772, 72, 84},
    {296, 688, 72, 84}, {284, 940, 72, 84}, {268, 0, 240, 60}, {268, 60, 240, 60}, {0, 96, 240, 60},
    {240, 120, 240, 60}, {0, 0, 268, 96}, {0, 0, 948, 828}, {768, 828, 120, 120}, {948, 288, 60, 48},
    {948, 0, 72, 72}, {948, 72, 72, 72}, {948, 144, 72, 72}, {948, 216, 72, 72}, {948, 336, 48, 48},
    {948, 384, 48, 48}, {0, 828, 128, 128}, {128, 828, 128, 128}, {256, 828, 128, 128}, {384, 828, 128, 128},
    {512, 828, 128, 128}, {640, 828, 128, 128}, {768, 948, 256, 48}, {864, 864, 160, 160},
};

// Numbers 146..241 of the Korean and Traditional Chinese table.
constexpr std::uint32_t kAsianFirst = 146;
constexpr std::uint32_t kAsianLast = 241;
// Index 0 is sprite 146. The left arrow of the option plates, sprite 153, is therefore entry 7,
// {988, 48, 32, 48}, where the Latin table has {480, 628, 32, 48}. A sprite keeps its number in
// both tables, but its place and sometimes its size differ.
constexpr SheetRect kAsianRects[kAsianLast - kAsianFirst + 1] = {
    {400, 396, 80, 72}, {80, 368, 80, 72}, {160, 396, 80, 72}, {240, 396, 80, 72}, {320, 396, 80, 72},
    {840, 348, 80, 72}, {0, 368, 80, 72}, {988, 48, 32, 48}, {988, 0, 32, 48}, {480, 432, 60, 60},
    {96, 288, 96, 80}, {540, 496, 32, 32}, {572, 496, 32, 32}, {444, 468, 32, 32}, {892, 484, 32, 32},
    {956, 468, 32, 32}, {32, 472, 32, 32}, {0, 472, 32, 32}, {508, 492, 32, 32}, {604, 496, 32, 32},
    {636, 496, 32, 32}, {860, 484, 32, 32}, {828, 452, 64, 32}, {892, 452, 64, 32}, {988, 468, 32, 32},
    {540, 464, 64, 32}, {604, 464, 64, 32}, {668, 496, 32, 32}, {796, 464, 32, 32}, {412, 468, 32, 32},
    {372, 468, 40, 32}, {332, 468, 40, 32}, {64, 472, 32, 32}, {828, 484, 32, 32}, {220, 468, 56, 32},
    {276, 468, 56, 32}, {924, 484, 32, 32}, {96, 488, 32, 32}, {128, 488, 32, 32}, {476, 492, 32, 32},
    {668, 464, 64, 32}, {0, 440, 96, 32}, {840, 420, 128, 32}, {0, 288, 96, 80}, {96, 440, 64, 48},
    {732, 464, 64, 32}, {160, 468, 60, 32}, {960, 156, 60, 80}, {192, 96, 12, 24}, {204, 96, 12, 24},
    {508, 60, 96, 96}, {604, 60, 96, 96}, {700, 60, 96, 96}, {796, 60, 96, 96}, {892, 60, 96, 96},
    {0, 96, 96, 96}, {96, 96, 96, 96}, {192, 120, 96, 96}, {288, 120, 96, 96}, {384, 120, 96, 96},
    {480, 156, 96, 96}, {576, 156, 96, 96}, {672, 156, 96, 96}, {768, 156, 96, 96}, {864, 156, 96, 96},
    {0, 192, 96, 96}, {96, 192, 96, 96}, {192, 216, 96, 96}, {288, 216, 96, 96}, {384, 216, 96, 96},
    {480, 252, 96, 96}, {576, 252, 96, 96}, {672, 252, 96, 96}, {768, 252, 96, 96}, {864, 252, 84, 96},
    {968, 420, 48, 48}, {540, 432, 96, 32}, {636, 432, 96, 32}, {732, 432, 96, 32}, {988, 96, 36, 36},
    {948, 252, 72, 84}, {192, 312, 72, 84}, {264, 312, 72, 84}, {336, 312, 72, 84}, {408, 312, 72, 84},
    {948, 336, 72, 84}, {480, 348, 72, 84}, {552, 348, 72, 84}, {624, 348, 72, 84}, {696, 348, 72, 84},
    {768, 348, 72, 84}, {268, 0, 240, 60}, {508, 0, 240, 60}, {748, 0, 240, 60}, {268, 60, 240, 60},
    {0, 0, 268, 96},
};

// Texture and sheet size by number, the same in both tables but for the width of the
// language texture.
SpriteDef CommonDef(std::uint32_t n, SheetRect r, bool latin) {
    // The starting values serve the numbers above 241, apart from the emblem sprite, which the
    // first test sends to texture 0 whatever its number.
    std::uint16_t texture = 6, sw = 1024, sh = 1024;
    // The order of the tests matters: 142 to 145 have to be caught one by one before the range
    // test up to 241, which would otherwise put them on texture 5. Sprite 153 reaches that range
    // test and gets a sheet of 512 by 1024 for Latin, 1024 by 1024 otherwise.
    if (n <= 141 || n == static_cast<std::uint32_t>(kAlchemistEmblemSprite)) texture = 0;
    else if (n == 142) texture = 1, sw = 64, sh = 64;
    else if (n == 143) texture = 2, sw = 256, sh = 32;
    else if (n == 144) texture = 3, sw = 32, sh = 64;
    else if (n == 145) texture = 4, sw = 64, sh = 64;
    else if (n <= kAsianLast) texture = 5, sw = latin ? 512 : 1024;
    return {texture, static_cast<std::uint16_t>(n), r.x, r.y, r.w, r.h, sw, sh};
}

// Both languages are built together, so a change of text language just selects the other table and
// nothing is rebuilt.
struct CommonTables {
    SpriteDef latin[kCommonSpriteCount];
    SpriteDef asian[kCommonSpriteCount];
    CommonTables() {
        for (std::uint32_t n = 0; n < kCommonSpriteCount; ++n) {
            latin[n] = CommonDef(n, kLatinRects[n], true);
            // Numbers outside 146 to 241 share the Latin rectangles; inside, the table index is
            // the number less 146. Both bounds are needed, as the subtraction is unsigned and
            // would wrap for a smaller number.
            const bool own = n >= kAsianFirst && n <= kAsianLast;
            asian[n] = CommonDef(n, own ? kAsianRects[n - kAsianFirst] : kLatinRects[n], false);
        }
    }
};

const CommonTables& GetCommonTables() {
    // Built on the first call and kept until the program ends, so pointers and references into the
    // tables stay valid after they are handed out.
    static const CommonTables tables;
    return tables;
}

// The index is the style number callers pass to GetNineSliceStyle, so new styles go at the end.
constexpr NineSliceStyle kNineSlice[kNineSliceStyles] = {
    {16, 8, 16, 16, 8, 16, 1},   {44, 8, 44, 44, 8, 44, 1},   {36, 8, 36, 32, 32, 32, 1}, {40, 8, 40, 36, 24, 36, 1},
    {20, 8, 20, 20, 8, 20, 1},   {20, 8, 20, 20, 8, 20, 1},   {8, 8, 8, 24, 8, 24, 1},    {8, 8, 8, 12, 8, 12, 1},
    {20, 8, 20, 20, 8, 20, 1},   {36, 8, 36, 32, 32, 32, 1},  {40, 8, 40, 36, 24, 36, 1}, {36, 8, 36, 32, 32, 32, 1},
    {20, 8, 20, 20, 8, 20, 1},   {36, 8, 40, 56, 8, 40, 1},   {48, 8, 48, 48, 8, 48, 1},  {40, 16, 40, 48, 8, 48, 1},
    {40, 16, 40, 48, 8, 48, 1},  {44, 8, 44, 44, 8, 44, 1},   {32, 8, 32, 32, 8, 32, 1},  {188, 8, 188, 188, 8, 188, 1},
    {92, 8, 92, 60, 8, 60, 1},   {88, 12, 72, 48, 12, 60, 1},
};

// Also indexed by style number. Styles 6 and 7 serve the scroll bar: their 8, 8 and 8 add up to
// 24, the height of sprites 194 and 195, so the caps keep their size while the middle stretches.
constexpr ThreeSliceStyle kThreeSlice[kThreeSliceStyles] = {
    {64, 4, 4, 1, 1},    {52, 16, 52, 1, 1},  {60, 8, 60, 1, 1},   {56, 8, 8, 1, 1},     {64, 4, 4, 1, 1},
    {84, 8, 84, 1, 1},   {8, 8, 8, 1, 0},     {8, 8, 8, 1, 0},     {20, 8, 20, 1, 1},    {48, 8, 48, 1, 1},
    {16, 8, 16, 1, 1},   {28, 8, 36, 1, 1},   {24, 8, 24, 1, 1},   {8, 32, 8, 1, 1},     {124, 24, 44, 1, 1},
    {60, 8, 8, 1, 1},    {112, 8, 64, 1, 1},  {100, 8, 64, 1, 1},  {112, 8, 64, 1, 1},   {32, 8, 32, 1, 1},
    {60, 6, 6, 1, 1},    {48, 16, 48, 1, 1},  {40, 16, 40, 1, 1},  {40, 16, 40, 1, 1},   {32, 16, 28, 1, 1},
    {72, 8, 40, 1, 1},   {72, 8, 40, 1, 1},   {40, 8, 72, 1, 1},   {40, 8, 72, 1, 1},    {112, 8, 64, 1, 1},
    {64, 4, 4, 1, 1},    {32, 8, 64, 1, 1},   {16, 8, 48, 1, 1},   {40, 8, 48, 1, 1},    {40, 8, 48, 1, 1},
    {144, 8, 144, 1, 1}, {56, 16, 56, 1, 1},  {80, 8, 128, 1, 1},  {80, 8, 128, 1, 1},   {144, 8, 144, 1, 1},
    {8, 8, 8, 1, 1},     {120, 16, 120, 1, 1}, {40, 8, 60, 1, 1},
};

// The plate is cut from the reward log's text strip, whose caps it shares.
constexpr ThreeSliceStyle kDestinationPlate = {40, 8, 48, 1, 1};

constexpr std::int32_t kScrollThumbSprite = 194;
constexpr std::int32_t kScrollTrackSprite = 195;
constexpr std::uint32_t kScrollTrackStyle = 7;
constexpr std::uint32_t kScrollThumbStyle = 6;

} // namespace

const SpriteDef* GetCommonIconSprite(std::int32_t icon) {
    // Icon number to sprite number; the order is not a plain run, for example icon 7 is sprite 166
    // and icon 9 is 164. Icons 21 and 22 hold -1, for no sprite.
    static constexpr std::int16_t kIconSprites[25] = {157, 158, 159, 160, 161, 162, 163, 166, 167, 164, 165, 168, 171,
                                                      169, 172, 170, 173, 176, 177, 174, 175, -1,  -1,  178, 179};
    // The range is tested before the table is read. The caller has to handle null, both for a
    // number outside 0 to 24 and for an icon without a sprite.
    if (icon < 0 || icon >= 25 || kIconSprites[icon] < 0) return nullptr;
    return &GetCommonSpriteDef(kIconSprites[icon]);
}

// Answers the first of kCommonSpriteCount entries, indexed by sprite number. The language is the
// caller's choice here, not the current one.
const SpriteDef* CommonSpriteTable(bool latin) {
    return latin ? GetCommonTables().latin : GetCommonTables().asian;
}

// The language is asked on each call, so a reference taken before a language change still
// describes the old table's rectangle and has to be fetched again.
const SpriteDef& GetCommonSpriteDef(std::int32_t number) {
    OVT_ASSERT(number >= 0 && static_cast<std::uint32_t>(number) < kCommonSpriteCount);
    return CommonSpriteTable(IsLatinScriptLanguage())[number];
}

void InitCommonUIResources() {
    // The marker makes a repeated call harmless: the sheet is loaded once until the term runs.
    if (g_commonResourcesMarker) return;
    g_commonResourcesMarker = SystemHeap::Alloc(16, 1, true);
    // Without the marker nothing would release the sheet: leave it unloaded.
    if (!g_commonResourcesMarker || CommonSheet) return;
    // Before the main object exists the language counts as 0, which picks the first sheet file.
    const std::uint32_t language = CMain::Instance() ? GetTextLanguage() : 0;
    // The sheet files are numbered in language order from kCommonSheetFileId, so language 2 loads
    // that id plus 2. A new language needs its file at the matching place.
    CommonSheet = LoadTextureById(kCommonSheetFileId + language);
}

void TermCommonUIResources() {
    // Without the marker there is nothing to release, so a second call does nothing. Since the
    // marker is cleared at the end, a later init can run again. A sheet that was already set when
    // init ran is released here as well.
    if (!g_commonResourcesMarker) return;
    ReleaseTexture(&CommonSheet);
    SystemHeap::Free(g_commonResourcesMarker, true);
    g_commonResourcesMarker = nullptr;
}

const NineSliceStyle& GetNineSliceStyle(std::uint32_t i) {
    OVT_ASSERT(i < kNineSliceStyles);
    return kNineSlice[i];
}

const ThreeSliceStyle& GetThreeSliceStyle(std::uint32_t i) {
    // The destination plate is not part of the table, so its number is answered before the range
    // check.
    if (i == kDestinationPlateStyle) return kDestinationPlate;
    OVT_ASSERT(i < kThreeSliceStyles);
    return kThreeSlice[i];
}

// Sets the cuts and the sheet size but neither the sprite nor the rectangle, which the caller
// sets. The definition has to be that of the sprite shown: the sheet size differs between textures
// and, for sprites 146 to 241, between languages.
void ApplyNineSliceStyle(CPrimStretch9& prim, std::uint32_t i, const SpriteDef& def) {
    const NineSliceStyle& s = GetNineSliceStyle(i);
    prim.left = s.left;
    prim.center = s.center;
    prim.right = s.right;
    prim.top = s.top;
    prim.middle = s.middle;
    prim.bottom = s.bottom;
    prim.capScale = s.scale;
    prim.sheetWidth = def.sheetWidth;
    prim.sheetHeight = def.sheetHeight;
}

// Works like the nine-slice version for a frame stretched along one axis, which the style's
// horizontal flag chooses. The caller sets sprite and rectangle itself, as SetupScrollBar does.
void ApplyThreeSliceStyle(CPrimStretch3& prim, std::uint32_t i, const SpriteDef& def) {
    const ThreeSliceStyle& s = GetThreeSliceStyle(i);
    prim.capA = s.capA;
    prim.middle = s.middle;
    prim.capB = s.capB;
    prim.capScale = s.scale;
    prim.horizontal = s.horizontal;
    prim.sheetWidth = def.sheetWidth;
    prim.sheetHeight = def.sheetHeight;
}

// Places the track over the full length and the thumb in proportion to the rows in view. With pos
// {100, 200}, length 300, 20 rows, 5 visible and top 10, the track runs from 200 to 500 and the
// thumb from 350 to 425. The top row is not clamped, so callers keep it between 0 and total less
// visible; at 15 the thumb ends exactly at 500.
void SetupScrollBar(ListScrollBar& bar, const float pos[2], float length, std::uint32_t total, std::uint32_t visible,
                    float top) {
    // An empty list counts as one row, which keeps the divisions below from dividing by zero.
    if (total == 0) total = 1;
    const SpriteDef& track = GetCommonSpriteDef(kScrollTrackSprite);
    bar.track.SetHidden(false);
    bar.track.SetSprite(&track, CommonSheet);
    bar.track.rect[0] = pos[0];
    bar.track.rect[1] = pos[1];
    bar.track.rect[2] = pos[0] + track.w;
    bar.track.rect[3] = pos[1] + length;
    ApplyThreeSliceStyle(bar.track, kScrollTrackStyle, track);
    // When all rows fit there is nothing to scroll: the track stays and the thumb is hidden.
    if (visible >= total) {
        bar.thumb.SetHidden(true);
        return;
    }
    const SpriteDef& thumb = GetCommonSpriteDef(kScrollThumbSprite);
    const float t = static_cast<float>(total);
    // The top row is a float, so the thumb can follow a scroll between two rows: in the example
    // above 10.5 gives 357.5.
    const float edge = pos[1] + length * top / t;
    // An earlier call with a shorter list may have hidden the thumb, so it is shown again here.
    bar.thumb.SetHidden(false);
    bar.thumb.SetSprite(&thumb, CommonSheet);
    bar.thumb.rect[0] = pos[0];
    bar.thumb.rect[1] = edge;
    bar.thumb.rect[2] = pos[0] + thumb.w;
    // The height is the visible share of the track, 5 of 20 rows on 300 giving 75. It has no
    // minimum, so a very long list gets a very short thumb.
    bar.thumb.rect[3] = edge + static_cast<float>(visible) * length / t;
    ApplyThreeSliceStyle(bar.thumb, kScrollThumbStyle, thumb);
}
