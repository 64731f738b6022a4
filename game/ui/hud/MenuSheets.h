#pragma once
// The sheets the menus' rows, cards and letters are cut from, beside the HUD sheets:
// the menu parts (file 5597 + language, one table for every language), the letter
// paper and parts (5604 + language), the actor portraits (5647), the commendation
// monster icons (5648), the diary panels (177 + language) and the battle result
// sheet's gold icon (5670 + language). Each is a global texture list, null while not
// loaded; a loaded sheet is never loaded again.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kMenuPartsSheetFileId = 5597;
constexpr std::uint32_t kMenuPartsSpriteCount = 28;
constexpr std::uint32_t kLetterSheetFileId = 5604;
constexpr std::uint32_t kLetterSpriteCount = 6;
constexpr std::uint32_t kPortraitSheetFileId = 5647;
constexpr std::uint32_t kPortraitCount = 37;
constexpr std::uint32_t kCommendationIconSheetFileId = 5648;
constexpr std::uint32_t kCommendationIconCount = 83;
constexpr std::uint32_t kDiarySheetFileId = 177;
constexpr std::uint32_t kDiarySpriteCount = 22;
// The diary frame's full-screen background, on the sheet's second texture.
constexpr std::uint32_t kDiaryBackgroundSprite = 21;
// The two-candidate panels' cells of the same sheet: the background, the highlight,
// then labels A and B of the first candidate and of the second.
constexpr std::uint32_t kCandidateBackgroundSprite = 15, kCandidateHighlightSprite = 16, kCandidateLabelSprites = 17;
constexpr std::uint32_t kResultSheetFileId = 5670;

extern TextureList* MenuPartsSheet;
extern TextureList* LetterSheet;
extern TextureList* PortraitSheet;
extern TextureList* CommendationIconSheet;
extern TextureList* DiarySheet;
extern TextureList* ResultSheet;
inline bool IsMenuPartsSheetLoaded() { return MenuPartsSheet != nullptr; }
inline bool IsLetterSheetLoaded() { return LetterSheet != nullptr; }
inline bool IsFaceSheetLoaded() { return PortraitSheet != nullptr; }

// Definition n of a sheet; n outside the table is a caller's mistake.
const SpriteDef& GetMenuPartsSprite(std::uint32_t n);
const SpriteDef& GetLetterSprite(std::uint32_t n);
const SpriteDef& GetPortraitSprite(std::uint32_t n);
const SpriteDef& GetCommendationIconSprite(std::uint32_t n);
const SpriteDef& GetDiarySprite(std::uint32_t n);
// The gold icon of the result sheet: texture 0, 120 x 108 at (1800, 0) of 2048 x 1024.
const SpriteDef& GetResultGoldIconSprite();
// The result sheet's entries: 0 the background, 1 the gold icon, 2 + page the headers.
constexpr std::uint32_t kResultSpriteCount = 6;
const SpriteDef* ResultSheetSpriteTable();

// The tables whole, for the generator and tests.
const SpriteDef* MenuPartsSpriteTable();
const SpriteDef* LetterSpriteTable();
const SpriteDef* PortraitSpriteTable();
const SpriteDef* CommendationIconSpriteTable();
const SpriteDef* DiarySpriteTable();

// The portrait of an actor (0..99 with a record whose own id is 0..99): portrait kinds
// 0..17 are cells 0..17, 19..37 cells 18..36; kind 18 and others have none (null).
const SpriteDef* GetActorFaceSprite(std::int32_t actorId);
// A base monster id's commendation icon, -1 for none (ids outside 0..112 too).
std::int32_t GetCommendationIcon(std::int32_t baseMonsterId);

void LoadMenuPartsSheet();
void ReleaseMenuPartsSheet();
void LoadLetterSheet();
void ReleaseLetterSheet();
void LoadFaceSheet();
void ReleaseFaceSheet();
// Sheet C's icon of a monster (by its base id), or null.
const SpriteDef* GetMonsterIconSpriteC(std::int32_t monsterId);
void LoadMonsterIconSheetC();
void ReleaseMonsterIconSheetC();
// The diary sheet: the adventure diary and the two-candidate panels both draw from it.
void LoadCandidateSheet();
void ReleaseCandidateSheet();
void LoadLanguagePicture();
void ReleaseLanguagePicture();
